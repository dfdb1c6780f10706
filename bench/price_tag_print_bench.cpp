// Shelf tags print in batches of hundreds: 1,000 tags of the built-in 80 x 40 mm tag prepared
// and drawn to one page picture each through PrintPriceTags (the template read, the QR step,
// every field resolved, the positioned band laid out and drawn), against drawing 1,000 records
// of the same positioned template from plain texts prepared beforehand. The goal: within 1.5x.
#include "OffscreenBenchMain.h"
#include "PriceTagBenchTill.h"
#include "params/pricetags/PriceTagPrintProcess.h"
#include "params/pricetags/PriceTagVariables.h"
#include "reports/engine/BandEngine.h"
#include "reports/engine/PictureExport.h"
#include "reports/engine/TemplateXml.h"
#include "reports/pricetags/PriceTagReport.h"
#include "reports/templates/PrintForm.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using benchsupport::TagBenchTill;
using benchsupport::TTagBenchTill;

constexpr int kTagPrintDpi = 200;

//! The records as plain texts: every field the template names, resolved once beforehand.
class PreparedTagTexts final : public reports::IReportDataSet
{
public:
    explicit PreparedTagTexts(std::vector<std::map<std::string, std::string>> rows)
        : m_rows(std::move(rows))
    {}
    const std::string &Name() const override { return m_name; }
    void First() override { m_at = 0; }
    void Next() override { ++m_at; }
    void Prior() override { --m_at; }
    bool Eof() const override { return m_at >= m_rows.size(); }
    reports::ReportValue Value(const std::string &field) const override
    {
        const auto found = m_rows[m_at].find(field);
        return found == m_rows[m_at].end() ? std::string() : found->second;
    }
    std::vector<std::string> DeclaredFields() const override { return {}; }

private:
    std::string m_name = reports::kPriceTagDataSetName;
    std::vector<std::map<std::string, std::string>> m_rows;
    std::size_t m_at = 0;
};

std::filesystem::path TagBenchFolder()
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() / "till-tag-bench";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void BM_PrintPriceTags1000BuiltIn(benchmark::State &state)
{
    TTagBenchTill &till = TagBenchTill();
    params::TScopedSession scoped(till.state);
    reports::PriceTagEnvironment env;
    env.programDir = TagBenchFolder();
    std::size_t pages = 0;
    env.printOn = [&pages](const reports::PreparedReport &tags, const std::string &) {
        const std::vector<QImage> drawn =
            reports::ReceiptPictureExport(TagBenchFolder()).RenderPages(tags, kTagPrintDpi, true);
        pages += drawn.size();
        return !drawn.empty();
    };
    reports::PriceTagPrinting printing(env);
    const model::TPriceTag format; // no template of its own: the built-in tag
    model::TBarcodePrinterSetting printer;
    printer.PortParam = "价签机";
    params::TFRPriceTagPrintProcess process("4020", 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(printing.PrintPriceTags(&format, process, till.tags, printer));
    state.counters["pages"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kAvgIterations);
}

//! The floor: the same template over texts resolved beforehand, prepared and drawn.
void BM_RenderPreparedTextsBaseline(benchmark::State &state)
{
    TTagBenchTill &till = TagBenchTill();
    params::TScopedSession scoped(till.state);
    std::string reason;
    std::optional<reports::ReportTemplate> tag =
        reports::ReadTillTemplate(reports::ResourceText(":/reports/pricetags/PriceTag.xml"), reason);
    if (!tag) {
        state.SkipWithError(reason.c_str());
        return;
    }
    const params::TFRPriceTagPrintProcess process("4020", 5);
    std::vector<std::map<std::string, std::string>> rows;
    for (const auto &item : till.tags) {
        auto &row = rows.emplace_back();
        for (const char *field : params::DeclaredPriceTagFields())
            row.emplace(field, process.GetVariableValue(field, *item));
    }
    PreparedTagTexts texts(std::move(rows));
    reports::DataSetList sets;
    sets.Add(texts);
    const reports::ReceiptPictureExport exporter(TagBenchFolder());
    std::size_t pages = 0;
    for (auto _ : state) {
        const reports::PreparedReport prepared =
            reports::Prepare(*tag, sets, {}, {}, TagBenchFolder());
        pages += exporter.RenderPages(prepared, kTagPrintDpi, true).size();
    }
    state.counters["pages"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_PrintPriceTags1000BuiltIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPreparedTextsBaseline)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The picture renderer draws text with the fonts of a GUI application; none is shown.
    return benchsupport::RunOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
