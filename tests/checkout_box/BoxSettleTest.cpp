// A sale settled on the real order service with the payment box of mode 2: the box shows the
// pay result once it is ready and knows its terminal id, and nothing before.
#include "CheckoutFixture.h"
#include "checkout/box/BoxReports.h"
#include "checkout/box/PaymentBoxLink.h"
#include "platform/paybox/PaymentBox.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace checkouttest {
namespace {

class BoxSettleTest : public CheckoutTest
{
protected:
    void SetUp() override
    {
        CheckoutTest::SetUp();
        std::ofstream(programDir.Path() / "bpaas_api.dll") << "library";
        checkout::box::TPaymentBoxEnv env;
        env.Box = &box;
        env.State = &boxState;
        env.Flags = &flags;
        env.Dispatcher = &dispatcher;
        env.Mode = 2;
        env.ProgramDir = programDir.Path();
        env.Context.Settings.AppIdB = "2021000000000002";
        link = std::make_unique<checkout::box::TPaymentBoxLink>(std::move(env));
        checkout::box::RegisterPaymentBoxReport(services, [this] {
            return std::optional<checkout::box::TBoxReportEnv>(checkout::box::TBoxReportEnv{link.get(), 7, "分店", {}});
        });
    }
    void TearDown() override
    {
        link.reset();
        CheckoutTest::TearDown();
    }
    std::size_t PayResults() const
    {
        std::size_t n = 0;
        for (const auto &call : box.CallsOf("abcp_start_service"))
            if (call.Json.find("\"page\": \"payResult\"") != std::string::npos)
                ++n;
        return n;
    }

    testsupport::TempDir programDir;
    testsupport::QueueDispatcher dispatcher;
    platform::paybox::TPaymentBoxState boxState;
    params::TSaleSharedFlags flags;
    platform::paybox::TSimulatedPaymentBox box;
    std::unique_ptr<checkout::box::TPaymentBoxLink> link;
};

TEST_F(BoxSettleTest, ASettledSaleShowsItsPayResultOnTheBoxOnlyOnceTheBoxKnowsItsTerminal)
{
    box.SetBizTid("BIZ-0007");
    link->StartUp();
    box.Drain();
    dispatcher.RunPending();
    ASSERT_TRUE(link->Ready());

    checkout::CheckoutSession first(MakeOrder({{100, 10}}));
    Pay(first.Order(), "现金", 10);
    ASSERT_EQ(Settle(first), checkout::SettleOutcome::Settled);
    EXPECT_EQ(PayResults(), 0u) << "no terminal id yet";

    link->RequestBizTid();
    box.Drain();
    dispatcher.RunPending();
    checkout::CheckoutSession second(MakeOrder({{200, 12}}));
    Pay(second.Order(), "现金", 12);
    ASSERT_EQ(Settle(second), checkout::SettleOutcome::Settled);
    ASSERT_EQ(PayResults(), 1u);
    const std::string sent = box.CallsOf("abcp_start_service").back().Json;
    EXPECT_NE(sent.find("\\\"payStatus\\\":1"), std::string::npos) << sent;
    EXPECT_NE(sent.find("2021000000000002"), std::string::npos) << sent;
}

} // namespace
} // namespace checkouttest
