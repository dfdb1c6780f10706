// The till's client of the business server's JSON-RPC methods ("BizJsonRPC.*") on the
// synchronisation caller. Every method is one call in the operation frame; the service keeps
// no state of its own.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/logistics.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "model/settings.h"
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
    virtual std::unique_ptr<json::TBranchBalanceJson>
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
    //! Locks the document for the user for that many seconds: empty when granted, else the
    //! server's text to show. Raises on failure.
    virtual std::string CheckOrderLockV2(const model::TAppUser &user,
                                         const std::string &docType,
                                         const std::string &docFid,
                                         int seconds) = 0;
    //! Releases the user's lock of the document. Raises on failure.
    virtual void ReleaseOrderLockV2(const std::string &bookCode,
                                    int appUserNum,
                                    const std::string &docType,
                                    const std::string &docFid) = 0;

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
};

namespace CoBizJsonRpcService {
//! A new service over the host's callers.
std::unique_ptr<IBizJsonRpcService> Create();
//! A new service over the given callers; the provider must outlive the service.
std::unique_ptr<IBizJsonRpcService> Create(IJsonCallerProvider &provider);
} // namespace CoBizJsonRpcService

} // namespace services
