// The coupons a reverse-settled order granted, taken back as the till wires it: the ones the
// till holds are voided locally and the voiding goes up to the centre, the ones only the centre
// holds are invalidated there; each once, on the job pool, against the tenant server on loopback
// and the real embedded database.
#include "calc/CalcSession.h"
#include "core/BackgroundJobs.h"
#include "fakecenter/tenant/TenantServer.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "model/sales.h"
#include "params/session/SessionState.h"
#include "shell/HostFixture.h"
#include "shell/wiring/MarketActionWiring.h"
#include "support/ScriptedPrompt.h"

#include "LocalDbFixture.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

using nlohmann::json;
using testing::kTillBook;

class ReverseCouponWiringTest : public localdbtest::LocalDbTest
{
protected:
    ReverseCouponWiringTest()
        : server(center)
        , calculation(host.app.CalcSession())
    {}

    void SetUp() override
    {
        LocalDbTest::SetUp();
        server.Tenant(kTillBook);
        center.Start(0);
        config::TClientBizServer section;
        section.KivRetailIp = "127.0.0.1";
        section.SynchIP = "127.0.0.1";
        THostServices &made = host.MakeHost(section);
        for (auto which : {THostServices::Caller::Retail, THostServices::Caller::Sync, THostServices::Caller::Crm,
                           THostServices::Caller::Center})
            made.CallerOf(which).Update([&](services::TJsonCallerSettings &s) {
                s.Host = "127.0.0.1";
                s.Port = center.Port();
                s.GzipRequest = false;
                if (s.Path.empty())
                    s.Path = "/corvid-pos/JSON-RPC";
            });
        params::TSessionState &session = host.app.Session();
        session.Book = kTillBook;
        session.Branch = 7;
        params::SetSession(&session);
        order.SystemBookCode = kTillBook;
        order.BranchNum = 7;
        order.OrderNo = "S5001";
        order.CustomerId = "C9";
    }
    void TearDown() override
    {
        jobs.Stop();
        params::SetSession(nullptr);
        host.hostServices.reset();
        LocalDbTest::TearDown();
    }

    void Revoke()
    {
        RevokeTillOrderMarketTickets(order, prompt, jobs, "MAC-01");
        jobs.WaitIdle();
    }
    size_t Calls(const std::string &method) const { return server.JournalOf(method).size(); }
    json Records(const char *set) { return server.Tenant(kTillBook).DataSet(set); }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    testing::HostFixture host;
    calc::TScopedCalcSession calculation;
    testsupport::ScriptedPrompt prompt;
    core::BackgroundJobs jobs;
    model::TPosOrder order;
};

TEST_F(ReverseCouponWiringTest, TheCouponsOnlyTheCentreHoldsAreInvalidatedThereOnce)
{
    server.Tenant(kTillBook).SetDataSet(
        "grantedCoupons",
        json::array({{{"depositFid", "S5001"}, {"ticketSendDetailPrintNum", "X1"}, {"state", {{"stateCode", 1}}}},
                     {{"depositFid", "S5001"}, {"ticketSendDetailPrintNum", "X2"}, {"state", {{"stateCode", 5}}}},
                     {{"depositFid", "S4000"}, {"ticketSendDetailPrintNum", "X3"}, {"state", {{"stateCode", 1}}}}}));
    Revoke();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Calls("BizJsonRPC.invalidTicketSendDetails"), 1u);
    const json invalid = Records("invalidatedCoupons");
    ASSERT_EQ(invalid.size(), 1u) << invalid.dump();
    EXPECT_EQ(invalid[0]["ticketSendDetailPrintNum"], "X1");
    EXPECT_EQ(invalid[0]["invalidScore"], "原单退货");
    EXPECT_EQ(invalid[0]["invalidOrderNo"], "S5001A");
    EXPECT_EQ(Calls("PosSynchJsonRPC.uploadTicketSendDetails"), 0u);
}

TEST_F(ReverseCouponWiringTest, TheCouponsTheTillHoldsAreVoidedAndTheVoidingUploadedOnce)
{
    localdb::TLocalTicketSendService local;
    model::TTicketSend send;
    send.SystemBookCode = kTillBook;
    send.BranchNum = 7;
    for (const char *code : {"L1", "L2"}) {
        model::TTicketSendDetail *coupon = send.GetTicketSendDetailList()->Add();
        coupon->TicketSendDetailPrintNum = code;
        coupon->TicketSendDetailValue = 5;
        coupon->TicketSendDetailPreOrderNo = "S5001";
        coupon->SystemBookCode = kTillBook;
        coupon->GetTicketSendDetailState()->Code = 1;
    }
    (void)local.MarketPresentTicket(&send);

    Revoke();
    EXPECT_TRUE(prompt.AllAnswered());
    for (const char *code : {"L1", "L2"})
        EXPECT_EQ(local.ReadByCode(kTillBook, code)->PeekTicketSendDetailState()->Code, 5) << code;
    EXPECT_EQ(Calls("PosSynchJsonRPC.uploadTicketSendDetails"), 1u);
    const json uploaded = Records("uploadedCoupons");
    ASSERT_EQ(uploaded.size(), 2u) << uploaded.dump();
    for (const json &coupon : uploaded)
        EXPECT_EQ(coupon["state"]["stateCode"], 5) << coupon.dump();
    // voided here: the centre's own list is not asked, nothing is invalidated twice
    EXPECT_EQ(Calls("BizJsonRPC.findTicketSendDetailByDepositFid"), 0u);
    EXPECT_EQ(Calls("BizJsonRPC.invalidTicketSendDetails"), 0u);
}

} // namespace
} // namespace shell
