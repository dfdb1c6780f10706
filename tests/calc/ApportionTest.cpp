// Spreading order amounts over the lines: the coupon share, the rounding and manager's
// discount, a partial refund and an exchanged count card, each all or nothing; then the
// invariants over seeded generated orders: the line shares add up to the amount spread and the
// kit shares of a line to its share.
#include "CalcFixture.h"
#include "calc/Apportion.h"
#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace calc::testing {
namespace {

class ApportionTest : public CalcTest
{
protected:
    ApportionTest()
    {
        for (int n = 1; n <= 6; ++n)
            AddItem(items, n, "000" + std::to_string(n))->ItemRegularPrice = 10;
        PutCatalogue();
        model::TTicketParam &all = Ticket("全场券");
        all.AllItem = true;
        model::TTicketParam &none = Ticket("指定券");
        none.SetPosItems(std::make_unique<model::TAppliedItemArray>());
        none.PeekPosItems()->Add()->ItemNum = 99;
        PutTickets();
    }

    //! An order of lines paid these amounts with a coupon line of `coupon` on the named ticket.
    std::unique_ptr<model::TPosOrder> Order(std::initializer_list<double> payments, double coupon,
                                            const std::string &ticket = "全场券")
    {
        auto made = std::make_unique<model::TPosOrder>();
        model::TPosOrder &order = *made;
        int n = 1;
        for (double p : payments)
            PaidLine(order, p, n++);
        if (coupon > 0)
            CouponLine(order, ticket, coupon);
        RecalcPosOrder(order, true, 0);
        return made;
    }
    static std::vector<double> Shares(model::TPosOrder &order)
    {
        std::vector<double> shares;
        for (model::TPosOrderDetail *line : OrderLinesOf(order))
            if (IsItemLine(*line))
                shares.push_back(std::round(line->OrderDetailShareDiscount * 100) / 100);
        return shares;
    }
};

TEST_F(ApportionTest, CouponMoneyIsSharedByPaymentAndTheLastLineTakesTheRest)
{
    const auto evenMade = Order({30, 30, 40}, 10);
    model::TPosOrder &even = *evenMade;
    ASSERT_TRUE(RecalcOrderShareDiscount(even, false));
    EXPECT_EQ(Shares(even), (std::vector<double>{3, 3, 4}));

    const auto thirdsMade = Order({33.33, 33.33, 33.34}, 10);
    model::TPosOrder &thirds = *thirdsMade;
    ASSERT_TRUE(RecalcOrderShareDiscount(thirds, false));
    EXPECT_EQ(Shares(thirds), (std::vector<double>{3.33, 3.33, 3.34}));
}

TEST_F(ApportionTest, ACouponCoveringNoLineSharesNothing)
{
    const auto orderMade = Order({30, 20}, 10, "指定券");
    model::TPosOrder &order = *orderMade;
    ASSERT_TRUE(RecalcOrderShareDiscount(order, false));
    EXPECT_EQ(Shares(order), (std::vector<double>{0, 0}));
}

TEST_F(ApportionTest, WithSharingOffNothingChanges)
{
    const auto orderMade = Order({30, 30, 40}, 10);
    model::TPosOrder &order = *orderMade;
    OrderLinesOf(order)[0]->OrderDetailShareDiscount = 1.23;
    Sale().EnableDiscountShare = false;
    EXPECT_TRUE(RecalcOrderShareDiscount(order, false));
    EXPECT_TRUE(CalcRoundToShareDiscount(order, false, 0.03));
    EXPECT_EQ(Shares(order), (std::vector<double>{1.23, 0, 0}));
}

TEST_F(ApportionTest, RoundingIsSpreadByLineMoney)
{
    const auto orderMade = Order({10, 20}, 0);
    model::TPosOrder &order = *orderMade;
    ASSERT_TRUE(CalcRoundToShareDiscount(order, false, 0.03));
    EXPECT_EQ(Shares(order), (std::vector<double>{0.01, 0.02}));
}

TEST_F(ApportionTest, ALineNeverTakesMoreThanItsMoneyAndTheRestGoesOn)
{
    // 9.50 of the first line's 10.00 are shared already: of its part of 1.00 only 0.50 fits,
    // and the 0.50 it cannot take goes on to the later lines.
    const auto cappedMade = Order({10, 20, 30}, 0);
    model::TPosOrder &capped = *cappedMade;
    OrderLinesOf(capped)[0]->OrderDetailShareDiscount = 9.5;
    ASSERT_TRUE(CalcRoundToShareDiscount(capped, false, 6));
    const std::vector<double> shares = Shares(capped);
    EXPECT_EQ(shares, (std::vector<double>{10, 2, 3.5}));
    EXPECT_NEAR(shares[0] - 9.5 + shares[1] + shares[2], 6, 1e-9) << "the parts add up";
}

TEST_F(ApportionTest, AnOrderOfNoPaymentMoneyGivesItsRoundingToTheLastCandidate)
{
    const auto orderMade = Order({10, 20}, 0);
    model::TPosOrder &order = *orderMade;
    order.OrderPaymentMoney = 0;
    ASSERT_TRUE(CalcRoundToShareDiscount(order, false, 0.03));
    EXPECT_EQ(Shares(order), (std::vector<double>{0, 0.03}));
    EXPECT_EQ(log.Count("WARN", "舍入金额分摊到最后一行"), 1);
}

TEST_F(ApportionTest, ARefundRescalesTheReturnedShare)
{
    model::TPosOrder order;
    model::TPosOrderDetail &line = PaidLine(order, 10, 1);
    line.SetOrderDetailState(model::MakeState(linestate::kReturn, ""));
    line.OrderDetailPrice = 10;
    line.OrderDetailStdPrice = 10;
    line.OrderDetailAmount = 1;
    line.OrderDetailOriAmount = 3;
    line.OrderDetailShareDiscount = 3.00;
    Payment(order, "现金", -9);
    ASSERT_TRUE(RecalcRefundOrderPart(order));
    EXPECT_DOUBLE_EQ(line.OrderDetailShareDiscount, -1.00);
    EXPECT_DOUBLE_EQ(order.OrderMgrDiscountMoney, -1.00);
}

TEST_F(ApportionTest, ExchangedCardPriceIsSharedByAmount)
{
    model::TPosOrder order;
    PaidLine(order, 10, 1);
    PaidLine(order, 10, 2);
    PaidLine(order, 20, 3).OrderDetailAmount = 2;
    ASSERT_TRUE(RecalcExCardSaleShareDiscount(order, 50));
    std::vector<double> shares;
    for (model::TPosOrderDetail *line : OrderLinesOf(order))
        shares.push_back(line->ExCardSaleShareDiscount);
    EXPECT_EQ(shares, (std::vector<double>{12.50, 12.50, 25.00}));
}

TEST_F(ApportionTest, AFailureInTheMiddleLeavesEveryShareAsItWas)
{
    const auto orderMade = Order({10, 20, 30}, 0);
    model::TPosOrder &order = *orderMade;
    const TLineList lines = OrderLinesOf(order);
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i]->OrderDetailShareDiscount = 0.5 * static_cast<double>(i);
    // A line whose money cannot be rounded stops the spread half-way.
    lines[1]->OrderDetailMoney = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(CalcRoundToShareDiscount(order, false, 0.06));
    EXPECT_EQ(Shares(order), (std::vector<double>{0, 0.5, 1.0}));
    EXPECT_EQ(log.Count("ERROR", "CalcRoundToShareDiscount Error："), 1);

    const auto couponsMade = Order({10, 20, 30}, 6);
    model::TPosOrder &coupons = *couponsMade;
    coupons.OrderMgrDiscountMoney = 1;
    OrderLinesOf(coupons)[1]->OrderDetailMoney = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(RecalcOrderShareDiscount(coupons, false));
    EXPECT_EQ(Shares(coupons), (std::vector<double>{0, 0, 0})) << "the coupon shares are undone";

    model::TPosOrder refund;
    model::TPosOrderDetail &returned = PaidLine(refund, 10, 1);
    returned.SetOrderDetailState(model::MakeState(linestate::kReturn, ""));
    returned.OrderDetailOriAmount = 3;
    returned.OrderDetailShareDiscount = 3;
    returned.OrderDetailPrice = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(RecalcRefundOrderPart(refund));
    EXPECT_DOUBLE_EQ(OrderLinesOf(refund)[0]->OrderDetailShareDiscount, 3);
    EXPECT_DOUBLE_EQ(refund.OrderMgrDiscountMoney, 0);
    EXPECT_EQ(log.Count("ERROR", "RecalcRefundOrderPart Error："), 1);
}

TEST_F(ApportionTest, AReturnedLineWithoutItsSoldAmountGetsNoShare)
{
    model::TPosOrder order;
    model::TPosOrderDetail &line = PaidLine(order, 10, 1);
    line.SetOrderDetailState(model::MakeState(linestate::kReturn, ""));
    line.OrderDetailShareDiscount = 3;
    line.OrderDetailOriAmount = 0;
    Payment(order, "现金", -10);
    ASSERT_TRUE(RecalcRefundOrderPart(order));
    EXPECT_DOUBLE_EQ(line.OrderDetailShareDiscount, 0);
    EXPECT_EQ(log.Count("WARN", "退货行原数量为0"), 1);
}

// --- invariants over generated orders -------------------------------------------------------

void AddKits(model::TPosOrderDetail &line, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> parts(2, 4);
    std::uniform_int_distribution<int> cents(1, 999);
    const int count = parts(rng);
    double given = 0;
    auto kits = std::make_unique<model::TPosOrderKitDetailArray>();
    for (int k = 0; k < count; ++k) {
        model::TPosOrderKitDetail *kit = kits->Add();
        kit->OrderKitDetailPaymentMoney =
            k + 1 == count ? line.OrderDetailPaymentMoney - given
                           : std::round(line.OrderDetailPaymentMoney * cents(rng) / 3000.0 * 100) / 100;
        given += kit->OrderKitDetailPaymentMoney;
    }
    line.SetPosOrderKitDetailList(std::move(kits));
}

double KitSum(const model::TPosOrderDetail &line, double model::TPosOrderKitDetail::*field)
{
    double sum = 0;
    const model::TPosOrderKitDetailArray *kits = line.PeekPosOrderKitDetailList();
    for (int k = 0; kits && k < kits->Count(); ++k)
        sum += (*kits)[k]->*field;
    return sum;
}

TEST_F(ApportionTest, SharesAlwaysAddUpOnGeneratedOrders)
{
    std::mt19937 rng(43);
    std::uniform_int_distribution<int> lineCount(1, 12);
    std::uniform_int_distribution<int> cents(1000, 20000);
    std::uniform_int_distribution<int> couponCents(1, 3000);
    std::uniform_int_distribution<int> coin(0, 3);
    for (int round = 0; round < 300; ++round) {
        model::TPosOrder order;
        const int n = lineCount(rng);
        for (int i = 0; i < n; ++i) {
            model::TPosOrderDetail &line = PaidLine(order, cents(rng) / 100.0, 1 + i % 6);
            line.OrderDetailAmount = 1 + coin(rng);
            if (coin(rng) == 0)
                AddKits(line, rng);
        }
        const double coupon = couponCents(rng) / 100.0;
        CouponLine(order, "全场券", coupon);
        RecalcPosOrder(order, true, 0);
        order.OrderMgrDiscountMoney = coin(rng) / 10.0;
        order.OrderRound = (coin(rng) - 1) / 100.0;
        SCOPED_TRACE(round);
        ASSERT_TRUE(RecalcOrderShareDiscount(order, false));
        double lineShares = 0;
        for (model::TPosOrderDetail *line : OrderLinesOf(order)) {
            if (!IsItemLine(*line))
                continue;
            lineShares += line->OrderDetailShareDiscount;
            if (KitLineCount(*line) > 0) {
                EXPECT_NEAR(KitSum(*line, &model::TPosOrderKitDetail::OrderKitDetailShareDiscount),
                            line->OrderDetailShareDiscount, 1e-6);
            }
        }
        // Every line can take its part here (the shares stay far below the line money), so
        // the coupon money and the rounding spread are given out whole.
        EXPECT_NEAR(lineShares,
                    order.OrderCouponTotalMoney + order.OrderMgrDiscountMoney + order.OrderRound,
                    1e-6);

        const double card = cents(rng) / 100.0;
        ASSERT_TRUE(RecalcExCardSaleShareDiscount(order, card));
        double cardShares = 0;
        for (model::TPosOrderDetail *line : OrderLinesOf(order)) {
            cardShares += line->ExCardSaleShareDiscount;
            if (KitLineCount(*line) > 0) {
                EXPECT_NEAR(KitSum(*line, &model::TPosOrderKitDetail::KitExCardSaleShareDiscount),
                            line->ExCardSaleShareDiscount, 1e-6);
            }
        }
        EXPECT_NEAR(cardShares, card, 1e-6);
    }
}

} // namespace
} // namespace calc::testing
