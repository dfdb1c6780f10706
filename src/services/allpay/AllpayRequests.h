// The requests of the aggregated payment service: how each is filled from an order or from the
// given values, signed with MD5 over the merchant secret (which is never sent), how a pay code
// is encrypted, and the JSON each is written as, keys in the service's order. Amounts travel
// as whole fen.
#pragma once

#include "core/TDateTime.h"
#include "services/allpay/AllpayContext.h"
#include "services/jsonrpc/JsonUtils.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace model {
class TPosOrder;
}

namespace services::allpay {

//! Refused before anything is sent: the secret must be 16, 24 or 32 bytes for the cipher.
inline constexpr const char *kAllpayKeyLengthText = "聚合支付密钥长度不合法，请检查聚合支付配置！";
//! True when the trimmed secret has a usable byte length.
bool IsAllpayKeyUsable(const std::string &key);
//! The pay code encrypted under the trimmed secret (AES-ECB, zero padding, a whole zero block
//! when aligned) in Base64. core::Exception kAllpayKeyLengthText for an unusable secret.
std::string EncryptPayCode(const std::string &payCode, const std::string &key);

//! The till's sub-account: the outside account id when set (and `useOutAccount`), else the
//! book code and the branch, each padded to four digits ("0123" "0005").
std::string MakeOutSubId(const TAllpayContext &context,
                         const std::string &bookCode,
                         int branchNum,
                         bool useOutAccount = true);

//! "" and anything unknown: "POS消费"; the sources of deposits, other cash, members, card
//! renewals and changes and shift income pass unchanged.
std::string MapOrderSourceToOrderType(const std::string &source);
//! "支付宝": "支付宝二维码支付"; "银联一码付": "云闪付免密支付"; else "微信二维码支付".
std::string MapPayTypeName(const std::string &name);
//! Some online payment of the order carries an undiscountable part above 0.01.
bool HasOnlineUndiscountable(const model::TPosOrder &order);

//! The signed text's date form, "yyyymmddhhnnss".
std::string AllpaySignDate(core::TDateTime date);
//! The three sign templates (upper-case MD5 of the GBK bytes).
std::string SignWithOrderNo(const std::string &appId,
                            const std::string &outSubId,
                            const std::string &orderNo,
                            const std::string &random,
                            core::TDateTime date,
                            const std::string &key);
std::string SignWithEmptyOrderNo(const std::string &appId,
                                 const std::string &outSubId,
                                 const std::string &random,
                                 core::TDateTime date,
                                 const std::string &key);
std::string SignWithoutOrderNo(const std::string &appId,
                               const std::string &outSubId,
                               const std::string &random,
                               core::TDateTime date,
                               const std::string &key);

//! What every signed request carries: the merchant, the till's sub-account, the random text,
//! the time it was made and the sign over them and the secret.
struct TAllpaySignedRequest : TBaseJsonObject
{
    enum class TSignForm {
        OrderNo,      //!< "appId=&outSubId=&orderNo=&random=&date=&key="
        EmptyOrderNo, //!< the same with an empty order number
        NoOrderNo,    //!< "appId=&outSubId=&random=&date=&key="
    };

    std::string AppId;
    std::string OutSubId;
    std::string Random;
    std::string Sign;
    core::TDateTime Date;

protected:
    //! Sets the merchant, the sub-account, a new random text and the time; signs when a form is
    //! given (the pay request signs after its own fields are set).
    void Stamp(const TAllpayContext &context,
               const std::string &appId,
               std::string outSubId,
               const std::string &key,
               std::optional<TSignForm> form,
               const std::string &orderNo = {});
    void SignWith(const std::string &key, TSignForm form, const std::string &orderNo);
};

struct TPayItemJson : TBaseJsonObject
{
    std::string ItemId;
    std::string ItemName;
    double Amount = 0;
    std::int64_t Price = 0;
    std::int64_t Money = 0;

    TJsonValue ToJson() const;
    //! The name cut to 6 GBK bytes and "...", for requests of more than 20 lines.
    TJsonValue ToJsonShort() const;
    //! The lines priced above 0, short names when there are more than 20 lines in all.
    static TJsonValue ToJsonList(const std::vector<TPayItemJson> &items);
};

struct TPayRequestJson : TAllpaySignedRequest
{
    static constexpr const char *kJavaClass = "com.tarvik.module.pay.export.client.PayRequestDTO";

    std::string PayType;
    std::string Barcode;
    std::int64_t Money = 0;
    std::string Source;
    std::string OrderNo;
    bool BarcodeEncrypted = false;
    std::string Operator;
    std::string OrderType;
    std::string Memo;
    std::string DeviceSn;
    int LevelSign = 0;
    std::string Timestamp;
    std::string DeviceLocation;
    std::string UserName;
    std::string CardId;
    std::string YhfToken;
    std::vector<TPayItemJson> Items;
    //! Written as a java.util.HashMap, in insertion order.
    std::vector<std::pair<std::string, std::string>> Extra;
    // Not written: the caller's channel name and the plain pay code (for the level-sign check).
    std::string ChannelName;
    std::string PlainPayCode;

    //! Everything from the order; the last payment's money is the amount. core::Exception
    //! kAllpayKeyLengthText for an unusable secret.
    static TPayRequestJson FromOrder(const TAllpayContext &context,
                                     const std::string &appId,
                                     const std::string &key,
                                     const model::TPosOrder &order,
                                     const std::string &payCode,
                                     const std::string &payTypeName,
                                     const std::string &channelName,
                                     const std::string &extraText);
    static TPayRequestJson ForWait(const TAllpayContext &context,
                                   const std::string &appId,
                                   const std::string &key,
                                   const std::string &bookCode,
                                   int branchNum,
                                   const std::string &orderNo,
                                   const std::string &operatorName);
    static TPayRequestJson ForPayCode(const TAllpayContext &context,
                                      const std::string &appId,
                                      const std::string &key,
                                      const std::string &bookCode,
                                      int branchNum,
                                      const std::string &payCode);
    static TPayRequestJson ForOpenid(const TAllpayContext &context,
                                     const std::string &appId,
                                     const std::string &key,
                                     const std::string &bookCode,
                                     int branchNum,
                                     const std::string &payCode);
    static TPayRequestJson ForGetSigns(const TAllpayContext &context,
                                       const std::string &appId,
                                       const std::string &key,
                                       const std::string &bookCode,
                                       int branchNum,
                                       const std::string &userName,
                                       const std::string &cardId);

    TJsonValue ToJson() const;
    //! The pay code under "payCode", the optional members only when set.
    TJsonValue ToJsonWithPayCode() const;
    TJsonValue ExtraToJson() const;
    //! The level-sign text the reply's sign is checked against (lower-case MD5 of the
    //! lower-case MD5).
    std::string LevelSignDigest(const std::string &key) const;
};

struct TRefundRequestJson : TAllpaySignedRequest
{
    static constexpr const char *kJavaClass =
        "com.tarvik.module.pay.export.client.RefundRequestDTO";

    std::string RefundNo;
    std::int64_t RefundMoney = 0;
    std::string OrderNo;
    std::string Source;
    std::string OrderType;
    std::string Operator;

    //! The refund of the order's first payment of that pay type: a given refund number is a
    //! repeat of that refund and is kept; without one a new number is issued. The payment is
    //! marked with the number (acct and bill number; the pay code becomes the pay number).
    static TRefundRequestJson FromOrder(const TAllpayContext &context,
                                        const std::string &appId,
                                        const std::string &key,
                                        model::TPosOrder &order,
                                        const std::string &payTypeName,
                                        const std::string &givenRefundNo = {});
    TJsonValue ToJson() const;
};

struct TReverseRequestJson : TAllpaySignedRequest
{
    std::string OrderNo, Operator;

    static TReverseRequestJson Create(const TAllpayContext &context,
                                      const std::string &appId,
                                      const std::string &key,
                                      const std::string &bookCode,
                                      int branchNum,
                                      const std::string &payNo,
                                      const std::string &operatorName);
    TJsonValue ToJson() const;
};

struct TQueryPayRequestJson : TAllpaySignedRequest
{
    std::string OrderNo, RefundNo;
    bool QueryChannel = false;

    static TQueryPayRequestJson Create(const TAllpayContext &context,
                                       const std::string &appId,
                                       const std::string &key,
                                       const std::string &bookCode,
                                       int branchNum,
                                       const std::string &payNo,
                                       const std::string &refundNo);
    TJsonValue ToAppealJson() const;
    TJsonValue ToQueryJson() const;
};

struct TPayTikcetRequestJson : TAllpaySignedRequest
{
    std::string OrderNo, MerchantPath, OrderType;

    static TPayTikcetRequestJson Create(const TAllpayContext &context,
                                        const std::string &appId,
                                        const std::string &key,
                                        const std::string &bookCode,
                                        int branchNum,
                                        const std::string &orderNo,
                                        const std::string &payNo,
                                        const std::string &orderType);
    TJsonValue ToJson() const;
};

struct TWeixinRequestJson : TAllpaySignedRequest
{
    std::string OrderNo, OpenId, AuthorizationId;

    static TWeixinRequestJson Create(const TAllpayContext &context,
                                     const std::string &appId,
                                     const std::string &key,
                                     const std::string &bookCode,
                                     int branchNum);
    static TWeixinRequestJson CreateForPhone(const TAllpayContext &context,
                                             const std::string &appId,
                                             const std::string &key,
                                             const std::string &bookCode,
                                             int branchNum,
                                             const std::string &openId,
                                             const std::string &authorizationId);
    TJsonValue ToJson() const;
};

//! Filled by its caller; not signed.
struct TMerchantRegister : TBaseJsonObject
{
    std::string UserId, OutSubId, OutSubName, NotifyUrl;
    TJsonValue ToJson() const;
};

struct TTxdItemJson : TBaseJsonObject
{
    std::int32_t ItemNum = 0;
    std::string ItemName;
    std::string ItemBarcode;
    std::int64_t ItemPrice = 0;
    double ItemQty = 0;
    TJsonValue ToJson() const;
};

struct TTxdOrderRequestJson : TBaseJsonObject
{
    std::int32_t BranchNum = 0;
    std::string CashierNum;
    std::vector<TTxdItemJson> Items;
    std::int64_t PayFee = 0;
    std::string PayCode;
    std::string MachineId;
    std::string OutOrderId;
    TJsonValue ToJson() const;
};

struct TTxdPayRequestJson : TBaseJsonObject
{
    std::int32_t BranchNum = 0;
    std::int64_t PayFee = 0;
    std::string AlipayTradeId, OutOrderId, OutRefundId, PayType, OperatorNum;
    TJsonValue ToJson() const;
};

} // namespace services::allpay
