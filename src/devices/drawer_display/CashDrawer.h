// Opening the till's cash drawer the way its hardware needs it, chosen by the drawer section's
// Port: an OPOS control, a scale-integrated printer library, a helper program, trigger bytes to
// a serial or parallel port, or a raw job to a printer queue (a drawer wired to a receipt
// printer). The drawer opens after the money has changed hands, so no device error ever reaches
// the caller: every failure is logged and the checkout goes on.
#pragma once

#include "config/PosConfig.h"
#include "devices/connector/DeviceConnector.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "platform/JobRunner.h"
#include "platform/ProcessLauncher.h"
#include "platform/ports/PortMap.h"
#include "platform/printing/ISpooler.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace devices {

//! The longest trigger command a printer takes in one pass; a longer one is cut to it.
inline constexpr std::size_t kMaxTriggerCommand = 1026;

//! The command bytes of a trigger text: items split at commas and blank runs (a comma at the very
//! end adds an empty item), each a decimal number whose low eight bits are one byte. Nothing when
//! an item is not a number.
std::optional<std::string> ParseTriggerCommand(std::string_view text);

//! The printer queues as the drawer and the settings screen choose them. A name that the print
//! system does not know falls back to its default queue; nothing here changes the system's
//! default.
class TPrinterChoice
{
public:
    explicit TPrinterChoice(platform::ISpooler &spooler)
        : m_spooler(spooler)
    {}

    //! Remembers the queue of that name (the default queue when unknown) for the next job.
    void SelectWindowsPrinter(const std::string &name);
    //! The remembered queue; nothing when neither the name nor a default exists.
    std::optional<std::string> Current() const;
    //! One raw job "test page" holding exactly the bytes; false when the queue refused it.
    bool SendRawToPrinter(const std::string &name, std::string_view bytes);
    //! True when the named queue (or, for an unknown name, the default queue) exists and is not
    //! stopped.
    bool TestWindowsPrinter(const std::string &name);

    platform::ISpooler &Spooler() { return m_spooler; }

private:
    std::optional<std::string> Resolve(const std::string &name);

    platform::ISpooler &m_spooler;
    mutable std::mutex m_lock;
    std::optional<std::string> m_current;
};

//! The drawer kick through a printer queue, on a job of its own: logs "开始打开钱箱:" and
//! "完成打开钱箱:" with the printer name, "打开钱箱异常:" when the queue cannot be had.
void RunWinPrintTask(platform::ISpooler &spooler, const std::string &command,
                     const std::string &printerName);

struct TCashDrawerDevices
{
    TClientDataModule &Connector;
    VendorLibraryRegistry &Libraries;
    platform::ISpooler &Spooler;
    platform::IProcessLauncher &Launcher;
    platform::IJobRunner &Jobs;
    platform::PortMap Ports;
    std::filesystem::path ProgramDir;
};

class TCashDrawerDispatch
{
public:
    using SettingsSource = std::function<std::shared_ptr<const config::TRetailPosConfig>()>;

    //! `settings` gives the till model (SCalc SystemType) and the receipt printer section; null
    //! reads the process-wide settings.
    TCashDrawerDispatch(TCashDrawerDevices devices, SettingsSource settings = nullptr);

    void OpenCashDrawerByBrand(const config::TCashDrawer &drawer);
    //! Closes and releases an OPOS drawer control an earlier opening left open (its errors are
    //! ignored), so that the next OPOS opening opens the control anew with its device name.
    void ReleaseOposControl();

    TPrinterChoice &Printers() { return m_printers; }

private:
    struct Row;
    static const Row *FindRow(const std::string &port);
    void OpenOpos(const config::TCashDrawer &drawer);
    void RunHelper(const std::string &program);
    void CommandPath(const config::TCashDrawer &drawer);
    std::shared_ptr<const config::TRetailPosConfig> Settings() const;

    TCashDrawerDevices m_devices;
    SettingsSource m_settings;
    TPrinterChoice m_printers;
};

} // namespace devices
