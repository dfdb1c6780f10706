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
{
    devices::SetWeighingDialogs(&m_weighing);
    devices::cards::UseCardReaderLibraries(&m_libraries);
}

TDeviceModule::~TDeviceModule()
{
    devices::cards::UseCardReaderLibraries(nullptr);
    if (devices::WeighingDialogs() == &m_weighing)
        devices::SetWeighingDialogs(nullptr);
    ShutDown();
}

std::size_t TDeviceModule::ShutDown(std::chrono::milliseconds bound)
{
    return m_jobs.Shutdown(bound);
}

} // namespace shell
