/*
 * Drives a serial device through one descriptor, shared by direct reads and writes and an optional
 * reader thread. Open and Apply check the settings first and then pass them to SetLine, which puts
 * them on the device or names the one it refuses. Reading, writing and Apply throw on a closed
 * port, while the queue counts, the flush and the modem lines quietly do without it. The reader
 * thread polls the device beside a stop pipe and posts each chunk to the dispatcher; Close ends
 * that thread before the descriptor goes away.
 */
#include "platform/ports/SerialPort.h"

#include "core/Exception.h"
#include "core/Logging.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

std::optional<speed_t> SpeedOf(int baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return std::nullopt;
    }
}

std::string Reason()
{
    return std::strerror(errno);
}

bool SetModemLine(int fd, int line, bool on)
{
    const int bits = line;
    // TIOCMBIS and TIOCMBIC change only the bits passed in, so setting RTS leaves DTR as it was.
    if (::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0)
        return true;
    core::LogDebug(std::string("串口不支持调制解调器信号: ") + Reason());
    return false;
}

std::string ParityName(SerialParity parity)
{
    switch (parity) {
    case SerialParity::Odd: return "奇校验";
    case SerialParity::Even: return "偶校验";
    default: return "无校验";
    }
}

} // namespace

std::string SerialPort::SetLine(int fd, const termios &current, const SerialSettings &settings)
{
    termios tio = current;
    MakeRawTermios(settings, tio);
    if (::tcsetattr(fd, TCSANOW, &tio) == 0)
        return {};
    // Kept now, since the probes below overwrite errno.
    const std::string reason = Reason();
    // Refused as a whole: the settings are tried one after the other from the port's own, so
    // that the cashier learns which one the device cannot take.
    termios step = current;
    // Starts at 9600,n,8,1 and takes over one requested value at a time. For 115200,e,7,2 the
    // probes are 115200,n,8,1, then 115200,n,7,1, then 115200,e,7,1, then 115200,e,7,2; the first
    // refusal gives the name.
    SerialSettings tried;
    const auto refuses = [&](const SerialSettings &next) {
        termios probe = step;
        MakeRawTermios(next, probe);
        if (::tcsetattr(fd, TCSANOW, &probe) != 0)
            return true;
        step = probe;
        return false;
    };
    tried.BaudRate = settings.BaudRate;
    std::string named;
    if (refuses(tried))
        named = "波特率" + std::to_string(settings.BaudRate);
    tried.DataBits = settings.DataBits;
    if (named.empty() && refuses(tried))
        named = "数据位" + std::to_string(settings.DataBits);
    tried.Parity = settings.Parity;
    if (named.empty() && refuses(tried))
        named = ParityName(settings.Parity);
    tried.StopBits = settings.StopBits;
    if (named.empty() && refuses(tried))
        named = "停止位" + std::to_string(settings.StopBits);
    // the port goes back to what it had
    ::tcsetattr(fd, TCSANOW, &current);
    // Never empty, even when each single step was accepted: the callers read an empty string as
    // success, so the reason alone still reports the failure.
    return (named.empty() ? std::string() : "不支持" + named + " ") + "(" + reason + ")";
}

std::optional<SerialSettings> ParseSerialSettings(std::string_view text)
{
    std::string parts[4];
    int count = 0;
    std::size_t start = 0;
    while (count < 4) {
        const std::size_t comma = text.find(',', start);
        parts[count++] = std::string(text.substr(start, comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (count != 4 || text.find(',', start) != std::string_view::npos)
        return std::nullopt;
    SerialSettings settings;
    try {
        std::size_t used = 0;
        settings.BaudRate = std::stoi(parts[0], &used);
        // stoi stops quietly at the first character it cannot use, so "8x" would pass as 8 without
        // this comparison.
        if (used != parts[0].size())
            return std::nullopt;
        settings.DataBits = std::stoi(parts[2], &used);
        if (used != parts[2].size())
            return std::nullopt;
        settings.StopBits = std::stoi(parts[3], &used);
        if (used != parts[3].size())
            return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (parts[1] == "n" || parts[1] == "N")
        settings.Parity = SerialParity::None;
    else if (parts[1] == "o" || parts[1] == "O")
        settings.Parity = SerialParity::Odd;
    else if (parts[1] == "e" || parts[1] == "E")
        settings.Parity = SerialParity::Even;
    else
        return std::nullopt;
    // The numbers are not checked against what a port supports: "14400,n,8,1" parses, and Open
    // refuses it later. Rts and Dtr keep their default of true.
    return settings;
}

// Has to accept the same values as MakeRawTermios, because SetLine relies on this check and
// ignores that function's result.
std::string UnusableSerialSetting(const SerialSettings &settings)
{
    if (!SpeedOf(settings.BaudRate))
        return "波特率" + std::to_string(settings.BaudRate);
    if (settings.DataBits != 7 && settings.DataBits != 8)
        return "数据位" + std::to_string(settings.DataBits);
    if (settings.StopBits != 1 && settings.StopBits != 2)
        return "停止位" + std::to_string(settings.StopBits);
    return {};
}

bool MakeRawTermios(const SerialSettings &settings, termios &tio)
{
    // Tested before tio is touched, so a false return leaves the caller's structure as it was.
    const auto speed = SpeedOf(settings.BaudRate);
    if (!speed || (settings.DataBits != 7 && settings.DataBits != 8)
        || (settings.StopBits != 1 && settings.StopBits != 2))
        return false;
    ::cfmakeraw(&tio);
    // Character size is a field of several bits, so it is cleared before CS7 or CS8 is set.
    // Without CRTSCTS the driver leaves RTS to SetRts.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | (settings.DataBits == 7 ? CS7 : CS8);
    if (settings.Parity != SerialParity::None)
        tio.c_cflag |= PARENB | (settings.Parity == SerialParity::Odd ? PARODD : 0);
    if (settings.StopBits == 2)
        tio.c_cflag |= CSTOPB;
    // With software flow control, bytes such as 0x11 and 0x13 would be taken as XON and XOFF
    // instead of passing as data.
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With both at zero a read returns at once with whatever is waiting, which lets ReadAll find
    // the end of the input.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, *speed);
    ::cfsetospeed(&tio, *speed);
    return true;
}

SerialPort::~SerialPort()
{
    Close();
}

void SerialPort::Open(const std::filesystem::path &device, const SerialSettings &settings)
{
    Close();
    if (const std::string unusable = UnusableSerialSetting(settings); !unusable.empty())
        throw core::EInOutError("串口参数无效: " + device.string() + " " + unusable);
    // No O_CREAT: a missing device is an error. O_NONBLOCK only for the open itself, so that a
    // port without carrier does not hang; the writes below wait with poll.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw core::EInOutError("无法打开串口 " + device.string() + ": " + Reason());
    // A port mapped to a plain file (a demo till's pole display) takes the bytes as they are,
    // each write after the last: it has no line settings to make.
    struct stat info{};
    // F_SETFL replaces the status flags, so setting O_APPEND also switches O_NONBLOCK off for a
    // plain file.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        ::fcntl(fd, F_SETFL, O_APPEND);
        m_fd = fd;
        m_device = device;
        m_settings = settings;
        return;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        // close may change errno, so the reason is taken first.
        const std::string reason = Reason();
        ::close(fd);
        throw core::EInOutError("无法设置串口 " + device.string() + ": " + reason);
    }
    if (const std::string refused = SetLine(fd, tio, settings); !refused.empty()) {
        ::close(fd);
        throw core::EInOutError("无法设置串口 " + device.string() + ": " + refused);
    }
    // The members change only after the device took the settings, so IsOpen never reports a half
    // configured port.
    m_fd = fd;
    m_device = device;
    m_settings = settings;
    SetRts(settings.Rts);
    SetDtr(settings.Dtr);
}

void SerialPort::Apply(const SerialSettings &settings)
{
    RequireOpen();
    if (settings == m_settings)
        return;
    if (const std::string unusable = UnusableSerialSetting(settings); !unusable.empty())
        throw core::EInOutError("串口参数无效: " + m_device.string() + " " + unusable);
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0)
        throw core::EInOutError("无法设置串口 " + m_device.string() + ": " + Reason());
    if (const std::string refused = SetLine(m_fd, tio, settings); !refused.empty())
        throw core::EInOutError("无法设置串口 " + m_device.string() + ": " + refused);
    m_settings = settings;
    SetRts(settings.Rts);
    SetDtr(settings.Dtr);
}

void SerialPort::Close()
{
    // The reader polls the device descriptor, and its number could be reused by another open once
    // it is closed, so the thread has to end first.
    StopReceiving();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void SerialPort::RequireOpen() const
{
    if (m_fd < 0)
        throw core::EInOutError("串口未打开");
}

void SerialPort::Write(std::string_view bytes, std::chrono::milliseconds timeout)
{
    RequireOpen();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!bytes.empty()) {
        // A device descriptor is still non-blocking here, so a full output queue answers EAGAIN,
        // and a partial write returns how much it took.
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            throw core::EInOutError("串口写入失败 " + m_device.string() + ": " + Reason());
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            throw core::EInOutError("串口写入超时 " + m_device.string());
        pollfd pfd{m_fd, POLLOUT, 0};
        ::poll(&pfd, 1, static_cast<int>(left.count()));
    }
}

std::string SerialPort::ReadAll()
{
    RequireOpen();
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // No data, end of file and a read error all end here, with the bytes gathered so far
        // returned and no error raised.
        break;
    }
    return out;
}

std::string SerialPort::ReadFor(std::chrono::milliseconds window)
{
    RequireOpen();
    std::string out = ReadAll();
    const auto deadline = std::chrono::steady_clock::now() + window;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd pfd{m_fd, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
            break;
        const std::string more = ReadAll();
        // Readable but without bytes, as after a hangup: leaving here avoids spinning until the
        // deadline.
        if (more.empty())
            break;
        out += more;
    }
    return out;
}

// Zero also stands for a closed port or a device that cannot tell, so it does not prove an empty
// queue; OutputCount answers the same way.
int SerialPort::InputCount() const
{
    int count = 0;
    if (m_fd < 0 || ::ioctl(m_fd, FIONREAD, &count) != 0)
        return 0;
    return count;
}

int SerialPort::OutputCount() const
{
    int count = 0;
    if (m_fd < 0 || ::ioctl(m_fd, TIOCOUTQ, &count) != 0)
        return 0;
    return count;
}

void SerialPort::ClearBuffers()
{
    if (m_fd >= 0)
        ::tcflush(m_fd, TCIOFLUSH);
}

bool SerialPort::SetRts(bool on)
{
    return m_fd >= 0 && SetModemLine(m_fd, TIOCM_RTS, on);
}

bool SerialPort::SetDtr(bool on)
{
    return m_fd >= 0 && SetModemLine(m_fd, TIOCM_DTR, on);
}

void SerialPort::StartReceiving(core::IDispatcher &dispatcher, ReceiveHandler handler)
{
    RequireOpen();
    // The old reader goes before anything it reads is replaced: a reader that has not run yet
    // must never see the next handler half written.
    StopReceiving();
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0)
        throw core::EInOutError("无法启动串口接收: " + Reason());
    m_dispatcher = &dispatcher;
    // A new object for each start: calls already posted for the previous handler keep that one
    // alive and still run it.
    m_handler = std::make_shared<ReceiveHandler>(std::move(handler));
    // The captures are copied on the calling thread and leave out this, so the loop never reads
    // members. The dispatcher is held by pointer and has to outlive the thread.
    m_reader = std::thread([fd = m_fd, stopFd = m_stopPipe[0], dispatcher = m_dispatcher, handler = m_handler] {
        ReaderLoop(fd, stopFd, *dispatcher, handler);
    });
}

void SerialPort::StopReceiving()
{
    // A reader that ended by itself is still joinable, so it is joined and its pipe closed here
    // too.
    if (!m_reader.joinable())
        return;
    const char stop = 1;
    while (::write(m_stopPipe[1], &stop, 1) < 0 && errno == EINTR) {
    }
    // Joining comes before closing the pipe, which the thread may still be polling.
    m_reader.join();
    ::close(m_stopPipe[0]);
    ::close(m_stopPipe[1]);
    m_stopPipe[0] = m_stopPipe[1] = -1;
}

void SerialPort::ReaderLoop(int fd,
                            int stopFd,
                            core::IDispatcher &dispatcher,
                            const std::shared_ptr<ReceiveHandler> &handler)
{
    // Everything the loop needs is its own copy, taken when it started. The handler is shared
    // with every posted call, so a call that runs after the port closed still finds it alive.
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            core::LogError("串口接收失败: " + Reason());
            return;
        }
        // The stop is looked at before the data, so bytes arriving together with it are left
        // unread.
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents & (POLLERR | POLLNVAL))
            return;
        if (fds[0].revents & POLLHUP) {
            // The far end of a pseudo-terminal went away; wait for the stop instead of spinning.
            pollfd stop{stopFd, POLLIN, 0};
            while (::poll(&stop, 1, -1) < 0 && errno == EINTR) {
            }
            return;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            std::string bytes(buffer, static_cast<std::size_t>(n));
            dispatcher.Post([handler, bytes = std::move(bytes)] { (*handler)(bytes); });
        }
    }
}

} // namespace platform
