/*
 * Builds the payment types a card screen offers and decides when such a screen opens the cash
 * drawer. Each public builder only fills in options; all of them end in the overload that takes a
 * tender array, which collects tenders, sorts them, turns them into names and appends the entries
 * that are not tenders. The builders without a tender parameter read the session first and use an
 * empty array when it has no tender list. The drawer functions share no state with the lists and
 * work from the payment type's name.
 */
#include "cards/common/DepositPaymentTypes.h"

#include "cards/deposit/DepositChecks.h"
#include "cards/ports/ICardDrawer.h"
#include "config/PosConfig.h"
#include "core/ErrorTexts.h"
#include "core/Logging.h"
#include "params/payment/PaymentRules.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

#include <algorithm>

namespace cards {
namespace {

const model::TPosPaymentTypeParam *Find(const model::TPosPaymentTypeParamArray &tenders, const std::string &name)
{
    return params::FindPaymentTypeParamInList(name, tenders);
}

} // namespace

DepositPaymentTypeList BuildDepositPaymentTypes(const model::TPosPaymentTypeParamArray &tenders,
                                                const DepositPaymentTypeOptions &options)
{
    // Borrowed pointers, valid only during this call; the result holds copied names.
    std::vector<const model::TPosPaymentTypeParam *> chosen;
    // Null when the tender is not usable for the purpose or is not found, so each use tests the
    // pointer before adding it.
    auto usable = [&](const char *name) {
        return params::IsPaymentTypeUsable(tenders, name, options.Purpose) ? Find(tenders, name) : nullptr;
    };
    if (!options.NoCash)
        if (const auto *cash = usable(deposittype::Cash))
            chosen.push_back(cash);
    if (const auto *bank = usable(deposittype::BankCard))
        chosen.push_back(bank);
    // The online tender is looked up without `tenders`, so its pointer may differ from the array's
    // entry for the same tender. The pointer check in the loop below can then miss the duplicate;
    // the name check further down removes it.
    if (options.Online && params::IsOnlinePaymentEnabledFor(options.OnlineScene))
        if (const auto *online = params::FindOnlinePaymentTypeParam())
            chosen.push_back(online);
    if (options.SignBill)
        if (const auto *sign = usable(deposittype::SignBill))
            chosen.push_back(sign);
    // Built-in names are skipped here, so one that was refused above does not come back through
    // this loop. With Online off, online tenders are kept out as well.
    for (int i = 0; options.OtherCardTenders && i < tenders.Count(); ++i) {
        const model::TPosPaymentTypeParam *t = tenders[i];
        if (!params::IsBuiltinPaymentTypeName(t->PaymentTypeName) && t->POSPaymentType
            && params::PaymentTypeSupportsPos(*t) && (options.OrderTenders ? t->POSOrderPaymentType : t->POSCardPaymentType)
            && params::PaymentTypeAppliesToBranch(*t)
            && (options.Online || !core::IsOnlinePaymentType(t->PaymentTypeName))
            && std::find(chosen.begin(), chosen.end(), t) == chosen.end())
            chosen.push_back(t);
    }
    // Stable, so tenders with equal sequence keep the order they were added in: cash 2, bank card
    // 1 and another tender 2 give bank card, cash, other.
    std::stable_sort(chosen.begin(), chosen.end(), [](const auto *a, const auto *b) {
        return a->PaymentTypeSequence < b->PaymentTypeSequence;
    });
    DepositPaymentTypeList list;
    // Online tenders all get one name and so merge into a single entry at the place of the first:
    // cash 1, online 2, bank card 3, online 4 give cash, online, bank card.
    for (const auto *t : chosen) {
        const std::string name = core::IsOnlinePaymentType(t->PaymentTypeName) ? deposittype::Online : t->PaymentTypeName;
        if (std::find(list.Names.begin(), list.Names.end(), name) == list.Names.end())
            list.Names.push_back(name);
    }
    // The entries from here on have no sequence; added after the sort, they stay at the end.
    if (options.StoredValueCoupon)
        list.Names.push_back(deposittype::StoredValueCoupon);
    if (options.PlatformCoupons)
        list.Names.push_back(deposittype::PlatformCoupon);
    if (options.MisAllinPayEnabled && options.MisAllinPayType == "触联天下")
        for (const char *name : {"触联线上结算", "触联预付卡支付", "触联一卡通支付"})
            list.Names.push_back(name);
    // Compared with the final names, so an online default matches only under the merged name. A
    // default that is third in the list gives Selected 2; an empty or absent one leaves 0, which
    // is also the value for an empty list.
    const auto preferred = std::find(list.Names.begin(), list.Names.end(), options.DefaultDepositPay);
    if (!options.DefaultDepositPay.empty() && preferred != list.Names.end())
        list.Selected = static_cast<std::size_t>(preferred - list.Names.begin());
    return list;
}

namespace {

//! `deposit`: the branch's refusal of cash and the partner terminal's entries apply.
DepositPaymentTypeList TillPaymentTypes(DepositPaymentTypeOptions options, bool deposit)
{
    params::ISessionState &session = params::Session();
    // Outside deposits NoCash keeps its default, so the branch's refusal does not remove cash
    // there.
    if (params::TCachedLists *lists = session.CachedLists(); lists && deposit)
        if (const auto branch = lists->GetCurrentBranch())
            options.NoCash = branch->CardDepositNoCash;
    if (const auto config = session.PosConfig()) {
        // Masking the switch is enough to drop the partner entries, whatever the type says. The
        // default payment below applies to both kinds of screen.
        options.MisAllinPayEnabled = deposit && config->MisAllinPay.Enabled;
        options.MisAllinPayType = config->MisAllinPay.PayType;
        options.DefaultDepositPay = config->PosOption.DefaultDepositPay;
    }
    const auto tenders = params::GetPosPaymentTypeParams();
    if (tenders)
        return BuildDepositPaymentTypes(*tenders, options);
    // Entries that do not come from the array, such as the coupon ones, are still offered.
    const model::TPosPaymentTypeParamArray none;
    return BuildDepositPaymentTypes(none, options);
}

} // namespace

DepositPaymentTypeList BuildDepositPaymentTypes(bool signBill, bool platformCoupons)
{
    DepositPaymentTypeOptions options;
    options.SignBill = signBill;
    options.PlatformCoupons = platformCoupons;
    return TillPaymentTypes(options, true);
}

DepositPaymentTypeList BuildPaidMemberPaymentTypes()
{
    DepositPaymentTypeOptions options;
    options.SignBill = false;
    options.PlatformCoupons = false;
    options.StoredValueCoupon = false;
    options.OnlineScene = "CARD";
    return TillPaymentTypes(options, false);
}

std::vector<std::string> BuildCardFeePaymentTypes(const model::TPosPaymentTypeParamArray &tenders)
{
    DepositPaymentTypeOptions options;
    options.SignBill = false;
    options.PlatformCoupons = false;
    options.StoredValueCoupon = false;
    options.OnlineScene = "CARD";
    // Only the names are passed on; no default payment is set in these options, so Selected
    // carries nothing.
    return BuildDepositPaymentTypes(tenders, options).Names;
}

std::vector<std::string> BuildPrizeExchangePaymentTypes(const model::TPosPaymentTypeParamArray &tenders)
{
    DepositPaymentTypeOptions options;
    options.SignBill = false;
    options.PlatformCoupons = false;
    options.StoredValueCoupon = false;
    options.OnlineScene = "CARD";
    // Purpose 1 makes cash and bank card answer to the sale-order check instead of the card one.
    options.Purpose = 1;
    options.OtherCardTenders = false;
    return BuildDepositPaymentTypes(tenders, options).Names;
}

std::vector<std::string> BuildCardInitPaymentTypes()
{
    DepositPaymentTypeOptions options;
    options.PlatformCoupons = false;
    options.StoredValueCoupon = false;
    // Also filters online tenders out of the branch's other tenders, and leaves OnlineScene
    // without effect.
    options.Online = false;
    if (params::TCachedLists *lists = params::Session().CachedLists())
        if (const auto branch = lists->GetCurrentBranch())
            options.NoCash = branch->CardDepositNoCash;
    const auto tenders = params::GetPosPaymentTypeParams();
    const model::TPosPaymentTypeParamArray none;
    return BuildDepositPaymentTypes(tenders ? *tenders : none, options).Names;
}

std::vector<std::string> BuildCardFeePaymentTypes()
{
    const auto tenders = params::GetPosPaymentTypeParams();
    if (tenders)
        return BuildCardFeePaymentTypes(*tenders);
    const model::TPosPaymentTypeParamArray none;
    return BuildCardFeePaymentTypes(none);
}

std::vector<std::string> BuildPointPurchasePaymentTypes()
{
    DepositPaymentTypeOptions options;
    options.SignBill = false;
    options.PlatformCoupons = false;
    options.StoredValueCoupon = false;
    options.OnlineScene = "CARD";
    options.Purpose = 1;
    // Goes with Purpose 1: the other tenders are then chosen by their sale-order flag rather than
    // their card flag.
    options.OrderTenders = true;
    const auto tenders = params::GetPosPaymentTypeParams();
    const model::TPosPaymentTypeParamArray none;
    return BuildDepositPaymentTypes(tenders ? *tenders : none, options).Names;
}

int CardFeePaymentTypeCode(const std::string &paymentType, bool online)
{
    // Tested before the name, so "现金" with `online` set still gives 6.
    if (online)
        return 6;
    if (paymentType == "现金")
        return 1;
    if (paymentType == "银联卡")
        return 2;
    if (paymentType == "支票")
        return 3;
    return 0;
}

bool ShouldOpenCashDrawer(DrawerRule rule, const std::string &paymentType)
{
    // Standard and OnlyControlled differ only when no tender controls the drawer: the first then
    // opens it for any payment type, the second for none.
    switch (rule) {
    case DrawerRule::Standard:
        return !params::AnyPaymentTypeControlsCashDrawer() || params::ShouldOpenCashDrawerForPayment(paymentType);
    case DrawerRule::OnlyControlled:
        return params::AnyPaymentTypeControlsCashDrawer() && params::ShouldOpenCashDrawerForPayment(paymentType);
    case DrawerRule::Never:
        return false;
    }
    // Reached only by a value outside the enum.
    return false;
}

bool OpenCashDrawerFor(DrawerRule rule, const std::string &paymentType, ICardDrawer &drawer)
{
    // Logged before the rule is asked, so this line alone does not show that the drawer was
    // opened.
    core::LogInfo("存款开始打开钱箱");
    if (!ShouldOpenCashDrawer(rule, paymentType))
        return false;
    try {
        drawer.OpenCashDrawerByBrand();
    } catch (const std::exception &e) {
        core::LogError(std::string("打开钱箱失败：") + e.what());
        return false;
    }
    return true;
}

void DepositRunDrawer::Deposited(const std::string &paymentType, ICardDrawer &drawer)
{
    if (m_decided)
        return;
    // Set before the payment type is looked at and before the drawer is tried, so a first deposit
    // by bank card, or a failed opening, also settles the run: later cash deposits leave the
    // drawer alone until Start().
    m_decided = true;
    if (!m_posClient || paymentType != deposittype::Cash)
        return;
    try {
        drawer.OpenCashDrawerByBrand();
    } catch (const std::exception &e) {
        core::LogError(std::string("打开钱箱失败：") + e.what());
    }
}

} // namespace cards
