// The page requests the till sends to the payment box and the readers of the box's answers.
// A request is the envelope (who executes it, its sign, the page and what to do with it) with
// its payload as a nested JSON text; nested texts are compact with every character outside
// printable ASCII as a lower-case \u escape and the slash escaped, and the sender writes the
// whole request indented and pure ASCII (RequestText). The builders only build: sending, the
// app id and the service code belong to the box link.
#pragma once

#include "services/json/paybox/PayBoxSettings.h"
#include "services/jsonrpc/JsonUtils.h"

#include <memory>
#include <string>
#include <vector>

namespace model {
class TPosOrder;
}

namespace services::json::paybox {

//! A nested JSON text: compact, escaped to ASCII, "\/".
std::string NestedJsonText(const TJsonValue &value);

struct TBpaasRequest : TBaseJsonObject
{
    std::string Executor;
    std::string Sign;
    bool DisableEvent = false;
    std::string Page;
    int IpcTimeout = 0;
    std::string OperateType;
    std::string Params;
    std::string ExtInfo;

    TJsonValue ToJson() const;
};

//! The request as the box takes it: indented, pure ASCII.
std::string RequestText(const TBpaasRequest &request);

// --- order display -----------------------------------------------------------------------

struct TMemberRequest : TBaseJsonObject
{
    std::string PhoneNo, No, Balance, Point, Name;
    bool Hide = false;
    TJsonValue ToJson() const;
};

struct TTradeRequest : TBaseJsonObject
{
    std::string TotalAmount, ActualAmount, TotalDiscount;
    std::string ActualReceipts, Change, PayChannel, TradeStatus, TradeNo, DiscountType, DiscountTypeAmount;
    TJsonValue ToJson() const;
};

struct TGoodRequest : TBaseJsonObject
{
    std::string Name, Price, ActualPrice, FinPrice, FinActualPrice, Number;
    std::string Unit, Type, Attribute, ProductCode, BarCode, Image, TotalNumber;
    TJsonValue ToJson() const;
};

//! The display payload of an order.
struct TBpaasShowPayload : TBaseJsonObject
{
    std::vector<TGoodRequest> Goods;
    TTradeRequest Trade;
    std::unique_ptr<TMemberRequest> Member;
    TJsonValue ToJson() const;
};

// --- member-card and face pages ----------------------------------------------------------

struct TCardUserParams : TBaseJsonObject
{
    std::string ProviderId, AppId, TemplateId, CallbackType, ExtemplateId;
    TJsonValue ToJson() const;
};

struct TServiceParams : TBaseJsonObject
{
    std::string CardProviderId, CardAppId, Appid, TemplateId, CallbackType;
    TJsonValue ToJson() const;
};

struct TFacePayParams : TBaseJsonObject
{
    std::string Amount, CashierType, ExpireTime;
    bool EnableScan = false;
    TJsonValue ToJson() const;
};

struct TBcFacePayParams : TBaseJsonObject
{
    std::string ServiceId, TradeAmount, TransactionId, CashierType, ExpireTime;
    TJsonValue ToJson() const;
};

struct TBranchShow : TBaseJsonObject
{
    std::string Image, Title, Subtext;
    TJsonValue ToJson() const;
};

// --- NFC cashier pages -------------------------------------------------------------------

struct TSaasInfo : TBaseJsonObject
{
    std::string SaasMerchantID, SaasVersion, SaasTradeStatus, OrderID, AppID;
    TJsonValue ToJson() const;
};

//! One NFC goods entry; the item number, price and summed quantity are kept as numbers.
struct TGoodItem : TBaseJsonObject
{
    std::string Title, Price, OutGoodsId, Quantity;
    int ItemNum = 0;
    double PriceValue = 0;
    double QuantityValue = 0;
    TJsonValue ToJson() const;
};

//! The NFC goods of an order: item lines sold or ordered at a price and quantity of 0.0001 or
//! more, neither present nor return; lines of one item at one price merged.
std::vector<TGoodItem> NfcGoodsOfOrder(const model::TPosOrder *order);
//! The entry of the item at the price (within 0.0001), or null.
TGoodItem *FindGoodItem(std::vector<TGoodItem> &items, int itemNum, double price);

// --- pay results --------------------------------------------------------------------------

struct TBCPayRebate : TBaseJsonObject
{
    std::string BizType, DynamicIdType, BarCode, Ftoken, AlipayTradeNo, PayType, TransactionId, ExtInfo;
    TJsonValue ToJson() const;
    //! The trade report of an Alipay payment (its params the only ones written indented).
    static TBpaasRequest TradeReportJson(const std::string &barCode, const std::string &faceToken,
                                         const std::string &alipayTradeNo, const std::string &payType,
                                         const std::string &transactionId);
};

//! What a builder needs of the till beside its arguments.
struct TBoxContext
{
    TPayBoxSettings Settings;
    //! The box types scanned codes into the till (the NFC pages' "enableSendHid").
    bool SendsHid = false;
    //! The till's client version (the NFC pages' "saasVersion").
    std::string ClientVersion;
    //! The tenant and branch names of the front page.
    std::string TenantName;
    std::string BranchName;
};

struct TBpaasShowJson
{
    static TBpaasRequest PopOpenCardJson(int mode, const TBoxContext &box);
    static TBpaasRequest PopAllPagesJson(int mode, const TBoxContext &box);
    //! Null order: an empty trade and no goods.
    static TBpaasRequest OrderSkuShowJson(const model::TPosOrder *order, int mode, const TBoxContext &box);
    static TBpaasRequest FacadeShowJson(const TBoxContext &box);
    //! The display payload (the "params" text of OrderSkuShowJson).
    static TBpaasShowPayload OrderPayload(const model::TPosOrder *order);
};

struct TBpaasFacePayJson
{
    static TBpaasRequest FaceVerifyJson(const std::string &transactionId, bool bc, double amount,
                                        const TBoxContext &box);
    static TBpaasRequest NfcCashierShowJson(const model::TPosOrder *order, const std::string &tradeNo,
                                            const std::string &merchantId, double amount, const TBoxContext &box);
    static TBpaasRequest NfcCustomerCashierJson(const model::TPosOrder *order, const std::string &orderNo,
                                                bool update, const std::string &merchantId, double amount,
                                                const TBoxContext &box);
    static TBpaasRequest NfcCashierPopJson();
    static TBpaasRequest NfcOpenCardPayShowJson(const model::TPosOrder *order, const std::string &orderNo,
                                                const std::string &merchantId, const std::string &providerId,
                                                const std::string &appId, const std::string &templateId,
                                                const std::string &exTemplateId, const TBoxContext &box);
    static TBpaasRequest NfcOpenCardPayHideJson();
};

struct TBpaasCardJson
{
    static TBpaasRequest OpenCardShowJson(const std::string &providerId, const std::string &appId,
                                          const std::string &templateId, const TBoxContext &box);
    static TBpaasRequest SpiOpenCardShowJson(const std::string &providerId, const std::string &appId,
                                             const std::string &templateId);
    static TBpaasRequest NfcOpenCardShowJson(const std::string &providerId, const std::string &appId,
                                             const std::string &templateId, const std::string &exTemplateId);
    static TBpaasRequest NfcOpenCardPopJson();
};

struct TBpaasPayResultJson
{
    static TBpaasRequest PaySuccessResultJson(const std::string &tradeNo, const TBoxContext &box);
    static TBpaasRequest PayFailResultJson(const std::string &tradeNo, const std::string &message,
                                           const TBoxContext &box);
};

struct TBCPayRequest
{
    //! Result kind 1: paid; 2: failed.
    static TBpaasRequest PayResultShowJson(const std::string &tradeNo, bool face, int resultKind,
                                           const TBoxContext &box);
};

// --- answers ------------------------------------------------------------------------------

struct TBpaasResponse : TBaseJsonObject
{
    int Code = 0;
    std::string SubCode, SubMessage, ExtInfo;
    //! Never fails: empty fields for what is not there.
    static std::unique_ptr<TBpaasResponse> FromJsonText(const std::string &text);
};

struct TCardResponseExtInfo : TBaseJsonObject
{
    std::string SubCode, SubMessage, Ftoken, AlipayUid, LoginType, CodeType;
    int OpenResult = 0;
    static std::unique_ptr<TCardResponseExtInfo> FromJsonText(const std::string &text);
};

struct TFacePayResponseExtInfo : TBaseJsonObject
{
    int Code = 0;
    std::string SubCode, SubMessage, Ftoken, AlipayUid, BarCode, AccountList;
    //! A payment code scanned on the box rather than a face payment.
    bool IsScannedCode() const { return SubCode == "SCAN_BAR_CODE"; }
    static std::unique_ptr<TFacePayResponseExtInfo> FromJsonText(const std::string &text);
};

struct TBcBpaasResponse : TBaseJsonObject
{
    std::string Code = "0"; //!< "1000" on success
    std::string BarCode, AlipayUid;
    static std::unique_ptr<TBcBpaasResponse> FromJsonText(const std::string &text);
};

struct TBpaasCardResponse : TBaseJsonObject
{
    std::string Code, SubCode, SubMessage, AlipayUid, Ftoken;
    int OpenResult = 0;
    static std::unique_ptr<TBpaasCardResponse> FromJsonText(const std::string &text);
};

} // namespace services::json::paybox
