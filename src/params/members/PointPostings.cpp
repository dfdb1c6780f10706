#include "params/members/PointPostings.h"

#include "params/members/CardLookups.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"

#include <cmath>
#include <string_view>

namespace params {

namespace {

constexpr std::string_view kPostPointConsume = "积分消费";
constexpr std::string_view kPostPointDeduct = "积分抵扣";

//! Whole points, halves to the even neighbour (12.5 gives 12, 13.5 gives 14).
double WholePoints(double points)
{
    return std::nearbyint(points);
}

bool HasMember(const std::string &customerId)
{
    return !customerId.empty() && customerId != "0";
}

std::string OperatorName()
{
    const auto user = Session().ActiveUser();
    return user ? user->AppUserName : std::string();
}

//! A movement of the till's branch and logged-in user, checked against its bill number.
std::unique_ptr<model::TCustomerPointDTO> TillPoint(const std::string &customerId)
{
    auto point = std::make_unique<model::TCustomerPointDTO>();
    point->CustomerId = customerId;
    point->BranchNum = Session().BranchNum();
    point->BranchName = Session().BranchName();
    point->Operator = OperatorName();
    point->CheckBillNo = true;
    return point;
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
        if (p.PaymentPayBy == kPostPointConsume)
            used += WholePoints(p.PaymentPoint);
        else if (p.PaymentPayBy == kPostPointDeduct)
            used -= WholePoints(p.PaymentPoint);
    }
    return used;
}

void PostOrderPointsToCustomer(const model::TPosOrder &order,
                               bool isReturn,
                               const std::string &returnedBillNo,
                               const PointPostingPorts &ports)
{
    if (!HasMember(order.CustomerId))
        return;
    auto point = TillPoint(order.CustomerId);
    point->PointValue = static_cast<int>(WholePoints(order.OrderPoint));
    point->RefBillNo = isReturn ? "R" + order.OrderNo : order.OrderNo;
    point->OriginalRefBillNo = returnedBillNo;
    point->OperateType = "POINT_POS";
    point->ConsumeOrderNo = order.OrderNo;
    services::rpc::TRemoteVipPointService::Start(ports.Jobs, ports.Clients, Session().BookCode(), std::move(point),
                                                 true);
}

void PostOrderPointPayments(const model::TPosOrder &order, bool isReturn, const PointPostingPorts &ports)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i) {
        const model::TPayment &p = *(*payments)[i];
        if (p.PaymentPayBy == kPostPointConsume) {
            auto point = TillPoint(p.PaymentBillNo);
            const double points = WholePoints(p.PaymentPoint);
            point->PointValue = static_cast<int>(isReturn ? std::fabs(points) : points);
            point->RefBillNo = (isReturn ? "R" : "") + order.OrderNo + "C";
            point->ConsumeOrderNo = order.OrderNo;
            point->OperateType = "POINT_TO_DEPOSIT";
            point->Memo = std::string(kPostPointConsume);
            services::rpc::TRemoteVipPointService::Start(ports.Jobs, ports.Clients, Session().BookCode(),
                                                         std::move(point), false);
        } else if (p.PaymentPayBy == kPostPointDeduct) {
            auto request = std::make_unique<model::TVqdPointRequest>();
            request->BranchNum = Session().BranchNum();
            request->Operator = OperatorName();
            request->ShiftBizDay = order.ShiftTableBizDay;
            request->CustomerId = p.CustomerId.empty() ? order.CustomerId : p.CustomerId;
            request->Money = p.PaymentMoney;
            request->PosOrderNo = order.OrderNo;
            if (isReturn) {
                request->PosOrderNo = order.OrderNo + "C";
                request->OrderNo = order.OrderNo;
                request->Money = -p.PaymentMoney;
            }
            if (p.PaymentMoney < 0.001)
                request->OrderNo = order.OrderRefBillNo;
            services::rpc::TRemotePayPointService::Start(ports.Jobs, ports.Clients, Session().BookCode(),
                                                         std::move(request));
        }
    }
}

} // namespace params
