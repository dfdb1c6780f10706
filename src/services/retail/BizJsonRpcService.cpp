#include "services/retail/BizJsonRpcService.h"

#include "services/context/ContextCallerProvider.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "services/json/JsonLogMask.h"
#include "services/json/item/ItemJson.h"
#include "services/json/order/SalePartsJson.h"
#include "services/json/logistics/CheckOrderJson.h"
#include "services/json/messageboard/MessageBoardJson.h"
#include "services/json/org/BranchMachineJson.h"
#include "services/json/org/OrganisationJson.h"
#include "services/json/shift/ShiftRecordsJson.h"
#include "services/rpc/RpcRows.h"

namespace services {

namespace {

// A row of this service: the synchronisation caller, a time-out and the value put back.
TRpcOperation
SyncRow(const char *method, const char *label, int timeout, int putBack, TRpcFailure failure)
{
    TRpcOperation op;
    op.Method = method;
    op.Caller = TJsonCallerKind::Sync;
    op.LogLabel = label;
    op.Timeout = timeout;
    op.PutBack = putBack;
    op.Failure = failure;
    return op;
}

//! A message-board row: 30 s set and put back, failures raised.
TRpcOperation BoardRow(const char *method, const char *label)
{
    return SyncRow(method, label, 30000, 30000, TRpcFailure::Raise);
}

//! The list the converter reads from the call's result; an empty list (never null) when the
//! result is absent.
template <typename Converter>
auto ResultList(IJsonCallerProvider &provider, const TRpcOperation &op, const TRpcParams &params)
{
    decltype(Converter::FromJsonList(nullptr)) list;
    RunRpcOperation(provider, op, params, [&](const IJsonRpcResult &r) {
        list = Converter::FromJsonList(r.GetResult());
    });
    if (!list)
        list = Converter::FromJsonList(nullptr);
    return list;
}

class TBizJsonRpcService final : public IBizJsonRpcService
{
public:
    TBizJsonRpcService(IJsonCallerProvider &provider, std::unique_ptr<IJsonCallerProvider> owned)
        : m_owned(std::move(owned))
        , m_provider(provider)
    {}

    TPolicyActionList FindPolicySaleAmount(const std::string &bookCode,
                                           int branchNum,
                                           const TPolicyActionList &actions) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.findPolicySaleAmount",
                                                "findPolicySaleAmount RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        TPolicyActionList sold;
        RunRpcOperation(
            m_provider,
            op,
            TRpcParams().Text(bookCode).Int(branchNum).Value(TPolicyAction::ToJsonList(actions)),
            [&](const IJsonRpcResult &r) { sold = TPolicyAction::FromJsonList(r.GetResult()); });
        return sold;
    }

    bool CheckNewUser(const std::string &bookCode) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.checkNewUser",
                                                "checkNewUser RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Quiet);
        return RunRpc<bool>(m_provider, op, TRpcParams().Text(bookCode), ReadResultBool);
    }

    std::unique_ptr<model::TBookResource> ReadBookResource(const std::string &bookCode,
                                                           const std::string &resourceName) override
    {
        static const TRpcOperation op = [] {
            TRpcOperation row = SyncRow("BizJsonRPC.readBookResource",
                                        "ReadBookResource RPC ERROR：",
                                        30000,
                                        30000,
                                        TRpcFailure::Raise);
            row.ForBook = true;
            return row;
        }();
        std::unique_ptr<model::TBookResource> resource;
        RunRpcOperation(
            m_provider,
            op,
            TRpcParams().Text(bookCode).Text(resourceName),
            [&](const IJsonRpcResult &r) {
                resource = json::TBookResourceJson::FromJson(r.GetResult());
            },
            bookCode);
        return resource;
    }

    std::unique_ptr<model::TPaymentArray> FindShiftUnPaidPayments(const std::string &bookCode, int branchNum) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.findShiftUnPaidPayments",
                                                "FindShiftUnPaidPayments RPC ERROR：", 30000, 30000, TRpcFailure::Raise);
        return ResultList<json::TPaymentJson>(m_provider, op, TRpcParams().Text(bookCode).Int(branchNum));
    }

    void UpdatePaymentV2(model::TPayment &payment, const std::string &tillBookCode) override
    {
        static const TRpcOperation op =
            SyncRow("BizJsonRPC.updatePaymentV2", "updatePaymentV2 RPC ERROR：", 30000, 30000, TRpcFailure::Raise);
        if (payment.SystemBookCode.empty())
            payment.SystemBookCode = tillBookCode;
        const TJsonValue sent = json::TPaymentJson::ToJson(payment, true);
        try {
            RunRpcOperation(m_provider, op, TRpcParams().Text(payment.SystemBookCode).Value(sent),
                            [](const IJsonRpcResult &) {});
        } catch (...) {
            core::LogError("Error SystemBookCode:" + payment.SystemBookCode + " json:"
                           + rpc::IndentedAscii(json::MaskedForLog(sent)));
            throw;
        }
    }

    void UpdatePosMachineV2(const model::TPosMachine &machine) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.updatePosMachineV2",
                                                "UpdatePosMachine RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams()
                            .Text(machine.SystemBookCode)
                            .Value(json::TPosMachineJson::ToJson(machine, true)),
                        [](const IJsonRpcResult &) {});
    }

    std::string GetLastStockCarryDay(const std::string &bookCode, int branchNum) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.getLastStockCarryDay",
                                                "getLastStockCarryDay RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        return RunRpc<std::string>(
            m_provider, op, TRpcParams().Text(bookCode).Int(branchNum), ReadResultText);
    }

    std::unique_ptr<json::TBranchBalanceJson> FindLoginBranchBalance(const std::string &bookCode,
                                                                     int branchNum) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.findLoginBranchBalance",
                                                "findLoginBranchBalance RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Quiet);
        std::unique_ptr<json::TBranchBalanceJson> balance;
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(bookCode).Int(branchNum),
                        [&](const IJsonRpcResult &r) {
                            balance = json::TBranchBalanceJson::FromJson(r.GetResult());
                        });
        return balance;
    }

    std::unique_ptr<model::TPosItemKitArray> FindPosItemKits(const std::string &bookCode,
                                                             int itemNum) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.findPosItemKits",
                                                "findPosItemKits RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        return ResultList<json::TPosItemKitJson>(
            m_provider, op, TRpcParams().Text(bookCode).Int(itemNum));
    }

    int IssuePosMachineSequence(const std::string &bookCode,
                                int /*branchNum*/,
                                const model::TPosMachine &machine) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.issuePosMachineSequence",
                                                "issuePosMachineSequence RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Quiet);
        int sequence = 0;
        RunRpcOperation(
            m_provider,
            op,
            TRpcParams().Text(bookCode).Value(json::TPosMachineJson::ToJson(machine, true)),
            [&](const IJsonRpcResult &r) {
                const TJsonValue *result = r.GetResult();
                if (result && !result->is_null())
                    core::LogDebug("issue:" + result->dump(2, ' ', true));
                if (auto issued = json::TPosMachineJson::FromJson(result))
                    sequence = issued->PosMachineSequence;
            });
        return sequence;
    }

    bool CheckNegativeItem(const std::string &bookCode, int branchNum, int storehouseNum) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.checkNegativeItem",
                                                "checkNegativeItem RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        return RunRpc<bool>(m_provider, op,
                            TRpcParams().Text(bookCode).Int(branchNum).Int(storehouseNum),
                            ReadResultBool);
    }

    void UpdateShiftTableErrorFlag(const std::string &bookCode,
                                   int branchNum,
                                   int shiftTableNum,
                                   const std::string &bizday) override
    {
        static const TRpcOperation op = SyncRow("ShiftTableRpc.updateErrorFlag",
                                                "updateErrorFlag RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Unguarded);
        try {
            RunRpcOperation(m_provider,
                            op,
                            TRpcParams().Text(bookCode).Int(branchNum).Int(shiftTableNum).Text(bizday),
                            [](const IJsonRpcResult &) {});
        } catch (const std::exception &error) {
            core::LogError(std::string("远程更新班次标记异常[") + error.what() + "]");
            throw core::Exception(TranslateNetErrorText(error.what()));
        }
    }

    std::unique_ptr<model::TPosClientArray>
    FindPosClientsByVar(const std::string &bookCode, int branchNum, const std::string &text) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.findPosClientsByVar",
                                                "FindPosClientsByVar RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        return ResultList<json::TPosClientJson>(
            m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Text(text));
    }

    std::unique_ptr<model::TPosMachineArray> FindPosMachines(const std::string &bookCode, int branchNum) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.findPosMachines",
                                                "FindPosMachines RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        return ResultList<json::TPosMachineJson>(m_provider, op, TRpcParams().Text(bookCode).Int(branchNum));
    }

    std::unique_ptr<model::TCheckOrderArray> FindCheckOrders(const std::string &bookCode,
                                                             int branchNum,
                                                             core::TDateTime from,
                                                             core::TDateTime to) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.findCheckOrders",
                                                "FindCheckOrders RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        // The last two values have no use at the till: always 0 and false.
        return ResultList<json::TCheckOrderJson>(
            m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Date(from).Date(to).Int(0).Bool(false));
    }

    std::unique_ptr<model::TCheckOrder> ReadCheckOrder(const std::string &bookCode,
                                                       const std::string &orderFid) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.readCheckOrder",
                                                "ReadCheckOrder RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        std::unique_ptr<model::TCheckOrder> order;
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(bookCode).Text(orderFid),
                        [&](const IJsonRpcResult &r) {
                            order = json::TCheckOrderJson::FromJson(r.GetResult());
                        });
        return order;
    }

    std::unique_ptr<model::TCheckOrderDetail>
    SynchCheckOrderDetail(const std::string &bookCode, const model::TCheckOrderDetail &detail) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.synchCheckOrderDetail",
                                                "SynchCheckOrderDetail RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        std::unique_ptr<model::TCheckOrderDetail> stored;
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(bookCode).Value(json::TCheckOrderDetailJson::ToJson(detail, true)),
                        [&](const IJsonRpcResult &r) {
                            stored = json::TCheckOrderDetailJson::FromJson(r.GetResult());
                        });
        return stored;
    }

    std::unique_ptr<model::TCheckOrder> SaveOrUpdateCheckOrderV2(const model::TCheckOrder &order) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.saveOrUpdateCheckOrderV2",
                                                "saveOrUpdateCheckOrderV2 RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        std::unique_ptr<model::TCheckOrder> stored;
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(order.SystemBookCode).Value(json::TCheckOrderJson::ToJson(order, true)),
                        [&](const IJsonRpcResult &r) {
                            stored = json::TCheckOrderJson::FromJson(r.GetResult());
                        });
        return stored;
    }

    std::string CheckOrderLockV2(const model::TAppUser &user,
                                 const std::string &docType,
                                 const std::string &docFid,
                                 int seconds) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.checkOrderLockV2",
                                                "checkOrderLockV2 RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        // The full user form carries the user's secrets; nothing of the params is logged.
        return RunRpc<std::string>(m_provider,
                                   op,
                                   TRpcParams()
                                       .Text(user.BookCode)
                                       .Value(json::TAppUserJson::ToJson(user, true))
                                       .Text(docType)
                                       .Text(docFid)
                                       .Int(seconds),
                                   ReadResultText);
    }

    void ReleaseOrderLockV2(const std::string &bookCode,
                            int appUserNum,
                            const std::string &docType,
                            const std::string &docFid) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.releaseOrderLockV2",
                                                "releaseOrderLockV2 RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(bookCode).Int(appUserNum).Text(docType).Text(docFid),
                        [](const IJsonRpcResult &) {});
    }

    std::unique_ptr<model::TPosClient> GetPosClient(const std::string &bookCode,
                                                    const std::string &clientFid) override
    {
        return ReadPosClient(TRpcParams().Text(bookCode).Text(clientFid));
    }

    std::unique_ptr<model::TPosClient>
    GetPosClientOfBranch(const std::string &bookCode, int branchNum, const std::string &clientFid) override
    {
        return ReadPosClient(TRpcParams().Text(bookCode).Int(branchNum).Text(clientFid));
    }

    double FindUnClearData(const std::string &bookCode, int branchNum, const std::string &clientFid) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.findUnClearData",
                                                "FindUnClearData RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        double money = 0;
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(bookCode).Int(branchNum).Text(clientFid),
                        [&](const IJsonRpcResult &r) {
                            const TJsonValue *result = r.GetResult();
                            if (result && result->is_number())
                                money = result->get<double>();
                        });
        return money;
    }

    std::unique_ptr<model::TPosItemMatrixArray>
    FindPosItemMatries(const std::string &bookCode, const std::string &itemNums) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.findPosItemMatries",
                                                "FindPosItemMatries RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        return ResultList<json::TPosItemMatrixJson>(
            m_provider, op, TRpcParams().Text(bookCode).Text(itemNums));
    }

    std::unique_ptr<model::TMessageBoardArray> FindMessageBoardV2(const std::string &bookCode,
                                                                  int userNum,
                                                                  const std::string &condition,
                                                                  const std::string &second,
                                                                  core::TDateTime from,
                                                                  core::TDateTime to) override
    {
        static const TRpcOperation op = BoardRow("BizJsonRPC.findMessageBoardV2", "FindOnlineOrder RPC ERROR：");
        return ResultList<json::TMessageBoardJson>(
            m_provider,
            op,
            TRpcParams().Text(bookCode).Int(userNum).Text(condition).Text(second).Date(from).Date(to));
    }

    void SaveMessageBoardV2(const model::TMessageBoard &message) override
    {
        static const TRpcOperation op =
            BoardRow("BizJsonRPC.saveMessageBoardV2", "SaveMessageBoard RPC ERROR：");
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams()
                            .Text(message.SystemBookCode)
                            .Value(json::TMessageBoardJson::ToJson(message, true)),
                        [](const IJsonRpcResult &) {});
    }

    void UpdateMessageBoardTopTag(const std::string &bookCode,
                                  const std::string &messageId,
                                  bool pinned) override
    {
        static const TRpcOperation op =
            BoardRow("BizJsonRPC.updateMessageBoardTopTag", "UpdateMessageBoardTopTag RPC ERROR：");
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(bookCode).Text(messageId).Bool(pinned),
                        [](const IJsonRpcResult &) {});
    }

    std::unique_ptr<model::TMessageBoardArray> FindTopMessages(const std::string &bookCode,
                                                               int number) override
    {
        static const TRpcOperation op = BoardRow("BizJsonRPC.findTopMessages", "FindTopMessages RPC ERROR：");
        return ResultList<json::TMessageBoardJson>(m_provider, op, TRpcParams().Text(bookCode).Int(number));
    }

    std::unique_ptr<model::TMessageBoard> ReadMessageBoard(const std::string &bookCode,
                                                           const std::string &messageId) override
    {
        static const TRpcOperation op =
            BoardRow("BizJsonRPC.readMessageBoard", "ReadMessageBoard RPC ERROR：");
        std::unique_ptr<model::TMessageBoard> message;
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Text(messageId), [&](const IJsonRpcResult &r) {
            message = json::TMessageBoardJson::FromJson(r.GetResult());
        });
        return message;
    }

    std::unique_ptr<model::TMessageAttachment> ReadMessageAttachment(const std::string &bookCode,
                                                                     const std::string &attachmentId) override
    {
        static const TRpcOperation op =
            BoardRow("BizJsonRPC.readMessageAttachment", "ReadMessageAttachment RPC ERROR：");
        std::unique_ptr<model::TMessageAttachment> attachment;
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(bookCode).Text(attachmentId),
                        [&](const IJsonRpcResult &r) {
                            attachment = json::TMessageAttachmentJson::FromJson(r.GetResult());
                        });
        return attachment;
    }

    void SaveMessageAttachmentV2(const std::string &bookCode,
                                 const model::TMessageAttachment &attachment,
                                 std::string &attachmentId) override
    {
        static const TRpcOperation op = [] {
            TRpcOperation row =
                BoardRow("BizJsonRPC.saveMessageAttachmentV2", "saveMessageAttachmentV2 RPC ERROR：");
            row.Caller = TJsonCallerKind::Main;
            return row;
        }();
        attachmentId.clear();
        attachmentId = RunRpc<std::string>(
            m_provider,
            op,
            TRpcParams().Text(bookCode).Value(json::TMessageAttachmentJson::ToJson(attachment, true)),
            ReadResultText);
    }

    void DeleteMessageAttachment(const std::string &bookCode, const std::string &attachmentId) override
    {
        static const TRpcOperation op =
            BoardRow("BizJsonRPC.deleteMessageAttachment", "DelMessageAttachment RPC ERROR：");
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Text(attachmentId), [](const IJsonRpcResult &) {});
    }

    std::unique_ptr<model::TMessageAttachmentArray> FindMessageAttachments(const std::string &bookCode,
                                                                           const std::string &messageId) override
    {
        static const TRpcOperation op =
            BoardRow("BizJsonRPC.findMessageAttachments", "FindMessageAttachments RPC ERROR：");
        return ResultList<json::TMessageAttachmentJson>(m_provider, op, TRpcParams().Text(bookCode).Text(messageId));
    }

private:
    std::unique_ptr<model::TPosClient> ReadPosClient(const TRpcParams &params)
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.getPosClient",
                                                "GetPosClient RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        std::unique_ptr<model::TPosClient> client;
        RunRpcOperation(m_provider, op, params, [&](const IJsonRpcResult &r) {
            client = json::TPosClientJson::FromJson(r.GetResult());
        });
        return client;
    }

    std::unique_ptr<IJsonCallerProvider> m_owned;
    IJsonCallerProvider &m_provider;
};

} // namespace

namespace CoBizJsonRpcService {

std::unique_ptr<IBizJsonRpcService> Create()
{
    auto provider = std::make_unique<TContextCallerProvider>(Host().RoContext());
    IJsonCallerProvider &ref = *provider;
    return std::make_unique<TBizJsonRpcService>(ref, std::move(provider));
}

std::unique_ptr<IBizJsonRpcService> Create(IJsonCallerProvider &provider)
{
    return std::make_unique<TBizJsonRpcService>(provider, nullptr);
}

} // namespace CoBizJsonRpcService

} // namespace services
