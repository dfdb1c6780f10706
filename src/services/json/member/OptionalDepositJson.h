// The member centre's optional deposits (the offer read, the applied offer written and read,
// their coupons and lottery) and the gift card types of the card programme.
#pragma once

#include "model/cards.h"
#include "model/memberdto.h"
#include "services/json/JsonConverter.h"

namespace services::json {

//! Dates and days are written by the coupon's validity type: 1 the two dates, 2 the days.
class TCouponDetailJson : public TTableJsonConverter<TCouponDetailJson, model::TCouponDetail, model::TCouponDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TLotteryDTOJson : public TTableJsonConverter<TLotteryDTOJson, model::TLotteryDTO>
{
public:
    static const TJsonConverterDef &Table();
};

//! One offer; "paymentTypes" is kept as its list's texts joined with ",", HasCoupons tells
//! whether "couponDetails" held a coupon. Read only.
class TOptionalDepositDTOJson : public TTableJsonConverter<TOptionalDepositDTOJson, model::TOptionalDepositDTO>
{
public:
    static const TJsonConverterDef &Table();
};

//! The applied offer; "giftLottery" and "lottery" only for a lottery gift, "couponList" only
//! with coupons.
class TOptionalDepositApplyJson : public TTableJsonConverter<TOptionalDepositApplyJson, model::TOptionalDepositApply>
{
public:
    static const TJsonConverterDef &Table();
    //! The offer query: "cardUserNum", "cardType", "customerId", "money", "storeId".
    static TJsonValue ToQueryJson(int cardUserNum, int cardType, const std::string &customerId, int storeId, double money);
};

//! "id", "offlineItemScope" and the item, category and grade lists of a gift card type.
class TGiftCardTypeJsonDTO : public TTableJsonConverter<TGiftCardTypeJsonDTO, model::TGiftCardType, model::TGiftCardTypeArray>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
