#include "fakecenter/JsonRpcEndpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/AsciiText.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <httplib.h>
#include <stdexcept>
#include <thread>
#include <zlib.h>

namespace fakecenter {

namespace {

std::string GzipCompress(const std::string &data)
{
    z_stream stream{};
    if (deflateInit2(
            &stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY)
        != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    out.resize(stream.total_out);
    return out;
}

//! A gzip stream of the reply {"result":"<blanks>"} that inflates to `inflated` bytes. A block
//! of a megabyte of blanks is compressed once after a full flush (which restarts the
//! compressor, so its bytes stand for every such block) and repeated; the trailer carries the
//! checksum and length of the whole text. The inflated text is never held.
std::string GzipBombBody(std::size_t inflated)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_RLE) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out;
    std::array<char, 65536> buffer{};
    auto feed = [&](const std::string &text, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
        stream.avail_in = static_cast<uInt>(text.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.data(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0 || stream.avail_in > 0);
    };
    auto crcOf = [](const std::string &text) {
        return crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(text.data()),
                     static_cast<uInt>(text.size()));
    };
    const std::string head = R"({"result":")";
    std::string tail = R"("})";
    const std::string blanks(std::size_t{1} << 20, ' ');
    const std::size_t blocks = (inflated - head.size() - tail.size()) / blanks.size();
    feed(head, Z_FULL_FLUSH);
    uLong crc = crcOf(head);
    if (blocks > 0) {
        const std::size_t start = out.size();
        feed(blanks, Z_FULL_FLUSH);
        const std::string block = out.substr(start);
        const uLong blockCrc = crcOf(blanks);
        crc = crc32_combine(crc, blockCrc, static_cast<z_off_t>(blanks.size()));
        for (std::size_t i = 1; i < blocks; ++i) {
            out += block;
            crc = crc32_combine(crc, blockCrc, static_cast<z_off_t>(blanks.size()));
        }
    }
    tail.insert(0, inflated - head.size() - tail.size() - blocks * blanks.size(), ' ');
    feed(tail, Z_FINISH);
    deflateEnd(&stream);
    crc = crc32_combine(crc, crcOf(tail), static_cast<z_off_t>(tail.size()));
    // the trailer: CRC-32 and length modulo 2^32, little-endian
    const std::uint32_t words[] = {static_cast<std::uint32_t>(crc), static_cast<std::uint32_t>(inflated)};
    for (int w = 0; w < 2; ++w)
        for (int b = 0; b < 4; ++b)
            out[out.size() - 8 + static_cast<std::size_t>(w * 4 + b)] =
                static_cast<char>((words[w] >> (8 * b)) & 0xFF);
    return out;
}

} // namespace

std::string JsonRpcEndpoint::Request::Header(const std::string &name) const
{
    for (const auto &[key, value] : Headers)
        if (core::EqualsNoCase(key, name))
            return value;
    return {};
}

bool JsonRpcEndpoint::Request::HasHeader(const std::string &name) const
{
    for (const auto &header : Headers)
        if (core::EqualsNoCase(header.first, name))
            return true;
    return false;
}

JsonRpcEndpoint::Reply JsonRpcEndpoint::Json(const nlohmann::json &body)
{
    Reply reply;
    reply.Body = body.dump();
    return reply;
}

JsonRpcEndpoint::Reply JsonRpcEndpoint::Result(const nlohmann::json &result)
{
    return Json({{"result", result}, {"id", 1}});
}

JsonRpcEndpoint::Reply JsonRpcEndpoint::Gzip(const nlohmann::json &body,
                                             const std::string &encoding)
{
    Reply reply = Json(body);
    reply.GzipEncoding = encoding;
    return reply;
}

JsonRpcEndpoint::Reply JsonRpcEndpoint::GzipBomb(std::size_t inflatedBytes)
{
    Reply reply;
    reply.Body = GzipBombBody(inflatedBytes);
    reply.Headers.emplace_back("Content-Encoding", "gzip");
    return reply;
}

JsonRpcEndpoint::Reply JsonRpcEndpoint::Html(const std::string &page)
{
    Reply reply;
    reply.Body = page;
    reply.ContentType = "text/html";
    return reply;
}

JsonRpcEndpoint::Reply
JsonRpcEndpoint::ServiceError(int code, const std::string &msg, const std::string &trace)
{
    return Json({{"error", {{"code", code}, {"msg", msg}, {"trace", trace}}}, {"id", 1}});
}

JsonRpcEndpoint::Reply JsonRpcEndpoint::GatewayError(int code, const std::string &message)
{
    return Json({{"code", code}, {"message", message}});
}

JsonRpcEndpoint::Reply JsonRpcEndpoint::WithCookie(Reply reply, const std::string &setCookie)
{
    reply.Headers.emplace_back("Set-Cookie", setCookie);
    return reply;
}

JsonRpcEndpoint::Reply JsonRpcEndpoint::Held(Reply reply)
{
    reply.Hold = true;
    return reply;
}

JsonRpcEndpoint::Reply JsonRpcEndpoint::Empty()
{
    Reply reply;
    reply.Body.clear();
    return reply;
}

JsonRpcEndpoint::Reply JsonRpcEndpoint::HttpError(int status)
{
    Reply reply = Html("<html><body>" + std::to_string(status) + " Server Error</body></html>");
    reply.Status = status;
    return reply;
}

JsonRpcEndpoint::Reply JsonRpcEndpoint::CutBody(Reply reply)
{
    reply.Cut = true;
    return reply;
}

JsonRpcEndpoint::Reply JsonRpcEndpoint::Dropped(Reply reply)
{
    reply.Drop = true;
    return reply;
}

JsonRpcEndpoint::Reply JsonRpcEndpoint::Aborted()
{
    Reply reply;
    reply.Abort = true;
    return reply;
}

JsonRpcEndpoint::Reply JsonRpcEndpoint::Delayed(Reply reply, int milliseconds)
{
    reply.DelayMs = milliseconds;
    return reply;
}

void JsonRpcEndpoint::SetResponder(Responder responder)
{
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

namespace {

int PortOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return -1;
}

// The server library gives a handler no hold of its socket: the request's connection is the
// socket of this process whose two ends carry the request's ports. Shutting it down makes every
// later write of the reply fail, so the client sees the connection end before any byte.
void ShutDownConnectionOf(const httplib::Request &req)
{
    const int last = static_cast<int>(::sysconf(_SC_OPEN_MAX));
    for (int fd = 0; fd < last && fd < 65536; ++fd) {
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localLength = sizeof local;
        socklen_t peerLength = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLength) != 0
            || ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
            continue;
        if (PortOf(local) == req.local_port && PortOf(peer) == req.remote_port) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

} // namespace

JsonRpcEndpoint::JsonRpcEndpoint(FakeCenter &center, const std::vector<std::string> &paths)
    : m_default(Result(nullptr))
{
    for (const std::string &path : paths) {
        center.Post(path, [this](const httplib::Request &req, httplib::Response &res) {
            // Recorded as the client sent them (the center renames Content-Encoding).
            std::vector<std::pair<std::string, std::string>> headers;
            for (const auto &[name, value] : req.headers)
                headers.emplace_back(name == kSentContentEncoding ? "Content-Encoding" : name,
                                     value);
            Reply reply;
            Handle(req.method, req.path, headers, req.body, reply);
            if (reply.DelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.DelayMs));
            if (reply.Abort) {
                ShutDownConnectionOf(req);
                res.status = 500;
                return;
            }
            res.status = reply.Status;
            for (const auto &[name, value] : reply.Headers)
                res.set_header(name, value);
            std::string body = reply.Body;
            if (!reply.GzipEncoding.empty()) {
                res.set_header("Content-Encoding", reply.GzipEncoding);
                body = GzipCompress(body);
            }
            if (reply.Cut)
                body.resize(body.size() / 2);
            if (reply.Drop) {
                // The client is promised the whole body and gets half of it.
                const std::size_t whole = body.size();
                res.set_content_provider(
                    whole,
                    reply.ContentType.c_str(),
                    [part = body.substr(0, whole / 2)](std::size_t offset,
                                                       std::size_t,
                                                       httplib::DataSink &sink) {
                        if (offset == 0 && !part.empty())
                            sink.write(part.data(), part.size());
                        return false;
                    });
                return;
            }
            res.set_content(body, reply.ContentType.c_str());
        });
    }
}

JsonRpcEndpoint::~JsonRpcEndpoint()
{
    Release();
}

void JsonRpcEndpoint::Handle(const std::string &httpMethod,
                             const std::string &path,
                             const std::vector<std::pair<std::string, std::string>> &headers,
                             const std::string &body,
                             Reply &reply)
{
    Request request{httpMethod, path, headers, body, {}, nullptr, {}, std::chrono::system_clock::now()};
    const auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_object() && parsed.contains("method") && parsed["method"].is_string())
        request.RpcMethod = parsed["method"].get<std::string>();
    if (parsed.is_object() && parsed.contains("params")) {
        request.Params = parsed["params"];
        const auto ordered = nlohmann::ordered_json::parse(body, nullptr, false);
        request.ParamsText = ordered["params"].dump();
    }

    std::unique_lock lock(m_mutex);
    m_requests.push_back(request);
    m_arrived.notify_all();
    if (!m_script.empty()) {
        reply = std::move(m_script.front());
        m_script.pop_front();
    } else if (m_responder) {
        // The responder keeps its own state and lock; the endpoint's lock is not held for it.
        Responder responder = m_responder;
        lock.unlock();
        std::optional<Reply> answer = responder(request);
        lock.lock();
        reply = answer ? std::move(*answer) : m_default;
    } else {
        reply = m_default;
    }
    if (reply.Hold) {
        // Bounded, so a forgotten Release cannot hang a test run.
        m_released.wait_for(lock, std::chrono::seconds(30), [this] { return m_release; });
    }
}

void JsonRpcEndpoint::Script(Reply reply)
{
    std::lock_guard lock(m_mutex);
    m_script.push_back(std::move(reply));
}

void JsonRpcEndpoint::SetDefault(Reply reply)
{
    std::lock_guard lock(m_mutex);
    m_default = std::move(reply);
}

void JsonRpcEndpoint::Release()
{
    {
        std::lock_guard lock(m_mutex);
        m_release = true;
    }
    m_released.notify_all();
}

std::vector<JsonRpcEndpoint::Request> JsonRpcEndpoint::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

JsonRpcEndpoint::Request JsonRpcEndpoint::LastRequest() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.empty() ? Request{} : m_requests.back();
}

bool JsonRpcEndpoint::WaitForRequests(std::size_t count) const
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(
        lock, std::chrono::seconds(30), [&] { return m_requests.size() >= count; });
}

std::size_t JsonRpcEndpoint::RequestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

} // namespace fakecenter
