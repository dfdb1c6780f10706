#include "platform/printing/CupsSpooler.h"

#include "core/Logging.h"

#include <cups/cups.h>
#include <memory>

namespace platform {

namespace {

struct HttpCloser
{
    void operator()(http_t *http) const
    {
        if (http)
            httpClose(http);
    }
};
using Http = std::unique_ptr<http_t, HttpCloser>;

// A connection of our own for a named server; CUPS_HTTP_DEFAULT (null) otherwise.
Http Connect(const std::string &server, bool &failed)
{
    failed = false;
    if (server.empty())
        return nullptr;
    std::string host = server;
    int port = 631;
    if (const auto colon = server.rfind(':'); colon != std::string::npos) {
        host = server.substr(0, colon);
        port = std::atoi(server.c_str() + colon + 1);
    }
    http_t *http = httpConnect2(
        host.c_str(), port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 3000, nullptr);
    failed = http == nullptr;
    return Http(http);
}

} // namespace

CupsSpooler::CupsSpooler(std::string server)
    : m_server(std::move(server))
{}

std::vector<std::string> CupsSpooler::Destinations()
{
    bool failed = false;
    Http http = Connect(m_server, failed);
    std::vector<std::string> names;
    if (failed) {
        core::LogError("无法连接打印服务 " + m_server);
        return names;
    }
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    for (int i = 0; i < count; ++i)
        names.emplace_back(dests[i].name);
    cupsFreeDests(count, dests);
    return names;
}

std::optional<std::string> CupsSpooler::DefaultDestination()
{
    bool failed = false;
    Http http = Connect(m_server, failed);
    if (failed)
        return std::nullopt;
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    std::optional<std::string> name;
    if (cups_dest_t *dest = cupsGetDest(nullptr, nullptr, count, dests))
        name = dest->name;
    cupsFreeDests(count, dests);
    return name;
}

bool CupsSpooler::IsStopped(const std::string &queue)
{
    bool failed = false;
    Http http = Connect(m_server, failed);
    if (failed)
        return false;
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    bool stopped = false;
    if (cups_dest_t *dest = cupsGetDest(queue.c_str(), nullptr, count, dests)) {
        const char *state = cupsGetOption("printer-state", dest->num_options, dest->options);
        stopped = state && std::string_view(state) == "5";
    }
    cupsFreeDests(count, dests);
    return stopped;
}

bool CupsSpooler::PrintRaw(const std::string &queue,
                           const std::string &jobName,
                           std::string_view bytes)
{
    bool failed = false;
    Http http = Connect(m_server, failed);
    if (failed) {
        core::LogError("打印任务失败[" + queue + "]: 无法连接打印服务 " + m_server);
        return false;
    }
    const int job = cupsCreateJob(http.get(), queue.c_str(), jobName.c_str(), 0, nullptr);
    if (job <= 0) {
        core::LogError("打印任务失败[" + queue + "]: " + cupsLastErrorString());
        return false;
    }
    if (cupsStartDocument(http.get(), queue.c_str(), job, jobName.c_str(), CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE
        || cupsWriteRequestData(http.get(), bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE
        || cupsFinishDocument(http.get(), queue.c_str()) != IPP_STATUS_OK) {
        core::LogError("打印任务失败[" + queue + "]: " + cupsLastErrorString());
        cupsCancelJob2(http.get(), queue.c_str(), job, 0);
        return false;
    }
    return true;
}

} // namespace platform
