#include "services/rpc/KivRetailRpcService.h"

#include "core/Logging.h"
#include "services/json/JsonLogMask.h"
#include "services/json/JsonValueForms.h"
#include "services/json/RetailRequests.h"
#include "services/json/messageboard/MessageBoardJson.h"
#include "services/json/logistics/PriceAdjustmentJson.h"
#include "services/json/order/PosOrderJson.h"
#include "services/json/order/SalePartsJson.h"
#include "services/json/shift/ShiftRecordsJson.h"
#include "services/json/shift/ShiftTableJson.h"
#include "services/json/sync/SynchBundleJson.h"
#include "services/retail/RetailJsonResponse.h"
#include "services/ro/ROErrors.h"
#include "services/rpc/RpcRows.h"

namespace services::rpc {

namespace {

//! Every operation leaves the retail caller at 10 s.
TRpcOperation Retail(const char *method, int seconds, const char *label)
{
    return Row(TJsonCallerKind::RetailPos, method, label, seconds * 1000, 10000);
}

TRpcOperation Upload(const char *method, const char *label)
{
    TRpcOperation op = Retail(method, 180, label);
    op.FailOnCodelessError = true;
    return op;
}

//! The member "result" of the server's result object (the scalar of the retail server).
const TJsonValue *InnerResult(const TJsonValue *object)
{
    return json::Member(json::Member(object, "result"), "result");
}

class TKivRetailRpcService final : public IKivRetailRpcService
{
public:
    explicit TKivRetailRpcService(IJsonCallerProvider &provider)
        : m_provider(provider)
    {}
    explicit TKivRetailRpcService(std::unique_ptr<IJsonCallerProvider> owned)
        : m_owned(std::move(owned))
        , m_provider(*m_owned)
    {}

    std::unique_ptr<model::TPosOrder> ReadPosOrder(const std::string &bookCode,
                                                   const std::string &orderNo) override
    {
        static const TRpcOperation op =
            Retail("PosOrderRPC.read", 10, "PosOrderRPC.read RPC ERROR：");
        return RunRpc<std::unique_ptr<model::TPosOrder>>(
            m_provider,
            op,
            ObjectParam(json::TcommonRequest::OrderNoRequest(bookCode, orderNo)),
            [](const IJsonRpcResult &r) { return json::TPosOrderJson::FromJson(r.GetResult());
            });
    }

    std::unique_ptr<model::TPosOrderArray> FindPosOrders(const std::string &bookCode,
                                                         int branchNum,
                                                         const std::string &orderNo,
                                                         core::TDateTime from,
                                                         core::TDateTime to,
                                                         const std::string &phone,
                                                         const std::string &externalNo) override
    {
        static const TRpcOperation op =
            Retail("PosOrderRPC.find", 10, "PosOrderRPC.find RPC ERROR：");
        TJsonValue request = json::TcommonRequest::OrderQueryRequest(
            bookCode, branchNum, orderNo, externalNo, phone, from, to);
        core::LogDebug(json::MaskedForLog(request).dump(2));
        return RunRpc<std::unique_ptr<model::TPosOrderArray>>(
            m_provider, op, ObjectParam(std::move(request)), [](const IJsonRpcResult &r) {
                return json::TPosOrderJson::FromJsonList(r.GetResult());
            });
    }

    bool CheckShiftTableData(const std::string &machineId,
                             const model::TShiftTableSummary &totals) override
    {
        static const TRpcOperation op = Retail(
            "PosOrderRPC.checkShiftTableData", 30, "PosOrderRPC.checkShiftTableData RPC ERROR：");
        return RunRpc<bool>(m_provider,
                            op,
                            ObjectParam(json::TSynchCheckDataJson::ToShiftCheckJson(machineId, totals)),
                            [](const IJsonRpcResult &r) {
                                const auto reply = r.GetJson();
                                if (core::IsLogEnabled(core::LogLevel::Debug) && reply)
                                    core::LogDebug("checkShiftTableData:"
                                                   + json::MaskedForLog(*reply).dump(2));
                                return json::ReadBool(InnerResult(reply.get()));
                            });
    }

    bool CheckPosOrderByRefBillNo(const std::string &bookCode, const std::string &refBillNo) override
    {
        static const TRpcOperation op = Retail("PosOrderRPC.checkPosOrderByRefBillNo",
                                               10,
                                               "PosOrderRPC.checkPosOrderByRefBillNo RPC ERROR：");
        TJsonValue request = json::TcommonRequest::RefBillNoRequest(bookCode, refBillNo);
        core::LogDebug(json::MaskedForLog(request).dump(2));
        return RunRpc<bool>(
            m_provider, op, ObjectParam(std::move(request)), [](const IJsonRpcResult &r) {
                return json::ReadBool(InnerResult(r.GetResult()));
            });
    }

    void BatchUploadRetailPosLog(const std::string &bookCode,
                                 int branchNum,
                                 const std::string &bizday,
                                 int shiftNum,
                                 const std::string &userCode,
                                 const std::string &machineId,
                                 const std::string &machineName,
                                 const model::TRetailPosLogArray &logs) override
    {
        static const TRpcOperation op =
            Upload("RetailPosLogRPC.batchUpload", "RetailPosLogRPC.batchUpload RPC ERROR：");
        Send(op,
             json::TRetailPosLogJson::ToRequestJson(
                 bookCode, branchNum, machineId, userCode, bizday, shiftNum, machineName, logs, true));
    }

    void UploadShiftTable(const model::TShiftTable &shift) override
    {
        static const TRpcOperation op =
            Upload("ShiftTableRPC.upload", "ShiftTableRPC.upload RPC ERROR：");
        Send(op, json::TShiftTableJson::ToUploadJson(shift, true));
    }

    void BatchUploadShiftTablePayment(const std::string &bookCode,
                                      int branchNum,
                                      const std::string &bizday,
                                      int shiftNum,
                                      const std::string &userCode,
                                      const std::string &machineId,
                                      const model::TShiftTablePaymentArray &payments) override
    {
        static const TRpcOperation op =
            Upload("ShiftTablePaymentRPC.batchUploadShiftTablePayment",
                   "ShiftTablePaymentRPC.batchUploadShiftTablePayment RPC ERROR：");
        Send(op,
             json::TShiftTablePaymentJson::ToRequestJson(
                 bookCode, branchNum, machineId, userCode, bizday, shiftNum, payments, true));
    }

    void BatchUploadShiftTableSummary(const std::string &bookCode,
                                      int branchNum,
                                      const std::string &bizday,
                                      int shiftNum,
                                      const std::string &userCode,
                                      const std::string &machineId,
                                      const model::TShiftTableSummaryArray &summaries) override
    {
        static const TRpcOperation op =
            Upload("ShiftTableSummaryRPC.batchUploadShiftTableSummary",
                   "ShiftTableSummaryRPC.batchUploadShiftTableSummary RPC ERROR：");
        Send(op,
             json::TShiftTableSummaryJson::ToRequestJson(
                 bookCode, branchNum, bizday, shiftNum, userCode, machineId, summaries, true));
    }

    void BatchUploadPosOrder(const std::string &bookCode,
                             int branchNum,
                             const std::string &branchName,
                             const std::string &bizday,
                             int shiftNum,
                             const std::string &userCode,
                             const std::string &machineId,
                             model::TPosOrderArray &orders) override
    {
        static const TRpcOperation op =
            Upload("PosOrderRPC.batchUploadPosOrder", "PosOrderRPC.batchUpload RPC ERROR：");
        Send(op,
             json::TPosOrderJson::ToBatchUploadJson(
                 bookCode, branchNum, branchName, bizday, shiftNum, userCode, machineId, orders, true));
    }

    void UploadPosOrder(const std::string &bookCode,
                        int branchNum,
                        const std::string &branchName,
                        const std::string &bizday,
                        int shiftNum,
                        bool anti,
                        bool returnOrder,
                        model::TPosOrder &order) override
    {
        static const TRpcOperation op =
            Upload("PosOrderRPC.uploadPosOrder", "PosOrderRPC.uploadPosOrder RPC ERROR：");
        Send(op,
             json::TPosOrderJson::ToOrderUploadJson(
                 bookCode, branchNum, bizday, shiftNum, branchName, order, true, returnOrder, anti));
    }

    void BatchUploadInvoiceChanges(const std::string &bookCode,
                                   int branchNum,
                                   const std::string &bizday,
                                   int shiftNum,
                                   const std::string &userCode,
                                   const std::string &machineId,
                                   const model::TInvoiceChangeArray &changes) override
    {
        static const TRpcOperation op = Upload("PosOrderRPC.batchUploadInvoiceChanges",
                                               "PosOrderRPC.batchUploadInvoiceChanges RPC ERROR：");
        Send(op,
             json::TInvoiceChangeJson::ToBatchUploadJson(
                 bookCode, branchNum, machineId, userCode, bizday, shiftNum, changes, true));
    }

    std::unique_ptr<model::TReceiveMessageBoardArray> FindMessageBoardDetails(int userNum,
                                                                               const std::string &query,
                                                                               const std::string &categories,
                                                                               core::TDateTime from,
                                                                               core::TDateTime to,
                                                                               int senderNum) override
    {
        static const TRpcOperation op = Retail("MessageBoardRPC.findMessageBoardDetails",
                                               10,
                                               "MessageBoardRPC.findMessageBoardDetails RPC ERROR：");
        return ReceivedList(op,
                            json::TMessageBoardQuery::DetailQueryRequest(
                                userNum, query, categories, from, to, senderNum));
    }

    std::unique_ptr<model::TMessageBoard> ReadMessageBoard(const std::string &id) override
    {
        static const TRpcOperation op =
            Retail("MessageBoardRPC.readMessageBoard", 10, "MessageBoardRPC.readMessageBoard RPC ERROR：");
        return RunRpc<std::unique_ptr<model::TMessageBoard>>(
            m_provider, op, ObjectParam({{"messageBoardId", id}}), [](const IJsonRpcResult &r) {
                return json::TMessageBoardJson::FromJson(r.GetResult());
            });
    }

    void UpdateMessageDetailsCategory(const model::TMessageBoardDetailArray &details,
                                      const std::string &category) override
    {
        static const TRpcOperation op = Retail("MessageBoardRPC.updateMessageDetailsCategory",
                                               10,
                                               "MessageBoardRPC.updateMessageDetailsCategory RPC ERROR：");
        Send(op, json::TMessageBoardQuery::CategoryUpdateRequest(&details, category, 0));
    }

    void UpdateMessageDetailReadTime(const model::TMessageBoardDetail &detail) override
    {
        static const TRpcOperation op = Retail("MessageBoardRPC.updateMessageDetailReadTime",
                                               10,
                                               "MessageBoardRPC.updateMessageDetailReadTime RPC ERROR：");
        RunRpcOperation(m_provider,
                        op,
                        ObjectParam({{"messageBoardId", detail.MessageBoardId},
                                     {"messageBoardDetailNum", detail.MessageBoardDetailNum}}),
                        [](const IJsonRpcResult &) {});
    }

    int CountUserUnReadMessages(int userNum) override
    {
        static const TRpcOperation op = Retail("MessageBoardRPC.countUserUnReadMessages",
                                               10,
                                               "MessageBoardRPC.countUserUnReadMessages RPC ERROR：");
        return RunRpc<int>(m_provider, op, ObjectParam({{"appUserNum", userNum}}), [](const IJsonRpcResult &r) {
            const auto reply = r.GetJson();
            return TRetailJsonResponse::ResultCount(reply.get());
        });
    }

    std::unique_ptr<model::TReceiveMessageBoardArray> FindUserUnReadMessages(int userNum) override
    {
        static const TRpcOperation op = Retail("MessageBoardRPC.findMessageBoardDetails",
                                               10,
                                               "MessageBoardRPC.findUserUnReadMessages RPC ERROR：");
        return ReceivedList(op, json::TMessageBoardQuery::UnreadQueryRequest(userNum));
    }

    void SaveAndEffectivePriceAdjustment(const model::TPriceAdjustment &adjustment,
                                         std::string &result) override
    {
        static const TRpcOperation op = Retail("PriceAdjustmentRPC.saveAndEffective",
                                               10,
                                               "PriceAdjustmentRPC.saveAndEffective RPC ERROR：");
        // The saving form: its own server classes and the applied branches as their numbers.
        RunRpcOperation(m_provider,
                        op,
                        ObjectParam(json::TPriceAdjustmentJson::ToJson(adjustment, false)),
                        [&](const IJsonRpcResult &r) {
                            const auto reply = r.GetJson();
                            result = TRetailJsonResponse::ResultText(reply.get());
                        });
    }

    void BatchUploadPosOrderEvaluation(const model::TPosOrder &order) override
    {
        static const TRpcOperation op =
            Upload("PosOrderEvaluationRPC.batchUpload", "PosOrderEvaluationRPC.batchUpload RPC ERROR：");
        Send(op, json::TPosOrderJson::ToEvaluationUploadJson(order));
    }

private:
    std::unique_ptr<model::TReceiveMessageBoardArray> ReceivedList(const TRpcOperation &op, TJsonValue request)
    {
        std::unique_ptr<model::TReceiveMessageBoardArray> list;
        RunRpcOperation(m_provider, op, ObjectParam(std::move(request)), [&](const IJsonRpcResult &r) {
            list = json::TReceiveMessageBoardJson::FromJsonList(r.GetResult());
        });
        if (!list)
            list = json::TReceiveMessageBoardJson::FromJsonList(nullptr);
        return list;
    }

    void Send(const TRpcOperation &op, TJsonValue request)
    {
        RunRpcOperation(m_provider, op, ObjectParam(std::move(request)), [](const IJsonRpcResult &) {});
    }

    std::unique_ptr<IJsonCallerProvider> m_owned;
    IJsonCallerProvider &m_provider;
};

} // namespace

namespace CoKivRetailRpcService {

std::unique_ptr<IKivRetailRpcService> Create()
{
    return std::make_unique<TKivRetailRpcService>(HostCallerProvider());
}

std::unique_ptr<IKivRetailRpcService> Create(IJsonCallerProvider &provider)
{
    return std::make_unique<TKivRetailRpcService>(provider);
}

} // namespace CoKivRetailRpcService

} // namespace services::rpc
