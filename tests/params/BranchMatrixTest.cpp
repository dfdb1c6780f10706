// The branch's switches of the retail POS server through the real named cache and a retail
// client on loopback: asked once per run, and an unreachable server caches every switch off.
#include "LoopbackCaller.h"
#include "TillFixture.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/retail/BranchMatrix.h"
#include "services/retail/RetailPosRpcService.h"

#include <gtest/gtest.h>

namespace params::testing {
namespace {

using nlohmann::json;

class BranchMatrixTest : public TillTest
{
protected:
    BranchMatrixTest()
        : server(center)
    {
        center.Start(0);
        callers = std::make_unique<LoopbackCaller>(center.Port());
    }

    RetailPosServiceMaker Server()
    {
        return [this] { return services::CoRetailPosRpcService::Create(*callers); };
    }
    std::size_t Calls() const { return server.JournalOf("BranchMatrixRPC.findBranchMatrix").size(); }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<LoopbackCaller> callers;
};

TEST_F(BranchMatrixTest, TheSwitchesAreAskedOnceAndKeptForTheRun)
{
    server.Tenant("4020").SetDataSet(
        "branchMatrix", {{"systemBookCode", "4020"}, {"branchNum", 5}, {"forceEvaluation", true}, {"requireEvaluation", true}});
    EXPECT_TRUE(IsEvaluationForced(Server()));
    EXPECT_TRUE(GetBranchMatrix(Server())->RequireEvaluation);
    EXPECT_EQ(Calls(), 1u);
    ASSERT_NE(host.GetCache(cachekey::BranchMatrix), nullptr);

    // a change at the server is not seen in this run
    server.Tenant("4020").SetDataSet("branchMatrix", {{"forceEvaluation", false}});
    EXPECT_TRUE(IsEvaluationForced(Server()));
    EXPECT_EQ(Calls(), 1u);

    // the next run reads the server's answer again
    host.RemoveCache(cachekey::BranchMatrix);
    EXPECT_FALSE(IsEvaluationForced(Server()));
    EXPECT_EQ(Calls(), 2u);
}

TEST_F(BranchMatrixTest, AnUnreachableServerCachesEverySwitchOff)
{
    server.Tenant("4020").SetDataSet("branchMatrix", {{"forceEvaluation", true}});
    server.PlanFault("BranchMatrixRPC.findBranchMatrix", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "停机"});
    auto matrix = GetBranchMatrix(Server());
    ASSERT_NE(matrix, nullptr);
    EXPECT_FALSE(matrix->ForceEvaluation);
    EXPECT_FALSE(IsEvaluationForced(Server()));
    EXPECT_EQ(Calls(), 1u) << "the empty record is cached: no second call";

    // no record at the server: also every switch off
    host.RemoveCache(cachekey::BranchMatrix);
    server.Tenant("4020").SetDataSet("branchMatrix", nullptr);
    EXPECT_FALSE(IsEvaluationForced(Server()));
    EXPECT_TRUE(prompt.Shown().empty());
}

} // namespace
} // namespace params::testing
