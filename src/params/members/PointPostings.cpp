#include "params/members/PointPostings.h"

#include "params/members/CardLookups.h"
#include "params/retail/ParamGetters.h"

#include <cmath>
#include <string_view>

namespace params {

namespace {

constexpr std::string_view kPointConsume = "积分消费";
constexpr std::string_view kPointDeduct = "积分抵扣";

//! Whole points, halves to the even neighbour (12.5 gives 12, 13.5 gives 14).
double WholePoints(double points)
{
    return std::nearbyint(points);
}

} // namespace

std::shared_ptr<const model::TPointRule> GetActivePointRule(int cardTypeCode)
{
    const auto rules = GetPointRules();
    if (!rules || rules->Count() == 0)
        return nullptr;
    std::shared_ptr<const model::TPointRule> active;
    for (int i = 0; i < rules->Count(); ++i)
        if ((*rules)[i]->Actived) {
            active = std::shared_ptr<const model::TPointRule>(rules, (*rules)[i]);
            break;
        }
    if (cardTypeCode == 0)
        return active;
    const auto type = FindCardType(cardTypeCode);
    if (!type || type->VipPointRuleId == 0)
        return active;
    const auto vip = FindVipPointRule(std::to_string(type->VipPointRuleId));
    if (!vip)
        return active;
    auto own = std::make_shared<model::TPointRule>();
    own->RuleName = vip->RuleType;
    own->ConsumeMoney = vip->RuleMoney;
    own->PointValue = vip->RuleValue;
    own->Actived = true;
    return own;
}

double GetOrderCustomerPointsUsed(const model::TPosOrder &order)
{
    double used = 0;
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i) {
        const model::TPayment &p = *(*payments)[i];
        if (p.PaymentBillNo != order.CustomerId)
            continue;
        if (p.PaymentPayBy == kPointConsume)
            used += WholePoints(p.PaymentPoint);
        else if (p.PaymentPayBy == kPointDeduct)
            used -= WholePoints(p.PaymentPoint);
    }
    return used;
}

} // namespace params
