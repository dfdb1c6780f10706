// A serial port on termios, in raw mode, so that printer, drawer and scale bytes pass unchanged.
// Writes are bounded in time; the input can be read all at once, or a reader thread delivers
// what arrives to a receive handler on the user-interface thread through the dispatcher.
// Modem lines (RTS, DTR) are set where the device allows it; a pseudo-terminal does not, which
// is noted at DEBUG level and otherwise ignored.
#pragma once

#include "core/prompt/IDispatcher.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <termios.h>
#include <thread>

namespace platform {

enum class SerialParity { None, Odd, Even };

struct SerialSettings
{
    int BaudRate = 9600; //!< 1200 to 115200
    int DataBits = 8;    //!< 7 or 8
    SerialParity Parity = SerialParity::None;
    int StopBits = 1; //!< 1 or 2
    bool Rts = true;
    bool Dtr = true;

    bool operator==(const SerialSettings &) const = default;
};

//! "9600,n,8,1": speed, parity (n, o, e), data bits, stop bits; nothing when malformed.
std::optional<SerialSettings> ParseSerialSettings(std::string_view text);

//! Puts `tio` in raw mode with the speed, character size, parity and stop bits of `settings`;
//! false for settings a port cannot take. (A pseudo-terminal keeps only the speed and the stop
//! bits of these: the kernel forces 8 bits without parity on it.)
bool MakeRawTermios(const SerialSettings &settings, termios &tio);

//! The first of the settings a port cannot take, in the till's words ("波特率14400",
//! "数据位6", "停止位3"); empty when MakeRawTermios takes them all.
std::string UnusableSerialSetting(const SerialSettings &settings);

class SerialPort
{
public:
    //! Called on the UI thread with the bytes of one read, in the order they arrived.
    using ReceiveHandler = std::function<void(const std::string &bytes)>;

    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    //! Opens the device (never creating it) and sets it up; core::EInOutError when the device
    //! cannot be opened or refuses the settings. An open port is closed first.
    void Open(const std::filesystem::path &device, const SerialSettings &settings);
    //! Sets the open port up with other line settings (nothing when they are its own);
    //! core::EInOutError naming the setting the device refuses, the port keeping its own.
    void Apply(const SerialSettings &settings);
    //! Stops the reader thread (joined) and closes the device; harmless when closed.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    const std::filesystem::path &Device() const { return m_device; }
    const SerialSettings &Settings() const { return m_settings; }

    //! Writes every byte within `timeout`; core::EInOutError when the device refuses or does not
    //! take them in time.
    void Write(std::string_view bytes,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
    //! Every byte waiting in the input now (empty when none).
    std::string ReadAll();
    //! What arrives within `window` (the bytes already waiting included).
    std::string ReadFor(std::chrono::milliseconds window);
    //! Bytes waiting in the input and the output queue.
    int InputCount() const;
    int OutputCount() const;
    //! Drops what waits in the input and the output queue.
    void ClearBuffers();

    //! Best effort; false when the device has no modem lines.
    bool SetRts(bool on);
    bool SetDtr(bool on);

    //! Starts the one reader thread; each read is posted through `dispatcher` to `handler`.
    //! A second call replaces the handler.
    void StartReceiving(core::IDispatcher &dispatcher, ReceiveHandler handler);
    //! Stops and joins the reader thread.
    void StopReceiving();
    bool IsReceiving() const { return m_reader.joinable(); }

private:
    void RequireOpen() const;
    //! Puts the settings onto `fd` (raw, from its `current` termios); empty when taken, else
    //! the refused setting and the system's reason.
    static std::string SetLine(int fd, const termios &current, const SerialSettings &settings);
    static void ReaderLoop(int fd,
                           int stopFd,
                           core::IDispatcher &dispatcher,
                           const std::shared_ptr<ReceiveHandler> &handler);

    int m_fd = -1;
    std::filesystem::path m_device;
    SerialSettings m_settings;
    int m_stopPipe[2] = {-1, -1};
    std::thread m_reader;
    core::IDispatcher *m_dispatcher = nullptr;
    std::shared_ptr<ReceiveHandler> m_handler;
};

} // namespace platform
