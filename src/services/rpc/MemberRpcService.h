// The till's client of the member centre (the CRM caller): the methods the master-data download
// and the restore of the last keys call, the member and card look-ups at the till and the VIP
// level reads. Members, cards and lists returned belong to the caller; a look-up that finds
// nothing gives null (a list: empty). A failure is logged with the method's label and the
// server's message (never the request, which carries phones, card numbers and codes) and
// raised in the words the cashier sees.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "services/json/member/ExchangeCardJson.h"
#include "services/json/member/MemberDtoJson.h"
#include "services/jsonrpc/RpcOperation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services::rpc {

using services::json::TMemerJsonResponse;

//! The coupon types changed since a date: {"javaClass":..,"updateAtFrom":date} (no date for 0).
class TCouponDateJson
{
public:
    static TJsonValue ToJson(core::TDateTime updatedFrom);
};

//! A gift card the member centre keeps ("cardId", "customerId", "cardTypeName", "cardTypeId",
//! "cardPrintedNum", "openid", "stateCode" (1: valid), "balance", "value", "presentValue",
//! "presentBalance", "discountNoPoint", "discountWithoutCoupon", "cardLocked").
struct TGiftCardDTO
{
    std::int64_t CardId = 0;
    std::string CustomerId;
    std::string CardTypeName;
    std::string CardTypeId;
    std::string CardPrintedNum;
    std::string Openid;
    int StateCode = 0;
    double Balance = 0;
    double Value = 0;
    double PresentValue = 0;
    double PresentBalance = 0;
    bool DiscountNoPoint = false;
    bool DiscountWithoutCoupon = false;
    bool CardLocked = false;

    //! The card of a reply's result; null when the result is missing or not an object.
    static std::unique_ptr<TGiftCardDTO> FromResult(const TJsonValue *result);
};

//! A count card's use taken back offline: the lines' units returned to the card under the
//! relation order number (the returned order's number and "R" for a refund).
struct TExchangeReturn
{
    struct Line
    {
        int ItemNum = 0;
        std::int64_t ItemGradeNum = 0; //!< not written when 0
        int Times = 0;
    };
    std::string ShiftTableBizday;
    std::string ShiftTableNum;
    std::string TerminalId;
    std::string CardId;
    std::string CustomerId;
    std::string Memo;
    std::string Operator;
    std::string RelationOrderNo;
    std::string OriginalOrderNo;
    int BranchNum = 0; //!< written as decimal text
    int Times = 0;
    std::vector<Line> Lines; //!< not written when empty

    TJsonValue ToJson() const;
};
//! The member centre's name of the taking back of a use.
using TExchangeReturnSaveDTO = TExchangeReturn;

//! The items of a scanned text split as a delimited list: at commas, also at blanks and
//! control characters, an item in double quotes keeping them ("" inside is one quote).
std::vector<std::string> SplitScannedItems(const std::string &text);

//! The centre's answer to a times-card sale sent again under the bill number of one it already
//! booked ("次卡购买单据号重复"): proof that the earlier send was booked, never a refusal of it.
class ETimesCardBillBooked : public core::Exception
{
public:
    using core::Exception::Exception;
};

//! The centre's answer to a count card's return sent again under the relation number of one it
//! took back already ("次卡消费已撤销"): proof that the earlier send was booked, never a refusal
//! of it.
class EExchangeReturnBooked : public core::Exception
{
public:
    using core::Exception::Exception;
};

//! The centre's answer to a count card's use sent again under the relation number of one it
//! booked already ("次卡兑换单据重复"): proof that the earlier send was booked, never a refusal of
//! it.
class EExchangeUseBooked : public core::Exception
{
public:
    using core::Exception::Exception;
};

//! The centre's answer to a point movement sent again under the bill number of one it holds
//! already ("积分单据号重复"; the movement goes with its bill number checked): proof that the
//! earlier send was booked, never a refusal of it.
class EPointBillBooked : public core::Exception
{
public:
    using core::Exception::Exception;
};

class IMemberRpcService
{
public:
    virtual ~IMemberRpcService() = default;

    //! Never raises: a failure is logged and gives empty text.
    virtual std::string GetPosPersistenceParam(const std::string &bookCode) = 0;
    //! The terminal's last documents held by the member centre; null without a result.
    virtual std::unique_ptr<model::TLocalMaxData> GetMaxData(const std::string &bookCode,
                                                             int branchNum,
                                                             const std::string &bizday,
                                                             const std::string &terminalId) = 0;
    //! A failure is logged and raised; null when the reply holds no result.
    virtual std::unique_ptr<model::TCouponTypeTicketArray>
    DownloadCouponTypes(const std::string &bookCode, core::TDateTime updatedFrom) = 0;
    virtual std::unique_ptr<model::TVipLevelOfflineArray>
    FindVipLevelOfflines(const std::string &bookCode) = 0;
    //! New coupon numbers issued to the tenant, unused. Never raises: a failure is logged and
    //! gives null.
    virtual std::unique_ptr<model::TTicketStoreArray> CreateCouponBarcodes(const std::string &bookCode,
                                                                           int count) = 0;

    // ---- member look-ups at the till ----
    // The look-ups by phone, printed number and open id send the trace id
    // "<book code>-<branch number>-<the caller's preset nonce>" with their call only.

    virtual std::unique_ptr<model::TCustomerDTO> ReadByPhoneV2(const std::string &bookCode,
                                                               int branchNum,
                                                               const std::string &phone,
                                                               bool joinWecomGroup) = 0;
    //! Never null.
    virtual std::unique_ptr<model::TCustomerDTOArray>
    FindByPhoneSuffixV2(const std::string &bookCode, const std::string &phoneSuffix, bool joinWecomGroup) = 0;
    virtual std::unique_ptr<model::TCustomerDTO> ReadByPrintV2(const std::string &bookCode,
                                                               int branchNum,
                                                               const std::string &printedNum,
                                                               bool joinWecomGroup) = 0;
    //! The log lines show the payment code with its last four characters only.
    virtual std::unique_ptr<model::TCustomerDTO>
    ReadByPaycodeV3(const std::string &bookCode, const std::string &paycode, bool joinWecomGroup) = 0;
    virtual std::unique_ptr<model::TCustomerDTO> ReadByOpenidV2(const std::string &bookCode,
                                                                int branchNum,
                                                                const std::string &openid,
                                                                bool joinWecomGroup) = 0;
    virtual std::unique_ptr<model::TCustomerDTO> ReadByOpenIdGenerallyV2(const std::string &bookCode,
                                                                         int branchNum,
                                                                         const std::string &openid,
                                                                         bool joinWecomGroup) = 0;
    virtual std::unique_ptr<model::TCustomerDTO>
    ReadByCardUserNumV2(const std::string &bookCode, int cardUserNum, bool joinWecomGroup) = 0;
    virtual std::unique_ptr<model::TCustomerDTO>
    ReadV2(const std::string &bookCode, const std::string &customerId, bool joinWecomGroup) = 0;
    virtual std::unique_ptr<model::TCardUser> ReadCardByOpenId(const std::string &bookCode,
                                                               const std::string &openid) = 0;
    virtual std::unique_ptr<model::TOriCardUser> ReadByPrintedNum(const std::string &bookCode,
                                                                  const std::string &printedNum) = 0;

    // ---- VIP levels ----

    //! The member's level detail per category; null when the reply has no result.
    virtual std::unique_ptr<model::TCustomerLevelDetailArray>
    ReadVipLevel(const std::string &bookCode, const std::string &levelId, const std::string &customerId) = 0;
    //! Never null.
    virtual std::unique_ptr<model::TCustomerLevelArray>
    FindCustomerLevels(const std::string &bookCode) = 0;

    // ---- settings ----

    //! The member centre's settings for tills ("CustomerRPC.getConfig"); null when the reply has
    //! no result.
    virtual std::unique_ptr<model::TCustomerPosGlobleConfig> GetConfig(const std::string &bookCode) = 0;

    // ---- points ----

    //! Posts a point movement as points earned or, with `earned` false, points used. The
    //! centre's answer that it holds the movement's bill number already raises EPointBillBooked.
    virtual void AddPoint(const std::string &bookCode, const model::TCustomerPointDTO &point, bool earned) = 0;

    // ---- uploads ----

    //! Uploads the paid-member card logs of a shift ("CustomerRPC.vipCardUserLog"); taken only
    //! for a reply without any error object, so a refused or cut call leaves them unsent.
    virtual void VipCardUserLog(const std::string &bookCode,
                                int branchNum,
                                const std::string &terminalId,
                                const std::string &userCode,
                                const model::TVipCardUserLogArray &logs) = 0;
    // ---- member-centre writes of the card screens ----

    //! A member made from a WeChat open id; null when the reply has no result.
    virtual std::unique_ptr<model::TCustomerDTO> CreateCustomerByOpenid(const std::string &bookCode,
                                                                        int branchNum,
                                                                        const std::string &appId,
                                                                        const std::string &phone,
                                                                        const std::string &openid) = 0;
    //! Registers a member.
    virtual std::unique_ptr<model::TCustomerDTO> CreateCustomer(const std::string &bookCode,
                                                                const model::TCustomerRegister &registration) = 0;
    //! Issues a card to a member.
    virtual std::unique_ptr<model::TCustomerDTO> DeliverToCustomer(const std::string &bookCode,
                                                                   const model::TCardUser &card,
                                                                   const model::TCardUserRegister &issue,
                                                                   bool initAndDeliver) = 0;

    // ---- coin wallet ----

    //! Posts a wallet movement; the member centre's identifier of the detail.
    virtual std::string AddCoinWalletDetail(const std::string &bookCode, const model::TCoinWalletDetail &detail) = 0;
    //! Switches the member's change wallet on or off.
    virtual void SetCustomerEnableCoinWallet(const std::string &bookCode, const std::string &customerId, bool enable) = 0;

    // ---- card programme and optional deposits ----

    //! The gift card of that payment code; null when there is none. Raises on failure.
    virtual std::unique_ptr<TGiftCardDTO> ReadGiftCard(const std::string &bookCode, const std::string &code) = 0;
    //! The gift card of a scanned code of three comma-separated parts (the second and the
    //! third are sent); null without a call for any other code. Raises on failure.
    virtual std::unique_ptr<TGiftCardDTO> ReadGiftCardByPrintedNum(const std::string &bookCode,
                                                                   const std::string &scanned) = 0;
    //! "CustomerRPC.readSimpleGiftCardById": the gift card of the member centre's card id (the
    //! payment's `PaymentCustNum`); null when the centre knows none. Raises on failure.
    virtual std::unique_ptr<TGiftCardDTO> ReadSimpleGiftCardById(const std::string &bookCode, std::int64_t cardId) = 0;
    //! The gift card types ("GiftCardTypeRPC.find"); never null. Raises on failure.
    virtual std::unique_ptr<model::TGiftCardTypeArray> FindGiftCardTypes(const std::string &bookCode) = 0;
    //! The offers for a member and an amount: a new list holding none or one. A failure is
    //! logged and answers the empty list.
    virtual std::unique_ptr<model::TOptionalDepositDTOArray> OptionalDepositGet(const std::string &bookCode,
                                                                                 int storeId,
                                                                                 int cardType,
                                                                                 int cardUserNum,
                                                                                 const std::string &customerId,
                                                                                 double money) = 0;
    //! Reports an applied offer; a failure is logged, never raised.
    virtual void ApplyOptionalDeposit(const std::string &bookCode, const model::TOptionalDepositApply &apply) = 0;
    // ---- count cards ----

    //! Takes a count card's use back ("ExchangeCardRPC.antiConsume", 30 s); the record's
    //! "sellPriceSplitMoney" when one came back, else 0. Raises its failure; the centre's answer
    //! that it took that relation number back already raises EExchangeReturnBooked.
    virtual double AntiConsume(const std::string &bookCode, const TExchangeReturn &taking) = 0;

    // ---- point exchanges ----

    //! Saves the points a member spent on an exchange ("CustomerRPC.saveConsumePoints"); only
    //! the list goes, the member id travels in its records.
    virtual void SaveConsumePoints(const std::string &bookCode,
                                   const std::string &customerId,
                                   const model::TConsumePointArray &points) = 0;

    // ---- stored-value cards ----
    // The record reads give null for a reply without a record, the list reads an empty list.

    //! A new printed card number; never raises: a failure is logged and gives empty text.
    virtual std::string GeneratePrintedNum(const std::string &bookCode) = 0;
    //! A member's analysis ("CustomerRPC.readCustomerAnalyseInfo"); an empty record when the
    //! centre has none.
    virtual std::unique_ptr<model::TCustomerAnalyseInfo> ReadCustomerAnalyseInfo(const std::string &bookCode,
                                                                                 const std::string &customerId) = 0;
    //! Binds a card without member to a phone ("CustomerRPC.bindPhone"); the bound member.
    virtual std::unique_ptr<model::TCustomerDTO> BindPhone(const std::string &bookCode, int cardUserNum,
                                                           const std::string &phone, int branchNum,
                                                           const std::string &operatorName) = 0;
    //! Binds the card's member to another phone ("CustomerRPC.changeBind").
    virtual void ChangeBind(const std::string &bookCode, int cardUserNum, const std::string &phone, int branchNum,
                            const std::string &operatorName) = 0;
    //! Sends an SMS verification code to a phone ("SmsSendRPC.sendCode"); the code travels in
    //! the request only, never in a log line.
    virtual void SendCode(const std::string &bookCode, const std::string &code, const std::string &phone) = 0;
    //! Books a card payment; the centre's record.
    virtual std::unique_ptr<model::TCardConsume> Consume(const model::TCardConsume &consume) = 0;
    //! Books a deposit; the centre's record.
    virtual std::unique_ptr<model::TCardDeposit> Deposit(const model::TCardDeposit &deposit) = 0;
    virtual std::unique_ptr<model::TCardUser> InitAndDeliver(const model::TCardUser &card,
                                                             const model::TCardUserRegister &issue) = 0;
    //! Never null.
    virtual std::unique_ptr<model::TCardUserArray> BatchInit(const std::string &bookCode,
                                                             const model::TCardUserArray &cards) = 0;
    virtual std::unique_ptr<model::TCardUser> Deliver(const model::TCardUser &card,
                                                      const model::TCardUserRegister &issue) = 0;
    virtual std::unique_ptr<model::TCardLoss> Loss(const model::TCardLoss &loss) = 0;
    virtual std::unique_ptr<model::TCardLoss> Unloss(const model::TCardLoss &loss) = 0;
    //! False when the reply carries no result.
    virtual bool ChangePasswd(const std::string &bookCode,
                              int cardUserNum,
                              const std::string &password,
                              int branchNum,
                              const std::string &operatorName) = 0;
    virtual std::unique_ptr<model::TCardUser> Revoke(const model::TCardUser &card) = 0;
    virtual std::unique_ptr<model::TReplaceCard> Replace(const model::TReplaceCard &replace) = 0;
    virtual std::unique_ptr<model::TRelatCard> Relat(const model::TRelatCard &relat) = 0;
    //! The days a lost card stays lost; 0 when the reply has none.
    virtual int GetCardLossDay(const std::string &bookCode, int cardUserNum) = 0;
    virtual std::unique_ptr<model::TCardUser> UpdateInfo(const model::TCardUser &card,
                                                         int branchNum,
                                                         const std::string &appUserName) = 0;
    virtual bool UpdateStorage(int cardUserNum,
                               const std::string &cardStorage,
                               const std::string &bookCode,
                               int branchNum,
                               const std::string &operatorName) = 0;

    // ---- card records ----

    virtual std::unique_ptr<model::TCardConsume>
    ReadByConsumeBillNumAndCardUserNum(const std::string &bookCode, const std::string &billNum, int cardUserNum) = 0;
    //! The deposit of that document key.
    virtual std::unique_ptr<model::TCardDeposit> ReadDeposit(const std::string &bookCode,
                                                             const std::string &depositKey) = 0;
    virtual std::unique_ptr<model::TCardConsumeArray> FindCardConsumeByCardUserNum(const std::string &bookCode,
                                                                                   int cardUserNum) = 0;
    virtual std::unique_ptr<model::TCardDepositArray> FindDepositByCardUserNum(const std::string &bookCode,
                                                                               int cardUserNum) = 0;
    virtual std::unique_ptr<model::TReplaceCardArray> FindReplaceCardByCardUserNum(const std::string &bookCode,
                                                                                   int cardUserNum) = 0;
    virtual std::unique_ptr<model::TCardLossArray> FindCardLossByCardUserNum(const std::string &bookCode,
                                                                             int cardUserNum) = 0;
    virtual std::unique_ptr<model::TCardUserLogArray> FindCardLogByCardUserNum(const std::string &bookCode,
                                                                               int cardUserNum) = 0;
    virtual std::unique_ptr<model::TRelatCardArray> FindRelatCardByCardUserNum(const std::string &bookCode,
                                                                               int cardUserNum) = 0;
    //! The same two histories read back to tell whether the centre holds one replacement (one
    //! renewal) of the card user: the whole history, as the lists above; a reply without its
    //! list (a result code in its place) raises services::ERpcOutcomeUnknown instead of giving
    //! an empty list, so a record not in what was read is never taken as not held.
    virtual std::unique_ptr<model::TReplaceCardArray> ReadBackReplaceCards(const std::string &bookCode,
                                                                           int cardUserNum) = 0;
    virtual std::unique_ptr<model::TRelatCardArray> ReadBackRelatCards(const std::string &bookCode,
                                                                       int cardUserNum) = 0;

    // ---- coupon uploads of a shift ----
    // Taken only for a reply without any error object, so a refused or cut call leaves them unsent.

    //! Uploads coupon sends ("TicketSendRPC.ticketSend").
    virtual void TicketSend(const std::string &bookCode,
                            int branchNum,
                            const std::string &terminalId,
                            const std::string &userCode,
                            const model::TTicketSendArray &sends) = 0;
    //! Uploads coupon details ("TicketSendRPC.ticketSendDetail").
    virtual void TicketSendDetail(const std::string &bookCode,
                                  int branchNum,
                                  const std::string &terminalId,
                                  const std::string &userCode,
                                  const model::TTicketSendDetailArray &details) = 0;

    // ---- paid membership: the purchase of a paid level, its refund and its records ----
    // The tenant code of these rows is not sent.

    //! Whether the member centre takes the purchase (30 s); raises its refusal.
    virtual void CheckPurchase(const std::string &bookCode, const model::TCustomerRegister &purchase) = 0;
    //! Books the purchase (30 s): the member with the new level; null for a null result.
    virtual std::unique_ptr<model::TCustomerDTO> Purchase(const std::string &bookCode,
                                                          const model::TCustomerRegister &purchase) = 0;
    //! Cancels a purchase by its uid ({"id": uid, "operator"}; no tenant code at all).
    virtual void RefundPurchase(const std::string &uid, const std::string &operatorName) = 0;
    //! The purchase booked under a bill number; an empty one (uid 0) when the centre has none.
    virtual std::unique_ptr<model::TCustomerPurchase> ReadPurchaseRecord(const std::string &bookCode,
                                                                         const std::string &billNo) = 0;
    //! The purchase with its refundable money; an empty one (uid 0) when the centre has none.
    virtual std::unique_ptr<model::TCustomerPurchase> CheckRefundPurchase(const std::string &bookCode,
                                                                          const std::string &uid) = 0;
    //! Every purchase of the member ({"customerId", "queryAll": true}); empty when none. Leaves
    //! its 10 s on the caller.
    virtual std::unique_ptr<model::TCustomerPurchaseArray> FindPurchaseRecords(const std::string &bookCode,
                                                                               const std::string &customerId) = 0;
    // ---- times cards (exchange cards) ----
    // Thirty seconds each (the use forty), ten put back. A failure raises, but for the count.

    //! The card types a till may sell; an empty list for a reply without a result.
    virtual std::vector<services::json::TExchangeCardType>
    FindAllowOfflinePurchaseExchangeCardType(const std::string &bookCode) = 0;
    //! Books the sale of a card; `result` is the sold card's id (cleared at the start). A reply
    //! without the id raises ERpcOutcomeUnknown: the sale may be booked. The centre's answer
    //! that it holds a sale under the bill number already raises ETimesCardBillBooked.
    virtual void PurchaseExchangeCard(const std::string &bookCode,
                                      const services::json::TExchangeCardTypeRequest &sale,
                                      std::string &result) = 0;
    //! The member's enabled cards; never raises: a failure is logged and gives 0.
    virtual int CountEnableCard(const std::string &bookCode, const std::string &customerId) = 0;
    //! The member's usable cards of a phone or of a payment code (the one given is sent).
    virtual std::vector<services::json::TExchangeCardDTO> FindEnableCard(const std::string &bookCode,
                                                               const std::string &phone,
                                                               const std::string &paycode) = 0;
    //! One card by its typed code, or by the member and card id of a card from a list; null
    //! without a result. Sends the typed code, the card id and the member id.
    virtual std::unique_ptr<services::json::TExchangeCardDTO> ReadExchangeCard(const std::string &bookCode,
                                                                     const std::string &typedCode,
                                                                     const std::string &customerId,
                                                                     const std::string &cardId) = 0;
    //! Records a use of a card under its relation number (the sale order's); the centre's record,
    //! null without one. The centre's answer that it holds a use of that number already raises
    //! EExchangeUseBooked.
    virtual std::unique_ptr<services::json::TExchangeCardConsumeReponse>
    SaveExchangeCardConsume(const std::string &bookCode, const services::json::TExchangeCardConsumeSaveDTO &use) = 0;
    //! The uses recorded under that key (the sale order's number); nullopt without a result.
    virtual std::optional<std::vector<services::json::TExchangeCardConsumeReponse>>
    FindExchangeCardConsumes(const std::string &bookCode, const std::string &key) = 0;
    //! Changes the sold stock of a card type by a whole count; true when the reply has a result.
    virtual bool InventoryUpdate(const std::string &bookCode, const std::string &cardTypeId, double addCount) = 0;
    //! Whether the member's points may still turn into this much stored value today; false for a
    //! reply without a result. The server's refusal raises.
    virtual bool CheckTransferDepositMoneyDayLimit(const std::string &bookCode, const std::string &customerId,
                                                   double depositMoney) = 0;
    // ---- the member's own data and point history ----

    //! Changes the member's data from the card user ("CustomerRPC.updateCustomerInfo", 10 s
    //! left on the caller); the member as the centre now holds it.
    virtual std::unique_ptr<model::TCustomerDTO> UpdateCustomerInfo(const std::string &bookCode,
                                                                    int branchNum,
                                                                    const std::string &customerId,
                                                                    const std::string &operatorName,
                                                                    const model::TCardUser &card) = 0;
    //! One page of the member's point history between the dates, sorted by the field in the
    //! direction ("CustomerRPC.findCardPoint", 10 s left on the caller). Never null.
    virtual std::unique_ptr<model::TCustomerPointArray> FindCardPoint(const std::string &bookCode,
                                                                      const std::string &customerId,
                                                                      int cardUserNum,
                                                                      int page,
                                                                      int size,
                                                                      core::TDateTime dateStart,
                                                                      core::TDateTime dateEnd,
                                                                      const std::string &sortField,
                                                                      const std::string &sortType) = 0;
};

namespace CoMemberRpcService {
//! A new client over the host's callers.
std::unique_ptr<IMemberRpcService> Create();
//! A new client over the given callers.
std::unique_ptr<IMemberRpcService> Create(IJsonCallerProvider &provider);
} // namespace CoMemberRpcService

} // namespace services::rpc
