// The JSON-RPC endpoint of the stand-in central servers: it records every
// request (method, path, headers, body) and answers from a script of replies,
// one per request in order, then the default reply. Replies cover what the
// till must cope with: plain JSON, gzip (labelled "gzip" or otherwise), an HTML
// page, the service and gateway error forms, cookies and a reply that is held
// back until released, an empty body, a body cut in the middle, a connection dropped after part of
// the body and a delayed reply. A responder, when set, answers the requests the script does not.
#pragma once

#include "fakecenter/FakeCenter.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <optional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace fakecenter {

class JsonRpcEndpoint
{
public:
    struct Request
    {
        std::string HttpMethod;
        std::string Path;
        //! Header names as sent; look-ups with Header() ignore case.
        std::vector<std::pair<std::string, std::string>> Headers;
        std::string Body;
        //! The "method" of the body, empty when the body is not JSON.
        std::string RpcMethod;
        //! The "params" of the body (null when absent or not JSON).
        nlohmann::json Params;
        //! The same, compact, with the members in the order they were sent.
        std::string ParamsText;
        std::chrono::system_clock::time_point Time{};

        //! The value of a header (name compared without case), empty when absent.
        std::string Header(const std::string &name) const;
        bool HasHeader(const std::string &name) const;
    };

    struct Reply
    {
        int Status = 200;
        std::string Body;
        std::string ContentType = "application/json-rpc";
        //! When set, the body is gzip-compressed and sent with this Content-Encoding.
        std::string GzipEncoding;
        std::vector<std::pair<std::string, std::string>> Headers;
        //! The reply is held until Release() (or the endpoint stops).
        bool Hold = false;
        //! Only the first half of the body is sent, as a complete reply of that length.
        bool Cut = false;
        //! The full length is announced, half of the body sent, then the connection closed.
        bool Drop = false;
        //! Milliseconds to wait before answering.
        int DelayMs = 0;
        //! The connection is closed before any byte of the reply.
        bool Abort = false;
    };

    static Reply Json(const nlohmann::json &body);
    static Reply Result(const nlohmann::json &result);
    static Reply Gzip(const nlohmann::json &body, const std::string &encoding = "gzip");
    //! A small gzip body (about a thousandth of its inflated size) of {"result":"<blanks>"}
    //! that inflates to inflatedBytes.
    static Reply GzipBomb(std::size_t inflatedBytes);
    static Reply Html(const std::string &page = "<html><body>502 Bad Gateway</body></html>");
    //! {"error":{"code":..,"msg":..,"trace":..},"id":1}
    static Reply ServiceError(int code, const std::string &msg, const std::string &trace);
    //! {"code":..,"message":..}
    static Reply GatewayError(int code, const std::string &message);
    static Reply WithCookie(Reply reply, const std::string &setCookie);
    static Reply Held(Reply reply);
    //! Status 200 with nothing in the body.
    static Reply Empty();
    //! An HTML error page with that status (500, 502).
    static Reply HttpError(int status);
    static Reply CutBody(Reply reply);
    static Reply Dropped(Reply reply);
    static Reply Delayed(Reply reply, int milliseconds);
    //! No reply at all: the connection closed before the status line.
    static Reply Aborted();

    //! Answers a request the script leaves over; none: the default reply.
    using Responder = std::function<std::optional<Reply>(const Request &)>;

    //! Registers POST handlers for the paths on the server (before it starts).
    JsonRpcEndpoint(FakeCenter &center, const std::vector<std::string> &paths);
    ~JsonRpcEndpoint();
    JsonRpcEndpoint(const JsonRpcEndpoint &) = delete;
    JsonRpcEndpoint &operator=(const JsonRpcEndpoint &) = delete;

    //! Appends replies to the script.
    void Script(Reply reply);
    //! The reply when the script is empty ({"result":null,"id":1} at first).
    void SetDefault(Reply reply);
    //! Lets held replies go.
    void Release();
    //! Set before the server starts.
    void SetResponder(Responder responder);

    std::vector<Request> Requests() const;
    Request LastRequest() const;
    std::size_t RequestCount() const;
    //! Waits until at least `count` requests have arrived (at most 30 s); false on time-out.
    bool WaitForRequests(std::size_t count) const;

private:
    void Handle(const std::string &httpMethod,
                const std::string &path,
                const std::vector<std::pair<std::string, std::string>> &headers,
                const std::string &body,
                Reply &reply);

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    mutable std::condition_variable m_arrived;
    bool m_release = false;
    std::deque<Reply> m_script;
    Reply m_default;
    Responder m_responder;
    std::vector<Request> m_requests;
};

} // namespace fakecenter
