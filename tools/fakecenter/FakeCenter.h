// A stand-in for the tenant's central servers: an HTTP server on a loopback
// port that tests (and the demo) start, point the till at, and stop again.
// Endpoints are added by the subsystems that need them; the server itself only
// answers "GET /ping".
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace fakecenter {

//! The request header under which handlers find the Content-Encoding a client sent.
inline constexpr const char *kSentContentEncoding = "X-Sent-Content-Encoding";

class FakeCenter
{
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    FakeCenter();
    ~FakeCenter();
    FakeCenter(const FakeCenter &) = delete;
    FakeCenter &operator=(const FakeCenter &) = delete;

    //! Handlers must be added before Start.
    void Get(const std::string &pattern, Handler handler);
    void Post(const std::string &pattern, Handler handler);

    //! Before Start: answers leave at once (no wait for the client's acknowledgement) and one
    //! connection serves up to 10,000 requests, as a busy central server does; for measuring
    //! a client against the network rather than against the stand-in.
    void SetServerLike();

    //! Binds 127.0.0.1 on the given port (0 = a free one) and serves on a
    //! background thread. Returns the port. Throws std::runtime_error when the
    //! port cannot be bound.
    int Start(int port = 0);
    //! Stops serving and joins the thread; safe to call twice.
    void Stop();

    int Port() const { return m_port; }
    std::string BaseUrl() const;

    //! Serves on the calling thread until Stop is called from elsewhere (the
    //! stand-alone program).
    int RunForeground(int port);

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_loopEnded{false};
    int m_port = 0;
};

} // namespace fakecenter
