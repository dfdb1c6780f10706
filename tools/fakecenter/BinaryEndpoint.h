// The binary remote-call endpoint of the fake central server. It speaks the
// till's own codec: a handler per (service, method) reads the request values in
// declaration order and writes the reply values ("Result", then var and out
// values), or answers with a server error, an HTTP status, a compressed or a
// late reply. Every request is recorded so tests can look at what arrived.
#pragma once

#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TROStreamSerializer.h"
#include "services/ro/ROBinCodec.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace model {
class EROServerException;
}

namespace fakecenter {

class FakeCenter;

class BinaryCall
{
public:
    BinaryCall(services::TRORequestHead head, std::string payload, std::size_t valuesAt);

    const services::TRORequestHead &Head() const { return m_head; }
    //! The request values, read in declaration order.
    model::TROStreamSerializer &In() { return m_in; }
    //! The reply values, written in the order the till reads them.
    model::TROStreamSerializer &Out() { return m_out; }

    //! Answers with this server error instead of the reply values.
    void Fail(const model::EROServerException &error);
    //! A server error of any class name, registered on the till or not.
    void FailAs(const std::string &className, const std::string &message);
    //! Answers with this HTTP status and no message.
    void SetStatus(int status) { m_status = status; }
    void SetCompressReply(bool on) { m_compressReply = on; }
    //! Answers only after this long (or when the endpoint goes away).
    void SetDelayMs(int ms) { m_delayMs = ms; }
    //! Answers with these bytes as they are.
    void SetRawReply(std::string bytes)
    {
        m_raw = std::move(bytes);
        m_hasRaw = true;
    }

private:
    friend class BinaryEndpoint;

    services::TRORequestHead m_head;
    model::TROBinaryMemoryStream m_request;
    model::TROStreamSerializer m_in;
    model::TROBinaryMemoryStream m_reply;
    model::TROStreamSerializer m_out;
    model::TROBinaryMemoryStream m_error;
    bool m_failed = false;
    int m_status = 200;
    bool m_compressReply = false;
    int m_delayMs = 0;
    std::string m_raw;
    bool m_hasRaw = false;
};

class BinaryEndpoint
{
public:
    using Handler = std::function<void(BinaryCall &)>;

    struct Request
    {
        services::TRORequestHead Head;
        bool Compressed = false;
        //! The uncompressed payload size.
        std::size_t PayloadSize = 0;
    };

    //! Serves POST <path> on the center (add it before the center starts).
    explicit BinaryEndpoint(FakeCenter &center, std::string path = "/bin");
    ~BinaryEndpoint();
    BinaryEndpoint(const BinaryEndpoint &) = delete;
    BinaryEndpoint &operator=(const BinaryEndpoint &) = delete;

    //! Routes calls of service.method (names compared without case).
    void On(const std::string &service, const std::string &method, Handler handler);
    std::vector<Request> Requests() const;
    //! Wakes every reply that is waiting out its delay.
    void ReleaseDelays();

private:
    std::string Serve(const std::string &body, int &status);
    static std::string Key(const std::string &service, const std::string &method);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    std::map<std::string, Handler> m_handlers;
    std::vector<Request> m_requests;
};

} // namespace fakecenter
