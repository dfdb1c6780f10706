// The postings of a settled order's points: the earned points and the points paid with, each
// handed to its job and sent by the real clients to the tenant server; the jobs' attempts and
// waits; the background read of a card's point balance.
#include "OkPrompt.h"
#include "PostingFixture.h"
#include "params/members/MemberPoints.h"
#include "params/money/MoneyClosing.h"
#include "LoopbackCaller.h"
#include "services/jsonrpc/LoopbackHelpers.h"
#include "services/rpc/MemberRpcService.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>

namespace calc::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using fakecenter::TenantFault;
using params::testing::LoopbackCaller;
using nlohmann::json;

class PointPostingsTest : public PostingTest
{
protected:
    model::TPosOrder &Order(const std::string &customerId, double points = 0)
    {
        order = std::make_unique<model::TPosOrder>();
        order->OrderNo = "5-0100";
        order->CustomerId = customerId;
        order->OrderPoint = points;
        order->ShiftTableBizDay = "20260302";
        return *order;
    }
    std::vector<json> Posted() const
    {
        std::vector<json> posted;
        for (const auto &entry : server.JournalOf("CustomerRPC.addPoint"))
            posted.push_back(entry.Params.at(0));
        return posted;
    }

    std::unique_ptr<model::TPosOrder> order;
};

TEST_F(PointPostingsTest, EarnedPointsAreWholeAndAReturnIsPostedUnderItsOwnReference)
{
    struct Case
    {
        const char *customer;
        double points;
        bool isReturn;
        int posted; // -1: nothing posted
        const char *reference;
    };
    const Case cases[] = {
        {"0", 30, false, -1, ""},
        {"", 30, false, -1, ""},
        {"41", 12.5, true, 12, "R5-0100"},
        {"41", 13.5, true, 14, "R5-0100"},
        {"41", 30, false, 30, "5-0100"},
    };
    std::size_t expected = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.customer) + " " + std::to_string(c.points));
        params::PostOrderPointsToCustomer(Order(c.customer, c.points), c.isReturn, c.isReturn ? "5-0090" : "", Ports());
        Finish();
        if (c.posted < 0) {
            EXPECT_EQ(Posted().size(), expected);
            continue;
        }
        ASSERT_EQ(Posted().size(), ++expected);
        const json point = Posted().back();
        EXPECT_EQ(point["type"], "GET");
        EXPECT_EQ(point["pointValue"], c.posted);
        EXPECT_EQ(point["refBillNo"], c.reference);
        EXPECT_EQ(point["operateType"], "POINT_POS");
        EXPECT_EQ(point["consumeOrderNo"], "5-0100");
        EXPECT_EQ(point["originalRefBillNo"], c.isReturn ? "5-0090" : "");
        EXPECT_EQ(point["customerId"], "41");
        EXPECT_EQ(point["branchNum"], 5);
        EXPECT_EQ(point["branchName"], "五号店");
        EXPECT_EQ(point["operator"], "张三");
        EXPECT_EQ(point["checkBillNo"], true);
    }
    EXPECT_TRUE(coreLog.Contains("开始异步上传CRM积分：-1"));
    EXPECT_TRUE(coreLog.Contains("完成异步上传CRM积分：-1"));
    EXPECT_TRUE(waits->Waits().empty()) << "nothing failed, nothing waited";
}

TEST_F(PointPostingsTest, PointPaymentsGoToTheMemberCentreOrThePartnerProgramme)
{
    // A return of points turned into card money: the magnitude, used, under "R" + number + "C".
    model::TPosOrder &returned = Order("41");
    Pay(returned, "积分消费", -3, -300);
    Pay(returned, "现金", -5);
    params::PostOrderPointPayments(returned, true, Ports());
    Finish();
    ASSERT_EQ(Posted().size(), 1u);
    const json used = Posted().back();
    EXPECT_EQ(used["type"], "USE");
    EXPECT_EQ(used["pointValue"], 300);
    EXPECT_EQ(used["refBillNo"], "R5-0100C");
    EXPECT_EQ(used["operateType"], "POINT_TO_DEPOSIT");
    EXPECT_EQ(used["memo"], "积分消费");
    EXPECT_FALSE(used.contains("consumeOrderNo"));

    // Two payments of points of one member go under the order's one number: one movement of both.
    model::TPosOrder &twice = Order("41");
    twice.OrderNo = "5-0101";
    Pay(twice, "积分消费", 1, 100);
    Pay(twice, "积分消费", 2.5, 250);
    params::PostOrderPointPayments(twice, false, Ports());
    Finish();
    ASSERT_EQ(Posted().size(), 2u);
    EXPECT_EQ(Posted().back()["refBillNo"], "5-0101C");
    EXPECT_EQ(Posted().back()["pointValue"], 350);
    ASSERT_TRUE(Tenant().Ledger("points").Find("spent", "5-0101C").has_value());
    EXPECT_EQ(Tenant().Ledger("points").Find("spent", "5-0101C")->Fen, 35000) << "both payments' points taken";

    // A partner deduction pays on a sale and refunds on a return.
    model::TPosOrder &sale = Order("41");
    Pay(sale, "积分抵扣", 20).CustomerId = "P-77";
    params::PostOrderPointPayments(sale, false, Ports());
    Finish();
    model::TPosOrder &refund = Order("41");
    refund.OrderRefBillNo = "5-0090";
    Pay(refund, "积分抵扣", 20);
    params::PostOrderPointPayments(refund, true, Ports());
    Finish();
    const json partner = Tenant().DataSet("partnerPoints");
    ASSERT_EQ(partner.size(), 2u);
    EXPECT_EQ(partner[0]["kind"], "pay");
    EXPECT_EQ(partner[0]["money"], 20.0);
    EXPECT_EQ(partner[0]["pos_order_no"], "5-0100");
    EXPECT_EQ(partner[0]["customer_id"], "P-77") << "the payment's own member comes first";
    EXPECT_EQ(partner[0]["branch_num"], 5);
    EXPECT_EQ(partner[0]["operator"], "张三");
    EXPECT_EQ(partner[0]["shift_biz_day"], "20260302");
    EXPECT_FALSE(partner[0].contains("order_no"));
    EXPECT_EQ(partner[1]["kind"], "refund");
    EXPECT_EQ(partner[1]["money"], -20.0);
    EXPECT_EQ(partner[1]["pos_order_no"], "5-0100C");
    EXPECT_EQ(partner[1]["order_no"], "5-0100");
    EXPECT_EQ(partner[1]["customer_id"], "41");
    EXPECT_EQ(server.JournalOf("payPointV2").at(0).Params.at(0), "4020");

    // The points the member used: consumed points add, partner points are taken off.
    model::TPosOrder &both = Order("41");
    Pay(both, "积分消费", 2, 200);
    Pay(both, "积分抵扣", 0.5, 50);
    EXPECT_DOUBLE_EQ(params::GetOrderCustomerPointsUsed(both), 150);
}

TEST_F(PointPostingsTest, FailedUploadsAreTriedAgainWithTheirWaitsAndThenOnlyLogged)
{
    // The partner programme's refusal, by an error object or by its own answer: sent once, logged,
    // and kept open as refused: the sale holds its "积分抵扣" tender as paid (what a person does
    // with it is the test of the refusals below).
    server.PlanFault("payPointV2", {TenantFault::Kind::ErrorWithCode, 500, "平台维护"});
    model::TPosOrder &sale = Order("41", 10);
    Pay(sale, "积分抵扣", 20);
    params::PostOrderPointPayments(sale, false, Ports());
    Finish();
    EXPECT_EQ(server.JournalOf("payPointV2").size(), 1u) << "a refusal is not sent again";
    EXPECT_TRUE(coreLog.Contains("[5-0100]第[1]次上传失败"));
    EXPECT_TRUE(coreLog.Contains("积分抵扣[5-0100]金额[20.00]合作方未受理："));
    EXPECT_FALSE(coreLog.Contains("上传成功"));
    EXPECT_TRUE(waits->Waits().empty());
    ASSERT_EQ(pointJournal.FilesOf(params::kPartnerPointsJournalKind).size(), 1u) << "a refused deduction stays open";
    EXPECT_EQ(params::TMoneyJournal::Read(pointJournal.FilesOf(params::kPartnerPointsJournalKind).front()).Stage,
              params::TMoneyStage::Refused);
    EXPECT_EQ(Tenant().Ledger("partnerPoints").Count("deduction"), 0u);
    std::filesystem::remove(pointJournal.FilesOf(params::kPartnerPointsJournalKind).front());

    // The member centre's points: the centre's refusal ends the posting at once (sent again under
    // its number it would change nothing); a reply that proves nothing is sent again under the
    // same number, three attempts in all.
    server.PlanFault("CustomerRPC.addPoint", {TenantFault::Kind::ErrorWithCode, 500, "积分服务维护"});
    params::PostOrderPointsToCustomer(sale, false, "", Ports());
    Finish();
    EXPECT_EQ(server.JournalOf("CustomerRPC.addPoint").size(), 1u) << "a refusal is not sent again";
    EXPECT_TRUE(coreLog.Contains("异步上传CRM积分错误["));
    EXPECT_TRUE(coreLog.Contains("积分单据[5-0100]会员中心拒绝，积分[10]未入账"));
    EXPECT_TRUE(pointJournal.Files().empty()) << "a refused posting is closed";
    for (int i = 0; i < 3; ++i)
        server.PlanFault("CustomerRPC.addPoint", {TenantFault::Kind::Http502});
    params::PostOrderPointsToCustomer(sale, false, "", Ports());
    Finish();
    EXPECT_EQ(server.JournalOf("CustomerRPC.addPoint").size(), 4u);
    EXPECT_TRUE(coreLog.Contains("开始第[2]次异步上传CRM积分"));
    EXPECT_TRUE(coreLog.Contains("第[3]次卡次异步上传CRM积分失败："));
    EXPECT_FALSE(coreLog.Contains("完成第[3]次异步上传CRM积分"));
    EXPECT_THAT(waits->Waits(), ElementsAre(3000, 3000));
    ASSERT_EQ(pointJournal.Files().size(), 1u) << "a posting not proven stays open";
    EXPECT_EQ(params::TMoneyJournal::Read(pointJournal.Files().front()).Stage, params::TMoneyStage::Unknown);

    // A post that succeeds on its second attempt ends there.
    server.PlanFault("CustomerRPC.addPoint", {TenantFault::Kind::Http502});
    params::PostOrderPointsToCustomer(sale, false, "", Ports());
    Finish();
    EXPECT_EQ(server.JournalOf("CustomerRPC.addPoint").size(), 6u);
    EXPECT_TRUE(coreLog.Contains("完成第[2]次异步上传CRM积分"));
    EXPECT_TRUE(pointJournal.Files().empty());
    EXPECT_EQ(Tenant().Ledger("points").Count("earned"), 1u);
}

//! The partner programme keeps no check of a request's number and answers no read of what it
//! booked: a request that provably never left the till (nothing accepting the connection) goes
//! again, three attempts in all, and then nothing can have moved; one that may have reached the
//! programme goes once and stays open, marked for a person.
TEST_F(PointPostingsTest, APartnerRequestIsSentAgainOnlyWhileItProvablyNeverLeftTheTill)
{
    LoopbackCaller nowhere(services::testing::ClosedLoopbackPort());
    const auto partner = clients.Partner;
    clients.Partner = [&nowhere] { return services::rpc::CoGiftRpcService::Create(nowhere); };
    model::TPosOrder &sale = Order("41", 10);
    Pay(sale, "积分抵扣", 20);
    params::PostOrderPointPayments(sale, false, Ports());
    Finish();
    EXPECT_TRUE(coreLog.Contains("[5-0100]第[3]次上传失败"));
    EXPECT_THAT(waits->Waits(), ElementsAre(1000, 1000)) << "no wait after the last attempt";
    // nothing can have moved at the programme, but the sale holds its tender paid: the deduction is
    // still owed, kept as never sent, and the login sends it
    ASSERT_EQ(pointJournal.Files().size(), 1u) << "the deduction owed was dropped";
    EXPECT_EQ(params::TMoneyJournal::Read(pointJournal.Files().front()).Stage, params::TMoneyStage::Numbered);
    EXPECT_EQ(Tenant().Ledger("partnerPoints").Count("deduction"), 0u);
    checkouttest::OkPrompt cashier;
    params::RegisterPartnerPointsRecovery([&nowhere] { return services::rpc::CoGiftRpcService::Create(nowhere); });
    EXPECT_EQ(params::ResolveAllMoneyRoads(pointJournal, &cashier).Pending, 1) << "still unreachable: still owed";
    EXPECT_THAT(cashier.Shown().back(), HasSubstr("[积分抵扣]单号[5-0100]金额[20.00]"));
    params::RegisterPartnerPointsRecovery(partner);
    const params::TMoneySummary sent = params::ResolveAllMoneyRoads(pointJournal, &cashier);
    EXPECT_EQ(sent.Pending, 0);
    EXPECT_THAT(sent.CompletedText, HasSubstr("[积分抵扣]单号[5-0100]金额[20.00]"));
    EXPECT_TRUE(pointJournal.Files().empty());
    EXPECT_EQ(Tenant().Ledger("partnerPoints").Count("deduction"), 1u);
    params::UnregisterPartnerPointsRecovery();
    Tenant().Ledger("partnerPoints").Clear();

    clients.Partner = partner;
    for (const bool refund : {false, true}) {
        SCOPED_TRACE(refund ? "refund" : "deduction");
        TenantFault lost{TenantFault::Kind::DropBeforeReply};
        lost.AfterEffect = true;
        const char *method = refund ? "refundPointV2" : "payPointV2";
        const std::size_t before = server.JournalOf(method).size();
        server.PlanFault(method, lost);
        params::PostOrderPointPayments(sale, refund, Ports());
        Finish();
        EXPECT_EQ(server.JournalOf(method).size(), before + 1) << "never sent again after its reply was lost";
        EXPECT_EQ(Tenant().Ledger("partnerPoints").Count(refund ? "refund" : "deduction"), 1u);
        const std::string number = refund ? "5-0100C" : "5-0100";
        const auto file = pointJournal.FileOf(params::kPartnerPointsJournalKind, number);
        ASSERT_TRUE(std::filesystem::exists(file));
        const params::TMoneyEntry open = params::TMoneyJournal::Read(file);
        EXPECT_EQ(open.Stage, params::TMoneyStage::Unknown);
        EXPECT_TRUE(params::CheckedByHand(open));
        EXPECT_DOUBLE_EQ(open.Amount.value_or(0), 20);

        // posted again while that send is open: nothing goes
        params::PostOrderPointPayments(sale, refund, Ports());
        Finish();
        EXPECT_EQ(server.JournalOf(method).size(), before + 1);
    }
}

//! A job whose client cannot be made sent nothing: its attempts go as first sends, and the posting
//! stays owed, as never sent, for the login to send. The centre's duplicate answer to that first
//! send (its number is another movement's) then proves nothing of it; the partner programme's
//! deduction is sent by the login once.
TEST_F(PointPostingsTest, AJobWhoseClientCannotBeMadeLeavesItsPostingOwedAsNeverSent)
{
    checkouttest::OkPrompt cashier;
    params::RegisterSalePointsRecovery([this] { return services::rpc::CoMemberRpcService::Create(*callers); });
    params::RegisterPartnerPointsRecovery(clients.Partner);
    const services::rpc::PointJobClients working = clients;
    clients.Members = []() -> std::unique_ptr<services::rpc::IMemberRpcService> {
        throw std::runtime_error("会员中心客户端无法创建");
    };
    clients.Partner = []() -> std::unique_ptr<services::rpc::IGiftRpcService> {
        throw std::runtime_error("合作方客户端无法创建");
    };
    struct Case
    {
        const char *name;
        const char *tender; // none: points earned
        const char *kind;
        const char *number;
        std::vector<long> waits;
    };
    const Case cases[] = {
        {"points earned", nullptr, params::kSalePointsJournalKind, "5-0800", {3000, 3000}},
        {"points paid with", "积分消费", params::kSalePointsJournalKind, "5-0801C", {3000, 3000}},
        {"a partner deduction", "积分抵扣", params::kPartnerPointsJournalKind, "5-0802", {1000, 1000}},
    };
    int order = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model::TPosOrder &sale = Order("41", 30);
        sale.OrderNo = "5-080" + std::to_string(order++);
        const std::size_t waited = waits->Waits().size();
        if (!c.tender) {
            params::PostOrderPointsToCustomer(sale, false, "", Ports());
        } else {
            Pay(sale, c.tender, 20, 300);
            params::PostOrderPointPayments(sale, false, Ports());
        }
        Finish();
        const auto file = pointJournal.FileOf(c.kind, c.number);
        ASSERT_TRUE(std::filesystem::exists(file));
        const params::TMoneyEntry owed = params::TMoneyJournal::Read(file);
        EXPECT_EQ(owed.Stage, params::TMoneyStage::Numbered) << "nothing was sent, yet kept as a send that may have left";
        EXPECT_FALSE(params::CheckedByHand(owed));
        const std::vector<long> all = waits->Waits();
        EXPECT_EQ(std::vector<long>(all.begin() + static_cast<std::ptrdiff_t>(waited), all.end()), c.waits)
            << "every attempt a first send";
    }
    EXPECT_EQ(Calls("CustomerRPC.addPoint") + Calls("payPointV2"), 0u);
    // owed and never sent: the login sends them, no finding has anything to answer, and a closing
    // by hand is not offered for them (nor closes them as they stand)
    for (const params::TOpenMoneyOp &op : params::HandClosableMoneyOps(pointJournal))
        ADD_FAILURE() << "offered for a finding: " << params::MoneyOpLine(op);
    for (const params::TOpenMoneyOp &op : params::OpenMoneyOps(pointJournal))
        EXPECT_EQ(op.NotForAFinding, "（尚未发送，系统将在登录时重新发送）") << params::MoneyOpLine(op);
    EXPECT_EQ(params::CloseMoneyOpByHand(pointJournal, pointJournal.FileOf(params::kSalePointsJournalKind, "5-0800"),
                                         params::EHandFinding::NotMoved, "店长王"),
              params::EHandClosed::NotOpen);
    EXPECT_TRUE(std::filesystem::exists(pointJournal.FileOf(params::kSalePointsJournalKind, "5-0800")));

    Tenant().Ledger("points").Add({"earned", "5-0800", 1200, "anotherMovement", {}, {}, {}, {}});
    Tenant().Ledger("points").Add({"spent", "5-0801C", 10000, "anotherMovement", {}, {}, {}, {}});
    const params::TMoneySummary login = params::ResolveAllMoneyRoads(pointJournal, &cashier);
    EXPECT_FALSE(coreLog.Contains("积分单据[5-0800]已入账")) << "another movement's number taken as this one's proof";
    EXPECT_FALSE(coreLog.Contains("积分单据[5-0801C]已入账")) << "another movement's number taken as this one's proof";
    EXPECT_EQ(params::TMoneyJournal::Read(pointJournal.FileOf(params::kSalePointsJournalKind, "5-0801C")).Stage,
              params::TMoneyStage::Refused)
        << "points the sale took as money kept for a person";
    EXPECT_FALSE(std::filesystem::exists(pointJournal.FileOf(params::kPartnerPointsJournalKind, "5-0802")));
    EXPECT_EQ(Tenant().Ledger("partnerPoints").Count("deduction"), 1u);
    EXPECT_EQ(login.Pending, 1);
    clients = working;
    params::UnregisterSalePointsRecovery();
    params::UnregisterPartnerPointsRecovery();
}

//! The pool stopping while a job waits between its attempts: the wait is cut short.
class StoppingWaits final : public core::IJobSleeper
{
public:
    bool Sleep(std::chrono::milliseconds) override { return false; }
};

TEST_F(PointPostingsTest, ALostReplyIsSentAgainUnderItsNumberAndTheCentresDuplicateAnswerProvesIt)
{
    struct Case
    {
        const char *name;
        TenantFault::Kind form;
        bool booked; // the centre booked before the reply was lost
    };
    const Case cases[] = {
        {"closed before the reply", TenantFault::Kind::DropBeforeReply, true},
        {"closed in the middle of the reply", TenantFault::Kind::DropConnection, true},
        {"a cut body", TenantFault::Kind::CutBody, true},
        {"an HTML page", TenantFault::Kind::Html, true},
        {"an empty body", TenantFault::Kind::EmptyBody, true},
        {"a 500", TenantFault::Kind::Http500, true},
        {"a 502", TenantFault::Kind::Http502, true},
        {"a 502 before the booking", TenantFault::Kind::Http502, false},
        {"an HTML page before the booking", TenantFault::Kind::Html, false},
    };
    int order = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model::TPosOrder &sale = Order("41", 30);
        sale.OrderNo = "5-02" + std::to_string(++order);
        TenantFault fault{c.form};
        fault.AfterEffect = c.booked;
        server.PlanFault("CustomerRPC.addPoint", fault);
        params::PostOrderPointsToCustomer(sale, false, "", Ports());
        Finish();
        const auto sent = Posted();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[sent.size() - 1]["refBillNo"], sent[sent.size() - 2]["refBillNo"]) << "the same number again";
        const auto booked = Tenant().Ledger("points").Find("earned", sale.OrderNo);
        ASSERT_TRUE(booked.has_value());
        EXPECT_EQ(booked->Fen, 3000);
        EXPECT_EQ(coreLog.Contains("积分单据[" + sale.OrderNo + "]会员中心已入账，按已上传完成"), c.booked)
            << "the centre's answer to a number it holds proves the first send";
        EXPECT_TRUE(coreLog.Contains("积分单据[" + sale.OrderNo + "]已入账：积分[30]"));
        EXPECT_TRUE(pointJournal.Files().empty());
    }
    EXPECT_EQ(Tenant().Ledger("points").Count("earned"), std::size(cases)) << "each booked once";

    // An order settled again under its number after its reversal: the centre's answer to the first
    // send of the new movement proves nothing of it, and the till does not take it as booked.
    model::TPosOrder &again = Order("41", 40);
    again.OrderNo = "5-021";
    params::PostOrderPointsToCustomer(again, false, "", Ports());
    Finish();
    EXPECT_TRUE(coreLog.Contains("积分单据[5-021]会员中心拒绝，积分[40]未入账"));
    EXPECT_FALSE(coreLog.Contains("积分单据[5-021]已入账：积分[40]"));
    EXPECT_EQ(Calls("CustomerRPC.addPoint"), Posted().size());
    EXPECT_TRUE(pointJournal.Files().empty());

    // The same movement posted again while its earlier send is open (booked, every reply lost):
    // the centre's answer to the new first send is that send's proof.
    model::TPosOrder &open = Order("41", 50);
    open.OrderNo = "5-0400";
    TenantFault booked{TenantFault::Kind::DropBeforeReply};
    booked.AfterEffect = true;
    server.PlanFault("CustomerRPC.addPoint", booked);
    for (int i = 0; i < 2; ++i)
        server.PlanFault("CustomerRPC.addPoint", {TenantFault::Kind::Http502});
    params::PostOrderPointsToCustomer(open, false, "", Ports());
    Finish();
    ASSERT_EQ(pointJournal.Files().size(), 1u);
    params::PostOrderPointsToCustomer(open, false, "", Ports());
    Finish();
    EXPECT_TRUE(coreLog.Contains("积分单据[5-0400]已入账：积分[50]"));
    EXPECT_TRUE(pointJournal.Files().empty());
    EXPECT_EQ(Tenant().Ledger("points").Find("earned", "5-0400")->Fen, 5000);
}

//! The member centre's address as the till knows it: nothing accepting there (a request never
//! leaves the till), or the centre again.
void CutOffTheCentre(LoopbackCaller &callers, int port)
{
    callers.caller.Update([port](services::TJsonCallerSettings &settings) { settings.Port = port; });
}

//! A send whose outcome is not known (its reply lost after the centre booked it, or before), and
//! then the network down: the job's resends and the login's never leave the till, and prove nothing
//! of that send, which stays open, named, until the centre answers; the same movement whose first
//! sends never left at all is still owed, and the login posts it.
TEST_F(PointPostingsTest, AResendThatNeverLeavesTheTillLeavesTheEarlierSendOpen)
{
    checkouttest::OkPrompt cashier;
    params::RegisterSalePointsRecovery([this] { return services::rpc::CoMemberRpcService::Create(*callers); });
    const int closed = services::testing::ClosedLoopbackPort();
    struct Case
    {
        const char *name;
        bool earned;
        std::optional<TenantFault::Kind> firstSend; // none: the network is down from the first send
        bool booked;
    };
    const Case cases[] = {
        {"points earned, booked and the reply lost", true, TenantFault::Kind::DropBeforeReply, true},
        {"points paid with, booked and the reply lost", false, TenantFault::Kind::DropBeforeReply, true},
        {"points earned, a 502 before the booking", true, TenantFault::Kind::Http502, false},
        {"points paid with, never sent at all", false, std::nullopt, false},
    };
    int order = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model::TPosOrder &sale = Order("41", 30);
        sale.OrderNo = "5-05" + std::to_string(++order);
        if (!c.earned)
            Pay(sale, "积分消费", 3, 300);
        const std::string number = c.earned ? sale.OrderNo : sale.OrderNo + "C";
        const char *kind = c.earned ? "earned" : "spent";
        if (c.firstSend) {
            TenantFault fault{*c.firstSend};
            fault.AfterEffect = c.booked;
            server.PlanFault("CustomerRPC.addPoint", fault);
            // the network goes down while the job waits for its next attempt
            waits->AtEveryWait([this, closed] { CutOffTheCentre(*callers, closed); });
        } else {
            CutOffTheCentre(*callers, closed);
        }
        const std::size_t sent = Calls("CustomerRPC.addPoint");
        if (c.earned)
            params::PostOrderPointsToCustomer(sale, false, "", Ports());
        else
            params::PostOrderPointPayments(sale, false, Ports());
        Finish();
        waits->AtEveryWait({});
        EXPECT_EQ(Calls("CustomerRPC.addPoint"), sent + (c.firstSend ? 1 : 0)) << "only the first send reached it";
        const auto file = pointJournal.FileOf(params::kSalePointsJournalKind, number);
        ASSERT_TRUE(std::filesystem::exists(file)) << "closed by a resend that never left the till";
        EXPECT_EQ(params::TMoneyJournal::Read(file).Stage,
                  c.firstSend ? params::TMoneyStage::Unknown : params::TMoneyStage::Numbered);

        // a login with the network still down: nothing learnt, nothing closed, the posting named
        params::TMoneySummary down = params::ResolveAllMoneyRoads(pointJournal, &cashier);
        EXPECT_EQ(down.Pending, 1);
        ASSERT_TRUE(std::filesystem::exists(file)) << "closed by the login's resend that never left the till";
        EXPECT_THAT(cashier.Shown().back(), HasSubstr("单号[" + number + "]积分[" + (c.earned ? "30" : "300") + ".00]"));

        // the centre reached again: its duplicate answer or its booking settles it, once
        CutOffTheCentre(*callers, center.Port());
        params::TMoneySummary up = params::ResolveAllMoneyRoads(pointJournal, &cashier);
        EXPECT_EQ(up.Pending, 0);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_THAT(up.CompletedText, HasSubstr("单号[" + number + "]"));
        const auto booked = Tenant().Ledger("points").Find(kind, number);
        ASSERT_TRUE(booked.has_value());
        EXPECT_EQ(booked->Fen, c.earned ? 3000 : 30000);
        EXPECT_EQ(coreLog.Count("积分单据[" + number + "]已入账"), 1u);
    }
    params::UnregisterSalePointsRecovery();
}

//! The journal's folder as it stood when a call went out: what a till killed inside the call
//! leaves (every write before the request left kept, none after it).
class KilledInsideTheCall
{
public:
    KilledInsideTheCall(const std::filesystem::path &folder, std::function<bool()> sent)
        : m_folder(folder)
        , m_sent(std::move(sent))
        , m_watch([this](const params::TMoneyEntry &, const std::filesystem::path &) { Keep(); },
                  [this](const params::TMoneyEntry &, const std::filesystem::path &) { Keep(); })
    {
        Keep();
    }
    //! Puts the folder back as the kill found it.
    void LeaveTheFiles() const
    {
        std::filesystem::remove_all(m_folder);
        std::filesystem::copy(m_kept.Path(), m_folder, std::filesystem::copy_options::recursive);
    }

private:
    void Keep()
    {
        if (m_sent())
            return;
        std::filesystem::remove_all(m_kept.Path());
        std::filesystem::copy(m_folder, m_kept.Path(), std::filesystem::copy_options::recursive);
    }

    std::filesystem::path m_folder;
    std::function<bool()> m_sent;
    testsupport::TempDir m_kept;
    params::TMoneyKindsWritten m_watch;
};

//! A posting whose every send provably never left the till is sent by the login as a first send:
//! its entry goes in flight before the request leaves, so a till killed inside that send (the
//! centre booked, its reply lost) leaves a send that may have reached the centre, and the next
//! login takes the centre's duplicate answer as its proof, never as a refusal.
TEST_F(PointPostingsTest, TheLoginsFirstSendOfAnOwedPostingIsInFlightBeforeItLeaves)
{
    checkouttest::OkPrompt cashier;
    params::RegisterSalePointsRecovery([this] { return services::rpc::CoMemberRpcService::Create(*callers); });
    int order = 0;
    for (const bool earned : {true, false}) {
        SCOPED_TRACE(earned ? "points earned" : "points paid with");
        model::TPosOrder &sale = Order("41", 30);
        sale.OrderNo = "5-07" + std::to_string(++order);
        if (!earned)
            Pay(sale, "积分消费", 3, 300);
        const std::string number = earned ? sale.OrderNo : sale.OrderNo + "C";
        CutOffTheCentre(*callers, services::testing::ClosedLoopbackPort());
        if (earned)
            params::PostOrderPointsToCustomer(sale, false, "", Ports());
        else
            params::PostOrderPointPayments(sale, false, Ports());
        Finish();
        const auto file = pointJournal.FileOf(params::kSalePointsJournalKind, number);
        ASSERT_TRUE(std::filesystem::exists(file));
        ASSERT_EQ(params::TMoneyJournal::Read(file).Stage, params::TMoneyStage::Numbered);

        CutOffTheCentre(*callers, center.Port());
        TenantFault lost{TenantFault::Kind::DropBeforeReply};
        lost.AfterEffect = true;
        server.PlanFault("CustomerRPC.addPoint", lost);
        {
            const std::size_t before = Calls("CustomerRPC.addPoint");
            const KilledInsideTheCall kill(pointFolder.Path(),
                                           [&] { return Calls("CustomerRPC.addPoint") > before; });
            (void)params::ResolveAllMoneyRoads(pointJournal, &cashier);
            ASSERT_GT(Calls("CustomerRPC.addPoint"), before) << "the login sent nothing";
            kill.LeaveTheFiles();
        }
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_TRUE(params::MayHaveMoved(params::TMoneyJournal::Read(file).Stage))
            << "a send that may have reached the centre kept as never sent";

        const params::TMoneySummary next = params::ResolveAllMoneyRoads(pointJournal, &cashier);
        EXPECT_EQ(next.Pending, 0);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_THAT(next.CompletedText, HasSubstr("单号[" + number + "]"));
        EXPECT_EQ(coreLog.Count("积分单据[" + number + "]已入账"), 1u);
        EXPECT_FALSE(coreLog.Contains("积分单据[" + number + "]会员中心拒绝"));
        const auto booked = Tenant().Ledger("points").Find(earned ? "earned" : "spent", number);
        ASSERT_TRUE(booked.has_value());
        EXPECT_EQ(booked->Fen, earned ? 3000 : 30000);
    }
    params::UnregisterSalePointsRecovery();
}

//! A refusal of points the sale took as money (the partner programme's deduction or refund, the
//! member centre's "积分消费"), and the centre's duplicate answer to the first send of one (its
//! number is another movement's): the sale holds the tender paid and the peer took nothing, so the
//! posting stays open as refused, named with its number and amount at every login under a heading
//! of its own, never sent again by itself, until a person closes it; a transport's refusal, no word
//! of the peer, is not believed.
TEST_F(PointPostingsTest, ARefusalAfterTheSaleTookThePointsStaysOpenNamedUntilAPersonSettlesIt)
{
    checkouttest::OkPrompt cashier;
    params::RegisterSalePointsRecovery([this] { return services::rpc::CoMemberRpcService::Create(*callers); });
    params::RegisterPartnerPointsRecovery(clients.Partner);
    struct Case
    {
        const char *name;
        const char *tender;
        bool isReturn;
        const char *method;
        TenantFault fault;
        bool anotherHoldsTheNumber;
        const char *number;
        const char *line;
        const char *told; // what the manager's "not moved" leaves him to settle
    };
    const Case cases[] = {
        {"the programme refuses a deduction", "积分抵扣", false, "payPointV2", {TenantFault::Kind::ErrorWithCode, 3, "积分不足"},
         false, "5-0600", "[积分抵扣]单号[5-0600]金额[20.00]",
         "销售单[5-0600]的积分抵扣[20.00]合作方未扣除，请向顾客另行收取20.00元"},
        {"the programme refuses a deduction's refund", "积分抵扣", true, "refundPointV2",
         {TenantFault::Kind::ErrorWithCode, 3, "订单不存在"}, false, "5-0601C", "[积分抵扣退款]单号[5-0601C]金额[20.00]",
         "退货单[5-0601C]的积分抵扣退款[20.00]合作方未退回，请向合作方核实后为顾客处理"},
        {"the centre refuses points paid with", "积分消费", false, "CustomerRPC.addPoint",
         {TenantFault::Kind::ErrorWithCode, 3, "会员已冻结"}, false, "5-0602C", "[销售积分]单号[5-0602C]积分[300.00]",
         "销售单[5-0602C]的积分消费[3.00]会员中心未扣除积分，请向顾客另行收取3.00元"},
        {"the centre's duplicate answer to the first send", "积分消费", false, "CustomerRPC.addPoint", {}, true,
         "5-0603C", "[销售积分]单号[5-0603C]积分[300.00]",
         "销售单[5-0603C]的积分消费[3.00]会员中心未扣除积分，请向顾客另行收取3.00元"},
    };
    int order = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model::TPosOrder &sale = Order("41");
        sale.OrderNo = "5-060" + std::to_string(order++);
        if (std::string(c.tender) == "积分抵扣")
            Pay(sale, c.tender, 20);
        else
            Pay(sale, c.tender, 3, 300);
        if (c.anotherHoldsTheNumber)
            Tenant().Ledger("points").Add({"spent", c.number, 10000, "anotherMovement", {}, {}, {}, {}});
        else
            server.PlanFault(c.method, c.fault);
        params::PostOrderPointPayments(sale, c.isReturn, Ports());
        Finish();
        const std::string kind =
            std::string(c.tender) == "积分抵扣" ? params::kPartnerPointsJournalKind : params::kSalePointsJournalKind;
        const auto file = pointJournal.FileOf(kind, c.number);
        ASSERT_TRUE(std::filesystem::exists(file)) << "closed in the log only";
        EXPECT_EQ(params::TMoneyJournal::Read(file).Stage, params::TMoneyStage::Refused);
        const std::size_t sent = Calls(c.method);
        for (int login = 0; login < 2; ++login) {
            const params::TMoneySummary summary = params::ResolveAllMoneyRoads(pointJournal, &cashier);
            EXPECT_EQ(summary.Pending, 1);
            EXPECT_THAT(summary.OpenText, HasSubstr("以下积分付款已被拒绝，销售单已按已付款保存，请核实后处理："));
            EXPECT_THAT(summary.OpenText, HasSubstr(c.line));
            EXPECT_THAT(summary.OpenText, ::testing::Not(HasSubstr("系统将自动核实")));
        }
        params::PostOrderPointPayments(sale, c.isReturn, Ports());
        Finish();
        EXPECT_EQ(Calls(c.method), sent) << "never sent again by itself";
        EXPECT_FALSE(coreLog.Contains(std::string("单据[") + c.number + "]已入账"));
        const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(pointJournal);
        ASSERT_EQ(open.size(), 1u);
        std::string told;
        EXPECT_EQ(params::CloseMoneyOpByHand(pointJournal, open.front().JournalFile, params::EHandFinding::NotMoved,
                                             "店长王", &told),
                  params::EHandClosed::Closed);
        EXPECT_THAT(told, HasSubstr(c.told)) << "the money to settle named by its amount";
        EXPECT_TRUE(pointJournal.Files().empty());
        EXPECT_EQ(params::ResolveAllMoneyRoads(pointJournal, &cashier).Pending, 0);
    }

    // A refusal kept before the till kept the sum with the points: the points are named, never a
    // sum of nothing.
    params::TMoneyEntry older;
    older.Kind = params::kSalePointsJournalKind;
    older.DocumentNum = "5-0620C";
    older.Peer = "member centre";
    older.Stage = params::TMoneyStage::Refused;
    older.Details = R"({"earned":false})";
    auto kept = std::make_unique<model::TCustomerPointDTO>();
    kept->CustomerId = "41";
    kept->RefBillNo = "5-0620C";
    kept->PointValue = 300;
    older.Records.push_back(std::move(kept));
    pointJournal.Write(older);
    std::string told;
    EXPECT_EQ(params::CloseMoneyOpByHand(pointJournal, pointJournal.FileOf(params::kSalePointsJournalKind, "5-0620C"),
                                         params::EHandFinding::NotMoved, "店长王", &told),
              params::EHandClosed::Closed);
    EXPECT_THAT(told, HasSubstr("销售单[5-0620C]的积分消费[300积分]会员中心未扣除积分"));
    EXPECT_THAT(told, ::testing::Not(HasSubstr("0.00")));

    // A gateway's 403 is no word of the programme: the deduction may have reached it, so it is kept
    // for a person and never sent again; the member centre's points sent again under their number
    // are booked once.
    model::TPosOrder &gated = Order("41");
    gated.OrderNo = "5-0610";
    Pay(gated, "积分抵扣", 20);
    Pay(gated, "积分消费", 3, 300);
    TenantFault gateway{TenantFault::Kind::Http403};
    gateway.AfterEffect = true;
    server.PlanFault("payPointV2", gateway);
    server.PlanFault("CustomerRPC.addPoint", {TenantFault::Kind::Http403});
    params::PostOrderPointPayments(gated, false, Ports());
    Finish();
    const auto deduction = pointJournal.FileOf(params::kPartnerPointsJournalKind, "5-0610");
    ASSERT_TRUE(std::filesystem::exists(deduction)) << "a gateway's refusal believed as the programme's";
    EXPECT_EQ(params::TMoneyJournal::Read(deduction).Stage, params::TMoneyStage::Unknown);
    EXPECT_TRUE(params::CheckedByHand(params::TMoneyJournal::Read(deduction)));
    EXPECT_EQ(Tenant().Ledger("points").Find("spent", "5-0610C")->Fen, 30000);
    EXPECT_FALSE(std::filesystem::exists(pointJournal.FileOf(params::kSalePointsJournalKind, "5-0610C")));
    params::UnregisterSalePointsRecovery();
    params::UnregisterPartnerPointsRecovery();
}

TEST_F(PointPostingsTest, APostingNotProvenIsNamedAtTheLoginAndReadBackUnderItsNumber)
{
    checkouttest::OkPrompt cashier;
    params::RegisterSalePointsRecovery([this] { return services::rpc::CoMemberRpcService::Create(*callers); });

    // Points turned into money whose three replies are all lost after the centre booked the first.
    model::TPosOrder &sale = Order("41");
    Pay(sale, "积分消费", 3, 300);
    TenantFault lost{TenantFault::Kind::DropBeforeReply};
    lost.AfterEffect = true;
    server.PlanFault("CustomerRPC.addPoint", lost);
    for (int i = 0; i < 2; ++i)
        server.PlanFault("CustomerRPC.addPoint", {TenantFault::Kind::Http502});
    params::PostOrderPointPayments(sale, false, Ports());
    Finish();
    ASSERT_EQ(pointJournal.Files().size(), 1u);

    // The centre still failing: the login sends the same number once more and names the posting.
    server.PlanFault("CustomerRPC.addPoint", {TenantFault::Kind::Http502});
    params::TMoneySummary first = params::ResolveAllMoneyRoads(pointJournal, &cashier);
    EXPECT_EQ(first.Pending, 1);
    ASSERT_FALSE(cashier.Shown().empty());
    EXPECT_THAT(cashier.Shown().back(), HasSubstr("[销售积分]单号[5-0100C]积分[300.00]"));
    // the centre books the number once and still can answer: no person's word is asked over it
    EXPECT_TRUE(params::HandClosableMoneyOps(pointJournal).empty());

    // The centre answering: its duplicate answer completes it, named once; nothing booked twice.
    params::TMoneySummary last = params::ResolveAllMoneyRoads(pointJournal, &cashier);
    EXPECT_EQ(last.Pending, 0);
    EXPECT_THAT(last.CompletedText, HasSubstr("[销售积分]单号[5-0100C]积分[300.00]"));
    EXPECT_TRUE(pointJournal.Files().empty());
    EXPECT_EQ(Tenant().Ledger("points").Count("spent"), 1u);
    EXPECT_EQ(Calls("CustomerRPC.addPoint"), 5u);

    // The till stopping while its job waits for the next attempt: the entry stays in flight and
    // the login reads it back.
    core::BackgroundJobsOptions stopping;
    stopping.Sleeper = std::make_shared<StoppingWaits>();
    core::BackgroundJobs closing(stopping);
    model::TPosOrder &earned = Order("41", 12);
    server.PlanFault("CustomerRPC.addPoint", {TenantFault::Kind::Http502});
    params::PostOrderPointsToCustomer(earned, false, "", params::PointPostingPorts{closing, clients, &pointJournal});
    ASSERT_TRUE(closing.WaitIdleFor(std::chrono::seconds(30)));
    ASSERT_EQ(pointJournal.Files().size(), 1u);
    EXPECT_EQ(params::TMoneyJournal::Read(pointJournal.Files().front()).Stage, params::TMoneyStage::InFlight);
    (void)params::ResolveAllMoneyRoads(pointJournal, &cashier);
    EXPECT_TRUE(pointJournal.Files().empty());
    EXPECT_EQ(Tenant().Ledger("points").Count("earned"), 1u);

    // A refusal at the login closes the posting: the centre said no to that number.
    model::TPosOrder &refused = Order("41", 7);
    refused.OrderNo = "5-0101";
    for (int i = 0; i < 3; ++i)
        server.PlanFault("CustomerRPC.addPoint", {TenantFault::Kind::Http502});
    params::PostOrderPointsToCustomer(refused, false, "", Ports());
    Finish();
    server.PlanFault("CustomerRPC.addPoint", {TenantFault::Kind::ErrorWithCode, 3, "会员不存在"});
    (void)params::ResolveAllMoneyRoads(pointJournal, &cashier);
    EXPECT_TRUE(pointJournal.Files().empty());
    EXPECT_FALSE(Tenant().Ledger("points").Find("earned", "5-0101").has_value());

    // Many postings open and the centre not answering: the login waits for one of them, the
    // others are named and sent at the next resolve.
    for (const char *number : {"5-0102", "5-0103", "5-0104"}) {
        model::TPosOrder &open = Order("41", 5);
        open.OrderNo = number;
        for (int i = 0; i < 3; ++i)
            server.PlanFault("CustomerRPC.addPoint", {TenantFault::Kind::Http502});
        params::PostOrderPointsToCustomer(open, false, "", Ports());
        Finish();
    }
    const std::size_t before = Calls("CustomerRPC.addPoint");
    server.PlanFault("CustomerRPC.addPoint", {TenantFault::Kind::Http502});
    const params::TMoneySummary waiting = params::ResolveAllMoneyRoads(pointJournal, &cashier);
    EXPECT_EQ(Calls("CustomerRPC.addPoint"), before + 1) << "one time-out, not one per posting";
    EXPECT_EQ(waiting.Pending, 3);
    for (const char *number : {"5-0102", "5-0103", "5-0104"})
        EXPECT_THAT(cashier.Shown().back(), HasSubstr(std::string("单号[") + number + "]积分[5.00]"));
    EXPECT_EQ(params::ResolveAllMoneyRoads(pointJournal, &cashier).Pending, 0);
    EXPECT_EQ(Calls("CustomerRPC.addPoint"), before + 4);
    EXPECT_TRUE(pointJournal.Files().empty());
    params::UnregisterSalePointsRecovery();
}

TEST(PointBalancePrefetchTest, ADebitsPointsJoinOnlyTheBalanceHeldForItsCard)
{
    services::rpc::PointBalancePrefetch prefetch;
    prefetch.AddPoints(12, 5);
    EXPECT_EQ(prefetch.Take(12), std::nullopt) << "nothing held, nothing made up";
    prefetch.Publish(12, 100);
    prefetch.AddPoints(13, 5);
    prefetch.AddPoints(12, 7.5);
    prefetch.AddPoints(12, -2);
    EXPECT_EQ(prefetch.Take(13), std::nullopt);
    EXPECT_EQ(prefetch.Take(12), 105.5);
}

TEST_F(PointPostingsTest, TheCardBalanceIsReadAheadAtMostOncePerSecondAndTakenOnce)
{
    Tenant().SetDataSet("cardPointBalances", {{"12", 345.5}});
    auto types = std::make_unique<model::TCardTypeArray>();
    types->Add()->CardTypeCode = 2;
    types->GetItems(0)->SupportPoint = true;
    types->Add()->CardTypeCode = 9;
    PutList(params::cachekey::CardTypes, std::move(types));

    // Far from the other tests' clocks: the last start is the process's.
    core::FixedClock at{core::StrToDateTime("2031-05-01 10:00:00")};
    EXPECT_TRUE(params::StartRemotePointRefresh(12, 2, Ports(), at));
    at.Set(core::StrToDateTime("2031-05-01 10:00:00") + 0.5 / 86400);
    EXPECT_FALSE(params::StartRemotePointRefresh(12, 2, Ports(), at)) << "within the second";
    Finish();
    EXPECT_EQ(server.JournalOf("CardJsonRPC.getCardPointBalanceV2").size(), 1u);
    EXPECT_EQ(services::rpc::SharedPointBalancePrefetch().Take(13), std::nullopt) << "another card's balance";
    EXPECT_EQ(services::rpc::SharedPointBalancePrefetch().Take(12), 345.5);
    EXPECT_EQ(services::rpc::SharedPointBalancePrefetch().Take(12), std::nullopt) << "taken once";

    at.Set(core::StrToDateTime("2031-05-01 10:00:02"));
    EXPECT_FALSE(params::StartRemotePointRefresh(12, 9, Ports(), at)) << "a card type without points";
    EXPECT_TRUE(params::StartRemotePointRefresh(12, 2, Ports(), at));
    Finish();
    EXPECT_EQ(server.JournalOf("CardJsonRPC.getCardPointBalanceV2").size(), 2u);
    EXPECT_EQ(server.JournalOf("CardJsonRPC.getCardPointBalanceV2").back().ParamsText, R"(["4020",12])");
    EXPECT_TRUE(coreLog.Contains("完成【异步消息】RPC远程读取会员积分12"));
}

} // namespace
} // namespace calc::testing
