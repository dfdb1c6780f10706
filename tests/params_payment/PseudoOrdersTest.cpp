// The pseudo orders that other operations are paid online through: their numbers, the
// one-code token of the shift income, the head-office account rules of deposits and paid
// members, and the deposit discount switch.
#include "params/payment/PseudoOrders.h"

#include <gtest/gtest.h>

namespace params {
namespace {

// Builds pseudo orders from plain records and a till description, with no server involved. The
// fixture fixes what would otherwise vary, namely the clock, the GUID, the shift and the machine,
// so that whole orders can be compared with constants. Tests change the switches in the till or in
// the shared payment parameters, call a builder, and read the payment back through
// PseudoOrderPayment.
class PseudoOrdersTest : public ::testing::Test
{
protected:
    PseudoOrdersTest()
    {
        till.BookCode = "4021";
        till.BranchNum = 12;
        till.MachineId = "MAC-1";
        auto shift = std::make_shared<model::TShiftTable>();
        shift->ShiftTableBizday = "20250311";
        shift->ShiftTableNum = 3;
        till.Shift = shift;
        till.Now = core::EncodeDateTime(2025, 3, 11, 9, 15, 2, 0);
        // The till and the fixture hold the same object, so a switch that a test sets through
        // allpay is seen by the next builder call without handing it over again.
        allpay = std::make_shared<model::TAllpayParam>();
        till.Allpay = allpay;
        // The shift income order takes its number from here, which makes GUID-1 predictable.
        till.NewGuid = [] { return std::string("GUID-1"); };
        deposit.DepositFid = "D100";
        deposit.DepositOperator = "张三";
        deposit.DepositPrintedNum = "8800123";
        deposit.DepositCash = 200;
        deposit.DepositPaymentTypeName = "微信支付";
    }
    const model::TCardDeposit &Deposit() const { return deposit; }

    model::TCardDeposit deposit;

    TPseudoOrderTill till;
    std::shared_ptr<model::TAllpayParam> allpay;
};

// Gives each record a different amount and number, so a builder that mixed up its sources would
// show in the comparison.
TEST_F(PseudoOrdersTest, EveryBuilderMakesOneLineAndOnePaymentOfTheAmount)
{
    model::TOtherInout inout;
    inout.OtherInoutBillNo = "OI9";
    inout.OtherInoutOperator = "李四";
    inout.OtherInoutKind = "水电费";
    inout.OtherInoutMoney = 35.5;
    inout.OtherInoutPaymentType = "支付宝";
    model::TRelatCard renewal;
    renewal.RelatCardFid = "R1";
    renewal.RelatCardMoney = 10;
    renewal.RelatCardPaymentTypeName = "支付宝";
    model::TReplaceCard replacement;
    replacement.ReplaceCardFid = "X1";
    replacement.ReplaceCardMoney = 5;
    replacement.ReplaceCardNewPrintedNum = "NEW1";
    model::TVipCardUserLog member;
    member.VipCardUserLogFid = "V1";
    member.VipCardUserType = "年卡";
    member.VipCardUserMoney = 99;
    model::TShiftTable shift;
    shift.ShiftTableUserName = "王五";
    shift.ShiftTableBizday = "20250311";
    shift.ShiftTableNum = 3;
    shift.ShiftTableActualMoney = 120;

    // The built order, followed by what its number, source, item, amount and memo should be.
    struct Case
    {
        std::unique_ptr<model::TPosOrder> Order;
        const char *No;
        const char *Source;
        int ItemNum;
        const char *ItemName;
        double Amount;
        const char *Memo;
    };
    // The numbers come from the record's own key: D100 alone or with the prefix CZ, OI9 with H
    // behind it, R1 with C in front, V1 with Y behind, X1 with B in front. A number passed in,
    // such as N1, replaces the derived one. This is a plain array because the rows own their
    // orders through unique_ptr and could not be copied into a vector from a braced list.
    Case cases[] = {
        {BuildCardDepositPayOrder(till, Deposit(), "134567890123456789", "", ""), "D100", "卡存款", 99999999,
         "卡存款", 200, "8800123"},
        {BuildCardDepositPayOrder(till, Deposit(), "c", "", "CZ"), "CZD100", "卡存款", 99999999, "卡存款", 200,
         "8800123"},
        {BuildOtherInoutPayOrder(till, inout, "c", "", ""), "OI9H", "POS其他收支", 99999991, "水电费", 35.5, ""},
        {BuildOtherInoutPayOrder(till, inout, "c", "", "N1"), "N1", "POS其他收支", 99999991, "水电费", 35.5, ""},
        {BuildCardRenewalPayOrder(till, renewal, "c", ""), "CR1", "续卡", 88888888, "续卡", 10, ""},
        {BuildVipMemberPayOrder(till, member, "c", "", "", 1), "V1Y", "全渠道会员", 88888888, "会员年卡", 99, ""},
        {BuildReplaceCardPayOrder(till, replacement, "c", ""), "BX1", "换卡", 88888888, "换卡", 5, "NEW1"},
        {BuildShiftIncomePayOrder(till, shift, "支付宝", "c"), "GUID-1", "交班收入", 88888888, "交班现金收入",
         120, "20250311-3"},
    };
    for (Case &c : cases) {
        model::TPosOrder &order = *c.Order;
        SCOPED_TRACE(c.No);
        EXPECT_EQ(order.OrderNo, c.No);
        EXPECT_EQ(order.OrderSource, c.Source);
        EXPECT_EQ(order.OrderMemo, c.Memo);
        EXPECT_EQ(order.OrderMachine, "MAC-1");
        EXPECT_DOUBLE_EQ(order.OrderPaymentMoney, c.Amount);
        EXPECT_DOUBLE_EQ(order.OrderBalance, c.Amount);
        ASSERT_EQ(order.GetPaymentArray()->Count(), 1);
        ASSERT_EQ(order.GetPosOrderDetailArray()->Count(), 1);
        const model::TPayment &payment = PseudoOrderPayment(order);
        // Branch, business day and shift number come from the till, not from the record that is
        // paid for: the deposit, for one, was given none of them.
        EXPECT_EQ(payment.BranchNum, 12);
        EXPECT_EQ(payment.ShiftTableBizday, "20250311");
        EXPECT_EQ(payment.ShiftTableNum, 3);
        EXPECT_DOUBLE_EQ(payment.PaymentMoney, c.Amount);
        EXPECT_DOUBLE_EQ(payment.PaymentReceive, c.Amount);
        // The whole amount is kept out of discounts here; the deposit switch that changes this has
        // its own test.
        EXPECT_DOUBLE_EQ(payment.PaymentOnlineUnDiscount, c.Amount);
        EXPECT_EQ(payment.PaymentTime, till.Now);
        model::TPosOrderDetail &line = *order.GetPosOrderDetailArray()->GetItems(0);
        EXPECT_EQ(line.ItemNum, c.ItemNum);
        EXPECT_EQ(line.OrderDetailItem, c.ItemName);
        EXPECT_DOUBLE_EQ(line.OrderDetailAmount, 1);
        EXPECT_DOUBLE_EQ(line.OrderDetailPrice, c.Amount);
        EXPECT_EQ(line.GetOrderDetailState()->Code, 1);
    }
    // The scanned pay code travels in the payment's bill number.
    EXPECT_EQ(PseudoOrderPayment(*cases[0].Order).PaymentBillNo, "134567890123456789");
}

TEST_F(PseudoOrdersTest, TheShiftIncomesOneCodePayCarriesItsToken)
{
    model::TShiftTable shift;
    shift.ShiftTableActualMoney = 50;
    // The payment type carries the token behind a comma: the part before it becomes the pay-by
    // name, the part after it the PaymentUuid. The bill number still holds the scanned code.
    auto order = BuildShiftIncomePayOrder(till, shift, "银联一码付,tok", "6200001");
    const model::TPayment &payment = PseudoOrderPayment(*order);
    EXPECT_EQ(payment.PaymentUuid, "tok");
    EXPECT_EQ(payment.PaymentPayBy, "银联一码付");
    EXPECT_EQ(payment.PaymentBillNo, "6200001");

    // Without a comma the type is used whole and the token stays empty.
    auto plain = BuildShiftIncomePayOrder(till, shift, "微信支付", "c");
    EXPECT_EQ(PseudoOrderPayment(*plain).PaymentUuid, "");
    EXPECT_EQ(PseudoOrderPayment(*plain).PaymentPayBy, "微信支付");
}

TEST_F(PseudoOrdersTest, DepositsToTheHeadOfficeAccount)
{
    // Three inputs, then the order's branch and flag, then the payment's branch, which can differ
    // from the order's.
    struct Case
    {
        bool ToCentre;
        bool ListTenant;
        int InList;
        int OrderBranch;
        bool OrderFlag;
        int PaymentBranch;
    };
    // With the switch off both stay at the till's branch 12. With it on the payment goes to 99,
    // and the order follows unless the tenant works with a list and the look-up gives 1: then the
    // order keeps 12 and its flag stays false. Without a list tenant the 1 in the second row has
    // no effect.
    const Case cases[] = {
        {false, false, 0, 12, false, 12},
        {true, false, 1, 99, true, 99},
        {true, true, 1, 12, false, 99},
        {true, true, 2, 99, true, 99},
        {true, true, 0, 99, true, 99},
    };
    for (const Case &c : cases) {
        allpay->PosDepositToCenterAccount = c.ToCentre;
        till.DepositListTenant = c.ListTenant;
        int asked = 0;
        // Counts the look-ups. The function refers to this round's locals, so it has to be set
        // again before each build.
        till.BranchInDepositList = [&] {
            ++asked;
            return c.InList;
        };
        auto order = BuildCardDepositPayOrder(till, Deposit(), "c", "", "");
        SCOPED_TRACE(::testing::Message() << c.ToCentre << c.ListTenant << c.InList);
        EXPECT_EQ(order->BranchNum, c.OrderBranch);
        EXPECT_EQ(order->SystemBookCode, "4021");
        EXPECT_EQ(order->PosDepositToCenterAccount, c.OrderFlag);
        EXPECT_EQ(PseudoOrderPayment(*order).BranchNum, c.PaymentBranch);
        // The branch list is asked once at most, and not at all while either switch is off.
        EXPECT_EQ(asked, c.ToCentre && c.ListTenant ? 1 : 0);
    }
}

TEST_F(PseudoOrdersTest, ADiscountedDepositLeavesNothingUndiscounted)
{
    // With the switch on the undiscounted part drops from the full 200 to 0, while the order line
    // still carries the payment of 200.
    till.DepositDiscounted = true;
    auto order = BuildCardDepositPayOrder(till, Deposit(), "c", "tok", "");
    EXPECT_DOUBLE_EQ(PseudoOrderPayment(*order).PaymentOnlineUnDiscount, 0);
    // A deposit gets its token as an argument of its own, not inside the payment type as the shift
    // income does.
    EXPECT_EQ(PseudoOrderPayment(*order).PaymentUuid, "tok");
    EXPECT_DOUBLE_EQ(order->GetPosOrderDetailArray()->GetItems(0)->OrderDetailPaymentMoney, 200);
}

// Two switches act on different kinds, so each one is tried with the kind it covers and with the
// other.
TEST_F(PseudoOrdersTest, PaidMembersToTheHeadOfficeAccountByKind)
{
    model::TVipCardUserLog member;
    member.VipCardUserMoney = 99;
    struct Case
    {
        bool Exchange;
        bool VipUser;
        int Kind;
        int Branch;
    };
    // The exchange switch moves kind 2 to branch 99 and leaves kind 1 at 12; the VIP user switch
    // does the reverse. With both off kind 2 stays at the till's branch 12.
    const Case cases[] = {
        {true, false, 2, 99}, {true, false, 1, 12}, {false, true, 1, 99}, {false, true, 2, 12}, {false, false, 2, 12},
    };
    for (const Case &c : cases) {
        allpay->ExchangeCardSaleToCenterAccount = c.Exchange;
        allpay->PosVipCardUserCenterAccount = c.VipUser;
        auto order = BuildVipMemberPayOrder(till, member, "c", "M1", "", c.Kind);
        // The number passed in wins over the one derived from the record, whose key is left empty
        // here.
        EXPECT_EQ(order->OrderNo, "M1");
        EXPECT_EQ(order->BranchNum, c.Branch) << c.Exchange << c.VipUser << c.Kind;
        // Order and payment move together here, unlike a deposit of a branch for which the list
        // look-up gives 1.
        EXPECT_EQ(PseudoOrderPayment(*order).BranchNum, c.Branch);
    }
}

} // namespace
} // namespace params
