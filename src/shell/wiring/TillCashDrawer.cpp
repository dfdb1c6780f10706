/*
 * Opens the cash drawer through a dispatcher made at the first opening, because the device module
 * and the spooler may not exist yet when this object is constructed. Later openings reuse the
 * dispatcher, but the drawer brand is read from the session's configuration each time.
 */
#include "shell/wiring/TillCashDrawer.h"

#include "config/PosConfig.h"
#include "devices/drawer_display/CashDrawer.h"
#include "params/session/SessionState.h"
#include "platform/ProcessLauncher.h"
#include "platform/SettingsFile.h"
#include "platform/ports/PortMap.h"
#include "shell/DeviceModule.h"
#include "shell/ShellStartupSteps.h"

#include <stdexcept>

namespace shell {

TTillCashDrawer::TTillCashDrawer(TShellStartupSteps &steps, std::filesystem::path programDir)
    : m_steps(steps)
    , m_programDir(std::move(programDir))
    , m_launcher(std::make_unique<platform::PosixProcessLauncher>(m_programDir))
{}

// Defined here because the header only forward-declares the types its unique pointers delete.
TTillCashDrawer::~TTillCashDrawer() = default;

void TTillCashDrawer::Open()
{
    if (!m_dispatch) {
        TDeviceModule *devices = m_steps.Devices();
        platform::ISpooler *spooler = m_steps.Spooler();
        // Raised before the dispatcher is stored, so a later call looks for the devices again.
        if (devices == nullptr || spooler == nullptr)
            throw std::runtime_error("钱箱设备尚未就绪");
        m_dispatch = std::make_unique<devices::TCashDrawerDispatch>(devices::TCashDrawerDevices{
            devices->Connector(), devices->Libraries(), *spooler, *m_launcher, devices->Jobs(),
            platform::PortMap(platform::SettingsFile::InProgramDir(m_programDir)), m_programDir});
    }
    m_dispatch->OpenCashDrawerByBrand(params::Session().PosConfig()->CashDrawer);
}

} // namespace shell
