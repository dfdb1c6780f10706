#include "fakecenter/BinaryEndpoint.h"

#include "fakecenter/FakeCenter.h"
#include "model/runtime/ROExceptions.h"

#include <chrono>
#include <exception>
#include <httplib.h>

namespace fakecenter {

BinaryCall::BinaryCall(services::TRORequestHead head, std::string payload, std::size_t valuesAt)
    : m_head(std::move(head))
    , m_request(std::move(payload))
    , m_in(m_request)
    , m_out(m_reply)
{
    m_request.Seek(valuesAt);
}

void BinaryCall::Fail(const model::EROServerException &error)
{
    m_error.Clear();
    model::WriteServerException(m_error, error);
    m_failed = true;
}

void BinaryCall::FailAs(const std::string &className, const std::string &message)
{
    m_error.Clear();
    model::TROStreamSerializer serializer(m_error);
    serializer.WriteUtf8AsGbk(className);
    serializer.WriteUtf8AsGbk(message);
    m_failed = true;
}

BinaryEndpoint::BinaryEndpoint(FakeCenter &center, std::string path)
{
    center.Post(path, [this](const httplib::Request &req, httplib::Response &res) {
        int status = 200;
        std::string body = Serve(req.body, status);
        res.status = status;
        if (status >= 200 && status < 300)
            res.set_content(std::move(body), "application/octet-stream");
    });
}

BinaryEndpoint::~BinaryEndpoint()
{
    ReleaseDelays();
}

std::string BinaryEndpoint::Key(const std::string &service, const std::string &method)
{
    std::string key = service + "." + method;
    for (char &c : key) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

void BinaryEndpoint::On(const std::string &service, const std::string &method, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handlers[Key(service, method)] = std::move(handler);
}

std::vector<BinaryEndpoint::Request> BinaryEndpoint::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void BinaryEndpoint::ReleaseDelays()
{
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
    }
    m_wake.notify_all();
}

std::string BinaryEndpoint::Serve(const std::string &body, int &status)
{
    using services::TROMessageKind;
    services::TROEnvelope envelope;
    services::TRORequestHead head;
    std::size_t valuesAt = 0;
    try {
        envelope = services::DecodeEnvelope(body);
        model::TROBinaryMemoryStream stream(envelope.Payload);
        model::TROStreamSerializer serializer(stream);
        head = services::ReadRequestHead(serializer);
        valuesAt = stream.Position();
    } catch (const std::exception &) {
        status = 400;
        return {};
    }

    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({head, envelope.Compressed, envelope.Payload.size()});
        const auto it = m_handlers.find(Key(head.Interface, head.Method));
        if (it != m_handlers.end())
            handler = it->second;
    }

    BinaryCall call(head, std::move(envelope.Payload), valuesAt);
    if (!handler) {
        call.FailAs("EROServerException", "Unknown method " + head.Interface + "." + head.Method);
    } else {
        try {
            handler(call);
        } catch (const std::exception &e) {
            // A handler that cannot read what the till sent answers like a server would.
            call.FailAs("EROServerException", e.what());
        }
    }

    if (call.m_delayMs > 0) {
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(
            lock, std::chrono::milliseconds(call.m_delayMs), [this] { return m_released; });
    }
    status = call.m_status;
    if (call.m_hasRaw)
        return call.m_raw;
    if (call.m_failed)
        return services::EncodeEnvelope(
            TROMessageKind::Error, call.m_error.Bytes(), call.m_compressReply);
    return services::EncodeEnvelope(
        TROMessageKind::Reply, call.m_reply.Bytes(), call.m_compressReply);
}

} // namespace fakecenter
