// The member service's stored-value card operations and a card's record reads, through the
// real client against the tenant server's card ledger on loopback: what each row sends, how it
// reads the centre's answer, the time-out it leaves on the member-centre caller and the label
// of its failure line.
#include "TenantFixture.h"
#include "fakecenter/tenant/CardLedger.h"
#include "services/rpc/MemberRpcService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace services::rpc {
namespace {

using fakecenter::TenantFault;
using shell::THostServices;
using ::testing::HasSubstr;
using ::testing::Not;

// Every test begins with one stored-value card, number 17, in the tenant's ledger and a member
// service built on the fixture's host. The tests look at both ends of a call: what the service
// gives back, and what the ledger or the server's journal holds afterwards.
class MemberCardRowsTest : public testing::TenantFixture
{
protected:
    // The base fixture is constructed first, so host and server already exist when the service is
    // created and the card is added.
    MemberCardRowsTest()
        : service(CoMemberRpcService::Create(*host))
    {
        // The opening balance of 100 is where the later sums start: a deposit of 50 and a payment
        // of 30 leave 120.
        fakecenter::cards::AddCard(tenant(),
                                   {{"cardUserNum", 17},
                                    {"cardUserPrintedNum", "8800123456"},
                                    {"cardUserPassword", "secret-pw"},
                                    {"state", {{"stateCode", 3}, {"stateName", "初始化|启用"}}}},
                                   100.0);
    }
    fakecenter::TenantState &tenant() { return server.Tenant(testing::kBook); }
    // This is the caller the service itself works on, so a time-out or port changed through the
    // reference takes effect on the service's next call.
    TJsonCaller &crm() { return Caller(THostServices::Caller::Crm); }

    std::unique_ptr<IMemberRpcService> service;
};

// Builds a deposit for the fixture's card 17; only its number and amount vary. It sets no deposit
// date, so a date found in the answer must have come from the centre.
std::unique_ptr<model::TCardDeposit> Deposit(const char *fid, double money)
{
    auto made = std::make_unique<model::TCardDeposit>();
    model::TCardDeposit &deposit = *made;
    deposit.DepositFid = fid;
    deposit.DepositCustNum = 17;
    deposit.DepositPrintedNum = "8800123456";
    deposit.DepositMoney = money;
    deposit.ShiftTableBizday = "20240101";
    deposit.ShiftTableNum = 2;
    return made;
}

// Every row added: its wire method, what it leaves on the member-centre caller, and the label
// a refused call logs.
TEST_F(MemberCardRowsTest, EveryRowCallsItsMethodOnTheMemberCentreAndLogsItsLabel)
{
    model::TCardUser card;
    card.CardUserNum = 17;
    card.CardUserPrintedNum = "8800123456";
    model::TCardUserRegister issue;
    model::TCardUserArray cards;
    cards.Add()->CardUserNum = 18;
    model::TCardLoss loss;
    loss.CardUserNum = 17;
    loss.CardLossFid = "L1";
    model::TReplaceCard replace;
    replace.ReplaceCardFid = "R1";
    replace.ReplaceCardCustNum = 17;
    model::TRelatCard relat;
    relat.RelatCardFid = "RC1";
    relat.RelatCardCustNum = 17;
    model::TCardConsume consume;
    consume.ConsumeFid = "C1";
    consume.ConsumeCustNum = 17;
    consume.ConsumeMoney = 1;
    // Held in a local because the table's lambda dereferences it on both of its calls.
    const auto deposit = Deposit("D1", 1);

    // One line of the table, called once cleanly and once with a planned refusal. Raises is false
    // for a method that turns a refusal into an empty value; the failure must be logged either
    // way.
    struct Row
    {
        const char *Method;
        // Kept apart from Method because it can't be derived from it: CardRPC.unloss logs the
        // label of loss, and CardRPC.updateStorage that of readDeposit.
        const char *Label;
        std::function<void()> Call;
        bool Raises = true;
    };
    IMemberRpcService &m = *service;
    // The rows run from top to bottom on one ledger, so later rows meet what earlier ones left:
    // deposit D1 is booked before readDeposit asks for it. The lambdas capture by reference, so
    // the objects above must outlive the loop.
    const Row rows[] = {
        {"CardRPC.generatePrintedNum", "CardRPC.generatePrintedNum RPC ERROR：", [&] { m.GeneratePrintedNum("4020"); }, false},
        {"CardRPC.consume", "CardRPC.consume RPC ERROR：", [&] { m.Consume(consume); }},
        {"CardRPC.deposit", "CardRPC.deposit RPC ERROR：", [&] { m.Deposit(*deposit); }},
        {"CardRPC.initAndDeliver", "CardRPC.initAndDeliver RPC ERROR：", [&] { m.InitAndDeliver(card, issue); }},
        {"CardRPC.batchInit", "CardRPC.batchInit RPC ERROR：", [&] { m.BatchInit("4020", cards); }},
        {"CardRPC.deliver", "CardRPC.deliver RPC ERROR：", [&] { m.Deliver(card, issue); }},
        {"CardRPC.loss", "lossCardUserV2 RPC ERROR：", [&] { m.Loss(loss); }},
        {"CardRPC.unloss", "lossCardUserV2 RPC ERROR：", [&] { m.Unloss(loss); }},
        {"CardRPC.changePasswd", "changePasswd RPC ERROR：", [&] { m.ChangePasswd("4020", 17, "1", 5, "op"); }},
        {"CardRPC.revoke", "revoke RPC ERROR：", [&] { m.Revoke(card); }},
        {"CardRPC.replace", "replace RPC ERROR：", [&] { m.Replace(replace); }},
        {"CardRPC.relat", "relat RPC ERROR：", [&] { m.Relat(relat); }},
        {"CardRPC.getCardLossDay", "getCardLossDay RPC ERROR：", [&] { m.GetCardLossDay("4020", 17); }},
        {"CardRPC.updateInfo", "updateInfo RPC ERROR：", [&] { m.UpdateInfo(card, 5, "app"); }},
        {"CardRPC.updateStorage", "readDeposit RPC ERROR：", [&] { m.UpdateStorage(17, "IC", "4020", 5, "op"); }},
        {"CardRPC.readByConsumeBillNumAndCardUserNum", "CardRPC.readByConsumeBillNumAndCardUserNum RPC ERROR：",
         [&] { m.ReadByConsumeBillNumAndCardUserNum("4020", "B1", 17); }},
        {"CardRPC.readDeposit", "readDeposit RPC ERROR：", [&] { m.ReadDeposit("4020", "D1"); }},
        {"CardRPC.findCardConsumeByCardUserNum", "findCardConsumeByCardUserNum RPC ERROR：",
         [&] { m.FindCardConsumeByCardUserNum("4020", 17); }},
        {"CardRPC.findDepositByCardUserNum", "findDepositByCardUserNum RPC ERROR：",
         [&] { m.FindDepositByCardUserNum("4020", 17); }},
        {"CardRPC.findReplaceCardByCardUserNum", "findReplaceCardByCardUserNum RPC ERROR：",
         [&] { m.FindReplaceCardByCardUserNum("4020", 17); }},
        {"CardRPC.findCardLossByCardUserNum", "findCardLossByCardUserNum RPC ERROR：",
         [&] { m.FindCardLossByCardUserNum("4020", 17); }},
        {"CardRPC.findCardLogByCardUserNum", "findCardLogByCardUserNum RPC ERROR：",
         [&] { m.FindCardLogByCardUserNum("4020", 17); }},
        {"CardRPC.findRelatCardByCardUserNum", "findRelatCardByCardUserNum RPC ERROR：",
         [&] { m.FindRelatCardByCardUserNum("4020", 17); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Method);
        // No row is expected to leave 1234, so finding 10000 afterwards shows that the call itself
        // set it.
        crm().SetReadTimeout(1234);
        // The journal keeps growing, so the count is taken afresh for each row; before + 1 then
        // means exactly one request per call, with no silent retry.
        const std::size_t before = server.JournalOf(row.Method).size();
        EXPECT_NO_THROW(row.Call());
        EXPECT_EQ(server.JournalOf(row.Method).size(), before + 1);
        EXPECT_EQ(server.JournalOf(row.Method).back().Path, "/corvid-pos/JSON-RPC");
        EXPECT_EQ(crm().ReadTimeout(), 10000) << "put back, or the set value kept";

        // Planned after the clean call, so the same row is seen first succeeding and then refused.
        server.PlanFault(row.Method, {TenantFault::Kind::ErrorWithCode, 501, "维护中"});
        if (row.Raises)
            EXPECT_THROW(row.Call(), std::exception);
        else
            EXPECT_NO_THROW(row.Call());
        // Code and message follow the label directly, as in "revoke RPC ERROR：501 : 维护中".
        EXPECT_THAT(LogText(), HasSubstr(std::string(row.Label) + "501 : 维护中"));
    }
}

// Three methods that return plain values, a bool, an int and a string, each with its own way of
// saying that there was no answer: false, 0 and the empty string.
TEST_F(MemberCardRowsTest, PasswordsLossDaysAndPrintedNumbersReadTheirOwnAnswers)
{
    EXPECT_TRUE(service->ChangePasswd("4020", 17, "654321", 5, "张三"));
    // Compared as text, so the order of the members counts too. The book code "4020" is an
    // argument of the method but is not among the params.
    EXPECT_EQ(LastParams("CardRPC.changePasswd"),
              R"([{"cardUserNum":17,"password":"654321","branchNum":5,"operater":"张三"}])");
    EXPECT_EQ(fakecenter::cards::Card(tenant(), 17)["cardUserPassword"], "654321");
    EXPECT_FALSE(service->ChangePasswd("4020", 99, "1", 5, "张三")) << "an unknown card: no result";

    tenant().SetDataSet("cardLossDays", 30);
    EXPECT_EQ(service->GetCardLossDay("4020", 17), 30);
    EXPECT_EQ(LastParams("CardRPC.getCardLossDay"), "[17]");
    // The fault leaves the answer without its inner result. The caller then gets 0, which can't be
    // told from a centre that really answers 0 days.
    server.PlanFault("CardRPC.getCardLossDay", {TenantFault::Kind::ResultCode, 0, ""});
    EXPECT_EQ(service->GetCardLossDay("4020", 17), 0) << "no inner result";

    // Set before the call, so that the masking checks below cover debug output as well.
    core::SetLogLevel(core::LogLevel::Debug);
    const std::string printed = service->GeneratePrintedNum("4020");
    EXPECT_EQ(printed.size(), 10u);
    EXPECT_EQ(LastParams("CardRPC.generatePrintedNum"), "[]");
    EXPECT_THAT(LogText(), HasSubstr("json:"));
    EXPECT_THAT(LogText(), Not(HasSubstr(printed))) << "only its last four characters";
    // The number has ten characters, so substr(6) is the last four, the part that may stay
    // readable. A string shorter than six would make substr throw.
    EXPECT_THAT(LogText(), HasSubstr(printed.substr(6)));

    // Nothing is expected to listen on port 1, so the connection fails before any answer. The
    // change stays on the shared caller, which is why this part comes last.
    crm().Update([](TJsonCallerSettings &s) { s.Port = 1; });
    // The log is only appended to, so cutting it at this length leaves what the failed call wrote.
    const std::string before = LogText();
    EXPECT_EQ(service->GeneratePrintedNum("4020"), "");
    const std::string added = LogText().substr(before.size());
    std::size_t lines = 0;
    // Each search restarts one past the last hit, so a line is counted once and the loop ends when
    // nothing more is found.
    for (std::size_t at = added.find("[ERROR]"); at != std::string::npos; at = added.find("[ERROR]", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << added;
    EXPECT_THAT(added, HasSubstr("CardRPC.generatePrintedNum RPC ERROR："));
}

// One running account: 100 at the start, 150 after deposit A1, 120 after payment C1, and still 120
// after the refused C2. The steps depend on this order.
TEST_F(MemberCardRowsTest, DepositsAndPaymentsAreBookedAndReadBackByTheirNumbers)
{
    core::SetLogLevel(core::LogLevel::Debug);
    auto booked = service->Deposit(*Deposit("A1", 50));
    ASSERT_NE(booked, nullptr);
    EXPECT_DOUBLE_EQ(booked->DepositBalance, 100) << "the balance before the deposit";
    EXPECT_NE(booked->DepositDate.Value(), 0) << "the centre's date";
    EXPECT_THAT(LastParams("CardRPC.deposit"),
                HasSubstr(R"("javaClass":"com.tarvik.module.message.export.dto.CardDepositDTO")"));

    // The deposit is found by its own number alone; an unknown number gives null, not an
    // exception.
    const auto read = service->ReadDeposit("4020", "A1");
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(read->DepositMoney, 50);
    EXPECT_EQ(LastParams("CardRPC.readDeposit"), R"(["A1"])");
    EXPECT_EQ(service->ReadDeposit("4020", "A2"), nullptr);

    model::TCardConsume consume;
    consume.ConsumeFid = "C1";
    consume.ConsumeCustNum = 17;
    consume.ConsumeMoney = 30;
    consume.ConsumeBillNum = "B001";
    consume.ConsumePrintedNum = "8800123456";
    ASSERT_NE(service->Consume(consume), nullptr);
    // 100 + 50 - 30, read from the ledger and not from the service's answer.
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(tenant(), 17), 120);

    // Marks the log before the look-ups, because the payment just made may have logged the same
    // printed number.
    const std::string before = LogText();
    EXPECT_EQ(service->ReadByConsumeBillNumAndCardUserNum("4020", "B002", 17), nullptr);
    EXPECT_THAT(LogText().substr(before.size()), Not(HasSubstr("readByConsume:"))) << "a null result logs nothing";
    const auto found = service->ReadByConsumeBillNumAndCardUserNum("4020", "B001", 17);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ConsumeFid, "C1");
    EXPECT_EQ(LastParams("CardRPC.readByConsumeBillNumAndCardUserNum"), R"(["B001",17])");
    const std::string logged = LogText().substr(before.size());
    EXPECT_THAT(logged, HasSubstr("readByConsume:"));
    // Ten characters become six stars and the last four: 8800123456 is logged as ******3456.
    EXPECT_THAT(logged, HasSubstr("******3456"));
    EXPECT_THAT(logged, Not(HasSubstr("8800123456")));
    EXPECT_THAT(logged, HasSubstr(R"("consumeCrypt":"***")")) << "the check text hidden";

    // A new payment number with an amount above the 120 left, so the refusal comes from the amount
    // and not from a number already used.
    consume.ConsumeMoney = 500;
    consume.ConsumeFid = "C2";
    EXPECT_THROW(service->Consume(consume), std::exception) << "more than the balance";
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(tenant(), 17), 120);
}

// The history reads return a list object in every case tested here, also for a card without
// records or an answer without its inner result, so callers can ask for Count() directly.
TEST_F(MemberCardRowsTest, ACardsHistoryListsComeBackEmptyWithoutRecords)
{
    model::TCardLoss loss;
    loss.CardLossFid = "L1";
    loss.CardUserNum = 17;
    loss.CardLossPrintedNum = "8800123456";
    const auto lost = service->Loss(loss);
    ASSERT_NE(lost, nullptr) << "read from the result object itself";
    EXPECT_EQ(lost->CardLossFid, "L1");
    // Starts above 10000 this time: the call lowers the time-out to its fixed value and does not
    // bring back the caller's own.
    crm().SetReadTimeout(30000);
    service->FindDepositByCardUserNum("4020", 17);
    EXPECT_EQ(crm().ReadTimeout(), 10000);

    EXPECT_EQ(service->FindCardLossByCardUserNum("4020", 17)->Count(), 1);
    // Card 18 was not added to the ledger, and the result is still a list and not null.
    EXPECT_EQ(service->FindCardLossByCardUserNum("4020", 18)->Count(), 0);
    EXPECT_EQ(service->FindCardConsumeByCardUserNum("4020", 17)->Count(), 0);
    EXPECT_EQ(LastParams("CardRPC.findCardConsumeByCardUserNum"), "[17]");
    server.PlanFault("CardRPC.findRelatCardByCardUserNum", {TenantFault::Kind::ResultCode, 0, ""});
    const auto none = service->FindRelatCardByCardUserNum("4020", 17);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Count(), 0);

    model::TCardUserArray cards;
    // Only the printed number is filled in, so the card number checked below must come from the
    // centre's answer.
    cards.Add()->CardUserPrintedNum = "8800999";
    const auto initialised = service->BatchInit("4020", cards);
    ASSERT_EQ(initialised->Count(), 1);
    EXPECT_NE((*initialised)[0]->CardUserNum, 0);
    // The array travels in a java.util.ArrayList wrapper, and each card inside begins with its own
    // javaClass.
    EXPECT_THAT(LastParams("CardRPC.batchInit"), HasSubstr(R"({"javaClass":"java.util.ArrayList","list":[{"javaClass")"));
}

} // namespace
} // namespace services::rpc
