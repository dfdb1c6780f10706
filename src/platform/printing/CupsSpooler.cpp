/*
 * Lists print queues and sends raw jobs through the CUPS client library, which is loaded on first
 * use. Every operation gets its connection from Connect and releases it on return; a null handle
 * stands for the system's default server. Since null can also mean a failed attempt, each caller
 * looks at the separate failed flag before it uses the handle. An unreachable server comes back as
 * an empty list, no value or false rather than as an exception.
 */
#include "platform/printing/CupsSpooler.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "platform/LazyLibrary.h"

#include <cups/cups.h>
#include <memory>

namespace platform {

namespace {

//! The print system's client library, opened at the first print or look at the queues.
struct TCupsLibrary
{
    platform::TLazyLibrary Library{"libcups.so.2"};
    TILL_LAZY_FUNCTION(cupsCancelJob2);
    TILL_LAZY_FUNCTION(cupsCreateJob);
    TILL_LAZY_FUNCTION(cupsFinishDocument);
    TILL_LAZY_FUNCTION(cupsFreeDests);
    TILL_LAZY_FUNCTION(cupsGetDest);
    TILL_LAZY_FUNCTION(cupsGetDests2);
    TILL_LAZY_FUNCTION(cupsGetOption);
    TILL_LAZY_FUNCTION(cupsLastErrorString);
    TILL_LAZY_FUNCTION(cupsStartDocument);
    TILL_LAZY_FUNCTION(cupsWriteRequestData);
    TILL_LAZY_FUNCTION(httpClose);
    TILL_LAZY_FUNCTION(httpConnect2);
};

constexpr auto &Cups = platform::LazyTable<TCupsLibrary>;

struct HttpCloser
{
    void operator()(http_t *http) const
    {
        if (http)
            Cups().httpClose(http);
    }
};
using Http = std::unique_ptr<http_t, HttpCloser>;

// A connection of our own for a named server; CUPS_HTTP_DEFAULT (null) otherwise.
Http Connect(const std::string &server, bool &failed)
{
    // without the print system's library no queue can be reached: each call fails as when the
    // server does not answer
    try {
        // Called for its effect alone: a library that cannot be loaded throws here, in the one
        // place that catches it.
        Cups();
    } catch (const core::Exception &e) {
        core::LogError(e.Text());
        failed = true;
        return nullptr;
    }
    failed = false;
    if (server.empty())
        return nullptr;
    std::string host = server;
    int port = 631;
    // "printhost:8631" gives host "printhost" and port 8631; without a colon the whole text is the
    // host and the port stays 631.
    if (const auto colon = server.rfind(':'); colon != std::string::npos) {
        host = server.substr(0, colon);
        port = std::atoi(server.c_str() + colon + 1);
    }
    // The 1 asks for a blocking connection, and 3000 limits the attempt in milliseconds.
    http_t *http = Cups().httpConnect2(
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
    const int count = Cups().cupsGetDests2(http.get(), &dests);
    // The names are copied because cupsFreeDests releases the array together with its strings.
    for (int i = 0; i < count; ++i)
        names.emplace_back(dests[i].name);
    Cups().cupsFreeDests(count, dests);
    return names;
}

std::optional<std::string> CupsSpooler::DefaultDestination()
{
    bool failed = false;
    Http http = Connect(m_server, failed);
    if (failed)
        return std::nullopt;
    cups_dest_t *dests = nullptr;
    const int count = Cups().cupsGetDests2(http.get(), &dests);
    std::optional<std::string> name;
    // A null name asks for the default queue; null comes back when there is none.
    if (cups_dest_t *dest = Cups().cupsGetDest(nullptr, nullptr, count, dests))
        name = dest->name;
    Cups().cupsFreeDests(count, dests);
    return name;
}

// False also covers an unreachable server, an unknown queue and a missing state, so it does not
// prove that the queue is running.
bool CupsSpooler::IsStopped(const std::string &queue)
{
    bool failed = false;
    Http http = Connect(m_server, failed);
    if (failed)
        return false;
    cups_dest_t *dests = nullptr;
    const int count = Cups().cupsGetDests2(http.get(), &dests);
    bool stopped = false;
    if (cups_dest_t *dest = Cups().cupsGetDest(queue.c_str(), nullptr, count, dests)) {
        const char *state = Cups().cupsGetOption("printer-state", dest->num_options, dest->options);
        stopped = state && std::string_view(state) == "5";
    }
    Cups().cupsFreeDests(count, dests);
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
    const int job = Cups().cupsCreateJob(http.get(), queue.c_str(), jobName.c_str(), 0, nullptr);
    if (job <= 0) {
        core::LogError("打印任务失败[" + queue + "]: " + Cups().cupsLastErrorString());
        return false;
    }
    // The steps short-circuit, so a failed start sends no data. Passing all three means the server
    // accepted the job, not that it has been printed.
    if (Cups().cupsStartDocument(
            http.get(), queue.c_str(), job, jobName.c_str(), CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE
        || Cups().cupsWriteRequestData(http.get(), bytes.data(), bytes.size())
               != HTTP_STATUS_CONTINUE
        || Cups().cupsFinishDocument(http.get(), queue.c_str()) != IPP_STATUS_OK) {
        // Logged before the cancel, which can replace the last error; the cancel is there so that
        // an unfinished job does not stay in the queue.
        core::LogError("打印任务失败[" + queue + "]: " + Cups().cupsLastErrorString());
        Cups().cupsCancelJob2(http.get(), queue.c_str(), job, 0);
        return false;
    }
    return true;
}

} // namespace platform
