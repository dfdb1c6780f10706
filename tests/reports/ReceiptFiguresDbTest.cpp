// A member's receipt keeps the points and card balance it printed in the real local database,
// and a reprint of the order as the table gives it back (which holds neither) prints them again.
#include "LocalDbFixture.h"
#include "ReceiptTestSupport.h"
#include "UiTestApp.h"
#include "core/Gbk.h"
#include "localdb/orders/ReceiptFigures.h"
#include "reports/receipt/ReceiptPrinting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace receipttest;

class ReceiptFiguresDbTest : public localdbtest::LocalDbTest, public ReceiptFixture
{
protected:
    void SetUp() override
    {
        uitest::EnsureApp();
        LocalDbTest::SetUp();
        dispatch.brands = {"Receipt58"};
        store = std::make_unique<localdb::TReceiptFiguresStore>(pool.get());
        receiptEnv.memberFigures = store.get();
    }
    void TearDown() override
    {
        receiptEnv.memberFigures = nullptr;
        store.reset();
        LocalDbTest::TearDown();
    }

    //! The member lines of the last receipt printed.
    std::string MemberLines()
    {
        std::string text;
        if (dispatch.calls.empty())
            return text;
        for (const std::string &line : dispatch.calls.back().lines) {
            const std::string utf8 = core::GbkToUtf8(line);
            if (utf8.find("卡内") != std::string::npos)
                text += utf8 + "\n";
        }
        return text;
    }

    std::unique_ptr<localdb::TReceiptFiguresStore> store;
};

TEST_F(ReceiptFiguresDbTest, AReprintShowsThePointsAndTheBalanceTheReceiptShowed)
{
    const struct
    {
        const char *what;
        const char *orderNo;
        bool storedValue;
        double cardBalanceAfter; // what the card's payment left
        double memberBalance;    // the card's balance when the member was entered
        const char *lines;
    } cases[] = {
        {"paid by the card, a bank card and cash", "00070011", true, 180, 200,
         "本次积分:0          卡内积分:860\n卡内余额:180.00\n"},
        {"paid in cash: the card keeps its balance", "00070012", false, 0, 180,
         "本次积分:0          卡内积分:860\n卡内余额:180.00\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        lookups.AddItem(1, "原味薯片", "6900000000014");
        auto order = MakeOrder(c.orderNo);
        AddLine(*order, {1, "原味薯片", 1, 5.20, 5.20});
        order->OrderTotalMoney = order->OrderPaymentMoney = 5.20;
        order->CustomerId = "1";
        order->OrderCardUserNum = 1;
        order->OrderPrintedNum = "8800000001";
        order->CardPoint = 860;
        order->CardBalance = c.memberBalance;
        if (c.storedValue) {
            AddPayment(*order, "储值卡", 3.00);
            order->GetPaymentArray()->GetItems(0)->PaymentCardBalance = c.cardBalanceAfter;
            order->CardBanlance = c.cardBalanceAfter;
            AddPayment(*order, "银联卡", 1.00);
            AddPayment(*order, "现金", 1.20);
        } else {
            AddPayment(*order, "现金", 5.20);
        }
        reports::PrintPosOrderReceipt(order.get(), true, false);
        EXPECT_EQ(MemberLines(), c.lines) << "the first print";

        // the order as read back from its table: neither figure has a column
        order->CardPoint = 0;
        order->CardBanlance = 0;
        order->CardBalance = 0;
        order->OrderRePrintFlag = true;
        reports::PrintPosOrderReceipt(order.get(), true, false);
        EXPECT_EQ(MemberLines(), c.lines) << "the reprint";
    }

    // a receipt printed before the figures were kept: its card payment's balance
    auto older = MakeOrder("00070013");
    AddLine(*older, {1, "原味薯片", 1, 5.20, 5.20});
    older->OrderCardUserNum = 1;
    AddPayment(*older, "储值卡", 5.20);
    older->GetPaymentArray()->GetItems(0)->PaymentCardBalance = 94.80;
    older->OrderRePrintFlag = true;
    reports::PrintPosOrderReceipt(older.get(), true, false);
    EXPECT_NE(MemberLines().find("卡内余额:94.80"), std::string::npos) << MemberLines();

    // the old orders' figures go with them
    localdb::DeleteReceiptFiguresBefore(Session(), session.Now() + 1);
    EXPECT_FALSE(store->Find("00070011"));
}

} // namespace
