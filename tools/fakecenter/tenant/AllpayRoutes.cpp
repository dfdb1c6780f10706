// The aggregated payment service as a peer of its own, and the business server's older online
// payments beside it. The merchant is the tenant's data set "allpayParam": {"AppID": ...,
// "Secret": ..., "levelSign": true when the merchant takes pay requests only in the level-sign
// form, "enableVxoa": the answer of readVxoaByAppId}. Every signed request is checked against
// the merchant's secret before anything is booked; a pay code arrives AES-ECB encrypted under
// the secret (zero padding, Base64) and is decrypted here. Bookings go to the tenant's ledger
// "allpay": one "payment" per pay number (state "prepay", "paid" or "reversed"), one "refund"
// per refund number (never above what was paid), a "reversal" per reversed number (an unknown
// number is closed, so a late payment under it is refused), "receipt", "txdOrder" and
// "txdResult" entries. The customer holding a QR code the till showed acts as the tenant's data set
// "qrCustomer" says ({"pays": ...}): "atTheWait" (the default) pays as the till's wait asks; "afterTheWait"
// scans it, the wait ends without an answer, and the customer pays before the service's next word on
// that number (a read-back, a reversal, another wait); "afterTheReadBack" scans it, the wait ends
// without an answer, the service's first read-back of the number finds it unpaid and the customer
// pays right after that answer (a till that believed that "not paid" never learns of the money);
// "never" leaves it unpaid; "declines" cancels it on the phone. A code closed by its reversal (or the older service's cancel) is never paid.
// A reversal's answer carries the payment's log as the reversal found it: paid and reversed (payState
// 0, reverseState 0) when it gave the customer's money back, not paid (payState 1) when it closed a
// code nobody paid.
// Replies are signed as the service signs them: the lower-case MD5 of
// "orderNo=<no>&key=<secret>", or the level form for a level-sign pay request.
#include "fakecenter/tenant/RouteTable.h"

#include "core/AsciiText.h"
#include "core/Base64.h"
#include "core/Codec.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <cstdio>
#include <ctime>
#include <exception>
#include <utility>

namespace fakecenter::routes {

namespace allpay_peer {

using nlohmann::json;

constexpr const char *kLedger = "allpay";
constexpr const char *kResponseClass = "com.tarvik.module.pay.export.client.PayResponseDTO";
constexpr const char *kPrePayClass = "com.tarvik.module.pay.export.client.PrePayResponseDTO";
constexpr const char *kPayLogClass = "com.tarvik.module.pay.export.client.PayLogDTO";

//! A refusal of the peer in its own reply form (code and msg in the result).
struct Refusal
{
    int Code;
    std::string Message;
};

const json &ParamAt(const Context &c, std::size_t index)
{
    return Param(c.Request, index);
}

long long NowMs(const Context &c)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(c.Tenant.Now().time_since_epoch())
        .count();
}

json JavaDate(long long ms)
{
    return {{"javaClass", "java.util.Date"}, {"time", ms}};
}

std::string HexOfBytes(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0x0F]);
    }
    return hex;
}

struct Merchant
{
    std::string AppId;
    std::string Secret;
    bool LevelSign = false;
    bool EnableVxoa = false;
};

Merchant MerchantOf(const Context &c)
{
    const json set = c.Tenant.DataSet("allpayParam");
    Merchant merchant;
    merchant.AppId = Text(At(set, "AppID"));
    merchant.Secret = Text(At(set, "Secret"));
    merchant.LevelSign = At(set, "levelSign").is_boolean() && set["levelSign"].get<bool>();
    merchant.EnableVxoa = At(set, "enableVxoa").is_boolean() && set["enableVxoa"].get<bool>();
    return merchant;
}

//! The request date of a signed text: the Java date's milliseconds on the local clock, as
//! yyyymmddhhmmss.
std::string SignedDate(const json &date)
{
    const long long ms = Integer(At(date, "time"));
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

enum class SignForm { WithOrderNo, EmptyOrderNo, WithoutOrderNo };

//! The upper-case MD5 a request of that form must carry.
std::string RequestSign(const json &request, SignForm form, const std::string &secret)
{
    const std::string head = "appId=" + Text(At(request, "appId")) + "&outSubId="
                             + Text(At(request, "outSubId"));
    const std::string tail = "random=" + Text(At(request, "random"))
                             + "&date=" + SignedDate(At(request, "date")) + "&key=" + secret;
    switch (form) {
    case SignForm::WithOrderNo:
        return core::StrToMd5(head + "&orderNo=" + Text(At(request, "orderNo")) + "&" + tail);
    case SignForm::EmptyOrderNo:
        return core::StrToMd5(head + "&orderNo=&" + tail);
    case SignForm::WithoutOrderNo:
        break;
    }
    return core::StrToMd5(head + "&" + tail);
}

//! The merchant, after the request's app id and sign are checked.
Merchant Checked(const Context &c, const json &request, SignForm form)
{
    Merchant merchant = MerchantOf(c);
    if (merchant.AppId.empty() || merchant.Secret.empty())
        throw Refusal{10000, "商户未开通聚合支付"};
    if (Text(At(request, "appId")) != merchant.AppId)
        throw Refusal{10001, "商户号不存在"};
    const std::string sign = Text(At(request, "sign"));
    if (sign.empty() || !core::EqualsNoCase(sign, RequestSign(request, form, merchant.Secret)))
        throw Refusal{10002, "签名验证失败"};
    return merchant;
}

//! The plain pay code of an encrypted "barcode" (or the plain one when it is not encrypted).
std::string PlainPayCode(const json &request, const std::string &secret)
{
    const std::string barcode = Text(At(request, "barcode"));
    if (!(At(request, "barcodeEncrypted").is_boolean() && request["barcodeEncrypted"].get<bool>()))
        return barcode;
    std::string plain;
    try {
        plain = core::DecryptWithHexKey(HexOfBytes(core::Base64DecodeStr(barcode)),
                                        HexOfBytes(secret), false);
    } catch (const std::exception &) {
        throw Refusal{10005, "付款码解密失败"};
    }
    while (!plain.empty() && plain.back() == '\0')
        plain.pop_back();
    if (plain.empty())
        throw Refusal{10006, "付款码为空"};
    return plain;
}

struct PayKind
{
    const char *PayType;
    const char *Channel;
};

//! The wallet a pay code belongs to, by its first two digits.
PayKind KindOfCode(const std::string &code)
{
    const int head = code.size() >= 2 && std::isdigit(static_cast<unsigned char>(code[0]))
                             && std::isdigit(static_cast<unsigned char>(code[1]))
                         ? (code[0] - '0') * 10 + (code[1] - '0')
                         : -1;
    if (head >= 10 && head <= 15)
        return {"微信条码支付", "微信支付"};
    if (head >= 25 && head <= 30)
        return {"支付宝条码支付", "支付宝"};
    if (head == 62)
        return {"云闪付条码支付", "云闪付"};
    return {"聚合条码支付", "聚合支付"};
}

std::string ChannelOfPayType(const std::string &payType)
{
    if (payType.find("支付宝") != std::string::npos)
        return "支付宝";
    if (payType.find("微信") != std::string::npos)
        return "微信支付";
    if (payType.find("云闪付") != std::string::npos)
        return "云闪付";
    return payType;
}

std::string TransactionNo(const std::string &payNo)
{
    return "42" + core::Md5LowerHex("transaction:" + payNo).substr(0, 26);
}

long long RefundedFen(const std::vector<PeerLedgerEntry> &entries, const std::string &payNo)
{
    long long fen = 0;
    for (const auto &entry : entries)
        if (entry.Kind == "refund" && entry.Parent == payNo)
            fen += entry.Fen;
    return fen;
}

PeerLedgerEntry NewEntry(std::string kind,
                         std::string key,
                         long long fen,
                         std::string state,
                         json request,
                         std::string parent,
                         std::string payType,
                         std::string payCode = {})
{
    PeerLedgerEntry entry;
    entry.Kind = std::move(kind);
    entry.Key = std::move(key);
    entry.Fen = fen;
    entry.State = std::move(state);
    entry.Request = std::move(request);
    entry.Parent = std::move(parent);
    entry.PayType = std::move(payType);
    entry.PayCode = std::move(payCode);
    return entry;
}

PeerLedgerEntry *FindIn(std::vector<PeerLedgerEntry> &entries, const char *kind, const std::string &key)
{
    for (auto &entry : entries)
        if (entry.Kind == kind && entry.Key == key)
            return &entry;
    return nullptr;
}

//! The single reply sign: lower-case MD5 of "orderNo=<no>&key=<secret>".
std::string SingleSign(const std::string &orderNo, const std::string &secret)
{
    return core::Md5LowerHex("orderNo=" + orderNo + "&key=" + secret);
}

//! The signed text of a level-sign pay reply; its sign is the lower-case MD5 of its lower-case
//! MD5.
std::string LevelText(const json &request, const std::string &plainCode, const std::string &secret)
{
    const std::string text = "key=" + secret + "&orderNo=" + Text(At(request, "orderNo"))
                             + "&random=" + Text(At(request, "random")) + "&barcode="
                             + plainCode + "&money=" + std::to_string(Integer(At(request, "money")))
                             + "&timestamp=" + Text(At(request, "timestamp")) + "&outSubId="
                             + Text(At(request, "outSubId")) + "&appId="
                             + Text(At(request, "appId"));
    return text;
}

struct LogFacts
{
    const PeerLedgerEntry *Payment = nullptr;
    std::string OrderNo;
    std::string AppId;
    int PayState = 1;
    int ReverseState = -1;
    int RefundState = -1;
    long long RefundFen = 0;
    std::string RefundResult;
    std::string Result;
    long long Now = 0;
    //! Fields of the log the test set for the pay number (data set "allpayLogFields").
    json Fields;
};

//! A payment log as the service writes it (without its sign).
json PayLog(const LogFacts &facts)
{
    const PeerLedgerEntry *payment = facts.Payment;
    const std::string payNo = payment ? payment->Key : facts.OrderNo;
    const std::string transaction = payment ? TransactionNo(payNo) : std::string();
    json payLog = {{"javaClass", kPayLogClass},
                {"payId", payment ? "PAY" + payNo : std::string()},
                {"appId", facts.AppId},
                {"subAppId", ""},
                {"payType", payment ? payment->PayType : std::string()},
                {"channelId", ""},
                {"channelName", payment ? ChannelOfPayType(payment->PayType) : std::string()},
                {"channelTransactionNo", transaction.empty() ? transaction : "C" + transaction},
                {"orderNo", payNo},
                {"orderType", payment ? Text(At(payment->Request, "orderType")) : std::string()},
                {"payState", facts.PayState},
                {"reverseState", facts.ReverseState},
                {"refundState", facts.RefundState},
                {"refundedState", facts.RefundFen > 0 ? 1 : 0},
                {"payResult", facts.Result},
                {"transactionNo", transaction},
                {"operator", payment ? Text(At(payment->Request, "operator")) : std::string()},
                {"source", payment ? Text(At(payment->Request, "source")) : std::string()},
                {"payStart", JavaDate(facts.Now)},
                {"payEnd", JavaDate(facts.Now)},
                {"amount", payment ? payment->Fen : 0},
                {"refundAmount", facts.RefundFen},
                {"resultCode", 0},
                {"result", facts.Result},
                {"memo", ""},
                {"buyerUserId", payment ? "2088" + core::Md5LowerHex("buyer:" + payNo).substr(0, 12)
                                        : std::string()}};
    if (!facts.RefundResult.empty())
        payLog["refund"] = {{"result", facts.RefundResult}};

    if (payment)
        payLog["extra"] = {{"javaClass", "java.util.HashMap"},
                        {"map",
                         {{"buyerId", "buyer-" + core::Md5LowerHex("id:" + payNo).substr(0, 8)},
                          {"channelTradeNo", transaction}}}};
    // The test's fields; the wallet's amounts are read from the extra map as well.
    if (facts.Fields.is_object())
        for (const auto &[key, value] : facts.Fields.items()) {
            payLog[key] = value;
            if ((key == "buyerPayAmount" || key == "receiptAmount") && payLog.contains("extra"))
                payLog["extra"]["map"][key] = value;
        }
    return payLog;
}

json Answer(int code, const std::string &msg, json data = nullptr)
{
    json result = {{"javaClass", kResponseClass}, {"code", code}, {"msg", msg}};
    if (!data.is_null())
        result["data"] = std::move(data);
    return {{"result", std::move(result)}, {"id", 1}};
}

//! A code-0 answer with the log signed by the peer's signer: `sign` as it should be, or
//! wrongly / not at all as the planned fault says. `wrongSign` is what a faulty signer writes.
json SignedAnswer(const Context &c, json payLog, const std::string &sign, const std::string &wrongSign)
{
    json reply = Answer(0, "成功");
    if (!c.NoSign) {
        const std::string written = c.BadSign ? wrongSign : sign;
        payLog["sign"] = written;
        reply["result"]["sign"] = written;
    }
    reply["result"]["data"] = std::move(payLog);
    return reply;
}

json SingleSigned(const Context &c, json payLog, const Merchant &merchant)
{
    const std::string orderNo = Text(At(payLog, "orderNo"));
    return SignedAnswer(c, std::move(payLog), SingleSign(orderNo, merchant.Secret),
                        SingleSign(orderNo, "not-" + merchant.Secret));
}

//! Runs a signed route; a refusal becomes the peer's reply of that code.
Route Refusable(std::function<json(Context &)> body)
{
    return [body = std::move(body)](Context &c) -> json {
        try {
            return body(c);
        } catch (const Refusal &refusal) {
            return Answer(refusal.Code, refusal.Message);
        }
    };
}

//! Books a payment of a pay number (in one step under the ledger's lock) and returns it.
PeerLedgerEntry BookPayment(Context &c,
                            const std::string &payNo,
                            long long fen,
                            const std::string &payType,
                            const json &request,
                            const char *state,
                            const std::string &payCode = {})
{
    if (payNo.empty())
        throw Refusal{10007, "订单号为空"};
    PeerLedgerEntry booked;
    c.Tenant.Ledger(kLedger).Update([&](std::vector<PeerLedgerEntry> &entries) {
        if (FindIn(entries, "reversal", payNo))
            throw Refusal{12009, "订单已撤销"};
        PeerLedgerEntry *payment = FindIn(entries, "payment", payNo);
        if (payment && payment->State == "paid") {
            if (std::string(state) == "prepay")
                throw Refusal{12010, "订单已支付"};
            booked = *payment; // the same pay number pays once
            return;
        }
        if (payment) {
            payment->Fen = fen;
            payment->State = state;
            payment->PayType = payType;
            payment->Request = request;
            payment->PayCode = payCode;
            booked = *payment;
            return;
        }
        if (fen <= 0)
            throw Refusal{12011, "支付金额不合法"};
        entries.push_back(NewEntry("payment", payNo, fen, state, request, "", payType, payCode));
        booked = entries.back();
    });
    return booked;
}

LogFacts FactsOfPayment(const Context &c, const PeerLedgerEntry &payment, const Merchant &merchant)
{
    LogFacts facts;
    facts.Payment = &payment;
    facts.AppId = merchant.AppId;
    facts.PayState = payment.State == "prepay" ? 1 : 0;
    facts.ReverseState = payment.State == "reversed" ? 0 : -1;
    facts.Result = payment.State == "prepay" ? "未支付" : payment.State == "reversed" ? "已撤销" : "支付成功";
    facts.Now = NowMs(c);
    // A payment's own channel, pay type or receipt ({"<pay number>": {"receiptAmount": fen}}).
    const json fields = c.Tenant.DataSet("allpayLogFields");
    if (fields.is_object() && fields.contains(payment.Key))
        facts.Fields = fields[payment.Key];
    return facts;
}

json PayByBarcode(Context &c)
{
    const json &request = ParamAt(c, 0);
    const Merchant merchant = Checked(c, request, SignForm::WithOrderNo);
    const bool level = Integer(At(request, "levelSign")) > 0;
    if (merchant.LevelSign && (!level || Text(At(request, "timestamp")).empty()))
        throw Refusal{10004, "请使用分级签名"};
    const std::string code = PlainPayCode(request, merchant.Secret);
    const PeerLedgerEntry payment =
        BookPayment(c, Text(At(request, "orderNo")), Integer(At(request, "money")),
                    KindOfCode(code).PayType, request, "paid", code);
    json payLog = PayLog(FactsOfPayment(c, payment, merchant));
    if (!level)
        return SingleSigned(c, std::move(payLog), merchant);
    // A faulty level signer stops after the first digest.
    const std::string levelDigest = core::Md5LowerHex(LevelText(request, code, merchant.Secret));
    return SignedAnswer(c, std::move(payLog), core::Md5LowerHex(levelDigest), levelDigest);
}

json PrePayByQrcode(Context &c)
{
    const json &request = ParamAt(c, 0);
    Checked(c, request, SignForm::WithOrderNo);
    const std::string payNo = Text(At(request, "orderNo"));
    std::string payType = Text(At(request, "payType"));
    if (payType.empty())
        payType = "微信二维码支付";
    BookPayment(c, payNo, Integer(At(request, "money")), payType, request, "prepay");
    const std::string url = "https://qr.allpay.test/" + payNo;
    return Answer(0, "成功",
                  {{"javaClass", kPrePayClass},
                   {"qrCode", url},
                   {"picUrl", url + ".png"},
                   {"smallPicUrl", url + "-small.png"}});
}

//! How the customer acts on a shown QR code (the data set "qrCustomer").
enum class QrCustomer { AtTheWait, AfterTheWait, AfterTheReadBack, Never, Declines };

QrCustomer QrCustomerOf(const Context &c)
{
    const std::string pays = Text(At(c.Tenant.DataSet("qrCustomer"), "pays"));
    if (pays == "afterTheWait")
        return QrCustomer::AfterTheWait;
    if (pays == "afterTheReadBack")
        return QrCustomer::AfterTheReadBack;
    if (pays == "never")
        return QrCustomer::Never;
    if (pays == "declines")
        return QrCustomer::Declines;
    return QrCustomer::AtTheWait;
}

constexpr const char *kScannedMark = "customerScanned";
//! A payment whose reversal gave the customer's money back (it was paid when reversed).
constexpr const char *kGivenBackMark = "givenBackByItsReversal";

//! A customer who scanned the code and was paying when the wait ended has paid by the time the
//! service is asked anything more of that number; a closed code is never paid.
void CustomerFinishesPaying(std::vector<PeerLedgerEntry> &entries, const std::string &payNo)
{
    PeerLedgerEntry *held = FindIn(entries, "payment", payNo);
    if (held && held->State == "prepay" && held->Request.is_object() && held->Request.value(kScannedMark, false)
        && !FindIn(entries, "reversal", payNo))
        held->State = "paid";
}

void CustomerFinishesPaying(Context &c, const std::string &payNo)
{
    c.Tenant.Ledger(kLedger).Update(
        [&](std::vector<PeerLedgerEntry> &entries) { CustomerFinishesPaying(entries, payNo); });
}

constexpr const char *kPaysLateMark = "customerPaysLate";

//! A customer who pays late pays right after the service's first read-back of the number answered
//! it unpaid: called once that answer is made. A closed code is never paid.
void CustomerPaysAfterTheAnswer(Context &c, const std::string &payNo)
{
    c.Tenant.Ledger(kLedger).Update([&](std::vector<PeerLedgerEntry> &entries) {
        PeerLedgerEntry *held = FindIn(entries, "payment", payNo);
        if (!held || !held->Request.is_object() || !held->Request.value(kPaysLateMark, false))
            return;
        held->Request.erase(kPaysLateMark);
        if (held->State == "prepay" && !FindIn(entries, "reversal", payNo))
            held->State = "paid";
    });
}

//! What the customer did with the code of the number while the till waited.
enum class QrWaitEnd { Paid, StillPaying, Declined, NoSuchCode };

//! The till's wait for the customer's payment of the shown code of the number.
QrWaitEnd WaitForTheCustomer(Context &c, const std::string &payNo, std::optional<PeerLedgerEntry> &payment)
{
    const QrCustomer customer = QrCustomerOf(c);
    QrWaitEnd end = QrWaitEnd::NoSuchCode;
    c.Tenant.Ledger(kLedger).Update([&](std::vector<PeerLedgerEntry> &entries) {
        CustomerFinishesPaying(entries, payNo);
        PeerLedgerEntry *held = FindIn(entries, "payment", payNo);
        if (!held)
            return;
        const bool closed = FindIn(entries, "reversal", payNo) != nullptr;
        if (held->State == "prepay" && !closed) {
            if (customer == QrCustomer::AtTheWait)
                held->State = "paid";
            else if (customer == QrCustomer::AfterTheWait && held->Request.is_object())
                held->Request[kScannedMark] = true;
            else if (customer == QrCustomer::AfterTheReadBack && held->Request.is_object())
                held->Request[kPaysLateMark] = true;
        }
        payment = *held;
        if (held->State == "paid")
            end = QrWaitEnd::Paid;
        else if (closed || held->State == "reversed" || customer == QrCustomer::Declines)
            end = QrWaitEnd::Declined;
        else
            end = QrWaitEnd::StillPaying;
    });
    return end;
}

//! The customer's scan of a shown QR code: a pre-pay of the number becomes paid as the customer
//! acts; a wait the customer leaves unanswered ends with the service's code of a trade in process.
json Wait(Context &c)
{
    const json &request = ParamAt(c, 0);
    const Merchant merchant = Checked(c, request, SignForm::WithOrderNo);
    const std::string payNo = Text(At(request, "orderNo"));
    std::optional<PeerLedgerEntry> payment;
    switch (WaitForTheCustomer(c, payNo, payment)) {
    case QrWaitEnd::NoSuchCode:
        throw Refusal{12001, "订单不存在"};
    case QrWaitEnd::StillPaying:
        throw Refusal{12003, "交易超时，用户支付中"};
    case QrWaitEnd::Declined:
        throw Refusal{12005, "用户已取消支付"};
    case QrWaitEnd::Paid:
        break;
    }
    return SingleSigned(c, PayLog(FactsOfPayment(c, *payment, merchant)), merchant);
}

json PayByRuyi(Context &c)
{
    const json &request = ParamAt(c, 0);
    const Merchant merchant = Checked(c, request, SignForm::WithOrderNo);
    if (Text(At(request, "deviceSn")).empty())
        throw Refusal{10008, "设备号为空"};
    // The wallet the customer holds to the device (the data set "ruyiWallet": {"payType": ...});
    // the device's own name when the test sets none.
    std::string payType = Text(At(c.Tenant.DataSet("ruyiWallet"), "payType"));
    if (payType.empty())
        payType = "如意支付";
    const PeerLedgerEntry payment =
        BookPayment(c, Text(At(request, "orderNo")), Integer(At(request, "money")), payType, request, "paid");
    return SingleSigned(c, PayLog(FactsOfPayment(c, payment, merchant)), merchant);
}

json Reverse(Context &c)
{
    const json &request = ParamAt(c, 0);
    const Merchant merchant = Checked(c, request, SignForm::WithOrderNo);
    const std::string payNo = Text(At(request, "orderNo"));
    if (payNo.empty())
        throw Refusal{10007, "订单号为空"};
    std::optional<PeerLedgerEntry> payment;
    c.Tenant.Ledger(kLedger).Update([&](std::vector<PeerLedgerEntry> &entries) {
        CustomerFinishesPaying(entries, payNo);
        PeerLedgerEntry *held = FindIn(entries, "payment", payNo);
        if (held && RefundedFen(entries, payNo) > 0)
            throw Refusal{12008, "订单已退款，不能撤销"};
        if (held) {
            // a payment the customer made is given back by its reversal: kept on it, so that every
            // reversal of that number answers it as paid and reversed
            if (held->State == "paid" && held->Request.is_object())
                held->Request[kGivenBackMark] = true;
            held->State = "reversed";
            payment = *held;
        }
        if (!FindIn(entries, "reversal", payNo))
            entries.push_back(
                NewEntry("reversal", payNo, held ? held->Fen : 0, held ? "reversed" : "closed",
                                request, payNo, held ? held->PayType : std::string()));
    });
    if (!payment)
        return Answer(0, "成功");
    // the reversal's answer names the payment as the reversal found it: paid (its money given back
    // to the customer) or a code nobody paid, closed
    LogFacts facts = FactsOfPayment(c, *payment, merchant);
    if (!payment->Request.is_object() || !payment->Request.value(kGivenBackMark, false))
        facts.PayState = 1;
    return SingleSigned(c, PayLog(facts), merchant);
}

json Refund(Context &c)
{
    const json &request = ParamAt(c, 0);
    const Merchant merchant = Checked(c, request, SignForm::WithOrderNo);
    const std::string payNo = Text(At(request, "orderNo"));
    const std::string refundNo = Text(At(request, "refundNo"));
    const long long fen = Integer(At(request, "refundMoney"));
    if (refundNo.empty())
        throw Refusal{12012, "退款单号为空"};
    PeerLedgerEntry payment;
    long long refunded = 0;
    c.Tenant.Ledger(kLedger).Update([&](std::vector<PeerLedgerEntry> &entries) {
        if (FindIn(entries, "refund", refundNo))
            throw Refusal{12006, "退款交易重复"};
        const PeerLedgerEntry *paid = FindIn(entries, "payment", payNo);
        if (!paid || paid->State != "paid")
            throw Refusal{12005, "原支付订单不存在或未支付"};
        if (fen <= 0)
            throw Refusal{12011, "退款金额不合法"};
        const long long before = RefundedFen(entries, payNo);
        if (before + fen > paid->Fen)
            throw Refusal{12007, "退款金额超过可退金额"};
        payment = *paid;
        refunded = before + fen;
        entries.push_back(NewEntry("refund", refundNo, fen, "refunded", request, payNo,
                                          paid->PayType));
    });
    LogFacts facts = FactsOfPayment(c, payment, merchant);
    facts.RefundState = 0;
    facts.RefundFen = refunded;
    facts.RefundResult = "退款成功";
    return SingleSigned(c, PayLog(facts), merchant);
}

//! A payment with its refunds, as the query routes answer it.
struct PaymentView
{
    PeerLedgerEntry Payment;
    long long RefundedFen = 0;
    std::optional<PeerLedgerEntry> Refund;
};

std::optional<PaymentView> ViewOf(Context &c, const std::string &payNo, const std::string &refundNo)
{
    std::optional<PaymentView> view;
    c.Tenant.Ledger(kLedger).Update([&](std::vector<PeerLedgerEntry> &entries) {
        const PeerLedgerEntry *payment = FindIn(entries, "payment", payNo);
        if (!payment)
            return;
        view = PaymentView{*payment, RefundedFen(entries, payNo), std::nullopt};
        const PeerLedgerEntry *refund = refundNo.empty() ? nullptr : FindIn(entries, "refund", refundNo);
        if (refund && refund->Parent == payNo)
            view->Refund = *refund;
    });
    return view;
}

json QueryOrder(Context &c)
{
    const json &request = ParamAt(c, 0);
    const Merchant merchant = Checked(c, request, SignForm::WithOrderNo);
    const std::string refundNo = Text(At(request, "refundNo"));
    CustomerFinishesPaying(c, Text(At(request, "orderNo")));
    const auto view = ViewOf(c, Text(At(request, "orderNo")), refundNo);
    if (!view)
        throw Refusal{12001, "订单不存在"};
    LogFacts facts = FactsOfPayment(c, view->Payment, merchant);
    facts.RefundFen = refundNo.empty() ? view->RefundedFen : view->Refund ? view->Refund->Fen : 0;
    facts.RefundState = facts.RefundFen > 0 ? 0 : -1;
    facts.RefundResult = facts.RefundFen <= 0                    ? "未退款"
                         : facts.RefundFen >= view->Payment.Fen ? "全部退款"
                                                                 : "部分退款";
    json answer = SingleSigned(c, PayLog(facts), merchant);
    CustomerPaysAfterTheAnswer(c, Text(At(request, "orderNo")));
    return answer;
}

json Appeal(Context &c)
{
    const json &request = ParamAt(c, 0);
    const Merchant merchant = Checked(c, request, SignForm::WithOrderNo);
    const std::string payNo = Text(At(request, "orderNo"));
    CustomerFinishesPaying(c, payNo);
    const auto view = ViewOf(c, payNo, {});
    if (view) {
        json answer = SingleSigned(c, PayLog(FactsOfPayment(c, view->Payment, merchant)), merchant);
        CustomerPaysAfterTheAnswer(c, payNo);
        return answer;
    }
    LogFacts facts;
    facts.OrderNo = payNo;
    facts.AppId = merchant.AppId;
    facts.Result = "未支付";
    facts.Now = NowMs(c);
    return SingleSigned(c, PayLog(facts), merchant);
}

json RefundAppeal(Context &c)
{
    const json &request = ParamAt(c, 0);
    const Merchant merchant = Checked(c, request, SignForm::WithOrderNo);
    const auto view = ViewOf(c, Text(At(request, "orderNo")), Text(At(request, "refundNo")));
    if (!view)
        throw Refusal{12001, "订单不存在"};
    LogFacts facts = FactsOfPayment(c, view->Payment, merchant);
    facts.RefundState = view->Refund ? 0 : 2;
    facts.RefundFen = view->Refund ? view->Refund->Fen : 0;
    facts.RefundResult = view->Refund ? "退款成功" : "退款单不存在";
    return SingleSigned(c, PayLog(facts), merchant);
}

std::string ShortHash(const std::string &seed, std::size_t length)
{
    return core::Md5LowerHex(seed).substr(0, length);
}

json DataAnswer(json data)
{
    return Answer(0, "成功", std::move(data));
}

// ---- the business server's online payments ---------------------------------------------------

//! A money member: a JSON number or the decimal text the order writer uses.
std::optional<double> MoneyOf(const json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        try {
            return std::stod(value.get<std::string>());
        } catch (const std::exception &) {
        }
    }
    return std::nullopt;
}

//! The fen of an order's tender: its last payment of that name, else the order's payment money.
long long TenderFen(const json &order, const std::string &tender)
{
    std::optional<double> yuan;
    const json &payments = At(order, "payments");
    for (const json &payment : payments.is_array() ? payments : At(payments, "list"))
        if (Text(At(payment, "paymentPayBy")) == tender && MoneyOf(At(payment, "paymentMoney")))
            yuan = MoneyOf(At(payment, "paymentMoney"));
    if (!yuan)
        yuan = MoneyOf(At(order, "orderPaymentMoney"));
    const double value = yuan.value_or(0);
    return static_cast<long long>(value * 100 + (value < 0 ? -0.5 : 0.5));
}

json TradeResult(bool paid, const std::string &code, const std::string &text, const PeerLedgerEntry *payment)
{
    json result = {{"tradeState", paid}, {"alipayResultCode", code}, {"alipayResult", text}};
    if (payment) {
        result["tradeNo"] = TransactionNo(payment->Key);
        result["alipayBuyerId"] = "buyer-" + ShortHash("id:" + payment->Key, 8);
        result["alipayPaymentMoney"] = static_cast<double>(payment->Fen) / 100.0;
        result["alipayReceiveMoney"] = static_cast<double>(payment->Fen) / 100.0;
    }
    return {{"result", std::move(result)}, {"id", 1}};
}

json LegacyBook(Context &c, const json &order, const std::string &tender, const std::string &code, const char *state)
{
    const std::string orderNo = Text(At(order, "orderNo"));
    try {
        const PeerLedgerEntry payment =
            BookPayment(c, orderNo, TenderFen(order, tender),
                        code.empty() ? tender : KindOfCode(code).PayType, order, state, code);
        if (std::string(state) == "prepay") {
            const std::string url = "https://qr.allpay.test/" + orderNo;
            json reply = TradeResult(true, "10000", "二维码已生成", nullptr);
            reply["result"]["qrCode"] = url;
            reply["result"]["picUrl"] = url + ".png";
            reply["result"]["smallPicUrl"] = url + "-small.png";
            return reply;
        }
        return TradeResult(true, "10000", "支付成功", &payment);
    } catch (const Refusal &refusal) {
        return TradeResult(false, std::to_string(refusal.Code), refusal.Message, nullptr);
    }
}

void AddLegacyRoutes(std::map<std::string, Route> &r)
{
    r["BizJsonRPC.qrPayByTypeV2"] = [](Context &c) {
        return LegacyBook(c, ParamAt(c, 1), Text(ParamAt(c, 2)), {}, "prepay");
    };
    r["BizJsonRPC.barCodePayByTypeV2"] = [](Context &c) {
        const std::string code = Text(ParamAt(c, 2));
        if (code.empty())
            return TradeResult(false, "40004", "付款码为空", nullptr);
        return LegacyBook(c, ParamAt(c, 1), Text(ParamAt(c, 3)), code, "paid");
    };
    r["BizJsonRPC.waitToPayByType"] = [](Context &c) {
        std::optional<PeerLedgerEntry> payment;
        switch (WaitForTheCustomer(c, Text(ParamAt(c, 2)), payment)) {
        case QrWaitEnd::Paid:
            return TradeResult(true, "10000", "支付成功", &*payment);
        case QrWaitEnd::StillPaying:
            return TradeResult(false, "12003", "交易超时，用户支付中", nullptr);
        case QrWaitEnd::Declined:
            return TradeResult(false, "12005", "用户已取消支付", nullptr);
        case QrWaitEnd::NoSuchCode:
            break;
        }
        return TradeResult(false, "40004", "订单不存在", nullptr);
    };
    r["BizJsonRPC.cancelPay"] = [](Context &c) {
        const std::string orderNo = Text(ParamAt(c, 2));
        bool refunded = false;
        c.Tenant.Ledger(kLedger).Update([&](std::vector<PeerLedgerEntry> &entries) {
            CustomerFinishesPaying(entries, orderNo);
            PeerLedgerEntry *held = FindIn(entries, "payment", orderNo);
            refunded = held && RefundedFen(entries, orderNo) > 0;
            if (refunded)
                return;
            if (held)
                held->State = "reversed";
            if (!FindIn(entries, "reversal", orderNo))
                entries.push_back(NewEntry("reversal", orderNo, held ? held->Fen : 0,
                                                  held ? "reversed" : "closed", c.Request.Params,
                                                  orderNo, held ? held->PayType : std::string()));
        });
        if (refunded)
            return TradeResult(false, "12008", "订单已退款，不能撤销", nullptr);
        return TradeResult(true, "10000", "撤销成功", nullptr);
    };
    // The paid flag, or a reply without "result" when the order is not paid.
    r["BizJsonRPC.checkOnlinePay"] = [](Context &c) {
        CustomerFinishesPaying(c, Text(ParamAt(c, 2)));
        const auto payment = c.Tenant.Ledger(kLedger).Find("payment", Text(ParamAt(c, 2)));
        if (payment && payment->State == "paid")
            return json{{"result", true}, {"id", 1}};
        CustomerPaysAfterTheAnswer(c, Text(ParamAt(c, 2)));
        return json{{"id", 1}};
    };
    // The message queue's card records: kept as data sets of the tenant, once per number (a
    // record sent again under its number replaces the first, as the server keeps it).
    const auto queueOnce = [](const char *set, const char *numberKey) {
        return [set, numberKey](Context &c) {
            const json record = ParamAt(c, 1);
            json kept = c.Tenant.DataSet(set);
            if (!kept.is_array())
                kept = json::array();
            bool replaced = false;
            for (json &old : kept)
                if (old.is_object() && record.is_object() && old.value(numberKey, json()) == record.value(numberKey, json())) {
                    old = record;
                    replaced = true;
                }
            if (!replaced)
                kept.push_back(record);
            c.Tenant.SetDataSet(set, std::move(kept));
            return json{{"result", nullptr}, {"id", 1}};
        };
    };
    r["BizJsonMNSRPC.saveCardDepositV3"] = queueOnce("queuedCardDeposits", "depositFid");
    r["BizJsonMNSRPC.saveCardConsumeV3"] = queueOnce("queuedCardConsumes", "consumeFid");
    r["BizJsonMNSRPC.savePayRemindV2"] = [](Context &c) {
        c.Tenant.AddRecords("payReminds", json::array({ParamAt(c, 1)}));
        return json{{"result", nullptr}, {"id", 1}};
    };
    r["BizJsonMNSRPC.activeCard"] = [](Context &c) {
        c.Tenant.AddRecords("activatedCards",
                            json::array({{{"openId", ParamAt(c, 1)}, {"cardUserNum", ParamAt(c, 2)}}}));
        return json{{"result", nullptr}, {"id", 1}};
    };
}

} // namespace allpay_peer

void AddAllpayRoutes(std::map<std::string, Route> &r)
{
    using namespace allpay_peer;
    r["payRpc.payByBarcode"] = Refusable(PayByBarcode);
    r["payRpc.prePayByQrcode"] = Refusable(PrePayByQrcode);
    r["payRpc.wait"] = Refusable(Wait);
    r["ruyiRpc.payByRuyi"] = Refusable(PayByRuyi);
    r["payRpc.reverse"] = Refusable(Reverse);
    r["payRpc.refund"] = Refusable(Refund);
    r["payRpc.queryOrder"] = Refusable(QueryOrder);
    r["payRpc.appeal"] = Refusable(Appeal);
    r["payRpc.refundAppeal"] = Refusable(RefundAppeal);
    r["payRpc.barcodeToBuyerUserId"] = Refusable([](Context &c) {
        const json &request = ParamAt(c, 0);
        Checked(c, request, SignForm::EmptyOrderNo);
        const std::string code = Text(At(request, "barcode"));
        if (code.empty())
            throw Refusal{10006, "付款码为空"};
        return DataAnswer("2088" + ShortHash("buyer:" + code, 12));
    });
    r["payRpc.getSignsV2"] = Refusable([](Context &c) {
        const json &request = ParamAt(c, 0);
        Checked(c, request, SignForm::EmptyOrderNo);
        const std::string card = Text(At(request, "cardId"));
        if (card.empty())
            throw Refusal{10009, "卡号为空"};
        return DataAnswer({{"javaClass", "com.tarvik.module.pay.export.client.YhfTokenDTO"},
                           {"yhfToken", "yhf" + ShortHash(Text(At(request, "userName")) + "|" + card, 16)},
                           {"signStatus", 1}});
    });
    r["payRpc.readOpenidByVxoaSettings"] = Refusable([](Context &c) {
        const json &request = ParamAt(c, 0);
        Checked(c, request, SignForm::WithoutOrderNo);
        const std::string code = Text(At(request, "payCode"));
        if (code.empty())
            throw Refusal{10006, "付款码为空"};
        return DataAnswer("o" + ShortHash("openid:" + code, 27));
    });
    // The palm-pay settings of the data set "vxSettings" (none without it).
    r["payRpc.readVxSettingsPos"] = Refusable([](Context &c) {
        Checked(c, ParamAt(c, 0), SignForm::WithoutOrderNo);
        return DataAnswer(c.Tenant.DataSet("vxSettings"));
    });
    // The phone of an open id in the data set "vxMemberPhones" ({"<openId>": "<phone>"}).
    r["payRpc.readVxMemberPhone"] = Refusable([](Context &c) {
        const json &request = ParamAt(c, 0);
        Checked(c, request, SignForm::WithoutOrderNo);
        const json phones = c.Tenant.DataSet("vxMemberPhones");
        return DataAnswer(Text(At(phones, Text(At(request, "openId")))));
    });
    r["payRpc.readVxoaByAppId"] = Refusable([](Context &c) {
        const Merchant merchant = MerchantOf(c);
        if (merchant.AppId.empty() || Text(ParamAt(c, 0)) != merchant.AppId)
            throw Refusal{10001, "商户号不存在"};
        return DataAnswer({{"enableVxoaSettings", merchant.EnableVxoa}});
    });
    r["payRpc.wechatShoppingReceipt"] = Refusable([](Context &c) {
        const json &request = ParamAt(c, 0);
        Checked(c, request, SignForm::WithOrderNo);
        const std::string payNo = Text(At(request, "orderNo"));
        const std::string kind = Text(At(request, "orderType"));
        if (kind != "PAY" && kind != "REFUND")
            throw Refusal{10010, "小票类型不正确"};
        c.Tenant.Ledger(kLedger).Add(
            NewEntry("receipt", payNo + "/" + kind, 0, kind, request, payNo, ""));
        return Answer(0, "成功");
    });
    r["pellowRpc.merchantRegisterToken"] = [](Context &c) {
        const std::string user = Text(At(ParamAt(c, 0), "userId"));
        if (user.empty())
            throw RouteError{500, "userId为空"};
        return json{{"result", "tk" + ShortHash("register:" + user, 16)}, {"id", 1}};
    };
    r["BizJsonRPC.barcodeToBuyerUserId"] = [](Context &c) {
        const std::string code = Text(ParamAt(c, 1));
        if (code.empty())
            throw RouteError{500, "付款码为空"};
        return json{{"result", "2088" + ShortHash("buyer:" + code, 12)}, {"id", 1}};
    };
    r["TxdJsonRpc.posOrderCreate"] = [](Context &c) {
        const json &request = ParamAt(c, 1);
        const std::string outOrderId = Text(At(request, "outOrderId"));
        if (outOrderId.empty())
            throw RouteError{500, "outOrderId为空"};
        c.Tenant.Ledger(kLedger).Add(NewEntry("txdOrder", outOrderId, Integer(At(request, "payFee")),
                                                     "created", request, "", "淘鲜达"));
        return json{{"result",
                     {{"code", 0},
                      {"msg", "成功"},
                      {"result",
                       {{"javaClass", "com.tarvik.module.cpp.export.dto.TxdPayResponseDTO"},
                        {"bizOrderId", "TXD" + outOrderId},
                        // the platform's discount of the data set "txdCouponFee" (fen)
                        {"couponFee", Integer(c.Tenant.DataSet("txdCouponFee"))},
                        {"promotionFee", 0}}}}},
                    {"id", 1}};
    };
    r["TxdJsonRpc.payResult"] = [](Context &c) {
        const json &request = ParamAt(c, 1);
        const std::string outOrderId = Text(At(request, "outOrderId"));
        c.Tenant.Ledger(kLedger).Add(NewEntry(
            "txdResult", outOrderId + "/" + Text(At(request, "outRefundId")),
            Integer(At(request, "payFee")), Text(At(request, "payType")), request, outOrderId, ""));
        return json{{"result", nullptr}, {"id", 1}};
    };
    AddLegacyRoutes(r);
}

} // namespace fakecenter::routes
