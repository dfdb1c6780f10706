/*
 * Builds a refund order's tenders from the paid original's and can later replace them by one cash
 * tender. BuildRefundTenders runs a TenderBuilder once: it settles whether the refund is whole,
 * prepares a count-card order, empties the refund's tenders, fills them by the one-tender or the
 * several-tender path, and makes the grid rows from the result. The refund order is changed in
 * place, and it is recalculated between steps because later ones read its OrderBalance. The two
 * conversions to cash sum the tenders already on the refund, so they belong after the build.
 */
#include "checkout/refund/RefundTenders.h"

#include "calc/Apportion.h"
#include "calc/OrderTotals.h"
#include "calc/Predicates.h"
#include "checkout/refund/RefundRoute.h"
#include "checkout/tender/TenderGate.h"
#include "core/MoneyRound.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "model/settings.h"
#include "params/payment/PaymentRules.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"

#include <cmath>

namespace checkout {

namespace {

core::TDateTime TenderNow()
{
    return params::HasSession() ? params::Session().Now() : core::Now();
}

std::string TenderMachineId()
{
    return platform::MachineId();
}

//! The original tender as a refund tender of the active shift.
std::unique_ptr<model::TPayment> RefundCopyOf(const model::TPayment &original)
{
    // The clone keeps whatever is not overwritten here, so its money fields still have the
    // original's sign and the callers turn them. The points are turned here already; a caller that
    // negated them again would undo it.
    std::unique_ptr<model::TPayment> tender = model::CloneOf(original);
    // Without a session or an active shift the copy stays on the original's shift.
    if (params::HasSession())
        if (auto shift = params::Session().ActiveShift()) {
            tender->SystemBookCode = shift->BookCode;
            tender->BranchNum = shift->BranchNum;
            tender->ShiftTableNum = shift->ShiftTableNum;
            tender->ShiftTableBizday = shift->ShiftTableBizday;
        }
    tender->PaymentOnlineUnDiscount = 0;
    tender->PaymentTime = TenderNow();
    tender->ConsumeRevokeFlag = false;
    tender->PaymentPoint = -tender->PaymentPoint;
    tender->PaymentNo.clear();
    return tender;
}

//! A new cash tender of the active shift, on the branch's cash account.
std::unique_ptr<model::TPayment> NewCashTender()
{
    auto cash = std::make_unique<model::TPayment>();
    cash->PaymentPayBy = "现金";
    if (params::HasSession())
        if (auto shift = params::Session().ActiveShift()) {
            cash->SystemBookCode = shift->BookCode;
            cash->BranchNum = shift->BranchNum;
            cash->ShiftTableNum = shift->ShiftTableNum;
            cash->ShiftTableBizday = shift->ShiftTableBizday;
        }
    if (const auto account = params::FindBranchCashAccount())
        cash->AccountBankNum = account->AccountBankNum;
    cash->PaymentTime = TenderNow();
    cash->PaymentMachine = TenderMachineId();
    return cash;
}

//! The refund rounding of a part refund of one tender: the magnitude of the balance rounded
//! by the mode and unit; nothing when no rule applies.
std::optional<double> RefundRounding(const model::TPosOrder &refund, const RefundTenderRules &rules, bool cash)
{
    // The rounding to jiao comes before the mode and unit, and for cash only. The result is a
    // magnitude, so the callers put the minus sign back.
    if (rules.RefundRoundToJiao && cash)
        return core::RoundMoney("舍入", "角", std::fabs(refund.OrderBalance));
    if (!rules.RoundTypeRefund.empty() && !rules.RoundToRefund.empty())
        return core::RoundMoney(rules.RoundTypeRefund, rules.RoundToRefund, std::fabs(refund.OrderBalance));
    return std::nullopt;
}

// Lives for one Run and holds references to both orders and the rules, so these must outlive it.
// The coupon term is the original's coupon total negated, or 0 when the coupons stay out of the
// refund. Run sets m_whole and m_share first, as the later steps branch on them.
class TenderBuilder
{
public:
    TenderBuilder(const model::TPosOrder &original, model::TPosOrder &refund, bool couponDeduction,
                  const RefundTenderRules &rules)
        : m_original(original)
        , m_refund(refund)
        , m_coupon(couponDeduction ? -original.OrderCouponTotalMoney : 0)
        , m_rules(rules)
    {}

    RefundTenderView Run()
    {
        RefundTenderView view;
        // Settled before PrepareCountCard adds a line to the refund. Discount sharing applies to
        // part refunds only, so m_share is never true together with m_whole.
        m_whole = IsWholeOrderRefund(m_original, m_refund);
        m_share = m_rules.EnableDiscountShare && !m_whole;
        const bool countCard = m_original.OrderSaleType == 10;
        if (countCard)
            PrepareCountCard();
        // The paths below append to this array, so it must exist and start empty; an original
        // without tenders leaves it empty.
        m_refund.SetPaymentArray(std::make_unique<model::TPaymentArray>());
        const model::TPaymentArray *tenders = m_original.PeekPaymentArray();
        if (tenders && tenders->Count() == 1)
            OneTender(*tenders->GetItems(0), countCard);
        else if (tenders && tenders->Count() > 1)
            SeveralTenders(*tenders);
        if (countCard) {
            view.ToCashAllowed = false;
            m_refund.OrderSaleType = 10;
            m_refund.IgnoreShareDiscount = true;
        } else if (!m_whole) {
            calc::RecalcRefundOrderPart(m_refund);
            m_refund.IgnoreShareDiscount = true;
        }
        // The test is on the money, not on m_whole: 58.00 against -58.00 gives back all the
        // order's points, while -57.00 leaves OrderPoint as it was.
        if (std::fabs(m_refund.OrderPaymentMoney + m_original.OrderPaymentMoney) < 0.01)
            m_refund.OrderPoint = -m_original.OrderPoint;
        if (calc::IsPlatformOrder(m_original)
            || (m_rules.PointDeductTenant && calc::HasPaymentType(m_original, "积分抵扣")))
            view.ToCashAllowed = false;
        view.Whole = m_whole;
        view.Rows = FillRefundGrid(m_original, m_whole, m_refund.PeekPaymentArray());
        if (m_whole && m_original.OrderCardChange > 0.0001)
            view.WalletAmount = m_original.OrderCardChange;
        return view;
    }

private:
    void Recalc(bool rounding, bool withCoupon) { calc::RecalcPosOrder(m_refund, rounding, withCoupon ? m_coupon : 0); }

    void PrepareCountCard()
    {
        m_refund.OrderSaleType = 10;
        m_refund.OrderMemo = "次卡兑换退货";
        // The lines are recalculated before their payment money is summed for the card line.
        Recalc(true, false);
        const model::TPosOrderDetail *line = FindExchangeCardLine(m_original);
        if (!line)
            return;
        // The sum and the unit count are both taken before the card line joins the same array, so
        // that line can't enter its own figures.
        const double money = SumItemPaymentMoney(*m_refund.GetPosOrderDetailArray());
        std::unique_ptr<model::TPosOrderDetail> copy = model::CloneOf(*line);
        copy->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
        copy->CouponDetailVerificationCount = static_cast<int>(std::trunc(CountReturnedUnits(m_refund)));
        // One card line carries the whole value, with the units in its verification count. For a
        // sum of 30.00 the line is priced 30.00, the coupon totals become -30.00 and nothing is
        // left to pay.
        copy->OrderDetailAmount = 1;
        copy->OrderDetailPrice = money;
        copy->OrderDetailPaymentMoney = money;
        copy->OrderDetailStdPrice = money;
        copy->OrderDetailDiscount = 0;
        m_refund.GetPosOrderDetailArray()->Add(std::move(copy));
        m_refund.OrderCouponTotalMoney = -money;
        m_refund.OrderCouponPaymentMoney = -money;
        m_refund.OrderPaymentMoney = 0;
        m_refund.OrderBalance = 0;
    }

    //! The original's manager discount goes back; a part refund's is capped at its balance.
    void MoveManagerDiscount()
    {
        // This subtracts from what is there, so a second call would take the discount twice;
        // OneTender's discountDone prevents that. A discount of 5.00 becomes -5.00, but a part
        // refund with a balance of -3.00 is held to -3.00.
        m_refund.OrderMgrDiscountMoney -= m_original.OrderMgrDiscountMoney;
        if (!m_whole && std::fabs(m_refund.OrderMgrDiscountMoney) > std::fabs(m_refund.OrderBalance) + 0.0001)
            m_refund.OrderMgrDiscountMoney = m_refund.OrderBalance;
        Recalc(true, true);
    }

    // Works in a fixed order: cash rounding on the order, the tender's amount by one of three
    // rules, the refund rounding, then the fields that depend on the final amount. The tender
    // joins the refund only at the end, followed by a last recalculation.
    void OneTender(const model::TPayment &original, bool countCard)
    {
        const bool cash = original.PaymentPayBy == "现金";
        bool discountDone = false;
        double cashRemainder = 0;
        if (cash && m_rules.EnableCashRound && !m_share) {
            // Here the manager discount goes back first, so the cash rounding works on the balance
            // that already includes it.
            if (m_rules.NotOwnRoundingTenant) {
                MoveManagerDiscount();
                discountDone = true;
            }
            // The remainder must be read before the balance is overwritten with its rounded value.
            // If -12.34 leaves a remainder of -0.04, OrderPaymentMoney rises by 0.04 and
            // OrderRound falls by 0.04, so their sum is unchanged.
            cashRemainder = params::PaymentRoundingRemainder(false, m_refund.OrderBalance);
            if (std::fabs(cashRemainder) > 0.001) {
                m_refund.OrderPaymentMoney -= cashRemainder;
                m_refund.OrderRound += cashRemainder;
                m_refund.OrderBalance = params::RoundPaymentMoney(false, m_refund.OrderBalance);
            }
        }
        std::unique_ptr<model::TPayment> tender = RefundCopyOf(original);
        // A count-card tender gives back units as points. Returning here, before any
        // recalculation, keeps the totals PrepareCountCard set by hand.
        if (countCard) {
            tender->PaymentPoint = -CountReturnedUnits(m_refund);
            m_refund.GetPaymentArray()->Add(std::move(tender));
            return;
        }
        model::TPayment &t = *tender;
        if (m_share) {
            t.PaymentMoney = m_refund.OrderBalance;
            m_refund.OrderMgrDiscountMoney = 0;
        } else if (m_rules.NotOwnRoundingTenant) {
            if (!discountDone)
                MoveManagerDiscount();
            t.PaymentMoney = m_refund.OrderBalance;
            // A refund tender must not come out positive. When the discount outweighs the returned
            // goods, the tender is 0 and the balance is booked as manager discount.
            if (t.PaymentMoney > 0.001) {
                t.PaymentMoney = 0;
                m_refund.OrderMgrDiscountMoney = m_refund.OrderBalance;
            }
        } else {
            // The discount is added to the negative balance: -20.00 with a discount of 5.00
            // refunds -15.00 and books -5.00 as discount. With a balance of -3.00 the sum is 2.00,
            // so the tender becomes 0 and the discount -3.00.
            t.PaymentMoney = m_refund.OrderBalance + m_original.OrderMgrDiscountMoney;
            if (t.PaymentMoney <= 0.001 && !discountDone)
                m_refund.OrderMgrDiscountMoney -= m_original.OrderMgrDiscountMoney;
            if (t.PaymentMoney > 0.001) {
                t.PaymentMoney = 0;
                m_refund.OrderMgrDiscountMoney = m_refund.OrderBalance;
            }
        }
        t.PaymentReceive = t.PaymentPaid = t.PaymentMoney;
        // The amount stands in PaymentBalance instead of PaymentPaid, but only when the original's
        // tender had no balance of its own.
        if (t.PaymentPayBy == "储值卡" && std::fabs(t.PaymentBalance) < 0.001) {
            t.PaymentPaid = 0;
            t.PaymentBalance = t.PaymentMoney;
        }
        std::optional<double> rounded;
        const bool byMode = !m_rules.RoundTypeRefund.empty() && !m_rules.RoundToRefund.empty();
        // Whole refunds skip this rounding. The recalculation runs with its own rounding off and
        // before the tender is added, so that RefundRounding starts from the unrounded balance.
        if (!m_whole && ((m_rules.RefundRoundToJiao && cash) || byMode)) {
            Recalc(false, true);
            rounded = RefundRounding(m_refund, m_rules, cash);
        }
        if (rounded) {
            // With a balance of -12.34 rounded to 12.30, the tender gets -12.30 and a PaymentRound
            // of -0.04, which together make the balance again.
            t.PaymentRound = m_refund.OrderBalance + *rounded;
            t.PaymentMoney = t.PaymentReceive = t.PaymentPaid = -*rounded;
        } else if (cash && m_rules.EnableCashRound) {
            // With discount sharing the order was not rounded above, so the tender is rounded
            // here; otherwise the tender only records the remainder already taken.
            if (m_share) {
                t.PaymentRound = params::PaymentRoundingRemainder(false, m_refund.OrderBalance);
                t.PaymentMoney = t.PaymentReceive = t.PaymentPaid =
                    params::RoundPaymentMoney(false, m_refund.OrderBalance);
            } else {
                t.PaymentRound = cashRemainder;
            }
        }
        t.PaymentBuyerMoney = -t.PaymentBuyerMoney;
        t.PaymentReceiptMoney = m_whole ? -t.PaymentReceiptMoney : t.PaymentMoney;
        // Points follow the money when the refunded amount differs: 2000 points for 20.00,
        // refunded by -5.00, give -500. On equal amounts the points negated in the copy stand, and
        // an original amount of 0 is kept out of the division.
        if (t.PaymentPayBy == "积分消费" && std::fabs(t.PaymentMoney + original.PaymentMoney) > 0.001
            && std::fabs(original.PaymentMoney) > 0.0001)
            t.PaymentPoint = t.PaymentMoney * original.PaymentPoint / original.PaymentMoney;
        // Comes after the rounding, so that PaymentBalance takes the final amount.
        if (t.PaymentPayBy == "签单") {
            t.PaymentPaid = 0;
            t.PaymentBalance = t.PaymentMoney;
        }
        t.PaymentChange = 0;
        m_refund.GetPaymentArray()->Add(std::move(tender));
        Recalc(true, m_whole && !m_share);
    }

    // The amounts come from the original's tenders, not from the refund's balance: 30.00 in cash
    // and 70.00 by card become -30.00 and -70.00. The refund rounding plays no part here.
    void SeveralTenders(const model::TPaymentArray &tenders)
    {
        for (int i = 0; i < tenders.Count(); ++i) {
            std::unique_ptr<model::TPayment> tender = RefundCopyOf(*tenders.GetItems(i));
            model::TPayment &t = *tender;
            // the points were negated with the copy
            t.PaymentBuyerMoney = -t.PaymentBuyerMoney;
            t.PaymentReceiptMoney = -t.PaymentReceiptMoney;
            t.PaymentMoney = -t.PaymentMoney;
            // Received and paid are rebuilt from the amount, which drops the change: 50.00
            // received for 45.00 goes back as -45.00.
            t.PaymentChange = 0;
            t.PaymentReceive = t.PaymentPaid = t.PaymentMoney;
            if ((t.PaymentPayBy == "储值卡" && std::fabs(t.PaymentBalance) < 0.001) || t.PaymentPayBy == "签单") {
                t.PaymentRound = 0;
                t.PaymentPaid = 0;
                t.PaymentBalance = t.PaymentMoney;
            } else if (t.PaymentPayBy == "现金") {
                t.PaymentRound = m_rules.EnableCashRound && !m_share ? -t.PaymentRound : 0;
            } else {
                t.PaymentRound = 0;
            }
            m_refund.GetPaymentArray()->Add(std::move(tender));
        }
        // The discount is assigned here, not subtracted as in MoveManagerDiscount.
        if (!m_share) {
            m_refund.OrderMgrDiscountMoney = -m_original.OrderMgrDiscountMoney;
            Recalc(true, true);
        }
    }

    const model::TPosOrder &m_original;
    model::TPosOrder &m_refund;
    double m_coupon;
    const RefundTenderRules &m_rules;
    bool m_whole = false;
    bool m_share = false;
};

} // namespace

// Without sale parameters the defaults stay: no discount sharing, no cash rounding and no refund
// rounding.
RefundTenderRules TillRefundTenderRules()
{
    RefundTenderRules rules;
    if (const auto param = params::GetPosSaleParam()) {
        rules.EnableDiscountShare = param->EnableDiscountShare;
        rules.EnableCashRound = param->EnableCashRound;
        rules.RefundRoundToJiao = param->RefundRoundToJiao;
        rules.RoundTypeRefund = param->RoundTypeRefund;
        rules.RoundToRefund = param->RoundToRefund;
    }
    rules.NotOwnRoundingTenant = params::IsNotSpecialRoundingTenant();
    return rules;
}

RefundTenderView BuildRefundTenders(const model::TPosOrder &original,
                                    model::TPosOrder &refund,
                                    bool couponDeduction,
                                    const RefundTenderRules &rules)
{
    return TenderBuilder(original, refund, couponDeduction, rules).Run();
}

std::vector<RefundGridRow>
FillRefundGrid(const model::TPosOrder &original, bool whole, const model::TPaymentArray *tenders)
{
    std::vector<RefundGridRow> rows;
    if (!tenders)
        return rows;
    for (int i = 0; i < tenders->Count(); ++i) {
        const model::TPayment &t = *tenders->GetItems(i);
        RefundGridRow row{i + 1, t.PaymentPayBy, t.PaymentMoney, ShownTenderReference(t, original), t.PaymentMemo};
        // Only the row shown is adjusted; the tender on the refund order keeps its amount. The
        // threshold is the one Run uses for WalletAmount, so the two appear together.
        if (t.PaymentPayBy == "现金" && whole && original.OrderCardChange > 0.0001)
            row.Money = t.PaymentMoney - original.OrderCardChange;
        rows.push_back(std::move(row));
    }
    return rows;
}

void RefundTendersToCash(const model::TPosOrder &original,
                         model::TPosOrder &refund,
                         bool couponDeduction,
                         const RefundTenderRules &rules)
{
    // The sums are gathered first because both branches end by replacing the tenders they come
    // from.
    double sum = 0;
    double cashRound = 0;
    int count = 0;
    if (const model::TPaymentArray *tenders = refund.PeekPaymentArray()) {
        count = tenders->Count();
        for (int i = 0; i < count; ++i) {
            sum += tenders->GetItems(i)->PaymentMoney;
            if (tenders->GetItems(i)->PaymentPayBy == "现金")
                cashRound += tenders->GetItems(i)->PaymentRound;
        }
    }
    const double coupon = couponDeduction ? -original.OrderCouponTotalMoney : 0;
    std::unique_ptr<model::TPayment> cash = NewCashTender();
    // Mirrors the conditions of RefundRounding for cash. The optional is dereferenced below on the
    // strength of this flag, so the two must change together.
    const bool roundingRule =
        rules.RefundRoundToJiao || (!rules.RoundTypeRefund.empty() && !rules.RoundToRefund.empty());
    if (count == 1 && !IsWholeOrderRefund(original, refund) && roundingRule) {
        // The old tender is removed before the recalculation, so that the balance read next is not
        // reduced by it.
        refund.SetPaymentArray(std::make_unique<model::TPaymentArray>());
        calc::RecalcPosOrder(refund, false, coupon);
        const double rounded = *RefundRounding(refund, rules, true);
        cash->PaymentRound = rounded + refund.OrderBalance;
        cash->PaymentMoney = cash->PaymentReceive = -rounded;
    } else {
        // No new rounding here: -30.00 in cash with a PaymentRound of -0.02 and -70.00 by card
        // become -100.00 in cash, still with -0.02.
        cash->PaymentMoney = cash->PaymentReceive = sum;
        cash->PaymentRound = cashRound;
    }
    cash->PaymentPaid = cash->PaymentMoney;
    cash->PaymentChange = 0;
    cash->PaymentBalance = 0;
    auto tenders = std::make_unique<model::TPaymentArray>();
    tenders->Add(std::move(cash));
    refund.SetPaymentArray(std::move(tenders));
    calc::RecalcPosOrder(refund, true, coupon);
}

// Unlike RefundTendersToCash, it applies no refund rounding, drops the old cash tenders'
// PaymentRound and recalculates without a coupon term. A refund without tenders gets a cash tender
// of 0.
void ConvertRefundToCash(model::TPosOrder &refund)
{
    double sum = 0;
    if (const model::TPaymentArray *tenders = refund.PeekPaymentArray())
        for (int i = 0; i < tenders->Count(); ++i)
            sum += tenders->GetItems(i)->PaymentMoney;
    std::unique_ptr<model::TPayment> cash = NewCashTender();
    cash->PaymentReceive = cash->PaymentMoney = cash->PaymentPaid = sum;
    cash->PaymentRound = cash->PaymentChange = cash->PaymentBalance = 0;
    auto tenders = std::make_unique<model::TPaymentArray>();
    tenders->Add(std::move(cash));
    refund.SetPaymentArray(std::move(tenders));
    calc::RecalcPosOrder(refund, true, 0);
}

} // namespace checkout
