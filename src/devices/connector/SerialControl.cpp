/*
 * Puts two front ends on the platform's serial port, both finding the device path through
 * DeviceOf. TSerialControl gathers port number, line settings and RTS first and applies them when
 * SetPortOpen(true) runs. TComm1Port keeps a name beside its port, so it can count as taken while
 * nothing is open here, and it wraps each receive handler so that exceptions are logged.
 */
#include "devices/connector/SerialControl.h"

#include "core/Exception.h"
#include "core/Logging.h"

#include <exception>

namespace devices {

namespace {

std::filesystem::path DeviceOf(const platform::PortMap &ports, const std::string &name)
{
    // A name that maps to a printer queue is refused like an unknown one, since only a device can
    // be opened as a serial line.
    const auto target = ports.Resolve(name);
    if (!target || target->kind != platform::PortTarget::Kind::Device)
        throw core::EInOutError("端口无效: " + name);
    return target->path;
}

//! The handler as the port's receive event runs it on the UI thread: whatever it raises is
//! logged there, since an exception that left it would end the program in the event loop.
platform::SerialPort::ReceiveHandler GuardedComm1Handler(platform::SerialPort::ReceiveHandler handler)
{
    return [handler = std::move(handler)](const std::string &bytes) {
        try {
            handler(bytes);
        } catch (const std::exception &e) {
            core::LogError(std::string("串口数据处理失败: ") + e.what());
        } catch (...) {
            core::LogError("串口数据处理失败");
        }
    };
}

} // namespace

TSerialControl::TSerialControl(platform::PortMap ports)
    : m_ports(std::move(ports))
{}

void TSerialControl::SetCommPort(int port)
{
    if (m_port.IsOpen())
        throw core::EInOutError("端口已打开");
    m_commPort = port;
}

void TSerialControl::SetSettings(const std::string &settings)
{
    // Checking before storing keeps m_settings parseable, which SetPortOpen relies on when it
    // dereferences the parse result. A rejected text leaves the earlier settings in place.
    if (!platform::ParseSerialSettings(settings))
        throw core::EInOutError("串口参数无效: " + settings);
    m_settings = settings;
}

void TSerialControl::SetRTSEnable(bool on)
{
    // Kept even while the port is closed, because SetPortOpen copies it into the settings it opens
    // with.
    m_rts = on;
    if (m_port.IsOpen())
        m_port.SetRts(on);
}

void TSerialControl::SetPortOpen(bool open)
{
    if (!open) {
        m_port.Close();
        return;
    }
    // Opening an open port changes nothing, so settings stored since then wait for the next close
    // and open.
    if (m_port.IsOpen())
        return;
    if (m_commPort <= 0)
        throw core::EInOutError("端口无效: COM" + std::to_string(m_commPort));
    platform::SerialSettings settings = *platform::ParseSerialSettings(m_settings);
    settings.Rts = m_rts;
    m_port.Open(DeviceOf(m_ports, "COM" + std::to_string(m_commPort)), settings);
}

void TSerialControl::ClearInBuffer()
{
    // The input is emptied by reading it and discarding the result.
    if (m_port.IsOpen())
        m_port.ReadAll();
}

void TSerialControl::ClearOutBuffer()
{
    m_port.ClearBuffers();
}

void TSerialControl::Output(std::string_view bytes)
{
    if (!m_port.IsOpen())
        throw core::EInOutError("端口未打开: COM" + std::to_string(m_commPort));
    m_port.Write(bytes);
}

std::string TSerialControl::Input()
{
    if (!m_port.IsOpen())
        throw core::EInOutError("端口未打开: COM" + std::to_string(m_commPort));
    return m_port.ReadAll();
}

TComm1Port::TComm1Port(platform::PortMap ports)
    : m_ports(std::move(ports))
{}

void TComm1Port::MarkTaken(const std::string &name)
{
    // A port opened here is closed first, so this object does not hold the device while another
    // owner uses the name. An empty name marks the port free.
    m_port.Close();
    m_name = name.empty() ? kFree : name;
}

void TComm1Port::Open(const std::string &name,
                      const platform::SerialSettings &settings,
                      core::IDispatcher &dispatcher,
                      ReceiveHandler handler)
{
    // Close sets the name back to "NULL", and the new name is stored only as the last step, so the
    // port still counts as free when the lookup or the opening raises.
    Close();
    m_port.Open(DeviceOf(m_ports, name), settings);
    m_port.StartReceiving(dispatcher, GuardedComm1Handler(std::move(handler)));
    m_name = name;
}

bool TComm1Port::Attach(core::IDispatcher &dispatcher, ReceiveHandler handler)
{
    if (!m_port.IsOpen())
        return false;
    m_port.StartReceiving(dispatcher, GuardedComm1Handler(std::move(handler)));
    return true;
}

bool TComm1Port::Attach(const platform::SerialSettings &settings, core::IDispatcher &dispatcher,
                        ReceiveHandler handler)
{
    if (!m_port.IsOpen())
        return false;
    // The settings go in before the handler is exchanged: if the device refuses them, this call
    // has not yet replaced the earlier handler.
    m_port.Apply(settings);
    return Attach(dispatcher, std::move(handler));
}

void TComm1Port::Detach()
{
    // The name stays as well, so IsTaken still answers true.
    m_port.StopReceiving();
}

void TComm1Port::Write(std::string_view bytes)
{
    if (!m_port.IsOpen())
        throw core::EInOutError("端口未打开: " + m_name);
    m_port.Write(bytes);
}

void TComm1Port::Close()
{
    m_port.Close();
    m_name = kFree;
}

} // namespace devices
