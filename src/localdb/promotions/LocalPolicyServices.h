// The local services of the promotion kinds beside the special prices: presents, over-amount
// rewards, over-quantity prices, point policies, time slots, packages, discount policies and
// discount codes. Each hands the order calculation the valid policies of a branch and stores the
// downloads of its kind; the operations without local meaning keep the refusal of the generated
// base. Every valid-policy lookup reads in one read transaction (one consistent view, one
// commit) and hands out independent copies, one per admission of the applied-branch filter.
#pragma once

#include "core/TDateTime.h"
#include "services/discounts.h"
#include "services/points.h"
#include "services/promotions.h"

#include <memory>

namespace localdb {

class TShopDBPool;

//! What every service here holds: the pool given (else the process-wide one) and the clock of
//! the validity tests (the system clock when none is given).
class TPolicyServiceContext
{
public:
    explicit TPolicyServiceContext(TShopDBPool *pool, std::shared_ptr<const core::IClock> clock)
        : m_pool(pool)
        , m_clock(std::move(clock))
    {}

protected:
    TShopDBPool &Pool() const;
    const std::shared_ptr<const core::IClock> &Clock() const { return m_clock; }

private:
    TShopDBPool *m_pool;
    std::shared_ptr<const core::IClock> m_clock;
};

class TLocalPolicyPresentService final : public services::TLocalPolicyPresentServiceBase,
                                         private TPolicyServiceContext
{
public:
    explicit TLocalPolicyPresentService(TShopDBPool *pool = nullptr,
                                        std::shared_ptr<const core::IClock> clock = nullptr)
        : TPolicyServiceContext(pool, std::move(clock))
    {}
    static const char *ClassName() { return "TLocalPolicyPresentService"; }

    //! The book's audited presents not ended before today that count for the branch.
    std::unique_ptr<model::TPolicyPresentArray> FindValidPolicy(const std::string &ASystemBookCode,
                                                                std::int32_t ABranchNum) override;
    //! One present with its lines and lists, or null.
    std::unique_ptr<model::TPolicyPresent> ReadPolicy(const std::string &PolicyNo) override;
    //! Replaces the book's presents when the digest (row "<kind>_DIGEST_T") is new, logging
    //! "保存赠送促销" with the count.
    void Synchronize(const model::TSynchBasic *SynchBasic) override;
    void SynchronizePart(const model::TSynchBasic *SynchBasic) override;
};

class TLocalPolicyMoneyService final : public services::TLocalPolicyMoneyServiceBase,
                                       private TPolicyServiceContext
{
public:
    explicit TLocalPolicyMoneyService(TShopDBPool *pool = nullptr,
                                      std::shared_ptr<const core::IClock> clock = nullptr)
        : TPolicyServiceContext(pool, std::move(clock))
    {}
    static const char *ClassName() { return "TLocalPolicyMoneyService"; }

    //! "保存超额奖励" with the count when the digest is new.
    void Synchronize(const model::TSynchBasic *SynchBasic) override;
    //! Highest threshold first.
    std::unique_ptr<model::TPolicyPromotionMoneyArray>
    FindValidPolicy(const std::string &ASystemBookCode, std::int32_t ABranchNum) override;
    void SynchronizePart(const model::TSynchBasic *SynchBasic) override;
};

class TLocalPolicyQuantityService final : public services::TLocalPolicyQuantityServiceBase,
                                          private TPolicyServiceContext
{
public:
    explicit TLocalPolicyQuantityService(TShopDBPool *pool = nullptr,
                                         std::shared_ptr<const core::IClock> clock = nullptr)
        : TPolicyServiceContext(pool, std::move(clock))
    {}
    static const char *ClassName() { return "TLocalPolicyQuantityService"; }

    //! "保存超量特价" with the count when the digest is new.
    void Synchronize(const model::TSynchBasic *SynchBasic) override;
    //! Latest audit first.
    std::unique_ptr<model::TPolicyPromotionQuantityArray>
    FindValidPolicy(const std::string &ASystemBookCode, std::int32_t ABranchNum) override;
    //! The line of the (trimmed) number and line number, or null.
    std::unique_ptr<model::TPolicyPromotionQuantityDetail>
    ReadDetail(const std::string &APolicyFid, std::int32_t APolicyDetailNum) override;
    void SynchronizePart(const model::TSynchBasic *SynchBasic) override;
};

class TLocalPointPolicyService final : public services::TLocalPointPolicyServiceBase,
                                       private TPolicyServiceContext
{
public:
    explicit TLocalPointPolicyService(TShopDBPool *pool = nullptr,
                                      std::shared_ptr<const core::IClock> clock = nullptr)
        : TPolicyServiceContext(pool, std::move(clock))
    {}
    static const char *ClassName() { return "TLocalPointPolicyService"; }

    //! The book's valid policies as read, whatever the branch (the member point calculation
    //! tests the branches itself).
    std::unique_ptr<model::TPointPolicyArray> FindValidPolicy(const std::string &ASystemBookCode,
                                                              std::int32_t ABranchNum) override;
    //! Replaces the book's policies when the digest is new; logs nothing.
    void Synchronize(const model::TSynchBasic *AData) override;
};

class TLocalPolicyTimeslotService final : public services::TLocalPolicyTimeslotServiceBase,
                                          private TPolicyServiceContext
{
public:
    explicit TLocalPolicyTimeslotService(TShopDBPool *pool = nullptr,
                                         std::shared_ptr<const core::IClock> clock = nullptr)
        : TPolicyServiceContext(pool, std::move(clock))
    {}
    static const char *ClassName() { return "TLocalPolicyTimeslotService"; }

    //! "保存时段促销：" with the count, then the book's promotions replaced in one transaction on
    //! every call (no digest: the download sends the full list; an empty one empties the book).
    void Synchronize(const std::string &ASystemBookCode,
                     const model::TPolicyTimeslotArray *APolicyTimeslots) override;
    void SynchronizePart(const std::string &ASystemBookCode,
                         const model::TPolicyTimeslotArray *APolicyTimeslots) override;
    std::unique_ptr<model::TPolicyTimeslotArray> FindValidPolicy(const std::string &ASystemBookCode,
                                                                 std::int32_t ABranchNum) override;
};

class TLocalPolicyPackageService final : public services::TLocalPolicyPackageServiceBase,
                                         private TPolicyServiceContext
{
public:
    explicit TLocalPolicyPackageService(TShopDBPool *pool = nullptr,
                                        std::shared_ptr<const core::IClock> clock = nullptr)
        : TPolicyServiceContext(pool, std::move(clock))
    {}
    static const char *ClassName() { return "TLocalPolicyPackageService"; }

    //! "保存打包促销：" with the count, then the book's promotions replaced (no digest).
    void Synchronize(const std::string &ASystemBookCode,
                     const model::TPolicyPackageArray *APolicyPackages) override;
    void SynchronizePart(const std::string &ASystemBookCode,
                         const model::TPolicyPackageArray *APolicyPackages) override;
    std::unique_ptr<model::TPolicyPackageArray> FindValidPolicy(const std::string &ASystemBookCode,
                                                                std::int32_t ABranchNum) override;
};

class TLocalPolicyDiscountService final : public services::TLocalPolicyDiscountServiceBase,
                                          private TPolicyServiceContext
{
public:
    explicit TLocalPolicyDiscountService(TShopDBPool *pool = nullptr,
                                         std::shared_ptr<const core::IClock> clock = nullptr)
        : TPolicyServiceContext(pool, std::move(clock))
    {}
    static const char *ClassName() { return "TLocalPolicyDiscountService"; }

    //! "保存超额折扣" with the count when the digest is new.
    void Synchronize(const model::TSynchBasic *SynchBasic) override;
    void SynchronizePart(const model::TSynchBasic *SynchBasic) override;
    //! Highest bill money first, then the number descending as text.
    std::unique_ptr<model::TPolicyDiscountArray> FindValidPolicy(const std::string &ASystemBookCode,
                                                                 std::int32_t ABranchNum) override;
};

class TLocalDiscountCodeService final : public services::TLocalDiscountCodeServiceBase,
                                        private TPolicyServiceContext
{
public:
    explicit TLocalDiscountCodeService(TShopDBPool *pool = nullptr,
                                       std::shared_ptr<const core::IClock> clock = nullptr)
        : TPolicyServiceContext(pool, std::move(clock))
    {}
    static const char *ClassName() { return "TLocalDiscountCodeService"; }

    //! Copies of the book's valid codes, the same for every branch (the sale screen tests a
    //! code's branch list when the code is entered).
    std::unique_ptr<model::TDiscountCodeArray> FindValidPolicy(const std::string &ASystemBookCode,
                                                               std::int32_t ABranchNum) override;
    //! "开始保存折扣码" with the count when the digest is new, "完成保存折扣码" with it once the
    //! codes and the digest are written.
    void Synchronize(const model::TSynchBasic *SynchBasic) override;
};

} // namespace localdb
