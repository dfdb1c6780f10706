#include "fakecenter/FakeCenter.h"

#include <chrono>
#include <httplib.h>
#include <stdexcept>

namespace fakecenter {

namespace {
constexpr const char *kHost = "127.0.0.1";
}

FakeCenter::FakeCenter()
    : m_server(std::make_unique<httplib::Server>())
{
    m_server->Get("/ping", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("pong", "text/plain");
    });
    // The till marks its JSON bodies "Content-Encoding: gzip" but sends them plain, as
    // the central servers expect. The stand-in reads them as they come (its HTTP library
    // would refuse them) and keeps the header as sent under kSentContentEncoding.
    m_server->set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
        auto &headers = const_cast<httplib::Request &>(req).headers;
        const auto found = headers.find("Content-Encoding");
        if (found != headers.end()) {
            const std::string sent = found->second;
            headers.erase("Content-Encoding");
            headers.emplace(kSentContentEncoding, sent);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

FakeCenter::~FakeCenter()
{
    Stop();
}

void FakeCenter::SetServerLike()
{
    m_server->set_tcp_nodelay(true);
    m_server->set_keep_alive_max_count(10000);
}

void FakeCenter::Get(const std::string &pattern, Handler handler)
{
    m_server->Get(pattern, std::move(handler));
}

void FakeCenter::Post(const std::string &pattern, Handler handler)
{
    m_server->Post(pattern, std::move(handler));
}

int FakeCenter::Start(int port)
{
    if (m_thread.joinable())
        throw std::runtime_error("fakecenter already started");
    // Binding listens at once, so a client may connect before the thread runs.
    if (port == 0) {
        m_port = m_server->bind_to_any_port(kHost);
    } else if (m_server->bind_to_port(kHost, port)) {
        m_port = port;
    } else {
        m_port = -1;
    }
    if (m_port <= 0)
        throw std::runtime_error("fakecenter cannot bind a loopback port");
    m_loopEnded = false;
    m_thread = std::thread([this] {
        m_server->listen_after_bind();
        m_loopEnded = true; // the loop ended: nothing left to wait for
    });
    // A stop that comes before the server loop runs would be lost and leave
    // the thread serving for ever, so Start returns only once it runs.
    while (!m_server->is_running() && !m_loopEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_port;
}

void FakeCenter::Stop()
{
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

std::string FakeCenter::BaseUrl() const
{
    return std::string("http://") + kHost + ":" + std::to_string(m_port);
}

int FakeCenter::RunForeground(int port)
{
    if (!m_server->bind_to_port(kHost, port))
        throw std::runtime_error("fakecenter cannot bind port " + std::to_string(port));
    m_port = port;
    return m_server->listen_after_bind() ? 0 : 1;
}

} // namespace fakecenter
