#include "shell/TenantSwitches.h"

namespace shell {

namespace {

std::atomic<bool> g_payBoxFlag{false};

} // namespace

namespace tl = config::tenantlist;

TTenantSwitches::TTenantSwitches(config::TTenantLists lists, BookCodeSource bookCode)
    : m_lists(std::move(lists))
    , m_bookCode(std::move(bookCode))
{}

bool TTenantSwitches::InList(std::string_view list) const
{
    return m_lists.Contains(list, m_bookCode ? m_bookCode() : std::string());
}

bool TTenantSwitches::IsTenantIcCardByNumber() const
{
    return InList(tl::IcCardByNumber);
}
bool TTenantSwitches::IsTenantIcCardRead() const
{
    return InList(tl::IcCardRead);
}
bool TTenantSwitches::IsTenantLazyItemLoad() const
{
    return InList(tl::LazyItemLoad);
}
bool TTenantSwitches::IsTenantAnyCardType() const
{
    return InList(tl::AnyCardType);
}
bool TTenantSwitches::IsTenantWeighedPluPrompt() const
{
    return InList(tl::WeighedPluPrompt);
}
bool TTenantSwitches::IsTenantMobileCoupon() const
{
    return InList(tl::MobileCoupon);
}
bool TTenantSwitches::IsTenantRoundDownToFen() const
{
    return InList(tl::RoundDownToFen);
}
bool TTenantSwitches::IsTenantStoreDataPreload() const
{
    return InList(tl::StoreDataPreload);
}
bool TTenantSwitches::IsTenantPaidMemberLevel() const
{
    return InList(tl::PaidMemberLevel);
}
bool TTenantSwitches::IsTenantCardInitDeposit() const
{
    return InList(tl::CardInitDeposit);
}
bool TTenantSwitches::IsTenantCardPayDiscount() const
{
    return InList(tl::CardPayDiscount);
}
bool TTenantSwitches::IsTenantOmsRefundDiff() const
{
    return InList(tl::OmsRefundDiff);
}
bool TTenantSwitches::IsTenantPointsDeduction() const
{
    return InList(tl::PointsDeduction);
}
bool TTenantSwitches::IsTenantDepositCashRule() const
{
    return InList(tl::DepositCashRule);
}
bool TTenantSwitches::IsTenantThirdPartyPayment() const
{
    return InList(tl::ThirdPartyPayment);
}
bool TTenantSwitches::IsTenantMealCard() const
{
    return InList(tl::MealCard);
}
bool TTenantSwitches::IsTenantLptPrintTrace() const
{
    return InList(tl::LptPrintTrace);
}
bool TTenantSwitches::IsTenantPayCodeMember() const
{
    return InList(tl::PayCodeMember);
}
bool TTenantSwitches::IsTenantAutoPointsDeduction() const
{
    return InList(tl::AutoPointsDeduction);
}
bool TTenantSwitches::IsTenantCardSaleCoupon() const
{
    return InList(tl::CardSaleCoupon);
}
bool TTenantSwitches::IsTenantItemLookupByNum() const
{
    return InList(tl::ItemLookupByNum);
}
bool TTenantSwitches::IsPrivilegeCatalogueRecheckTenant() const
{
    return InList(tl::PrivilegeCatalogueRecheck);
}
bool TTenantSwitches::IsUsageStatsExcludedTenant() const
{
    return InList(tl::NoUsageStats);
}

bool TTenantSwitches::SetPayBoxFlag()
{
    g_payBoxFlag = true;
    return true;
}

bool TTenantSwitches::PayBoxFlag()
{
    return g_payBoxFlag.load();
}

bool TTenantSwitches::IsInPeriodWindow(const core::PeriodWindow &period,
                                       core::TDateTime day,
                                       core::TDateTime now) const
{
    return core::IsInPeriodWindow(period, day, now, InList(tl::PeriodWindowAlt));
}

} // namespace shell
