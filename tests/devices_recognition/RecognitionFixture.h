// The recognition engines over simulated libraries in a program folder of their own, with the
// till's session (for the shared counters), the loaders' boxes and the log of one test.
#pragma once

#include "TillFixture.h"
#include "devices/recognition/engines/RecognitionLibraries.h"
#include "devices/recognition/engines/SimulatedSnackDetect.h"
#include "devices/recognition/engines/SimulatedWmAceKG.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "params/session/RecognitionState.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace devices::recognition::testing {

using testsupport::PromptKind;

// Each test gets a fresh folder, fresh simulated libraries and loaders built over them. The folder
// starts without library files, so a test has to call Install before a load can succeed.
class RecognitionTest : public params::testing::TillTest
{
protected:
    RecognitionTest()
    {
        // The recognition state is shared by the whole process, so it is reset here and again in
        // the destructor; otherwise one test's flags and generation would leak into the next.
        params::Recognition().Reset();
        params::Recognition().SetAiEngineGeneration(0);
        backends.Use(platform::recognition::kWmAceKGLibrary, wmAce);
        backends.Use(platform::recognition::kSnackDetectLibrary, snackLib);
        backends.Use(platform::recognition::kIotSdkLibrary, iot);
        registry = std::make_unique<VendorLibraryRegistry>(dir.Path(), backends, &prompt);
        libraries = std::make_unique<TRecognitionLibraries>(dir.Path(), *registry, backends);
        // The engine behind the typed snack calls is put in separately; snackLib only stands
        // behind the loading of the library file.
        libraries->InstallSnackDetect(snack);
    }
    ~RecognitionTest() override
    {
        // A delivery thread may still be inside a callback, so it is joined before the state is
        // reset and the members go.
        snack->JoinDeliveries();
        params::Recognition().Reset();
        params::Recognition().SetAiEngineGeneration(0);
    }

    //! Puts a library file into the program folder.
    void Install(const char *file) { std::ofstream(dir / file) << "MZ"; }
    static std::string Fixture(const char *name)
    {
        return testsupport::InSource(std::string(TEST_DATA_DIR) + "/" + name);
    }
    //! The calls of one entry point.
    std::vector<VendorCall> CallsOf(const std::string &entry) const
    {
        std::vector<VendorCall> found;
        // Only the WmAceKG backend is searched. The matches are copies in call order, so a list
        // taken earlier does not grow with later calls.
        for (const VendorCall &call : wmAce->Calls())
            if (call.entry == entry)
                found.push_back(call);
        return found;
    }

    testsupport::LogCapture logs;
    testsupport::TempDir dir;
    std::shared_ptr<SimulatedBackend> wmAce = std::make_shared<SimulatedBackend>();
    std::shared_ptr<SimulatedBackend> snackLib = std::make_shared<SimulatedBackend>();
    std::shared_ptr<SimulatedBackend> iot = std::make_shared<SimulatedBackend>();
    std::shared_ptr<SimulatedSnackDetect> snack = std::make_shared<SimulatedSnackDetect>();
    // The order of these three matters: registry is built over backends and libraries over
    // registry, and destruction in reverse order takes the users down before what they use.
    DeviceBackendRegistry backends;
    std::unique_ptr<VendorLibraryRegistry> registry;
    std::unique_ptr<TRecognitionLibraries> libraries;
};

} // namespace devices::recognition::testing
