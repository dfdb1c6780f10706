// The card service's operations of the card screens and card jobs, through the real client
// against the tenant server's card ledger on loopback: what each row sends, what it reads back,
// the time-out it leaves on the main caller and the label of its failure line.
#include "TenantFixture.h"
#include "fakecenter/tenant/CardLedger.h"
#include "services/rpc/CardRemoteRpcService.h"

#include "services/jsonrpc/PeerOutcome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace services::rpc {
namespace {

using fakecenter::TenantFault;
using shell::THostServices;
using ::testing::HasSubstr;

// The fixture seeds two cards in the tenant server's ledger and builds the service on the
// fixture's host. A call goes through the Center caller to the server, and the tests then compare
// its typed result with the request journal, the sent parameters and the log. One test drives a
// table of calls, first answered normally and then with a planned fault. The other follows what
// reads return, and its steps depend on their order, because uploads and saves change the ledger
// that later reads search.
class CardServiceRowsTest : public testing::TenantFixture
{
protected:
    CardServiceRowsTest()
        : service(CoCardRemoteRpcService::Create(*host))
    {
        // The same caller is returned by main(), so the time-outs the tests set and read there
        // belong to the caller aimed here.
        AimAtServer(THostServices::Caller::Center);
        // The printed number holds both "8800" at its start and "0012" in its middle, while card
        // 18's 7700999999 holds neither, so a search for either fragment can match this card
        // alone.
        fakecenter::cards::AddCard(tenant(),
                                   {{"cardUserNum", 17},
                                    {"cardUserPrintedNum", "8800123456"},
                                    {"cardUserOpenId", "wx-open-17"},
                                    {"state", {{"stateCode", 3}, {"stateName", "初始化|启用"}}}},
                                   100.0);
        // Card 18 serves as the card with nothing on it: later checks expect no payment and no
        // points for it, although the card itself exists.
        fakecenter::cards::AddCard(tenant(), {{"cardUserNum", 18}, {"cardUserPrintedNum", "7700999999"}}, 5.0);
    }
    fakecenter::TenantState &tenant() { return server.Tenant(testing::kBook); }
    TJsonCaller &main() { return Caller(THostServices::Caller::Center); }

    // As a member of the derived class the service is destroyed before the fixture's own members,
    // so it does not outlive the host it was created on.
    std::unique_ptr<ICardRemoteRpcService> service;
};

TEST_F(CardServiceRowsTest, EveryRowCallsItsMethodAndLogsItsLabel)
{
    // The lambdas in the table capture these arguments by reference, so they are declared ahead of
    // it and must live until the loop has ended.
    model::TClientPoint point;
    point.SystemBookCode = "4020";
    model::TConsumePoint consumePoint;
    consumePoint.SystemBookCode = "4020";
    model::TCardDeposit deposit;
    deposit.DepositFid = "D1";
    model::TOriCardUser oldMember;
    oldMember.SystemBookCode = "4020";
    // Both arrays stay empty. The upload rows still expect one journal entry per call, so an empty
    // list must be sent and not skipped.
    model::TCardDepositArray deposits;
    model::TCardConsumeArray consumes;
    model::TCardUserLog log;
    log.CardUserNum = 17;
    model::TCardUserUpgrade upgrade;
    upgrade.CardUserNum = 17;

    struct Row
    {
        const char *Method;
        // The label is compared letter for letter and cannot be derived from the method:
        // readCardConsume logs "ReadCardConsume", findPreConsumePoints logs "findPreConsumePoint",
        // and some rows log the bare "RPC ERROR：".
        const char *Label;
        int Timeout; // left on the caller after the call
        std::function<void()> Call;
    };
    ICardRemoteRpcService &s = *service;
    const Row rows[] = {
        {"CardJsonRPC.findBlurCardByPrintedNum", "RPC ERROR：", 10000,
         [&] { s.FindBlurCardByPrintedNum("4020", "8800", false); }},
        {"CardJsonRPC.saveClientPointV2", "saveClientPointV2 RPC ERROR：", 10000, [&] { s.SaveClientPointV2(point); }},
        {"CardJsonRPC.findCardByOpenId", "RPC ERROR：", 10000, [&] { s.FindCardByOpenId("4020", "wx"); }},
        {"CardJsonRPC.consumePointToDepositV2", "consumePointToDepositV2 RPC ERROR：", 10000,
         [&] { s.ConsumePointToDepositV2(consumePoint, deposit); }},
        {"CardJsonRPC.doOriCardUserV2", "doOriCardUserV2 RPC ERROR：", 10000, [&] { s.DoOriCardUserV2(oldMember); }},
        {"PosSynchJsonRPC.uploadCardDeposits", "RPC ERROR：", 10000,
         [&] { s.UploadCardDeposits("4020", 7, deposits, "U1"); }},
        {"PosSynchJsonRPC.uploadCardConsumes", "RPC ERROR：", 10000,
         [&] { s.UploadCardConsumes("4020", 7, consumes, "U1"); }},
        {"CardJsonRPC.findCardUserRegistersV2", "findCardUserRegistersV2 RPC ERROR：", 10000,
         [&] { s.FindCardUserRegistersV2("4020", 17); }},
        {"CardJsonRPC.savePreConsumePoint", "savePreConsumePoint RPC ERROR：", 10000,
         [&] { s.SavePreConsumePoint("4020", consumePoint); }},
        {"CardJsonRPC.readCardConsume", "ReadCardConsume RPC ERROR：", 10000, [&] { s.ReadCardConsume("4020", "C1"); }},
        {"CardJsonRPC.readUnCardConsumeByOrderNo", "readUnCardConsumeByOrderNo RPC ERROR：", 10000,
         [&] { s.ReadUnCardConsumeByOrderNo("4020", "O1", 17); }},
        {"BizJsonRPC.saveCardUserLog", "saveCardUserLog RPC ERROR：", 10000, [&] { s.SaveCardUserLog("4020", log); }},
        {"CardJsonRPC.findNoCardConsumePoints", "findNoCardConsumePoints RPC ERROR：", 10000,
         [&] { s.FindNoCardConsumePoints("4020", "C-9"); }},
        {"CardJsonRPC.findConsumePointsV2", "findConsumePointsV2 RPC ERROR：", 10000,
         [&] { s.FindConsumePointsV2("4020", 17); }},
        {"CardJsonRPC.updateCardUserUpgradeV3", "updateCardUserUpgradeV3 RPC ERROR：", 10000,
         [&] { s.UpdateCardUserUpgradeV3("4020", upgrade, "店长"); }},
        {"CardJsonRPC.getCardUserUpgradeV2", "getCardUserUpgradeV2 RPC ERROR：", 10000,
         [&] { s.GetCardUserUpgradeV2("4020", 17, 1); }},
        {"CardJsonRPC.findPreConsumePoints", "findPreConsumePoint RPC ERROR：", 10000,
         [&] { s.FindPreConsumePoints("4020", 5, 17, 0); }},
        {"CardJsonRPC.auditPreConsumePoint", "auditPreConsumePoint RPC ERROR：", 10000,
         [&] { s.AuditPreConsumePoint("4020", consumePoint); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Method);
        // No row expects 1234, so finding 10000 afterwards proves that the call set the time-out
        // itself and did not just leave an earlier value in place.
        main().SetReadTimeout(1234);
        // Counting from the size before the call makes the check exact: a call that sends nothing,
        // or sends its request twice, fails it.
        const std::size_t before = server.JournalOf(row.Method).size();
        EXPECT_NO_THROW(row.Call());
        EXPECT_EQ(server.JournalOf(row.Method).size(), before + 1);
        EXPECT_EQ(main().ReadTimeout(), row.Timeout);

        // The fault is planned after the successful call, because the next request for this method
        // receives it.
        server.PlanFault(row.Method, {TenantFault::Kind::ErrorWithCode, 501, "维护中"});
        EXPECT_THROW(row.Call(), std::exception);
        // The line is the label followed by code and text, so the saveClientPointV2 row must log
        // "saveClientPointV2 RPC ERROR：501 : 维护中".
        EXPECT_THAT(LogText(), HasSubstr(std::string(row.Label) + "501 : 维护中"));
    }
}

TEST_F(CardServiceRowsTest, ReadsFindTheLedgersRecords)
{
    // "0012" is the third to sixth character of 8800123456, so this search has to match inside the
    // number and not just at its start.
    const auto blur = service->FindBlurCardByPrintedNum("4020", "0012", true);
    ASSERT_EQ(blur->Count(), 1);
    EXPECT_EQ(blur->GetItems(0)->CardUserNum, 17);
    EXPECT_EQ(LastParams("CardJsonRPC.findBlurCardByPrintedNum"), R"(["4020","0012",true])");
    // A list search without a match gives an empty list, never a null pointer, which is why
    // Count() can be called on the result directly.
    EXPECT_EQ(service->FindBlurCardByPrintedNum("4020", "nothing", false)->Count(), 0);

    const auto byOpenId = service->FindCardByOpenId("4020", "wx-open-17");
    ASSERT_NE(byOpenId, nullptr);
    EXPECT_EQ(byOpenId->CardUserPrintedNum, "8800123456");
    // A read of a single record differs from the list search: no match comes back as a null
    // pointer, which callers must test.
    EXPECT_EQ(service->FindCardByOpenId("4020", "wx-other"), nullptr);

    // uploaded payments are found by number and by payment number on their card
    model::TCardConsumeArray consumes;
    // Add() hands back the new entry inside the array, so the fields set below are part of what
    // the upload sends.
    model::TCardConsume *consume = consumes.Add();
    consume->ConsumeFid = "C7";
    consume->ConsumeCustNum = 17;
    consume->ConsumeMoney = 12.5;
    consume->ConsumeOrderNo = "O-7";
    service->UploadCardConsumes("4020", 7, consumes, "U1");
    const auto read = service->ReadCardConsume("4020", "C7");
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(read->ConsumeMoney, 12.5);
    EXPECT_EQ(service->ReadCardConsume("4020", "C8"), nullptr);
    // Payment number and card must both match: O-7 on card 17 finds C7, while the same number
    // asked for card 18 finds nothing.
    const auto byOrder = service->ReadUnCardConsumeByOrderNo("4020", "O-7", 17);
    ASSERT_NE(byOrder, nullptr);
    EXPECT_EQ(byOrder->ConsumeFid, "C7");
    EXPECT_EQ(service->ReadUnCardConsumeByOrderNo("4020", "O-7", 18), nullptr);
    // The balance stays at the seeded 100.0; had the upload been booked, the payment of 12.5 would
    // have left 87.5.
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(tenant(), 17), 100.0) << "an upload books no money";

    // a read-back's reply that proves nothing (a result code in place of the record or list, an
    // error object answered as a reply) is "cannot tell", never "not held"
    const std::vector<std::pair<std::string, std::function<std::optional<bool>()>>> readBacks = {
        {"CardJsonRPC.readCardConsume", [&] { return std::optional<bool>(service->ReadCardConsume("4020", "C8") != nullptr); }},
        {"CardJsonRPC.readUnCardConsumeByOrderNo",
         [&] { return std::optional<bool>(service->ReadUnCardConsumeByOrderNo("4020", "O-8", 17) != nullptr); }},
        {"CardJsonRPC.findConsumePointsV2",
         [&] { return std::optional<bool>(service->FindConsumePointsV2("4020", 18)->Count() > 0); }},
    };
    // The questions ask for things the ledger lacks (C8, O-8, points of card 18), so the true
    // answer is "not held". The lambdas return a plain true or false, so an uncertain answer can
    // arise only from a reply the service refuses to read.
    for (const auto &[method, readBack] : readBacks) {
        SCOPED_TRACE(method);
        // Code 0 is tried as well as 1, because a zero could easily pass for success with nothing
        // found and so be misread as "not held".
        for (const TenantFault &fault : {TenantFault{TenantFault::Kind::ResultCode, 1, ""},
                                         TenantFault{TenantFault::Kind::ResultCode, 0, ""}}) {
            server.PlanFault(method, fault);
            EXPECT_EQ(services::ReadBack(readBack), services::EHeld::CannotTell);
        }
        // Each planned fault was used up by one call, so this third question gets the server's
        // ordinary answer.
        EXPECT_EQ(services::ReadBack(readBack), services::EHeld::NotHeld) << "the centre's null answer proves none";
    }

    // One data set answers both point searches: card 17 is looked up by its number as text, the
    // cardless search by "C-9". Card 18 has no key, so its list is empty.
    tenant().SetDataSet("consumePoints",
                        {{"17", {{{"consumePointFid", "CP1"}}, {{"consumePointFid", "CP2"}}}},
                         {"C-9", {{{"consumePointFid", "CP3"}}}}});
    EXPECT_EQ(service->FindConsumePointsV2("4020", 17)->Count(), 2);
    EXPECT_EQ(service->FindConsumePointsV2("4020", 18)->Count(), 0);
    EXPECT_EQ(service->FindNoCardConsumePoints("4020", "C-9")->Count(), 1);
    EXPECT_EQ(LastParams("CardJsonRPC.findNoCardConsumePoints"), R"(["4020","C-9"])");

    // a pre-exchange is listed for its card until it is picked up
    model::TConsumePoint pre;
    pre.SystemBookCode = "4020";
    pre.ConsumePointCustNum = 17;
    pre.ConsumePointItemName = "纸巾";
    (void)service->SavePreConsumePoint("4020", pre);
    // The save's reply is dropped on purpose; the entry is looked up again, which proves the
    // server kept it.
    const auto open = service->FindPreConsumePoints("4020", 5, 17, 0);
    ASSERT_EQ(open->Count(), 1);
    EXPECT_EQ(open->GetItems(0)->ConsumePointItemName, "纸巾");
    EXPECT_EQ(LastParams("CardJsonRPC.findPreConsumePoints"), R"(["4020",5,17,0])");
    // The listed entry is passed on rather than the local record, which was never given a
    // ConsumePointFid here; the listed one is what the answer is compared with. The list must stay
    // alive during the call, as the argument refers into it.
    const auto picked = service->AuditPreConsumePoint("4020", *open->GetItems(0));
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->ConsumePointFid, open->GetItems(0)->ConsumePointFid);
    // The very search that gave one entry before the audit now gives none.
    EXPECT_EQ(service->FindPreConsumePoints("4020", 5, 17, 0)->Count(), 0);
}

} // namespace
} // namespace services::rpc
