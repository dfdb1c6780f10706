// A scan on the NFC payment box reaching the sale screen: the simulated box answers from its
// own thread, the box link posts to the test's queue (the user-interface thread), and the
// screen takes a code without letters into the input box and dispatches it to the checkout,
// unless the box is held; the log never shows the code whole.
#include "SaleFixture.h"
#include "checkout/box/PaymentBoxLink.h"
#include "platform/paybox/PaymentBox.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

#include <thread>

namespace sale::testing {
namespace {

std::string BoxScan(const std::string &code)
{
    return R"({"result":{"code":1000,"extInfo":"{\"barCode\":\")" + code +
           R"(\",\"openResult\":1,\"alipayUid\":\"2088uid\"}"}})";
}

class PaymentBoxScanTest : public SaleTest
{
protected:
    PaymentBoxScanTest()
    {
        state.Memos().SaleFlags.PayBoxConnected = true;
        env.AlipayBCType = 3;
        checkout::box::TPaymentBoxEnv box;
        box.Box = &simulated;
        box.State = &boxState;
        box.Flags = &state.Memos().SaleFlags;
        box.Dispatcher = &dispatcher;
        box.Mode = 3;
        box.Context.Settings.AppIdC = "2021000000000003";
        link = std::make_unique<checkout::box::TPaymentBoxLink>(std::move(box));
        link->SetIdleListener([this](const checkout::box::TBoxEvent &event) {
            EXPECT_EQ(std::this_thread::get_id(), uiThread);
            Model().OnPaymentBoxFaceResult(event.Code, event.BarCode, event.AlipayUid);
        });
        Model().OnlinePay = 1;
        Model().CheckoutPort = [this](int kind, const std::string &code) { checkouts.emplace_back(kind, code); };
        Model().MutableView().ForceTimerRunning = true;
        // A page request gives the box's event callback to deliver on.
        link->ShowOrder(nullptr);
        services::json::paybox::TBpaasRequest request;
        request.Page = "cashier";
        link->Send(request);
        simulated.Drain();
        dispatcher.RunPending();
    }
    ~PaymentBoxScanTest() override { link.reset(); }

    void Deliver(const std::string &code)
    {
        simulated.DeliverEvent(1000, BoxScan(code));
        simulated.Drain();
        dispatcher.RunPending();
    }
    bool Logged(const std::string &text) const
    {
        for (const std::string &line : log.Lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    const std::thread::id uiThread = std::this_thread::get_id();
    testsupport::QueueDispatcher dispatcher;
    platform::paybox::TPaymentBoxState boxState;
    platform::paybox::TSimulatedPaymentBox simulated;
    std::unique_ptr<checkout::box::TPaymentBoxLink> link;
    std::vector<std::pair<int, std::string>> checkouts;
};

TEST_F(PaymentBoxScanTest, ACodeFromTheBoxThreadIsEnteredAndDispatchedOnTheUiThread)
{
    const std::string code = "281234567890123456";
    simulated.DeliverEvent(1000, BoxScan(code));
    simulated.Drain();
    EXPECT_TRUE(checkouts.empty()) << "nothing runs on the box's thread";
    dispatcher.RunPending();
    ASSERT_EQ(checkouts.size(), 1u);
    EXPECT_EQ(checkouts[0], std::make_pair(5, code));
    EXPECT_TRUE(Logged("retailPos:28************3456; uid: 2088uid"));
    for (const std::string &line : log.Lines)
        EXPECT_EQ(line.find(code), std::string::npos) << line;
}

TEST_F(PaymentBoxScanTest, LettersTheHoldFlagAnotherBoxKindAndALeftScreenEnterNothing)
{
    Deliver("28123456789012345A");
    EXPECT_TRUE(checkouts.empty());
    EXPECT_EQ(Model().View().InputText, "");

    state.Memos().SaleFlags.PayBoxHold = true;
    Deliver("281234567890123456");
    EXPECT_TRUE(checkouts.empty());
    EXPECT_EQ(Model().View().InputText, "");
    state.Memos().SaleFlags.PayBoxHold = false;

    Model().MutableView().ForceTimerRunning = false;
    Deliver("281234567890123457");
    EXPECT_TRUE(checkouts.empty());
    EXPECT_EQ(log.Count("DEBUG", "支付盒子回调在销售界面关闭后到达，已忽略"), 1);
    Model().MutableView().ForceTimerRunning = true;

    Model().Env().AlipayBCType = 2;
    Deliver("281234567890123458");
    EXPECT_TRUE(checkouts.empty());
}

} // namespace
} // namespace sale::testing
