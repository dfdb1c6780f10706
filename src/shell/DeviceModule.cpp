/*
 * Builds the till's device objects from the settings file in the program directory and publishes
 * two of them, the weighing dialogs and the card reader libraries, for code that reaches them
 * through process-wide pointers. The destructor withdraws these pointers before it ends the jobs
 * and the members go. The pole display is made at its first use.
 */
#include "shell/DeviceModule.h"

#include "devices/cards/readers/CardLibraries.h"
#include "platform/SettingsFile.h"

namespace shell {

namespace {

platform::SettingsFile Settings(const config::AppPaths &paths)
{
    return platform::SettingsFile::InProgramDir(paths.ProgramDir());
}

} // namespace

TDeviceModule::TDeviceModule(const config::AppPaths &paths, core::IPrompt *prompt)
    : m_backends(devices::cards::CardReaderBackends(
          devices::DeviceBackendRegistry::FromSettings(Settings(paths)), Settings(paths)))
    , m_launcher(paths.ProgramDir())
    , m_libraries(paths.ProgramDir(), m_backends, prompt)
    , m_recognition(paths.ProgramDir(), m_libraries, m_backends)
    , m_connector(devices::TDeviceConnectorOptions::FromSettings(paths.ProgramDir(), Settings(paths)),
                  platform::PortMap(Settings(paths)),
                  m_launcher,
                  m_sleeper)
    , m_weighing({m_connector, m_libraries, m_beeper, m_sleeper}, ui::DialogContext{}, prompt)
    , m_programDir(paths.ProgramDir())
{
    devices::SetWeighingDialogs(&m_weighing);
    devices::cards::UseCardReaderLibraries(&m_libraries);
}

TDeviceModule::~TDeviceModule()
{
    devices::cards::UseCardReaderLibraries(nullptr);
    // The dialogs may have been replaced by another registration since, and that one must stay in
    // place.
    if (devices::WeighingDialogs() == &m_weighing)
        devices::SetWeighingDialogs(nullptr);
    ShutDown();
}

devices::TPosDisplay &TDeviceModule::PoleDisplay()
{
    // The ports are read from the settings file at this first call, not when the module was built.
    if (!m_poleDisplay)
        m_poleDisplay = std::make_unique<devices::TPosDisplay>(devices::TPoleDisplayDevices{
            m_libraries, platform::PortMap(platform::SettingsFile::InProgramDir(m_programDir)), m_jobs, m_sleeper});
    return *m_poleDisplay;
}

std::size_t TDeviceModule::ShutDown(std::chrono::milliseconds bound)
{
    return m_jobs.Shutdown(bound);
}

} // namespace shell
