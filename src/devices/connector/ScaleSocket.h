// The TCP client of the device connector: the line connection to a local scale program on this
// machine (the weight service, the scale connector). Plain POSIX sockets, one connection.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace devices {

//! How a socket waits for its peer's bytes. Real time unless a test gives its own, which lets a
//! fixed clock pass instead of waiting.
class ISocketWait
{
public:
    virtual ~ISocketWait() = default;
    //! Waits at most `upTo` for bytes on `fd`; true when some are there.
    virtual bool Readable(int fd, std::chrono::milliseconds upTo) = 0;
    //! The time the deadlines are measured by (from any fixed start).
    virtual std::chrono::milliseconds Now() const = 0;
};

class TScaleSocket
{
public:
    TScaleSocket() = default;
    ~TScaleSocket();
    TScaleSocket(const TScaleSocket &) = delete;
    TScaleSocket &operator=(const TScaleSocket &) = delete;

    std::string Host = "127.0.0.1";
    int Port = 0;
    //! The read time-out of the scale paths that read with it, in milliseconds.
    int ReadTimeout = 0;
    //! How ReadLine waits; null: real time. Not owned.
    ISocketWait *Wait = nullptr;

    //! Connects to Host:Port within `timeout`; false when that fails (an open connection is
    //! closed first).
    bool Connect(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    bool Connected() const { return m_fd >= 0; }
    void Disconnect();
    //! Sends all bytes; core::EInOutError when the connection refuses them.
    void Send(std::string_view bytes);
    //! What arrives within `window`; never raises (a closed connection answers what came).
    std::string ReceiveWithin(std::chrono::milliseconds window);
    //! One line up to its LF (the LF and a CR before it removed) arriving within `timeout`;
    //! core::EInOutError when the connection is closed, fails or the time passes first.
    std::string ReadLine(std::chrono::milliseconds timeout);

private:
    int m_fd = -1;
    //! Bytes after the last line read.
    std::string m_pending;
};

//! True when a connection to host:port succeeds within `timeout` (it is closed again).
bool CanConnect(const std::string &host, int port, std::chrono::milliseconds timeout);

} // namespace devices
