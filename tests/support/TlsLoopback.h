// An https server on a loopback port with a certificate for 127.0.0.1 made on the spot (it is
// also its own authority): a client trusts it only when given CaFile(). Every request that
// reached it is kept in its journal, so a test sees what arrived over TLS and what never came.
#pragma once

#include "support/TempDir.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

namespace testsupport {

class TlsLoopback
{
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    TlsLoopback();
    ~TlsLoopback();
    TlsLoopback(const TlsLoopback &) = delete;
    TlsLoopback &operator=(const TlsLoopback &) = delete;

    //! Handlers must be added before Start.
    void Get(const std::string &pattern, Handler handler);
    void Post(const std::string &pattern, Handler handler);

    //! Binds 127.0.0.1 on a free port and serves on a background thread; the port.
    int Start();
    //! Stops serving and joins the thread; safe to call twice.
    void Stop();

    int Port() const { return m_port; }
    //! "https://127.0.0.1:<port>".
    std::string BaseUrl() const;
    //! The certificate in PEM: the trusted authority a client is given.
    const std::string &CaFile() const { return m_certFile; }
    const std::string &KeyFile() const { return m_keyFile; }

    //! "https GET /path" for every request that was answered, in order.
    std::vector<std::string> Journal() const;

private:
    TempDir m_dir;
    std::string m_certFile;
    std::string m_keyFile;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_lock;
    std::vector<std::string> m_journal;
};

} // namespace testsupport
