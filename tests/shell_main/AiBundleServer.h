// A resource host on loopback for the engines' bundles: files by path that a test sets and
// changes while it runs (a missing path answers 404), and every path asked for, in order.
#pragma once

#include "core/Digest.h"
#include "fakecenter/FakeCenter.h"

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace shell::testing {

class AiBundleServer
{
public:
    AiBundleServer()
    {
        center.Get("/(.*)", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(m_lock);
            m_asked.push_back(req.path);
            const auto it = m_files.find(req.path);
            if (it == m_files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        center.Start(0);
    }

    void Serve(const std::string &path, std::string body)
    {
        std::lock_guard lock(m_lock);
        m_files[path] = std::move(body);
    }
    void Drop(const std::string &path)
    {
        std::lock_guard lock(m_lock);
        m_files.erase(path);
    }
    std::vector<std::string> Asked() const
    {
        std::lock_guard lock(m_lock);
        return m_asked;
    }
    std::size_t AskedFor(const std::string &path) const
    {
        std::size_t count = 0;
        for (const std::string &asked : Asked())
            count += asked == path ? 1 : 0;
        return count;
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(center.Port()); }
    std::string Url(const std::string &path) const { return "http://" + Host() + path; }

    fakecenter::FakeCenter center;

private:
    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_files;
    std::vector<std::string> m_asked;
};

} // namespace shell::testing
