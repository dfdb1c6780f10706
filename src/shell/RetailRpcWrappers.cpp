/*
 * Sends two JSON-RPC calls through one path: QuietRetail describes the operation, ResultOf runs it
 * and copies the reply's result out. Each wrapper keeps its operation in a function-local static,
 * built at the first call and reused afterwards.
 */
#include "shell/RetailRpcWrappers.h"

namespace shell {

namespace {

services::TRpcOperation QuietRetail(const char *method)
{
    services::TRpcOperation op;
    op.Method = method;
    op.Caller = services::TJsonCallerKind::RetailPos;
    op.Failure = services::TRpcFailure::Quiet;
    return op;
}

std::optional<services::TJsonValue> ResultOf(services::IJsonCallerProvider &provider,
                                             const services::TRpcOperation &op,
                                             const services::TRpcParams &params)
{
    std::optional<services::TJsonValue> answer;
    services::RunRpcOperation(provider, op, params, [&](const services::IJsonRpcResult &r) {
        // The result is copied because the reply is at hand only inside this callback. Without a
        // result, or when the callback does not run, answer stays empty, which is how callers see
        // a failure.
        if (const services::TJsonValue *result = r.GetResult())
            answer = *result;
    });
    return answer;
}

} // namespace

std::optional<services::TJsonValue>
GetDeliveryConfiguration(services::IJsonCallerProvider &provider, const std::string &bookCode)
{
    static const services::TRpcOperation op = QuietRetail("ConfigurationDeliveryRPC.findV2");
    return ResultOf(provider, op, services::TRpcParams().Text(bookCode));
}

void RequestInvoiceRedFlush(services::IJsonCallerProvider &provider,
                            const std::string &bookCode,
                            const std::string &text)
{
    static const services::TRpcOperation op = QuietRetail("EInvoiceRPC.redFlushing");
    ResultOf(provider, op, services::TRpcParams().Text(bookCode).Text(text));
}

} // namespace shell
