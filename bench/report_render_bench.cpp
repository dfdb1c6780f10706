// Rendering a template with a 200-row master data set (three formatted cells a row) to GBK
// text lines, against a hand-written loop that formats the same lines with the core Format and
// converts them to GBK, in the same run. And a transfer-out order of 1,000 lines printed to
// text through its report form with a template that sorts the lines by top category, against
// the same order and template without the marker.
#include "BenchSaleSources.h"
#include "QuietLog.h"
#include "config/TenantLists.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/session/SessionState.h"
#include "reports/documents/OrderReports.h"
#include "services/context/NamedCacheContext.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Gbk.h"
#include "reports/engine/BandEngine.h"
#include "reports/engine/TemplateXml.h"
#include "reports/engine/TextExport.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Two pairs of benchmarks, each pair fed by one shared source so that only the way of printing
// differs. In the first pair MakeLines supplies the rows: one side parses a template, binds the
// rows as a data set and exports the prepared report, the other pads and converts each row itself.
// In the second pair PrintTransferOutToText builds a till with its order, then loads, fills,
// prepares and exports a new form in each pass. The caller chooses only whether the template
// carries a marker row. The till must outlive the forms, since they are built on its order and its
// session is the one set for the process.
struct Line
{
    std::string name;
    double qty;
    double money;
};

// Values grow with the index so that the formatted widths vary: row 0 has quantity 1.5 and money
// 12.34, row 199 has 200.5 and 2468.00. Callers build the rows before their timed loop.
std::vector<Line> MakeLines()
{
    std::vector<Line> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back({"商品名称" + std::to_string(i), 1.5 + i, 12.34 * (i + 1)});
    return lines;
}

// The fixed cells take 16 and 6 of the 32 columns, which leaves 10 for the last one. The
// hand-written loop pads to the same 16, 6 and 10, so a width changed here must be changed there
// too.
const char *kTemplate = R"(<TillReport version="1"><Page width="58" columns="32"/>
<MasterData dataSet="Lines"><Row>
<Text width="16">[Lines."Name"]</Text>
<Text width="6" align="right" format="0.###">[Lines."Qty"]</Text>
<Text width="*" align="right" format="0.00">[Lines."Money"]</Text>
</Row></MasterData></TillReport>)";

void BM_ReportEngine(benchmark::State &state)
{
    const std::vector<Line> lines = MakeLines();
    std::string reason;
    // Parsed once before the loop, so reading the XML is not part of the measured time.
    const reports::ReportTemplate report = *reports::ReadTillTemplate(kTemplate, reason);
    reports::ListDataSet<Line> set("Lines", lines);
    // The column names must match the quoted names in the template's expressions, such as
    // [Lines."Qty"]. Numbers go in as numbers, because the format attribute of the cell does the
    // rounding.
    set.Column("Name", [](const Line &l) { return reports::ReportValue(l.name); })
        .Column("Qty", [](const Line &l) { return reports::ReportValue(l.qty); })
        .Column("Money", [](const Line &l) { return reports::ReportValue(l.money); });
    reports::DataSetList sets;
    sets.Add(set);
    for (auto _ : state) {
        // A pass covers both evaluating the template over all the rows and turning the result into
        // GBK lines.
        std::vector<std::string> out =
            reports::ReceiptTextExport::GbkLines(reports::Prepare(report, sets, {}, {}));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ReportEngine)->Unit(benchmark::kMicrosecond);

// Pads to a width counted in GBK columns, not UTF-8 bytes: "1.5" at width 6 gets three spaces in
// front. Text wider than the field is returned whole, because the negative difference is raised to
// 0 before it becomes an unsigned size.
std::string PadLeft(const std::string &text, int width)
{
    const int used = static_cast<int>(core::GbkWidth(text));
    return std::string(static_cast<std::size_t>(std::max(0, width - used)), ' ') + text;
}

void BM_HandWrittenLoop(benchmark::State &state)
{
    const std::vector<Line> lines = MakeLines();
    for (auto _ : state) {
        std::vector<std::string> out;
        out.reserve(lines.size());
        for (const Line &l : lines) {
            std::string name = core::Format("%-16s", l.name);
            std::string line = name + PadLeft(core::FormatFloat("0.###", l.qty), 6)
                               + PadLeft(core::FormatFloat("0.00", l.money), 10);
            // Conversion comes last, after the padding, since the cells are still UTF-8 while the
            // line is put together.
            out.push_back(core::Utf8ToGbk(line, core::GbkMode::Lenient));
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_HandWrittenLoop)->Unit(benchmark::kMicrosecond);

// --- a transfer-out order of 1,000 lines --------------------------------------------------

//! A till whose cache holds 200 items in 20 categories under 4 top categories.
struct TransferOutTill
{
    TransferOutTill()
    {
        session.Book = "1001";
        session.Branch = 7;
        params::SetSession(&session);
        auto items = std::make_unique<model::TPosItemArray>();
        for (int i = 1; i <= 200; ++i) {
            model::TPosItem *item = items->Add();
            item->ItemNum = i;
            item->ItemCode = "I" + std::to_string(i);
            item->ItemName = "商品" + std::to_string(i);
            // The first two characters name the top category and the last two the category below
            // it: item 7 gets "0317", under "03". As i % 20 already fixes i % 4, the items use
            // just 20 different codes.
            item->ItemCategoryCode = "0" + std::to_string(i % 4) + std::to_string(10 + i % 20);
            item->ItemRegularPrice = 3.5;
        }
        // The move hands the array over, so it has to be filled before this call.
        cacheContext.AddCache2("FILTER", "POS_ITEM", std::move(items), -1, -1);
        auto categories = std::make_unique<model::TPosItemCategoryArray>();
        for (int top = 0; top < 4; ++top) {
            model::TPosItemCategory *t = categories->Add();
            t->PosItemCategoryCode = "0" + std::to_string(top);
            t->PosItemCategoryName = "大类" + std::to_string(top);
            // The range 10 to 29 covers each value of 10 + i % 20 above, so every item code finds
            // its category. This makes 80 child categories, of which the items use 20.
            for (int c = 10; c < 30; ++c) {
                model::TPosItemCategory *child = categories->Add();
                child->PosItemCategoryCode = t->PosItemCategoryCode + std::to_string(c);
                child->PosItemCategoryName = "小类" + std::to_string(c);
                child->ParentCategoryCode = t->PosItemCategoryCode;
            }
        }
        cacheContext.AddCache(params::cachekey::PosItemCategories, std::move(categories), -1, -1);
        cacheContext.AddCache(params::cachekey::Storehouses, std::make_unique<model::TStorehouseArray>(), -1, -1);
        for (int i = 0; i < 1000; ++i) {
            model::TOutOrderDetail *line = order.GetOutOrderDetailArray()->Add();
            // 37 shares no factor with 200, so the 1,000 lines visit each item five times in a
            // scattered order: 1, 38, 75 and so on. Each step also moves to the next top category,
            // so neighbouring lines never share one and the sort has real work to do.
            line->ItemNum = 1 + (i * 37) % 200;
            line->OutOrderDetailItemName = "商品" + std::to_string(line->ItemNum);
            line->OutOrderDetailQty = 1 + i % 7;
            // Uses the same 3.5 as the item's regular price, so a quantity of 7 gives 24.5.
            line->OutOrderDetailSubtotal = 3.5 * line->OutOrderDetailQty;
        }
        order.OutOrderFid = "DC-0001";
    }
    // The body runs before the members are destroyed, so the pointer set in the constructor is
    // cleared while the session still exists.
    ~TransferOutTill() { params::SetSession(nullptr); }

    // Declaration order matters: the context is built on the cache, and the session on the
    // context, log, sources and tenants. Members are built from top to bottom and destroyed in
    // reverse.
    services::TNamedCacheContext::TCache cache;
    services::TNamedCacheContext cacheContext{cache};
    benchsupport::TQuietLog log;
    benchsupport::TNoParamSources sources;
    config::TTenantLists tenants;
    params::TSessionState session{cacheContext, log, sources, tenants};
    model::TTransferOutOrder order;
};

// A null marker leaves its title row out altogether; the rest of the template is the same in both
// cases.
std::string TransferOutTemplate(const char *marker)
{
    return std::string(R"(<TillReport version="1"><Page width="80" columns="48"/><ReportTitle>)")
           + "<Row><Text width=\"*\">[frxsrdtstOutOrder.\"OutOrderFid\"]</Text></Row>"
           + (marker ? std::string("<Row><Text width=\"*\">") + marker + "</Text></Row>" : std::string())
           + R"(</ReportTitle><MasterData dataSet="frxsrdtstOutOrderDetail"><Row>
<Text width="*">[frxsrdtstOutOrderDetail."ItemNum"] [frxsrdtstOutOrderDetail."ItemTopCategory"]</Text>
<Text width="8" align="right" format="0.###">[frxsrdtstOutOrderDetail."OutOrderDetailQty"]</Text>
<Text width="10" align="right" format="0.00">[frxsrdtstOutOrderDetail."OutOrderDetailSubtotal"]</Text>
</Row></MasterData></TillReport>)";
}

void PrintTransferOutToText(benchmark::State &state, const char *marker)
{
    TransferOutTill till;
    const std::string text = TransferOutTemplate(marker);
    std::size_t lines = 0;
    for (auto _ : state) {
        // A new form in each pass means that loading the template and filling the data are timed
        // along with preparing and exporting. The till and the template text are made once,
        // outside the loop.
        reports::TransferOutOrderReportForm form(till.order);
        form.GetReport().LoadFromText(text, "调出单报表", "bench");
        form.Fill();
        std::vector<std::string> out = reports::ReceiptTextExport::GbkLines(form.GetReport().Prepare());
        lines = out.size();
        benchmark::DoNotOptimize(out);
    }
    // Reports the line count of the last pass, so the output sizes of the two variants can be
    // compared.
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_TransferOutOrderSortedByTopCategory(benchmark::State &state)
{
    PrintTransferOutToText(state, "SortTopCategory");
}
BENCHMARK(BM_TransferOutOrderSortedByTopCategory)->Unit(benchmark::kMillisecond);

void BM_TransferOutOrderInDocumentOrder(benchmark::State &state)
{
    PrintTransferOutToText(state, nullptr);
}
BENCHMARK(BM_TransferOutOrderInDocumentOrder)->Unit(benchmark::kMillisecond);

} // namespace
