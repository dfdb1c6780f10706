// The card screens' writes to the member centre and the retail POS server's requests, through
// the real clients against the tenant server on loopback.
#include "PostingFixture.h"
#include "params/members/MemberCentreRequests.h"
#include "services/json/JsonValueForms.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/VipCustomerRpcService.h"

#include <gmock/gmock.h>

namespace calc::testing {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;

// The fixture joins the real member and retail clients with a fixed machine address and clock into
// one set of ports. The tests call the request functions, then check what the server's journal
// received, what came back to the caller and what was logged. Two rules run through them: a
// refusal by the server still leaves a closing log line before it reaches the caller as an
// exception, and card numbers, phone numbers and openids do not appear whole in the log. A planned
// fault is used up by one call, so a repeat of the same call succeeds.
class MemberRequestsTest : public PostingTest
{
protected:
    MemberRequestsTest()
        : members(services::rpc::CoMemberRpcService::Create(*callers))
        , retail(services::CoRetailPosRpcService::Create(*callers))
        , ports{*members, *retail, "aa-bb-cc-dd-ee-01", clock}
    {}

    std::unique_ptr<services::rpc::IMemberRpcService> members;
    std::unique_ptr<services::IRetailPosRpcService> retail;
    // Stays last: its initialiser dereferences members and retail, which must have been created by
    // then.
    params::MemberCentreRequestPorts ports;
};

TEST_F(MemberRequestsTest, RegistrationsAndIssuesSendTheTillsIdentityAndLogNoNumberInFull)
{
    model::TCardUser card;
    card.CardUserPhone = "13912345678";
    card.CardUserCustName = "李四";
    card.CardUserPrintedNum = "8800001234567";
    const auto member = params::RemoteRegisterCustomer(card, ports);
    ASSERT_NE(member, nullptr);
    const json sent = server.JournalOf("CustomerRPC.create").at(0).Params.at(0);
    EXPECT_EQ(sent["phone"], "13912345678");
    EXPECT_EQ(sent["name"], "李四");
    EXPECT_EQ(sent["branchNum"], 5);
    EXPECT_EQ(sent["branchName"], "五号店");
    EXPECT_EQ(sent["macAddress"], "aa-bb-cc-dd-ee-01");
    EXPECT_EQ(sent["birthday"]["time"].get<long long>(), services::json::DateObject(now)["time"].get<long long>())
        << "now for a card without a birth date";
    // The phone is logged by its first and last four digits, so 13912345678 becomes 1391***5678.
    EXPECT_EQ(log.Count("INFO", "开始Corvid远程CRM发身份1391***5678"), 1);

    const auto byOpenid = params::RemoteCreateCustomerByOpenId("wx-app", "13912345678", "oPenId-ABCDEFGH9876", ports);
    ASSERT_NE(byOpenid, nullptr);
    EXPECT_EQ(server.JournalOf("CustomerRPC.createCustomerByOpenid").at(0).Params.at(0)["openid"],
              "oPenId-ABCDEFGH9876");
    EXPECT_EQ(log.Count("INFO", "完成Corvid远程CRM发身份1391***5678, "), 1);

    // A failing issue writes its closing line and passes the server's words on.
    server.PlanFault("CustomerRPC.deliver", {TenantFault::Kind::ErrorWithCode, 77, "卡已发出"});
    model::TCardUserRegister issue;
    try {
        params::RemoteDeliverCard(card, issue, true, ports);
        // Reached only if no exception came. ADD_FAILURE records the failure and does not throw,
        // so the handler below cannot swallow it.
        ADD_FAILURE() << "the issue should have failed";
    } catch (const std::exception &e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("卡已发出"));
    }
    // Counted before the card is issued again, because that call writes lines of its own.
    EXPECT_EQ(log.Count("INFO", "开始Corvid远程CRM发卡"), 1);
    EXPECT_EQ(log.Count("INFO", "完成Corvid远程CRM发卡"), 1);
    // The same card and issue go through now that the one planned fault is spent.
    ASSERT_NE(params::RemoteDeliverCard(card, issue, true, ports), nullptr);

    // A card sent without a printed number (an electronic one) comes back numbered, so the
    // cashier's "[...]发卡成功" names it.
    model::TCardUser electronic;
    electronic.CardUserPhone = "13912345678";
    const std::unique_ptr<model::TCustomerDTO> made = params::RemoteDeliverCard(electronic, issue, true, ports);
    // An assertion rather than an expectation, because the next line dereferences both pointers.
    ASSERT_TRUE(made && made->PeekCardUser());
    EXPECT_FALSE(made->PeekCardUser()->CardUserPrintedNum.empty());

    // Scanned after all the calls, so the lines of the refused issue are covered as well as those
    // of the successful ones.
    for (const std::string &line : log.Lines) {
        EXPECT_EQ(line.find("8800001234567"), std::string::npos) << line;
        EXPECT_EQ(line.find("oPenId-ABCDEFGH9876"), std::string::npos) << line;
        EXPECT_EQ(line.find("13912345678"), std::string::npos) << line;
    }
    // coreLog is captured apart from log, so it needs its own check.
    EXPECT_FALSE(coreLog.Contains("8800001234567"));
    EXPECT_FALSE(coreLog.Contains("oPenId-ABCDEFGH9876"));
}

TEST_F(MemberRequestsTest, PointExchangesSaveTheOneConsumptionAndNameTheIssuedCoupons)
{
    const auto customers = services::rpc::CoVipCustomerRpcService::Create(*callers);
    // The name set here is the one expected back for code T10; T99 is left without a coupon type
    // on purpose.
    Ticket("十元券").TicketCode = "T10";
    PutTickets();
    model::TConsumePoint point;
    point.ConsumePointPrintedNum = "8800001234567";
    point.ConsumePointPoint = 300;
    point.ConsumePointFid = "P1";

    params::RemoteSaveConsumePoints(point, "C1", ports);
    const json saved = server.JournalOf("CustomerRPC.saveConsumePoints").at(0).Params;
    ASSERT_EQ(saved.size(), 1u) << "only the list goes";
    ASSERT_EQ(saved[0]["list"].size(), 1u);
    EXPECT_EQ(saved[0]["list"][0]["consumePointPoint"], 300);
    EXPECT_EQ(saved[0]["list"][0]["javaClass"], "com.tarvik.module.pos.export.dto.ConsumePointDTO");
    // A card number keeps only its last four digits: the 13 digits of 8800001234567 become nine
    // stars and 4567.
    EXPECT_EQ(log.Count("INFO", "开始Corvid积分兑换*********4567"), 1);
    EXPECT_EQ(log.Count("INFO", "完成Corvid积分兑换*********4567"), 1);

    model::TTicketSendDetailArray coupons;
    // T10 appears twice, around the unknown T99, to show that every matching coupon is renamed and
    // that a miss does not stop the ones after it.
    for (const char *code : {"T10", "T99", "T10"}) {
        model::TTicketSendDetail *coupon = coupons.Add();
        coupon->TicketSendDetailTypeCode = code;
        coupon->TicketSendDetailType = "旧名";
    }
    const auto issued = params::RemoteExchangePointsForTickets(point, "C1", coupons, *customers);
    ASSERT_NE(issued, nullptr);
    ASSERT_EQ(issued->Count(), 3);
    EXPECT_EQ((*issued)[0]->TicketSendDetailType, "十元券");
    EXPECT_EQ((*issued)[1]->TicketSendDetailType, "旧名") << "a code without a coupon type keeps its name";
    EXPECT_EQ((*issued)[2]->TicketSendDetailType, "十元券");
    // No uuid was set on the coupons sent, so TK3 shows that the result is built from the server's
    // answer and not from the list passed in.
    EXPECT_EQ((*issued)[2]->TicketSendDetailUuid, "TK3") << "the server's coupons come back";
    const json sent = server.JournalOf("CustomerRPC.saveConsumePointsAndImportTickets").at(0).Params;
    // Unlike the plain save above, which sends only its list, this call sends four parameters in
    // order: book, the id C1, the consumption list and the coupon list.
    EXPECT_EQ(sent[0], "4020");
    EXPECT_EQ(sent[1], "C1");
    EXPECT_EQ(sent[2]["list"][0]["consumePointFid"], "P1");
    EXPECT_EQ(sent[3]["list"].size(), 3u);
    // One record comes from the plain save and one from the exchange.
    EXPECT_EQ(Tenant().DataSet("consumePoints").size(), 2u);

    // A refused exchange writes its closing line and passes the server's words on.
    server.PlanFault("CustomerRPC.saveConsumePointsAndImportTickets", {TenantFault::Kind::ErrorWithCode, 31, "积分不足"});
    try {
        params::RemoteExchangePointsForTickets(point, "C1", coupons, *customers);
        ADD_FAILURE() << "the exchange should have failed";
    } catch (const std::exception &e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("积分不足"));
    }
    // The successful exchange and the refused one each wrote an opening and a closing line. The
    // closing count would stay at 1 if the exception skipped that line.
    EXPECT_EQ(log.Count("INFO", "开始RPC积分兑换券*********4567"), 2);
    EXPECT_EQ(log.Count("INFO", "完成RPC积分兑换券*********4567"), 2);
    server.PlanFault("CustomerRPC.saveConsumePoints", {TenantFault::Kind::ErrorWithCode, 32, "会员不存在"});
    // The exception must reach the caller, and the count below shows that the closing line was
    // still written, once for the first save and once for this one.
    EXPECT_THROW(params::RemoteSaveConsumePoints(point, "C1", ports), std::exception);
    EXPECT_EQ(log.Count("INFO", "完成Corvid积分兑换*********4567"), 2);

    // A prize exchange goes to the retail POS server as its record.
    model::TPosExchangeRecordPosDTO record;
    record.PosExchangeNo = "X1";
    record.ShiftTableNum = "3";
    // A number here, but it is sent as text with two decimals, so 2 arrives as "2.00".
    record.ExchangeAddMoney = 2;
    params::RemoteUploadExchangeRecord(record, ports);
    const json exchanges = Tenant().DataSet("exchangeRecords");
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0]["posExchangeNo"], "X1");
    EXPECT_EQ(exchanges[0]["shiftTableNum"], "3");
    EXPECT_EQ(exchanges[0]["exchangeAddMoney"], "2.00");

    // Run last so that it also covers the refused calls and the prize exchange.
    for (const std::string &line : log.Lines)
        EXPECT_EQ(line.find("8800001234567"), std::string::npos) << line;
}

} // namespace
} // namespace calc::testing
