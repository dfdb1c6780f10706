// The till's online settlement steps made from its real parts, against the tenant server's
// payment service: the scan dialog gives the code, the member look-up asks the payment service
// for the payer behind it, and an order without member at a tenant outside the card lists goes
// through the coupon step (which offers nothing while coupons are not reminded); a sale paid on
// a mode-1 box is uploaded to the platform's device service.
#include "CheckoutFixture.h"
#include "OnlinePayFixture.h"
#include "PaymentDeviceSims.h"
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "checkout/online/PseudoOrderPayment.h"
#include "core/BackgroundJobs.h"
#include "fakecenter/tenant/TenantServer.h"
#include "services/rpc/GiftRpcService.h"
#include "shell/wiring/OnlineSettlementWiring.h"
#include "shell/wiring/PayBoxWiring.h"
#include "ui/DialogContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace checkouttest {
namespace {

using namespace services::allpay::testing;

class OnlineSettlementWiringTest : public TenderTest
{
protected:
    OnlineSettlementWiringTest()
        : server(center)
    {
        // The tenant's payment parameters are in place before the server starts, and the till is
        // pointed at it last, when the port it serves on can be asked for.
        server.Tenant("4021").SetDataSet("allpayParam",
                                         {{"AppID", kAppId}, {"Secret", kSecret}, {"levelSign", false}});
        services::testing::StartServing(center);
        till.PointAt(center.Port());
    }
    // Runs after each test of this class: whatever a test did, neither the payment secret nor the
    // customer's pay code may have reached the log. It is checked before the base fixture is torn
    // down.
    void TearDown() override
    {
        EXPECT_THAT(LogText(), ::testing::Not(::testing::HasSubstr(kSecret)));
        EXPECT_THAT(LogText(), ::testing::Not(::testing::HasSubstr(kPayCode)));
        TenderTest::TearDown();
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    params::testing::OnlinePayTill till;
    params::TPayCodeMemos memos;
    ui::DialogContext dialogs;
};

TEST_F(OnlineSettlementWiringTest, TheStepsAskTheScanDialogAndThePaymentServiceForThePayer)
{
    // This cached resource turns on the look-up of a customer by pay code. It is put in place
    // before the steps are made and run.
    auto lookup = std::make_unique<model::TBookResourceArray>();
    lookup->Add()->BookResourceParam = "true";
    PutList("ENABLE_PAYCODE_QUERY_CUSTOMER", std::move(lookup));
    int shown = 0;
    const shell::TOnlineSettlementEnv env{prompt,
                                          devices,
                                          till.Services(),
                                          this->dialogs,
                                          nullptr,
                                          nullptr,
                                          "MAC-1",
                                          [this] { return checkout::TPayCodeParts{prompt, memos}; },
                                          [&shown](checkout::PayCodeModel &model) {
                                              // The lambda takes the place of the cashier at the
                                              // scan dialog: it types the code and confirms. The
                                              // counter proves that the dialog was opened exactly
                                              // once.
                                              ++shown;
                                              model.SetText(kPayCode);
                                              EXPECT_TRUE(model.Ok());
                                          },
                                          nullptr,
                                          nullptr};
    const std::unique_ptr<shell::TOnlineSettlementSteps> steps = shell::MakeOnlineSettlementSteps(env);
    ASSERT_NE(steps->Member, nullptr);
    ASSERT_NE(steps->DeviceStep, nullptr);
    // No payment devices were given in the environment, and the step then reports box mode 0.
    EXPECT_EQ(steps->DeviceStep->BoxMode(), 0);

    auto order = MakeOrder({{100, 12.5}});
    calc::RecalcPosOrder(*order, false, 0);
    checkout::online::TOnlinePayCodeEntry entry;
    // Code and pay type go in as empty strings, so the code found in the entry comes from the
    // dialog, and the type 支付宝 is worked out by the step. A return of 0 means the entry went
    // through.
    ASSERT_EQ(steps->DeviceStep->EnterCode(*order, "", "", 12.5, {}, entry), 0);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(entry.Code, kPayCode);
    EXPECT_EQ(entry.PayType, "支付宝");
    EXPECT_FALSE(entry.FromDevice);

    const checkout::TOnlineMemberStepResult result =
        steps->Member->Run({*order, entry.Code, entry.PayType, false, false, 0, false});
    EXPECT_EQ(result.End, 0);
    // The member step hands the code back unchanged, so the payment that follows can still use it.
    EXPECT_EQ(result.PayCode, kPayCode);
    EXPECT_EQ(server.JournalOf("payRpc.barcodeToBuyerUserId").size(), 1u) << "the payer asked of the payment service";
    EXPECT_THAT(LogText(), ::testing::HasSubstr("[线上结算支付]读取[2088"));
    EXPECT_THAT(LogText(), ::testing::HasSubstr("线上结算触发消费券选择2"));
    // Asking for the payer alone does not make the order a member's order: the customer id stays
    // empty.
    EXPECT_TRUE(order->CustomerId.empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

//! Every caller the partner platform's client asks for is the centre's.
class WiringCentreCallers final : public services::IJsonCallerProvider
{
public:
    explicit WiringCentreCallers(services::TJsonCaller &caller)
        : m_caller(caller)
    {}
    // Kind and index are ignored, so every request ends at the one caller given. Only a reference
    // is kept, so that caller must outlive this object; in the test below it belongs to the
    // fixture.
    services::TJsonCaller &GetJsonCaller(services::TJsonCallerKind, int) override { return m_caller; }

private:
    services::TJsonCaller &m_caller;
};

TEST_F(OnlineSettlementWiringTest, ASalePaidWithATypedCodeOnAMode1BoxIsUploadedUnderItsOwnNumber)
{
    // Declared first and so destroyed last: the box link made from these simulators is gone before
    // they are.
    PaymentDeviceSims sims;
    auto payDevices = std::make_shared<shell::TPaymentDevices>();
    payDevices->BoxLink = std::make_unique<checkout::box::TPaymentBoxLink>(sims.BoxEnv(1));
    payDevices->BoxMode = 1;
    core::BackgroundJobs jobs;
    WiringCentreCallers callers(till.centre);
    shell::TOnlineSettlementEnv env{prompt,  devices,    till.Services(), this->dialogs, nullptr, payDevices,
                                    "MAC-1", nullptr,    nullptr,         nullptr,       &jobs};
    // The factory captures the local callers by reference, so it may only be used while this
    // test's scope is alive. The jobs are therefore waited for and stopped before the test ends.
    env.Gift = [&callers] { return services::rpc::CoGiftRpcService::Create(callers); };
    const std::unique_ptr<shell::TOnlineSettlementSteps> steps = shell::MakeOnlineSettlementSteps(env);
    ASSERT_EQ(steps->DeviceStep->BoxMode(), 1);

    auto order = MakeOrder({{100, 12.5}});
    calc::RecalcPosOrder(*order, false, 0);
    // The order's own number differs on purpose from the S7 passed to the step below. The upload
    // is expected under S7, which shows that the number handed over with the result is used.
    order->OrderNo = "S7A";
    order->SystemBookCode = "4021";
    checkout::TPseudoPayResult paid;
    paid.Answer = services::EPeerOutcome::Done;
    // The two calls differ in the number and in the last argument, which tells whether the code
    // came from the box. S7 was typed and is uploaded; S8 came from the box and is not.
    steps->DeviceStep->Result(*order, "支付宝", "S7", paid, false);
    steps->DeviceStep->Result(*order, "支付宝", "S8", paid, true);
    // The upload runs as a background job, so reading the server's data at once could find nothing
    // yet. The 30 seconds are only an upper limit; the wait ends as soon as the jobs are idle.
    ASSERT_TRUE(jobs.WaitIdleFor(std::chrono::seconds(30)));
    jobs.Stop();

    const nlohmann::json uploaded = server.Tenant("4021").DataSet("iotOrders");
    ASSERT_EQ(uploaded.size(), 1u) << "a code from the box is not uploaded";
    EXPECT_EQ(uploaded[0]["order_no"], "S7");
    EXPECT_EQ(uploaded[0]["app_id"], kAppId) << "the aggregated payment's app id";
}

} // namespace
} // namespace checkouttest
