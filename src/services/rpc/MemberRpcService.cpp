#include "services/rpc/MemberRpcService.h"

#include "services/json/JsonValueForms.h"
#include "services/json/RetailRequests.h"
#include "services/json/params/RetailListJson.h"
#include "services/json/policy/PolicyReadersJson.h"
#include "services/json/sync/SynchBundleJson.h"
#include "services/rpc/RpcRows.h"

namespace services::rpc {

namespace {

TRpcOperation Crm(const char *method, int timeout, int putBack, const char *label)
{
    return Row(TJsonCallerKind::Crm, method, label, timeout, putBack);
}

TRpcOperation Quiet(TRpcOperation op)
{
    op.Failure = TRpcFailure::Quiet;
    return op;
}

class TMemberRpcService final : public IMemberRpcService
{
public:
    explicit TMemberRpcService(IJsonCallerProvider &provider)
        : m_provider(provider)
    {}
    explicit TMemberRpcService(std::unique_ptr<IJsonCallerProvider> owned)
        : m_owned(std::move(owned))
        , m_provider(*m_owned)
    {}

    std::string GetPosPersistenceParam(const std::string &) override
    {
        static const TRpcOperation op = Quiet(Crm("KivCustomerRPC.getPosPersistenceParam",
                                                  10000,
                                                  10000,
                                                  "CustomerRPC.getPosPersistenceParam RPC ERROR："));
        return RunRpc<std::string>(m_provider, op, TRpcParams(), [](const IJsonRpcResult &r) {
            return TMemerJsonResponse::ReadResultText(r.GetJson().get());
        });
    }

    std::unique_ptr<model::TLocalMaxData> GetMaxData(const std::string &bookCode,
                                                     int branchNum,
                                                     const std::string &bizday,
                                                     const std::string &terminalId) override
    {
        static const TRpcOperation op =
            Crm("CardRPC.getMaxData", 30000, 10000, "getMaxData RPC ERROR：");
        return RunRpc<std::unique_ptr<model::TLocalMaxData>>(
            m_provider,
            op,
            ObjectParam(json::TcommonRequest::MaxDataRequest(bookCode, branchNum, bizday, terminalId)),
            [](const IJsonRpcResult &r) {
                return json::TSynchMaxDataJson::FromJsonResult(r.GetResult());
            });
    }

    std::unique_ptr<model::TCouponTypeTicketArray>
    DownloadCouponTypes(const std::string &, core::TDateTime updatedFrom) override
    {
        static const TRpcOperation op = Quiet(
            Crm("CouponTypeRPC.download", 30000, 10000, "CouponTypeRPC.download RPC ERROR："));
        auto types = std::make_unique<model::TCouponTypeTicketArray>();
        RunRpcOperation(m_provider,
                        op,
                        ObjectParam(TCouponDateJson::ToJson(updatedFrom)),
                        [&](const IJsonRpcResult &r) {
                            if (r.GetResult())
                                types = json::TCouponTypeTicketJson::FromJsonListResult(r.GetResult());
                        });
        return types;
    }

    std::unique_ptr<model::TVipLevelOfflineArray>
    FindVipLevelOfflines(const std::string &) override
    {
        static const TRpcOperation op = Crm(
            "CustomerRPC.findVipLevelOfflines", 30000, 10000, "findVipLevelOfflines.read RPC ERROR：");
        return RunRpc<std::unique_ptr<model::TVipLevelOfflineArray>>(
            m_provider, op, TRpcParams(), [](const IJsonRpcResult &r) {
                return json::TVipLevelOfflineJson::FromJsonListResult(r.GetResult());
            });
    }

private:
    std::unique_ptr<IJsonCallerProvider> m_owned;
    IJsonCallerProvider &m_provider;
};

} // namespace

std::string TMemerJsonResponse::ReadResultText(const TJsonValue *reply)
{
    return json::ReadText(json::Member(json::Member(reply, "result"), "result"));
}

TJsonValue TCouponDateJson::ToJson(core::TDateTime updatedFrom)
{
    TJsonValue object = TJsonValue::object();
    object["javaClass"] = "com.tarvik.module.coupon.dto.coupon.PosCouponTypeDownloadDTO";
    if (updatedFrom.Value() != 0)
        object["updateAtFrom"] = json::DateObject(updatedFrom);
    return object;
}

namespace CoMemberRpcService {

std::unique_ptr<IMemberRpcService> Create()
{
    return std::make_unique<TMemberRpcService>(HostCallerProvider());
}

std::unique_ptr<IMemberRpcService> Create(IJsonCallerProvider &provider)
{
    return std::make_unique<TMemberRpcService>(provider);
}

} // namespace CoMemberRpcService

} // namespace services::rpc
