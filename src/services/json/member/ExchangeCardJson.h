// Times cards (exchange cards) of the member centre: the card types a till may sell, the sale
// of a card, a member's cards with the items and grades they may be exchanged for, a use of a
// card with its goods, and the centre's record of a use. Readers are lenient (a missing member
// gives the empty value); a reader of one object gives null for a nil object, a list reader an
// empty list for a missing result or list and skips entries that are not objects.
#pragma once

#include "core/TDateTime.h"
#include "services/jsonrpc/JsonUtils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace services::json {

//! A card type that may be sold.
struct TExchangeCardType
{
    std::string Id;
    std::string BookCode;
    std::string Name;
    bool Enable = false;
    double SellPrice = 0;
    int ExchangeTime = 0;
    int DayExchangeTimeLimit = 0;
    int ValidDay = 0;
    core::TDateTime ExpireTime; //!< 0: never expires
    bool AllowOfflinePurchase = false;
    int SingleExchangeMinimumTime = 0;
    core::TDateTime PurchaseFrom; //!< 0: open
    core::TDateTime PurchaseTo;   //!< 0: open
    //! The sale channels as the cashier reads them: "线上" for ONLINE, "线下" for OFFLINE,
    //! joined with "," in the centre's order; others left out.
    std::string Channel;

    static std::unique_ptr<TExchangeCardType> FromJson(const TJsonValue *object);
    //! The "list" of the result's "result".
    static std::vector<TExchangeCardType> FromResultList(const TJsonValue *result);
};

//! The sale of one card to a member.
struct TExchangeCardTypeRequest
{
    std::string CustomerId;
    std::string BillNo;
    std::string CardTypeId;
    std::string PaymentType;
    int BranchNum = 0;
    int Amount = 1;
    int AccountBranchNum = 0;
    std::string ShiftTableNum;
    std::string ShiftTableBizday;

    TJsonValue ToJson() const;
};

//! The exchanges left of one item (or grade) of a card; -1: no limit.
struct TItemExchangeable
{
    std::int64_t Num = 0; //!< "itemNum" or "itemGradeNum"
    int ExchangeableTimes = -1;
};

//! One card of a member.
struct TExchangeCardDTO
{
    std::string CardId;
    std::string CustomerId;
    std::string CardTypeId;
    std::string CardTypeName;
    std::string Openid;
    std::string CardPhysicalNum;
    std::string CardPrintedNum;
    std::string StateName;
    //! The exchangeable items and grades as comma-separated numbers.
    std::string ItemGradeNums;
    std::string ItemNums;
    core::TDateTime BindTime;
    core::TDateTime ExpireTime; //!< 0: never expires
    core::TDateTime PurchaseTime;
    int StateCode = 0; //!< 1: usable
    int InitTime = 0;
    int BalanceTime = 0;
    int ExchangeDayTime = 0;
    int SingleExchangeMinimumTime = 0;
    //! Exchanges allowed per day: 0 none today, below 0 no daily limit.
    int DayExchangeTimeLimit = 0;
    bool HasItemExchangeable = false;
    std::vector<TItemExchangeable> ItemExchangeable;
    bool HasItemGradeExchangeable = false;
    std::vector<TItemExchangeable> ItemGradeExchangeable;
    //! The payment code the card was found by (the screen's, never read or written).
    std::string Paycode;

    static std::unique_ptr<TExchangeCardDTO> FromJson(const TJsonValue *object);
    static std::unique_ptr<TExchangeCardDTO> FromResult(const TJsonValue *result);
    static std::vector<TExchangeCardDTO> FromResultList(const TJsonValue *result);
    //! The per-item (or per-grade) limit of that number; -1 when the card names none.
    int ItemLimit(std::int64_t itemNum) const;
    int GradeLimit(std::int64_t gradeNum) const;
};

//! One goods line of a use.
struct TExchangeCardItemNumExchangeSaveDTO
{
    double ItemAmount = 0;
    double ItemPrice = 0;
    int ItemNum = 0;
    std::int64_t ItemGradeNum = 0;
    int DetailTimes = 0;
    //! Kept for the voucher, never sent.
    std::string ItemName;

    TJsonValue ToJson() const;
};

//! One use of a card.
struct TExchangeCardConsumeSaveDTO
{
    std::string ShiftTableBizday;
    std::string ShiftTableNum;
    std::string CardId;
    std::string Memo;
    std::string RelationOrderNo;
    int StorehouseNum = 0;
    int BranchNum = 0;
    int Times = 0;
    std::vector<TExchangeCardItemNumExchangeSaveDTO> ItemNumExchange; //!< not written when empty
    std::string Paycode;                                              //!< not written when empty
    // Kept for the voucher, never sent.
    std::string Operator;
    std::string CardTypeName;
    int PreviousBalanceTime = 0;

    TJsonValue ToJson() const;
};

//! The centre's record of a use.
struct TExchangeCardConsumeReponse
{
    std::string ConsumeFid;
    std::string TerminalId;
    std::string ShiftTableBizday;
    std::string ShiftTableNum;
    core::TDateTime ExchangeTime;
    std::string CardId;
    std::string CustomerId;
    std::string Source;
    std::string RelationOrderNo;
    int PreviousBalanceTime = 0;
    int Times = 0;
    std::string Operator;
    std::string Memo;
    double SellPriceSplitMoney = 0;

    static std::unique_ptr<TExchangeCardConsumeReponse> FromJson(const TJsonValue *object);
    static std::unique_ptr<TExchangeCardConsumeReponse> FromResult(const TJsonValue *result);
    static std::vector<TExchangeCardConsumeReponse> FromResultList(const TJsonValue *result);
};

//! The stock change of a card type: the count sent as a whole number away from zero by a
//! margin of 0.001 (2.9995 sends 3, 0.0005 sends 0, -1 sends -1).
TJsonValue InventoryUpdateJson(const std::string &cardTypeId, double addCount);
int InventoryAddCount(double addCount);

} // namespace services::json
