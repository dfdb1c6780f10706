// The iSmart receipt of 100 lines with three "BARCODE" markers on the simulated pos_ad library,
// from PrintISmartReport up to its last call (text export, blocks, the three Code 128 pictures
// through zint, the closing calls), against the text export of the same report alone, in one
// run. The library's call log is started afresh for each receipt, outside the timing.
#include "devices/printing/ReceiptPrintQueue.h"
#include "devices/printing/vendor/PosAdPrintPaths.h"
#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "reports/engine/Report.h"
#include "reports/engine/TemplateXml.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct VendorBenchLine
{
    std::string name;
    double qty = 0;
    double money = 0;
};

//! 100 lines: 94 item lines and three markers, each followed by its barcode value.
std::vector<VendorBenchLine> VendorBenchLines()
{
    std::vector<VendorBenchLine> lines;
    for (int i = 0; i < 94; ++i) {
        lines.push_back({"商品名称" + std::to_string(i), 1.5 + i, 12.34 * (i + 1)});
        if (i % 31 == 30) {
            lines.push_back({"BARCODE", 0, 0});
            lines.push_back({"69012345" + std::to_string(10000 + i), 0, 0});
        }
    }
    return lines;
}

const char *kVendorBenchTemplate = R"(<TillReport version="1"><Page width="58" columns="32"/>
<MasterData dataSet="Lines"><Row>
<Text width="16">[Lines."Name"]</Text><!-- name, quantity, money -->
<Text width="6" align="right" format="0.###">[Lines."Qty"]</Text>
<Text width="*" align="right" format="0.00">[Lines."Money"]</Text>
</Row></MasterData></TillReport>)";

reports::ReportValue VendorBenchNumber(double value)
{
    return value == 0 ? reports::ReportValue(std::string()) : reports::ReportValue(value);
}

struct VendorBenchReceipt
{
    VendorBenchReceipt()
    {
        folder = std::filesystem::temp_directory_path() / "vendor_print_bench";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::string reason;
        report.SetBuiltInTemplate(*reports::ReadTillTemplate(kVendorBenchTemplate, reason));
        set.Column("Name", [](const VendorBenchLine &l) { return reports::ReportValue(l.name); })
            .Column("Qty", [](const VendorBenchLine &l) { return VendorBenchNumber(l.qty); })
            .Column("Money", [](const VendorBenchLine &l) { return VendorBenchNumber(l.money); });
        report.DataSets().Add(set);
        report.SetPictureFolder(folder);
    }
    ~VendorBenchReceipt() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::vector<VendorBenchLine> lines = VendorBenchLines();
    reports::ListDataSet<VendorBenchLine> set{"Lines", lines};
    reports::Report report;
};

//! A simulated pos_ad library with a fresh call log, answering done for pictures.
struct VendorBenchPrinter
{
    explicit VendorBenchPrinter(const std::filesystem::path &folder, devices::ReceiptPrintQueue &queue)
        : libraries(folder, backends, nullptr)
        , devices{libraries, folder, queue, [] { return devices::VendorPrintSettings{}; }, {}}
    {
        backends.Simulator("pos_ad_dll.dll")->Answer("PrintBitmapFile", 240);
    }
    devices::DeviceBackendRegistry backends{true};
    devices::VendorLibraryRegistry libraries;
    devices::VendorPrintDevices devices;
};

void BM_PrintISmartReport(benchmark::State &state)
{
    VendorBenchReceipt receipt;
    devices::ReceiptPrintQueue queue;
    auto printer = std::make_unique<VendorBenchPrinter>(receipt.folder, queue);
    std::size_t calls = 0;
    for (auto _ : state) {
        devices::PrintISmartReport(printer->devices, receipt.report, "按文本方式打印", false);
        state.PauseTiming();
        calls = printer->backends.Simulator("pos_ad_dll.dll")->Calls().size();
        printer = std::make_unique<VendorBenchPrinter>(receipt.folder, queue);
        state.ResumeTiming();
    }
    state.counters["calls"] = static_cast<double>(calls);
}
BENCHMARK(BM_PrintISmartReport)->Unit(benchmark::kMicrosecond);

void BM_ExportTextLinesAlone(benchmark::State &state)
{
    VendorBenchReceipt receipt;
    std::size_t markers = 0;
    for (auto _ : state) {
        std::vector<std::string> out = receipt.report.ExportTextLines(receipt.folder / "pos.txt");
        markers = static_cast<std::size_t>(std::count(out.begin(), out.end(), "BARCODE"));
        benchmark::DoNotOptimize(out);
    }
    state.counters["markers"] = static_cast<double>(markers);
}
BENCHMARK(BM_ExportTextLinesAlone)->Unit(benchmark::kMicrosecond);

} // namespace
