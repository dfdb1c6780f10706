#include "services/retail/PosMachineRpc.h"

#include "services/json/org/BranchMachineJson.h"

namespace services::retail {

namespace {

TRpcOperation Retail(const char *method, const char *label, bool tokenCall)
{
    TRpcOperation op;
    op.Method = method;
    op.Caller = TJsonCallerKind::RetailPos;
    op.LogLabel = label;
    if (tokenCall) {
        op.Timeout = 30000;
        op.PutBack = 30000;
    }
    return op;
}

std::unique_ptr<model::TPosMachine> TokenCall(IJsonCallerProvider &provider,
                                              const TRpcOperation &op,
                                              const std::string &bookCode,
                                              int branchNum,
                                              const std::string &terminalId,
                                              const std::string &token,
                                              const std::string &requestId)
{
    std::unique_ptr<model::TPosMachine> machine;
    RunRpcOperation(
        provider,
        op,
        TRpcParams().Value(
            json::TPosMachineJson::ToTokenRequestJson(bookCode, branchNum, terminalId, token, requestId)),
        [&](const IJsonRpcResult &r) { machine = json::TPosMachineJson::FromJsonResult(r.GetResult()); });
    return machine;
}

} // namespace

std::unique_ptr<model::TPosMachineArray>
FindByBranch(IJsonCallerProvider &provider, const std::string &bookCode, int branchNum)
{
    static_cast<void>(bookCode);
    static_cast<void>(branchNum);
    static const TRpcOperation op =
        Retail("PosMachineRPC.findByBranch", "PosMachineRPC.findByBranch RPC：", false);
    std::unique_ptr<model::TPosMachineArray> machines;
    RunRpcOperation(provider, op, TRpcParams(), [&](const IJsonRpcResult &r) {
        machines = json::TPosMachineJson::FromJsonListResult(r.GetResult());
    });
    return machines ? std::move(machines) : std::make_unique<model::TPosMachineArray>();
}

std::unique_ptr<model::TPosMachine> RefreshToken(IJsonCallerProvider &provider,
                                                 const std::string &bookCode,
                                                 int branchNum,
                                                 const std::string &terminalId,
                                                 const std::string &token,
                                                 const std::string &requestId)
{
    static const TRpcOperation op =
        Retail("PosMachineRPC.refreshToken", "refreshToken RPC ERROR：", true);
    return TokenCall(provider, op, bookCode, branchNum, terminalId, token, requestId);
}

std::unique_ptr<model::TPosMachine> FetchToken(IJsonCallerProvider &provider,
                                               const std::string &bookCode,
                                               int branchNum,
                                               const std::string &terminalId,
                                               const std::string &requestId)
{
    static const TRpcOperation op =
        Retail("PosMachineRPC.fetchToken", "fetchToken RPC ERROR：", true);
    return TokenCall(provider, op, bookCode, branchNum, terminalId, {}, requestId);
}

void UpdatePosMachine(IJsonCallerProvider &provider, const model::TPosMachine &machine)
{
    static const TRpcOperation op =
        Retail("PosMachineRPC.updatePosMachine", "updatePosMachine RPC ERROR：", true);
    RunRpcOperation(provider,
                    op,
                    TRpcParams().Value(json::TPosMachineJson::ToInfoUpdateJson(machine, true)),
                    [](const IJsonRpcResult &) {});
}

} // namespace services::retail
