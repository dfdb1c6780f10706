// Tenant switches: whether the till's book code is in the configured list of one business-rule
// variant. Each call reads the book code again, so a changed identity applies at once.
#pragma once

#include "config/TenantLists.h"
#include "core/DateUtils.h"

#include <atomic>
#include <functional>
#include <string>

namespace shell {

class TTenantSwitches
{
public:
    using BookCodeSource = std::function<std::string()>;

    TTenantSwitches(config::TTenantLists lists, BookCodeSource bookCode);

    const config::TTenantLists &Lists() const { return m_lists; }
    //! True when the book code is in the named list (exact text comparison).
    bool InList(std::string_view list) const;

    bool IsTenantIcCardByNumber() const;
    bool IsTenantIcCardRead() const;
    bool IsTenantLazyItemLoad() const;
    bool IsTenantAnyCardType() const;
    bool IsTenantWeighedPluPrompt() const;
    bool IsTenantMobileCoupon() const;
    bool IsTenantRoundDownToFen() const;
    bool IsTenantStoreDataPreload() const;
    bool IsTenantPaidMemberLevel() const;
    bool IsTenantCardInitDeposit() const;
    bool IsTenantCardPayDiscount() const;
    bool IsTenantOmsRefundDiff() const;
    bool IsTenantPointsDeduction() const;
    bool IsTenantDepositCashRule() const;
    bool IsTenantThirdPartyPayment() const;
    bool IsTenantMealCard() const;
    bool IsTenantLptPrintTrace() const;
    bool IsTenantPayCodeMember() const;
    bool IsTenantAutoPointsDeduction() const;
    bool IsTenantCardSaleCoupon() const;
    bool IsTenantItemLookupByNum() const;
    bool IsPrivilegeCatalogueRecheckTenant() const;
    bool IsUsageStatsExcludedTenant() const;

    //! The member-centre behaviour is always on.
    static bool IsUserCenterMode() { return true; }
    //! The BIOS UUID step never runs.
    static bool IsUseBiosUuid() { return false; }
    //! Nothing in this program sets the card-centre flag.
    static bool IsCardCenterMode() { return false; }
    //! Sets the shared payment-box flag and answers true.
    static bool SetPayBoxFlag();
    static bool PayBoxFlag();

    //! The period test with this till's rule (the alternative rule for its tenants).
    bool IsInPeriodWindow(const core::PeriodWindow &period,
                          core::TDateTime day,
                          core::TDateTime now) const;

private:
    config::TTenantLists m_lists;
    BookCodeSource m_bookCode;
};

} // namespace shell
