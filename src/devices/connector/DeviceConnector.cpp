/*
 * Holds the till's links to its serial devices and local scale programs, and decides when each is
 * created, connected or stopped. One socket serves both scale programs, so whichever was
 * configured last is its target. The scale stop commands go out over two different ports: the
 * on-demand serial control or Comm1. Errors while sending commands or writing drawer and stop
 * bytes are logged and not passed on, whereas a failed printer port set-up throws to the caller.
 */
#include "devices/connector/DeviceConnector.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "platform/ports/PortName.h"

namespace devices {

using namespace std::chrono_literals;

TDeviceConnectorOptions
TDeviceConnectorOptions::FromSettings(const std::filesystem::path &programDir,
                                      const platform::SettingsFile &settings)
{
    TDeviceConnectorOptions options;
    options.ProgramDir = programDir;
    // A missing key keeps the default program path.
    if (const auto program = settings.Read("ScaleConnectorProgram"))
        options.ConnectorProgram = *program;
    return options;
}

// --- The receipt printer's serial control ---------------------------------------------------

TReceiptPrinterSerial::TReceiptPrinterSerial(platform::PortMap ports)
    : m_ports(std::move(ports))
{}

TSerialControl &TReceiptPrinterSerial::Control(const config::TPrinter &printer)
{
    // Once a control is kept, the printer argument is no longer looked at, so a changed port or
    // baud rate does not reach it.
    if (m_control)
        return *m_control;
    // The whole number after "COM" is the port: "COM12" is port 12, never port 1.
    const auto port = platform::PortNumber(printer.WinName);
    if (!port || *port <= 0)
        throw core::EInOutError("打印机端口无效: " + printer.WinName);
    // Built in a local and stored only after the port has opened: if a step throws, m_control
    // stays empty, which is what lets the next call start afresh.
    auto control = std::make_unique<TSerialControl>(m_ports);
    control->InBufferSize = 2048;
    control->OutBufferSize = 2048;
    // A baud rate of 9600 gives "9600,n,8,1".
    control->SetSettings(std::to_string(printer.BaudRate) + ",n,8,1");
    control->SetCommPort(*port);
    control->SetRTSEnable(true);
    control->SetPortOpen(true);
    m_control = std::move(control);
    return *m_control;
}

// --- The connector --------------------------------------------------------------------------

TClientDataModule::TClientDataModule(TDeviceConnectorOptions options,
                                     platform::PortMap ports,
                                     platform::IProcessLauncher &launcher,
                                     platform::ISleeper &sleeper)
    : m_options(std::move(options))
    , m_ports(ports)
    , m_launcher(launcher)
    , m_sleeper(sleeper)
    , m_comm1(ports)
    , m_receiptPrinter(ports)
{}

TSerialControl &TClientDataModule::GetMsComm()
{
    if (!m_msComm)
        m_msComm = std::make_unique<TSerialControl>(m_ports);
    return *m_msComm;
}

bool TClientDataModule::ConfigureWeightServiceSocket()
{
    // The weight service shows no window here to look for: it counts as running when it
    // answers on its port.
    if (!CanConnect(m_options.Host, m_options.WeightServicePort, 500ms))
        return false;
    m_socket.Host = m_options.Host;
    m_socket.Port = m_options.WeightServicePort;
    m_socket.ReadTimeout = 2000;
    return true;
}

bool TClientDataModule::ConnectScaleConnector()
{
    m_socket.Host = m_options.Host;
    m_socket.Port = m_options.ConnectorPort;
    // A connector that is already running is used as it is; the program is started only after this
    // attempt fails, which avoids launching a second one.
    if (m_socket.Connect())
        return true;
    const std::filesystem::path program = m_options.ProgramDir / m_options.ConnectorProgram;
    if (!std::filesystem::exists(program)) {
        core::LogInfo("秤连接程序不存在: " + program.string());
        return false;
    }
    // The connector runs in its own folder: with the default path that is the ScaleConnector
    // folder under ProgramDir.
    if (!m_launcher.Start({program, {}, program.parent_path()}))
        return false;
    // The new process needs time to open its port. The wait blocks the calling thread, and there
    // is just one further attempt, whose result is the answer.
    m_sleeper.Sleep(500ms);
    m_socket.Host = m_options.Host;
    m_socket.Port = m_options.ConnectorPort;
    return m_socket.Connect();
}

std::string TClientDataModule::SendScaleCommand(const std::string &command)
{
    // An empty reply is ambiguous for the caller: not connected, a failed send or a scale that
    // sent nothing in time all look the same.
    if (!m_socket.Connected())
        return {};
    try {
        m_socket.Send(command + "\r\n");
        return m_socket.ReceiveWithin(m_options.ScaleReplyWindow);
    } catch (const std::exception &e) {
        core::LogError(std::string("SOCK SendMessage ERROR ") + e.what());
        return {};
    }
}

void TClientDataModule::DisconnectScaleSocket()
{
    m_socket.Disconnect();
}

void TClientDataModule::WriteMsCommOutput(std::string_view bytes)
{
    // Does not create the control, unlike GetMsComm; without an earlier GetMsComm call the bytes
    // are dropped silently.
    if (!m_msComm)
        return;
    try {
        m_msComm->Output(bytes);
    } catch (const std::exception &e) {
        core::LogError(std::string("钱箱打开错误") + e.what());
    }
}

void TClientDataModule::CloseOnMsComm(std::string_view bytes, const char *name, const char *notOpen)
{
    if (!m_msComm)
        return;
    // The control can exist without a port chosen; port number 0 is taken as not opened, and
    // nothing is written.
    if (m_msComm->CommPort() == 0) {
        core::LogInfo(notOpen);
        return;
    }
    // Written twice: a scale that missed the first stop command still gets the second.
    for (int i = 0; i < 2; ++i) {
        // The try sits inside the loop so that an error on the first write does not cancel the
        // second.
        try {
            m_msComm->Output(bytes);
        } catch (const std::exception &e) {
            core::LogError(std::string("关闭") + name + "错误" + e.what());
        }
    }
    core::LogInfo(std::string("系统执行关闭") + name);
}

void TClientDataModule::CloseAcsG310Scale()
{
    CloseOnMsComm("E", "ACSG310", "ACSG310未被开启，系统不执行关闭TSCale");
}

void TClientDataModule::CloseTsScale()
{
    CloseOnMsComm("PAUSE\r\n", "TSCale", "TSCale未被开启，系统不执行关闭TSCale");
}

void TClientDataModule::CloseVivaScale()
{
    // This scale is reached through Comm1, not the serial control, so whether Comm1 is taken
    // decides if there is anything to stop.
    if (!m_comm1.IsTaken()) {
        core::LogInfo("VIVA未被开启，系统不执行关闭VIVA");
        return;
    }
    for (int i = 0; i < 2; ++i) {
        try {
            m_comm1.Write("\x04\x05");
        } catch (const std::exception &e) {
            core::LogError(std::string("关闭VIVA错误") + e.what());
        }
    }
    core::LogInfo("系统执行关闭VIVA");
}

} // namespace devices
