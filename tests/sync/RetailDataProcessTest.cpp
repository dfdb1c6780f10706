// The engine's branch login check and the unsettled-deposit download over real HTTP against
// the tenant server on loopback, with the till's machines and resources in a real database.
#include "SyncFixture.h"
#include "config/TenantLists.h"
#include "core/Exception.h"
#include "localdb/retail/LocalBookResourceService.h"
#include "localdb/retail/LocalPosMachineService.h"
#include "model/organisation.h"
#include "model/settings.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/SynchRpcService.h"
#include "sync/LocalRetailDataProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using services::rpc::testing::kBook;
using ::testing::HasSubstr;

// The tests and the engine work on the same two local services over one connection pool, so a
// record the engine removes or stores can be read back at once through machines and resources.
class RetailDataProcessTest : public synchtest::DownloadFixture
{
protected:
    RetailDataProcessTest()
        : machines(std::make_shared<localdb::TLocalPosMachineService>(pool.get()))
        , resources(std::make_shared<localdb::TLocalBookResourceService>(pool.get()))
    {}

    // Each call builds a new engine over the one fakeHost. Nothing held inside an engine reaches
    // the next call, while the host's pump counter, till data and deposit limit carry on through
    // the whole test.
    synch::TLocalRetailDataProcess Engine()
    {
        return synch::TLocalRetailDataProcess(
            fakeHost, {retail.get(), synchClient.get(), machines, resources, nullptr, nullptr, {}, nullptr, nullptr, {}});
    }
    void SeedLocalMachine()
    {
        // Makes the call repeatable: the loop below calls it for each case, and it saves a record
        // only when the preceding case has removed it.
        if (LocalMachine())
            return;
        auto machine = std::make_unique<model::TPosMachine>();
        machine->SystemBookCode = kBook;
        machine->BranchNum = 3;
        machine->PosMachineNum = 4;
        machine->PosMachineName = "收银机4";
        machine->PosMachineTerminalId = "TERM-9";
        machine->PosMachineEnabled = true;
        machines->SavePosMachine(machine);
    }
    // Looks the record up by the same book, branch and terminal id that SeedLocalMachine writes;
    // changing one of the two places alone would make the machine look forgotten.
    bool LocalMachine() { return machines->FindMachineByTerminalId(kBook, 3, "TERM-9") != nullptr; }

    std::shared_ptr<localdb::TLocalPosMachineService> machines;
    std::shared_ptr<localdb::TLocalBookResourceService> resources;
};

TEST_F(RetailDataProcessTest,
       TheBranchLoginCheckPassesForgetsAnUnknownMachineOrRaisesInTheTillsWords)
{
    SeedLocalMachine();
    EXPECT_TRUE(Engine().CheckBranchLogin());
    EXPECT_EQ(fakeHost.pumps, 1);
    const auto call = server.JournalOf("PosLoginRPC.loginBranchForBramble");
    ASSERT_EQ(call.size(), 1u);
    EXPECT_THAT(call.back().ParamsText, HasSubstr(R"("terminalId":"MAC1")"));
    EXPECT_THAT(call.back().ParamsText, HasSubstr(R"("synchVersion":"9.9.9.9")"));
    EXPECT_TRUE(LocalMachine()) << "a known machine keeps its record";

    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        // Part of the expected text, matched as a substring.
        const char *raised; // null: passes
        bool machineKept;
    };
    // The order matters at the end: "no server" changes the port of the retail caller and nothing
    // puts it back, so a case placed after it would no longer reach the server.
    const Case cases[] = {
        {"unknown machine", [&] { fakeHost.till.MachineId = "NOPE"; }, nullptr, false},
        {"outdated client",
         [&] {
             server.PlanFault(
                 "PosLoginRPC.loginBranchForBramble",
                 {fakecenter::TenantFault::Kind::ErrorWithCode, 3, "客户端版本过低，请升级"});
         },
         "版本过低",
         true},
        {"short stream",
         [&] {
             // This text must not reach the cashier as it is; the expected message tells them to
             // update the client instead.
             server.PlanFault(
                 "PosLoginRPC.loginBranchForBramble",
                 {fakecenter::TenantFault::Kind::ErrorWithCode, 3, "Stream read error"});
         },
         "客户端版本过低, 请更新客户端版本",
         true},
        {"no server",
         [&] {
             // Nothing is expected to answer on port 1. The message still names sync.example:8080,
             // so the address shown to the cashier does not come from the port changed here.
             Caller(shell::THostServices::Caller::Retail)
                 .Update([](services::TJsonCallerSettings &s) { s.Port = 1; });
         },
         "链接错误[sync.example:8080][",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the first case leaves behind, the id "NOPE" and the missing record, so that
        // each case starts from a known machine.
        fakeHost.till.MachineId = "MAC1";
        SeedLocalMachine();
        c.arrange();
        // The counter runs on over all cases, hence the comparison with its value just before the
        // call.
        const int pumps = fakeHost.pumps;
        if (!c.raised) {
            EXPECT_TRUE(Engine().CheckBranchLogin());
        } else {
            try {
                Engine().CheckBranchLogin();
                // A non-fatal failure, so the pump and machine checks after the try block still
                // run for this case.
                ADD_FAILURE() << "no error";
            } catch (const core::Exception &e) {
                EXPECT_THAT(e.Text(), HasSubstr(c.raised));
                // The cause between the brackets varies with the system, so only the fixed
                // beginning and end of this message are compared.
                if (std::string(c.name) == "no server") {
                    EXPECT_THAT(e.Text(), HasSubstr("]，请稍候再试！"));
                }
            }
        }
        EXPECT_EQ(fakeHost.pumps, pumps + 1) << "the pump runs after the call, also on failure";
        EXPECT_EQ(LocalMachine(), c.machineKept);
    }
    EXPECT_THAT(LogText(), HasSubstr("校验错误："));
}

TEST_F(RetailDataProcessTest, TheUnsettledDepositIsAskedOnlyUnderALimitAndStoredAsABookResource)
{
    // The server has an amount ready from the start, so the missing call below can only come from
    // the limit of 0.
    server.Tenant(kBook).SetDataSet("unSettlementDeposit", 12.5);
    Engine().DownloadUnSettlementDeposit();
    EXPECT_TRUE(server.JournalOf("BizJsonRPC.sumUnSettlementDeposit").empty())
        << "limit 0: no call";
    EXPECT_EQ(resources->Read(kBook, "UN_SETTLEMENT_DEPOSIT"), nullptr);

    fakeHost.depositLimit = 100;
    Engine().DownloadUnSettlementDeposit();
    auto stored = resources->Read(kBook, "UN_SETTLEMENT_DEPOSIT");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->BookResourceParam, "12.5");
    // Two runs but one pump: the run without a limit returns before it gets that far. The failing
    // run below brings the count to 2, so a failure pumps as well.
    EXPECT_EQ(fakeHost.pumps, 1);

    server.PlanFault("BizJsonRPC.sumUnSettlementDeposit", {fakecenter::TenantFault::Kind::Http500});
    try {
        Engine().DownloadUnSettlementDeposit();
        ADD_FAILURE() << "no error";
    } catch (const core::Exception &e) {
        EXPECT_THAT(e.Text(), HasSubstr("下载卡存款未结算额度错误["));
    }
    EXPECT_EQ(fakeHost.pumps, 2);
    // The failed download leaves the amount of the last good one in place.
    EXPECT_EQ(resources->Read(kBook, "UN_SETTLEMENT_DEPOSIT")->BookResourceParam, "12.5");
}

} // namespace
