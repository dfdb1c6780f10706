// The on-account dialog reading its client and the client's open on-account money from the
// business server over real HTTP against the tenant server on loopback; a failed read shows
// the server's words and keeps OK refused.
#include "CheckoutFixture.h"
#include "LoopbackCaller.h"
#include "OperationLogs.h"
#include "ScriptedDialogs.h"
#include "checkout/ports/IPosClientReader.h"
#include "checkout/tender/SignInputModel.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/retail/RemoteClients.h"
#include "params/session/Privileges.h"
#include "services/retail/BizJsonRpcService.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

using checkout::AmountOk;
using checkout::SignInputModel;
using nlohmann::json;
using testsupport::PromptKind;

// Runs the on-account dialog against a fake tenant server, so a read passes from the model through
// TBizPosClientReader and the JSON-RPC client to the server's data sets and back. SetUp starts the
// server, signs in a cashier and stores the clients; Sign() then opens a dialog whose reads happen
// before it returns. Faults and expected boxes must therefore be planned before Sign() is called.
// The server's journal proves which calls were made and with which parameters, and also that some
// were not made. One test leaves the dialog out and calls the client lookup itself.
class PosClientReaderTest : public TenderTest
{
protected:
    PosClientReaderTest()
        : server(center)
    {}

    void SetUp() override
    {
        TenderTest::SetUp();
        // Port 0 lets the system pick a free port. The real number is known only after the start,
        // so the caller is made afterwards.
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        state.Rights = &rights;
        state.Online = true;
        auto user = CashierWithRights({"签单"});
        // The cashier is copied for the session before the original is moved into the user list
        // below; after that move the pointer is empty.
        state.User = std::shared_ptr<const model::TAppUser>(params::testing::Copy(*user));
        auto list = std::make_unique<model::TAppUserArray>();
        list->Add(std::move(user));
        PutList("ActiveAppUser", std::move(list));
        // The other client comes first under the same book code, so a lookup that ignored the
        // client number would return the wrong name.
        tenant().SetDataSet("posClients",
                            json::array({{{"systemBookCode", "4020"}, {"clientFid", "CL-0"}, {"clientName", "别的单位"}},
                                         {{"systemBookCode", "4020"},
                                          {"clientFid", "CL-1"},
                                          {"clientName", "某单位"},
                                          {"clientBalance", 100},
                                          {"clientCreditEnable", true}}}));
        tenant().SetDataSet("unClearData", {{"CL-1", 66.5}});
    }
    void TearDown() override
    {
        // rights is a member of this class and is destroyed before the base class's members, so
        // the pointer to it is taken back first.
        state.Rights = nullptr;
        TenderTest::TearDown();
    }

    fakecenter::TenantState &tenant() { return server.Tenant("4020"); }

    //! The on-account dialog over an order of 150 shown for the client.
    std::unique_ptr<SignInputModel> Sign(const std::string &clientFid)
    {
        // The dialog writes into *payment on OK, and each call here replaces both order and
        // payment. A dialog from an earlier call must not be used after the next one.
        order = MakeOrder({{100, 150}});
        order->OrderBalance = 150;
        payment = std::make_unique<model::TPayment>();
        payment->SystemBookCode = "4020";
        payment->BranchNum = params::Session().BranchNum();
        payment->ClientFid = clientFid;
        auto dialog = std::make_unique<SignInputModel>(*order, *payment, prompt, reader, scheduler,
                                                       [] { return std::string("MAC-1"); });
        dialog->Show();
        return dialog;
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    // The service client is made when a read needs it, not now: callers is still null while the
    // fixture is being constructed and is filled in SetUp.
    checkout::TBizPosClientReader reader{[this] { return services::CoBizJsonRpcService::Create(*callers); }};
    params::TPrivileges rights{*lists, nullptr, false};
    testsupport::ManualScheduler scheduler;
    std::unique_ptr<model::TPosOrder> order;
    std::unique_ptr<model::TPayment> payment;
};

TEST_F(PosClientReaderTest, TheDialogReadsTheClientAndItsOpenMoneyFromTheServer)
{
    auto dialog = Sign("CL-1");
    ASSERT_NE(dialog->Client(), nullptr);
    EXPECT_EQ(dialog->ClientName(), "某单位");
    EXPECT_EQ(dialog->CreditText(), "100.00");
    EXPECT_EQ(dialog->SignTotalText(), "66.50");
    const int branch = params::Session().BranchNum();
    ASSERT_EQ(server.JournalOf("BizJsonRPC.getPosClient").size(), 1u);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.getPosClient").back().Params, json::array({"4020", branch, "CL-1"}));
    EXPECT_EQ(server.JournalOf("BizJsonRPC.findUnClearData").back().Params, json::array({"4020", branch, "CL-1"}));
    // 80 of the order's 150 is accepted, so an on-account tender may cover just a part of the
    // order.
    EXPECT_EQ(dialog->Ok("80"), AmountOk::Closed);
    EXPECT_EQ(payment->ClientFid, "CL-1");
    EXPECT_DOUBLE_EQ(payment->PaymentMoney, 80);

    // offline: the open money is not asked
    state.Online = false;
    EXPECT_EQ(Sign("CL-1")->SignTotalText(), "");
    // Still the single call made by the online dialog above; the offline one added none.
    EXPECT_EQ(server.JournalOf("BizJsonRPC.findUnClearData").size(), 1u);
    state.Online = true;

    // a failing total reads as 0 after a box that says it is no figure of the server; the
    // client still serves
    server.PlanFault("BizJsonRPC.findUnClearData", {fakecenter::TenantFault::Kind::Http502});
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    auto failed = Sign("CL-1");
    EXPECT_EQ(failed->SignTotalText(), "0.00");
    ASSERT_EQ(prompt.Shown().size(), 1u);
    // rfind from position 0 tests that the text starts with these words; the rest, after the
    // bracket, is the error's own text and is not pinned down.
    EXPECT_EQ(prompt.Shown()[0].text.rfind("远程读取累计签单错误，请手工核对！\r\n[", 0), 0u) << prompt.Shown()[0].text;
    EXPECT_EQ(failed->ClientName(), "某单位");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PosClientReaderTest, TheClientOfACardIsTheBusinessServersWhenTheTillHasNone)
{
    auto biz = services::CoBizJsonRpcService::Create(*callers);
    // The null first argument stands for a till without a client source of its own, which sends
    // the lookup to the server.
    const auto found = params::FindPosClientByNum(nullptr, biz.get(), "4020", "CL-1");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ClientName, "某单位");
    // This lookup sends two parameters, without the branch number that the dialog's read puts in
    // the middle.
    EXPECT_EQ(server.JournalOf("BizJsonRPC.getPosClient").back().Params, json::array({"4020", "CL-1"}));
    EXPECT_EQ(params::FindPosClientByNum(nullptr, biz.get(), "4020", "CL-9"), nullptr);
    // The count is taken before the empty number is looked up, so that an equal count afterwards
    // proves no call went out.
    const std::size_t asked = server.JournalOf("BizJsonRPC.getPosClient").size();
    EXPECT_EQ(params::FindPosClientByNum(nullptr, biz.get(), "4020", ""), nullptr);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.getPosClient").size(), asked) << "no number, no question";

    // a failing server passes its words on
    server.PlanFault("BizJsonRPC.getPosClient", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "客户服务停机"});
    // A failure throws, while an unknown client such as CL-9 gives null; callers have to handle
    // both.
    EXPECT_THROW(params::FindPosClientByNum(nullptr, biz.get(), "4020", "CL-1"), std::exception);
}

TEST_F(PosClientReaderTest, AClientThatCannotBeReadKeepsOkRefused)
{
    server.PlanFault("BizJsonRPC.getPosClient", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "客户服务停机"});
    // Expected ahead of Sign(), because the box appears while the dialog is being opened.
    prompt.Expect(PromptKind::CloseOnly);
    auto failed = Sign("CL-1");
    ASSERT_EQ(prompt.Shown().size(), 1u);
    EXPECT_EQ(prompt.Shown()[0].text.rfind("远程客户读取失败", 0), 0u) << prompt.Shown()[0].text;
    EXPECT_NE(prompt.Shown()[0].text.find("客户服务停机"), std::string::npos) << prompt.Shown()[0].text;
    EXPECT_EQ(failed->Client(), nullptr);
    // OK shows a box again and sends the focus back. The payment keeps an empty tender name, so
    // nothing was booked on account.
    prompt.Expect(PromptKind::CloseOnly, "远程客户读取失败");
    EXPECT_EQ(failed->Ok("20"), AmountOk::FocusBack);
    EXPECT_EQ(payment->PaymentPayBy, "");

    // a client the server does not know: nothing to show, and OK refused all the same
    auto unknown = Sign("CL-9");
    EXPECT_EQ(unknown->Client(), nullptr);
    prompt.Expect(PromptKind::CloseOnly, "远程客户读取失败");
    EXPECT_EQ(unknown->Ok("20"), AmountOk::FocusBack);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace checkouttest
