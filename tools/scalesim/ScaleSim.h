// What the simulated scales send: the frames of the self-sending serial scales, the line texts
// of the scales the till polls through the port control, and the replies of the scale connector
// (DIBAL) and the local weight service (ACS_L) on a loopback TCP port.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace scalesim {

struct Options
{
    std::string model = "VIVA";
    std::string device;
    double weight = 0;
    bool negative = false;
    bool unstable = false;
    bool overload = false;
    bool underload = false;
    bool net = false;
    int count = 0;
    int interval = 200;
    int tcpPort = -1; //!< >= 0: play the model on 127.0.0.1 at this port (0: any free port)
};

//! What the scale writes on its serial line for one reading; empty for a model it does not know.
std::string Frame(const Options &o);
//! True for the models that answer a "$" instead of sending by themselves.
bool AnswersOnRequest(const Options &o);
//! Writes the reading on `fd` once for every "$" read from it, `o.count` times (0: until the
//! line closes); 0 when done, 1 (perror) when the line fails.
int AnswerRequests(int fd, const Options &o);
//! True for the models played over TCP (DIBAL, ACS_L).
bool IsTcpModel(const Options &o);
//! The reply to one request line (its CR LF removed); empty when the request gets none.
std::string TcpReply(const Options &o, std::string_view request);

//! A TCP scale on 127.0.0.1: one connection at a time, each request line answered by TcpReply.
class TcpScale
{
public:
    explicit TcpScale(Options o);
    ~TcpScale();
    TcpScale(const TcpScale &) = delete;
    TcpScale &operator=(const TcpScale &) = delete;

    //! Listens on the port of the options; the port bound, or -1 (errno set) when that fails.
    int Listen();
    //! Serves until Stop.
    void Serve();
    //! Ends Serve from another thread.
    void Stop();

private:
    void ServeConnection(int fd);
    //! False once Stop was called or polling fails.
    bool WaitReadable(int fd);

    Options m_options;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
};

} // namespace scalesim
