// The business-server calls of the login dialog and the user centre's re-read, over real HTTP
// against the tenant server: what each sends, how its answer is read, what a failure does and
// the time-out each leaves on its caller.
#include "TenantFixture.h"
#include "core/Exception.h"
#include "model/settings.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/CardRemoteRpcService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace services {
namespace {

using fakecenter::TenantFault;
using shell::THostServices;
using ::testing::HasSubstr;
using nlohmann::json;

// Each test gets a new fixture and therefore starts with one registered machine, T-1 of branch 7.
// The Center caller is aimed at the tenant server as well, since the user centre login goes
// through it, while the biz tests watch the Sync caller.
class LoginRowsTest : public rpc::testing::TenantFixture
{
protected:
    LoginRowsTest()
        : biz(CoBizJsonRpcService::Create(*host))
    {
        AimAtServer(THostServices::Caller::Center);
        tenant().AddMachine({{"systemBookCode", "4020"},
                             {"branchNum", 7},
                             {"posMachineNum", 1},
                             {"posMachineTerminalId", "T-1"},
                             {"posMachineSequence", 1}});
    }

    // Returns a reference, so data set through it is what the server uses for its next answer.
    fakecenter::TenantState &tenant() { return server.Tenant(rpc::testing::kBook); }

    // Built on first use and then shared by all tests in the process, hence const. Its book,
    // branch, number and terminal id repeat the row registered in the constructor; only the path
    // is new, so an update can be recognised by it.
    static const model::TPosMachine &Machine()
    {
        static const std::unique_ptr<model::TPosMachine> machine = [] {
            auto m = std::make_unique<model::TPosMachine>();
            m->SystemBookCode = "4020";
            m->BranchNum = 7;
            m->PosMachineNum = 1;
            m->PosMachineTerminalId = "T-1";
            m->PosMachinePath = "/opt/till/";
            return m;
        }();
        return *machine;
    }

    std::unique_ptr<IBizJsonRpcService> biz;
};

// Balances are treated as optional: a null answer, an error object and an unreadable body all give
// a null pointer, and the caller never sees an exception.
TEST_F(LoginRowsTest, BranchBalancesAreReadOrAnswerNilWithoutRaising)
{
    TJsonCaller &sync = Caller(THostServices::Caller::Sync);
    // One balance is sent as text and must still be read as 3.25. The tiny negatives must come
    // through without being rounded to zero.
    tenant().SetDataSet("branchBalance",
                        {{"itemAccountBalance", 12.5},
                         {"itemAvailableAmount", -0.0002},
                         {"cardAccountBalance", "3.25"},
                         {"cardAvailableAmount", -0.00005}});
    auto balance = biz->FindLoginBranchBalance("4020", 7);
    ASSERT_NE(balance, nullptr);
    EXPECT_DOUBLE_EQ(balance->itemAccountBalance, 12.5);
    EXPECT_DOUBLE_EQ(balance->itemAvailableAmount, -0.0002);
    EXPECT_DOUBLE_EQ(balance->cardAccountBalance, 3.25);
    EXPECT_DOUBLE_EQ(balance->cardAvailableAmount, -0.00005);
    EXPECT_EQ(LastParams("BizJsonRPC.findLoginBranchBalance"), R"(["4020",7])");
    EXPECT_EQ(sync.ReadTimeout(), 30000);

    tenant().SetDataSet("branchBalance", nullptr);
    EXPECT_EQ(biz->FindLoginBranchBalance("4020", 7), nullptr);

    server.PlanFault("BizJsonRPC.findLoginBranchBalance",
                     {TenantFault::Kind::ErrorWithCode, 500, "boom"});
    EXPECT_EQ(biz->FindLoginBranchBalance("4020", 7), nullptr);
    // As the caller cannot tell an error from a missing balance, the log entry is the only trace
    // of the failure.
    EXPECT_THAT(LogText(), HasSubstr("findLoginBranchBalance RPC ERROR："));
    // Spoiled on purpose before a failing call, so the 30000 below shows that the time-out is set
    // on the error path too.
    sync.SetReadTimeout(1234);
    server.PlanFault("BizJsonRPC.findLoginBranchBalance", {TenantFault::Kind::Html});
    EXPECT_EQ(biz->FindLoginBranchBalance("4020", 7), nullptr);
    EXPECT_EQ(sync.ReadTimeout(), 30000);
}

TEST_F(LoginRowsTest, TheLastCarryDayIsTheResultText)
{
    struct Case
    {
        json stored;
        const char *day;
    };
    // The text "null" is an ordinary value and stays as it is, while a real JSON null becomes an
    // empty string. The last two rows therefore give the same result from different answers.
    const Case cases[] = {{"20240304", "20240304"}, {"null", "null"}, {"", ""}, {nullptr, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.day);
        tenant().SetDataSet("lastStockCarryDay", c.stored);
        EXPECT_EQ(biz->GetLastStockCarryDay("4020", 7), c.day);
    }
    EXPECT_EQ(LastParams("BizJsonRPC.getLastStockCarryDay"), R"(["4020",7])");
    server.PlanFault("BizJsonRPC.getLastStockCarryDay",
                     {TenantFault::Kind::ErrorWithCode, 500, "boom"});
    // Unlike the branch balance, a failure here is raised, so an empty day cannot be mistaken for
    // an error.
    EXPECT_THROW(biz->GetLastStockCarryDay("4020", 7), core::Exception);
    EXPECT_THAT(LogText(), HasSubstr("getLastStockCarryDay RPC ERROR：500 : boom"));
}

TEST_F(LoginRowsTest, KitLinesOfAnItemAreReadOrAnEmptyList)
{
    TJsonCaller &sync = Caller(THostServices::Caller::Sync);
    sync.SetReadTimeout(1234);
    // Kit rows are stored under the item number as text. In nlohmann::json a braced list becomes
    // an object only if each element is a pair that starts with a string, so the outer braces map
    // "12" to its rows and the inner ones form an array of two objects.
    tenant().SetDataSet("posItemKits",
                        {{"12",
                          {{{"itemNum", 12}, {"kitItemNum", 3}, {"posItemKitAmount", 2.5}},
                           {{"itemNum", 12}, {"kitItemNum", 4}, {"posItemKitAmount", 1}}}}});
    auto kits = biz->FindPosItemKits("4020", 12);
    ASSERT_NE(kits, nullptr);
    ASSERT_EQ(kits->Count(), 2);
    EXPECT_EQ(kits->GetItems(0)->KitItemNum, 3);
    EXPECT_DOUBLE_EQ(kits->GetItems(0)->PosItemKitAmount, 2.5);
    EXPECT_EQ(kits->GetItems(1)->KitItemNum, 4);
    EXPECT_EQ(LastParams("BizJsonRPC.findPosItemKits"), R"(["4020",12])");
    EXPECT_EQ(sync.ReadTimeout(), 30000);

    // Item 13 has no entry. The caller gets an empty list and not a null pointer, so it can loop
    // over the result without a check.
    auto none = biz->FindPosItemKits("4020", 13); // a null result
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Count(), 0);

    server.PlanFault("BizJsonRPC.findPosItemKits", {TenantFault::Kind::ErrorWithCode, 500, "boom"});
    EXPECT_THROW(biz->FindPosItemKits("4020", 12), core::Exception);
    EXPECT_THAT(LogText(), HasSubstr("findPosItemKits RPC ERROR：500 : boom"));
}

// The two calls treat failure differently: an update that fails raises, whereas a failed issue of
// a sequence is logged and answers 0.
TEST_F(LoginRowsTest, TheMachineIsUpdatedAndGetsItsSequence)
{
    biz->UpdatePosMachineV2(Machine());
    // The path was not in the registered row, so finding it there proves that the update reached
    // machine T-1.
    EXPECT_EQ(tenant().Machine("T-1")["posMachinePath"], "/opt/till/");
    const auto update = server.JournalOf("BizJsonRPC.updatePosMachineV2");
    ASSERT_EQ(update.size(), 1u);
    EXPECT_EQ(update.back().Params[0], "4020");
    EXPECT_EQ(update.back().Params[1]["javaClass"].is_string(), true);

    // the issued machine is written to the debug log, a null answer is not
    core::SetLogLevel(core::LogLevel::Debug);
    tenant().SetDataSet("issuedSequence", 3);
    EXPECT_EQ(biz->IssuePosMachineSequence("4020", 7, Machine()), 3);
    const auto issue = server.JournalOf("BizJsonRPC.issuePosMachineSequence");
    ASSERT_EQ(issue.back().Params.size(), 2u) << "the branch number is not sent";
    EXPECT_EQ(issue.back().Params[0], "4020");
    const std::string issuedLog = LogText();
    // The position is kept for two later steps: looking backwards for the level mark of the entry,
    // and searching behind it for a second one.
    const auto issueLine = issuedLog.find("issue:");
    ASSERT_NE(issueLine, std::string::npos);
    EXPECT_NE(issuedLog.rfind("[DEBUG]", issueLine), std::string::npos);
    EXPECT_THAT(issuedLog.substr(issueLine), HasSubstr("\"posMachineSequence\": 3"));
    tenant().SetDataSet("issuedSequence", nullptr);
    // 0 stands for "no sequence issued". The same value comes back after an error, so callers have
    // to treat 0 as missing in both cases.
    EXPECT_EQ(biz->IssuePosMachineSequence("4020", 7, Machine()), 0);
    // Searching from one character after the first hit skips that entry, so any further match
    // would come from the null answer.
    EXPECT_EQ(LogText().find("issue:", issueLine + 1), std::string::npos);
    // The level is set through a free function and not on the fixture, so it is put back here for
    // the code that follows.
    core::SetLogLevel(core::LogLevel::Info);
    server.PlanFault("BizJsonRPC.issuePosMachineSequence",
                     {TenantFault::Kind::ErrorWithCode, 500, "boom"});
    EXPECT_EQ(biz->IssuePosMachineSequence("4020", 7, Machine()), 0);
    EXPECT_THAT(LogText(), HasSubstr("issuePosMachineSequence RPC ERROR："));

    server.PlanFault("BizJsonRPC.updatePosMachineV2",
                     {TenantFault::Kind::ErrorWithCode, 500, "boom"});
    EXPECT_THROW(biz->UpdatePosMachineV2(Machine()), core::Exception);
    EXPECT_THAT(LogText(), HasSubstr("UpdatePosMachine RPC ERROR：500 : boom"));
    EXPECT_EQ(Caller(THostServices::Caller::Sync).ReadTimeout(), 30000);
}

// An unknown user and a wrong password are told apart: the first gives a null pointer, the second
// raises.
TEST_F(LoginRowsTest, TheUserCentreAnswersTheUserOrNil)
{
    // Writing json::array keeps the single user wrapped in a list, whatever the nested braces
    // would otherwise be taken for.
    tenant().SetDataSet("userCenterUsers",
                        json::array({{{"appUserCode", "hq"},
                                      {"appUserName", "总部"},
                                      {"appUserNum", 5},
                                      {"password", "Pw9"}}}));
    auto card = rpc::CoCardRemoteRpcService::Create(*host);
    TJsonCaller &main = Caller(THostServices::Caller::Center);
    auto user = card->UserCenterLogin("4020", 7, "hq", "Pw9");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->AppUserName, "总部");
    EXPECT_EQ(LastParams("BizJsonRPC.userCenterLogin"), R"(["4020",7,"hq","Pw9"])");
    EXPECT_EQ(main.ReadTimeout(), 30000);
    EXPECT_EQ(card->UserCenterLogin("4020", 7, "nobody", "x"), nullptr);
    EXPECT_THROW(card->UserCenterLogin("4020", 7, "hq", "wrong"), core::Exception);
    EXPECT_THAT(LogText(), HasSubstr("userCenterLogin RPC ERROR："));
    // Checked after both a successful and a refused login, so the stored password must not reach
    // the log on either path.
    EXPECT_THAT(LogText(), ::testing::Not(HasSubstr("Pw9")));
}

TEST_F(LoginRowsTest, TheShiftCloseChecksNegativeStockAndMarksTheShift)
{
    struct Case
    {
        json stored;
        bool negative;
    };
    // A null answer counts as no negative stock. Only a failed call raises, so the absence of a
    // value does not stop the shift from closing.
    const Case cases[] = {{true, true}, {false, false}, {nullptr, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.dump());
        tenant().SetDataSet("negativeStock", c.stored);
        EXPECT_EQ(biz->CheckNegativeItem("4020", 7, 3), c.negative);
    }
    EXPECT_EQ(LastParams("BizJsonRPC.checkNegativeItem"), R"(["4020",7,3])");
    server.PlanFault("BizJsonRPC.checkNegativeItem", {TenantFault::Kind::ErrorWithCode, 500, "boom"});
    EXPECT_THROW(biz->CheckNegativeItem("4020", 7, 3), core::Exception);
    EXPECT_THAT(LogText(), HasSubstr("checkNegativeItem RPC ERROR：500 : boom"));

    biz->UpdateShiftTableErrorFlag("4020", 7, 2, "20261214");
    // The stored row holds the last three arguments, 7, 2 and the day, without the book code.
    EXPECT_EQ(tenant().DataSet("shiftErrorFlags").dump(), R"([[7,2,"20261214"]])");
    server.PlanFault("ShiftTableRpc.updateErrorFlag", {TenantFault::Kind::ErrorWithCode, 500, "down"});
    EXPECT_THROW(biz->UpdateShiftTableErrorFlag("4020", 7, 2, "20261214"), core::Exception);
    EXPECT_THAT(LogText(), HasSubstr("updateErrorFlag RPC ERROR：500 : down"));
    // One failure leaves two entries, the general RPC line above and this one about the shift
    // mark, and both carry the server's code and text.
    EXPECT_THAT(LogText(), HasSubstr("远程更新班次标记异常[500 : down]"));
    // Still one row: the refused second call has not stored anything.
    EXPECT_EQ(tenant().DataSet("shiftErrorFlags").size(), 1u);
}

} // namespace
} // namespace services
