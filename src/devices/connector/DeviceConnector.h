// The device connector of the till (one per process, created at start-up): the shared scale port
// Comm1, the socket to the local scale programs (the weight service, the scale connector), the
// serial control created on first request, and the receipt printer's serial control. The scale
// paths, the drawer dispatch and the close of the main window use it; everything but the receipt
// printer's control runs on the user-interface thread.
#pragma once

#include "config/PosConfig.h"
#include "devices/connector/ScaleSocket.h"
#include "devices/connector/SerialControl.h"
#include "platform/ProcessLauncher.h"
#include "platform/Sleeper.h"
#include "platform/ports/PortMap.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace devices {

struct TDeviceConnectorOptions
{
    std::filesystem::path ProgramDir;
    //! The scale connector program, relative to the program folder (settings key
    //! "ScaleConnectorProgram").
    std::string ConnectorProgram = "ScaleConnector/ScaleConnector";
    std::string Host = "127.0.0.1";
    int ConnectorPort = 9090;
    int WeightServicePort = 1688;
    //! How long a scale command's reply is gathered: what arrives later waits for the next read.
    std::chrono::milliseconds ScaleReplyWindow{10};

    //! The defaults with the program folder and the settings file's connector program.
    static TDeviceConnectorOptions FromSettings(const std::filesystem::path &programDir,
                                                const platform::SettingsFile &settings);
};

//! The receipt printer's serial control: set up at the first serial print or printer-driven
//! drawer kick, then kept for the process. The drawer and the print jobs take the lock for each
//! use, so their bytes never interleave.
class TReceiptPrinterSerial
{
public:
    explicit TReceiptPrinterSerial(platform::PortMap ports);

    //! Held by the one user of the control.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock(m_lock); }
    //! The lock when nobody holds it now; an unowned lock otherwise.
    std::unique_lock<std::mutex> TryLock() { return std::unique_lock(m_lock, std::try_to_lock); }
    //! With the lock held: the control, set up from the printer section when it does not exist
    //! yet ("<BaudRate>,n,8,1", the port number of WinName, RTS on, buffers 2048, open).
    //! core::EInOutError when WinName names no port or the port cannot be opened; the next call
    //! tries again.
    TSerialControl &Control(const config::TPrinter &printer);
    bool Exists() const { return m_control != nullptr; }

private:
    platform::PortMap m_ports;
    std::mutex m_lock;
    std::unique_ptr<TSerialControl> m_control;
};

class TClientDataModule
{
public:
    TClientDataModule(TDeviceConnectorOptions options,
                      platform::PortMap ports,
                      platform::IProcessLauncher &launcher,
                      platform::ISleeper &sleeper);

    TComm1Port &Comm1() { return m_comm1; }
    TScaleSocket &ClientSocket() { return m_socket; }
    //! The serial control, created on the first call.
    TSerialControl &GetMsComm();
    bool HasMsComm() const { return m_msComm != nullptr; }
    TReceiptPrinterSerial &ReceiptPrinterSerial() { return m_receiptPrinter; }

    //! True when the weight service answers on its port within 500 ms (the connection is closed
    //! again); then the socket is set to it with a read time-out of 2000 ms. Does not connect.
    bool ConfigureWeightServiceSocket();
    //! Connects the socket to the scale connector; when that fails and the connector program
    //! exists, starts it, waits 500 ms and tries once more.
    bool ConnectScaleConnector();
    //! Sends the command as one line (CR LF) and answers what arrives within 10 ms; empty when
    //! not connected (nothing sent) or on an error (logged "SOCK SendMessage ERROR").
    std::string SendScaleCommand(const std::string &command);
    void DisconnectScaleSocket();
    //! Writes to the serial control when it exists; an error logs "钱箱打开错误" and its text.
    void WriteMsCommOutput(std::string_view bytes);

    //! The stop commands of the serial scales, each written twice, for the close of the main
    //! window.
    void CloseAcsG310Scale();
    void CloseTsScale();
    void CloseVivaScale();

private:
    void CloseOnMsComm(std::string_view bytes, const char *name, const char *notOpen);

    TDeviceConnectorOptions m_options;
    platform::PortMap m_ports;
    platform::IProcessLauncher &m_launcher;
    platform::ISleeper &m_sleeper;
    TComm1Port m_comm1;
    TScaleSocket m_socket;
    std::unique_ptr<TSerialControl> m_msComm;
    TReceiptPrinterSerial m_receiptPrinter;
};

} // namespace devices
