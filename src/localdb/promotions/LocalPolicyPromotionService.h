// The local special-price service: the valid policies of a branch for the order calculation,
// and the stores of the special-price downloads. The operations without local meaning keep the
// refusal of the generated base.
#pragma once

#include "core/TDateTime.h"
#include "services/promotions.h"

#include <memory>

namespace localdb {

class TShopDBPool;

class TLocalPolicyPromotionService final : public services::TLocalPolicyPromotionServiceBase
{
public:
    //! The pool given, else the process-wide one; "now" of the validity test from the clock
    //! (the system clock when none is given).
    explicit TLocalPolicyPromotionService(TShopDBPool *pool = nullptr,
                                          std::shared_ptr<const core::IClock> clock = nullptr);

    static const char *ClassName() { return "TLocalPolicyPromotionService"; }

    //! Replaces the book's policies when the download's digest is new ("下载促销特价" with the
    //! count on every call, "保存促销特价" with the count when stored), in one transaction.
    void Synchronize(const model::TSynchBasic *SynchBasic) override;
    //! The book's valid policies that count for the branch, each with its sequence (1 all items,
    //! 2 categories, 3 listed items); one independent copy per admission of the branch filter.
    std::unique_ptr<model::TPolicyPromotionArray> FindValidPolicy(const std::string &ASystemBookCode,
                                                                  std::int32_t ABranchNum) override;
    //! Saves every downloaded policy by its number (lines replaced), in one transaction.
    void SynchronizePart(const model::TSynchBasic *SynchBasic) override;

private:
    TShopDBPool *m_pool;
    std::shared_ptr<const core::IClock> m_clock;
};

//! Registers the local promotion services with the factories (and withdraws them).
void RegisterLocalPromotionServices();
void UnregisterLocalPromotionServices();

} // namespace localdb
