// The till's terminal identity on a real database (pos_machine rows) against the stand-in
// retail POS server on loopback: the look-up, the token's fetch and renewal, the start-up
// check's result codes and the clock rule.
#include "shell/TerminalIdentity.h"

#include "HostFixture.h"
#include "LocalDbFixture.h"
#include "core/Base64.h"
#include "fakecenter/JsonRpcEndpoint.h"
#include "localdb/AutoCommit.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/retail/PosMachineFBDao.h"
#include "localdb/retail/RetailCommon.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <fstream>

namespace shell {
namespace {

using Caller = THostServices::Caller;
using Endpoint = fakecenter::JsonRpcEndpoint;
using Reply = fakecenter::JsonRpcEndpoint::Reply;
using testsupport::PromptKind;

constexpr const char *kRetailRpcPath = "/tundra-retail-pos/JSON-RPC";
constexpr const char *kOwnAdapter = "00-0C-29-AA-BB-01";
constexpr const char *kTillClockNow = "2024-03-01 09:30:15";

class TerminalIdentityTest : public localdbtest::LocalDbTest, public testing::HostFixture
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        localdb::RegisterLocalDbServices();
        // Two adapters of this PC, one of them the machine of the book.
        AddAdapter("eth0", "00:0c:29:aa:bb:01");
        AddAdapter("eth1", "00:0c:29:aa:bb:02");
        center.Start(0);
        config::TClientBizServer server;
        server.TargetUrl = "http://127.0.0.1:1/Bin";
        server.PayPort = center.Port();
        server.KivRetailIp = "127.0.0.1";
        THostServices &h = MakeHost(server);
        h.CallerOf(Caller::Retail).Update([&](services::TJsonCallerSettings &s) {
            s.Port = center.Port();
            s.GzipRequest = false;
        });
        TTerminalSettings terminal;
        terminal.BookCode = "1001";
        terminal.BranchNum = 7;
        terminal.NetRoot = net.Path();
        terminal.Clock = clock;
        terminal.Prompt = &prompt;
        identityOfTill = std::make_unique<TTerminalIdentity>(app, h, terminal, identity);
    }

    void TearDown() override
    {
        identityOfTill.reset();
        hostServices.reset();
        localdb::UnregisterLocalDbServices();
        localdb::retail::ConfigureRetailState({});
        localdb::TPKFBGenerator::Configure({});
        LocalDbTest::TearDown();
    }

    void AddAdapter(const std::string &name, const std::string &address)
    {
        const auto folder = net / name;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "address") << address << "\n";
        std::filesystem::create_directory_symlink(net.Path(), folder / "device");
    }

    //! A machine of the book; token given plain, stored Base64-encoded.
    void Machine(int num,
                               const std::string &terminal,
                               const std::string &token = {},
                               core::TDateTime created = {},
                               int storehouse = 3)
    {
        model::TPosMachine m;
        m.SystemBookCode = "1001";
        m.BranchNum = 7;
        m.PosMachineNum = num;
        m.PosMachineName = "收银机" + std::to_string(num);
        m.PosMachineTerminalId = terminal;
        m.PosMachineSequence = num;
        m.PosMachineEnabled = true;
        m.StorehouseNum = storehouse;
        if (!token.empty())
            m.PosMachineToken = core::Base64EncodeStr(token);
        m.PosMachineTokenCreate = created;
        localdb::TPosMachineFBDao(Session(), "Firebird").Save(m);
        localdb::FinishAutoStatement(Session(), true);
    }

    std::unique_ptr<model::TPosMachine> Stored(int num)
    {
        return localdb::TPosMachineFBDao(Session(), "Firebird").Read("1001", 7, num);
    }

    static Reply TokenReply(const std::string &token)
    {
        return Endpoint::Result({{"result", {{"posMachineToken", token}}}});
    }
    static Reply Error(const std::string &text) { return Endpoint::ServiceError(500, text, "trace"); }
    static Reply Http406()
    {
        Reply reply;
        reply.Status = 406;
        reply.Body = "Not Acceptable";
        reply.ContentType = "text/plain";
        return reply;
    }
    //! The echo's server time, `seconds` ahead of the till.
    static Reply Echo(double seconds)
    {
        return Endpoint::Result(core::StrToDateTime(kTillClockNow).Value() + seconds / 86400.0);
    }

    std::vector<std::string> Methods() const
    {
        std::vector<std::string> methods;
        for (const auto &request : endpoint.Requests())
            methods.push_back(request.RpcMethod);
        return methods;
    }

    testsupport::TempDir net;
    std::shared_ptr<core::FixedClock> clock =
        std::make_shared<core::FixedClock>(std::string_view(kTillClockNow));
    testsupport::ScriptedPrompt prompt;
    fakecenter::FakeCenter center;
    fakecenter::JsonRpcEndpoint endpoint{center, {kRetailRpcPath}};
    std::unique_ptr<TTerminalIdentity> identityOfTill;
};

TEST_F(TerminalIdentityTest, AnUnknownPcChangesNoTerminalValue)
{
    Machine(1, "00-0C-29-FF-FF-01");
    EXPECT_TRUE(identityOfTill->LookUpTerminal());
    EXPECT_EQ(hostServices->TerminalValues().PosMachineNum, 0);
    EXPECT_TRUE(app.TerminalMachineId.empty());
    EXPECT_EQ(endpoint.RequestCount(), 0u);
    EXPECT_EQ(identityOfTill->CheckServerAtStartup(), kNoTerminal);
}

TEST_F(TerminalIdentityTest, LookUpFillsTheValuesAndFetchesAToken)
{
    const auto ids = identityOfTill->TerminalIds();
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[0], "00-0C-29-AA-BB-01");
    EXPECT_EQ(ids[1], "00-0C-29-AA-BB-02");

    Machine(1, "00-0C-29-FF-FF-01");
    Machine(2, " 00-0c-29-aa-bb-01 ");
    endpoint.Script(TokenReply("tok-new-2"));
    EXPECT_FALSE(identityOfTill->LookUpTerminal());
    const TTerminalValues values = hostServices->TerminalValues();
    EXPECT_EQ(values.PosMachineNum, 2);
    EXPECT_EQ(values.PosMachineIndex, 2);
    EXPECT_EQ(values.PosMachineName, "收银机2");
    EXPECT_EQ(values.StorehouseNum, 3);
    EXPECT_EQ(app.TerminalMachineId, kOwnAdapter);
    EXPECT_EQ(localdb::retail::RetailState().MachineId, kOwnAdapter);
    EXPECT_EQ(localdb::TPKFBGenerator::Settings().MachineSequence, 2);

    ASSERT_EQ(Methods(), std::vector<std::string>{"PosMachineRPC.fetchToken"});
    const auto sent = nlohmann::json::parse(endpoint.LastRequest().Body)["params"][0];
    EXPECT_EQ(sent, (nlohmann::json{{"systemBookCode", "1001"},
                                    {"branchNum", 7},
                                    {"posMachineTerminalId", kOwnAdapter}}));
    EXPECT_EQ(hostServices->PosToken(), "tok-new-2");
    EXPECT_EQ(Stored(2)->PosMachineToken, core::Base64EncodeStr("tok-new-2"));
    EXPECT_EQ(LogText().find("tok-new-2"), std::string::npos);
    EXPECT_EQ(LogText().find(core::Base64EncodeStr("tok-new-2")), std::string::npos);

    // A token in hand: a second look-up asks the server nothing.
    EXPECT_FALSE(identityOfTill->LookUpTerminal());
    EXPECT_EQ(endpoint.RequestCount(), 1u);
}

// The start-up check by the record's token: today's is used as it is, yesterday's renewed;
// every answer of the servers maps to its result code.
TEST_F(TerminalIdentityTest, StartupCheckResultCodes)
{
    struct Row
    {
        const char *name;
        const char *created; // empty: no token in the record
        std::vector<Reply> replies;
        int expected;
        std::vector<std::string> methods;
        bool online;
    };
    const std::vector<Row> rows = {
        {"today's token", "2024-03-01 08:00:00", {Echo(0)}, kServerOnline,
         {"PosEchoRPC.echoTime"}, true},
        {"yesterday's token renewed", "2024-02-29 10:00:00", {TokenReply("tok-renewed"), Echo(0)},
         kServerOnline, {"PosMachineRPC.refreshToken", "PosEchoRPC.echoTime"}, true},
        {"refresh refused, fetch refused", "2024-02-29 10:00:00",
         {Error("token无效或token已过期"), Error("token requestId无效或已过期")}, kNoTerminal,
         {"PosMachineRPC.refreshToken", "PosMachineRPC.fetchToken"}, false},
        {"refresh on a wrong clock", "2024-02-29 10:00:00", {Error(kServerClockText)},
         kClockDiffers, {"PosMachineRPC.refreshToken"}, false},
        {"fetch: no such machine", "", {Error("POS机不存在")}, kNoTerminal,
         {"PosMachineRPC.fetchToken"}, false},
        {"fetch: HTTP 406", "", {Http406()}, kNoTerminal,
         {"PosMachineRPC.fetchToken"}, false},
        {"fetch: wrong clock", "", {Error(kServerClockText)}, kClockDiffers,
         {"PosMachineRPC.fetchToken"}, false},
        {"fetch: other failure", "", {Error("数据库繁忙")}, kServerUnusable,
         {"PosMachineRPC.fetchToken"}, false},
        {"echo fails", "2024-03-01 08:00:00", {Error("echo down")}, kServerUnusable,
         {"PosEchoRPC.echoTime"}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Session() << "DELETE FROM pos_machine";
        localdb::FinishAutoStatement(Session(), true);
        hostServices->SetPosToken({}, {});
        app.IsOnline = true;
        const std::size_t before = endpoint.RequestCount();
        Machine(1, kOwnAdapter, *row.created ? "tok-old" : "",
                *row.created ? core::StrToDateTime(row.created) : core::TDateTime());
        for (const Reply &reply : row.replies)
            endpoint.Script(reply);
        EXPECT_EQ(identityOfTill->CheckServerAtStartup(), row.expected);
        std::vector<std::string> methods = Methods();
        methods.erase(methods.begin(), methods.begin() + static_cast<long>(before));
        EXPECT_EQ(methods, row.methods);
        EXPECT_EQ(app.IsOnline.load(), row.online);
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("服务器连接请求被拒绝，切换为脱机"), std::string::npos);
    for (const char *secret : {"tok-old", "tok-renewed"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        EXPECT_EQ(log.find(core::Base64EncodeStr(secret)), std::string::npos) << secret;
    }
}

TEST_F(TerminalIdentityTest, RenewalSendsTheStoredTokenAndARequestIdAndStoresTheNewOne)
{
    Machine(1, kOwnAdapter, "tok-old", core::StrToDateTime("2024-02-29 10:00:00"));
    endpoint.Script(TokenReply("tok-renewed"));
    endpoint.Script(Echo(0));
    ASSERT_EQ(identityOfTill->CheckServerAtStartup(), kServerOnline);
    const auto sent = nlohmann::json::parse(endpoint.Requests()[0].Body)["params"][0];
    EXPECT_EQ(sent["token"], "tok-old");
    const std::string requestId = sent["requestId"];
    EXPECT_EQ(requestId.size(), 32u);
    const auto stored = Stored(1);
    EXPECT_TRUE(stored->PosMachineTokenRequestId.empty()) << "a stored token ends its request";
    EXPECT_EQ(stored->PosMachineToken, core::Base64EncodeStr("tok-renewed"));
    EXPECT_EQ(hostServices->PosToken(), "tok-renewed");
    EXPECT_EQ(LogText().find(requestId), std::string::npos);
}

TEST_F(TerminalIdentityTest, MachineWithoutStorehouseOrIdleNinetyDaysIsNoTerminal)
{
    Machine(1, kOwnAdapter, "", {}, 0);
    EXPECT_EQ(identityOfTill->CheckServerAtStartup(), kNoTerminal);
    EXPECT_NE(LogText().find("POS未绑定仓库"), std::string::npos);

    Session() << "DELETE FROM pos_machine";
    localdb::FinishAutoStatement(Session(), true);
    Machine(1, kOwnAdapter);
    Session() << "UPDATE pos_machine SET pos_machine_last_start = '2023-12-01 09:00:00'";
    localdb::FinishAutoStatement(Session(), true);
    EXPECT_EQ(identityOfTill->CheckServerAtStartup(), kNoTerminal);
    EXPECT_EQ(endpoint.RequestCount(), 0u);
}

TEST_F(TerminalIdentityTest, RenewTokenAfterFortySevenMinutes)
{
    Machine(1, kOwnAdapter, "tok-old", core::StrToDateTime("2024-03-01 08:44:00"));
    app.TerminalMachineId = kOwnAdapter;
    identityOfTill->RenewToken(); // 46 minutes 15 seconds: nothing to renew, no request id
    EXPECT_EQ(endpoint.RequestCount(), 0u);

    clock->Set(core::StrToDateTime("2024-03-01 09:31:00")); // 47 minutes
    endpoint.Script(TokenReply("tok-47"));
    identityOfTill->RenewToken();
    ASSERT_EQ(Methods(), std::vector<std::string>{"PosMachineRPC.refreshToken"});
    EXPECT_EQ(Stored(1)->PosMachineToken, core::Base64EncodeStr("tok-47"));
    EXPECT_NE(LogText().find("定时刷token"), std::string::npos);

    // A refused renewal and a refused fetch: the token is marked unusable.
    Session() << "UPDATE pos_machine SET pos_machine_token_create = '2024-03-01 07:00:00'";
    localdb::FinishAutoStatement(Session(), true);
    endpoint.Script(Error("token无效或token已过期"));
    endpoint.Script(Error("token requestId无效或已过期"));
    identityOfTill->RenewToken();
    EXPECT_FALSE(identity->TokenValid.load());
    EXPECT_NE(LogText().find("read-refer-fetchToken Error:"), std::string::npos);
}

TEST_F(TerminalIdentityTest, ClockDifferenceIsLoggedAndShownOncePerRun)
{
    Machine(1, kOwnAdapter, "tok", core::StrToDateTime("2024-03-01 08:00:00"));
    endpoint.Script(Echo(45));
    EXPECT_EQ(identityOfTill->CheckServerAtStartup(), kServerOnline);
    EXPECT_TRUE(prompt.Shown().empty()) << "45 seconds show no box";
    EXPECT_NE(LogText().find("[ WARN] 本机时间[2024-03-01 09:30:15]与服务器时间[2024-03-01 09:31:00]"),
              std::string::npos);

    prompt.Expect(PromptKind::SystemBox, kClockDiffersText).WithCaption("提示");
    endpoint.Script(Echo(150));
    EXPECT_TRUE(identityOfTill->CheckServer());
    endpoint.Script(Echo(150));
    EXPECT_TRUE(identityOfTill->CheckServer());
    EXPECT_EQ(prompt.Texts(PromptKind::SystemBox).size(), 1u) << "once in a run";
}

} // namespace
} // namespace shell
