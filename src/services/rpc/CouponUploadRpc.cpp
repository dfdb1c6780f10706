/*
 * Sends coupon data to remote services over JSON-RPC and fetches one list back, the coupons a card
 * can use. Each method pairs a fixed operation (caller kind, remote method, error label,
 * time-outs), built once on first use, with parameters made from its arguments, and hands both to
 * the runner together with the provider. The uploads drop the reply, so returning without an
 * exception is their only sign of success. Between calls the client holds nothing but its
 * provider, which it owns or borrows depending on the constructor used.
 */
#include "services/rpc/CouponUploadRpc.h"

#include "services/json/order/PosOrderDetailJson.h"

#include "services/json/coupon/TicketSendDetailJson.h"
#include "services/json/shift/ShiftRecordsJson.h"
#include "services/rpc/RpcRows.h"

namespace services::rpc {

namespace {

// The runner needs a handler for the reply. This one reads nothing, so what the answer says cannot
// make an upload fail here; a failure shows only as an exception.
void IgnoreUploadResult(const IJsonRpcResult &) {}

// Main caller with 30000 ms for both time-out arguments. Methods that need the Sync caller or
// another limit call Row themselves.
TRpcOperation MainRow(const char *method, const char *label)
{
    return Row(TJsonCallerKind::Main, method, label, 30000, 30000);
}

class TCouponUploads final : public ICouponUploads
{
public:
    explicit TCouponUploads(IJsonCallerProvider &provider)
        : m_provider(provider)
    {}
    // owned must not be null: it moves into m_owned first, and m_provider is then bound to the
    // object held there.
    explicit TCouponUploads(std::unique_ptr<IJsonCallerProvider> owned)
        : m_owned(std::move(owned))
        , m_provider(*m_owned)
    {}

    void ImportTicket(const std::string &bookCode, const model::TTicketSend &send) override
    {
        static const TRpcOperation op =
            MainRow("BizJsonRPC.importTicket", "ImportTicket RPC ERROR：");
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Value(json::TTicketSendJson::ToJson(send, true)),
                        IgnoreUploadResult);
    }

    // Sends and coupons travel as two separate lists in one call, sends first. Empty arrays are
    // not filtered out, so the call is made for them as well.
    void ImportAllTicketsV2(const std::string &bookCode,
                            const model::TTicketSendArray &sends,
                            const model::TTicketSendDetailArray &coupons) override
    {
        static const TRpcOperation op = MainRow("BizJsonRPC.importAllTicketsV2", "importAllTicketsV2 RPC ERROR：");
        RunRpcOperation(m_provider, op,
                        TRpcParams()
                            .Text(bookCode)
                            .Value(json::TTicketSendJson::ToJsonList(sends, true))
                            .Value(json::TTicketSendDetailJson::ToJsonList(coupons, true)),
                        IgnoreUploadResult);
    }

    void UploadTicketSendDetails(const std::string &bookCode, const model::TTicketSendDetailArray &coupons) override
    {
        static const TRpcOperation op =
            MainRow("PosSynchJsonRPC.uploadTicketSendDetails",
                    "UploadTicketSendDetails RPC ERROR：");
        RunRpcOperation(m_provider, op,
                        TRpcParams().Text(bookCode).Value(json::TTicketSendDetailJson::ToJsonList(coupons, true)),
                        IgnoreUploadResult);
    }

    void InvalidTicketSendDetails(const std::string &bookCode, const model::TTicketSendDetailArray &coupons) override
    {
        static const TRpcOperation op =
            MainRow("BizJsonRPC.invalidTicketSendDetails", "InvalidTicketSendDetails RPC ERROR：");
        RunRpcOperation(m_provider, op,
                        TRpcParams().Text(bookCode).Value(json::TTicketSendDetailJson::ToJsonList(coupons, true)),
                        IgnoreUploadResult);
    }

    // Only the refunded order's number is a parameter of its own. For order A1 refunded by order
    // R2, A1 goes third and R2 enters through the conversion of the lines.
    void InvalidPosCoupons(const std::string &bookCode,
                           int branchNum,
                           const std::string &refundedOrderNo,
                           const std::string &refundOrderNo,
                           const model::TPosOrderDetailArray &lines) override
    {
        static const TRpcOperation op =
            Row(TJsonCallerKind::Sync, "BizJsonRPC.invalidPosCoupons", "InvalidPosCoupons RPC ERROR：", 30000, 30000);
        RunRpcOperation(m_provider, op,
                        TRpcParams()
                            .Text(bookCode)
                            .Int(branchNum)
                            .Text(refundedOrderNo)
                            .Value(json::TPosOrderDetailJson::ToRefundJsonList(lines, refundOrderNo, branchNum)),
                        IgnoreUploadResult);
    }

    std::unique_ptr<model::TTicketSendDetailArray> FindCardBindValidTickets(const std::string &bookCode,
                                                                            int branchNum,
                                                                            int cardUserNum) override
    {
        static const TRpcOperation op =
            Row(TJsonCallerKind::Main, "CardJsonRPC.findCardBindValidTickets", "RPC ERROR：", 10000, std::nullopt);
        // The list is built inside the handler, while the reply is at hand, and RunRpc passes the
        // handler's value out.
        return RunRpc<std::unique_ptr<model::TTicketSendDetailArray>>(
            m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Int(cardUserNum),
            [](const IJsonRpcResult &r) { return json::TTicketSendDetailJson::FromJsonList(r.GetResult()); });
    }

    void PutMNSV2(const std::string &queueKey,
                  const std::string &secondKey,
                  const std::string &body,
                  const std::string &charset) override
    {
        static const TRpcOperation op = Row(TJsonCallerKind::Sync, "BizJsonRPC.putMNSV2", "putMNSV2 ERROR：", 30000, 30000);
        RunRpcOperation(m_provider, op, TRpcParams().Text(queueKey).Text(secondKey).Text(body).Text(charset),
                        IgnoreUploadResult);
    }

private:
    // Must stay declared before m_provider: members are initialised in this order, and the owning
    // constructor takes its reference from *m_owned. Empty when the provider is borrowed.
    std::unique_ptr<IJsonCallerProvider> m_owned;
    IJsonCallerProvider &m_provider;
};

} // namespace

namespace CoCouponUploads {
std::unique_ptr<ICouponUploads> Create()
{
    return std::make_unique<TCouponUploads>(HostCallerProvider());
}

// The client only borrows provider, so the caller must keep it alive as long as the client.
std::unique_ptr<ICouponUploads> Create(IJsonCallerProvider &provider)
{
    return std::make_unique<TCouponUploads>(provider);
}
} // namespace CoCouponUploads

} // namespace services::rpc
