/*
 * Serves made-up picture answers over HTTP and keeps a log of what was asked. Each route handler
 * first records its request, then answers, so refused and stalled requests are counted too.
 * Handlers run on the server's threads while the owner reads the log, so one mutex guards it.
 */
#include "fakecenter/PictureFiles.h"

#include <httplib.h>

#include <algorithm>

namespace fakecenter {

namespace {

std::string PictureRequestText(const httplib::Request &req)
{
    std::string query;
    // The parameters come parsed, decoded and sorted by key, so "/pictures/a?w=2&h=1" is recorded
    // as "/pictures/a?h=1&w=2", and "h=" as plain "h".
    for (const auto &[key, value] : req.params)
        query += (query.empty() ? "" : "&") + key + (value.empty() ? "" : "=" + value);
    return query.empty() ? req.path : req.path + "?" + query;
}

} // namespace

void StallAnswer(httplib::Response &res, std::shared_future<void> released)
{
    // The provider runs after this function has returned, hence its own copy of the future.
    res.set_content_provider(1000, "application/octet-stream",
                             [released](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                 // The first call sends 7 of the 1000 announced bytes; the next,
                                 // at offset 7, blocks until release, then returns false to abort
                                 // the transfer.
                                 if (offset == 0)
                                     return sink.write("partial", 7);
                                 released.wait();
                                 return false;
                             });
}

PictureFiles::PictureFiles()
{
    m_center.Get(R"(/pictures/([^/]+))", [this](const httplib::Request &req, httplib::Response &res) {
        Record(PictureRequestText(req));
        res.set_content(PictureBytes(req.matches[1]), "application/octet-stream");
    });
    m_center.Get(R"(/missing/([^/]+))", [this](const httplib::Request &req, httplib::Response &res) {
        Record(PictureRequestText(req));
        res.status = 404;
        res.set_content("not here", "text/plain");
    });
    m_center.Get(R"(/fullonly/([^/]+))", [this](const httplib::Request &req, httplib::Response &res) {
        Record(PictureRequestText(req));
        if (!req.params.empty()) {
            res.status = 404;
            return;
        }
        res.set_content(PictureBytes(req.matches[1]), "application/octet-stream");
    });
    m_center.Get(R"(/stall/([^/]+))", [this](const httplib::Request &req, httplib::Response &res) {
        Record(PictureRequestText(req));
        StallAnswer(res, m_released);
    });
    m_center.Start(0);
}

PictureFiles::~PictureFiles()
{
    // Must precede Stop: a stalled answer occupies a server thread until this promise is
    // fulfilled.
    m_release.set_value();
    m_center.Stop();
}

std::string PictureFiles::Url(const std::string &path) const
{
    return m_center.BaseUrl() + path;
}

std::vector<std::string> PictureFiles::Requests() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

int PictureFiles::RequestsOf(const std::string &path) const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(std::count_if(m_requests.begin(), m_requests.end(), [&](const std::string &r) {
        // For "/pictures/a", "/pictures/a?w=2" counts but "/pictures/ab" does not.
        return r == path || r.rfind(path + "?", 0) == 0;
    }));
}

std::string PictureFiles::RefusedUrl(const std::string &path)
{
    FakeCenter closed;
    closed.Start(0);
    const std::string url = closed.BaseUrl() + path;
    closed.Stop();
    return url;
}

void PictureFiles::Record(const std::string &request)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_requests.push_back(request);
}

} // namespace fakecenter
