/*
 * Decodes the service's JSON replies into records and turns a pay, refund or reversal reply into
 * the till's payment result. The FromJson functions return null for a value that is not an object,
 * so callers test the pointer first. Each conversion begins with AllpayCommonStart, which writes
 * failure defaults and ends the work at a non-zero code. The log checks return an optional failure
 * text, where an empty optional means passed. A result is therefore a failure until
 * AllpaySucceeded runs, and the log's details are copied over the defaults last.
 */
#include "services/allpay/AllpayResponses.h"

#include "core/AsciiText.h"

#include "core/Codec.h"
#include "services/allpay/AllpayRequests.h"
#include "services/json/JsonValueForms.h"

#include <algorithm>
#include <cmath>

namespace services::allpay {

namespace {

using json::Member;
using json::ReadDouble;
using json::ReadInt;
using json::ReadInt64;
using json::ReadText;
using TAllpayResult = json::TAlipayJsonResult;

std::string AllpayText(const TJsonValue *object, const char *key)
{
    return ReadText(Member(object, key));
}

// Divides the service's fen by 100 to get yuan, so 1250 is read as 12.5.
double AllpayYuan(const TJsonValue *object, const char *key)
{
    return ReadDouble(Member(object, key)) / 100.0;
}

//! Steps 1 to 3 of every conversion; true when the reply's code is 0 and the caller goes on.
bool AllpayCommonStart(const TPayResponseJson &reply, TAllpayResult &result)
{
    // The defaults describe a failure, so a return before AllpaySucceeded can't leave a result
    // that looks paid.
    result.TradeState = false;
    result.AlipayResult = "返回结果为null";
    result.PayTypeName = "线上结算";
    result.AlipayResultCode = "未知错误";
    // Copied before the code is tested, so a refusal that carries a log still names its channel.
    if (reply.PayLog) {
        result.ChannelName = reply.PayLog->ChannelName;
        result.ChannelTransactionNo = reply.PayLog->ChannelTransactionNo;
    }
    // The number itself becomes the result code, for example "12". It can't equal
    // kPayUnprovenCode, so IsUnprovenResult is false for a refusal.
    if (reply.Code != 0) {
        result.AlipayResult = reply.Msg;
        result.AlipayResultCode = std::to_string(reply.Code);
        return false;
    }
    return true;
}

// The fixed code is what IsUnprovenResult looks for; the text only carries the reason and can
// differ from check to check.
void AllpayUnproven(TAllpayResult &result, const std::string &text)
{
    result.TradeState = false;
    result.AlipayResult = text;
    result.AlipayResultCode = kPayUnprovenCode;
}

void AllpaySucceeded(TAllpayResult &result, const char *text = "支付成功")
{
    result.TradeState = true;
    result.AlipayResult = text;
    result.AlipayResultCode = text;
}

// A null pre-pay leaves the result as it is, which lets ToResultRuyi pass its pointer without a
// test.
void AllpayFillPrePay(const TPrePayResponseJson *prePay, TAllpayResult &result)
{
    if (!prePay)
        return;
    result.QrCode = prePay->QrCode;
    result.PicUrl = prePay->PicUrl;
    result.SmallPicUrl = prePay->SmallPicUrl;
    result.SmallPicLocalUrl = prePay->SmallPicUrl;
}

void AllpayFillLog(const TPayLogJson &log, TAllpayResult &result)
{
    result.ChannelTransactionNo = log.ChannelTransactionNo;
    result.PayTypeName = log.PayType;
    result.TradeNo = log.TransactionNo;
    result.AlipayBuyerId = log.BuyerId;
    // Both amounts start from the log's fen and are replaced below where the log holds a better
    // figure.
    result.AlipayPaymentMoney = static_cast<double>(log.Amount) / 100.0;
    result.AlipayReceiveMoney = static_cast<double>(log.Amount) / 100.0;
    result.ActualAmount = log.ActualAmount;
    result.DiscountAmount = log.DiscountAmount;
    result.CouponBuyerAmount = log.CouponBuyerAmount;
    result.CouponTicketAmount = log.CouponTicketAmount;
    result.ChannelTradeNo = log.ChannelTradeNo;
    // Amounts under a tenth of a fen count as absent. With Amount 1000, BuyerPayAmount 9.5 and
    // ReceiptAmount 0, the customer's payment becomes 9.5 while the received money stays 10.0.
    if (std::fabs(log.BuyerPayAmount) > 0.001)
        result.AlipayPaymentMoney = log.BuyerPayAmount;
    if (std::fabs(log.ReceiptAmount) > 0.001)
        result.AlipayReceiveMoney = log.ReceiptAmount;
    // The buyer's id goes to the field of the wallet that issued it; for other pay types both
    // fields keep their values.
    if (log.PayType == "支付宝条码支付")
        result.AlipayBuyerUserId = log.BuyerUserId;
    else if (log.PayType == "微信条码支付")
        result.WeixinBuyerUserId = log.BuyerUserId;
}

//! The merchant and sign checks every log must pass; the failure text, or none.
std::optional<std::string> AllpayMerchantCheck(const TPayLogJson &log, const TPayProof &proof)
{
    // The empty test comes first, because an empty expected id would otherwise equal an empty id
    // in the log. The order number below follows the same rule.
    if (proof.AppId.empty() || log.AppId != proof.AppId)
        return std::string("支付失败");
    if (proof.OrderNo.empty() || log.OrderNo != proof.OrderNo)
        return std::string(kPayUnprovenText);
    if (proof.Key.empty())
        return std::string(kPaySignMismatchText);
    // The digest replaces the single sign rather than adding to it: when it is present, a log with
    // only the single sign fails.
    const std::string expected =
        proof.LevelSignDigest ? *proof.LevelSignDigest : ReplyLogSign(log.OrderNo, proof.Key);
    // Hex digits may come in either case, so "AB12" matches "ab12".
    if (!core::EqualsNoCase(log.Sign, expected))
        return std::string(kPaySignMismatchText);
    return std::nullopt;
}

//! Every check of a paid log; the failure text, or none when the payment is proven.
std::optional<std::string> AllpayPaidCheck(const TPayLogJson &log, const TPayProof &proof)
{
    // The service's id is text, and "0" counts as no payment just as an empty one does.
    if (log.PayId.empty() || log.PayId == "0")
        return std::string("支付失败");
    // The log's origin is settled before its states are read, so a log of another order fails here
    // whatever it says about being paid.
    if (auto failed = AllpayMerchantCheck(log, proof))
        return failed;
    // PayState 0 means paid; ReverseState -1 means not reversed and 0 means reversed. A
    // default-constructed log has ReverseState 0 and so doesn't pass.
    if (log.PayState != 0 || log.ReverseState != -1)
        return std::string(kPayUnprovenText);
    // Compared as whole fen, so no rounding enters: 1250 asked accepts 1250 and rejects 1249.
    // HasAmount keeps an absent amount from passing as a real 0.
    if (proof.Fen && (!log.HasAmount || log.Amount != *proof.Fen))
        return std::string(kPayUnprovenText);
    return std::nullopt;
}

} // namespace

bool IsMerchantLog(const TPayLogJson &log,
                   const std::string &appId,
                   const std::string &key,
                   const std::string &payNo)
{
    // With no fen and no level digest, only the identity and the single sign are tested. True says
    // whose log it is, not that it was paid.
    return !AllpayMerchantCheck(log, TPayProof{appId, key, payNo, {}, {}});
}

bool IsUnprovenResult(const TAllpayResult &result)
{
    return !result.TradeState && result.AlipayResultCode == kPayUnprovenCode;
}

std::string ReadDataText(const TJsonValue *object)
{
    return ReadText(Member(object, "data"));
}

std::string ReplyLogSign(const std::string &orderNo, const std::string &key)
{
    // The digest covers these exact bytes, so names, order and separators are fixed: order "A1"
    // with key "k" hashes "orderNo=A1&key=k".
    return core::Md5LowerHex("orderNo=" + orderNo + "&key=" + key);
}

std::unique_ptr<TPayLogJson> TPayLogJson::FromJson(const TJsonValue *object)
{
    if (json::IsNil(object) || !object->is_object())
        return nullptr;
    auto log = std::make_unique<TPayLogJson>();
    log->PayId = AllpayText(object, "payId");
    log->AppId = AllpayText(object, "appId");
    log->SubAppId = AllpayText(object, "subAppId");
    log->PayType = AllpayText(object, "payType");
    log->ChannelId = AllpayText(object, "channelId");
    log->ChannelName = AllpayText(object, "channelName");
    log->ChannelTransactionNo = AllpayText(object, "channelTransactionNo");
    log->OrderNo = AllpayText(object, "orderNo");
    log->Sign = AllpayText(object, "sign");
    log->OrderType = AllpayText(object, "orderType");
    log->PayState = ReadInt(Member(object, "payState"));
    log->ReverseState = ReadInt(Member(object, "reverseState"));
    log->RefundState = ReadInt(Member(object, "refundState"));
    log->RefundedState = ReadInt(Member(object, "refundedState"));
    log->PayResult = AllpayText(object, "payResult");
    log->TransactionNo = AllpayText(object, "transactionNo");
    log->Operator = AllpayText(object, "operator");
    log->Source = AllpayText(object, "source");
    log->PayStart = json::ReadDate(Member(object, "payStart"));
    log->PayEnd = json::ReadDate(Member(object, "payEnd"));
    // Remembers whether the amount was there at all; Amount alone can't tell an absent value from
    // a stated 0.
    log->HasAmount = !json::IsNil(Member(object, "amount"));
    log->Amount = ReadInt64(Member(object, "amount"));
    log->RefundAmount = ReadInt64(Member(object, "refundAmount"));
    log->ResultCode = ReadInt(Member(object, "resultCode"));
    log->Result = AllpayText(object, "result");
    log->Memo = AllpayText(object, "memo");
    log->BuyerUserId = AllpayText(object, "buyerUserId");
    // From here on amounts are held in yuan, while Amount and RefundAmount above stay in fen.
    log->BuyerPayAmount = AllpayYuan(object, "buyerPayAmount");
    log->ReceiptAmount = AllpayYuan(object, "receiptAmount");
    log->RefundResult = AllpayText(Member(object, "refund"), "result");
    // The wallet's details sit in extra.map. Without it these fields keep their defaults, empty
    // text and 0.
    const TJsonValue *map = Member(Member(object, "extra"), "map");
    if (map) {
        log->BuyerId = AllpayText(map, "buyerId");
        log->ChannelTradeNo = AllpayText(map, "channelTradeNo");
        log->ActualAmount = AllpayYuan(map, "actualAmount");
        log->DiscountAmount = AllpayYuan(map, "discountAmount");
        log->CouponBuyerAmount = AllpayYuan(map, "couponBuyerAmount");
        log->CouponTicketAmount = AllpayYuan(map, "couponTicketAmount");
        // The map's amounts are the ones after the wallet's own discounts.
        if (log->BuyerPayAmount > 0 || log->ReceiptAmount > 0) {
            // Both are replaced even if just one was above 0: 950 and 0 outside with 900 and 1000
            // in the map end as 9.0 and 10.0. If both were 0, the map's pair isn't read and
            // AllpayFillLog falls back on Amount.
            log->BuyerPayAmount = AllpayYuan(map, "buyerPayAmount");
            log->ReceiptAmount = AllpayYuan(map, "receiptAmount");
        }
    }
    return log;
}

std::unique_ptr<TPrePayResponseJson> TPrePayResponseJson::FromJson(const TJsonValue *object)
{
    if (json::IsNil(object) || !object->is_object())
        return nullptr;
    auto prePay = std::make_unique<TPrePayResponseJson>();
    prePay->QrCode = AllpayText(object, "qrCode");
    prePay->PicUrl = AllpayText(object, "picUrl");
    prePay->SmallPicUrl = AllpayText(object, "smallPicUrl");
    return prePay;
}

std::unique_ptr<TPayResponseJson> TPayResponseJson::FromJson(const TJsonValue *object)
{
    if (json::IsNil(object) || !object->is_object())
        return nullptr;
    auto reply = std::make_unique<TPayResponseJson>();
    reply->Code = ReadInt(Member(object, "code"));
    reply->Msg = AllpayText(object, "msg");
    reply->Sign = AllpayText(object, "sign");
    const TJsonValue *data = Member(object, "data");
    if (!json::IsNil(data)) {
        // The class name in the data decides its shape, matched as a part so that a package prefix
        // doesn't matter. Other data is read as a log, so at most one of PayLog and PrePay is set.
        if (AllpayText(data, "javaClass").find("PrePayResponseDTO") != std::string::npos)
            reply->PrePay = TPrePayResponseJson::FromJson(data);
        else
            reply->PayLog = TPayLogJson::FromJson(data);
    }
    return reply;
}

std::unique_ptr<TAllpayResult> TPayResponseJson::ToResult(const TPayProof &proof) const
{
    auto result = std::make_unique<TAllpayResult>();
    if (!AllpayCommonStart(*this, *result))
        return result;
    if (PayLog) {
        // A failed check returns before AllpayFillLog, so the unproven log's amounts and buyer
        // don't reach the result.
        if (auto failed = AllpayPaidCheck(*PayLog, proof)) {
            AllpayUnproven(*result, *failed);
            return result;
        }
        AllpaySucceeded(*result);
        AllpayFillLog(*PayLog, *result);
        return result;
    }
    // Without a log only a pre-pay reply that carries its QR code is an answer.
    if (PrePay && !PrePay->QrCode.empty()) {
        AllpaySucceeded(*result);
        AllpayFillPrePay(PrePay.get(), *result);
        return result;
    }
    AllpayUnproven(*result, kPayUnprovenText);
    return result;
}

std::unique_ptr<TAllpayResult> TPayResponseJson::ToResultChecked(
    const std::string &appId, const std::string &key, const TPayRequestJson &request) const
{
    // The proof is built from the request that was sent, so the log is held to the same order
    // number and fen. A LevelSign of 0 keeps the single sign.
    TPayProof proof{appId, key, request.OrderNo, request.Money, std::nullopt};
    if (request.LevelSign > 0)
        proof.LevelSignDigest = request.LevelSignDigest(key);
    return ToResult(proof);
}

std::unique_ptr<TAllpayResult> TPayResponseJson::ToResultRuyi(const TPayProof &proof) const
{
    auto result = std::make_unique<TAllpayResult>();
    if (!AllpayCommonStart(*this, *result))
        return result;
    if (!PayLog) {
        // The QR details are kept for the caller, but on this path a pre-pay answer still counts
        // as unproven, unlike in ToResult.
        AllpayFillPrePay(PrePay.get(), *result);
        AllpayUnproven(*result, kPayUnprovenText);
        return result;
    }
    if (PayLog->PayState != 0) {
        // The device's own refusal ("余额不足"): a failure, not an unknown.
        const std::string text = PayLog->Result.empty() ? PayLog->PayResult : PayLog->Result;
        // The device's text also becomes the result code, in place of kPayUnprovenCode. TradeState
        // is still false from AllpayCommonStart.
        result->AlipayResult = text;
        result->AlipayResultCode = text;
    } else if (auto failed = AllpayPaidCheck(*PayLog, proof)) {
        AllpayUnproven(*result, *failed);
        return result;
    } else {
        AllpaySucceeded(*result);
    }
    // Reached by a refused payment too, so the amounts can be set while TradeState is false; test
    // TradeState before using them.
    AllpayFillLog(*PayLog, *result);
    return result;
}

std::unique_ptr<TAllpayResult> TPayResponseJson::ToRefundResult(const std::string &appId,
                                                                const std::string &key,
                                                                const std::string &payNo) const
{
    auto result = std::make_unique<TAllpayResult>();
    if (!AllpayCommonStart(*this, *result))
        return result;
    // the refund's proof is the merchant's log of the payment: a reply without it (an empty
    // result, an answer of code 0 alone) proves nothing either way
    if (!PayLog) {
        AllpayUnproven(*result, "退款结果未确认");
        return result;
    }
    // Only the log's identity and sign are checked; its PayState and ReverseState play no part in
    // this answer.
    if (auto failed = AllpayMerchantCheck(*PayLog, TPayProof{appId, key, payNo, {}, {}})) {
        AllpayUnproven(*result, *failed);
        return result;
    }
    AllpaySucceeded(*result);
    AllpayFillLog(*PayLog, *result);
    return result;
}

std::unique_ptr<TAllpayResult> TPayResponseJson::ToReverseResult(const std::string &appId,
                                                                 const std::string &key,
                                                                 const std::string &payNo) const
{
    auto result = std::make_unique<TAllpayResult>();
    if (!AllpayCommonStart(*this, *result))
        return result;
    if (PayLog) {
        if (auto failed = AllpayMerchantCheck(*PayLog, TPayProof{appId, key, payNo, {}, {}})) {
            AllpayUnproven(*result, *failed);
            return result;
        }
        // Here 0 is the state wanted, the opposite of AllpayPaidCheck, where a reversed log fails.
        if (PayLog->ReverseState != 0) {
            AllpayUnproven(*result, "撤销结果未确认");
            return result;
        }
    }
    AllpaySucceeded(*result, "撤销成功");
    // a payment the log holds paid was given back by the reversal: its money is what went back
    // (a code nobody paid, closed, gives back nothing)
    if (PayLog && PayLog->PayState == 0 && PayLog->HasAmount)
        AllpayFillLog(*PayLog, *result);
    return result;
}

std::unique_ptr<TYhfTokenCardResponseJson>
TYhfTokenCardResponseJson::FromResult(const TJsonValue *result)
{
    const TJsonValue *data = Member(result, "data");
    // The fields are read from inside "data", so data of another type, such as a text, yields
    // null.
    if (json::IsNil(data) || !data->is_object())
        return nullptr;
    auto token = std::make_unique<TYhfTokenCardResponseJson>();
    token->YhfToken = AllpayText(data, "yhfToken");
    token->SignStatus = ReadInt(Member(data, "signStatus"));
    return token;
}

std::unique_ptr<TTxdPayResponseJson> TTxdPayResponseJson::FromJson(const TJsonValue *object)
{
    if (json::IsNil(object) || !object->is_object())
        return nullptr;
    auto pay = std::make_unique<TTxdPayResponseJson>();
    pay->BizOrderId = AllpayText(object, "bizOrderId");
    pay->CouponFee = ReadInt64(Member(object, "couponFee"));
    pay->PromotionFee = ReadInt64(Member(object, "promotionFee"));
    return pay;
}

std::unique_ptr<TTxdPayResultResponseJson>
TTxdPayResultResponseJson::FromJson(const TJsonValue *object)
{
    if (json::IsNil(object) || !object->is_object())
        return nullptr;
    auto reply = std::make_unique<TTxdPayResultResponseJson>();
    reply->Code = ReadInt(Member(object, "code"));
    reply->Msg = AllpayText(object, "msg");
    // Null when the inner object is absent, even though the reply itself is not; test it
    // separately.
    reply->Result = TTxdPayResponseJson::FromJson(Member(object, "result"));
    return reply;
}

} // namespace services::allpay
