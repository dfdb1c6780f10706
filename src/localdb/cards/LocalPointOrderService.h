// The local point-exchange order service: the orders valid at a branch today, and the
// synchronisation that replaces the book's orders when their digest is new. The back office's
// own operations (save, update, remove, the date search, audit, cancel) keep the refusal of the
// generated base.
#pragma once

#include "core/TDateTime.h"
#include "services/points.h"

#include <memory>
#include <string>

namespace localdb {

class TShopDBPool;

class TLocalPointOrderService final : public services::TLocalPointOrderServiceBase
{
public:
    //! The pool given, else the process-wide one; "today" from the clock (the system clock when
    //! none is given).
    explicit TLocalPointOrderService(TShopDBPool *pool = nullptr, std::shared_ptr<const core::IClock> clock = nullptr);

    static const char *ClassName() { return "TLocalPointOrderService"; }

    //! The book's audited orders that end today or later and apply to the branch: one copy per
    //! admission of the applied-branch filter (an order without branches applies everywhere).
    std::unique_ptr<model::TPointOrderArray> FindValidPolicy(const std::string &ASystemBookCode,
                                                             std::int32_t ABranchNum) override;
    //! Replaces the book's orders by the download's, with the digest row, in one transaction;
    //! nothing when the digest is unchanged. A failure leaves orders and digest as they were.
    void Synchronize(const model::TSynchBasic *SynchBasic) override;

private:
    TShopDBPool *m_pool;
    std::shared_ptr<const core::IClock> m_clock;
};

} // namespace localdb
