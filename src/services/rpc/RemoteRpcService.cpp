/*
 * Turns payment, card record and reminder requests into single JSON-RPC calls and hands back what
 * the server answered. A call pairs a fixed operation row (caller, method name, log label,
 * timeouts, failure handling) with parameters sent by position, and RunRpc or RunRpcOperation
 * carries it out on the provider the object was built with. Payment replies go back to the caller
 * uninterpreted; only CheckOnlinePay judges its reply here. The raw queue message is handed to the
 * coupon upload client instead.
 */
#include "services/rpc/RemoteRpcService.h"

#include "core/Logging.h"
#include "services/json/cards/CardRecordsJson.h"
#include "services/json/order/PosOrderJson.h"
#include "services/rpc/CouponUploadRpc.h"
#include "services/rpc/RpcRows.h"

#include <optional>

namespace services::rpc {

namespace {

//! The payment rows: 58 s for the call, the synchronisation caller left at 10 s.
TRpcOperation RemotePayRow(const char *method, const char *label, TRpcFailure failure)
{
    TRpcOperation op = Row(TJsonCallerKind::Sync, method, label, 58000, 10000);
    // Row has no parameter for the failure handling and sets Raise, so the payment rows put their
    // own choice in afterwards. Raise gives the caller the translated text alone, RaisePrefixed
    // puts "RPC ERROR:" in front of it.
    op.Failure = failure;
    return op;
}

// Copies the result out of the reply, so the returned value no longer depends on the reply object.
// Without a result the answer is nullopt, which is not the same as an exception: the call itself
// went through.
TOnlinePayReply RemotePayResult(const IJsonRpcResult &result)
{
    const TJsonValue *value = result.GetResult();
    if (!value)
        return std::nullopt;
    return *value;
}

// For calls whose reply has nothing to hand on: returning without an exception is the only sign of
// success.
void RemoteIgnoreResult(const IJsonRpcResult &) {}

class TRemoteRpcService final : public IRemoteRpcService
{
public:
    // Takes over the provider. The reference is bound to the object behind m_owned, so the methods
    // use m_provider whichever constructor ran.
    TRemoteRpcService(std::unique_ptr<IJsonCallerProvider> owned, const config::TTenantLists &lists)
        : m_owned(std::move(owned))
        , m_provider(*m_owned)
        , m_lists(lists)
    {}
    // Borrows the provider and leaves m_owned null; the destructor then frees nothing.
    TRemoteRpcService(IJsonCallerProvider &provider, const config::TTenantLists &lists)
        : m_provider(provider)
        , m_lists(lists)
    {}

    TOnlinePayReply QrPayByTypeV2(model::TPosOrder &order, const std::string &tenderName) override
    {
        // The row is built on the first call and shared by all instances from then on, so nothing
        // that belongs to one order may go into it. Values of the order travel in the parameters.
        static const TRpcOperation op =
            RemotePayRow("BizJsonRPC.qrPayByTypeV2", "RPC ERROR：", TRpcFailure::Raise);
        core::LogInfo("执行生成支付二维码[" + tenderName + "-" + order.OrderNo + "]");
        TOnlinePayReply reply = RunRpc<TOnlinePayReply>(
            m_provider, op,
            TRpcParams().Text(order.SystemBookCode).Value(json::TPosOrderJson::ToJson(order, true)).Text(tenderName),
            RemotePayResult);
        // Reached only when RunRpc returned. A start line without this end line in the log
        // therefore means that the call raised, not that it came back without a result.
        core::LogInfo("执行完成支付二维码[" + tenderName + "-" + order.OrderNo + "]");
        return reply;
    }

    TOnlinePayReply WaitToPayByType(const std::string &bookCode,
                                    int branchNum,
                                    const std::string &orderNo,
                                    const std::string &tenderName) override
    {
        // This row uses RaisePrefixed where QrPayByTypeV2 uses Raise, so the two steps of one QR
        // payment raise differently worded texts.
        static const TRpcOperation op =
            RemotePayRow("BizJsonRPC.waitToPayByType", "RPC ERROR：", TRpcFailure::RaisePrefixed);
        return RunRpc<TOnlinePayReply>(m_provider, op,
                                       TRpcParams().Text(bookCode).Int(branchNum).Text(orderNo).Text(tenderName),
                                       RemotePayResult);
    }

    TOnlinePayReply BarCodePayByTypeV2(model::TPosOrder &order,
                                       const std::string &payCode,
                                       const std::string &tenderName) override
    {
        static const TRpcOperation op =
            RemotePayRow("BizJsonRPC.barCodePayByTypeV2", "RPC ERROR：", TRpcFailure::RaisePrefixed);
        core::LogInfo("执行线上支付[" + tenderName + "][" + order.OrderNo + "]");
        // The server reads the parameters by position: book code, order, scanned code, tender. The
        // two texts at the end could be swapped without any compiler error.
        return RunRpc<TOnlinePayReply>(m_provider, op,
                                       TRpcParams()
                                           .Text(order.SystemBookCode)
                                           .Value(json::TPosOrderJson::ToJson(order, true))
                                           .Text(payCode)
                                           .Text(tenderName),
                                       RemotePayResult);
    }

    TOnlinePayReply CancelPay(const std::string &bookCode,
                              int branchNum,
                              const std::string &orderNo,
                              const std::string &payee,
                              const std::string &tenderName) override
    {
        // The label differs from that of the other payment rows, so a failed cancellation can be
        // told from a failed payment in the log.
        static const TRpcOperation op =
            RemotePayRow("BizJsonRPC.cancelPay", "CancelOnLineAlipay RPC ERROR：", TRpcFailure::Raise);
        core::LogInfo("执行撤销线上支付[" + tenderName + "][" + orderNo + "]");
        return RunRpc<TOnlinePayReply>(
            m_provider, op,
            TRpcParams().Text(bookCode).Int(branchNum).Text(orderNo).Text(payee).Text(tenderName),
            RemotePayResult);
    }

    void SaveCardDepositV3(const model::TCardDeposit &deposit) override
    {
        static const TRpcOperation op =
            Row(TJsonCallerKind::Main, "BizJsonMNSRPC.saveCardDepositV3", "RPC ERROR：", 30000, 30000);
        // The book code is sent separately ahead of the record, although it is taken from the same
        // record.
        RunRpcOperation(m_provider, op,
                        TRpcParams().Text(deposit.SystemBookCode).Value(json::TCardDepositJson::ToJson(deposit, true)),
                        RemoteIgnoreResult);
    }

    void SaveCardConsumeV3(const model::TCardConsume &consume) override
    {
        static const TRpcOperation op =
            Row(TJsonCallerKind::Main, "BizJsonMNSRPC.saveCardConsumeV3", "RPC ERROR：", 30000, 30000);
        RunRpcOperation(m_provider, op,
                        TRpcParams().Text(consume.SystemBookCode).Value(json::TCardConsumeJson::ToJson(consume, true)),
                        RemoteIgnoreResult);
    }

    void SavePayRemindV2(const std::string &bookName,
                         const std::string &branchName,
                         model::TPosOrder &order,
                         bool remind,
                         bool reversal,
                         bool returnOrder) override
    {
        static const TRpcOperation op =
            Row(TJsonCallerKind::Sync, "BizJsonMNSRPC.savePayRemindV2", "RPC ERROR：", 30000, 30000);
        // m_lists is read while the JSON is built, on every call, so the lists must still exist
        // then and not just at construction.
        RunRpcOperation(m_provider, op,
                        TRpcParams().Text(order.SystemBookCode).Value(json::TPosOrderJson::ToPayRemindJson(
                            bookName, branchName, order, remind, reversal, returnOrder, true, m_lists)),
                        RemoteIgnoreResult);
    }

    void PutMNSV2(const std::string &queueKey,
                  const std::string &secondKey,
                  const std::string &body,
                  const std::string &charset) override
    {
        // A new upload client is made for each message over this service's provider. The temporary
        // lives until the end of the statement, so it outlasts the call.
        CoCouponUploads::Create(m_provider)->PutMNSV2(queueKey, secondKey, body, charset);
    }

    void ActiveCard(const std::string &bookCode, const std::string &openId, int cardUserNum) override
    {
        static const TRpcOperation op =
            Row(TJsonCallerKind::Main, "BizJsonMNSRPC.activeCard", "ActiveCard ERROR：", 30000, 30000);
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Text(openId).Int(cardUserNum),
                        RemoteIgnoreResult);
    }

    TPeerOutcome CheckOnlinePay(const std::string &bookCode, int branchNum, const std::string &orderNo) override
    {
        static const TRpcOperation op = RemotePayRow("BizJsonRPC.checkOnlinePay", "checkOnlinePay RPC ERROR：",
                                                     TRpcFailure::RaisePrefixed);
        core::LogInfo("执行支付结果查询单据状态[" + orderNo + "]");
        // the older service answers its flag only: a reply without it proves nothing
        const std::optional<bool> paid = RunRpc<std::optional<bool>>(
            m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Text(orderNo),
            [](const IJsonRpcResult &result) -> std::optional<bool> {
                // Reads the whole reply instead of GetResult, because a missing flag must be told
                // apart from a false one.
                const auto reply = result.GetJson();
                if (!reply || !reply->is_object())
                    return std::nullopt;
                const auto it = reply->find("result");
                // Only a JSON boolean counts. {"result":true} gives true and {"result":false}
                // gives false, while {"result":"true"} or {"result":1} gives nullopt and ends as
                // Unknown.
                if (it == reply->end() || !it->is_boolean())
                    return std::nullopt;
                return it->get<bool>();
            });
        // The log shows "-1" for paid and "0" for both unpaid and unknown, so a "0" line alone
        // does not tell that the payment was refused.
        core::LogInfo("完成支付结果查询单据状态[" + orderNo + "][" + (paid && *paid ? "-1" : "0") + "]");
        if (!paid)
            return TPeerOutcome::Unknown(kPayResultUnknownText);
        // The missing flag has to be ruled out first: dereferencing an empty optional is
        // undefined, and an unknown payment must not be reported as not paid.
        if (!*paid)
            return PayNotPaid();
        TPeerProof proof;
        // The reply carries only a flag, so the proof names the order number that was asked about.
        proof.Number = orderNo;
        return TPeerOutcome::Done(std::move(proof));
    }

private:
    std::unique_ptr<IJsonCallerProvider> m_owned;
    // Declared after m_owned because members are initialised in declaration order and the owning
    // constructor binds this reference to *m_owned.
    IJsonCallerProvider &m_provider;
    const config::TTenantLists &m_lists;
};

const config::TTenantLists &RemoteNoTenantLists()
{
    // The service keeps a reference to the lists, so they need static lifetime; a local or
    // temporary object would leave that reference dangling.
    static const config::TTenantLists lists;
    return lists;
}

} // namespace

namespace CoRemoteRpcService {
std::unique_ptr<IRemoteRpcService> Create()
{
    // Passing the unique_ptr selects the owning constructor, so the host provider lives exactly as
    // long as the service.
    return std::make_unique<TRemoteRpcService>(HostCallerProvider(), RemoteNoTenantLists());
}

std::unique_ptr<IRemoteRpcService> Create(IJsonCallerProvider &provider, const config::TTenantLists &tenantLists)
{
    return std::make_unique<TRemoteRpcService>(provider, tenantLists);
}
} // namespace CoRemoteRpcService

} // namespace services::rpc
