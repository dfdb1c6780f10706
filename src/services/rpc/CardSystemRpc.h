// The till's calls to the card systems that hold a payment's money outside the order: the member
// centre's own gift cards (the record of a payment and the read of the payments of a sale), the
// gift-card server (a signed debit and its cancel), the farm-market cards the member centre
// serves for another tenant, and the partner chain's stored-value cards. Every call raises on
// failure in the words the cashier sees; the debit routine counts its own attempts. No log line
// carries a card password, a payment code or the gift-card sign key.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "services/jsonrpc/RpcOperation.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services::rpc {

//! One gift-card payment as the member centre records it.
struct TGiftCardConsumeSave
{
    std::string ShiftTableBizday;
    std::string CardId;
    std::string Operator;
    std::string Memo;
    std::string ShiftTableNum;
    std::string RelationOrderNo;
    std::string RelationPaymentNo;
    double TotalConsumeMoney = 0;

    //! The request object: every text trimmed, the money a JSON number, no class hint.
    TJsonValue ToJson() const;
};

//! The partner chain's fixed values of one card call.
struct TVrnCardCall
{
    std::string BookCode;
    std::string ShopNo;
    std::string BranchName;
    std::string PosNo;
    std::string Operator;
    std::string PaymentMemo;
    std::string OrderNo;
};

//! A card of the gift-card server ("id", "book_code", "number" the printed number, "balance"
//! sent as a text, "logo_url", "brand_name", "title" the card type's name).
struct TGiftCardJson
{
    std::string Id;
    std::string BookCode;
    std::string Number;
    double Balance = 0;
    std::string LogoUrl;
    std::string BrandName;
    std::string Title;

    //! Null for a value that is not an object.
    static std::unique_ptr<TGiftCardJson> FromJson(const TJsonValue *value);
};

//! The gift-card server's reply: "status", "message" and the card in "data" (null when absent).
struct TGiftResponseJson
{
    std::string Status;
    std::string Message;
    std::unique_ptr<TGiftCardJson> Data;

    //! Null for a value that is not an object.
    static std::unique_ptr<TGiftResponseJson> FromJson(const TJsonValue *value);
};

//! A gift-card payment as the member centre keeps it ("consumeFid", "shiftTableBizday",
//! "terminalId", "consumeTime", "cardId", "customerId", "paymentType", "operator", "memo",
//! "shiftTableNum", "previousBalance", "previousPresentBalance", "actualConsumeMoney",
//! "totalConsumeMoney", "consumeSettlementFlag").
struct TGiftCardConsumeDTO
{
    std::string ConsumeFid;
    std::string ShiftTableBizday;
    std::string TerminalId;
    core::TDateTime ConsumeTime;
    std::string CardId;
    std::string CustomerId;
    std::string PaymentType;
    std::string Operator;
    std::string Memo;
    std::string ShiftTableNum;
    double PreviousBalance = 0;
    double PreviousPresentBalance = 0;
    double ActualConsumeMoney = 0;
    double TotalConsumeMoney = 0;
    int ConsumeSettlementFlag = 0;

    //! Null for a value that is not an object.
    static std::unique_ptr<TGiftCardConsumeDTO> FromJson(const TJsonValue *value);
    //! The object's array "list" (empty when missing).
    static std::vector<TGiftCardConsumeDTO> FromJsonList(const TJsonValue *object);
    //! The record of a reply's "result"; null when missing.
    static std::unique_ptr<TGiftCardConsumeDTO> FromResult(const TJsonValue *reply);
    //! The list of a reply's "result"; nothing when the reply or its "result" is missing.
    static std::optional<std::vector<TGiftCardConsumeDTO>> FromResultList(const TJsonValue *reply);
};

//! The answer of a tenant's own stored-value card service ("code", "message", "cardNo",
//! "balance", "satus" the card's state, "describe", "level", "transNo", "debitLeft",
//! "debitAmt").
struct TVrnResponse
{
    std::string Code;
    std::string Message;
    std::string CardNo;
    double Balance = 0;
    int Satus = 0;
    std::string Describe;
    int Level = 0;
    std::string TransNo;
    double DebitLeft = 0;
    double DebitAmt = 0;

    //! Null for a value that is not an object.
    static std::unique_ptr<TVrnResponse> FromJson(const TJsonValue *value);
};

class ICardSystems
{
public:
    virtual ~ICardSystems() = default;

    // ---- the member centre's gift cards (CRM caller) ----
    //! Records the payment (58 s).
    virtual void SaveGiftCardConsume(const std::string &bookCode, const TGiftCardConsumeSave &consume) = 0;
    //! How many payments the member centre holds for that payment and order number; nothing when
    //! the reply has no result (10 s).
    virtual std::optional<int> FindGiftCardConsumes(const std::string &bookCode,
                                                    const std::string &paymentNo,
                                                    const std::string &orderNo) = 0;

    // ---- the gift-card server (its own channel, signed) ----
    //! The card behind a payment code; null when the server knows none. Raises
    //! "礼品卡付款码读取失败<status>: <message>" when the server refuses.
    virtual std::unique_ptr<TGiftCardJson> GetCardInfo(const std::string &bookCode,
                                                       int branchNum,
                                                       const std::string &payCode) = 0;
    //! Takes the money; a debit the server already holds ("repeat") counts as done.
    virtual void Withdrawal(const model::TCardConsume &consume) = 0;
    virtual void Cancel(const model::TCardConsume &consume) = 0;

    // ---- the farm-market and partner cards (main caller, 58 s) ----
    //! `ownerBookCode` is the farm-market programme's tenant; it is not sent.
    virtual void CrmCardConsume(const std::string &bookCode,
                                const std::string &ownerBookCode,
                                const model::TCardConsume &consume) = 0;
    //! The card's balance after the debit.
    virtual double VrnCardConsume(const TVrnCardCall &call, const std::string &accountNo, double amount) = 0;
    virtual void VrnCancelCardConsume(const TVrnCardCall &call) = 0;
    //! The mall's points refund ("Ostrand商城积分") of an order (30 s); raises its failure.
    virtual void MvkdRefund(const std::string &bookCode, const std::string &orderNo) = 0;

    // ---- the tenant's own cards the member centre serves (main caller, 58 s); the texts
    // are sent as they are ----
    //! The card behind the seven texts; null for a null result.
    virtual std::unique_ptr<TVrnResponse> ReadVrnCard(const std::array<std::string, 7> &texts) = 0;
    //! The member of a CRM card's payment code; null for a null result.
    virtual std::unique_ptr<model::TCustomerDTO> ReadByCrmCardPaycode(const std::string &first,
                                                                      const std::string &second,
                                                                      const std::string &third) = 0;
    //! The member of a CRM card by its card user number; null for a null result.
    virtual std::unique_ptr<model::TCustomerDTO> ReadCrmCardByCardUserNum(const std::string &first,
                                                                          const std::string &second,
                                                                          int cardUserNum) = 0;
};

//! The channel of the gift-card server.
inline constexpr int kGiftCardChannel = 11;
//! Its endpoint path.
inline constexpr const char *kGiftCardPath = "/cobalt-server/rpc/card";

namespace CoCardSystems {
//! `giftCardSignKey` signs the gift-card server's calls (a setting; never logged); `clock`
//! gives their timestamp.
std::unique_ptr<ICardSystems> Create(IJsonCallerProvider &provider,
                                     std::string giftCardSignKey,
                                     const core::IClock &clock);
} // namespace CoCardSystems

} // namespace services::rpc
