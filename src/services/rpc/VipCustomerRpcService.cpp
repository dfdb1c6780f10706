#include "services/rpc/VipCustomerRpcService.h"

#include "core/Logging.h"
#include "services/json/cards/ConsumePointJson.h"
#include "services/json/coupon/TicketSendDetailJson.h"
#include "services/json/member/MemberDtoJson.h"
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

    std::unique_ptr<model::TWecomCustomerDTO> CheckWecomCustomer(const std::string &bookCode,
                                                                 const std::string &customerId) override
    {
        static const TRpcOperation op = [] {
            TRpcOperation row = Row(TJsonCallerKind::Main, "BizJsonRPC.checkWecomCustomer",
                                    "BizJsonRPC.checkWecomCustomer RPC ERROR：", 30000, 30000);
            row.Failure = TRpcFailure::Quiet;
            return row;
        }();
        return RunRpc<std::unique_ptr<model::TWecomCustomerDTO>>(
            m_provider, op, TRpcParams().Text(bookCode).Text(customerId), [](const IJsonRpcResult &r) {
                if (r.GetResult())
                    core::LogDebug(IndentedAscii(*r.GetResult()));
                return json::TWecomCustomerDTOJson::FromJson(r.GetResult());
            });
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
