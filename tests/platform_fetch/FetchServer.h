// The file server of the fetch tests: real HTTP on loopback with the answers a fetch must
// survive (a 404, a redirect, a stall, a body cut by a closed connection, a body over the cap)
// and the files a test adds.
#pragma once

#include "fakecenter/FakeCenter.h"
#include "fakecenter/PictureFiles.h"

#include <httplib.h>

#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace fetchtest {

//! Body of "/good".
inline const std::string kGoodBody = "new bytes";
//! Body of "/huge": over the cap the tests give.
inline constexpr std::size_t kHugeBytes = 4096;
inline constexpr long long kTestCap = 1024;

class TFetchServer
{
public:
    explicit TFetchServer(std::map<std::string, std::string> files = {})
    {
        files.emplace("/good", kGoodBody);
        files.emplace("/huge", std::string(kHugeBytes, 'x'));
        for (const auto &[path, body] : files)
            m_center.Get(path, [this, path = path, body = body](const httplib::Request &req, httplib::Response &res) {
                Record(path, req.remote_port);
                res.set_content(body, "application/octet-stream");
            });
        m_center.Get("/missing", [](const httplib::Request &, httplib::Response &res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        m_center.Get("/moved", [this](const httplib::Request &, httplib::Response &res) {
            res.set_redirect(Url("/good"), 302);
        });
        // some bytes, then nothing until the test ends
        m_center.Get("/stall", [this](const httplib::Request &, httplib::Response &res) {
            fakecenter::StallAnswer(res, m_released);
        });
        // ten of the thousand bytes announced, then the connection closes
        m_center.Get("/cut", [](const httplib::Request &, httplib::Response &res) {
            res.set_content_provider(1000, "application/octet-stream",
                                     [](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                         return offset == 0 && sink.write("0123456789", 10);
                                     });
        });
        m_center.Start(0);
    }
    ~TFetchServer()
    {
        m_release.set_value();
        m_center.Stop();
    }
    TFetchServer(const TFetchServer &) = delete;
    TFetchServer &operator=(const TFetchServer &) = delete;

    std::string Url(const std::string &path) const { return m_center.BaseUrl() + path; }
    //! The client ports of the requests of a file, in order.
    std::vector<int> Ports(const std::string &path) const
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_ports.find(path);
        return found == m_ports.end() ? std::vector<int>{} : found->second;
    }

private:
    void Record(const std::string &path, int port)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_ports[path].push_back(port);
    }

    std::promise<void> m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
    mutable std::mutex m_lock;
    std::map<std::string, std::vector<int>> m_ports;
    fakecenter::FakeCenter m_center;
};

//! An address where nothing listens: the port of a server that has stopped.
inline std::string RefusedUrl()
{
    return fakecenter::PictureFiles::RefusedUrl("/good");
}

} // namespace fetchtest
