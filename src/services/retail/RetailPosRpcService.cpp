#include "services/retail/RetailPosRpcService.h"

#include "services/context/ContextCallerProvider.h"
#include "services/retail/RetailJsonResponse.h"

namespace services {

namespace {

// A row of this service: the retail POS caller, a time-out and the value put back.
TRpcOperation Row(const char *method, const char *label, int timeout, int putBack, TRpcFailure failure)
{
    TRpcOperation op;
    op.Method = method;
    op.Caller = TJsonCallerKind::RetailPos;
    op.LogLabel = label;
    op.Timeout = timeout;
    op.PutBack = putBack;
    op.Failure = failure;
    return op;
}

void IgnoreResult(const IJsonRpcResult &) {}

class TRetailPosRpcService final : public IRetailPosRpcService
{
public:
    TRetailPosRpcService(IJsonCallerProvider &provider, std::unique_ptr<IJsonCallerProvider> owned)
        : m_owned(std::move(owned))
        , m_provider(provider)
    {}

    void DeleteCache(const std::string &, const std::string &key) override
    {
        static const TRpcOperation op = Row("PosCacheRPC.deleteCache",
                                            "PosCacheRPC.deleteCache RPC ERROR：",
                                            30000,
                                            10000,
                                            TRpcFailure::Quiet);
        RunRpcOperation(m_provider, op, ObjectParam({{"key", key}}), IgnoreResult);
    }

    void GetCache(const std::string &, const std::string &key, std::string &value) override
    {
        static const TRpcOperation op = Row("PosCacheRPC.getCache",
                                            "PosCacheRPC.getCache RPC ERROR：",
                                            30000,
                                            10000,
                                            TRpcFailure::Quiet);
        // The reader runs only after a successful reply, so a failure leaves the value.
        RunRpcOperation(m_provider, op, ObjectParam({{"key", key}}), [&](const IJsonRpcResult &r) {
            const auto reply = r.GetJson();
            TRetailJsonResponse::ResultText(reply.get(), value);
        });
    }

    void SetCache(const std::string &,
                  const std::string &key,
                  const std::string &value,
                  int expireTime) override
    {
        static const TRpcOperation op = Row("PosCacheRPC.setCache",
                                            "PosCacheRPC.setCache RPC ERROR：",
                                            30000,
                                            10000,
                                            TRpcFailure::Quiet);
        RunRpcOperation(
            m_provider,
            op,
            ObjectParam({{"key", key}, {"cacheValue", value}, {"expireTime", expireTime}}),
            IgnoreResult);
    }

private:
    std::unique_ptr<IJsonCallerProvider> m_owned;
    IJsonCallerProvider &m_provider;
};

} // namespace

namespace CoRetailPosRpcService {

std::unique_ptr<IRetailPosRpcService> Create()
{
    auto provider = std::make_unique<TContextCallerProvider>(Host().RoContext());
    IJsonCallerProvider &ref = *provider;
    return std::make_unique<TRetailPosRpcService>(ref, std::move(provider));
}

std::unique_ptr<IRetailPosRpcService> Create(IJsonCallerProvider &provider)
{
    return std::make_unique<TRetailPosRpcService>(provider, nullptr);
}

} // namespace CoRetailPosRpcService

} // namespace services
