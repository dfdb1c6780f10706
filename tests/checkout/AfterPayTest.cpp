// The two windows after a sale: the change display's texts and countdown on the manual
// scheduler, and the customer's evaluation prompt with its keys and the forced evaluation.
#include "CheckoutFixture.h"
#include "checkout/afterpay/ChangeDisplayModel.h"
#include "checkout/afterpay/EvaluationPromptModel.h"
#include "checkout/session/CheckoutEntries.h"
#include "core/FormatFloat.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

using checkout::ChangeDisplayModel;
using checkout::EvaluationPromptModel;

// Time passes only when a test calls Advance, so the ten-second countdown runs at once and its
// captions can be checked second by second.
class AfterPayTest : public CheckoutTest
{
protected:
    testsupport::ManualScheduler scheduler;
};

TEST_F(AfterPayTest, TheChangeDisplayShowsCashSalesAndClosesItselfAfterTenSeconds)
{
    auto card = MakeOrder({{100, 30}});
    Pay(*card, "银联卡", 30);
    EXPECT_FALSE(ChangeDisplayModel::IsShownFor(*card)) << "no cash, no change display";

    struct Case
    {
        const char *name;
        double wallet;
        bool shortcuts;
        bool walletVisible;
        const char *firstCaption;
        const char *lastCaption;
    };
    // A wallet part of 0.001 is less than a cent and must not bring up the wallet line, while 0.4
    // does. With shortcuts the first caption names the key without a number, and the seconds
    // appear later.
    for (const Case &c : {Case{"no wallet part", 0.001, false, false, "关闭(10)", "关闭(1)"},
                          Case{"a wallet part", 0.4, false, true, "关闭(10)", "关闭(1)"},
                          Case{"shortcuts", 0, true, false, "关闭[ESC]", "关闭[ESC](1)"}}) {
        SCOPED_TRACE(c.name);
        auto order = MakeOrder({{100, 30}, {200, 20}});
        // The figures fit the expected texts: 50 less the 0.3 discount is the 49.70 due, 49.7 and
        // 50.3 make the 100.00 paid, and a wallet part of 0.4 leaves 49.3 - 0.4 = 48.90 as change.
        order->OrderPaymentMoney = 50;
        order->OrderMgrDiscountMoney = 0.3;
        order->OrderChange = 49.3 - c.wallet;
        order->OrderCardChange = c.wallet;
        Pay(*order, "现金", 49.7, 50.3);
        ASSERT_TRUE(ChangeDisplayModel::IsShownFor(*order));

        ChangeDisplayModel display(*order, scheduler, c.shortcuts);
        std::vector<std::string> captions;
        // Set before Show, so that a caption announced by Show itself is recorded too. That is how
        // nine seconds can lead to ten entries.
        display.Changed = [&] { captions.push_back(display.CloseCaption()); };
        display.Show();
        EXPECT_EQ(display.Due(), "49.70");
        EXPECT_EQ(display.Paid(), "100.00");
        EXPECT_EQ(display.Change(), core::FormatFloat("0.00", 49.3 - c.wallet));
        EXPECT_EQ(display.WalletLineVisible(), c.walletVisible);
        if (c.walletVisible) {
            EXPECT_EQ(display.WalletChange(), "0.40");
        }
        EXPECT_EQ(display.CloseCaption(), c.firstCaption);

        scheduler.Advance(std::chrono::seconds(9));
        EXPECT_FALSE(display.Closed());
        EXPECT_EQ(display.CloseCaption(), c.lastCaption);
        ASSERT_EQ(captions.size(), 10u);
        // The tenth second closes the window and must also leave no timer behind, since the
        // scheduler is shared with the next case while the display is destroyed here.
        scheduler.Advance(std::chrono::seconds(1));
        EXPECT_TRUE(display.Closed());
        EXPECT_EQ(scheduler.Pending(), 0u);
    }

    // the cashier closes it earlier: the countdown stops
    auto order = MakeOrder({{100, 10}});
    Pay(*order, "现金", 10);
    ChangeDisplayModel display(*order, scheduler, false);
    display.Show();
    scheduler.Advance(std::chrono::seconds(3));
    // Ten seconds less the three that passed.
    EXPECT_EQ(display.CloseCaption(), "关闭(7)");
    display.Close();
    EXPECT_TRUE(display.Closed());
    EXPECT_EQ(scheduler.Pending(), 0u);
}

TEST_F(AfterPayTest, TheEvaluationTakesOnlyTheCustomersKeysAndForcedItCannotBeCancelled)
{
    // The customer's keys 1 to 3 stand for the results 4 to 6, so the key's digit is not the
    // stored value.
    for (const auto &[key, answer] : std::vector<std::pair<char, int>>{{'1', 4}, {'2', 5}, {'3', 6}}) {
        // A new screen each time, because the exact call list compared at the end has to start
        // empty.
        CustomerScreenDevices screen;
        EvaluationPromptModel evaluation("请顾客评价", screen, false);
        evaluation.Show();
        EXPECT_TRUE(evaluation.CancelVisible());
        evaluation.Key('a');
        EXPECT_FALSE(evaluation.Closed()) << "a letter keeps the prompt";
        EXPECT_EQ(evaluation.Text(), "顾客输入有误，等待顾客评价！");
        // A digit outside 1 to 3 is refused just as a letter is.
        evaluation.Key('4');
        EXPECT_FALSE(evaluation.Closed());
        evaluation.Key(key);
        EXPECT_TRUE(evaluation.Closed());
        EXPECT_EQ(evaluation.Result(), answer);
        // The wrong keys add no call: the screen is asked once and hidden once, when the prompt
        // closes.
        EXPECT_EQ(screen.Calls, (std::vector<std::string>{"evaluation", "hide"}));
    }

    CustomerScreenDevices screen;
    EvaluationPromptModel forced("", screen, true);
    forced.Show();
    // An empty title is replaced by a default text.
    EXPECT_EQ(forced.Text(), "请等待顾客评价");
    EXPECT_FALSE(forced.CancelVisible());
    EXPECT_FALSE(forced.EscCancels());
    forced.Cancel();
    EXPECT_FALSE(forced.Closed()) << "only the customer's key leaves a forced evaluation";
    // The ignored cancel must not have disabled the prompt: a valid key still closes it with its
    // result.
    forced.Key('2');
    EXPECT_EQ(forced.Result(), checkout::EvaluationKey2);

    EvaluationPromptModel cancelled("", screen, false);
    cancelled.Show();
    cancelled.Cancel();
    EXPECT_EQ(cancelled.Result(), checkout::EvaluationCancelled);

    // an entry without these windows answers the cashier's cancel and shows nothing
    checkout::CheckoutEntries empty({});
    EXPECT_EQ(empty.AskOrderEvaluation("x"), checkout::EvaluationCancelled);
    auto order = MakeOrder({{100, 10}});
    empty.ShowChangeWindow(*order);
    std::unique_ptr<model::TPosOrder> owned = std::move(order);
    // The order is handed over as a reference to its owning pointer, so the callee could take it.
    // On false it must still belong to the caller, which the last check confirms.
    EXPECT_FALSE(empty.ShowCashPayment(owned));
    EXPECT_FALSE(empty.RecoverAbnormalOrder(*owned, true, "", false));
    EXPECT_TRUE(owned);
}

} // namespace
} // namespace checkouttest
