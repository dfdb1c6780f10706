#include "services/oms/OMSRpcService.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "services/context/ContextCallerProvider.h"
#include "services/jsonrpc/HttpPost.h"

#include <array>

namespace services::oms {

namespace {

using json::TOMSOrderJson;
using json::TOMSResponseJson;

constexpr int kOrderChannel = 14;
constexpr int kGatewayChannel = 17;
constexpr const char *kNoGatewayText = "在线订单网关地址未配置，不能发送该请求！";

TRpcOperation OmsRow(std::string method, int channel, std::string label)
{
    TRpcOperation row;
    row.Method = std::move(method);
    row.Caller = TJsonCallerKind::Channel;
    row.Channel = channel;
    row.LogLabel = std::move(label);
    row.Failure = TRpcFailure::Raise;
    return row;
}

const std::array<TRpcOperation, 11> &OmsRows()
{
    static const std::array<TRpcOperation, 11> rows = {
        OmsRow("verifyOrder", kOrderChannel, "verify_orders RPC ERROR："),
        OmsRow("modifyNum", kOrderChannel, "modify_num RPC ERROR："),
        OmsRow("switchStore", kOrderChannel, "switch_store RPC ERROR："),
        OmsRow("moreRefundLessPay", kOrderChannel, "more_refund_less_pay RPC ERROR："),
        OmsRow("queryMoreRefundLessPay", kOrderChannel, "more_refund_less_pay RPC ERROR："),
        OmsRow("orderItemReceive", kOrderChannel, "orderItemReceive RPC ERROR："),
        OmsRow("getOrder", kOrderChannel, "getOrder RPC ERROR："),
        OmsRow("markPickup", kOrderChannel, "markPickup RPC ERROR："),
        OmsRow("incrPrintCount", kOrderChannel, "incrPrintCount RPC ERROR："),
        OmsRow("sendDeliveryNotice", kGatewayChannel, "sendDeliveryNotice RPC ERROR："),
        OmsRow("clearNewOrderCount", kGatewayChannel, "clearNewOrderCount RPC ERROR："),
    };
    return rows;
}

enum Operation {
    kVerifyOrder = 1,
    kModifyNum,
    kSwitchStore,
    kMoreRefundLessPay,
    kQueryMoreRefundLessPay,
    kOrderItemReceive,
    kGetOrder,
    kMarkPickup,
    kIncrPrintCount,
    kSendDeliveryNotice,
    kClearNewOrderCount,
};

//! The result member as a text for the DEBUG line ("null" without one).
std::string ResultText(const IJsonRpcResult &result)
{
    const TJsonValue *value = result.GetResult();
    return value ? value->dump() : std::string("null");
}

[[noreturn]] void RaisePlatform(const TOMSResponseJson &envelope)
{
    throw core::Exception(core::Format(
        "平台[%s]请求失败%d: %s", envelope.Platform, envelope.Code, envelope.Msg));
}

std::unique_ptr<TOMSResponseJson> OrdersEnvelope(const IJsonRpcResult &result)
{
    return TOMSResponseJson::FromJsonOrders(result.GetResult());
}

std::unique_ptr<TOMSResponseJson> OrderEnvelope(const IJsonRpcResult &result)
{
    return TOMSResponseJson::FromJsonOrder(result.GetResult());
}

//! An envelope of a changing operation; a missing one fails with the operation's text.
const TOMSResponseJson &Required(const std::unique_ptr<TOMSResponseJson> &envelope,
                                 const char *missingText)
{
    if (!envelope)
        throw core::Exception(missingText);
    return *envelope;
}

struct TOmsHostCallers final : IJsonCallerProvider
{
    explicit TOmsHostCallers(IROContext &host)
        : Host(host)
    {}
    TJsonCaller &GetJsonCaller(TJsonCallerKind kind, int channel) override
    {
        TContextCallerProvider provider(Host);
        return provider.GetJsonCaller(kind, channel);
    }
    IROContext &Host;
};

} // namespace

std::string OmsTimestamp(const core::IClock *clock)
{
    const core::TDateTime now = clock ? clock->Now() : core::Now();
    return core::FormatDateTime("yyyymmddhhnnss", now);
}

void SignOmsQuery(json::TOmsNewQueryJson &query,
                  const std::string &companyId,
                  int branchNum,
                  const TOmsContext &context)
{
    if (context.SigningKey.empty())
        throw core::Exception(kOmsNoSigningKeyText);
    query.CompanyId = companyId;
    query.BranchNum = branchNum;
    query.Timestamp = OmsTimestamp(context.Clock);
    query.Sign = core::StrToMd5(core::Format(
        "%s,%d,%s,%s", companyId, branchNum, query.Timestamp, context.SigningKey));
}

const TRpcOperation &OmsOperationRow(int number)
{
    if (number < 1 || number > static_cast<int>(OmsRows().size()))
        throw core::Exception(core::Format("在线订单平台没有第%d项操作", number));
    return OmsRows()[static_cast<std::size_t>(number - 1)];
}

TOMSRpcService::TOMSRpcService(IJsonCallerProvider &callers, TOmsContext context)
    : m_callers(callers)
    , m_context(std::move(context))
{}

TOMSRpcService::TOMSRpcService(std::unique_ptr<IJsonCallerProvider> callers, TOmsContext context)
    : m_ownedCallers(std::move(callers))
    , m_callers(*m_ownedCallers)
    , m_context(std::move(context))
{}

void TOMSRpcService::RequireKey() const
{
    if (m_context.SigningKey.empty())
        throw core::Exception(kOmsNoSigningKeyText);
}

void TOMSRpcService::RequireGateway(int number) const
{
    if (m_context.GatewayConfigured)
        return;
    core::LogError(OmsOperationRow(number).Label() + kNoGatewayText);
    throw core::Exception(kNoGatewayText);
}

void TOMSRpcService::Sign(TRpcParams &params, std::string signedText) const
{
    const std::string timestamp = OmsTimestamp(m_context.Clock);
    signedText += "," + timestamp + "," + m_context.SigningKey;
    params.Text(timestamp).Text(core::StrToMd5(signedText));
}

TRpcParams TOMSRpcService::SettlementParams(const std::string &companyId,
                                            int branchNum,
                                            int platform,
                                            const std::string &orderId,
                                            const std::string &operatorName,
                                            const std::string &items) const
{
    RequireKey();
    TRpcParams params;
    params.Text(companyId).Int(branchNum).Int(platform).Text(orderId).Text(operatorName).Text(items);
    Sign(params,
         core::Format("%s,%d,%d,%s,%s,%s", companyId, branchNum, platform, orderId, operatorName, items));
    return params;
}

void TOMSRpcService::Run(int number, const TRpcParams &params, const TRpcReader &read)
{
    RunRpcOperation(m_callers, OmsOperationRow(number), params, read);
}

namespace {

//! A query whose reply was lost changed nothing: it simply failed.
template <typename F>
auto AsQuery(F &&call)
{
    try {
        return call();
    } catch (const ERpcOutcomeUnknown &e) {
        throw core::Exception(e.Text());
    }
}

} // namespace

bool TOMSRpcService::VerifyOrder(const std::string &companyId,
                                 int branchNum,
                                 const std::string &orderId,
                                 int platform,
                                 const std::string &operatorName)
{
    RequireKey();
    TRpcParams params;
    params.Text(companyId).Int(branchNum).Text(orderId).Int(platform).Text(operatorName);
    Sign(params,
         core::Format("%s,%d,%s,%d,%s", companyId, branchNum, orderId, platform, operatorName));
    Run(kVerifyOrder, params, [](const IJsonRpcResult &result) {
        core::LogDebug(ResultText(result));
        const auto envelope = OrdersEnvelope(result);
        if (envelope && envelope->Code != 0)
            RaisePlatform(*envelope);
    });
    return true;
}

bool TOMSRpcService::ModifyNum(const std::string &companyId,
                               int branchNum,
                               const std::string &orderId,
                               int itemId,
                               int platform,
                               double quantity,
                               const std::string &operatorName)
{
    RequireKey();
    const std::string quantityText = core::FormatFloat("0.000", quantity);
    TRpcParams params;
    params.Text(companyId)
        .Int(branchNum)
        .Text(orderId)
        .Int(itemId)
        .Int(platform)
        .Text(quantityText)
        .Text(operatorName);
    Sign(params,
         core::Format("%s,%d,%s,%d,%d,%s,%s",
                      companyId,
                      branchNum,
                      orderId,
                      itemId,
                      platform,
                      quantityText,
                      operatorName));
    Run(kModifyNum, params, [](const IJsonRpcResult &result) {
        core::LogDebug(ResultText(result));
        const auto envelope = OrdersEnvelope(result);
        if (envelope && envelope->Code != 0)
            RaisePlatform(*envelope);
    });
    return true;
}

bool TOMSRpcService::SwitchStore(const std::string &companyId,
                                 int fromStore,
                                 const std::string &orderId,
                                 int platform,
                                 int toBranch,
                                 const std::string &operatorName)
{
    RequireKey();
    TRpcParams params;
    params.Text(companyId)
        .Int(fromStore)
        .Text(orderId)
        .Int(platform)
        .Int(toBranch)
        .Text(operatorName);
    Sign(params,
         core::Format("%s,%d,%s,%d,%d,%s",
                      companyId,
                      fromStore,
                      orderId,
                      platform,
                      toBranch,
                      operatorName));
    Run(kSwitchStore, params, [](const IJsonRpcResult &result) {
        core::LogDebug(ResultText(result));
        const auto envelope = OrdersEnvelope(result);
        if (envelope && envelope->Code != 0)
            RaisePlatform(*envelope);
    });
    return true;
}

bool TOMSRpcService::MoreRefundLessPay(const std::string &companyId,
                                       int branchNum,
                                       int platform,
                                       const std::string &orderId,
                                       const std::string &operatorName,
                                       const std::string &items,
                                       bool &needPrint)
{
    needPrint = false;
    const TRpcParams params = SettlementParams(companyId, branchNum, platform, orderId, operatorName, items);
    Run(kMoreRefundLessPay, params, [&](const IJsonRpcResult &result) {
        core::LogDebug("more_refund_less_pay" + ResultText(result));
        const auto envelope = OrderEnvelope(result);
        const TOMSResponseJson &e = Required(envelope, "多退少补提交异常，请重试");
        if (!e.Data)
            throw core::Exception("多退少补提交异常:" + e.Msg);
        needPrint = e.Data->NeedPrint;
        if (e.Code != 0)
            RaisePlatform(e);
    });
    return true;
}

bool TOMSRpcService::QueryMoreRefundLessPay(const std::string &companyId,
                                            int branchNum,
                                            int platform,
                                            const std::string &orderId,
                                            const std::string &operatorName,
                                            const std::string &items,
                                            int &code,
                                            std::string &message)
{
    code = -1;
    const TRpcParams params = SettlementParams(companyId, branchNum, platform, orderId, operatorName, items);
    return AsQuery([&] {
        try {
            Run(kQueryMoreRefundLessPay, params, [&](const IJsonRpcResult &result) {
                core::LogDebug("more_refund_less_pay" + ResultText(result));
                const auto envelope = OrdersEnvelope(result);
                const TOMSResponseJson &e = Required(envelope, "多退少补查询异常，请重试");
                message = e.Msg;
                code = e.Code;
                if (e.Code != 0 && e.Code != 666 && e.Code != 888)
                    RaisePlatform(e);
            });
        } catch (...) {
            if (code == -1)
                message.clear();
            throw;
        }
        return true;
    });
}

std::unique_ptr<TOMSOrderJson>
TOMSRpcService::OrderItemReceive(const std::string &first, const std::string &second, bool flag)
{
    TRpcParams params;
    params.Text(first).Text(second).Bool(flag);
    std::unique_ptr<TOMSOrderJson> order;
    Run(kOrderItemReceive, params, [&](const IJsonRpcResult &result) {
        core::LogDebug(ResultText(result));
        auto envelope = OrderEnvelope(result);
        if (envelope && envelope->Code != 0)
            RaisePlatform(*envelope);
        if (envelope)
            order = std::move(envelope->Data);
    });
    return order;
}

std::vector<TOMSOrderJson> TOMSRpcService::GetOrder(const json::TOmsNewQueryJson &query)
{
    if (query.Sign.empty())
        throw core::Exception(kOmsNoSigningKeyText);
    const TJsonValue queryObject = json::TOmsNewQueryJson::ToJson(query);
    core::LogDebug(queryObject.dump());
    TRpcParams params;
    params.Text(query.CompanyId)
        .Int(query.BranchNum)
        .Value(queryObject)
        .Text(query.Timestamp)
        .Text(query.Sign);
    std::vector<TOMSOrderJson> orders;
    AsQuery([&] {
        Run(kGetOrder, params, [&](const IJsonRpcResult &result) {
            core::LogDebug(ResultText(result));
            auto envelope = OrdersEnvelope(result);
            if (!envelope)
                throw core::Exception("查询在线订单异常，请重试");
            if (envelope->Code != 0) {
                const std::string text = core::Format(
                    "平台[%s]请求失败%d: %s", envelope->Platform, envelope->Code, envelope->Msg);
                core::LogError(text);
                throw core::Exception(text);
            }
            if (!envelope->DataList)
                throw core::Exception("查询在线订单异常：返回的订单不是列表");
            core::LogInfo(core::Format("返回数据量:%d", static_cast<int>(envelope->DataList->size())));
            orders = std::move(*envelope->DataList);
        });
        return 0;
    });
    return orders;
}

std::unique_ptr<TOMSOrderJson> TOMSRpcService::MarkPickup(const std::string &companyId,
                                                          int branchNum,
                                                          const std::string &orderId,
                                                          const std::string &itemId,
                                                          const std::string &operatorName)
{
    RequireKey();
    TRpcParams params;
    params.Text(companyId)
        .Int(branchNum)
        .Text(orderId)
        .Text(itemId)
        .Text(operatorName)
        .Text("pos");
    Sign(params, core::Format("%s,%d,%s,%s", companyId, branchNum, orderId, operatorName));
    std::unique_ptr<TOMSOrderJson> order;
    Run(kMarkPickup, params, [&](const IJsonRpcResult &result) {
        core::LogDebug(ResultText(result));
        auto envelope = OrderEnvelope(result);
        Required(envelope, "提货标记异常，请重试");
        if (envelope->Code != 0)
            RaisePlatform(*envelope);
        order = std::move(envelope->Data);
    });
    return order;
}

bool TOMSRpcService::IncrPrintCount(const std::string &companyId, const std::string &printId)
{
    RequireKey();
    TRpcParams params;
    params.Text(companyId).Text(printId);
    Sign(params, companyId);
    Run(kIncrPrintCount, params, [](const IJsonRpcResult &result) {
        core::LogDebug("incrPrintCount:" + ResultText(result));
        const auto envelope = OrderEnvelope(result);
        const TOMSResponseJson &e = Required(envelope, "打印次数调整异常，请重试");
        if (e.Code != 0)
            RaisePlatform(e);
    });
    return true;
}

namespace {

//! The gateway operations' result: false without one, the envelope's message on a refusal.
bool GatewayAnswer(const IJsonRpcResult &result)
{
    core::LogDebug(ResultText(result));
    const TJsonValue *value = result.GetResult();
    if (!value || value->is_null())
        return false;
    const auto envelope = TOMSResponseJson::FromJson(value);
    if (envelope && envelope->Code != 0)
        throw core::Exception(envelope->Msg);
    return true;
}

} // namespace

bool TOMSRpcService::SendDeliveryNotice(const std::string &companyId,
                                        const std::string &orderId,
                                        const std::string &operatorName)
{
    RequireGateway(kSendDeliveryNotice);
    bool sent = false;
    Run(kSendDeliveryNotice,
        ObjectParam(json::TOmsJsonRequest::DeliveryNoticeToJson(companyId, orderId, operatorName)),
        [&](const IJsonRpcResult &result) { sent = GatewayAnswer(result); });
    return sent;
}

bool TOMSRpcService::ClearNewOrderCount(const std::string &companyId, int branchNum, int orderType)
{
    RequireGateway(kClearNewOrderCount);
    bool cleared = false;
    Run(kClearNewOrderCount,
        ObjectParam(json::TOmsJsonRequest::NewOrderCountToJson(companyId, branchNum, orderType)),
        [&](const IJsonRpcResult &result) { cleared = GatewayAnswer(result); });
    return cleared;
}

namespace CoOMSRpcService {

std::unique_ptr<IOMSRpcService> Create(IJsonCallerProvider &callers, TOmsContext context)
{
    return std::make_unique<TOMSRpcService>(callers, std::move(context));
}

std::unique_ptr<IOMSRpcService> Create(IROContext &host, TOmsContext context)
{
    return std::make_unique<TOMSRpcService>(std::make_unique<TOmsHostCallers>(host),
                                            std::move(context));
}

} // namespace CoOMSRpcService

} // namespace services::oms
