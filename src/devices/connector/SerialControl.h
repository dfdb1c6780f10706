// The two serial components of the device connector, on the platform's serial port:
// - TSerialControl, the serial communications control of the scale and drawer paths and the
//   receipt printer (port number, "9600,n,8,1" settings, RTS, buffer sizes and counts, Output,
//   Input read-all);
// - TComm1Port, the shared scale port "Comm1": named "NULL" while free; a path that lets a vendor
//   library keep the port marks it taken by naming it without opening it; exactly one receive
//   handler at a time.
// Port numbers and names reach a device through the port map.
#pragma once

#include "core/prompt/IDispatcher.h"
#include "platform/ports/PortMap.h"
#include "platform/ports/SerialPort.h"

#include <memory>
#include <string>
#include <string_view>

namespace devices {

class TSerialControl
{
public:
    explicit TSerialControl(platform::PortMap ports);

    //! The port number (COMn); 0 until set. Changing it while open raises.
    int CommPort() const { return m_commPort; }
    void SetCommPort(int port);
    //! "9600,n,8,1"; a malformed text raises core::EInOutError.
    const std::string &Settings() const { return m_settings; }
    void SetSettings(const std::string &settings);
    bool RTSEnable() const { return m_rts; }
    void SetRTSEnable(bool on);
    int InBufferSize = 1024;
    int OutBufferSize = 512;

    bool PortOpen() const { return m_port.IsOpen(); }
    //! Opens or closes the port; core::EInOutError when COMn has no device or refuses.
    void SetPortOpen(bool open);
    int InBufferCount() const { return m_port.InputCount(); }
    int OutBufferCount() const { return m_port.OutputCount(); }
    //! Setting a count to 0 drops what waits, as the control does.
    void ClearInBuffer();
    void ClearOutBuffer();

    //! Writes the bytes; core::EInOutError when the port is closed or refuses them.
    void Output(std::string_view bytes);
    //! Every byte waiting in the input.
    std::string Input();

private:
    platform::PortMap m_ports;
    int m_commPort = 0;
    std::string m_settings = "9600,n,8,1";
    bool m_rts = false;
    platform::SerialPort m_port;
};

class TComm1Port
{
public:
    using ReceiveHandler = platform::SerialPort::ReceiveHandler;
    static constexpr const char *kFree = "NULL";

    explicit TComm1Port(platform::PortMap ports);

    //! The port's name ("COM3"), "NULL" while free.
    const std::string &CommName() const { return m_name; }
    bool IsTaken() const { return m_name != kFree; }
    //! Names the port as taken without opening it (a vendor library keeps it).
    void MarkTaken(const std::string &name);
    //! Opens the named port and delivers what arrives to `handler` on the UI thread; the handler
    //! replaces any earlier one. core::EInOutError when the port cannot be opened (then free).
    void Open(const std::string &name,
              const platform::SerialSettings &settings,
              core::IDispatcher &dispatcher,
              ReceiveHandler handler);
    bool IsOpen() const { return m_port.IsOpen(); }
    //! Makes `handler` the one receive handler of the open port (replacing any); false when the
    //! port is not open (a library keeps it, or it is free).
    bool Attach(core::IDispatcher &dispatcher, ReceiveHandler handler);
    //! The same for a model with its own line settings: the open port takes them first, whoever
    //! opened it; core::EInOutError naming the setting the device refuses.
    bool Attach(const platform::SerialSettings &settings, core::IDispatcher &dispatcher, ReceiveHandler handler);
    //! Leaves the receive event without a handler; the port stays open.
    void Detach();
    //! The line settings of the open port.
    const platform::SerialSettings &Settings() const { return m_port.Settings(); }
    //! Writes to the open port; core::EInOutError when it is not open or refuses.
    void Write(std::string_view bytes);
    //! Closes the port (when open) and frees the name.
    void Close();

private:
    platform::PortMap m_ports;
    std::string m_name = kFree;
    platform::SerialPort m_port;
};

} // namespace devices
