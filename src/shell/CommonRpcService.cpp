/*
 * Sends the shell's JSON-RPC calls and turns the replies into numbers, records or text. A method
 * of TCommonRpcService describes its call in a constant TRpcOperation, puts the arguments in
 * positional or named parameters and passes both to the shared runner, with a reader that picks
 * the value out of the result. THostCommonRpcService forwards to such a service over a provider of
 * its own, for callers that have none to give. EchoTextOf, which turns a heartbeat reply into its
 * text, works on the JSON value alone and needs no connection.
 */
#include "shell/CommonRpcService.h"

#include "core/Exception.h"
#include "model/organisation.h"
#include "services/context/ContextCallerProvider.h"
#include "services/json/JsonConverter.h"
#include "services/json/JsonValueForms.h"
#include "services/json/org/OrganisationJson.h"

namespace shell {

using services::IJsonRpcResult;
using services::TJsonCallerKind;
using services::TJsonValue;
using services::TRpcOperation;
using services::TRpcParams;
using services::ObjectParam;
namespace json = services::json;

namespace {

// Blanks and control characters off both ends.
std::string Trimmed(const std::string &text)
{
    // The kept part is the half-open range from first to last. For " ab" followed by a line feed,
    // first stops at 1 and last at 3, and substr(1, 2) gives "ab". In a text of blanks only, first
    // runs up to last, the second loop does not start and the result is empty.
    std::size_t first = 0;
    std::size_t last = text.size();
    // Without the cast, bytes above 127, as in UTF-8 Chinese text, would be negative where char is
    // signed, would compare as below a blank and be cut off.
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

// A time the caller leaves out stays an empty optional and does not become 0, so the runner can
// tell "not given" from a real value.
TRpcOperation Centre(const char *method,
                     const char *label,
                     std::optional<int> timeout = {},
                     std::optional<int> putBack = {})
{
    TRpcOperation op;
    op.Method = method;
    op.Caller = TJsonCallerKind::Sync;
    op.LogLabel = label;
    op.Timeout = timeout;
    op.PutBack = putBack;
    return op;
}

// The time-out comes before the label here, the other way round than in Centre. PutBack is 30000
// whatever the time-out: EchoTime runs with 3000 and 30000.
TRpcOperation Retail(const char *method, int timeout, const char *label)
{
    TRpcOperation op;
    op.Method = method;
    op.Caller = TJsonCallerKind::RetailPos;
    op.LogLabel = label;
    op.Timeout = timeout;
    op.PutBack = 30000;
    return op;
}

// Sets neither Timeout nor PutBack, so the defaults of TRpcOperation hold for the online-order
// calls.
TRpcOperation OnlineOrder(const char *method, const char *label)
{
    TRpcOperation op;
    op.Method = method;
    op.Caller = TJsonCallerKind::Channel;
    op.Channel = 12;
    op.LogLabel = label;
    return op;
}

class TCommonRpcService final : public ICommonRpcService
{
public:
    explicit TCommonRpcService(services::IJsonCallerProvider &provider)
        : m_provider(provider)
    {}

    int CountUserUnReadMessages(const std::string &bookCode, int a, int b) override
    {
        // Built once, on the first call, and shared by later calls from any thread. It is constant
        // for that reason: whatever differs from call to call belongs in the parameters.
        static const TRpcOperation op = Centre("BizJsonRPC.countUserUnReadMessages",
                                               "Async CountMessageBoardDetail RPC ERROR：");
        return Run<int>(op, TRpcParams().Text(bookCode).Int(a).Int(b), ResultInt);
    }

    void EchoServer(int appUserNum, const std::string &command, std::string &echoText) override
    {
        static const TRpcOperation op =
            Retail("PosEchoRPC.echoServer", 5000, "PosEchoRPC.echoServer RPC ERROR：");
        // The caller's echoText is assigned only once Run has returned, so it keeps its former
        // value if the call or EchoTextOf raises.
        echoText = Run<std::string>(
            op,
            ObjectParam({{"appUserNum", appUserNum}, {"command", Trimmed(command)}}),
            [](const IJsonRpcResult &r) { return EchoTextOf(r.GetResult()); });
    }

    void FinishBroadcastCommand(const std::string &command, const std::string &bizNo) override
    {
        static const TRpcOperation op = Retail(
            "PosBroadcastRPC.finishCommand", 5000, "PosBroadcastRPC.finishCommand RPC ERROR：");
        Run(op, ObjectParam({{"command", Trimmed(command)}, {"bizNo", Trimmed(bizNo)}}));
    }

    void FinishCommand(const std::string &bookCode,
                       int a,
                       const std::string &s1,
                       const std::string &s2,
                       const std::string &s3) override
    {
        static const TRpcOperation op =
            Centre("BizJsonRPC.finishCommand", "FinishCommand RPC ERROR：", 30000, 30000);
        TRpcParams params;
        params.Text(bookCode).Int(a).Text(s1).Text(s2);
        // Only the last text is optional. With s3 empty the call carries four positional
        // arguments, otherwise five; s1 and s2 are added even when empty, because leaving one out
        // would move those after it.
        if (!s3.empty())
            params.Text(s3);
        Run(op, params);
    }

    core::TDateTime EchoTime() override
    {
        static const TRpcOperation op =
            Retail("PosEchoRPC.echoTime", 3000, "PosEchoRPC.echoTime RPC ERROR：");
        // The number in the reply becomes the TDateTime value as it stands; no unit or time zone
        // is converted here.
        return core::TDateTime(Run<double>(op, TRpcParams(), [](const IJsonRpcResult &r) {
            return json::ReadDouble(r.GetResult());
        }));
    }

    void
    Login(const std::string &bookCode, int a, const std::string &s1, const std::string &s2) override
    {
        static const TRpcOperation op = Centre("BizJsonRPC.login", "Login RPC ERROR：", 3000, 3000);
        Run(op, TRpcParams().Text(bookCode).Int(a).Text(s1).Text(s2));
    }

    int CountNewOrder(const std::string &bookCode, int branchNum) override
    {
        static const TRpcOperation op =
            OnlineOrder("cobaltOrderRpc.countNewOrder", "CountNewOrder RPC ERROR：");
        return Run<int>(op, TRpcParams().Text(bookCode).Int(branchNum), ResultInt);
    }

    void ClearNewOrder(const std::string &bookCode, int branchNum) override
    {
        static const TRpcOperation op =
            OnlineOrder("cobaltOrderRpc.clearNewOrder", "ClearNewOrder RPC ERROR：");
        Run(op, TRpcParams().Text(bookCode).Int(branchNum));
    }

    std::unique_ptr<model::TAppUser> ReadRemoteAppUser(const std::string &bookCode,
                                                       int appUserNum) override
    {
        static const TRpcOperation op =
            Centre("BizJsonRPC.readAppUser", "readAppUser RPC ERROR：", 10000, 10000);
        std::unique_ptr<model::TAppUser> user;
        // The reader hands its record out through the captured local, so user stays null unless
        // the reader gets as far as assigning it.
        services::RunRpcOperation(m_provider,
                                  op,
                                  TRpcParams().Text(bookCode).Int(appUserNum),
                                  [&](const IJsonRpcResult &r) {
                                      const TJsonValue *result = r.GetResult();
                                      // A missing result and one that is no object, such as a JSON
                                      // null or a list, both end as a null user without an
                                      // exception from this reader, so callers must test the
                                      // pointer.
                                      if (!result || !result->is_object())
                                          return;
                                      user = json::TAppUserJson::FromJson(result);
                                  });
        return user;
    }

    std::unique_ptr<TOrderCount> CountOrder(const std::string &bookCode, int branchNum) override
    {
        static const TRpcOperation op =
            OnlineOrder("cobaltOrderRpc.countOrder", "countOrder RPC ERROR：");
        std::unique_ptr<TOrderCount> counts;
        services::RunRpcOperation(
            m_provider,
            op,
            TRpcParams().Text(bookCode).Int(branchNum),
            [&](const IJsonRpcResult &r) {
                const TJsonValue *result = r.GetResult();
                if (!result || !result->is_object())
                    return;
                // The counts are filled in a separate object and moved out last, so a read that
                // raises cannot leave a half-filled record in counts. A result holding only
                // "newOrderCount": 3 gives 3, 0, 0 and 0.
                auto c = std::make_unique<TOrderCount>();
                c->NewOrderCount = json::ReadInt(json::Member(result, "newOrderCount"));
                c->RefundOrderCount = json::ReadInt(json::Member(result, "refundOrderCount"));
                c->ExceptionOrderCount = json::ReadInt(json::Member(result, "exceptionOrderCount"));
                c->SelfOrderCount = json::ReadInt(json::Member(result, "selfOrderCount"));
                counts = std::move(c);
            });
        return counts;
    }

    void ClearOrder(const std::string &bookCode, int branchNum, int kind) override
    {
        static const TRpcOperation op =
            OnlineOrder("cobaltOrderRpc.clearOrder", "clearOrder RPC ERROR：");
        Run(op, TRpcParams().Text(bookCode).Int(branchNum).Int(kind));
    }

    void DeleteBroadcastCommand(const std::string &command) override
    {
        static const TRpcOperation op = Retail(
            "PosBroadcastRPC.deleteCommand", 5000, "PosBroadcastRPC.deleteCommand RPC ERROR：");
        // There is no business number to send, yet the key goes along with an empty text, so the
        // object has the same two keys as in FinishBroadcastCommand.
        Run(op, ObjectParam({{"command", Trimmed(command)}, {"bizNo", ""}}));
    }

private:
    static int ResultInt(const IJsonRpcResult &r) { return json::ReadInt(r.GetResult()); }

    // R has to be named at the call, as in Run<int>: a lambda is not itself a std::function, so
    // the compiler cannot deduce R from it.
    template <typename R>
    R Run(const TRpcOperation &op,
          const TRpcParams &params,
          const std::function<R(const IJsonRpcResult &)> &read)
    {
        return services::RunRpc<R>(m_provider, op, params, read);
    }

    // For calls whose answer carries nothing the caller needs: the reader is empty, so whatever
    // the result holds is dropped without being looked at.
    void Run(const TRpcOperation &op, const TRpcParams &params)
    {
        services::RunRpcOperation(m_provider, op, params, [](const IJsonRpcResult &) {});
    }

    // Not owned: the provider must outlive this service.
    services::IJsonCallerProvider &m_provider;
};

// The service made through the host keeps its provider alive with it.
class THostCommonRpcService final : public ICommonRpcService
{
public:
    // The host's context is fetched when the service is made, so the host must be in place before
    // Create() is called without a provider.
    THostCommonRpcService()
        : m_provider(services::Host().RoContext())
        , m_service(m_provider)
    {}
    int CountUserUnReadMessages(const std::string &b, int x, int y) override
    {
        return m_service.CountUserUnReadMessages(b, x, y);
    }
    void EchoServer(int u, const std::string &c, std::string &t) override
    {
        m_service.EchoServer(u, c, t);
    }
    void FinishBroadcastCommand(const std::string &c, const std::string &n) override
    {
        m_service.FinishBroadcastCommand(c, n);
    }
    void FinishCommand(const std::string &b,
                       int a,
                       const std::string &s1,
                       const std::string &s2,
                       const std::string &s3) override
    {
        m_service.FinishCommand(b, a, s1, s2, s3);
    }
    core::TDateTime EchoTime() override { return m_service.EchoTime(); }
    void Login(const std::string &b, int a, const std::string &s1, const std::string &s2) override
    {
        m_service.Login(b, a, s1, s2);
    }
    int CountNewOrder(const std::string &b, int n) override
    {
        return m_service.CountNewOrder(b, n);
    }
    void ClearNewOrder(const std::string &b, int n) override { m_service.ClearNewOrder(b, n); }
    std::unique_ptr<model::TAppUser> ReadRemoteAppUser(const std::string &b, int n) override
    {
        return m_service.ReadRemoteAppUser(b, n);
    }
    std::unique_ptr<TOrderCount> CountOrder(const std::string &b, int n) override
    {
        return m_service.CountOrder(b, n);
    }
    void ClearOrder(const std::string &b, int n, int k) override { m_service.ClearOrder(b, n, k); }
    void DeleteBroadcastCommand(const std::string &c) override
    {
        m_service.DeleteBroadcastCommand(c);
    }

private:
    // Must stay declared before m_service. Members are built in this order and destroyed in
    // reverse, so the reference m_service holds is valid for its whole life.
    services::TContextCallerProvider m_provider;
    TCommonRpcService m_service;
};

} // namespace

// There are three outcomes: the fixed empty text for no result, an exception for a malformed one,
// and otherwise the five fields. A messageCount of 2, the commands A and B, posEnabled true and
// notDelete false give "2;NULL;A,B;true;false".
std::string EchoTextOf(const TJsonValue *result)
{
    if (!result)
        return kEmptyEchoText;
    // Only a null pointer counts as no result. A JSON null that is present is not an object and
    // raises.
    if (!result->is_object())
        throw core::Exception("心跳检测返回内容无效");
    const TJsonValue *posEnabled = json::Member(result, "posEnabled");
    const TJsonValue *notDelete = json::Member(result, "notDelete");
    // The type is checked as well as the presence, so the text "true" or the number 1 is refused.
    // The get<bool> calls at the end rely on this check.
    if (!posEnabled || !posEnabled->is_boolean() || !notDelete || !notDelete->is_boolean())
        throw core::Exception("心跳检测返回内容不完整");
    std::string commands;
    // Unlike the two switches, the commands are optional: if the member or its list is missing, or
    // the list is no array, the third field stays empty and the text still has five fields.
    if (const TJsonValue *list = json::Member(json::Member(result, "commands"), "list");
        list && list->is_array()) {
        for (const TJsonValue &item : *list) {
            if (!commands.empty())
                commands += ',';
            commands += json::ReadText(&item);
        }
    }
    return std::to_string(json::ReadInt(json::Member(result, "messageCount"))) + ";NULL;" + commands
           + ";" + (posEnabled->get<bool>() ? "true" : "false") + ";"
           + (notDelete->get<bool>() ? "true" : "false");
}

namespace CoCommonRpcService {

std::unique_ptr<ICommonRpcService> Create()
{
    return std::make_unique<THostCommonRpcService>();
}

// The caller keeps ownership of provider and must keep it alive as long as the returned service.
std::unique_ptr<ICommonRpcService> Create(services::IJsonCallerProvider &provider)
{
    return std::make_unique<TCommonRpcService>(provider);
}

} // namespace CoCommonRpcService

params::TPrivileges::RemoteUserLookup RemoteAppUserLookup()
{
    // The lambda captures nothing and makes a service for each look-up, so the host is asked when
    // a user is looked up and not when the function is handed over. The service is gone after the
    // call, while the user belongs to the caller.
    return [](const std::string &bookCode, int appUserNum) {
        return CoCommonRpcService::Create()->ReadRemoteAppUser(bookCode, appUserNum);
    };
}

} // namespace shell
