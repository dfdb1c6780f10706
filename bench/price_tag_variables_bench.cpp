// The report engine asks every field of every tag while it prepares a print: 1,000 tags x the
// 40 names of the built-in and a typical template, resolved through GetVariableValue, against
// the floor of that work, looking the same 40,000 values up in maps prepared beforehand.
#include "QuietLog.h"
#include "config/TenantLists.h"
#include "core/TDateTime.h"
#include "core/TkCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/ItemLookup.h"
#include "params/pricetags/PriceTagPrintProcess.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "services/context/NamedCacheContext.h"

#include <benchmark/benchmark.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kTagBenchItems = 1000;

const char *const kTagBenchNames[] = {
    "ItemName",
    "ItemCode",
    "ItemBarcode",
    "ItemRegularPrice",
    "ItemBranchRegularPrice",
    "ItemBranchRegularPriceInteger",
    "ItemBranchRegularPricePoint",
    "GJItemBranchRegularPriceInteger",
    "GJItemBranchRegularPricePoint",
    "UZVItemUnit",
    "ItemUnit",
    "ItemSpec",
    "ItemPlace",
    "ItemCategory",
    "ItemBrand",
    "ItemValidPeriod",
    "PrintDate",
    "PrintTime",
    "RMBSymbol",
    "ItemNoteInfo_1",
    "ItemNoteInfo_2",
    "MapPolicyPromotionDetailSpecialPrice",
    "MapPolicyPromotionDateRange",
    "ItemBranchLevel2Price",
    "ItemMinPrice",
    "ItemBranchMinPrice",
    "ZItemCode",
    "ItemExtend1",
    "ItemExtend2",
    "MatrixExtend1",
    "BranchName",
    "ItemEnName",
    "ItemBarcodeTwo",
    "ItemNum",
    "ItemDiscounted",
    "BQItemUnit",
    "UZVItemBranchRegularPrice",
    "ItemRegularPriceEx",
    "ItemBranchRegularPriceEx",
    "ParentItemCode",
};

class TTagBenchSources final : public params::IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override { return nullptr; }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override { return nullptr; }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return nullptr; }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return nullptr; }
    std::shared_ptr<services::IPOSItemService> PosItemService() override { return nullptr; }
};

struct TTagBenchTill
{
    TTagBenchTill()
    {
        state.Book = "4020";
        state.Branch = 5;
        state.Clock = [] { return core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0); };
        auto items = std::make_unique<model::TPosItemArray>();
        for (int i = 0; i < kTagBenchItems; ++i) {
            model::TPosItem *item = items->Add();
            item->ItemNum = 100000 + i;
            item->SystemBookCode = "4020";
            item->ItemCode = "C" + std::to_string(item->ItemNum);
            item->ItemName = "商品" + std::to_string(i);
            item->ItemUnit = i % 3 == 0 ? "公斤" : "个";
            item->ItemRegularPrice = 5.8 + i % 97;
            item->ItemLevel2Price = 5.5 + i % 97;
            item->ItemMinPrice = 4.0;
            item->ItemSpec = "500g";
            item->ItemPlace = "海南";
            item->ItemValidPeriod = 180;
            item->ItemNoteInfo = "产地：海南\r\n冷藏 保存";
            auto bars = std::make_unique<model::TItemBarArray>();
            bars->Add()->ItemBarCode = "69" + std::to_string(1000000000 + i);
            item->SetItemBarList(std::move(bars));
        }
        context.AddCache(
            params::cachekey::StoreMatrix, std::make_unique<model::TStoreMatrixArray>(), -1, -1);
        context.AddCache(params::cachekey::BranchItemGrades,
                         std::make_unique<model::TBranchItemGradeArray>(),
                         -1,
                         -1);
        context.AddCache2("FILTER", "POS_ITEM", std::move(items), -1, -1);
        params::TScopedSession scoped(state);
        for (int i = 0; i < kTagBenchItems; ++i) {
            auto tag = std::make_shared<params::TPosItemEx>(params::FindPosItemByNum(100000 + i));
            tag->AddVariable("MapPolicyPromotionDetailSpecialPrice", "4.99");
            tag->AddVariable("MapPolicyPromotionDateRange", "2026-03-01至2026-03-31");
            tag->ItemExtendN(1) = "甲";
            tags.push_back(std::move(tag));
        }
    }

    core::TTkCacheT<model::TROArray> cache;
    services::TNamedCacheContext context{cache};
    benchsupport::TQuietLog log;
    TTagBenchSources sources;
    config::TTenantLists tenants;
    params::TSessionState state{context, log, sources, tenants};
    params::TPosItemExList tags;
};

TTagBenchTill &TagBenchTill()
{
    static TTagBenchTill till;
    return till;
}

void BM_GetVariableValue1000Tags40Names(benchmark::State &state)
{
    TTagBenchTill &till = TagBenchTill();
    params::TScopedSession scoped(till.state);
    const params::TFRPriceTagPrintProcess process("4020", 5);
    const std::vector<std::string> names(std::begin(kTagBenchNames), std::end(kTagBenchNames));
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const auto &tag : till.tags)
            for (const std::string &name : names)
                bytes += process.GetVariableValue(name, *tag).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["values"] = static_cast<double>(till.tags.size() * names.size());
}

//! The floor: the same values, prepared once per tag in a map, looked up and copied.
void BM_PreparedMapLookupBaseline(benchmark::State &state)
{
    TTagBenchTill &till = TagBenchTill();
    params::TScopedSession scoped(till.state);
    const params::TFRPriceTagPrintProcess process("4020", 5);
    const std::vector<std::string> names(std::begin(kTagBenchNames), std::end(kTagBenchNames));
    std::vector<std::unordered_map<std::string, std::string>> prepared;
    for (const auto &tag : till.tags) {
        auto &values = prepared.emplace_back();
        for (const std::string &name : names)
            values.emplace(name, process.GetVariableValue(name, *tag));
    }
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const auto &values : prepared)
            for (const std::string &name : names)
                bytes += std::string(values.find(name)->second).size();
        benchmark::DoNotOptimize(bytes);
    }
}

} // namespace

BENCHMARK(BM_GetVariableValue1000Tags40Names)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreparedMapLookupBaseline)->Unit(benchmark::kMillisecond);
