/*
 * Offers the customer's usable coupons for the chosen payment types and adds the picked ones to
 * the order as coupon lines. The coupons read through the ports are filtered twice and shown in
 * the chooser, then each pick is checked against the order as it has grown so far. Totals are
 * computed once after the last pick, and a final check of the coupon lines decides the answer.
 * True means checkout may go on, also when no coupon was offered or picked; false comes only from
 * that final check.
 */
#include "checkout/coupons/ApplyCouponsForPayType.h"

#include "calc/MemberPredicates.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/coupons/CouponRules.h"
#include "calc/coupons/CouponThreshold.h"
#include "checkout/ports/IOrderCouponChooser.h"
#include "checkout/session/CheckoutOperations.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "params/coupons/TicketParams.h"
#include "params/lines/OrderLines.h"
#include "params/members/CardLookups.h"
#include "params/switches/SaleSwitches.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace checkout {

namespace {

// Splits at commas and keeps spaces, so names must match exactly. An empty part between two commas
// becomes an empty name.
std::vector<std::string> CouponPaymentNames(const std::string &text)
{
    std::vector<std::string> names;
    std::stringstream in(text);
    for (std::string name; std::getline(in, name, ',');)
        names.push_back(name);
    return names;
}

// An empty list allows every payment. Otherwise both payments must be listed: with "A,B", paying
// by A and C is refused, while A with an empty second is allowed.
bool CouponTypeAllows(const model::TTicketParam &type, const std::string &payment, const std::string &second)
{
    if (type.PaymentTypes.empty())
        return true;
    const std::vector<std::string> names = CouponPaymentNames(type.PaymentTypes);
    const auto has = [&](const std::string &name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    return has(payment) && (second.empty() || has(second));
}

//! Why the picked coupon may not join the order; empty when it may. The combination check
//! shows its own message and answers "-".
std::string CouponRefusal(model::TPosOrder &order, const model::TTicketSendDetail &coupon,
                          const params::TicketParamPtr &typeRef, const TCouponStepPorts &ports)
{
    const model::TTicketParam &type = *typeRef;
    // Looks for the coupon by its uuid and by its print number. Empty ones are skipped, as they
    // identify no coupon.
    if ((!coupon.TicketSendDetailUuid.empty() && OrderHasCouponLine(order, coupon.TicketSendDetailUuid))
        || (!coupon.TicketSendDetailPrintNum.empty() && OrderHasCouponLine(order, coupon.TicketSendDetailPrintNum)))
        return core::Format("消费券[%s]面值[%f]不能重复录入！", coupon.TicketSendDetailPrintNum,
                            coupon.TicketSendDetailValue);
    // Serves both the minimum spend test and the limit on the number of coupons below.
    const double spend = calc::CalcTicketDoorsillMoney(order, typeRef);
    // A minimum of 0 means none. With a minimum of 100, a spend of 99.9995 passes as rounding,
    // while 99.99 is refused as 0.01 short.
    if (params::IsThresholdTicketCategory(type.TicketCategory) && type.TicketLimitMoney > 0.001
        && spend - type.TicketLimitMoney < -0.001)
        return core::Format("消费券类型[%s]必须指定商品最低消费金额达到[%f],当前消费金额[%f]元,还差[%f]元！",
                            type.TicketName, type.TicketLimitMoney, spend, type.TicketLimitMoney - spend);
    if (type.TicketCategory == "会员卡储值券")
        return "会员卡储值券,不能POS消费使用！";
    if (!calc::CheckTicketCombination(order, type, ports.Prompt))
        return "-";
    if (order.OrderCardUserNum != 0 && type.TicketExceptMemberPrice)
        return "当前消费券和会员卡不允许同时使用，取消会员卡后才可以使用消费券！";
    // A limit below 1 sets no bound. Earlier picks are already lines of the order when the next
    // one is counted: with a limit of 2 and two counted, the third is refused.
    const int limit = calc::GetTicketLimitAmount(type, spend);
    const int count = calc::CountOrderTickets(order, type);
    if (limit >= 1 && count >= limit)
        return core::Format("消费券类型[%s]本次消费仅可以使用[%d]张！", type.TicketName, limit);
    // The daily limit is counted per member, so it needs a member on the order; the id "0" counts
    // as none.
    if (params::IsItemOrShoppingTicketCategory(type.TicketCategory) && type.TicketDailyLimit > 0) {
        if (order.CustomerId.empty() || order.CustomerId == "0")
            return "当前消费券必须先录入会员，录入会员卡后才可以使用消费券！";
        const int used = (ports.ConsumeCount ? ports.ConsumeCount(order.CustomerId, type.TicketCode) : 0) + count;
        // Asks whether one more would exceed the limit. With a limit of 3, two used gives 0 and
        // passes, three used gives 1 and is refused. Used adds this order's coupons to the port's
        // count, which is 0 without a port.
        if (used - type.TicketDailyLimit + 1 > 0.001)
            return core::Format("商品券类型[%s]已超出每日使用[%d]张数", type.TicketName, type.TicketDailyLimit);
    }
    return {};
}

void AddCouponLine(model::TPosOrder &order, const model::TTicketSendDetail &coupon, const model::TTicketParam &type)
{
    // Works on an own copy, because the type is shared and the amount is changed here. The cast
    // only restores the type that Clone returns as its base.
    auto ticket = std::unique_ptr<model::TTicketParam>(static_cast<model::TTicketParam *>(type.Clone().release()));
    ticket->TicketAmount = 1;
    std::unique_ptr<model::TPosOrderDetail> line = NewCouponLineFromTicket(*ticket);
    // Price and money come from the coupon itself, not from its type, and all four fields must
    // agree.
    line->OrderDetailPrice = coupon.TicketSendDetailValue;
    line->OrderDetailMoney = coupon.TicketSendDetailValue;
    line->OrderDetailPaymentMoney = coupon.TicketSendDetailValue;
    line->OrderDetailStdPrice = coupon.TicketSendDetailValue;
    line->OrderDetailTicketUuid = coupon.TicketSendDetailUuid;
    line->OrderDetailTicketActionId = coupon.ActionId;
    line->OrderDetailCouponState = 1;
    line->OrderDetailMemo = coupon.TicketSendDetailPrintNum;
    line->OrderDetailItemDepartment = coupon.TicketSendDetailSource;
    // The order owns the line from here on.
    order.GetPosOrderDetailArray()->Add(std::move(line));
}

} // namespace

bool ApplyCouponsForPayType(model::TPosOrder &order, const std::string &payment, const std::string &second,
                            const TCouponStepPorts &ports)
{
    const auto parameter = params::GetCardParameter();
    if (!parameter || !parameter->PosRemindCoupon)
        return true;
    // An order that already has a coupon line is not offered more, so running this step again does
    // not ask twice.
    if (calc::IsUsedTicketNoDiscount(order.OrderCardType, order.CustomerLevel) || calc::HasCouponLine(order))
        return true;
    std::unique_ptr<model::TTicketSendDetailArray> coupons;
    // Reading coupons is optional for the sale: a failure is logged and checkout goes on without
    // them.
    try {
        coupons = ports.ReadUsableTickets ? ports.ReadUsableTickets(order) : nullptr;
    } catch (const std::exception &e) {
        core::LogError(core::Format("远程自动读取消费券异常：%s", e.what()));
        return true;
    }
    if (!coupons)
        return true;

    // Runs backwards because Delete moves the later items down. A coupon of unknown type is kept
    // here and reported once picked.
    for (int i = coupons->Count() - 1; i >= 0; --i) {
        const model::TTicketSendDetail &coupon = *(*coupons)[i];
        const params::TicketParamPtr type = params::FindTicketParamByName(coupon.TicketSendDetailType);
        if (!calc::IsTicketForThisBranch(coupon) || (type && !CouponTypeAllows(*type, payment, second)))
            coupons->Delete(i);
    }
    for (int i = coupons->Count() - 1; i >= 0; --i) {
        model::TTicketSendDetail &coupon = *coupons->GetItems(i);
        // Here 1 marks a coupon whose threshold is not met, and such a coupon is removed just
        // below; those left carry 0.
        coupon.TicketSendDetailValid = calc::IsCouponThresholdUnmet(order, coupon) ? 1 : 0;
        const params::TicketParamPtr type = params::FindTicketParamByName(coupon.TicketSendDetailType);
        if (coupon.TicketSendDetailValid >= 1 || (type && type->TicketExceptMemberPrice && order.OrderCardUserNum != 0))
            coupons->Delete(i);
    }
    // Whatever the array holds after the chooser is treated as picked by the loop below.
    if (coupons->Count() == 0 || !ports.Chooser.SelectOrderTickets(*coupons, order))
        return true;

    for (int i = 0; i < coupons->Count(); ++i) {
        const model::TTicketSendDetail &coupon = *(*coupons)[i];
        const params::TicketParamPtr type = params::FindTicketParamByName(coupon.TicketSendDetailType);
        if (!type) {
            ports.Prompt.message(core::Format("消费券[%s]类型[%s]不存在", coupon.TicketSendDetailPrintNum,
                                              coupon.TicketSendDetailType));
            continue;
        }
        // A refused coupon is skipped with its reason and the next one is still tried, so one bad
        // pick does not drop the others.
        const std::string refusal = CouponRefusal(order, coupon, type, ports);
        if (refusal == "-")
            continue;
        if (!refusal.empty()) {
            ports.Prompt.message(refusal);
            continue;
        }
        AddCouponLine(order, coupon, *type);
    }
    // Once, after all the picked coupons: each was checked against the order as the cashier
    // picked them, not against one already priced with the coupons before it.
    calc::RecalcPosOrder(order, true, 0);
    // Set after the totals, from the order with its new coupon lines.
    order.UsedTicketNoDiscount = calc::IsMemberPriceExcluded(order);
    // The check answers true when checkout must stop, hence the negation.
    if (params::OrderHasCouponCategory(&order, "购物抵用券"))
        return !calc::CheckVoucherCouponLines(order, ports.Prompt);
    if (params::OrderHasCouponCategory(&order, "商品券"))
        return !calc::CheckItemCouponLines(order, ports.Prompt);
    return true;
}

} // namespace checkout
