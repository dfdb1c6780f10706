/*
 * Turns a platform order into a POS order record for printing, with one shared builder behind the
 * take-over receipt and the reprint. The builder copies the source order, fills the header from
 * the till, and adds one line for each item that is still due, looking the item up through the
 * till's FindItem. An item with no match either stops the build with a message and a null result
 * or is replaced by a blank item, depending on the platform. The lines are recalculated first and
 * the platform's own totals are written over the result afterwards, so that order of steps
 * matters. The payments are added last because they are derived from those totals.
 */
#include "sale/online/OmsReceiptOrder.h"

#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"

#include <cmath>

namespace sale::online {

namespace {

using services::json::TOMSOrderItemJson;
using services::json::TOMSOrderJson;

// The kind decides whose name goes in as seller, which time is shown, which platform rules on
// unmatched items, and whether the weight difference money is put on the line.
enum class EReceiptKind { TakeOver, Reprint };

bool RefusingPlatform(int platform)
{
    return platform == 58 || platform == 75 || platform == 76;
}

//! The item is handed out: something left of it and no refund under way.
bool ReceiptLineDue(const TOMSOrderItemJson &item)
{
    const std::int64_t remaining = item.RemainingNum();
    // An item the platform sends without a refund status has never been in a refund: it is
    // handed out like one whose status says "no refund" (4).
    const int status = item.RefundStatus;
    // Both conditions must hold: an item with 2 left and status 14 gets a line, while one with 2
    // left and status 7, or one with 0 left and status 4, is skipped.
    return remaining > 0 && (status == 0 || status == 4 || status == 14 || status == 19);
}

// Stands in for an item the till does not know. The number 0 marks it as having no POS item, while
// title and price come from the platform so the line can still be printed.
std::unique_ptr<model::TPosItem> BlankItem(const TOMSOrderItemJson &item)
{
    auto blank = std::make_unique<model::TPosItem>();
    blank->ItemNum = 0;
    blank->ItemName = item.Title;
    blank->ItemRegularPrice = item.Price;
    return blank;
}

// Fills one receipt line from the platform's item and the POS item. Later steps overwrite earlier
// ones for giveaways and for the "联营" method, so the order of the assignments counts.
void FillLine(model::TPosOrderDetail &line,
              const TOMSOrderJson &order,
              const TOMSOrderItemJson &item,
              const model::TPosItem &pos,
              EReceiptKind kind)
{
    line.OrderDetailType = "商品项目";
    line.ItemNum = pos.ItemNum;
    // The found item is shared and const, so the line gets its own copy to own.
    auto copy = std::make_unique<model::TPosItem>();
    copy->Assign(&pos);
    line.SetPosItem(std::move(copy));
    line.OrderDetailItem = item.Title;
    line.OrderDetailItemDepartment = pos.ItemDepartment;
    const auto remaining = static_cast<double>(item.RemainingNum());
    // The weighed total counts only when both the order and the item carry the settlement flag;
    // otherwise the ordered quantity is the base.
    const double base = order.MoreRefundLessPay && item.MoreRefundLessPay ? item.TotalWeight : item.TotalKivNum;
    // Scales the total down to the pieces still due: 3 ordered with a total of 1.5 and 2 remaining
    // give 1.5 * 2 / 3 = 1.0. An item with Num 0 gets 0 instead of a division by zero.
    line.OrderDetailAmount = item.Num == 0 ? 0 : base * remaining / item.Num;
    line.OrderDetailStdPrice = item.StdPrice;
    line.OrderDetailAppendMoney = 0;
    line.OrderDetailTax = 0;
    line.OrderDetailMoney = item.RawMoney;
    line.OrderDetailPaymentMoney = item.TotalFee;
    line.OrderDetailDiscount = item.RawMoney - item.Payment;
    // A payment above the raw money, or a rounding remainder, must not show as a discount: raw 10
    // and payment 12 give -2, which becomes 0.
    if (line.OrderDetailDiscount < 0.0001)
        line.OrderDetailDiscount = 0;
    // The unit price is derived from what was paid: 12 for an amount of 1.5 gives 8. With an
    // amount of practically zero the whole payment stands as the price, which avoids the division.
    line.OrderDetailPrice = std::fabs(line.OrderDetailAmount) <= 0.001
                                ? line.OrderDetailPaymentMoney
                                : line.OrderDetailPaymentMoney / line.OrderDetailAmount;
    line.OrderDetailOnlinePrice = item.Price;
    const bool present = item.IsGiveaway;
    line.GetOrderDetailState()->Assign(present ? &model::PosOrderDetailStatePresent()
                                               : &model::PosOrderDetailStateSale());
    // For a giveaway the full line money replaces the discount worked out above, and the online
    // price set above is cleared.
    if (present) {
        line.OrderDetailDiscount = line.OrderDetailPaymentMoney;
        line.OrderDetailOnlinePrice = 0;
    }
    line.OrderDetailCost = 0;
    line.OrderDetailGrossProfit = line.OrderDetailPaymentMoney - line.OrderDetailCost * line.OrderDetailAmount;
    // The gross rate is a percentage: with 100 paid and a rate of 20 the profit is 20. For a
    // giveaway the remainder counts as a loss, here -(100 - 20) = -80.
    if (pos.ItemMethod == "联营") {
        const double profit = line.OrderDetailPaymentMoney * pos.ItemGrossRate / 100;
        line.OrderDetailGrossProfit = present ? -(line.OrderDetailPaymentMoney - profit) : profit;
        line.OrderDetailCost = 0;
    }
    line.OrderDetailCommission = 0;
    line.OrderDetailOnlineUnit = "份";
    // This counts pieces still due, unlike OrderDetailAmount, which is in the item's own quantity
    // or weight.
    line.OrderDetailOnlineQty = remaining;
    line.OrderDetailMemo = item.SpecName;
    line.OrderDetailLotNumber = item.ExtraService;
    line.OrderDetailOnlineMemberPrice = item.VipPrice;
    // On a reprint this field carries the money of the weight difference, not a weight; a
    // take-over leaves it untouched.
    if (kind == EReceiptKind::Reprint)
        line.PosItemPackageWeight = item.WeightDiffMoney;
    // Comes last so that the kit details are built from a line whose amount and money are already
    // set.
    if (calc::IsKitItem(pos))
        calc::BuildKitDetails(line);
}

// Appends one payment that is received, booked and paid in the same amount, so there is no change.
// With an active shift the book and branch come from the shift along with its keys; without one
// the till's own values are used and the shift fields stay unset.
void AddPayment(model::TPosOrder &order, const TOmsReceiptTill &till, const std::string &payBy, double amount)
{
    model::TPayment &payment = *order.GetPaymentArray()->Add();
    payment.SystemBookCode = till.Shift ? till.Shift->BookCode : till.BookCode;
    payment.BranchNum = till.Shift ? till.Shift->BranchNum : till.BranchNum;
    if (till.Shift) {
        payment.ShiftTableBizday = till.Shift->ShiftTableBizday;
        payment.ShiftTableNum = till.Shift->ShiftTableNum;
    }
    payment.PaymentPayBy = payBy;
    payment.AccountBankNum = 0;
    payment.PaymentTime = till.Now;
    payment.PaymentReceive = amount;
    payment.PaymentMoney = amount;
    payment.PaymentPaid = amount;
    payment.PaymentChange = 0;
    payment.PaymentBalance = 0;
    payment.PaymentMachine = till.MachineId;
}

// Returns null after a refusal, and the half-built order is dropped with it. The refusal rule does
// not depend on the item, so an order either stops at its first unmatched item or takes blanks for
// all of them; hasUnmatched is therefore false whenever null comes back.
std::unique_ptr<model::TPosOrder> BuildOrder(const TOMSOrderJson &source,
                                             bool transfer,
                                             const std::string &pickerName,
                                             bool &hasUnmatched,
                                             std::string *unmatchedTitles,
                                             const TOmsReceiptTill &till,
                                             int decidingPlatform,
                                             EReceiptKind kind)
{
    hasUnmatched = false;
    // Building works on its own copy: what the screen shows stays as it is.
    const TOMSOrderJson o = source;
    // The message is shown only when the till has a prompt, but the build ends either way.
    auto refuse = [&till](const std::string &text) -> std::unique_ptr<model::TPosOrder> {
        if (till.Prompt)
            till.Prompt->message(text);
        return nullptr;
    };

    auto order = std::make_unique<model::TPosOrder>();
    const std::string defaultSoldBy = till.OperatorAsDefaultSaleman ? till.UserName : std::string();
    // A chosen picker counts only on a take-over. Otherwise the seller is the logged-in user if
    // the sale parameter says so, else empty.
    order->OrderSoldBy = kind == EReceiptKind::TakeOver && !pickerName.empty() ? pickerName : defaultSoldBy;
    order->StorehouseNum = till.StorehouseNum;
    order->OrderDate = till.Now;
    // The receipt's time: the hand-over's now; a reprint of an order not yet done shows when
    // the order was placed (now when the platform sent no time).
    order->OrderTime = till.Now;
    if (kind == EReceiptKind::Reprint && o.Status <= 20) {
        const core::TDateTime placed = services::json::OmsTimeFromText(o.CreatedAt);
        if (placed.Value() != 0)
            order->OrderTime = placed;
    }
    order->OrderOperator = till.UserName;
    order->OrderPayee = till.UserName;
    if (till.Shift) {
        order->ShiftTableNum = till.Shift->ShiftTableNum;
        order->ShiftTableBizDay = till.Shift->ShiftTableBizday;
    }
    order->SystemBookCode = till.BookCode;
    order->BranchNum = till.BranchNum;
    order->OrderFlag = false;
    order->GetOrderState()->Assign(&model::PosOrderStateMade());
    order->OrderMachine = till.MachineId;
    order->ClientFid.clear();
    order->OrderSource = o.PlatformStr;
    order->OrderRefBillNo = o.DisplayOrderId;
    order->OnlineOrderSeq = o.Seq;
    // The platform writes "null" for an order without an expected delivery.
    order->ExpectedDeliveryTime = o.ExpectedDeliveryTime == "null" ? std::string() : o.ExpectedDeliveryTime;
    order->OnlineOrderPoint = o.PointValue;

    for (const TOMSOrderItemJson &item : o.OrderItems) {
        if (!ReceiptLineDue(item))
            continue;
        std::shared_ptr<const model::TPosItem> pos;
        const bool hasId = !item.KivItemId.empty();
        // An id that does not give a number is never looked up. The id's presence and its number
        // are kept apart because each has its own refusal text below.
        const std::optional<int> kivNum = item.KivItemNum();
        const bool numeric = kivNum.has_value();
        if (numeric && till.FindItem)
            pos = till.FindItem(*kivNum);
        if (!pos) {
            // A take-over goes by the platform handed in, a reprint by the order's own. With 58
            // handed in, an order on 58 is refused, while one on 80 gets a blank item.
            const bool refusing = kind == EReceiptKind::TakeOver
                                      ? RefusingPlatform(decidingPlatform) && o.Platform != 80
                                      : RefusingPlatform(o.Platform);
            if (refusing) {
                if (!hasId)
                    return refuse(core::Format("商品[%s]无对应kiv商品编号，无法取货！", item.Title));
                if (!numeric)
                    return refuse("当前订单未匹配KIV商品，不允许操作！");
                return refuse(core::Format("当前系统无匹配商品[%s]，无法取货！", item.Title));
            }
            pos = BlankItem(item);
            hasUnmatched = true;
            if (kind == EReceiptKind::Reprint && o.Platform != 80 && unmatchedTitles)
                *unmatchedTitles += (unmatchedTitles->empty() ? "" : ",") + item.Title;
        }
        model::TPosOrderDetail line;
        FillLine(line, o, item, *pos, kind);
        order->GetPosOrderDetailArray()->Add()->Assign(&line);
    }

    // The platform's payment, discount, fees and total are written after this recalculation; run
    // later, it could replace them with figures worked out from the lines.
    calc::RecalcPosOrder(*order, true, 0);
    // The cap compares with the recalculated total, since the platform's raw money is not assigned
    // until further down.
    if (order->OrderCouponPaymentMoney > order->OrderTotalMoney)
        order->OrderCouponPaymentMoney = order->OrderTotalMoney;
    order->OrderPaymentMoney = o.Payment;
    order->OrderMgrDiscountMoney = 0;
    order->OrderPostFee = o.PostFee;
    order->OrderRound = 0;
    order->OrderBalance = 0;
    order->OrderMemo = o.BuyerMessage;
    // Raw 50 and payment 45 give a discount of 5; raw 50 and payment 53 would give -3 and are held
    // at 0.
    order->OrderDiscountMoney = o.RawMoney - o.Payment < 0 ? 0 : o.RawMoney - o.Payment;
    order->PackageFee = o.PackageFee;
    order->OrderTotalMoney = o.RawMoney;

    // The points part gets its own payment and is taken off the platform's, so the two add up to
    // the order's payment: 45 paid with 5 in points gives 5 and 40.
    if (o.PointMoney > 0.001)
        AddPayment(*order, till, "线上积分支付", o.PointMoney);
    AddPayment(*order, till, o.PlatformStr + "支付",
               order->OrderPaymentMoney - order->OrderMgrDiscountMoney - o.PointMoney);

    order->OrderNo = (transfer ? "ZXDD_TRAN" : "ZXDD_") + o.DisplayOrderId;
    order->OrderExternalNo = order->OrderNo;
    order->GetPosClient()->ClientName = o.ReceiverName;
    order->GetPosClient()->ClientPhone = o.ReceiverPhone;
    // Shipping type 2 leaves the ship-to address unset.
    if (o.ShippingType != 2)
        order->GetClientOrder()->ClientOrderShipTo = o.ReceiverAddress;
    return order;
}

} // namespace

TOmsReceiptDiscounts OmsReceiptDiscounts(const services::json::TOMSOrderJson &order)
{
    TOmsReceiptDiscounts discounts;
    for (const auto &info : order.DiscountInfos)
        discounts.emplace_back(info.Title, info.DiscountFee);
    return discounts;
}

// Passes no title list, so the caller learns of blank items only through hasUnmatched.
std::unique_ptr<model::TPosOrder> BuildReceiptOrder(const services::json::TOMSOrderJson &order,
                                                    bool transfer,
                                                    const std::string &pickerName,
                                                    bool &hasUnmatched,
                                                    const TOmsReceiptTill &till,
                                                    int shownPlatform)
{
    return BuildOrder(order, transfer, pickerName, hasUnmatched, nullptr, till, shownPlatform, EReceiptKind::TakeOver);
}

// The titles are cleared first because the builder appends to them. No picker is passed, so the
// seller is the till's default, and the order's own platform decides on refusals.
std::unique_ptr<model::TPosOrder> BuildPrintOrder(const services::json::TOMSOrderJson &order,
                                                  bool transfer,
                                                  std::string &unmatchedTitles,
                                                  bool &hasUnmatched,
                                                  const TOmsReceiptTill &till)
{
    unmatchedTitles.clear();
    return BuildOrder(order, transfer, {}, hasUnmatched, &unmatchedTitles, till, order.Platform, EReceiptKind::Reprint);
}

} // namespace sale::online
