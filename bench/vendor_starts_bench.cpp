// What the vendor libraries' program-start rows add to the start, on the simulated libraries:
// the registry as the start makes it (the libraries bound at start), alone and followed by the
// program-start rows of a till that names no vendor device, and of one whose settings name the
// ACS-A280 printer and display and the Star_iSmart scale (three libraries loaded, their files
// beside the program). Each iteration is a fresh registry, as each start is.
#include "config/PosConfig.h"
#include "core/AtomicFile.h"
#include "devices/PrintDeviceStarts.h"
#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibraryRegistry.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

struct VendorStartsFolder
{
    VendorStartsFolder()
    {
        folder = std::filesystem::temp_directory_path() / "vendor_starts_bench";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const char *file : {"POS_SDK.dll", "TPD108DLL.dll", "pos_ad_freshstar.dll"})
            core::WriteFileAtomically(folder / file, "BM");
        context = std::make_shared<config::TDeviceSettingsContext>();
        context->ProgramDir = folder;
    }
    ~VendorStartsFolder() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::shared_ptr<config::TDeviceSettingsContext> context;
};

VendorStartsFolder &Folder()
{
    static VendorStartsFolder folder;
    return folder;
}

//! 0: the registry alone; 1: then the rows of a till without vendor devices; 2: of the ACS-A280
//! printer and display and the Star_iSmart scale.
void BM_ProgramStartRows(benchmark::State &state)
{
    VendorStartsFolder &folder = Folder();
    config::TRetailPosConfig settings(folder.context);
    if (state.range(0) == 2) {
        settings.Printer.WinName = "ACS-A280";
        settings.PoleDisplay.Port = "ACS-A280";
        settings.SCalc.CalcType = "Star_iSmart";
    }
    for (auto _ : state) {
        devices::DeviceBackendRegistry backends(true);
        devices::VendorLibraryRegistry libraries(folder.folder, backends, nullptr);
        if (state.range(0) > 0)
            devices::RunPrintStarts(devices::PrintStartPoint::ProgramStart, libraries, settings);
        benchmark::DoNotOptimize(libraries.Library("POS_SDK.dll").Loaded());
    }
}
BENCHMARK(BM_ProgramStartRows)->Arg(0)->Arg(1)->Arg(2)->ArgName("rows")->Unit(benchmark::kMicrosecond);

} // namespace
