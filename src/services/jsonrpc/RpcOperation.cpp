#include "services/jsonrpc/RpcOperation.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "services/json/JsonValueForms.h"

namespace services {

namespace {

constexpr const char *kNotJsonText = "服务器返回的数据不是有效的JSON";

const TJsonValue *ReplyMember(const IJsonRpcResult &result, const char *key)
{
    const auto reply = result.GetJson();
    if (!reply || !reply->is_object())
        return nullptr;
    const auto it = reply->find(key);
    return it == reply->end() ? nullptr : &*it;
}

std::string CashierText(const std::string &message)
{
    // An outdated client is told so, whatever the server's wording.
    if (message.find("Stream read error") != std::string::npos
        || message.find("版本过低") != std::string::npos)
        return "客户端版本过低, 请更新客户端版本";
    return TranslateNetErrorText(message);
}

void Perform(IJsonCallerProvider &provider,
             const TRpcOperation &op,
             const TRpcParams &params,
             const TRpcReader &read,
             const std::string &bookCode)
{
    auto request = GetRpcFunction();
    request->SetMethodName(op.Method);
    request->SetParams(params.Array());

    TJsonCaller &caller = provider.GetJsonCaller(op.Caller, op.Channel);
    TJsonCallerSettings settings =
        op.ForBook ? provider.SettingsForBook(caller, bookCode) : caller.Settings();
    if (op.Timeout) {
        settings.ReadTimeout = *op.Timeout;
        if (!op.PutBack)
            caller.SetReadTimeout(*op.Timeout);
    }
    if (op.Adjust)
        op.Adjust(settings);

    struct PutBackOnExit
    {
        TJsonCaller &Caller;
        bool Active;
        int Value;
        ~PutBackOnExit()
        {
            if (Active)
                Caller.SetReadTimeout(Value);
        }
    } putBack{caller, op.Timeout.has_value() && op.PutBack.has_value(), op.PutBack.value_or(0)};

    const TJsonCallOutcome outcome = caller.Call(*request, settings);
    if (!outcome.Result) {
        if (op.OnNoReply)
            op.OnNoReply(outcome);
        // The request was answered, but not in a form that says what became of it.
        throw ERpcOutcomeUnknown(kNotJsonText);
    }
    const IJsonRpcResult &result = *outcome.Result;
    if (op.FailOnCodelessError) {
        // An upload is taken only by a 2xx reply that is a JSON-RPC envelope.
        if (outcome.HttpStatus != 0 && (outcome.HttpStatus < 200 || outcome.HttpStatus > 299))
            throw core::Exception("HTTP/1.1 " + std::to_string(outcome.HttpStatus));
        const auto reply = result.GetJson();
        if (!reply || !reply->is_object() || (!reply->contains("result") && !reply->contains("id")
                                               && !reply->contains("error")))
            throw core::Exception(kNotJsonText);
    }
    // An error object is the server's answer that it did not do the call.
    if (result.HasError()) {
        core::LogError(result.GetErrorTrace());
        throw ERpcRefused(
            core::Format("%d : %s", result.GetErrorCode(), result.GetErrorMessage()));
    }
    if (op.FailOnCodelessError || op.Download) {
        const TJsonValue *error = ReplyMember(result, "error");
        if (error && error->is_object()) {
            core::LogError(result.GetErrorTrace());
            throw ERpcRefused(core::Format("%d : %s", -1, result.GetErrorMessage()));
        }
    }
    read(result);
}

} // namespace

std::string TranslateNetErrorText(const std::string &text)
{
    if (text.find("Socket Error") != std::string::npos)
        return "远程服务器请求失败，请检查您的网络是否连接正常！\r\n" + text;
    if (text.find("Connection Closed Gracefully") != std::string::npos)
        return "网络请求繁忙，请稍后再试！\r\n" + text;
    return text;
}

TJsonCallerSettings IJsonCallerProvider::SettingsForBook(TJsonCaller &caller,
                                                         const std::string &bookCode)
{
    TJsonCallerSettings settings = caller.Settings();
    if (bookCode != caller.Identity()->CurrentBookCode())
        settings.PosToken.clear();
    settings.BookCode = bookCode;
    return settings;
}

std::string TRpcOperation::Label() const
{
    return LogLabel.empty() ? Method + " RPC ERROR：" : LogLabel;
}

TRpcParams::TRpcParams()
    : m_array(std::make_shared<TJsonValue>(TJsonValue::array()))
{}

TRpcParams &TRpcParams::Text(std::string value)
{
    m_array->push_back(std::move(value));
    return *this;
}

TRpcParams &TRpcParams::Int(std::int64_t value)
{
    m_array->push_back(value);
    return *this;
}

TRpcParams &TRpcParams::Bool(bool value)
{
    m_array->push_back(value);
    return *this;
}

TRpcParams &TRpcParams::Number(double value)
{
    m_array->push_back(value);
    return *this;
}

TRpcParams &TRpcParams::Date(core::TDateTime value)
{
    m_array->push_back(json::DateObject(value));
    return *this;
}

TRpcParams &TRpcParams::Value(TJsonValue value)
{
    m_array->push_back(std::move(value));
    return *this;
}

TRpcParams &TRpcParams::Whole(TJsonValue value)
{
    *m_array = std::move(value);
    return *this;
}

TRpcParams ObjectParam(TJsonValue object)
{
    TRpcParams params;
    params.Value(std::move(object));
    return params;
}

TRpcParams ObjectParam(std::initializer_list<std::pair<const char *, TJsonValue>> members)
{
    TJsonValue object = TJsonValue::object();
    for (const auto &[key, value] : members)
        object[key] = value;
    return ObjectParam(std::move(object));
}

void RunRpcOperation(IJsonCallerProvider &provider,
                     const TRpcOperation &operation,
                     const TRpcParams &params,
                     const TRpcReader &read,
                     const std::string &bookCode)
{
    if (operation.Failure == TRpcFailure::Unguarded) {
        Perform(provider, operation, params, read, bookCode);
        return;
    }
    std::string message;
    bool refused = false;
    bool notSent = false;
    bool byTransport = false;
    try {
        Perform(provider, operation, params, read, bookCode);
        return;
    } catch (const std::exception &e) {
        message = e.what();
        refused = FailureOutcome(e) == EPeerOutcome::Refused;
        notSent = ProvenNotSent(e);
        byTransport = dynamic_cast<const ERpcTransportRefused *>(&e) != nullptr;
    }
    core::LogError(operation.Label() + message);
    if (operation.Failure == TRpcFailure::Quiet)
        return;
    const std::string text = operation.Failure == TRpcFailure::RaisePrefixed
                                 ? "RPC ERROR:" + CashierText(message)
                                 : CashierText(message);
    // The cashier's text replaces the transport's; the outcome's type goes on with it. A failure
    // that is not a proven refusal (a reader that threw, a reply of another form) may follow a
    // booked call: it goes on as unknown.
    if (notSent)
        throw ERpcNotSent(text);
    if (byTransport)
        throw ERpcTransportRefused(text);
    if (refused)
        throw ERpcRefused(text);
    throw ERpcOutcomeUnknown(text);
}

bool ReadResultBool(const IJsonRpcResult &result)
{
    return json::ReadBool(ReplyMember(result, "result"));
}

std::int64_t ReadResultInt(const IJsonRpcResult &result)
{
    return json::ReadInt64(ReplyMember(result, "result"));
}

double ReadResultNumber(const IJsonRpcResult &result)
{
    return json::ReadDouble(ReplyMember(result, "result"));
}

std::string ReadResultText(const IJsonRpcResult &result)
{
    return json::ReadText(ReplyMember(result, "result"));
}

} // namespace services
