// The report engine asks every field of every tag while it prepares a print: 1,000 tags x the
// 40 names of the built-in and a typical template, resolved through GetVariableValue, against
// the floor of that work, looking the same 40,000 values up in maps prepared beforehand.
#include "PriceTagBenchTill.h"
#include "params/pricetags/PriceTagPrintProcess.h"

#include <benchmark/benchmark.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using benchsupport::TagBenchTill;
using benchsupport::TTagBenchTill;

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
