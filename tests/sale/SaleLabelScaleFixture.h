// The sale screen with its "下传条码秤" wired to the device module's download: a program folder
// of its own, the family chosen in PosConfig.xml, one simulated scale library, a fixed clock
// that the injected wait advances, and the download flag.
#pragma once

#include "SaleFixture.h"
#include "config/PosConfig.h"
#include "core/AtomicFile.h"
#include "core/Gbk.h"
#include "devices/label_scales/PluDownload.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "support/TempDir.h"

#include <atomic>

namespace sale::testing {

// Prepares a sale model whose scale download runs against a simulated vendor library. The
// constructor points the download environment at members of this fixture, so the prompt, clock,
// flag and library a test inspects are the ones the download uses. A derived fixture may still
// replace parts of that environment, since the model's hook reads it at each call. A test saves
// its scales first, then runs the action and reads the file back.
class SaleLabelScaleTest : public SaleTest
{
protected:
    SaleLabelScaleTest(const std::string &family, const char *libraryFile)
    {
        // The settings are copied, changed and swapped in as a new object; the one held before
        // keeps its family.
        auto pos = std::make_shared<config::TRetailPosConfig>(*state.PosSettings);
        pos->PluConfig.PluProvider = family;
        state.PosSettings = pos;
        Sale().PrefixOfWeightItem = "21";
        backends.Use(libraryFile, library);
        libraries = std::make_unique<devices::VendorLibraryRegistry>(dir.Path(), backends, &prompt);
        download.Prompt = &prompt;
        download.Libraries = libraries.get();
        download.Downloading = &downloading;
        download.Clock = clock;
        download.Wait = [this](std::chrono::milliseconds d) { clock->Advance(d.count()); };
        Model().Env().DownloadScalePlu = [this](const std::string &name, int group) {
            return devices::label_scales::TransScale(download, CachedBranch(5), name, group);
        };
    }

    void Scales(const std::vector<devices::label_scales::TMTPlu> &scales)
    {
        devices::label_scales::TMTPluConfig list(download.Paths, 0);
        list.Scales = scales;
        list.Save();
    }
    std::string ReadGbk(const char *name) const
    {
        // No content gives an empty string, so the test fails at its own expectation.
        return core::GbkToUtf8(core::ReadWholeFile(dir / name).value_or(""));
    }

    // Declared first because download's initializer reads its path.
    testsupport::TempDir dir;
    devices::DeviceBackendRegistry backends;
    std::shared_ptr<devices::SimulatedBackend> library =
        std::make_shared<devices::SimulatedBackend>();
    std::unique_ptr<devices::VendorLibraryRegistry> libraries;
    std::atomic<bool> downloading{false};
    std::shared_ptr<core::FixedClock> clock =
        std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0));
    devices::label_scales::TPluDownloadEnv download{config::AppPaths(dir.Path())};
};

} // namespace sale::testing
