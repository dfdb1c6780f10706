#include "services/retail/BizJsonRpcService.h"

#include "services/context/ContextCallerProvider.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "services/json/JsonLogMask.h"
#include "services/json/RetailRequests.h"
#include "services/json/item/ItemJson.h"
#include "services/json/item/ItemRecordsJson.h"
#include "services/json/order/PosOrderJson.h"
#include "services/json/order/SalePartsJson.h"
#include "services/json/logistics/AdjustmentOrderJson.h"
#include "services/json/logistics/AssembleSplitJson.h"
#include "services/json/logistics/CheckOrderJson.h"
#include "services/json/logistics/InnerOrderJson.h"
#include "services/json/logistics/LogisticsReadersJson.h"
#include "services/json/logistics/PriceAdjustmentJson.h"
#include "services/json/logistics/ProcessingInOrderJson.h"
#include "services/json/logistics/ReceiveOrderJson.h"
#include "services/json/logistics/TransferOrderJson.h"
#include "services/json/logistics/WholesaleOrderJson.h"
#include "services/json/params/RetailListJson.h"
#include "services/json/params/StockActionJson.h"
#include "services/json/messageboard/MessageBoardJson.h"
#include "services/json/org/BranchMachineJson.h"
#include "services/json/org/OrganisationJson.h"
#include "services/json/shift/ShiftRecordsJson.h"
#include "services/json/coupon/TicketSendDetailJson.h"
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

//! The usual row: 30 s set and put back, failures raised.
TRpcOperation StandardRow(const char *method, const char *label, TJsonCallerKind caller = TJsonCallerKind::Sync)
{
    TRpcOperation op = SyncRow(method, label, 30000, 30000, TRpcFailure::Raise);
    op.Caller = caller;
    return op;
}

//! Sends the tenant code and the document with its classes; the stored document the same
//! converter reads from the result (null without one).
template <typename Converter, typename TDocument>
std::unique_ptr<TDocument> SendDocument(IJsonCallerProvider &provider,
                                        const TRpcOperation &op,
                                        const std::string &bookCode,
                                        const TDocument &document)
{
    std::unique_ptr<TDocument> stored;
    RunRpcOperation(provider,
                    op,
                    TRpcParams().Text(bookCode).Value(Converter::ToJson(document, true)),
                    [&](const IJsonRpcResult &r) { stored = Converter::FromJson(r.GetResult()); });
    return stored;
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
        // The call logs its own label; the shift close is told, so the mark's failure is
        // logged once more in the close's words and raised.
        static const TRpcOperation op = SyncRow("ShiftTableRpc.updateErrorFlag",
                                                "updateErrorFlag RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Raise);
        try {
            RunRpcOperation(m_provider,
                            op,
                            TRpcParams().Text(bookCode).Int(branchNum).Int(shiftTableNum).Text(bizday),
                            [](const IJsonRpcResult &) {});
        } catch (const std::exception &error) {
            core::LogError(core::Format("远程更新班次标记异常[%s]", std::string(error.what())));
            throw;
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

    std::unique_ptr<model::TCheckOrderDetail> FinishCheckOrderDetail(const std::string &bookCode,
                                                                     const model::TCheckOrderDetail &detail,
                                                                     const std::string &userName) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.finishCheckOrderDetail", "FinishCheckOrderDetail RPC ERROR：");
        std::unique_ptr<model::TCheckOrderDetail> stored;
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams()
                            .Text(bookCode)
                            .Value(json::TCheckOrderDetailJson::ToJson(detail, true))
                            .Text(userName),
                        [&](const IJsonRpcResult &r) {
                            stored = json::TCheckOrderDetailJson::FromJson(r.GetResult());
                        });
        return stored;
    }

    std::unique_ptr<model::TCheckOrder> AuditCheckOrderV2(const model::TCheckOrder &order) override
    {
        static const TRpcOperation op = [] {
            TRpcOperation row = SyncRow("BizJsonRPC.auditCheckOrderV2",
                                        "auditCheckOrderV2 RPC ERROR：",
                                        300000,
                                        30000,
                                        TRpcFailure::Raise);
            row.Caller = TJsonCallerKind::Main;
            return row;
        }();
        return SendDocument<json::TCheckOrderJson>(m_provider, op, order.SystemBookCode, order);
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
        // Only an empty text grants the lock: a reply that says nothing is no grant.
        return RunRpc<std::string>(m_provider,
                                   op,
                                   TRpcParams()
                                       .Text(user.BookCode)
                                       .Value(json::TAppUserJson::ToJson(user, true))
                                       .Text(docType)
                                       .Text(docFid)
                                       .Int(seconds),
                                   [](const IJsonRpcResult &r) -> std::string {
                                       const TJsonValue *result = r.GetResult();
                                       if (!result || !result->is_string())
                                           return "盘点单锁定失败，请重试！";
                                       return result->get<std::string>();
                                   });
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

    std::unique_ptr<model::TTransferOutOrderArray>
    FindAuditOutOrders(const std::string &bookCode, int branchNum, core::TDateTime from, core::TDateTime to) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findAuditOutOrders", "FindAuditOutOrders RPC ERROR：");
        return ResultList<json::TTransferOutOrderJson>(
            m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Date(from).Date(to));
    }

    std::unique_ptr<model::TOutOrderDetailArray> FindOutOrderDetails(const std::string &bookCode,
                                                                     const std::string &outOrderFid) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findOutOrderDetails", "FindOutOrderDetails RPC ERROR：");
        return ResultList<json::TOutOrderDetailJson>(m_provider, op, TRpcParams().Text(bookCode).Text(outOrderFid));
    }

    std::unique_ptr<model::TPricetagRequestArray>
    FindAuditPricetagRequests(const std::string &bookCode, int branchNum, core::TDateTime from, core::TDateTime to) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findAuditPricetagRequests", "FindAuditPricetagRequests RPC ERROR：");
        return ResultList<json::TPricetagRequestJson>(
            m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Date(from).Date(to));
    }

    double FindValidRequestAmount(const std::string &bookCode, int first, int second, int third) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findValidRequestAmount", "FindValidRequestAmount RPC ERROR：");
        return RunRpc<double>(m_provider, op, TRpcParams().Text(bookCode).Int(first).Int(second).Int(third),
                              ReadResultNumber);
    }

    std::unique_ptr<model::TPriceAdjustmentArray>
    FindPriceAdjustments(const std::string &bookCode, int branchNum, core::TDateTime from, core::TDateTime to) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findPriceAdjustments", "findPriceAdjustments RPC ERROR：");
        return ResultList<json::TPriceAdjustmentJson>(
            m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Date(from).Date(to));
    }

    std::unique_ptr<model::TPriceAdjustment> ReadPriceAdjustment(const std::string &bookCode,
                                                                 const std::string &adjustmentFid) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.readPriceAdjustment", "ReadPriceAdjustment RPC ERROR：");
        std::unique_ptr<model::TPriceAdjustment> adjustment;
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(bookCode).Text(adjustmentFid),
                        [&](const IJsonRpcResult &r) {
                            adjustment = json::TPriceAdjustmentJson::FromJson(r.GetResult());
                        });
        return adjustment;
    }

    void SaveAndAuditElementPriceAdjustment(const model::TElementPriceAdjustment &adjustment) override
    {
        static const TRpcOperation op = StandardRow("BizJsonRPC.saveAndAuditElementPriceAdjustment",
                                                    "saveAndAuditElementPriceAdjustment RPC ERROR：");
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams()
                            .Text(adjustment.SystemBookCode)
                            .Value(json::TElementPriceAdjustmentJson::ToJson(adjustment, true)),
                        [](const IJsonRpcResult &) {});
    }

    std::unique_ptr<model::TInventoryArray> FindInventories(const std::string &bookCode, int number,
                                                            const std::string &text) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findInventories", "FindInventories RPC ERROR：");
        return ResultList<json::TInventoryJson>(m_provider, op, TRpcParams().Text(bookCode).Int(number).Text(text));
    }

    std::unique_ptr<model::TStoreItemSupplierArray>
    FindStoreItemSuppliers(const std::string &bookCode, int first, int second) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findStoreItemSuppliers", "FindStoreItemSuppliers RPC ERROR：");
        return ResultList<json::TStoreItemSupplierJson>(m_provider, op,
                                                        TRpcParams().Text(bookCode).Int(first).Int(second));
    }

    std::unique_ptr<model::TRptItemSaleSummaryArray>
    FindItemSaleSummaryDTO(const std::string &bookCode, int branchNum, const std::string &text,
                           core::TDateTime from, core::TDateTime to) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findItemSaleSummaryDTO", "FindItemSaleSummaryDTO RPC ERROR：");
        return ResultList<json::TRptItemSaleSummaryJson>(
            m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Text(text).Date(from).Date(to));
    }

    void UpdateItemSaleCeaseFlag(const std::string &bookCode, int number, bool ceased,
                                 const std::string &text) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.updateItemSaleCeaseFlag", "UpdateItemSaleCeaseFlag RPC ERROR：");
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Int(number).Bool(ceased).Text(text),
                        [](const IJsonRpcResult &) {});
    }

    void FilterItem(const std::string &bookCode, int number, const std::string &text, std::string &answer) override
    {
        static const TRpcOperation op = StandardRow("BizJsonRPC.filterItem", "FilterItem RPC ERROR：");
        answer.clear();
        answer = RunRpc<std::string>(m_provider, op, TRpcParams().Text(bookCode).Int(number).Text(text),
                                     ReadResultText);
    }

    double FindItemWholesalePrice(const std::string &firstText, int first, int second,
                                  const std::string &secondText, int third) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.findItemWholesalePrice",
                                                "findItemWholesalePrice RPC ERROR：",
                                                5000,
                                                30000,
                                                TRpcFailure::Raise);
        double price = -1;
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams()
                            .Text(firstText)
                            .Text(secondText)
                            .Int(first)
                            .Int(second)
                            .Text(std::to_string(third)),
                        [&](const IJsonRpcResult &r) {
                            const auto items = json::TWholesaleItem::FromJsonList(r.GetResult());
                            if (!items.empty() && items.front())
                                price = items.front()->ItemWholesalePrice;
                        });
        return price;
    }

    std::unique_ptr<model::TDistributionCentreMatrixArray>
    FindCentreMatrixs(const std::string &bookCode, int number, const std::string &text) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findCentreMatrixs", "findCentreMatrixs RPC ERROR");
        return ResultList<json::TDistributionCentreMatrixJson>(m_provider, op,
                                                               TRpcParams().Text(bookCode).Int(number).Text(text));
    }

    std::unique_ptr<model::TStoreMatrixArray>
    FindStoreMatrixSleepFlagV2(const std::string &bookCode, int branchNum, const std::string &itemNums) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.findStoreMatrixSleepFlagV2",
                                                "findStoreMatrixSleepFlag RPC ERROR：",
                                                30000,
                                                10000,
                                                TRpcFailure::Raise);
        // Built first: an item number that is no number fails here, before anything is sent.
        TRpcParams params;
        params.Text(bookCode).Value(json::TcommonRequest::ToItemNumsBranchNumsJson(branchNum, itemNums));
        return ResultList<json::TStoreMatrixJson>(m_provider, op, params);
    }

    bool FindPosTransferReturnFlag(const std::string &bookCode, int branchNum, int itemNum) override
    {
        static const TRpcOperation op = StandardRow(
            "BizJsonRPC.findPosTransferReturnFlag", "findPosTransferReturnFlag RPC ERROR??", TJsonCallerKind::Main);
        TRpcParams params;
        params.Text(bookCode).Value(json::TcommonRequest::ToItemNumsBranchNumJson(branchNum, std::to_string(itemNum)));
        return RunRpc<bool>(m_provider, op, params, [](const IJsonRpcResult &r) {
            return json::TStoreMatrixJson::FromJsonReturnFlag(r.GetResult());
        });
    }

    std::unique_ptr<model::TPosOrderArray> FindOrderByExternalNoV2(const std::string &bookCode,
                                                                   int branchNum,
                                                                   const std::string &externalNo,
                                                                   core::TDateTime from,
                                                                   core::TDateTime to) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findOrderByExternalNoV2", "FindOrderByExternalNo RPC ERROR：");
        return ResultList<json::TPosOrderJson>(
            m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Text(externalNo).Date(from).Date(to));
    }

    std::unique_ptr<model::TPosOrderArray>
    FindOrderByExternalNo(const std::string &bookCode, int branchNum, const std::string &externalNo) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findOrderByExternalNo", "FindOrderByExternalNo RPC ERROR：");
        return ResultList<json::TPosOrderJson>(m_provider, op,
                                               TRpcParams().Text(bookCode).Int(branchNum).Text(externalNo));
    }

    bool CheckPosOrderByRefBillNo(const std::string &bookCode, const std::string &orderNo) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.checkPosOrderByRefBillNo", "CheckPosOrderByRefBillNo RPC ERROR：");
        return RunRpc<bool>(m_provider, op, TRpcParams().Text(bookCode).Text(orderNo), ReadResultBool);
    }

    std::unique_ptr<model::TPosOrderArray> FindOrderByPhone(const std::string &bookCode,
                                                            int branchNum,
                                                            const std::string &phone,
                                                            core::TDateTime from,
                                                            core::TDateTime to) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findOrderByPhone", "findOrderByPhone RPC ERROR：");
        // The server takes the phone after the period, then the most orders it gives.
        return ResultList<json::TPosOrderJson>(
            m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Date(from).Date(to).Text(phone).Int(100));
    }

    void MvkdPay(const std::string &first, const std::string &second, double amount, const std::string &third) override
    {
        static const TRpcOperation op =
            SyncRow("CustomRPC.mvkdPay", "CustomerRPC.mvkdPay RPC ERROR：", 30000, 10000, TRpcFailure::Raise);
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(first).Text(second).Number(amount).Text(third),
                        [](const IJsonRpcResult &) {});
    }

    void MvkdRefund(const std::string &first, const std::string &second) override
    {
        static const TRpcOperation op =
            SyncRow("CustomRPC.mvkdRefund", "CustomerRPC.mvkdRefund RPC ERROR：", 30000, 10000, TRpcFailure::Raise);
        RunRpcOperation(m_provider, op, TRpcParams().Text(first).Text(second), [](const IJsonRpcResult &) {});
    }

    std::unique_ptr<model::TInventoryArray>
    FindInventoryByItemNums(const std::string &bookCode, int storehouseNum, const std::string &itemNums) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findInventoryByItemNums", "FindInventoryByItemNums RPC ERROR：");
        return ResultList<json::TInventoryJson>(
            m_provider, op, TRpcParams().Text(bookCode).Int(storehouseNum).Text(itemNums));
    }

    double FindCenterInventory(const std::string &bookCode, int first, int second) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findCenterInventory", "FindCenterInventory RPC ERROR：");
        return RunRpc<double>(m_provider, op, TRpcParams().Text(bookCode).Int(first).Int(second), ReadResultNumber);
    }

    double FindBranchInventory(const std::string &bookCode, int first, int second) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findBranchInventory", "FindBranchInventory RPC ERROR：");
        return RunRpc<double>(m_provider, op, TRpcParams().Text(bookCode).Int(first).Int(second), ReadResultNumber);
    }

    std::unique_ptr<model::TInventoryLnDetailArray>
    FindInventoryLnDetails(const std::string &bookCode, int storehouseNum, int itemNum, bool flag) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findInventoryLnDetails", "FindInventoryLnDetails RPC ERROR：");
        return ResultList<json::TInventoryLnDetailJson>(
            m_provider,
            op,
            TRpcParams().Text(bookCode).Text(std::to_string(storehouseNum)).Text(std::to_string(itemNum)).Bool(flag));
    }

    std::unique_ptr<model::TInventoryArray> FindCenterWithDetails(const std::string &bookCode, int number) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findCenterWithDetails", "FindCenterWithDetails RPC ERROR：");
        return ResultList<json::TInventoryJson>(m_provider, op, TRpcParams().Text(bookCode).Int(number));
    }

    std::unique_ptr<model::TBranchItemRecoredArray> FindBranchItemRecored(const std::string &bookCode,
                                                                          int first,
                                                                          int second,
                                                                          const std::string &firstText,
                                                                          const std::string &secondText) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findBranchItemRecored", "FindBranchItemRecored RPC ERROR：");
        return ResultList<json::TBranchItemRecoredJson>(
            m_provider, op, TRpcParams().Text(bookCode).Int(first).Int(second).Text(firstText).Text(secondText));
    }

    void SaveOrUpdateBranchItemGradeV2(const model::TBranchItemGrade &grade) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.saveOrUpdateBranchItemGradeV2", "SaveOrUpdateBranchItemGrade RPC ERROR：");
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(grade.SystemBookCode).Value(json::TBranchItemGradeJson::ToJson(grade, true)),
                        [](const IJsonRpcResult &) {});
    }

    int SaveOrUpdateStoreMatrixCaseFlagV2(const model::TStoreMatrix &matrix) override
    {
        static const TRpcOperation op = StandardRow("BizJsonRPC.saveOrUpdateStoreMatrixCaseFlagV2",
                                                    "saveOrUpdateStoreMatrixCaseFlagV2 RPC ERROR：");
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(matrix.SystemBookCode).Value(json::TStoreMatrixJson::ToJson(matrix, true)),
                        [](const IJsonRpcResult &) {});
        return 0;
    }

    std::unique_ptr<model::TStorehouseArray> FindStorehouses(const std::string &bookCode, int number) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findStorehouses", "FindStorehouses RPC ERROR：");
        return ResultList<json::TStorehouseJson>(m_provider, op, TRpcParams().Text(bookCode).Int(number));
    }

    std::unique_ptr<model::TInventory>
    ReadInventory(const std::string &bookCode, int storehouseNum, int itemNum) override
    {
        static const TRpcOperation op = StandardRow("BizJsonRPC.readInventory", "ReadInventory RPC ERROR：");
        std::unique_ptr<model::TInventory> inventory;
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(bookCode).Int(storehouseNum).Int(itemNum),
                        [&](const IJsonRpcResult &r) { inventory = json::TInventoryJson::FromJson(r.GetResult()); });
        return inventory;
    }

    std::unique_ptr<model::TInventoryArray>
    FindInventoryByBranchAndItem(const std::string &bookCode, int branchNum, int storehouseNum, int itemNum) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findInventoryByBranchAndItem", "FindInventoryByBranchAndItem RPC ERROR：");
        return ResultList<json::TInventoryJson>(
            m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Int(storehouseNum).Int(itemNum));
    }

    std::unique_ptr<model::TBranchItemRecored> GetBranchItemRecored(const std::string &bookCode,
                                                                    int first,
                                                                    int second) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.getBranchItemRecored", "GetBranchItemRecored RPC ERROR：");
        std::unique_ptr<model::TBranchItemRecored> record;
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(bookCode).Int(first).Int(second),
                        [&](const IJsonRpcResult &r) {
                            record = json::TBranchItemRecoredJson::FromJson(r.GetResult());
                        });
        return record;
    }

    std::unique_ptr<model::TSupplierArray> FindSuppliers(const std::string &bookCode) override
    {
        return ReadSuppliers(TRpcParams().Text(bookCode));
    }

    std::unique_ptr<model::TSupplierArray>
    FindSuppliersFiltered(const std::string &bookCode, int number, const std::string &text) override
    {
        return ReadSuppliers(TRpcParams().Text(bookCode).Int(number).Text(text));
    }

    std::unique_ptr<model::TAdjustmentOrder> SaveAdjustmentOrderV2(const model::TAdjustmentOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.saveAdjustmentOrderV2", "SaveAdjustmentOrder RPC ERROR：");
        return SendDocument<json::TAdjustmentOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    std::unique_ptr<model::TAdjustmentOrder> AuditAdjustmentOrderV2(const model::TAdjustmentOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.auditAdjustmentOrderV2",
                        "AuditAdjustmentOrder RPC ERROR：",
                        TJsonCallerKind::Main);
        return SendDocument<json::TAdjustmentOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    std::unique_ptr<model::TRequestOrder> SaveOrUpdateRequestOrderV2(const model::TRequestOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.saveOrUpdateRequestOrderV2", "SaveOrUpdateRequestOrder RPC ERROR：");
        return SendDocument<json::TRequestOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    std::unique_ptr<model::TRequestOrder> AuditRequestOrderV2(const model::TRequestOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.auditRequestOrderV2", "AuditRequestOrder RPC ERROR??");
        return SendDocument<json::TRequestOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    std::unique_ptr<model::TTransferInOrder> AuditTransferInOrderV2(const model::TTransferInOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.auditTransferInOrderV2", "auditTransferInOrderV2 RPC ERROR：");
        return SendDocument<json::TTransferInOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    std::unique_ptr<model::TTransferInOrder>
    SaveOrUpdateTransferInOrderV2(const model::TTransferInOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.saveOrUpdateTransferInOrderV2",
                        "saveOrUpdateTransferInOrderV2 RPC ERROR：");
        return SendDocument<json::TTransferInOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    std::unique_ptr<model::TTransferInOrder>
    SaveAndAuditTransferInOrderV2(const model::TTransferInOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.saveAndAuditTransferInOrderV2",
                        "saveAndAuditTransferInOrderV2 RPC ERROR：");
        return SendDocument<json::TTransferInOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    std::unique_ptr<model::TWholesaleOrder> SaveOrUpdateWholesaleOrderV2(const model::TWholesaleOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.saveOrUpdateWholesaleOrderV2", "saveOrUpdateWholesaleOrderV2 RPC ERROR：");
        return SendDocument<json::TWholesaleOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    std::unique_ptr<model::TWholesaleOrder> AuditWholesaleOrderV2(const model::TWholesaleOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.auditWholesaleOrderV2", "auditWholesaleOrderV2 RPC ERROR：");
        return SendDocument<json::TWholesaleOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    std::unique_ptr<model::TOtherInout> SaveOrUpdateOtherInoutV2(const model::TOtherInout &doc) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.saveOrUpdateOtherInoutV2", "saveOrUpdateOtherInoutV2 RPC ERROR：");
        return SendDocument<json::TOtherInoutJson>(m_provider, op, doc.SystemBookCode, doc);
    }

    std::unique_ptr<model::TOtherInout> AuditOtherInoutV2(const model::TOtherInout &doc) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.auditOtherInoutV2",
                        "auditOtherInoutV2 RPC ERROR：",
                        TJsonCallerKind::Main);
        return SendDocument<json::TOtherInoutJson>(m_provider, op, doc.SystemBookCode, doc);
    }

    std::unique_ptr<model::TAssembleSplit> SaveOrUpdateAssembleSplitV2(const model::TAssembleSplit &doc) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.saveOrUpdateAssembleSplitV2", "saveOrUpdateAssembleSplitV2 RPC ERROR：");
        return SendDocument<json::TAssembleSplitJson>(m_provider, op, doc.SystemBookCode, doc);
    }

    std::unique_ptr<model::TAssembleSplit> AuditAssembleSplitV2(const model::TAssembleSplit &doc) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.auditAssembleSplitV2",
                        "auditAssembleSplitV2 RPC ERROR：",
                        TJsonCallerKind::Main);
        return SendDocument<json::TAssembleSplitJson>(m_provider, op, doc.SystemBookCode, doc);
    }

    std::unique_ptr<model::TTransferOutOrder> SaveOrUpdateOutOrderV2(const model::TTransferOutOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.saveOrUpdateOutOrderV2", "saveOrUpdateOutOrderV2 RPC ERROR：");
        return SendDocument<json::TTransferOutOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    std::unique_ptr<model::TTransferOutOrder> AuditOutOrderV2(const model::TTransferOutOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.auditOutOrderV2", "auditOutOrderV2 RPC ERROR：", TJsonCallerKind::Main);
        return SendDocument<json::TTransferOutOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    std::unique_ptr<model::TReceiveOrder> SaveOrUpdateReceiveOrderV2(const model::TReceiveOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.saveOrUpdateReceiveOrderV2", "saveOrUpdateReceiveOrderV2 RPC ERROR：");
        return SendDocument<json::TReceiveOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    std::unique_ptr<model::TReceiveOrder> AuditReceiveOrderV2(const model::TReceiveOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.auditReceiveOrderV2", "auditReceiveOrderV2 RPC ERROR：");
        return SendDocument<json::TReceiveOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    std::unique_ptr<model::TReturnOrder> SaveReturnOrderV2(const model::TReturnOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.saveReturnOrderV2", "saveReturnOrderV2 RPC ERROR：");
        return SendDocument<json::TReturnOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    std::unique_ptr<model::TReturnOrder> AuditReturnOrderV2(const model::TReturnOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.auditReturnOrderV2", "auditReturnOrderV2 RPC ERROR：");
        return SendDocument<json::TReturnOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    std::unique_ptr<model::TInnerOrder> SaveOrUpdateAllInnerOrder(const model::TInnerOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("InnerOrderRpc.saveOrUpdateAll", "InnerOrderRpc.saveOrUpdateAll RPC ERROR：");
        return SendDocument<json::TInnerOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    std::unique_ptr<model::TInnerOrder> AuditInnerOrder(const model::TInnerOrder &order) override
    {
        // The server's own label of this call is the one of the transfer-out audit.
        static const TRpcOperation op = StandardRow("InnerOrderRpc.audit", "auditOutOrderV2 RPC ERROR：");
        return SendDocument<json::TInnerOrderJson>(m_provider, op, order.SystemBookCode, order);
    }

    void DeleteInOrderV2(const model::TTransferInOrder &order) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.deleteInOrderV2", "deleteInOrderV2 RPC ERROR：");
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(order.SystemBookCode).Value(json::TTransferInOrderJson::ToJson(order, true)),
                        [](const IJsonRpcResult &) {});
    }

    std::unique_ptr<model::TTransferOutOrderArray> FindTransferOutOrders(const std::string &bookCode,
                                                                         int number,
                                                                         core::TDateTime from,
                                                                         core::TDateTime to,
                                                                         bool flag) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.findTransferOutOrders", "FindTransferOutOrders RPC ERROR：");
        return ResultList<json::TTransferOutOrderJson>(
            m_provider, op, TRpcParams().Text(bookCode).Int(number).Date(from).Date(to).Bool(flag));
    }

    std::unique_ptr<model::TProcessingInOrder>
    SaveProcessingInOrder(const std::string &bookCode, const model::TProcessingInOrder &order, bool flag) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.saveProcessingInOrder", "saveProcessingInOrder RPC ERROR：");
        std::unique_ptr<model::TProcessingInOrder> stored;
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(bookCode).Value(json::TProcessingInOrderJson::ToJson(order, true)).Bool(flag),
                        [&](const IJsonRpcResult &r) {
                            stored = json::TProcessingInOrderJson::FromJson(r.GetResult());
                        });
        return stored;
    }

    std::unique_ptr<model::TOtherInout> ReadOtherInout(const std::string &bookCode,
                                                       const std::string &billNo) override
    {
        static const TRpcOperation op = StandardRow("BizJsonRPC.readOtherInout", "readOtherInout RPC ERROR：");
        std::unique_ptr<model::TOtherInout> doc;
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Text(billNo), [&](const IJsonRpcResult &r) {
            doc = json::TOtherInoutJson::FromJson(r.GetResult());
        });
        return doc;
    }

    std::unique_ptr<model::TOtherInout> SaveAndAuditOtherInout(const std::string &bookCode,
                                                               const model::TOtherInout &doc) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.saveAndAuditOtherInout", "saveAndAuditOtherInout RPC ERROR：");
        std::unique_ptr<model::TOtherInout> stored = SendDocument<json::TOtherInoutJson>(m_provider, op, bookCode, doc);
        // Only the stored document proves the save (under the till's own number when it sent one):
        // a reply of another form (a result code, an empty record) may follow a save the server did.
        if (!stored || (!doc.OtherInoutBillNo.empty() && stored->OtherInoutBillNo != doc.OtherInoutBillNo))
            throw ERpcOutcomeUnknown("其他收支保存结果未知：服务器未返回单据[" + doc.OtherInoutBillNo + "]");
        return stored;
    }

    bool BatchSaveByPos(const std::string &bookCode, const model::TOssObjectArray &photos) override
    {
        static const TRpcOperation op = SyncRow("BizJsonRPC.batchSaveByPos",
                                                "BizJsonRPC.batchSaveByPos RPC ERROR：",
                                                30000,
                                                30000,
                                                TRpcFailure::Quiet);
        return RunRpc<bool>(m_provider,
                            op,
                            TRpcParams().Text(bookCode).Value(json::TOssObjectJson::ToJsonList(photos, true)),
                            ReadResultBool);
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

    double ReadCardBranchMoney(const std::string &bookCode, int branchNum) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.readCardBranchMoney", "ReadCardBranchMoney RPC ERROR：");
        return RunRpc<double>(m_provider, op, TRpcParams().Text(bookCode).Int(branchNum), ReadResultNumber);
    }

    double SumUnSettlementCardTotal(const std::string &bookCode, int branchNum) override
    {
        static const TRpcOperation op =
            StandardRow("BizJsonRPC.sumUnSettlementCardTotal", "SumUnSettlementCardTotal RPC ERROR：");
        return RunRpc<double>(m_provider, op, TRpcParams().Text(bookCode).Int(branchNum), ReadResultNumber);
    }

    void UsedTicketSendDetail(const std::string &bookCode, const model::TTicketSendDetail &coupon) override
    {
        static const TRpcOperation op = StandardRow("BizJsonRPC.usedTicketSendDetail",
                                                    "UsedTicketSendDetail RPC ERROR：", TJsonCallerKind::Main);
        RunRpcOperation(m_provider, op,
                        TRpcParams().Text(bookCode).Value(json::TTicketSendDetailJson::ToJson(coupon, true)),
                        [](const IJsonRpcResult &) {});
    }

    std::unique_ptr<model::TTicketSendDetailArray>
    FindTicketSendDetailsByPreOrderNo(const std::string &bookCode, const std::string &preOrderNo) override
    {
        static const TRpcOperation op = StandardRow("BizJsonRPC.findTicketSendDetailsByPreOrderNo",
                                                    "FindTicketSendDetailsByPreOrderNo RPC ERROR：",
                                                    TJsonCallerKind::Main);
        auto coupons = RunRpc<std::unique_ptr<model::TTicketSendDetailArray>>(
            m_provider, op, TRpcParams().Text(bookCode).Text(preOrderNo),
            [](const IJsonRpcResult &r) { return json::TTicketSendDetailJson::FromJsonList(r.GetResult()); });
        return coupons ? std::move(coupons) : std::make_unique<model::TTicketSendDetailArray>();
    }

private:
    //! The server tells the two supplier searches apart by the count of the params.
    std::unique_ptr<model::TSupplierArray> ReadSuppliers(const TRpcParams &params)
    {
        static const TRpcOperation op = StandardRow("BizJsonRPC.findSuppliers", "FindSuppliers RPC ERROR：");
        return ResultList<json::TSupplierJson>(m_provider, op, params);
    }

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
