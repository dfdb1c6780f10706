/*
 * Turns a paid order into its opposite without touching the source: the order is cloned, stripped
 * of its numbers, and given a fresh line list filled by walking the original lines. Sold lines
 * change state, while present lines keep theirs and change sign. The cloned payments are then
 * negated in place, and the totals come last because they depend on the finished lines and on
 * whether coupons were found.
 */
#include "calc/coupons/RefundOrder.h"

#include "calc/LineKinds.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"

#include <cmath>

namespace calc::coupons {

namespace {

constexpr int kCountCardExchange = 10;

// The order and line numbers are cleared so the copy does not pass for the original line. Figures
// keep their sign; the caller flips those it needs.
std::unique_ptr<model::TPosOrderDetail> RefundCopy(const model::TPosOrderDetail &line, const model::TState &state)
{
    auto copy = model::CloneOf(line);
    copy->OrderNo.clear();
    copy->OrderDetailNum = 0;
    copy->SetOrderDetailState(model::CloneOf(state));
    return copy;
}

void NegateShareDiscounts(model::TPosOrderDetail &line)
{
    if (std::fabs(line.OrderDetailShareDiscount) > 0.0001)
        line.OrderDetailShareDiscount = -line.OrderDetailShareDiscount;
    if (model::TPosOrderKitDetailArray *kits = line.PeekPosOrderKitDetailList()) {
        for (int i = 0; i < kits->Count(); ++i)
            kits->GetItems(i)->OrderKitDetailShareDiscount = -kits->GetItems(i)->OrderKitDetailShareDiscount;
    }
}

// PaymentMoney must be negated before it is copied to PaymentReceive and PaymentPaid. A payment of
// 50 with change 50 ends as money, receive and paid -50, change 0.
void RefundPayment(model::TPayment &payment, const model::TShiftTable *shift, core::TDateTime now, bool cashRound)
{
    // With no active shift the payment keeps the book, branch and shift of the sale.
    if (shift) {
        payment.SystemBookCode = shift->BookCode;
        payment.BranchNum = shift->BranchNum;
        payment.ShiftTableNum = shift->ShiftTableNum;
        payment.ShiftTableBizday = shift->ShiftTableBizday;
    }
    payment.PaymentTime = now;
    payment.PaymentOnlineUnDiscount = 0;
    payment.PaymentChange = 0;
    payment.ConsumeRevokeFlag = false;
    payment.PaymentBuyerMoney = -payment.PaymentBuyerMoney;
    payment.PaymentReceiptMoney = -payment.PaymentReceiptMoney;
    payment.PaymentPoint = -payment.PaymentPoint;
    payment.PaymentMoney = -payment.PaymentMoney;
    payment.PaymentReceive = payment.PaymentMoney;
    payment.PaymentPaid = payment.PaymentMoney;
    // A stored-value card with no balance is handled like a signed bill: for 80, PaymentPaid
    // becomes 0 and PaymentBalance -80. A card with balance 20 gets PaymentPaid -80 and keeps the
    // 20.
    const bool cardWithoutBalance = payment.PaymentPayBy == "储值卡" && std::fabs(payment.PaymentBalance) <= 0.001;
    if (cardWithoutBalance || payment.PaymentPayBy == "签单") {
        payment.PaymentRound = 0;
        payment.PaymentPaid = 0;
        payment.PaymentBalance = payment.PaymentMoney;
    } else if (payment.PaymentPayBy != kCash) {
        payment.PaymentRound = 0;
    } else {
        payment.PaymentRound = cashRound ? -payment.PaymentRound : 0;
    }
}

} // namespace

std::unique_ptr<model::TPosOrder> MakeRefundOrder(const model::TPosOrder &order,
                                                  std::unique_ptr<model::TPosOrderDetailArray> *couponLines)
{
    params::ISessionState &session = params::Session();
    const core::TDateTime now = session.Now();
    // Held to the end of the function, since RefundPayment gets only a raw pointer to it.
    const std::shared_ptr<const model::TShiftTable> shift = session.ActiveShift();
    const std::shared_ptr<const model::TAppUser> user = session.ActiveUser();

    auto refund = model::CloneOf(order);
    refund->OrderDate = now;
    refund->OrderNo.clear();
    refund->OrderExternalNo.clear();
    refund->OrderPayNo.clear();
    refund->OrderOperator = user ? user->AppUserName : std::string();
    if (shift) {
        refund->ShiftTableNum = shift->ShiftTableNum;
        refund->ShiftTableBizDay = shift->ShiftTableBizday;
    }
    refund->OrderFlag = false;
    refund->SetOrderState(model::CloneOf(model::PosOrderStateMade()));
    // The cloned lines are dropped here; otherwise the loop below would add the refund lines
    // beside them.
    refund->SetPosOrderDetailArray(std::make_unique<model::TPosOrderDetailArray>());

    // Stays null without coupons, which later also selects the coupon total passed to
    // RecalcPosOrder.
    std::unique_ptr<model::TPosOrderDetailArray> coupons;
    if (params::OrderHasCoupon(&order))
        coupons = std::make_unique<model::TPosOrderDetailArray>();

    model::TPosOrderDetailArray &lines = *refund->GetPosOrderDetailArray();
    for (int i = 0; i < LineCount(order); ++i) {
        const model::TPosOrderDetail &line = *order.PeekPosOrderDetailArray()->GetItems(i);
        if (IsItemLine(line)) {
            const int state = StateCode(line);
            if (state == linestate::kSale) {
                auto back = RefundCopy(line, model::PosOrderDetailStateReturn());
                NegateShareDiscounts(*back);
                lines.Add(std::move(back));
            } else if (state == linestate::kPresent) {
                auto back = RefundCopy(line, model::PosOrderDetailStatePresent());
                back->OrderDetailAmount = -back->OrderDetailAmount;
                back->OrderDetailPaymentMoney = -back->OrderDetailPaymentMoney;
                back->OrderDetailMoney = -back->OrderDetailMoney;
                back->OrderDetailDiscount = -back->OrderDetailDiscount;
                back->OrderDetailShareDiscount = -back->OrderDetailShareDiscount;
                // The cloned kit parts still carry the sale's signs, so they are discarded, and
                // BuildKitDetails runs only after the line's own figures are negated.
                back->SetPosOrderKitDetailList(std::make_unique<model::TPosOrderKitDetailArray>());
                BuildKitDetails(*back);
                lines.Add(std::move(back));
            }
            // Item lines in any other state are left out of the refund.
            continue;
        }
        lines.Add(RefundCopy(line, model::PosOrderDetailStateReturn()));
        // A plain clone, not RefundCopy: these lines keep their original order number, line number
        // and state.
        if (coupons && IsCouponLine(line))
            coupons->Add(model::CloneOf(line));
    }

    const bool cashRound = params::GetPosSaleParam()->EnableCashRound;
    if (model::TPaymentArray *payments = refund->PeekPaymentArray()) {
        for (int i = 0; i < payments->Count(); ++i)
            RefundPayment(*payments->GetItems(i), shift.get(), now, cashRound);
    }

    refund->OrderMgrDiscountMoney = -refund->OrderMgrDiscountMoney;
    // Totals are flipped directly here, without RecalcPosOrder: a coupon total of 30 becomes -30,
    // while payment and balance become 0.
    if (refund->OrderSaleType == kCountCardExchange) {
        refund->OrderMemo = "次卡兑换退货";
        refund->OrderCouponTotalMoney = -refund->OrderCouponTotalMoney;
        refund->OrderTotalMoney = -refund->OrderTotalMoney;
        refund->OrderCouponPaymentMoney = -refund->OrderCouponPaymentMoney;
        refund->OrderPaymentMoney = 0;
        refund->OrderBalance = 0;
    } else {
        RecalcPosOrder(*refund, true, coupons ? -order.OrderCouponTotalMoney : 0.0);
    }
    // Comes after both branches, so it flips whatever value they leave in the field.
    refund->OrderPoint = -refund->OrderPoint;
    if (couponLines)
        *couponLines = std::move(coupons);
    return refund;
}

} // namespace calc::coupons
