// The tenders a refund order is given when the refund dialog opens: the refund rounding of a part
// refund, the change wallet's part of a whole refund, several tenders, count cards, a balance
// the wrong way round, and the turn to all cash.
#include "checkout/refund/RefundTenders.h"

#include "CheckoutFixture.h"
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "model/StateOps.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace refund_tenders {

class RefundTendersTest : public TenderTest
{
protected:
    //! A paid original of the lines, its tenders given.
    std::unique_ptr<model::TPosOrder> Original(const std::vector<std::pair<int, double>> &lines,
                                               const std::vector<std::pair<std::string, double>> &tenders)
    {
        auto original = MakeOrder(lines);
        original->OrderNo = "S1001";
        for (const auto &[payBy, money] : tenders)
            Pay(*original, payBy, money);
        calc::RecalcPosOrder(*original, true, 0);
        return original;
    }
    //! The refund of some of the original's lines (by index).
    std::unique_ptr<model::TPosOrder> Refund(const model::TPosOrder &original, const std::vector<int> &returned)
    {
        auto refund = MakeOrder({});
        refund->OrderNo = "R1001";
        for (int index : returned) {
            std::unique_ptr<model::TPosOrderDetail> line =
                model::CloneOf(*original.PeekPosOrderDetailArray()->GetItems(index));
            line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
            refund->GetPosOrderDetailArray()->Add(std::move(line));
        }
        calc::RecalcPosOrder(*refund, true, 0);
        return refund;
    }
    const model::TPayment &Tender(const model::TPosOrder &order, int i) { return *order.PeekPaymentArray()->GetItems(i); }

    checkout::RefundTenderRules rules;
};

TEST_F(RefundTendersTest, APartRefundOfOneCashTenderIsRoundedUpToTheJiao)
{
    auto original = Original({{100, 7.83}, {200, 5}}, {{"现金", 12.83}});
    auto refund = Refund(*original, {0});
    ASSERT_NEAR(refund->OrderBalance, -7.83, 1e-9);
    rules.RefundRoundToJiao = true;

    const checkout::RefundTenderView view = checkout::BuildRefundTenders(*original, *refund, false, rules);
    EXPECT_FALSE(view.Whole);
    ASSERT_EQ(refund->PeekPaymentArray()->Count(), 1);
    const model::TPayment &cash = Tender(*refund, 0);
    EXPECT_EQ(cash.PaymentPayBy, "现金");
    EXPECT_NEAR(cash.PaymentMoney, -7.90, 1e-9);
    EXPECT_NEAR(cash.PaymentPaid, -7.90, 1e-9);
    EXPECT_NEAR(cash.PaymentRound, 0.07, 1e-9);
    EXPECT_NEAR(refund->OrderBalance, 0, 0.01);
    ASSERT_EQ(view.Rows.size(), 1u);
    EXPECT_NEAR(view.Rows[0].Money, -7.90, 1e-9);

    // a whole refund is never rounded
    auto whole = Refund(*original, {0, 1});
    checkout::BuildRefundTenders(*original, *whole, false, rules);
    EXPECT_NEAR(Tender(*whole, 0).PaymentMoney, -12.83, 1e-9);
}

TEST_F(RefundTendersTest, AWholeRefundShowsTheWalletPartBesideTheCashRow)
{
    auto original = Original({{100, 20}}, {{"现金", 20}});
    original->OrderCardChange = 3.50;
    auto refund = Refund(*original, {0});

    const checkout::RefundTenderView view = checkout::BuildRefundTenders(*original, *refund, false, rules);
    EXPECT_TRUE(view.Whole);
    ASSERT_TRUE(view.WalletAmount);
    EXPECT_DOUBLE_EQ(*view.WalletAmount, 3.50);
    EXPECT_EQ(core::Format("包含退回零钱包金额【%.2f】", *view.WalletAmount), "包含退回零钱包金额【3.50】");
    ASSERT_EQ(view.Rows.size(), 1u);
    EXPECT_NEAR(Tender(*refund, 0).PaymentMoney, -20, 1e-9);
    EXPECT_NEAR(view.Rows[0].Money, -23.50, 1e-9) << "the cash row is the wallet part smaller";
}

TEST_F(RefundTendersTest, SeveralTendersAreNegatedAndTheCardAndOnAccountOnesAreNotPaid)
{
    auto original = Original({{100, 10}, {200, 10}, {300, 10}}, {{"现金", 10}, {"储值卡", 10}, {"签单", 10}});
    auto refund = Refund(*original, {0, 1, 2});

    checkout::BuildRefundTenders(*original, *refund, false, rules);
    ASSERT_EQ(refund->PeekPaymentArray()->Count(), 3);
    struct Row
    {
        const char *PayBy;
        double Paid;
        double Balance;
    };
    const Row rows[] = {{"现金", -10, 0}, {"储值卡", 0, -10}, {"签单", 0, -10}};
    for (int i = 0; i < 3; ++i) {
        const model::TPayment &t = Tender(*refund, i);
        EXPECT_EQ(t.PaymentPayBy, rows[i].PayBy);
        EXPECT_NEAR(t.PaymentMoney, -10, 1e-9) << rows[i].PayBy;
        EXPECT_NEAR(t.PaymentPaid, rows[i].Paid, 1e-9) << rows[i].PayBy;
        EXPECT_NEAR(t.PaymentBalance, rows[i].Balance, 1e-9) << rows[i].PayBy;
        EXPECT_EQ(t.ShiftTableNum, shiftNum);
    }
}

//! A points tender carries the member's id for its posting: the refund's list shows the card's
//! printed number as its reference, as the sale's payment screen does.
TEST_F(RefundTendersTest, APointsTenderIsListedByItsCardsPrintedNumber)
{
    auto original = Original({{100, 10}, {200, 10}}, {{"积分消费", 3}, {"现金", 17}});
    original->OrderCardUserNum = 5001;
    original->OrderPrintedNum = "8800000001";
    model::TPayment &points = *original->GetPaymentArray()->GetItems(0);
    points.PaymentBillNo = "5001";
    points.PaymentCustNum = 5001;
    points.PaymentPoint = -300;
    auto refund = Refund(*original, {0, 1});

    const checkout::RefundTenderView view = checkout::BuildRefundTenders(*original, *refund, false, rules);
    ASSERT_EQ(view.Rows.size(), 2u);
    EXPECT_EQ(view.Rows[0].PayBy, "积分消费");
    EXPECT_EQ(view.Rows[0].BillNo, "8800000001");
    EXPECT_EQ(Tender(*refund, 0).PaymentBillNo, "5001") << "the posting's member";
}

TEST_F(RefundTendersTest, ACountCardTenderKeepsItsMoneyAndCarriesTheReturnedUnits)
{
    auto original = Original({{100, 10}, {200, 10}}, {{"次卡", 0}});
    original->OrderSaleType = 10;
    auto refund = Refund(*original, {0, 1});
    refund->GetPosOrderDetailArray()->GetItems(0)->OrderDetailAmount = 2;

    const checkout::RefundTenderView view = checkout::BuildRefundTenders(*original, *refund, false, rules);
    EXPECT_FALSE(view.ToCashAllowed);
    ASSERT_EQ(refund->PeekPaymentArray()->Count(), 1);
    EXPECT_NEAR(Tender(*refund, 0).PaymentMoney, 0, 1e-9);
    EXPECT_NEAR(Tender(*refund, 0).PaymentPoint, -3, 1e-9);
    EXPECT_EQ(refund->OrderSaleType, 10);
    EXPECT_EQ(refund->OrderMemo, "次卡兑换退货");
}

TEST_F(RefundTendersTest, APositiveBalanceBecomesATenderOfNothingAndAManagerDiscount)
{
    auto original = Original({{100, 10}, {200, 10}}, {{"现金", 20}});
    auto refund = Refund(*original, {0});
    // the returned line was given away: the refund owes the customer nothing, the till is owed
    refund->GetPosOrderDetailArray()->GetItems(0)->SetOrderDetailState(
        model::CopyState(model::PosOrderDetailStateSale()));
    calc::RecalcPosOrder(*refund, true, 0);
    ASSERT_GT(refund->OrderBalance, 0.001);

    checkout::BuildRefundTenders(*original, *refund, false, rules);
    ASSERT_EQ(refund->PeekPaymentArray()->Count(), 1);
    EXPECT_NEAR(Tender(*refund, 0).PaymentMoney, 0, 1e-9);
    EXPECT_NEAR(refund->OrderMgrDiscountMoney, 10, 1e-9);
}

TEST_F(RefundTendersTest, TheTurnToCashReplacesEveryTenderByOneCashTenderOfTheirSum)
{
    auto original = Original({{100, 10}, {200, 10}}, {{"微信支付", 12}, {"储值卡", 8}});
    auto refund = Refund(*original, {0, 1});
    checkout::BuildRefundTenders(*original, *refund, false, rules);
    ASSERT_EQ(refund->PeekPaymentArray()->Count(), 2);

    checkout::RefundTendersToCash(*original, *refund, false, rules);
    ASSERT_EQ(refund->PeekPaymentArray()->Count(), 1);
    const model::TPayment &cash = Tender(*refund, 0);
    EXPECT_EQ(cash.PaymentPayBy, "现金");
    EXPECT_NEAR(cash.PaymentMoney, -20, 1e-9);
    EXPECT_NEAR(cash.PaymentPaid, -20, 1e-9);
    EXPECT_EQ(cash.AccountBankNum, 11) << "the branch's cash account";
    EXPECT_NEAR(refund->OrderBalance, 0, 0.001);

    checkout::ConvertRefundToCash(*refund);
    EXPECT_EQ(refund->PeekPaymentArray()->Count(), 1);
    EXPECT_NEAR(Tender(*refund, 0).PaymentMoney, -20, 1e-9);
}

} // namespace refund_tenders
} // namespace checkouttest
