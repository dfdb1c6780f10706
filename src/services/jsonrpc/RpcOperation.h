// The one frame every JSON-RPC service operation runs in. An operation is a
// row (wire method, caller, time-out and the value put back afterwards, error
// label, failure handling); the params and the reading of the result are the
// operation's own. The frame builds the request, calls the caller with a
// per-call time-out, turns an error reply into "%d : %s", logs every failure
// with the label and raises it in the wording the cashier sees.
#pragma once

#include "core/TDateTime.h"
#include "services/jsonrpc/TJsonCaller.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace services {

//! "远程服务器请求失败，请检查您的网络是否连接正常！\r\n" before a text with
//! "Socket Error", "网络请求繁忙，请稍后再试！\r\n" before one with
//! "Connection Closed Gracefully"; any other text unchanged.
std::string TranslateNetErrorText(const std::string &text);

//! The shared callers of the host (the main window).
//! Allpay: the aggregated-payment caller; MiniPay: the mini-pay caller where its host is
//! configured, else the aggregated-payment caller.
enum class TJsonCallerKind { Main, Sync, Channel, RetailPos, Crm, Allpay, MiniPay };

class IJsonCallerProvider
{
public:
    virtual ~IJsonCallerProvider() = default;
    //! The shared caller of that kind (channel: only for TJsonCallerKind::Channel).
    //! Raises when the host has none.
    virtual TJsonCaller &GetJsonCaller(TJsonCallerKind kind, int channel) = 0;
    //! The settings of one call for another tenant's book. The default takes the
    //! caller's settings with that book code and, for a book other than the
    //! till's own, without the till's token. The shared caller is not changed.
    virtual TJsonCallerSettings SettingsForBook(TJsonCaller &caller, const std::string &bookCode);
};

enum class TRpcFailure {
    Raise,         //!< log, raise the translated text
    Quiet,         //!< log only; the operation returns its empty result
    RaisePrefixed, //!< log, raise "RPC ERROR:" + the translated text
    Unguarded,     //!< no logging, errors pass unchanged
};

struct TRpcOperation
{
    //! Service, dot, method: "CardJsonRPC.readCardV2".
    std::string Method;
    TJsonCallerKind Caller = TJsonCallerKind::Main;
    int Channel = 0;
    //! The time-out of this call; none: the caller's current one.
    std::optional<int> Timeout;
    //! Stored as the caller's time-out after the call, whatever happened. With a
    //! Timeout but no PutBack the set value stays on the caller.
    std::optional<int> PutBack;
    //! The log label; empty: Method + " RPC ERROR：".
    std::string LogLabel;
    TRpcFailure Failure = TRpcFailure::Raise;
    //! Run for the book code given to the call instead of the caller's own.
    bool ForBook = false;
    //! Also fail on an "error" member without a code, for operations whose
    //! success is only the absence of an error.
    //! Also for the uploads: only an HTTP 2xx reply that is a JSON-RPC envelope counts.
    bool FailOnCodelessError = false;
    //! A download: any "error" object fails the call, also one with code 0 or without a
    //! code, which would otherwise read as an empty list and end a paged download half way.
    bool Download = false;
    //! Called with the call's outcome when the reply was not JSON, before the frame raises
    //! (the bulk downloads keep the reply for diagnosis).
    std::function<void(const TJsonCallOutcome &outcome)> OnNoReply;
    //! Changes this call's own settings snapshot after the row's time-out is applied (a
    //! trace id of one call); the shared caller never sees it.
    std::function<void(TJsonCallerSettings &settings)> Adjust;

    std::string Label() const;
};

//! The positional params of one request, appended in wire order.
class TRpcParams
{
public:
    TRpcParams();

    TRpcParams &Text(std::string value);
    TRpcParams &Int(std::int64_t value);
    TRpcParams &Bool(bool value);
    TRpcParams &Number(double value);
    //! {"javaClass":"java.util.Date","time":<ms>}
    TRpcParams &Date(core::TDateTime value);
    //! A record object, list object or named object as a converter wrote it.
    TRpcParams &Value(TJsonValue value);
    //! The params value itself instead of the array (the few methods that send one object).
    TRpcParams &Whole(TJsonValue value);

    const std::shared_ptr<TJsonValue> &Array() const { return m_array; }

private:
    std::shared_ptr<TJsonValue> m_array;
};

//! One object as the only param.
TRpcParams ObjectParam(TJsonValue object);
//! One object as the only param, made of these members, values unchanged.
TRpcParams ObjectParam(std::initializer_list<std::pair<const char *, TJsonValue>> members);

//! Reads the operation's result from a successful reply.
using TRpcReader = std::function<void(const IJsonRpcResult &result)>;

//! Runs one operation. A Quiet operation that fails returns without raising,
//! leaving whatever `read` had not set yet at its empty value.
void RunRpcOperation(IJsonCallerProvider &provider,
                     const TRpcOperation &operation,
                     const TRpcParams &params,
                     const TRpcReader &read,
                     const std::string &bookCode = {});

//! The same with a typed result; a Quiet failure returns R{}.
template <typename R>
R RunRpc(IJsonCallerProvider &provider,
         const TRpcOperation &operation,
         const TRpcParams &params,
         const std::function<R(const IJsonRpcResult &)> &read,
         const std::string &bookCode = {})
{
    R value{};
    RunRpcOperation(
        provider,
        operation,
        params,
        [&](const IJsonRpcResult &result) { value = read(result); },
        bookCode);
    return value;
}

//! The member "result" of the whole reply read by the lenient value forms
//! (absent or null: false, 0, 0.0, empty text).
bool ReadResultBool(const IJsonRpcResult &result);
std::int64_t ReadResultInt(const IJsonRpcResult &result);
double ReadResultNumber(const IJsonRpcResult &result);
std::string ReadResultText(const IJsonRpcResult &result);

} // namespace services
