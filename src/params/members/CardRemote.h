// The card remote routines of the member rules: the card service's look-ups (each with its
// start and finish line) and the one cached card user the card screens read from the member
// centre's card cache. A cloud check that refuses a card drops that cached card user, so the
// next read goes to the server. The cached card user may be touched by the point jobs beside
// the user-interface thread, so it is kept under a mutex.
#pragma once

#include "model/cards.h"
#include "model/memberdto.h"
#include "model/sales.h"
#include "services/json/member/ExchangeCardJson.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace services::rpc {
class ICardRemoteRpcService;
class IMemberRpcService;
class IVipCustomerRpcService;
} // namespace services::rpc

namespace model {
class TPosOrder;
class TPosOrderDetail;
} // namespace model
namespace services::json::receipt {
struct TDllMasfPosTemplateContext;
}

namespace params {

using TCardRemoteCreator = std::function<std::unique_ptr<services::rpc::ICardRemoteRpcService>()>;
using TCardMemberCreator = std::function<std::unique_ptr<services::rpc::IMemberRpcService>()>;

//! The card service the routines use (null: the client over the host's callers).
void RegisterCardRemoteService(TCardRemoteCreator creator);
//! The member service the card routines use (null: the client over the host's callers).
void RegisterCardMemberService(TCardMemberCreator creator);

//! One pass over the user-interface messages that are waiting, run when a look-up has finished
//! (also after its error), so that the screen repaints while cards are read one after another.
//! Null: none (a till without a message loop).
void RegisterCardRemoteMessagePump(std::function<void()> pump);
//! One pass of the registered message pump, for the look-ups outside this module.
void RunCardRemoteMessagePump();

//! The member's analysis at the member centre; an empty record when it has none. The error
//! passes through.
std::unique_ptr<model::TCustomerAnalyseInfo> RemoteReadCustomerAnalyseInfo(const std::string &customerId);

//! Switches the member's change wallet on or off at the member centre; the error passes
//! through. Ends with the message pump.
void RemoteSetCustomerEnableCoinWallet(const std::string &customerId, bool enable);

//! The gift card that paid `payment` is not locked: read by its member-centre card id
//! (`PaymentCustNum`); a card the centre does not know counts as unlocked, and so does a read
//! that fails (logged "礼品卡查询失败：").
bool IsGiftCardUnlocked(const model::TPayment &payment);

//! Binds a card without member to the phone at the member centre, the logged-in user as
//! operator; the bound member (null when the centre answers none). The error passes through.
std::unique_ptr<model::TCustomerDTO> RemoteBindPhone(int cardUserNum, const std::string &phone);
//! Binds the card's member to another phone; the error passes through.
void RemoteChangeBind(int cardUserNum, const std::string &phone);

//! The cards of a phone ("CardJsonRPC.findCardsByPhoneV2"), never null; the service's error
//! passes through. Ends with the message pump.
std::unique_ptr<model::TCardUserArray> RemoteFindCardUsersByPhone(const std::string &phone);

//! One card user read from the card service ("CardJsonRPC.readCardV2"); null when the server
//! has none. The note only goes into the start and finish lines. The service's error passes
//! through; ends with the message pump.
std::unique_ptr<model::TCardUser> RemoteReadCardUser(int cardUserNum, const std::string &note);
//! The server's check of a card user before it is used; never null. The error passes through.
std::unique_ptr<model::TCardUserCheckResult> RemoteCheckCardUser(const model::TCardUser &card);
//! The cards of a printed number in the tenant's book, never null; the error passes through.
std::unique_ptr<model::TCardUserArray> RemoteFindCardUsersByPrintedNum(const std::string &bookCode,
                                                                       const std::string &printedNum);
//! The member centre's cached copy of a card user: the kept copy when it has that number (no
//! call), else read and kept in its place. Never raises: an error is logged and answers null.
std::unique_ptr<model::TCardUser> RemoteReadMemcacheCardUser(int cardUserNum);

//! Keeps a copy as the cached card user.
void KeepMemcacheCardUser(const model::TCardUser &card);
//! A copy of the cached card user when it has that number; null otherwise.
std::unique_ptr<model::TCardUser> CachedMemcacheCardUser(int cardUserNum);
//! Forgets the cached card user.
void DropMemcacheCardUser();

// ---- the member centre's stored-value card operations ----
// Each writes a start line, makes its call, and writes its finish line also when the call
// failed, then lets the screen repaint once. The service's error passes through. Card numbers
// reach the log with their last four characters only.

//! Sets or, with an empty password, clears the card's password.
void RemoteChangeCardPassword(int cardUserNum,
                              const std::string &password,
                              int branchNum,
                              const std::string &operatorName);
//! Takes a card back; the card is sent for the till's tenant.
std::unique_ptr<model::TCardUser> RemoteRevokeCard(const model::TCardUser &card);
//! Switches a card's storage kind; true when the centre took it.
bool RemoteChangeCardStorage(int cardUserNum, const std::string &storage, const std::string &operatorName);
//! Replaces a card; the cached card user is dropped after it, so the next read asks again.
std::unique_ptr<model::TReplaceCard> RemoteReplaceCard(const model::TReplaceCard &replace);
//! Initialises one card; null when the centre answered none.
std::unique_ptr<model::TCardUser> RemoteInitCard(const model::TCardUser &card);
std::unique_ptr<model::TCardUser> RemoteInitAndDeliverCard(const model::TCardUser &card,
                                                           const model::TCardUserRegister &issue);
std::unique_ptr<model::TCardUser> RemoteDeliverCard(const model::TCardUser &card,
                                                    const model::TCardUserRegister &issue);
//! Issues the card user to a member at the member centre (its member service); the member as
//! answered, its card user the issued one and its level. The error passes through.
std::unique_ptr<model::TCustomerDTO> RemoteDeliverCardToMember(const model::TCardUser &card,
                                                               const model::TCardUserRegister &issue);
std::unique_ptr<model::TCardUser> RemoteUpdateCardInfo(const model::TCardUser &card,
                                                       int branchNum,
                                                       const std::string &userName);
//! Changes the holder data of a member's card at the member centre (the till's branch, the
//! operator named); the member as answered. The error passes through.
std::unique_ptr<model::TCustomerDTO> RemoteUpdateCustomerInfo(const model::TCardUser &card,
                                                              const std::string &customerId,
                                                              const std::string &userName);
//! Reports a card lost, or found again; the cached card user is dropped after either.
std::unique_ptr<model::TCardLoss> RemoteLossCard(const model::TCardLoss &loss);
std::unique_ptr<model::TCardLoss> RemoteUnlossCard(const model::TCardLoss &loss);
inline std::unique_ptr<model::TCardLoss> RemoteCardLoss(const model::TCardLoss &loss)
{
    return RemoteLossCard(loss);
}
inline std::unique_ptr<model::TCardLoss> RemoteCardUnloss(const model::TCardLoss &loss)
{
    return RemoteUnlossCard(loss);
}
//! The days a lost card stays lost; the finish line shows -1 when the call failed.
int RemoteGetCardLossDays(int cardUserNum);
std::unique_ptr<model::TRelatCard> RemoteRelatCard(const model::TRelatCard &relat);
//! The old system's member of a printed number.
std::unique_ptr<model::TOriCardUser> RemoteReadOldMember(const std::string &bookCode, const std::string &printedNum);
inline std::unique_ptr<model::TOriCardUser> RemoteReadOriCardUser(const std::string &bookCode,
                                                                  const std::string &printedNum)
{
    return RemoteReadOldMember(bookCode, printedNum);
}
inline std::unique_ptr<model::TOriCardUser> RemoteReadOriginalCardUser(const std::string &bookCode,
                                                                       const std::string &printedNum)
{
    return RemoteReadOldMember(bookCode, printedNum);
}
//! A new printed card number into `printedNum` (empty when the centre gave none).
void RemoteGeneratePrintedNum(std::string &printedNum);

//! Books a deposit at the centre. The input takes the centre's date; the returned record
//! takes the input's phone and present balance. A reply without a record raises
//! "卡存款保存失败，请重试！！！".
std::unique_ptr<model::TCardDeposit> RemoteCardDeposit(model::TCardDeposit &deposit);
//! Books a card payment the same way; "卡消费保存失败，请重试！！！" without a record.
std::unique_ptr<model::TCardConsume> RemoteCardConsume(model::TCardConsume &consume);
inline std::unique_ptr<model::TCardConsume> RemoteSaveCardConsume(model::TCardConsume &consume)
{
    return RemoteCardConsume(consume);
}

// ---- a card's records ----
// Plain reads: no log lines; the finds let the screen repaint once after them.

std::unique_ptr<model::TCardConsumeArray> RemoteFindCardConsumes(int cardUserNum);
std::unique_ptr<model::TCardDepositArray> RemoteFindCardDeposits(int cardUserNum);
std::unique_ptr<model::TReplaceCardArray> RemoteFindReplaceCards(int cardUserNum);
std::unique_ptr<model::TCardLossArray> RemoteFindCardLosses(int cardUserNum);
std::unique_ptr<model::TCardUserLogArray> RemoteFindCardUserLogs(int cardUserNum);
std::unique_ptr<model::TRelatCardArray> RemoteFindRelatCards(int cardUserNum);
//! The same two histories read back to tell whether the centre holds one record of them: a reply
//! without its list raises (services::ERpcOutcomeUnknown) instead of giving an empty history.
std::unique_ptr<model::TReplaceCardArray> RemoteReadBackReplaceCards(int cardUserNum);
std::unique_ptr<model::TRelatCardArray> RemoteReadBackRelatCards(int cardUserNum);
//! The card payment of a bill on that card; null when the centre has none.
std::unique_ptr<model::TCardConsume> RemoteReadConsumeByBillNum(const std::string &bookCode,
                                                                const std::string &billNum,
                                                                int cardUserNum);
inline std::unique_ptr<model::TCardConsume> RemoteReadConsumeByBill(const std::string &bookCode,
                                                                    const std::string &billNum,
                                                                    int cardUserNum)
{
    return RemoteReadConsumeByBillNum(bookCode, billNum, cardUserNum);
}
//! The deposit of a document key; null when the centre has none.
std::unique_ptr<model::TCardDeposit> RemoteReadCardDeposit(const std::string &bookCode, const std::string &key);

//! The points on a card: the balance read ahead for that card when there is one (taken once,
//! no call), else read from the card service.
double RemoteReadPointBalance(int cardUserNum);
double RemoteReadPointBalanceForBook(const std::string &bookCode, int cardUserNum);

// ---- the card service's operations of the card screens ----

//! Points into stored value: the JSON card service when UseJsonCardService, else the remote
//! consume-point service.
std::unique_ptr<model::TClientPoint> RemotePointToDeposit(const model::TConsumePoint &point,
                                                          const model::TCardDeposit &deposit);
//! The electronic card of an open id.
std::unique_ptr<model::TCardUser> RemoteFindElectronicCard(const std::string &bookCode, const std::string &openId);
std::unique_ptr<model::TCardUser> RemoteReadCardByOpenId(const std::string &bookCode, const std::string &openId);
//! The card user of a member payment code of the till's tenant; `consume` tells the centre the
//! code pays. Null when none; the error passes through.
std::unique_ptr<model::TCardUser> RemoteReadCardUserByPayCode(const std::string &payCode, bool consume);
//! Sends an SMS verification code to the phone; a failure is only logged (never the code).
void RemoteSendSmsCode(const std::string &code, const std::string &phone);
void RemoteUploadCardUserLog(const model::TCardUserLog &log);
std::unique_ptr<model::TClientPoint> RemoteSaveClientPoint(const model::TClientPoint &point);
//! The cards whose printed number contains the text; no log lines. Never null.
std::unique_ptr<model::TCardUserArray> RemoteFindCardUsersByBlurPrintedNum(const std::string &bookCode,
                                                                           const std::string &text,
                                                                           bool option);
inline std::unique_ptr<model::TCardUserArray> RemoteFindCardUsersByBlurNum(const std::string &bookCode,
                                                                           const std::string &text,
                                                                           bool option)
{
    return RemoteFindCardUsersByBlurPrintedNum(bookCode, text, option);
}
std::unique_ptr<model::TClientPoint> RemoteSavePreConsumePoint(const model::TConsumePoint &point);
//! The card user's pre-exchanges not picked up yet, at this till's branch. Never null.
std::unique_ptr<model::TConsumePointArray> RemoteFindPreConsumePoints(int cardUserNum);
//! Marks the pre-exchange picked up; the centre's record (null without one).
std::unique_ptr<model::TConsumePoint> RemoteAuditPreConsumePoint(const model::TConsumePoint &point);
//! Moves an old system's member onto a card.
void RemoteTransferOldMember(const model::TOriCardUser &oldMember);
inline void RemoteTransferOriCardUser(const model::TOriCardUser &oldMember)
{
    RemoteTransferOldMember(oldMember);
}
void RemoteUploadCardDeposits(const model::TCardDepositArray &deposits);
void RemoteUploadCardConsumes(const model::TCardConsumeArray &consumes);
std::unique_ptr<model::TCardUserRegisterArray> RemoteFindCardUserRegisters(int cardUserNum);
std::unique_ptr<model::TConsumePointArray> RemoteFindConsumePoints(int cardUserNum);
//! The member's point consumptions without a card, then those of the card, in that order.
std::unique_ptr<model::TConsumePointArray> RemoteFindAllConsumePoints(const std::string &customerId, int cardUserNum);
std::unique_ptr<model::TCardConsume> RemoteReadCardConsume(const std::string &bookCode, const std::string &consumeFid);
std::unique_ptr<model::TCardConsume> RemoteReadUnCardConsumeByOrderNo(const std::string &bookCode,
                                                                      const std::string &orderNo,
                                                                      int cardUserNum);

//! True when this till's machine record asks for the JSON card service.
bool UseJsonCardService();

// ---- record comparisons: is the centre's record the one the till sent? ----

//! Same number, card user, business day and shift; money within 0.001.
bool SameCardDeposit(const model::TCardDeposit *a, const model::TCardDeposit *b);
//! The centre's deposit `held` is the till's `sent` whatever shift either names: same number,
//! card user, money within 0.001. A deposit completed after its shift was closed is booked into
//! the shift open then, while the centre keeps it under the shift it was first sent in.
bool SameCardDepositInAnyShift(const model::TCardDeposit *held, const model::TCardDeposit *sent);
//! The kind of a deposit by its money, as the deposit screens set it: "存款" when its money and
//! invoice are not below zero, else "反存款".
std::string DepositTypeOf(const model::TCardDeposit &deposit);
//! Same number and card user; money within 0.001; dates at most ten whole minutes apart.
bool SameCardConsume(const model::TCardConsume *a, const model::TCardConsume *b);
//! Same name, sex, storage, card type and its name, enrolling shop and password.
bool SameCardUserProfile(const model::TCardUser *a, const model::TCardUser *b);
inline bool SameCardUser(const model::TCardUser *a, const model::TCardUser *b)
{
    return SameCardUserProfile(a, b);
}

// ---- the two-colour receipt printer's order data and its stored template ----

//! What the outer order JSON takes of the installation: the tenant's name and the base addresses
//! of the e-invoice and invoice servers (the test servers when the till runs in the test
//! environment); an address not configured gives no link.
struct TOuterOrderLinks
{
    std::string TenantName;
    std::string EInvoiceBaseUrl;
    std::string InvoiceBaseUrl;
};
//! An empty tenant name keeps the one set before.
void RegisterOuterOrderLinks(TOuterOrderLinks links);
//! The tenant's name alone (known once the main window has read the tenant's record).
void SetOuterOrderTenantName(std::string name);

//! The order as the two-colour printer's template takes it (indented JSON, non-ASCII escaped):
//! the order's texts and money, the cached branch's memo, phone and address, the given print
//! lines and the payments; with `withoutInvoiceLink` no "InvoiceLOGO".
std::string BuildOuterOrderJson(const model::TPosOrder &order,
                                const std::vector<std::unique_ptr<model::TPosOrderDetail>> &lines,
                                bool withoutInvoiceLink);

//! The branch resource "MASF_POS_ORDER" of the till is set (a non-empty parameter).
bool IsMasfTemplateEnabled();
//! The stored template ("旷印小票模板": host cache, else the branch resource, then kept in the
//! cache for the run); null when none is stored.
std::unique_ptr<services::json::receipt::TDllMasfPosTemplateContext> GetMasfTemplateContext();
//! Stores, out of the SDK's template list text, the template named before the first "|" of
//! "MASF_POS_ORDER" as the branch resource "旷印小票模板"; logs "未保存模板:" when none matches.
void SaveDefaultMasfTemplate(std::string_view templateListText);
//! The first template of that id; null when none.
const services::json::receipt::TDllMasfPosTemplateContext *
FindMasfTemplate(const std::vector<services::json::receipt::TDllMasfPosTemplateContext> &list,
                 const std::string &id);

//! The card user's pending card-type upgrade at the card service; null when none.
std::unique_ptr<model::TCardUserUpgrade> RemoteGetCardUserUpgrade(int cardUserNum, int cardType);
//! Reports the upgrade applied, in the logged-in user's name.
void RemoteUpdateCardUserUpgrade(const model::TCardUserUpgrade &upgrade);

//! The member's enterprise-WeChat state for the till's tenant, between its start and finish
//! lines; ends with the message pump. Null when the service has no answer.
std::unique_ptr<model::TWecomCustomerDTO> RemoteCheckWecomCustomer(services::rpc::IVipCustomerRpcService &service,
                                                                   const std::string &customerId);


//! The times-card types the till may sell, between "开始Corvid获取次卡类型" and
//! "完成Corvid获取次卡类型"; ends with the message pump.
std::vector<services::json::TExchangeCardType> RemoteFindExchangeCardTypes(services::rpc::IMemberRpcService &service);
//! The member's enabled times cards (0 when the centre cannot say); ends with the message pump.
int RemoteCountEnableCard(services::rpc::IMemberRpcService &service, const std::string &customerId);
//! Books the sale of a times card, between "开始Corvid获取次卡购买" and "完成Corvid获取次卡购买";
//! ends with the message pump.
void RemotePurchaseExchangeCard(services::rpc::IMemberRpcService &service,
                                const services::json::TExchangeCardTypeRequest &sale,
                                std::string &result);

} // namespace params
