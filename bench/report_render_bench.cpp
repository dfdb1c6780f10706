// Rendering a template with a 200-row master data set (three formatted cells a row) to GBK
// text lines, against a hand-written loop that formats the same lines with the core Format and
// converts them to GBK, in the same run.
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

struct Line
{
    std::string name;
    double qty;
    double money;
};

std::vector<Line> MakeLines()
{
    std::vector<Line> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back({"商品名称" + std::to_string(i), 1.5 + i, 12.34 * (i + 1)});
    return lines;
}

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
    const reports::ReportTemplate report = *reports::ReadTillTemplate(kTemplate, reason);
    reports::ListDataSet<Line> set("Lines", lines);
    set.Column("Name", [](const Line &l) { return reports::ReportValue(l.name); })
        .Column("Qty", [](const Line &l) { return reports::ReportValue(l.qty); })
        .Column("Money", [](const Line &l) { return reports::ReportValue(l.money); });
    reports::DataSetList sets;
    sets.Add(set);
    for (auto _ : state) {
        std::vector<std::string> out =
            reports::ReceiptTextExport::GbkLines(reports::Prepare(report, sets, {}, {}));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ReportEngine)->Unit(benchmark::kMicrosecond);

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
            out.push_back(core::Utf8ToGbk(line, core::GbkMode::Lenient));
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_HandWrittenLoop)->Unit(benchmark::kMicrosecond);

} // namespace
