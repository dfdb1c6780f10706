/*
 * Checks how refunds get their numbers: the order number plus a letter from a counter that all
 * orders of a till share. The request built from an order takes such a number, or the one passed
 * for a repeat, and writes it on the payment it refunds. The list of issued numbers is what keeps
 * a letter that comes round again from giving the same number twice.
 */
#include "services/allpay/RefundNumbers.h"

#include "AllpayTestOrders.h"
#include "services/allpay/AllpayRequests.h"

#include <gtest/gtest.h>

#include <string>

namespace services::allpay {
namespace {

using namespace testing;

// The cash payment comes first on purpose: the payment has to be chosen by its type, not by its
// position.
TEST(RefundNumbersTest, RefundOfAnOrderGetsItsNumberAndMarksThePayment)
{
    AllpayTestTill till;
    model::TPosOrder order;
    order.OrderNo = "R5";
    order.SystemBookCode = "4021";
    order.BranchNum = 12;
    AddPayment(order, "现金", 5);
    model::TPayment &online = AddPayment(order, "支付宝", -23.45);

    const auto refund =
        TRefundRequestJson::FromOrder(till.context, kAppId, kSecret, order, "支付宝");
    EXPECT_EQ(refund.RefundNo, "R5A");
    EXPECT_EQ(refund.RefundMoney, 2345);
    EXPECT_EQ(refund.OrderNo, "R5");
    EXPECT_EQ(refund.OrderType, "支付宝");
    EXPECT_EQ(online.PaymentAcctNO, "R5A");
    EXPECT_EQ(online.PaymentBillNo, "R5A");
    EXPECT_EQ(online.PaymentPaycode, "R5");
    EXPECT_TRUE(till.refunds.IsIssued("R5A"));

    // The next refund of the run gets the next letter; a repeat keeps its own number.
    EXPECT_EQ(
        TRefundRequestJson::FromOrder(till.context, kAppId, kSecret, order, "支付宝").RefundNo,
        "R5B");
    // The payment ends up with the number of this repeat, not with the R5B of the refund before
    // it.
    EXPECT_EQ(TRefundRequestJson::FromOrder(till.context, kAppId, kSecret, order, "支付宝", "R5A")
                  .RefundNo,
              "R5A");
    EXPECT_EQ(online.PaymentAcctNO, "R5A");

    // Without a payment of that type nothing is refunded.
    const auto none =
        TRefundRequestJson::FromOrder(till.context, kAppId, kSecret, order, "微信支付");
    EXPECT_EQ(none.RefundNo, "");
    EXPECT_EQ(none.RefundMoney, 0);
}

TEST(RefundNumbersTest, SuffixesGoRoundWithoutOAndNeverRepeatANumber)
{
    TRefundNumbers numbers;
    std::string letters;
    // Leaving out O gives 25 letters, so the 26th call is the first to come round to A.
    for (int i = 0; i < 26; ++i)
        letters += numbers.NextRefundSuffix();
    EXPECT_EQ(letters, "ABCDEFGHIJKLMNPQRSTUVWXYZA"); // no O; after Z comes A

    TRefundNumbers fresh;
    EXPECT_EQ(fresh.IssueRefundNo("R5"), "R5A");
    // R5 took A, and these 24 calls take B to Z, so the next letter is A again.
    for (int i = 0; i < 24; ++i)
        fresh.IssueRefundNo("X" + std::to_string(i));
    EXPECT_EQ(fresh.IssueRefundNo("R5"), "R5AB"); // R5A was issued: a second letter
    EXPECT_FALSE(fresh.IsIssued("R5AB"));
}

TEST(RefundNumbersTest, TheListStartsAgainPastItsLimit)
{
    TRefundNumbers numbers;
    // Runs one past the limit. The list is emptied by the first record that finds it already over
    // the limit, so the count reaches kKeepLimit + 1 before LAST starts it again at 1.
    for (std::size_t i = 0; i <= TRefundNumbers::kKeepLimit; ++i)
        numbers.Record("N" + std::to_string(i));
    EXPECT_EQ(numbers.IssuedCount(), TRefundNumbers::kKeepLimit + 1);
    numbers.Record("LAST");
    EXPECT_EQ(numbers.IssuedCount(), 1u);
    EXPECT_TRUE(numbers.IsIssued("LAST"));
}

} // namespace
} // namespace services::allpay
