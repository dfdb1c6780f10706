#include "services/jsonrpc/TJsonCaller.h"

#include "core/Exception.h"
#include "core/TDateTime.h"

#include <algorithm>
#include <optional>

namespace services {

namespace {

bool Contains(const std::string &text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

bool InList(const std::vector<std::string> &list, const std::string &code)
{
    return !code.empty() && std::find(list.begin(), list.end(), code) != list.end();
}

// Later rows replace earlier rows of the same name; empty values are not sent.
void PutHeader(std::vector<std::pair<std::string, std::string>> &headers,
               const std::string &name,
               const std::string &value)
{
    auto it = std::find_if(
        headers.begin(), headers.end(), [&](const auto &h) { return h.first == name; });
    if (value.empty()) {
        if (it != headers.end())
            headers.erase(it);
        return;
    }
    if (it != headers.end())
        it->second = value;
    else
        headers.emplace_back(name, value);
}

std::string ReadTextMember(const TJsonValue &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    return it->dump();
}

} // namespace

std::string TJsonCallerSettings::Url() const
{
    const int defaultPort = UseHttps ? 443 : 80;
    std::string url = UseHttps ? "https://" : "http://";
    url += Host;
    if (Port != defaultPort)
        url += ":" + std::to_string(Port);
    return url + Path;
}

std::string TJsonRpcIdentity::CurrentBookCode() const
{
    std::lock_guard lock(m_mutex);
    return m_bookCode;
}

void TJsonRpcIdentity::SetCurrentBookCode(std::string code)
{
    std::lock_guard lock(m_mutex);
    m_bookCode = std::move(code);
}

std::string TJsonRpcIdentity::SignSecret() const
{
    std::lock_guard lock(m_mutex);
    return m_signSecret;
}

void TJsonRpcIdentity::SetSignSecret(std::string secret)
{
    std::lock_guard lock(m_mutex);
    m_signSecret = std::move(secret);
}

std::string TJsonRpcIdentity::LastBadReply() const
{
    std::lock_guard lock(m_mutex);
    return m_lastBadReply;
}

void TJsonRpcIdentity::SetLastBadReply(std::string text)
{
    std::lock_guard lock(m_mutex);
    m_lastBadReply = std::move(text);
}

TJsonRpcSigningConfig TJsonRpcIdentity::SigningConfig() const
{
    std::lock_guard lock(m_mutex);
    return m_config;
}

void TJsonRpcIdentity::SetSigningConfig(TJsonRpcSigningConfig config)
{
    std::lock_guard lock(m_mutex);
    m_config = std::move(config);
}

const std::shared_ptr<TJsonRpcIdentity> &JsonRpcIdentity()
{
    static const auto identity = std::make_shared<TJsonRpcIdentity>();
    return identity;
}

TJsonCaller::TJsonCaller()
    : TJsonCaller(JsonRpcIdentity())
{}

TJsonCaller::TJsonCaller(std::shared_ptr<TJsonRpcIdentity> identity)
    : m_identity(std::move(identity))
    , m_clock(std::make_shared<core::SystemClock>())
    , m_nonce(NewNonce)
{}

TJsonCallerSettings TJsonCaller::Settings() const
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

void TJsonCaller::Update(const std::function<void(TJsonCallerSettings &)> &change)
{
    std::lock_guard lock(m_mutex);
    change(m_settings);
}

int TJsonCaller::ReadTimeout() const
{
    std::lock_guard lock(m_mutex);
    return m_settings.ReadTimeout;
}

void TJsonCaller::SetReadTimeout(int milliseconds)
{
    std::lock_guard lock(m_mutex);
    m_settings.ReadTimeout = milliseconds;
}

void TJsonCaller::SetPosToken(std::string token)
{
    std::lock_guard lock(m_mutex);
    m_settings.PosToken = std::move(token);
}

void TJsonCaller::SetClock(std::shared_ptr<const core::IClock> clock)
{
    std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
}

void TJsonCaller::SetNonceSource(std::function<std::string()> source)
{
    std::lock_guard lock(m_mutex);
    m_nonce = std::move(source);
}

void TJsonCaller::Call(IJsonRpcFunction &request, std::shared_ptr<IJsonRpcResult> &result)
{
    result = Call(request, Settings()).Result;
}

void TJsonCaller::Call(IJsonRpcFunction &request,
                       int /*cacheAge*/,
                       std::shared_ptr<IJsonRpcResult> &result)
{
    // Replies are never taken from a cache: every call goes to the server.
    Call(request, result);
}

TJsonCaller::TSignedHeaders TJsonCaller::BuildHeaders(const TJsonCallerSettings &s,
                                                      const std::string &body) const
{
    const TJsonRpcSigningConfig config = m_identity->SigningConfig();
    std::shared_ptr<const core::IClock> clock;
    std::function<std::string()> nonceSource;
    {
        std::lock_guard lock(m_mutex);
        clock = m_clock;
        nonceSource = m_nonce;
    }

    TSignedHeaders out;
    auto &h = out.Headers;
    PutHeader(h, "Accept", "application/json-rpc");
    const bool jsonType =
        s.JsonContentType || (!config.TestHost.empty() && s.Host == config.TestHost);
    PutHeader(h, "Content-Type", jsonType ? "application/json" : "application/json-rpc");
    PutHeader(h, "Connection", "Keep-Alive");
    PutHeader(h, "Accept-Encoding", "gzip");
    if (s.GzipRequest)
        PutHeader(h, "Content-Encoding", "gzip");
    PutHeader(h, "Book-Code", s.BookCode);
    PutHeader(h, "x-book-code", s.BookCode);

    std::string timestamp = s.Timestamp;
    std::string nonce = s.Nonce;
    std::string signature = s.Signature;
    if (s.Timestamp.empty() && s.Nonce.empty()) {
        const std::string bookCode = m_identity->CurrentBookCode();
        const std::string secret = m_identity->SignSecret();
        if (!bookCode.empty() && !secret.empty()) {
            timestamp = TimestampMillis(*clock);
            nonce = nonceSource();
            signature =
                Md5Hex((s.BookCode.empty() ? bookCode : s.BookCode) + timestamp + nonce + secret);
        }
    }
    PutHeader(h, "x-timestamp", timestamp);
    PutHeader(h, "x-nonce", nonce);
    PutHeader(h, "x-signature", signature);
    PutHeader(h, "Pos-Token", s.PosToken);
    PutHeader(h, "x-client-trace-id", s.TraceId);

    if (Contains(s.Path, "/glacierQzqzCard/JSON-RPC"))
        PutHeader(h, "x-payment", "qzqz-card");
    if (Contains(s.Path, "/glacierV3Pos/JSON-RPC")) {
        if (InList(config.PaymentListA, s.BookCode))
            PutHeader(h, "x-payment", "QelIntegrateCard");
        if (InList(config.PaymentListB, s.BookCode))
            PutHeader(h, "x-payment", "RwCard");
        if (InList(config.PaymentListC, s.BookCode))
            PutHeader(h, "x-payment", "PqvnxCard");
        if (s.JsonContentType)
            PutHeader(h, "x-payment", "QELXCard");
    }
    if (s.NewMode) {
        if (Contains(s.Path, "cobalt-server-v2/onlineorder/rpc"))
            PutHeader(h, "x-app-name", "POS");
        PutHeader(h, "x-jsonrpcmode", "1");
        PutHeader(h, "x-environment", s.Environment);
        const std::string &key = m_identity->TestServerMode ? config.PosSignatureKeyTest
                                                            : config.PosSignatureKeyProduction;
        const std::string posSignature =
            PosSignature(s.PosToken, timestamp, nonce, key, s.Path, body);
        PutHeader(h, "pos-signature", posSignature);
        out.SignTrace = timestamp + "," + nonce + "," + s.Path + "," + std::to_string(body.size())
                        + "," + Md5Hex(body) + "," + posSignature;
    }
    return out;
}

TJsonCallOutcome TJsonCaller::ParseResponse(const TJsonCallerSettings &settings,
                                            const std::string &reply,
                                            const std::string &signTrace) const
{
    TJsonCallOutcome outcome;
    std::shared_ptr<TJsonValue> object = ParseJsonLenient(reply);
    if (!object || !object->is_object()) {
        outcome.ReplyStatus = 2;
        outcome.BadReply = reply;
        m_identity->LastReplyStatus = 2;
        m_identity->SetLastBadReply(reply);
        return outcome;
    }
    const auto error = object->find("error");
    const bool hasError = error != object->end() && error->is_object();
    const std::optional<int> gatewayCode =
        settings.NewMode ? ReadIntMember(*object, "code", true) : std::optional<int>(0);
    const std::optional<int> errorCode = hasError ? ReadIntMember(*error, "code") : std::optional<int>(0);
    if (!gatewayCode || !errorCode) {
        // An error code that is no integer of the range: the reply cannot be read.
        outcome.ReplyStatus = 2;
        outcome.BadReply = reply;
        m_identity->LastReplyStatus = 2;
        m_identity->SetLastBadReply(reply);
        return outcome;
    }
    outcome.ReplyStatus = 1;
    m_identity->LastReplyStatus = 1;

    auto result = std::make_shared<TJsonRpcResult>();
    if (*gatewayCode == -1) {
        // The cashier sees the gateway's message only; the sign trace goes to the log via the
        // trace.
        const std::string message = ReadTextMember(*object, "message");
        result->SetError(-1, message, message + ";" + signTrace);
    }
    if (hasError) {
        result->SetError(*errorCode,
                         ReadTextMember(*error, "msg"),
                         ReadTextMember(*error, "trace"));
    }
    result->SetJson(std::move(object));
    outcome.Result = std::move(result);
    return outcome;
}

TJsonCallOutcome TJsonCaller::Call(IJsonRpcFunction &request, const TJsonCallerSettings &settings)
{
    struct ClearOnExit
    {
        IJsonRpcFunction &Request;
        ~ClearOnExit() { Request.ClearParams(); }
    } clearOnExit{request};

    if (!m_identity->TokenValid)
        throw core::Exception("token异常，请重试！");

    THttpPostRequest post;
    post.Body = request.ToJsonText();
    TSignedHeaders signedHeaders = BuildHeaders(settings, post.Body);
    post.Headers = std::move(signedHeaders.Headers);
    post.Url = settings.Url();
    post.ReadTimeoutMs = settings.ReadTimeout;
    post.CaFile = settings.CaFile;
    post.Cookies = settings.CookieManager;
    post.MaxBodyBytes = settings.MaxReplyBytes;

    THttpReply reply = HttpPost(post);
    // Only the exact word: a reply that says "GZIP" is taken as it came.
    std::string body = reply.ContentEncoding == "gzip"
                           ? GunzipBounded(reply.Body, settings.MaxReplyBytes)
                           : std::move(reply.Body);
    if (!IsValidUtf8(body))
        body = Utf8ToWideText(body);
    TJsonCallOutcome outcome = ParseResponse(settings, body, signedHeaders.SignTrace);
    outcome.HttpStatus = reply.Status;
    return outcome;
}

} // namespace services
