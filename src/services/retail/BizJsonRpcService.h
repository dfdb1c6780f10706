// The till's client of the business server's JSON-RPC methods ("BizJsonRPC.*") on the
// synchronisation caller. Every method is one call in the operation frame; the service keeps
// no state of its own.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/logistics.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/reports.h"
#include "model/sales.h"
#include "model/settings.h"
#include "model/wholesale.h"
#include "services/json/org/BranchBalanceJson.h"
#include "services/jsonrpc/RpcOperation.h"
#include "services/retail/PolicyAction.h"

#include <memory>
#include <string>

namespace services {

class IBizJsonRpcService
{
public:
    virtual ~IBizJsonRpcService() = default;

    //! The sold amounts of the given policies; a new list, empty when the result has none.
    //! Raises the translated text on failure.
    virtual TPolicyActionList FindPolicySaleAmount(const std::string &bookCode,
                                                   int branchNum,
                                                   const TPolicyActionList &actions) = 0;
    //! Whether the tenant uses the new user centre; false after a failure (logged).
    virtual bool CheckNewUser(const std::string &bookCode) = 0;
    //! The tenant's resource of that name, asked of the synchronisation server with the
    //! given tenant's settings (another tenant's call carries none of the till's token);
    //! null when the server has none. Raises the translated text on failure.
    virtual std::unique_ptr<model::TBookResource>
    ReadBookResource(const std::string &bookCode, const std::string &resourceName) = 0;
    //! Sends the machine record (with its install path) to the server. Raises on failure.
    virtual void UpdatePosMachineV2(const model::TPosMachine &machine) = 0;
    //! Sends the changed payment of a stored sale for the payment's tenant; a payment without
    //! one takes `tillBookCode`, which stays in it. Raises on failure after a log line with the
    //! payment (its numbers masked).
    virtual void UpdatePaymentV2(model::TPayment &payment, const std::string &tillBookCode) = 0;
    //! The branch's card payments still to debit ("BizJsonRPC.findShiftUnPaidPayments"); never
    //! null.
    virtual std::unique_ptr<model::TPaymentArray> FindShiftUnPaidPayments(const std::string &bookCode,
                                                                          int branchNum) = 0;
    //! The branch's last carried-over stock day as the server writes it ("yyyymmdd", "null" or
    //! empty). Raises on failure.
    virtual std::string GetLastStockCarryDay(const std::string &bookCode, int branchNum) = 0;
    //! The branch's account balances; null when the server has none or the call failed (logged).
    virtual std::unique_ptr<services::json::TBranchBalanceJson>
    FindLoginBranchBalance(const std::string &bookCode, int branchNum) = 0;
    //! The sequence number the server issues to the machine; 0 on failure (logged) or without
    //! an answer. The branch number is not sent.
    virtual int IssuePosMachineSequence(const std::string &bookCode,
                                        int branchNum,
                                        const model::TPosMachine &machine) = 0;
    //! The kit lines of an item as the server keeps them; an empty list (never null) when the
    //! result is absent. Raises the translated text on failure.
    virtual std::unique_ptr<model::TPosItemKitArray> FindPosItemKits(const std::string &bookCode,
                                                                     int itemNum) = 0;
    //! Whether the storehouse holds items with negative stock. Raises the translated text on
    //! failure.
    virtual bool CheckNegativeItem(const std::string &bookCode, int branchNum, int storehouseNum) = 0;
    //! Marks the shift on the server as closed after an open payment outcome. Logs
    //! "远程更新班次标记异常[...]" and raises the translated text on failure.
    virtual void UpdateShiftTableErrorFlag(const std::string &bookCode,
                                           int branchNum,
                                           int shiftTableNum,
                                           const std::string &bizday) = 0;
    //! The clients whose code, name, shorthand or phone matches the text; an empty list (never
    //! null) when none does. Raises the translated text on failure.
    virtual std::unique_ptr<model::TPosClientArray>
    FindPosClientsByVar(const std::string &bookCode, int branchNum, const std::string &text) = 0;
    //! The POS machines of the branch; an empty list (never null) when the result is absent.
    //! Raises the translated text on failure.
    virtual std::unique_ptr<model::TPosMachineArray> FindPosMachines(const std::string &bookCode,
                                                                     int branchNum) = 0;

    // --- stock-check orders and their lock ------------------------------------------------
    //! The branch's check orders dated between the two times; an empty list (never null) when
    //! the result is absent. Raises the translated text on failure.
    virtual std::unique_ptr<model::TCheckOrderArray> FindCheckOrders(const std::string &bookCode,
                                                                     int branchNum,
                                                                     core::TDateTime from,
                                                                     core::TDateTime to) = 0;
    //! One check order with its lines; null when the server has none. Raises on failure.
    virtual std::unique_ptr<model::TCheckOrder> ReadCheckOrder(const std::string &bookCode,
                                                               const std::string &orderFid) = 0;
    //! Sends one counted line; the line as the server stored it. Raises on failure.
    virtual std::unique_ptr<model::TCheckOrderDetail>
    SynchCheckOrderDetail(const std::string &bookCode, const model::TCheckOrderDetail &detail) = 0;
    //! Creates or updates the order (its own tenant code); the order as stored. Raises on failure.
    virtual std::unique_ptr<model::TCheckOrder> SaveOrUpdateCheckOrderV2(const model::TCheckOrder &order) = 0;
    //! Sends the finished line with the name of the user who finished it; the line as stored.
    virtual std::unique_ptr<model::TCheckOrderDetail> FinishCheckOrderDetail(const std::string &bookCode,
                                                                             const model::TCheckOrderDetail &detail,
                                                                             const std::string &userName) = 0;
    //! On the main caller, with five minutes for the reply; 30 s put back whatever happened.
    virtual std::unique_ptr<model::TCheckOrder> AuditCheckOrderV2(const model::TCheckOrder &order) = 0;
    //! Locks the document for the user for that many seconds: empty when granted (the reply's
    //! result is an empty text), else the server's text to show; a reply without a result, or
    //! a null one, is no grant: "盘点单锁定失败，请重试！". Raises on failure.
    virtual std::string CheckOrderLockV2(const model::TAppUser &user,
                                         const std::string &docType,
                                         const std::string &docFid,
                                         int seconds) = 0;
    //! Releases the user's lock of the document. Raises on failure.
    virtual void ReleaseOrderLockV2(const std::string &bookCode,
                                    int appUserNum,
                                    const std::string &docType,
                                    const std::string &docFid) = 0;

    // --- price-tag source documents and price adjustments --------------------------------------
    // Every call raises the translated text on failure; lists are empty (never null) and
    // records null without a result. Periods are sent start first.
    virtual std::unique_ptr<model::TTransferOutOrderArray>
    FindAuditOutOrders(const std::string &bookCode, int branchNum, core::TDateTime from, core::TDateTime to) = 0;
    virtual std::unique_ptr<model::TOutOrderDetailArray> FindOutOrderDetails(const std::string &bookCode,
                                                                             const std::string &outOrderFid) = 0;
    virtual std::unique_ptr<model::TPricetagRequestArray>
    FindAuditPricetagRequests(const std::string &bookCode, int branchNum, core::TDateTime from, core::TDateTime to) = 0;
    //! 0 without a result.
    virtual double FindValidRequestAmount(const std::string &bookCode, int first, int second, int third) = 0;
    virtual std::unique_ptr<model::TPriceAdjustmentArray>
    FindPriceAdjustments(const std::string &bookCode, int branchNum, core::TDateTime from, core::TDateTime to) = 0;
    virtual std::unique_ptr<model::TPriceAdjustment> ReadPriceAdjustment(const std::string &bookCode,
                                                                         const std::string &adjustmentFid) = 0;
    //! Sends the adjustment's own tenant code and the adjustment with its classes.
    virtual void SaveAndAuditElementPriceAdjustment(const model::TElementPriceAdjustment &adjustment) = 0;

    // --- items, stock and matrices ------------------------------------------------------------
    // Every call raises the translated text on failure; lists are empty (never null) without a
    // result. The unnamed numbers and texts are sent as given.
    virtual std::unique_ptr<model::TInventoryArray> FindInventories(const std::string &bookCode, int number,
                                                                    const std::string &text) = 0;
    virtual std::unique_ptr<model::TStoreItemSupplierArray>
    FindStoreItemSuppliers(const std::string &bookCode, int first, int second) = 0;
    virtual std::unique_ptr<model::TRptItemSaleSummaryArray>
    FindItemSaleSummaryDTO(const std::string &bookCode, int branchNum, const std::string &text,
                           core::TDateTime from, core::TDateTime to) = 0;
    virtual void UpdateItemSaleCeaseFlag(const std::string &bookCode, int number, bool ceased,
                                         const std::string &text) = 0;
    //! `answer` is emptied first, then gets the reply's result text (empty without one).
    virtual void FilterItem(const std::string &bookCode, int number, const std::string &text,
                            std::string &answer) = 0;
    //! The first listed item's wholesale price; -1 when the server lists none. 5 s for the reply.
    virtual double FindItemWholesalePrice(const std::string &firstText, int first, int second,
                                          const std::string &secondText, int third) = 0;
    virtual std::unique_ptr<model::TDistributionCentreMatrixArray>
    FindCentreMatrixs(const std::string &bookCode, int number, const std::string &text) = 0;
    //! The store matrices of the items (numbers separated by commas) at the branch; a part that
    //! is no whole number raises EConvertError before anything is sent. 10 s put back.
    virtual std::unique_ptr<model::TStoreMatrixArray>
    FindStoreMatrixSleepFlagV2(const std::string &bookCode, int branchNum, const std::string &itemNums) = 0;
    //! On the main caller: whether the item may be returned at the branch.
    virtual bool FindPosTransferReturnFlag(const std::string &bookCode, int branchNum, int itemNum) = 0;

    // --- sale orders for returns and the tenant payment calls ----------------------------------
    // Every call raises the translated text on failure; the searches give an empty list
    // (never null) without a result.
    //! The branch's orders of that external (platform) number within the period.
    virtual std::unique_ptr<model::TPosOrderArray> FindOrderByExternalNoV2(const std::string &bookCode,
                                                                           int branchNum,
                                                                           const std::string &externalNo,
                                                                           core::TDateTime from,
                                                                           core::TDateTime to) = 0;
    //! The branch's orders of that external (platform) number, any time.
    virtual std::unique_ptr<model::TPosOrderArray>
    FindOrderByExternalNo(const std::string &bookCode, int branchNum, const std::string &externalNo) = 0;
    //! Whether the order was already returned at a till (false without a result).
    virtual bool CheckPosOrderByRefBillNo(const std::string &bookCode, const std::string &orderNo) = 0;
    //! The branch's orders of that mobile number within the period (at most 100).
    virtual std::unique_ptr<model::TPosOrderArray> FindOrderByPhone(const std::string &bookCode,
                                                                    int branchNum,
                                                                    const std::string &phone,
                                                                    core::TDateTime from,
                                                                    core::TDateTime to) = 0;
    //! The tenant's own payment call; the sync caller is left at 10 s afterwards.
    virtual void MvkdPay(const std::string &first, const std::string &second, double amount,
                         const std::string &third) = 0;
    //! The tenant's own refund call; the sync caller is left at 10 s afterwards.
    virtual void MvkdRefund(const std::string &first, const std::string &second) = 0;

    // --- stock, item records, storehouses and suppliers -------------------------------------
    // Every call raises the translated text on failure; lists are empty (never null) and
    // records null without a result. The unnamed numbers and texts are sent as given.
    //! The stock of the items (their numbers as one text, sent as it is) in the storehouse.
    virtual std::unique_ptr<model::TInventoryArray>
    FindInventoryByItemNums(const std::string &bookCode, int storehouseNum, const std::string &itemNums) = 0;
    //! The centre's stock quantity (0 without a result).
    virtual double FindCenterInventory(const std::string &bookCode, int first, int second) = 0;
    //! A branch's stock quantity (0 without a result).
    virtual double FindBranchInventory(const std::string &bookCode, int first, int second) = 0;
    //! The stock by batch number of an item in a storehouse; both numbers go as decimal text.
    virtual std::unique_ptr<model::TInventoryLnDetailArray>
    FindInventoryLnDetails(const std::string &bookCode, int storehouseNum, int itemNum, bool flag) = 0;
    virtual std::unique_ptr<model::TInventoryArray> FindCenterWithDetails(const std::string &bookCode,
                                                                          int number) = 0;
    virtual std::unique_ptr<model::TBranchItemRecoredArray> FindBranchItemRecored(const std::string &bookCode,
                                                                                  int first,
                                                                                  int second,
                                                                                  const std::string &firstText,
                                                                                  const std::string &secondText) = 0;
    virtual void SaveOrUpdateBranchItemGradeV2(const model::TBranchItemGrade &grade) = 0;
    //! Always 0: nothing is read from the reply.
    virtual int SaveOrUpdateStoreMatrixCaseFlagV2(const model::TStoreMatrix &matrix) = 0;
    virtual std::unique_ptr<model::TStorehouseArray> FindStorehouses(const std::string &bookCode, int number) = 0;
    //! One item's stock in one storehouse.
    virtual std::unique_ptr<model::TInventory> ReadInventory(const std::string &bookCode,
                                                             int storehouseNum,
                                                             int itemNum) = 0;
    //! The stock rows of the branch, storehouse and item (0: any).
    virtual std::unique_ptr<model::TInventoryArray>
    FindInventoryByBranchAndItem(const std::string &bookCode, int branchNum, int storehouseNum, int itemNum) = 0;
    virtual std::unique_ptr<model::TBranchItemRecored> GetBranchItemRecored(const std::string &bookCode,
                                                                            int first,
                                                                            int second) = 0;
    //! Every supplier (one params element).
    virtual std::unique_ptr<model::TSupplierArray> FindSuppliers(const std::string &bookCode) = 0;
    //! The suppliers the number and text choose (three params elements, same wire method).
    virtual std::unique_ptr<model::TSupplierArray>
    FindSuppliersFiltered(const std::string &bookCode, int number, const std::string &text) = 0;

    // --- logistics documents ------------------------------------------------------------------
    // Each sends the document's own tenant code and the document with its classes; the
    // document as the server stored it comes back (null when the reply has no result). The
    // document passed in is not changed. Every failure raises the translated text; one whose
    // outcome is unknown raises ERpcOutcomeUnknown.
    virtual std::unique_ptr<model::TAdjustmentOrder> SaveAdjustmentOrderV2(const model::TAdjustmentOrder &order) = 0;
    //! On the main caller.
    virtual std::unique_ptr<model::TAdjustmentOrder> AuditAdjustmentOrderV2(const model::TAdjustmentOrder &order) = 0;
    virtual std::unique_ptr<model::TRequestOrder> SaveOrUpdateRequestOrderV2(const model::TRequestOrder &order) = 0;
    virtual std::unique_ptr<model::TRequestOrder> AuditRequestOrderV2(const model::TRequestOrder &order) = 0;
    virtual std::unique_ptr<model::TTransferInOrder> AuditTransferInOrderV2(const model::TTransferInOrder &order) = 0;
    virtual std::unique_ptr<model::TTransferInOrder>
    SaveOrUpdateTransferInOrderV2(const model::TTransferInOrder &order) = 0;
    virtual std::unique_ptr<model::TTransferInOrder>
    SaveAndAuditTransferInOrderV2(const model::TTransferInOrder &order) = 0;
    virtual std::unique_ptr<model::TWholesaleOrder>
    SaveOrUpdateWholesaleOrderV2(const model::TWholesaleOrder &order) = 0;
    virtual std::unique_ptr<model::TWholesaleOrder> AuditWholesaleOrderV2(const model::TWholesaleOrder &order) = 0;
    virtual std::unique_ptr<model::TOtherInout> SaveOrUpdateOtherInoutV2(const model::TOtherInout &doc) = 0;
    //! On the main caller.
    virtual std::unique_ptr<model::TOtherInout> AuditOtherInoutV2(const model::TOtherInout &doc) = 0;
    virtual std::unique_ptr<model::TAssembleSplit> SaveOrUpdateAssembleSplitV2(const model::TAssembleSplit &doc) = 0;
    //! On the main caller.
    virtual std::unique_ptr<model::TAssembleSplit> AuditAssembleSplitV2(const model::TAssembleSplit &doc) = 0;
    virtual std::unique_ptr<model::TTransferOutOrder>
    SaveOrUpdateOutOrderV2(const model::TTransferOutOrder &order) = 0;
    //! On the main caller.
    virtual std::unique_ptr<model::TTransferOutOrder> AuditOutOrderV2(const model::TTransferOutOrder &order) = 0;
    virtual std::unique_ptr<model::TReceiveOrder> SaveOrUpdateReceiveOrderV2(const model::TReceiveOrder &order) = 0;
    virtual std::unique_ptr<model::TReceiveOrder> AuditReceiveOrderV2(const model::TReceiveOrder &order) = 0;
    virtual std::unique_ptr<model::TReturnOrder> SaveReturnOrderV2(const model::TReturnOrder &order) = 0;
    virtual std::unique_ptr<model::TReturnOrder> AuditReturnOrderV2(const model::TReturnOrder &order) = 0;
    virtual std::unique_ptr<model::TInnerOrder> SaveOrUpdateAllInnerOrder(const model::TInnerOrder &order) = 0;
    virtual std::unique_ptr<model::TInnerOrder> AuditInnerOrder(const model::TInnerOrder &order) = 0;
    //! Deletes the transfer-in order; the reply's result is not read.
    virtual void DeleteInOrderV2(const model::TTransferInOrder &order) = 0;
    //! The branch's transfer-out orders between the two dates; an empty list (never null)
    //! without a result.
    virtual std::unique_ptr<model::TTransferOutOrderArray> FindTransferOutOrders(const std::string &bookCode,
                                                                                 int number,
                                                                                 core::TDateTime from,
                                                                                 core::TDateTime to,
                                                                                 bool flag) = 0;
    //! The processing-in order sent with the given tenant code and the flag as it is.
    virtual std::unique_ptr<model::TProcessingInOrder>
    SaveProcessingInOrder(const std::string &bookCode, const model::TProcessingInOrder &order, bool flag) = 0;
    //! The other in/out document of that bill number; null when the server has none.
    virtual std::unique_ptr<model::TOtherInout> ReadOtherInout(const std::string &bookCode,
                                                               const std::string &billNo) = 0;
    //! Saves and audits the document in one call, sent with the given tenant code.
    virtual std::unique_ptr<model::TOtherInout> SaveAndAuditOtherInout(const std::string &bookCode,
                                                                       const model::TOtherInout &doc) = 0;
    //! Stores the photos of a document; false when the server did not (a failure is logged,
    //! never raised: the caller must act on false).
    virtual bool BatchSaveByPos(const std::string &bookCode, const model::TOssObjectArray &photos) = 0;

    // --- clients of the on-account tender ---------------------------------------------------
    //! The client of that identifier; null when the server has none. Raises the translated text
    //! on failure.
    virtual std::unique_ptr<model::TPosClient> GetPosClient(const std::string &bookCode,
                                                            const std::string &clientFid) = 0;
    //! As GetPosClient, asked for the branch (the server tells the two apart by the count of
    //! the params).
    virtual std::unique_ptr<model::TPosClient>
    GetPosClientOfBranch(const std::string &bookCode, int branchNum, const std::string &clientFid) = 0;
    //! The client's on-account money not yet cleared (0 without a result). Raises the
    //! translated text on failure.
    virtual double FindUnClearData(const std::string &bookCode, int branchNum, const std::string &clientFid) = 0;

    // --- price tags ---------------------------------------------------------------------------
    //! The extension texts of the items (numbers separated by commas), one row per item the
    //! server knows, in its order; an empty list (never null) without a result. Raises the
    //! translated text on failure.
    virtual std::unique_ptr<model::TPosItemMatrixArray>
    FindPosItemMatries(const std::string &bookCode, const std::string &itemNums) = 0;

    // --- message board ------------------------------------------------------------------------
    // Every call raises the translated text on failure; lists are empty (never null) and
    // records null without a result.
    //! The messages the user sent, with their copies (search text, a second text sent as it is,
    //! and the send dates).
    virtual std::unique_ptr<model::TMessageBoardArray>
    FindMessageBoardV2(const std::string &bookCode, int userNum, const std::string &condition,
                       const std::string &second, core::TDateTime from, core::TDateTime to) = 0;
    //! Sends the message's own book code and the message.
    virtual void SaveMessageBoardV2(const model::TMessageBoard &message) = 0;
    virtual void UpdateMessageBoardTopTag(const std::string &bookCode, const std::string &messageId,
                                          bool pinned) = 0;
    virtual std::unique_ptr<model::TMessageBoardArray> FindTopMessages(const std::string &bookCode,
                                                                       int number) = 0;
    virtual std::unique_ptr<model::TMessageBoard> ReadMessageBoard(const std::string &bookCode,
                                                                   const std::string &messageId) = 0;
    //! The attachment with its bytes.
    virtual std::unique_ptr<model::TMessageAttachment>
    ReadMessageAttachment(const std::string &bookCode, const std::string &attachmentId) = 0;
    //! On the main caller. `attachmentId` is emptied first, then gets the server's new id
    //! (empty without a result).
    virtual void SaveMessageAttachmentV2(const std::string &bookCode,
                                         const model::TMessageAttachment &attachment,
                                         std::string &attachmentId) = 0;
    virtual void DeleteMessageAttachment(const std::string &bookCode, const std::string &attachmentId) = 0;
    //! The message's attachments without their bytes.
    virtual std::unique_ptr<model::TMessageAttachmentArray>
    FindMessageAttachments(const std::string &bookCode, const std::string &messageId) = 0;
    // --- card deposits of the branch ------------------------------------------------------------
    //! What the branch's account card may still take in deposits. Raises the translated text.
    virtual double ReadCardBranchMoney(const std::string &bookCode, int branchNum) = 0;
    //! The branch's deposits and consumptions not yet settled with the head office. Raises the
    //! translated text.
    virtual double SumUnSettlementCardTotal(const std::string &bookCode, int branchNum) = 0;
    //! Records the coupon as used at the centre, as the till marked it (main caller, 30 s, 30 s
    //! put back). Raises the translated text.
    virtual void UsedTicketSendDetail(const std::string &bookCode, const model::TTicketSendDetail &coupon) = 0;
    //! The coupons sent for a pre-order (main caller, 30 s, 30 s put back); never null. Raises
    //! the translated text.
    virtual std::unique_ptr<model::TTicketSendDetailArray>
    FindTicketSendDetailsByPreOrderNo(const std::string &bookCode, const std::string &preOrderNo) = 0;
};

namespace CoBizJsonRpcService {
//! A new service over the host's callers.
std::unique_ptr<IBizJsonRpcService> Create();
//! A new service over the given callers; the provider must outlive the service.
std::unique_ptr<IBizJsonRpcService> Create(IJsonCallerProvider &provider);
} // namespace CoBizJsonRpcService

} // namespace services
