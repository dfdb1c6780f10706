// Opening the sale screen from the main window: the sale tile's steps after the shift check
// (the till's machine and its storehouse, the progress steps with their preloads, the sale
// frame's set-up and its full item cache read, the frame shown), with a frame that records its
// calls and reads the real item cache of 100,000 items on a cold cache. Against the baseline:
// that cold read of the item cache (GetCacheFilterPosItems) alone.
#include "ItemCacheTill.h"
#include "shell/AppContext.h"
#include "shell/ISaleFrame.h"
#include "shell/MainWindowModel.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using benchitems::Till;
using benchitems::TTill;

//! The sale frame as the main window sees it: its calls counted, its item cache the real one.
class BenchSaleFrame final : public shell::ISaleFrame
{
public:
    void SetUpFrame(const model::TPosMachine &) override
    {
        m_setUp = true;
        ++Calls;
    }
    bool IsSetUp() const override { return m_setUp; }
    void LoadDocument(const std::string &, const std::string &) override { ++Calls; }
    void RefreshItemCache(const model::TSynchBasic *) override
    {
        Items = params::GetCacheFilterPosItems()->Count();
        ++Calls;
    }
    void StartRecognition() override { ++Calls; }
    bool CheckoutRunning() const override { return false; }
    void EnterLossReportMode() override { ++Calls; }
    void ShowUnreadCount(int) override {}
    void ShowOnlineOrderCount(int) override {}
    void OpenOnlineOrders() override {}
    bool ShowCountdown(int) override { return false; }
    void HideCountdown() override {}
    void ReportPayBoxFailure(const std::string &) override {}
    void SetOnlineIndicator(bool) override {}
    void EnterFrame() override { ++Calls; }

    int Items = 0;
    int Calls = 0;

private:
    bool m_setUp = false;
};

struct TWindow
{
    TWindow()
    {
        context.RegisterFrame(&frame);
        house.StorehouseNum = 3;
        house.StorehouseActived = true;
        auto houses = std::make_shared<model::TStorehouseArray>();
        houses->Add(model::CloneOf(house));
        shell::TMainWindowEnv env;
        env.Context = &context;
        env.Session = &Till().state;
        env.Prompt = &prompt;
        env.FindMachine = [] {
            auto machine = std::make_unique<model::TPosMachine>();
            machine->PosMachineNum = 1;
            machine->StorehouseNum = 3;
            machine->PosMachineEnabled = true;
            return machine;
        };
        env.Storehouses = [houses] { return std::shared_ptr<const model::TStorehouseArray>(houses); };
        env.SaveMachineLocal = [](const model::TPosMachine &) {};
        env.TenantSwitch = [](const char *) { return false; };
        model = std::make_unique<shell::TMainWindowModel>(std::move(env));
    }

    testsupport::TempDir dir;
    shell::TAppContext context{config::AppPaths(dir.Path(), dir.Path() / "FrontTill")};
    BenchSaleFrame frame;
    testsupport::ScriptedPrompt prompt;
    model::TStorehouse house;
    std::unique_ptr<shell::TMainWindowModel> model;
};

void BM_OpenSaleScreen(benchmark::State &state)
{
    TTill &till = Till();
    TWindow window;
    params::TScopedSession scoped(till.state);
    for (auto _ : state) {
        till.context.ResetCache();
        const bool opened = window.model->OpenSaleScreen();
        benchmark::DoNotOptimize(opened);
        if (!opened)
            state.SkipWithError("the sale screen did not open");
    }
    state.counters["items"] = window.frame.Items;
    till.context.ResetCache();
}

//! The baseline: the same cold read of the item cache alone.
void BM_ColdItemCacheBaseline(benchmark::State &state)
{
    TTill &till = Till();
    params::TScopedSession scoped(till.state);
    int items = 0;
    for (auto _ : state) {
        till.context.ResetCache();
        items = params::GetCacheFilterPosItems()->Count();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = items;
    till.context.ResetCache();
}

} // namespace

BENCHMARK(BM_OpenSaleScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdItemCacheBaseline)->Unit(benchmark::kMillisecond);
