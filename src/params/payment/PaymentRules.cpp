#include "params/payment/PaymentRules.h"

#include "config/TenantLists.h"
#include "core/ErrorTexts.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace params {
namespace {

constexpr std::array<std::string_view, 9> kPartnerNames{"触联预付卡支付",
                                                        "触联线上结算",
                                                        "触联一卡通支付",
                                                        "触联支付宝",
                                                        "触联微信支付",
                                                        "触联云闪付",
                                                        "触联移动和包支付",
                                                        "触联翼支付",
                                                        "触联京东支付"};

//! Every configured tender with a payment, in list order, until visit answers true.
template <class Visit>
bool AnyTender(const model::TPosPaymentTypeParamArray &list, Visit visit)
{
    for (int i = 0; i < list.Count(); ++i)
        if (const model::TPosPaymentTypeParam *t = list[i]; t && visit(*t))
            return true;
    return false;
}

template <class Pred>
bool AnyPayment(const model::TPosOrder &order, Pred pred)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i)
        if (const model::TPayment *p = (*payments)[i]; p && pred(*p))
            return true;
    return false;
}

template <class T>
int Compare(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

void GetSameRoutePaymentName(const std::string &name, std::string &routeName)
{
    const model::TPosPaymentTypeParam *tender = FindPaymentTypeParam(name);
    routeName = tender && tender->POSPaymentEqualSource ? name : std::string();
}

bool ShouldOpenCashDrawerForPayment(const std::string &name)
{
    bool eject = false;
    AnyTender(*GetPosPaymentTypeParams(), [&](const model::TPosPaymentTypeParam &t) {
        if (t.PaymentTypeName != name || !t.EnableOpenCashDraw)
            return false;
        eject = t.EnableEjectCashBox;
        return true;
    });
    return eject;
}

bool AnyPaymentTypeControlsCashDrawer()
{
    return AnyTender(*GetPosPaymentTypeParams(),
                     [](const model::TPosPaymentTypeParam &t) { return t.EnableOpenCashDraw; });
}

bool AnyPaymentTypeSortSequence(const model::TPosPaymentTypeParamArray &list)
{
    return AnyTender(list,
                     [](const model::TPosPaymentTypeParam &t) { return t.EnableSortSequence; });
}

bool PaymentTypeAutoDeducts(const std::string &name)
{
    bool deducts = false;
    AnyTender(*GetPosPaymentTypeParams(), [&](const model::TPosPaymentTypeParam &t) {
        if (t.PaymentTypeName == name)
            deducts = t.AutomaticDeduct;
        return false;
    });
    return deducts;
}

const model::TPosPaymentTypeParam *FindOnlinePaymentTypeParam()
{
    const auto list = GetPosPaymentTypeParams();
    for (std::string_view name : core::OnlinePaymentTypeNames())
        if (const auto *t = FindPaymentTypeParamInList(std::string(name), *list))
            return t;
    return nullptr;
}

bool IsOnlinePaymentTypeAvailable()
{
    const auto list = GetPosPaymentTypeParams();
    for (std::string_view name : core::OnlinePaymentTypeNames()) {
        const auto *t = FindPaymentTypeParamInList(std::string(name), *list);
        if (t && PaymentTypeAppliesToBranch(*t))
            return true;
    }
    return false;
}

bool IsOnlinePaymentEnabledFor(const std::string &scene)
{
    const auto list = GetPosPaymentTypeParams();
    bool anyOnline = false;
    const bool qualified = AnyTender(*list, [&](const model::TPosPaymentTypeParam &t) {
        if (!core::IsOnlinePaymentType(t.PaymentTypeName))
            return false;
        anyOnline = true;
        bool forScene = t.POSPaymentType;
        if (scene == "POS")
            forScene = t.POSOrderPaymentType;
        else if (scene == "DEPOSIT")
            forScene = t.POSCardPaymentType;
        return forScene && PaymentTypeSupportsPos(t);
    });
    return qualified || !anyOnline;
}

bool IsPartnerPaymentTypeName(const std::string &name)
{
    return std::find(kPartnerNames.begin(), kPartnerNames.end(), name) != kPartnerNames.end();
}

bool OrderHasOnlinePayment(const model::TPosOrder &order)
{
    return AnyPayment(
        order, [](const model::TPayment &p) { return core::IsOnlinePaymentType(p.PaymentPayBy); });
}

bool OrderHasOnlinePaymentWithoutTransaction(const model::TPosOrder &order)
{
    return order.TransactionNo.empty() && OrderHasOnlinePayment(order);
}

bool OrderHasPartnerStoredCardPayment(const model::TPosOrder &order)
{
    return AnyPayment(order, [](const model::TPayment &p) {
        return p.PaymentPayBy == "Zinnow储值卡" || p.PaymentCustNum == -2;
    });
}

bool IsEmptyCashTender(const model::TPayment &payment)
{
    return payment.PaymentPayBy == "现金" && std::fabs(payment.PaymentMoney) <= 0.001
           && std::fabs(payment.PaymentReceive) <= 0.001;
}

bool OrderTakesOnlyEmptyCash(const model::TPosOrder &order)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    if (!payments || payments->Count() == 0)
        return false;
    for (int i = 0; i < payments->Count(); ++i)
        if (!IsEmptyCashTender(*payments->GetItems(i)))
            return false;
    return true;
}

bool IsNotSpecialRoundingTenant()
{
    ISessionState &session = Session();
    return !session.TenantLists().Contains(config::tenantlist::SpecialRoundingTenants,
                                           session.BookCode());
}

bool IsTenantOwnCashRounding()
{
    return !IsNotSpecialRoundingTenant();
}

int ComparePaymentTypeSequence(const model::TPosPaymentTypeParam &a,
                               const model::TPosPaymentTypeParam &b)
{
    return Compare(a.PaymentTypeSequence, b.PaymentTypeSequence);
}

int ComparePaymentTypeCode(const model::TPosPaymentTypeParam &a,
                           const model::TPosPaymentTypeParam &b)
{
    // std::string compares char_traits<char>, which orders bytes as unsigned.
    return Compare(a.PaymentTypeCode, b.PaymentTypeCode);
}

} // namespace params
