// The till's online payment result and what comes with it: the fund bills and item discounts a
// wallet reports, and the discount lines shown to the cashier after a payment. The legacy
// business service writes the result as JSON; the aggregated-payment client fills the same
// object from its own replies.
#pragma once

#include "services/jsonrpc/JsonUtils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace services::json {

struct TTradeFundBill : TBaseJsonObject
{
    double Amount = 0;
    std::string FundChannel;
    std::string FundChannelName;

    //! Null for a nil object.
    static std::unique_ptr<TTradeFundBill> FromJson(const TJsonValue *object);
    //! Empty when the object is nil or has no "list" array.
    static std::vector<std::unique_ptr<TTradeFundBill>> FromJsonList(const TJsonValue *listObject);
};

//! One item discount of a wallet payment.
struct TAlipayItemDiscount : TBaseJsonObject
{
    std::int32_t ItemNum = 0;
    std::string ItemName;
    double DiscountMoney = 0;

    static std::unique_ptr<TAlipayItemDiscount> FromJson(const TJsonValue *object);
    //! Never fails: empty when the object is nil or has no "list" array.
    static std::vector<std::unique_ptr<TAlipayItemDiscount>>
    FromJsonList(const TJsonValue *listObject);
};

struct TAlipayJsonResult : TBaseJsonObject
{
    bool TradeState = false;
    std::string TradeNo;
    std::string AlipayResultCode;
    std::string AlipayResult;
    std::string QrCode;
    std::string PicUrl;
    std::string SmallPicUrl;
    std::string SmallPicLocalUrl;
    std::string ChannelName;
    std::string AlipayBuyerId;
    std::string ChannelTradeNo;
    std::string ChannelTransactionNo;
    double AlipayPaymentMoney = 0;
    double AlipayReceiveMoney = 0;
    double ActualAmount = 0;
    double DiscountAmount = 0;
    double CouponBuyerAmount = 0;
    double CouponTicketAmount = 0;
    std::string PayTypeName;
    std::string AlipayBuyerUserId;
    std::string WeixinBuyerUserId;
    //! Set only when the reply carries "tradeFundBills".
    std::unique_ptr<std::vector<std::unique_ptr<TTradeFundBill>>> TradeFundBills;
    //! Set only when the reply carries "itemDiscounts".
    std::unique_ptr<std::vector<std::unique_ptr<TAlipayItemDiscount>>> ItemDiscounts;

    //! Null for a nil object.
    static std::unique_ptr<TAlipayJsonResult> FromJson(const TJsonValue *object);

    //! The discount lines of a paid result, each ending CR LF (empty when there is none): the
    //! platform's discount (receive - payment money) and the merchant's (order money - receive
    //! money); when the wallet reports a discount amount, its own form instead (the paid
    //! amount, the consumption coupon, the discount). Differences up to 0.001 give no line.
    static std::string GetDiscountText(const TAlipayJsonResult &result,
                                       const std::string &channelName,
                                       double orderMoney);
};

//! The name the payment screens use for TAlipayJsonResult::GetDiscountText.
inline std::string FormatOnlineDiscountMemo(const TAlipayJsonResult &result,
                                            const std::string &channelName,
                                            double orderMoney)
{
    return TAlipayJsonResult::GetDiscountText(result, channelName, orderMoney);
}

//! What a WeChat palm device reports of one scan.
struct TWeixinHandResponse : TBaseJsonObject
{
    std::string OpenId;
    std::string PayCode;
    std::string MsgId;
    std::string SessionId;
    std::string AuthorizationId;
    std::string ActionType;
    std::string Source;

    //! Null when the text is not a JSON object.
    static std::unique_ptr<TWeixinHandResponse> FromJsonText(const std::string &text);
};

//! The tenant's WeChat palm-pay settings. CertStr and SecretKey are secrets: no log line or
//! dump shows them (LogText, and every JSON log line through the log mask).
struct TWeixinLicResponse : TBaseJsonObject
{
    std::string Appid;
    std::string VxOaWaId;
    std::string CertTempUrl;
    std::string CertStr;
    std::string SecretKey;

    //! From the reply's "data"; null when the reply or its "data" is missing.
    static std::unique_ptr<TWeixinLicResponse> FromResult(const TJsonValue *reply);
    //! From the top level of a kept text; null when it is not a JSON object.
    static std::unique_ptr<TWeixinLicResponse> FromJsonText(const std::string &text);
    //! From one object; null for a nil value.
    static std::unique_ptr<TWeixinLicResponse> FromJson(const TJsonValue *object);
    //! "appid", "vxOaWaId", "certStr", "secretKey", no "javaClass".
    TJsonValue ToJson() const;
    //! The settings for a log line, the two secrets as "***".
    std::string LogText() const;
};

} // namespace services::json
