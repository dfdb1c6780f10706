// The till's devices for the life of the process: the backend behind each vendor library, the
// libraries bound at program start, the device connector, the weighing dialogs (the till's
// weighing entry while the module lives) and the runner of the one-job worker threads (drawer
// kicks, receipt output, display text). The start-up builds it once, after the
// database pool; the end of the program shuts it down, giving the jobs still running a bounded
// time.
#pragma once

#include "config/AppPaths.h"
#include "devices/connector/DeviceConnector.h"
#include "devices/drawer_display/PoleDisplay.h"
#include "devices/recognition/engines/RecognitionLibraries.h"
#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "devices/weighing/QtWeighingDialogs.h"
#include "platform/Beeper.h"
#include "platform/JobRunner.h"
#include "platform/ProcessLauncher.h"
#include "platform/Sleeper.h"

#include <chrono>
#include <filesystem>
#include <memory>

namespace core {
class IPrompt;
}

namespace shell {

//! How long the end of the program waits for the worker jobs.
inline constexpr std::chrono::milliseconds kJobShutdownBound = std::chrono::seconds(3);

class TDeviceModule
{
public:
    //! Reads the settings file beside the program (the device simulators, the port map, the scale
    //! connector program). The loaders' messages go to `prompt`; null shows none.
    TDeviceModule(const config::AppPaths &paths, core::IPrompt *prompt);
    //! Shuts down when ShutDown has not run.
    ~TDeviceModule();
    TDeviceModule(const TDeviceModule &) = delete;
    TDeviceModule &operator=(const TDeviceModule &) = delete;

    devices::DeviceBackendRegistry &Backends() { return m_backends; }
    devices::VendorLibraryRegistry &Libraries() { return m_libraries; }
    //! The recognition engines behind their libraries.
    devices::recognition::TRecognitionLibraries &Recognition() { return m_recognition; }
    devices::TClientDataModule &Connector() { return m_connector; }
    platform::IJobRunner &Jobs() { return m_jobs; }
    platform::IProcessLauncher &Launcher() { return m_launcher; }
    platform::ISleeper &Sleeper() { return m_sleeper; }
    devices::TQtWeighingDialogs &Weighing() { return m_weighing; }
    //! The till's one pole display (the sale screen's and every checkout's), over the ports of
    //! the settings file, made when first asked.
    devices::TPosDisplay &PoleDisplay();

    //! Takes no more jobs, joins those that end within the bound and logs one ERROR line per
    //! job still running; answers the number left. A second call finds nothing to wait for.
    std::size_t ShutDown(std::chrono::milliseconds bound = kJobShutdownBound);

private:
    devices::DeviceBackendRegistry m_backends;
    platform::PosixProcessLauncher m_launcher;
    platform::RealSleeper m_sleeper;
    devices::VendorLibraryRegistry m_libraries;
    devices::recognition::TRecognitionLibraries m_recognition;
    devices::TClientDataModule m_connector;
    platform::ConsoleBeeper m_beeper;
    devices::TQtWeighingDialogs m_weighing;
    std::filesystem::path m_programDir;
    // Last, so that the jobs end before anything they use goes.
    platform::ThreadJobRunner m_jobs;
    // After the jobs it starts: its jobs carry copies of their texts, never the display.
    std::unique_ptr<devices::TPosDisplay> m_poleDisplay;
};

} // namespace shell
