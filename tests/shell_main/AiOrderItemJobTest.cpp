// The order-item report after a sale with recognised lines: the simulated payment-platform engine
// answers scripted stock results and counts what it gave back, the tenant server on loopback
// stores each reported list, the job runs on the caller's thread.
#include "checkout/settle/AfterCommitServices.h"
#include "config/Config.h"
#include "core/DateUtils.h"
#include "devices/recognition/engines/SimulatedSnackDetect.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/items.h"
#include "model/sales.h"
#include "platform/JobRunner.h"
#include "shell/HostFixture.h"
#include "shell/ai/AiOrderItemJob.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace shell::ai {
namespace {

using platform::recognition::TSnackStockInfo;
using platform::recognition::TSnackStockResult;

// One order line as a case writes it. Session ends up in OrderDetailAiInfo and ties the line to
// the engine's result of the same name. An empty Session stands for a line that was not
// recognised.
struct AiLine
{
    const char *Session;
    int ItemNum;
    double Amount;
};

class AiOrderItemJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The zone must be fixed before the order time is parsed: 1970-01-01 08:00:00 at UTC+8 is
        // the epoch, which is why the report's weightTime is compared with 0. In another zone that
        // check would fail.
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
        server.Tenant("1001");
        // The port is read back from the center for the host settings below, so the start has to
        // come first.
        center.Start(0);
        THostServices &host = hosts.MakeHost(config::TClientBizServer{});
        host.CallerOf(THostServices::Caller::Retail).Update([&](services::TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = center.Port();
            s.Path = "/tundra-retail-pos/JSON-RPC";
            s.GzipRequest = false;
        });
        retailHost = &host;
        auto items = std::make_shared<model::TPosItemArray>();
        // Two plain items, each reachable by code or by number: an engine answer of "1201" and one
        // of "301" both mean item 301, depending on AnyCardType.
        for (const auto &[code, num] : {std::pair{"1201", 301}, std::pair{"1202", 302}}) {
            model::TPosItem *item = items->Add();
            item->ItemCode = code;
            item->ItemNum = num;
        }
        model::TPosItem *kit = items->Add();
        kit->ItemCode = "KIT";
        kit->ItemNum = 900;
        // Item 302 is made a component of kit 900. The reports therefore carry 900 as the spu of
        // 302, while 301, which belongs to no kit, keeps the engine's own value as its spu: 301 in
        // the number cases, 1201 in the code case.
        kit->GetPOSItemKitList()->Add()->KitItemNum = 302;
        kit->GetPOSItemKitList()->GetItems(0)->ItemNum = 900;
        itemList = items;
    }

    static std::unique_ptr<model::TPosOrder> Order(std::initializer_list<AiLine> lines)
    {
        auto order = std::make_unique<model::TPosOrder>();
        order->OrderNo = "0007000120240305001";
        order->BranchNum = 7;
        order->ShiftTableBizDay = "20240305";
        order->OrderTime = core::StrToDateTime("1970-01-01 08:00:00");
        int num = 1;
        for (const AiLine &line : lines) {
            model::TPosOrderDetail *detail = order->GetPosOrderDetailArray()->Add();
            detail->OrderDetailNum = num++;
            detail->OrderDetailAiInfo = line.Session;
            detail->ItemNum = line.ItemNum;
            detail->OrderDetailAmount = line.Amount;
        }
        return order;
    }

    // The result points into the fixture (the engine by address, the retail host through this), so
    // it must not outlive the test. The item list is shared instead.
    TAiOrderItemEnv Env(bool anyCardType)
    {
        TAiOrderItemEnv env;
        env.Engine = &engine;
        env.AiClient = "AI-77";
        env.BookCode = "1001";
        env.AnyCardType = anyCardType;
        env.Items = itemList;
        env.Retail = [this] { return services::CoRetailPosRpcService::Create(*retailHost); };
        return env;
    }

    //! The lists the server got, one per call.
    nlohmann::json Reported() { return server.Tenant("1001").DataSet("aiRecordCalls"); }

    testsupport::LogCapture logs;
    fakecenter::FakeCenter center;
    // Declared after center because it is built on a reference to it; members are constructed in
    // declaration order and destroyed in reverse.
    fakecenter::TenantServer server{center};
    shell::testing::HostFixture hosts;
    THostServices *retailHost = nullptr;
    devices::recognition::SimulatedSnackDetect engine;
    std::shared_ptr<const model::TPosItemArray> itemList;
    platform::SyncJobRunner jobs;
};

TEST_F(AiOrderItemJobTest, TheEngineCountsBecomeOneReportPerSale)
{
    const struct
    {
        const char *name;
        std::initializer_list<AiLine> lines;
        // The sessions with their count and id pairs, then the engine's return code. With code 3
        // the result is neither reported nor given back; with 0 it is given back once, even if no
        // line matches.
        TSnackStockResult stock;
        // True: the engine's ids are item codes, looked up in the item list. False: they are item
        // numbers, so "12x" is dropped and the rest of the session is still reported.
        bool anyCardType;
        // The figure after the colon follows the distinct sessions, not the lines: two lines
        // sharing S1 give 1, S1 and S2 give 2.
        const char *query;    //!< the engine's query call, "" when not asked
        int freed;
        // Null and "" differ: null demands that the server got no call, "" demands one call
        // carrying an empty list.
        const char *reported; //!< the one list reported as "sku/spu/line/count" items; null: none
    } cases[] = {
        {"no recognised line", {{"", 12, 1}}, {{{"S1", {{1, "301"}}}}, 0}, false, "", 0, nullptr},
        {"engine refuses", {{"S1", 12, 0.5}}, {{{"S1", {{1, "301"}}}}, 3}, false,
         "query_stock_result:1", 0, nullptr},
        {"one session on two lines", {{"S1", 12, 0.5}, {"S1", 13, 0.7}},
         {{{"S1", {{2, "301"}, {1, "302"}}}}, 0}, false, "query_stock_result:1", 1,
         "301/301/1/2.0 302/900/1/1.0"},
        {"no line of the session", {{"S1", 12, 0.5}}, {{{"S9", {{1, "301"}}}}, 0}, false,
         "query_stock_result:1", 1, ""},
        {"codes: unknown code skipped", {{"S1", 12, 0.5}, {"S2", 14, 1}},
         {{{"S1", {{1, "9999"}, {1, "1201"}}}, {"S2", {{3, "1202"}}}}, 0}, true,
         "query_stock_result:2", 1, "301/1201/1/1.0 302/900/2/3.0"},
        {"numbers: not a number skipped", {{"S1", 12, 0.5}}, {{{"S1", {{1, "12x"}, {4, "302"}}}}, 0},
         false, "query_stock_result:1", 1, "302/900/1/4.0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The server's list is emptied for each case, while the engine's counters keep running, so
        // the engine is judged by the difference from the values taken before the start.
        server.Tenant("1001").SetDataSet("aiRecordCalls", nlohmann::json::array());
        engine.StockResult(c.stock);
        const auto callsBefore = engine.Calls().size();
        const int freedBefore = engine.FreedStockResults();
        // The runner is synchronous, so the engine and the server can be examined on the next line
        // without waiting.
        TZovuvOraOrderAiItem::Start(jobs, Env(c.anyCardType), *Order(c.lines));

        const auto calls = engine.Calls();
        const std::string asked = calls.size() > callsBefore ? calls[callsBefore] : "";
        EXPECT_EQ(asked, c.query);
        EXPECT_EQ(engine.FreedStockResults() - freedBefore, c.freed);
        const nlohmann::json reported = Reported();
        if (!c.reported) {
            EXPECT_TRUE(reported.empty()) << reported.dump();
            continue;
        }
        // Guards reported[0] below. A failed ASSERT leaves the whole test, so the remaining cases
        // are not run.
        ASSERT_EQ(reported.size(), 1u) << reported.dump();
        std::string text;
        for (const nlohmann::json &r : reported[0]) {
            text += (text.empty() ? "" : " ") + std::to_string(r["skuItemNum"].get<int>()) + "/"
                    + std::to_string(r["spuItemNum"].get<int>()) + "/"
                    + std::to_string(r["orderDetailNum"].get<int>()) + "/"
                    + r["weightNum"].dump();
            EXPECT_EQ(r["posAiSerialNum"], "AI-77");
            EXPECT_EQ(r["weightTime"]["time"], 0);
            EXPECT_EQ(r["orderNo"], "0007000120240305001");
            EXPECT_EQ(r["shiftTableBizday"], "20240305");
            EXPECT_EQ(r["branchNum"], 7);
        }
        EXPECT_EQ(text, c.reported);
    }
    EXPECT_TRUE(logs.Contains("AI商品编号不是数字，跳过：12x"));
    EXPECT_TRUE(logs.Contains("end1_upload_result;"));
}

// A failed upload must not disturb the sale: the slot still answers Done after one call to the
// server, and the error is found in the log.
TEST_F(AiOrderItemJobTest, AServerErrorIsLoggedAndTheSlotIsOnlyWiredWithRecognition)
{
    engine.StockResult({{{"S1", {{1, "301"}}}}, 0});
    server.PlanFault("PosAiRecordRPC.batchsave", fakecenter::TenantFault{});
    checkout::AfterCommitServices services;
    config::TDBServer dbServer;
    // Captured by reference, so changing the flag later changes the answer of the slot already
    // registered.
    bool alipay = true;
    TAiOrderItemWiring wiring{&jobs, [&alipay] { return alipay; }, [this] { return Env(false); }};
    RegisterAiOrderItemService(services, dbServer, wiring);
    EXPECT_FALSE(services.IsRegistered(checkout::service::ReportOrderAiItems)) << "EnableAI off";

    dbServer.EnableAI = true;
    RegisterAiOrderItemService(services, dbServer, wiring);
    ASSERT_TRUE(services.IsRegistered(checkout::service::ReportOrderAiItems));
    // A reference into services, taken after the ASSERT because Find's result is dereferenced
    // here.
    const checkout::AfterCommitSlot &slot = *services.Find(checkout::service::ReportOrderAiItems);
    EXPECT_FALSE(slot.Repeatable);
    EXPECT_FALSE(slot.IsNeededBy(*Order({{"", 12, 1}})));
    const auto order = Order({{"S1", 12, 0.5}});
    EXPECT_TRUE(slot.IsNeededBy(*order));
    testsupport::ScriptedPrompt prompt;
    checkout::AfterCommitCall call{*order, nullptr, prompt};
    EXPECT_EQ(slot.Run(call).Outcome, checkout::SlotOutcome::Done);
    // One journal entry shows that the failed call was not repeated.
    EXPECT_EQ(server.JournalOf("PosAiRecordRPC.batchsave").size(), 1u);
    EXPECT_TRUE(logs.Contains("batchsave RPC ERROR：3 : msg"));
    EXPECT_TRUE(logs.Contains("end1_upload_result;")) << "the job ends normally";
    alipay = false;
    EXPECT_FALSE(slot.IsNeededBy(*order)) << "another engine";
}

} // namespace
} // namespace shell::ai
