#include "services/rpc/VipCustomerRpcService.h"

#include "services/json/cards/ConsumePointJson.h"
#include "services/json/coupon/TicketSendDetailJson.h"
#include "services/rpc/RpcRows.h"

namespace services::rpc {

namespace {

class TVipCustomerRpcService final : public IVipCustomerRpcService
{
public:
    explicit TVipCustomerRpcService(IJsonCallerProvider &provider)
        : m_provider(provider)
    {}
    explicit TVipCustomerRpcService(std::unique_ptr<IJsonCallerProvider> owned)
        : m_owned(std::move(owned))
        , m_provider(*m_owned)
    {}

    std::unique_ptr<model::TTicketSendDetailArray>
    SaveConsumePointsAndImportTickets(const std::string &bookCode,
                                      const std::string &customerId,
                                      const model::TConsumePointArray &points,
                                      const model::TTicketSendDetailArray &coupons) override
    {
        static const TRpcOperation op = Row(TJsonCallerKind::Main, "CustomerRPC.saveConsumePointsAndImportTickets",
                                            "CustomerRPC.saveConsumePointsAndImportTickets RPC ERROR：", 30000, 10000);
        return RunRpc<std::unique_ptr<model::TTicketSendDetailArray>>(
            m_provider, op,
            TRpcParams()
                .Text(bookCode)
                .Text(customerId)
                .Value(json::TConsumePointJson::ToJsonList(points, true))
                .Value(json::TTicketSendDetailJson::ToJsonList(coupons, true)),
            [](const IJsonRpcResult &r) { return json::TTicketSendDetailJson::FromJsonList(r.GetResult()); });
    }

private:
    std::unique_ptr<IJsonCallerProvider> m_owned;
    IJsonCallerProvider &m_provider;
};

} // namespace

namespace CoVipCustomerRpcService {

std::unique_ptr<IVipCustomerRpcService> Create()
{
    return std::make_unique<TVipCustomerRpcService>(HostCallerProvider());
}

std::unique_ptr<IVipCustomerRpcService> Create(IJsonCallerProvider &provider)
{
    return std::make_unique<TVipCustomerRpcService>(provider);
}

} // namespace CoVipCustomerRpcService

} // namespace services::rpc
