// Opening the sale screen from the main window: the sale tile's steps after the shift check
// (the till's machine and its storehouse, the progress steps with their preloads, the sale
// frame's set-up and its full item cache read, the frame shown), with a frame that records its
// calls and reads the real item cache of 100,000 items on a cold cache. Against the baseline:
// that cold read of the item cache (GetCacheFilterPosItems) alone.
#include "ItemCacheTill.h"
#include "params/cache/ParamCacheKeys.h"
#include "sale/BarcodeSearch.h"
#include "sale/SaleScreenModel.h"
#include "shell/AppContext.h"
#include "shell/ISaleFrame.h"
#include "shell/MainWindowModel.h"
#include "support/QuietSaleFrame.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using benchitems::Till;
using benchitems::TTill;

//! The sale frame as the main window sees it: its calls counted, its item cache the real one.
class BenchSaleFrame final : public testsupport::QuietSaleFrame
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
    void EnterLossReportMode() override { ++Calls; }
    void EnterFrame() override { ++Calls; }

    int Items = 0;
    int Calls = 0;

private:
    bool m_setUp = false;
};

//! The sale frame over the real screen model: the opening's item cache as the program's frame
//! takes it, either on the cache the login filled or (`reread`) reading the catalogue again.
class ModelSaleFrame final : public testsupport::QuietSaleFrame
{
public:
    explicit ModelSaleFrame(bool reread) : m_reread(reread)
    {
        m_env.Session = &Till().state;
        m_model = std::make_unique<sale::TSaleScreenModel>(m_env);
    }
    void SetUpFrame(const model::TPosMachine &) override { m_setUp = true; }
    bool IsSetUp() const override { return m_setUp; }
    void LoadDocument(const std::string &, const std::string &) override {}
    void RefreshItemCache(const model::TSynchBasic *set) override { m_model->RefreshItemCache(set); }
    void UseItemCache() override
    {
        if (m_reread)
            m_model->RefreshItemCache(nullptr);
        else
            m_model->UseItemCache();
    }
    void StartRecognition() override {}
    void EnterFrame() override {}
    int Items() const { return m_model->Items ? m_model->Items->Count() : 0; }

private:
    bool m_reread;
    bool m_setUp = false;
    sale::TSaleEnv m_env;
    std::unique_ptr<sale::TSaleScreenModel> m_model;
};

struct TWindow
{
    explicit TWindow(shell::ISaleFrame *saleFrame = nullptr)
    {
        context.RegisterFrame(saleFrame ? saleFrame : &frame);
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

// The program's frame opening the sale screen: on the item cache the login filled (the
// post-login step: the lists and their look-ups), or reading the catalogue again as the opening
// did before. Goal: under a second with 100,000 items.
void BM_OpenSaleScreenOnTheFilledCache(benchmark::State &state)
{
    TTill &till = Till();
    params::TScopedSession scoped(till.state);
    const bool reread = state.range(0) != 0;
    till.context.ResetCache();
    // The tiles' sort order of the branch: none.
    till.context.AddCache(params::cachekey::ItemSortParam, std::make_unique<model::TPosItemArray>(), -1, -1);
    ModelSaleFrame frame(reread);
    TWindow window(&frame);
    sale::PrepareItemLookups(params::GetCacheFilterPosItems());
    for (auto _ : state) {
        const bool opened = window.model->OpenSaleScreen();
        benchmark::DoNotOptimize(opened);
        if (!opened || frame.Items() == 0) {
            state.SkipWithError("the sale screen did not open on the items");
            break;
        }
    }
    state.counters["items"] = frame.Items();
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
BENCHMARK(BM_OpenSaleScreenOnTheFilledCache)->ArgName("reread")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdItemCacheBaseline)->Unit(benchmark::kMillisecond);
