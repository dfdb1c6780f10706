/*
 * Kicks the cash drawer open by the route its configured port selects. OpenCashDrawerByBrand looks
 * the port up in a fixed table of device-specific openers; without a match, CommandPath parses the
 * trigger text into bytes and sends them to the receipt printer's serial control, a port or a
 * printer queue. Some routes work on the calling thread and others hand a job to the runner, so a
 * return does not mean the drawer has been driven. TPrinterChoice holds the selected queue under a
 * mutex, and the dispatch shares its own instance through Printers().
 */
#include "devices/drawer_display/CashDrawer.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "devices/common/FieldText.h"
#include "platform/ports/DeviceFile.h"
#include "platform/ports/PortName.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>

namespace devices {

namespace {

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

//! Printer drivers that pass raw data on to the printer.
bool PassesRawData(const std::string &name)
{
    // The first three match anywhere in the name, the last two only as the whole name: "POS58"
    // passes, "POS58 (2)" does not. Letter case counts.
    return Contains(name, "RONGTA") || Contains(name, "TARVIK") || Contains(name, "58mm Printer")
           || name == "POS58" || name == "POS80";
}

bool IsLongflyTill(const std::string &systemType)
{
    return systemType == "LONGFLY_C6" || systemType == "LONGFLY";
}

//! The bytes written to a port "as a file": a device, or a printer queue the port is mapped to.
void WritePort(const platform::PortMap &ports, platform::ISpooler &spooler,
               const std::string &command, const std::string &deviceName)
{
    // The port map may point a port name at a printer queue, in which case the bytes go out as a
    // raw job instead of a device write.
    const auto target = ports.Resolve(deviceName);
    if (!target)
        throw core::EInOutError("端口无效: " + deviceName);
    if (target->kind == platform::PortTarget::Kind::PrinterQueue) {
        spooler.PrintRaw(target->path, "test page", command);
        return;
    }
    platform::DeviceFile file(target->path);
    file.Write(command);
}

} // namespace

std::optional<std::string> ParseTriggerCommand(std::string_view text)
{
    std::string bytes;
    for (const std::string &item : SplitFieldText(text)) {
        std::int32_t value = 0;
        // One bad item discards the whole command, so a partly parsed one is never sent.
        if (!core::TryStrToInt(item, value))
            return std::nullopt;
        // "27,112,0" gives the three bytes 1B 70 00. Larger values wrap: 256 becomes 00 and 511
        // becomes FF.
        bytes += static_cast<char>(value & 0xFF);
    }
    return bytes;
}

// --- Printer queues ---------------------------------------------------------------------------

std::optional<std::string> TPrinterChoice::Resolve(const std::string &name)
{
    const std::vector<std::string> queues = m_spooler.Destinations();
    if (std::find(queues.begin(), queues.end(), name) != queues.end())
        return name;
    return m_spooler.DefaultDestination();
}

void TPrinterChoice::SelectWindowsPrinter(const std::string &name)
{
    // The print system is asked before the lock is taken, so a thread calling Current() does not
    // wait for that lookup.
    auto queue = Resolve(name);
    std::lock_guard guard(m_lock);
    m_current = std::move(queue);
}

std::optional<std::string> TPrinterChoice::Current() const
{
    std::lock_guard guard(m_lock);
    return m_current;
}

bool TPrinterChoice::SendRawToPrinter(const std::string &name, std::string_view bytes)
{
    return m_spooler.PrintRaw(name, "test page", bytes);
}

bool TPrinterChoice::TestWindowsPrinter(const std::string &name)
{
    // The test also selects: the queue found becomes the current one, and when neither the name
    // nor a default exists the earlier selection is cleared.
    const auto queue = Resolve(name);
    {
        std::lock_guard guard(m_lock);
        m_current = queue;
    }
    return queue && !m_spooler.IsStopped(*queue);
}

namespace {

//! The printer's pass-through buffer takes 1026 bytes of command; a longer one is cut to that.
void CutToTriggerLimit(std::string &command)
{
    // 1026 bytes pass unchanged; of 1027 the last is dropped and a warning is logged.
    if (command.size() <= kMaxTriggerCommand)
        return;
    core::LogWarn("钱箱指令过长(" + std::to_string(command.size()) + "字节)，截为"
                  + std::to_string(kMaxTriggerCommand) + "字节");
    command.resize(kMaxTriggerCommand);
}

} // namespace

void RunWinPrintTask(platform::ISpooler &spooler, const std::string &command,
                     const std::string &printerName)
{
    std::string bytes = command;
    CutToTriggerLimit(bytes);
    core::LogInfo("开始打开钱箱:" + printerName);
    std::optional<std::string> queue;
    // A raw-data printer must be known to the print system under exactly this name; there is no
    // fallback to the default queue, unlike in the other branch.
    if (PassesRawData(printerName)) {
        const std::vector<std::string> queues = spooler.Destinations();
        if (std::find(queues.begin(), queues.end(), printerName) == queues.end()) {
            core::LogInfo("打开钱箱异常:" + printerName);
            return;
        }
        queue = printerName;
    } else {
        // The pass-through escape of the printer driver has no counterpart here: the same bytes
        // go as one raw job to the named queue, or to the default one.
        TPrinterChoice choice(spooler);
        // This choice is local to the job, so the queue remembered by the dispatch's own
        // TPrinterChoice is left alone.
        choice.SelectWindowsPrinter(printerName);
        queue = choice.Current();
        if (!queue) {
            core::LogInfo("打开钱箱异常:" + printerName);
            return;
        }
    }
    spooler.PrintRaw(*queue, "test page", bytes);
    core::LogInfo("完成打开钱箱:" + printerName);
}

// --- The dispatch -----------------------------------------------------------------------------

struct TCashDrawerDispatch::Row
{
    const char *port;
    // The dispatch comes in as an argument because the table is static and shared by all
    // instances; a row must not hold on to one of them.
    std::function<void(TCashDrawerDispatch &, const config::TCashDrawer &)> open;
};

// Null means that no row has this port, which sends the caller to CommandPath. The returned
// pointer stays valid because the table is static. The openers may use private members since they
// are written inside a member function.
const TCashDrawerDispatch::Row *TCashDrawerDispatch::FindRow(const std::string &port)
{
    using D = TCashDrawerDispatch;
    using C = config::TCashDrawer;
    // Exact keys, letter case included, in this order; the first match wins.
    static const std::array<Row, 17> rows = {{
        {"OPOS2000", [](D &d, const C &c) { d.OpenOpos(c); }},
        {"iSmart",
         [](D &d, const C &) { d.m_devices.Libraries.PosAd("pos_ad_dll.dll").OpenCashDrawerEx(); }},
        {"Star_iSmart",
         [](D &d, const C &) {
             d.m_devices.Libraries.PosAd("pos_ad_freshstar.dll").OpenCashDrawerEx();
         }},
        {"WINTEC_SCALC",
         [](D &d, const C &) {
             d.m_devices.Libraries.PosAd("wintec_pos_ad_dll.dll").OpenCashDrawerEx();
         }},
        {"WINTEC_SCALC_V2",
         [](D &d, const C &) {
             d.m_devices.Libraries.PosAd("wintec_pos_ad_dll_s66.dll").OpenCashDrawerEx();
         }},
        {"TSCALC_L15", [](D &d, const C &) { d.m_devices.Libraries.PosLSeries().OpenCashBox(); }},
        {"BARSIT-15A", [](D &d, const C &) { d.m_devices.Libraries.NksBalance().Open_Cashbox(); }},
        {"BIZERBA",
         [](D &d, const C &) {
             // Caught here so that the log entry carries the device's own text; the handler in
             // OpenCashDrawerByBrand then does not see the exception.
             try {
                 d.m_devices.Libraries.BizOpos().OpenDrawer();
             } catch (const std::exception &e) {
                 core::LogError(std::string("BIZERBA 打开钱箱失败") + e.what());
             }
         }},
        {"BIZERBA_XCA",
         [](D &d, const C &) {
             try {
                 d.m_devices.Libraries.BizOpos().KickoutDrawer();
             } catch (const std::exception &e) {
                 core::LogError(std::string("BIZERBA-XCA 打开钱箱失败") + e.what());
             }
         }},
        {"NAIKESI", [](D &d, const C &) { d.m_devices.Libraries.Naikesi().ScalePort_send(0xE8); }},
        {"TScale",
         [](D &d, const C &) {
             core::LogInfo("发送钱箱指令");
             d.m_devices.Connector.WriteMsCommOutput(core::HexTextToStr("4F 50 45 4E 0D 0A"));
         }},
        {"ELANDA", [](D &d, const C &) { d.RunHelper("openCash.bat"); }},
        {"VANE CREST",
         [](D &d, const C &c) {
             // The trigger text selects a helper program here instead of listing byte values. Any
             // other text, an empty one included, starts Open538DK1.exe.
             if (c.TriggerCommand == "Open538DK2")
                 d.RunHelper("Open538DK2.exe");
             else if (c.TriggerCommand == "OpenS313DK")
                 d.RunHelper("OpenS313DK.exe");
             else
                 d.RunHelper("Open538DK1.exe");
         }},
        {"DIGI_RM5800",
         [](D &d, const C &) {
             d.m_devices.Libraries.PosAd("digi_pos_ad_dll.dll").OpenCashDrawerEx();
         }},
        {"ACS-A280", [](D &d, const C &) { d.m_devices.Libraries.PosSdk().OpenAcsA280Drawer(); }},
        {"DIBAL CS-1000", [](D &d, const C &) { d.m_devices.Connector.SendScaleCommand("#CO#"); }},
        {"CL5000",
         [](D &d, const C &) {
             TCashdrawerLibrary lib = d.m_devices.Libraries.Cashdrawer();
             lib.HSInitCashDrawer(20);
             lib.HSOpenCashDrawer(20);
         }},
    }};
    for (const Row &row : rows)
        if (port == row.port)
            return &row;
    return nullptr;
}

// m_printers is built from the member m_devices, not from the parameter, so m_devices must stay
// declared before it: members are initialised in the order of their declaration.
TCashDrawerDispatch::TCashDrawerDispatch(TCashDrawerDevices devices, SettingsSource settings)
    : m_devices(std::move(devices))
    , m_settings(std::move(settings))
    , m_printers(m_devices.Spooler)
{}

std::shared_ptr<const config::TRetailPosConfig> TCashDrawerDispatch::Settings() const
{
    return m_settings ? m_settings() : config::GetRetailPosConfig();
}

void TCashDrawerDispatch::OpenCashDrawerByBrand(const config::TCashDrawer &drawer)
{
    if (!drawer.Enabled)
        return;
    core::LogInfo("打开钱箱");
    try {
        // The table comes first, so a port listed there never reaches CommandPath, whatever its
        // PrinterDriven flag says.
        if (const Row *row = FindRow(drawer.Port))
            row->open(*this, drawer);
        else
            CommandPath(drawer);
    } catch (const std::exception &e) {
        // The drawer opens in the middle of a settlement: an error here must not stop it.
        core::LogError("打开钱箱失败[" + drawer.Port + "]: " + e.what());
    }
}

void TCashDrawerDispatch::OpenOpos(const config::TCashDrawer &drawer)
{
    // For this route the trigger text is the OPOS device name. It is read only when the control is
    // created, so a changed name takes effect after ReleaseOposControl has destroyed the old
    // control.
    TOposControl &control = m_devices.Libraries.OposCashDrawer();
    if (!control.Exists()) {
        // Opened, claimed and enabled once; later calls reuse the control as it is.
        if (!control.Create()) {
            core::LogError("OPOS钱箱控件不可用: " + drawer.TriggerCommand);
            return;
        }
        control.Open(drawer.TriggerCommand);
        control.ClaimDevice(0);
        control.SetDeviceEnabled(true);
    }
    // The job keeps a reference to the control, not a copy, so the control object has to outlive
    // the job.
    m_devices.Jobs.Start("TOpenDrawerTask", [&control] { control.OpenDrawer(); });
}

void TCashDrawerDispatch::ReleaseOposControl()
{
    TOposControl &control = m_devices.Libraries.OposCashDrawer();
    if (!control.Exists())
        return;
    // The steps undo OpenOpos in reverse order: disable, release the claim, close. The first one
    // that raises skips the rest of them.
    try {
        control.SetDeviceEnabled(false);
        control.ReleaseDevice();
        control.Close();
    } catch (const std::exception &e) {
        core::LogError(std::string("关闭OPOS钱箱控件失败: ") + e.what());
    }
    // Placed after the try block so that it also runs when a step above raised. If the control
    // went on existing, the next OpenOpos would skip its open, claim and enable steps.
    control.Destroy();
}

void TCashDrawerDispatch::RunHelper(const std::string &program)
{
    const std::filesystem::path path = m_devices.ProgramDir / program;
    m_devices.Launcher.Start({path, {}, m_devices.ProgramDir});
}

void TCashDrawerDispatch::CommandPath(const config::TCashDrawer &drawer)
{
    try {
        auto command = ParseTriggerCommand(drawer.TriggerCommand);
        // A text that is not a list of numbers ends here without sending or logging anything.
        if (!command)
            return;
        CutToTriggerLimit(*command);
        const auto settings = Settings();
        const std::string &port = drawer.Port;
        // Must come before the next branch, which takes every COM name. A COM port without
        // PrinterDriven is written to directly there.
        if (platform::IsComName(port) && drawer.PrinterDriven) {
            TReceiptPrinterSerial &printer = m_devices.Connector.ReceiptPrinterSerial();
            // Held until the return below, so another user of the printer that takes the same lock
            // cannot put its output in the middle of the command.
            const auto lock = printer.Lock();
            printer.Control(settings->Printer).Output(*command);
            return;
        }
        if (platform::IsLptName(port) || platform::IsComName(port)) {
            // The job may run after this function has returned, so it owns copies of the port map,
            // the bytes and the port name. The spooler is captured by reference and has to outlive
            // the job.
            m_devices.Jobs.Start("TOpenDrawerTaskV2",
                                 [ports = m_devices.Ports,
                                  &spooler = m_devices.Spooler,
                                  bytes = *command,
                                  port] {
                                     // The job needs its own handler: the try around CommandPath
                                     // covers starting the job, not an exception raised later
                                     // while it runs.
                                     try {
                                         WritePort(ports, spooler, bytes, port);
                                     } catch (const std::exception &e) {
                                         core::LogDebug(std::string("钱箱端口写入失败: ")
                                                        + e.what());
                                     }
                                 });
            return;
        }
        // From here on the port is neither COM nor LPT and is taken as a printer name. On these
        // till models the printing runs as a job, while the two routes below print on the calling
        // thread.
        const bool longfly = IsLongflyTill(settings->SCalc.SystemType);
        if (longfly) {
            m_devices.Jobs.Start("TWinPrintTask",
                                 [&spooler = m_devices.Spooler, bytes = *command, port] {
                                     RunWinPrintTask(spooler, bytes, port);
                                 });
            return;
        }
        // The name is handed to the spooler as it stands, with no check that the queue exists and
        // no default queue in its place.
        if (PassesRawData(port)) {
            m_printers.SendRawToPrinter(port, *command);
            return;
        }
        // This replaces the selection that Printers() exposes, so opening a drawer can change what
        // Current() returns elsewhere. With an unknown name and no default queue nothing is
        // printed.
        m_printers.SelectWindowsPrinter(port);
        if (const auto queue = m_printers.Current())
            m_devices.Spooler.PrintRaw(*queue, "test page", *command);
    } catch (const std::exception &e) {
        // Standard exceptions stop here and are logged at debug level, so the error entry in
        // OpenCashDrawerByBrand is not written for them.
        core::LogDebug(std::string("钱箱指令未发送: ") + e.what());
    }
}

} // namespace devices
