/*
 * Builds the requests to the payment service and turns them into JSON. A factory fills the fields
 * that enter the signature, then Stamp sets account, random text and time and usually signs at
 * once; the ToJson methods afterwards write the stored values without signing again. The signature
 * therefore holds only while the stamped fields stay as they were. Amounts of money taken from an
 * order are sent as whole fen. The merchant and Txd objects at the end carry no signature and are
 * plain field-to-JSON mappings.
 */
#include "services/allpay/AllpayRequests.h"

#include "config/TenantLists.h"
#include "core/Base64.h"
#include "core/Codec.h"
#include "core/DateUtils.h"
#include "core/ErrorTexts.h"
#include "core/Exception.h"
#include "core/FormatFloat.h"
#include "core/Gbk.h"
#include "core/MoneyRound.h"
#include "core/TextUtils.h"
#include "model/sales.h"
#include "model/state.h"
#include "services/allpay/RefundNumbers.h"
#include "services/json/JsonValueForms.h"

#include <cmath>

namespace services::allpay {

namespace {

// Shared by both JSON forms of TQueryPayRequestJson.
constexpr const char *kAllpayPayCodeDto = "com.tarvik.module.pay.export.client.PayResponseDTO";
// Shared by the receipt request and the Weixin request, which differ in their fields, not in this
// class name.
constexpr const char *kAllpayReceiptDto =
    "com.tarvik.module.pay.export.client.WechatShoppingReceiptRequestDTO";
constexpr std::size_t kAllpayOperatorBytes = 20;

std::string AllpayTrim(const std::string &text)
{
    return json::TrimText(text);
}

// Limits the operator's name by its GBK bytes, not its characters. A Chinese character takes two
// bytes in GBK, so ten of them fill the 20.
std::string AllpayOperator(const std::string &name)
{
    return core::GbkHead(name, kAllpayOperatorBytes, kAllpayOperatorBytes);
}

// Null when the order has no payment array or an empty one, so callers must check unless they
// already know a payment exists.
const model::TPayment *AllpayLastPayment(const model::TPosOrder &order)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    if (!payments || payments->Count() == 0)
        return nullptr;
    return payments->GetItems(payments->Count() - 1);
}

// Keeps empty parts, so positions stay meaningful: "a,,b" gives "a", "" and "b". Text without a
// comma gives one part, and so does empty text.
std::vector<std::string> AllpaySplitCommas(const std::string &text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

// Cuts to whole fen instead of rounding: 1.239 yuan gives 123. The product passes through its text
// form first, because 0.29 * 100 is held as 28.999999999999996 and a direct cut would give 28.
std::int64_t AllpayCutFen(double yuan)
{
    return static_cast<std::int64_t>(std::trunc(core::StrToFloat(core::FloatToStr(yuan * 100))));
}

//! javaClass, appId, outSubId: the start every signed request shares.
TJsonValue AllpayStart(const char *javaClass, const std::string &appId, const std::string &outSubId)
{
    TJsonValue object = TJsonValue::object();
    object["javaClass"] = javaClass;
    object["appId"] = AllpayTrim(appId);
    object["outSubId"] = AllpayTrim(outSubId);
    return object;
}

} // namespace

// Counts bytes, not characters, after TrimControl has been applied; lengths other than 16, 24 and
// 32 are refused, the empty key among them.
bool IsAllpayKeyUsable(const std::string &key)
{
    const std::size_t bytes = core::StrToBytes(core::TrimControl(key)).size();
    return bytes == 16 || bytes == 24 || bytes == 32;
}

std::string EncryptPayCode(const std::string &payCode, const std::string &key)
{
    // Checked before encrypting, so an unusable key surfaces as an exception with its own text and
    // no request is built.
    if (!IsAllpayKeyUsable(key))
        throw core::Exception(kAllpayKeyLengthText);
    // The cipher result is hexadecimal text; it is turned back into raw bytes before Base64, so
    // the Base64 covers the bytes and not their hex digits.
    return core::EncodeBase64Str(core::HexTextToStr(core::EncryptWithKeyText(payCode, key)));
}

std::string MakeOutSubId(const TAllpayContext &context,
                         const std::string &bookCode,
                         int branchNum,
                         bool useOutAccount)
{
    // The till's outside account wins when the caller allows it and the till has one. Otherwise
    // the account is the book code followed by the branch number, each padded to a width of four.
    if (useOutAccount && !context.OutAccountId.empty())
        return context.OutAccountId;
    return core::PadLeftZeros(bookCode, 4) + core::PadLeftZeros(std::to_string(branchNum), 4);
}

std::string MapOrderSourceToOrderType(const std::string &source)
{
    static constexpr std::string_view kKept[] = {
        "卡存款", "POS其他收支", "全渠道会员", "续卡", "换卡", "交班收入"};
    // These sources pass through unchanged. Anything else, an empty source included, is reported
    // as "POS消费".
    for (std::string_view kept : kKept) {
        if (source == kept)
            return source;
    }
    return "POS消费";
}

// Unknown names, the empty one too, fall through to the WeChat text. A caller that wants no pay
// type must therefore not call this with an empty name.
std::string MapPayTypeName(const std::string &name)
{
    if (name == "支付宝")
        return "支付宝二维码支付";
    if (name == "银联一码付")
        return "云闪付免密支付";
    return "微信二维码支付";
}

bool HasOnlineUndiscountable(const model::TPosOrder &order)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    if (!payments)
        return false;
    for (int i = 0; i < payments->Count(); ++i) {
        const model::TPayment *payment = payments->GetItems(i);
        // The sign of the amount does not matter, and amounts up to a cent count as none: 0.02 and
        // -0.02 qualify, 0.005 does not. One qualifying payment is enough.
        if (payment && core::IsOnlinePaymentType(payment->PaymentPayBy)
            && std::fabs(payment->PaymentOnlineUnDiscount) > 0.01)
            return true;
    }
    return false;
}

std::string AllpaySignDate(core::TDateTime date)
{
    // Year to second without separators, 14 digits. "nn" stands for the minutes, as "mm" is the
    // month.
    return core::FormatDateTime("yyyymmddhhnnss", date);
}

std::string SignWithOrderNo(const std::string &appId,
                            const std::string &outSubId,
                            const std::string &orderNo,
                            const std::string &random,
                            core::TDateTime date,
                            const std::string &key)
{
    // The names, their order and the separators are part of the digest, so changing any of them
    // changes every signature. The key comes last in the text and is not a field of the request.
    return core::StrToMd5("appId=" + appId + "&outSubId=" + outSubId + "&orderNo=" + orderNo
                          + "&random=" + random + "&date=" + AllpaySignDate(date) + "&key=" + key);
}

std::string SignWithEmptyOrderNo(const std::string &appId,
                                 const std::string &outSubId,
                                 const std::string &random,
                                 core::TDateTime date,
                                 const std::string &key)
{
    // Keeps the "&orderNo=" part with nothing after it. That is a different text, and so a
    // different digest, from the form below that leaves the part out.
    return SignWithOrderNo(appId, outSubId, {}, random, date, key);
}

std::string SignWithoutOrderNo(const std::string &appId,
                               const std::string &outSubId,
                               const std::string &random,
                               core::TDateTime date,
                               const std::string &key)
{
    return core::StrToMd5("appId=" + appId + "&outSubId=" + outSubId + "&random=" + random
                          + "&date=" + AllpaySignDate(date) + "&key=" + key);
}

// --- Signed requests ---------------------------------------------------------------------------

void TAllpaySignedRequest::Stamp(const TAllpayContext &context,
                                 const std::string &appId,
                                 std::string outSubId,
                                 const std::string &key,
                                 std::optional<TSignForm> form,
                                 const std::string &orderNo)
{
    // SignWith reads these four fields, so they are set before it runs. Random and Date are drawn
    // once here and kept, which lets the JSON carry the same values that were signed.
    AppId = appId;
    OutSubId = std::move(outSubId);
    Random = context.Random();
    Date = context.Now();
    // Without a form the request is left unsigned, for a caller that still has fields to fill; it
    // must call SignWith itself.
    if (form)
        SignWith(key, *form, orderNo);
}

void TAllpaySignedRequest::SignWith(const std::string &key,
                                    TSignForm form,
                                    const std::string &orderNo)
{
    // Signs from the stored fields and replaces an earlier signature. The orderNo argument matters
    // only for the OrderNo form; the other two ignore it.
    switch (form) {
    case TSignForm::OrderNo:
        Sign = SignWithOrderNo(AppId, OutSubId, orderNo, Random, Date, key);
        return;
    case TSignForm::EmptyOrderNo:
        Sign = SignWithEmptyOrderNo(AppId, OutSubId, Random, Date, key);
        return;
    case TSignForm::NoOrderNo:
        Sign = SignWithoutOrderNo(AppId, OutSubId, Random, Date, key);
        return;
    }
}

// --- Lines -------------------------------------------------------------------------------------

TJsonValue TPayItemJson::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["javaClass"] = "com.tarvik.module.pay.export.client.PayItemDTO";
    object["itemId"] = AllpayTrim(ItemId);
    // Trimmed first, then stripped of symbols. ToJsonShort starts from this cleaned name, not from
    // the raw one.
    object["itemName"] = core::StripNameSymbols(AllpayTrim(ItemName));
    object["amount"] = Amount;
    object["price"] = Price;
    object["money"] = Money;
    return object;
}

TJsonValue TPayItemJson::ToJsonShort() const
{
    TJsonValue object = ToJson();
    // The dots are added whatever the name's length, so a name that was not cut gets them too.
    object["itemName"] = core::TruncateToWidth(object["itemName"].get<std::string>(), 6) + "...";
    return object;
}

TJsonValue TPayItemJson::ToJsonList(const std::vector<TPayItemJson> &items)
{
    TJsonValue list = TJsonValue::array();
    // The count is taken before the filter below. With 21 items of which one has price 0, 20 are
    // sent, and still under short names.
    const bool shortNames = items.size() > 20;
    for (const TPayItemJson &item : items) {
        // Lines whose price is zero or negative are left out, so the list can end up empty even
        // though items were given.
        if (item.Price > 0)
            list.push_back(shortNames ? item.ToJsonShort() : item.ToJson());
    }
    return json::ListObject(std::move(list));
}

// --- Pay requests ------------------------------------------------------------------------------

TPayRequestJson TPayRequestJson::FromOrder(const TAllpayContext &context,
                                           const std::string &appId,
                                           const std::string &key,
                                           const model::TPosOrder &order,
                                           const std::string &payCode,
                                           const std::string &payTypeName,
                                           const std::string &channelName,
                                           const std::string &extraText)
{
    TPayRequestJson request;
    // Stamped without signing, because the order number is not filled yet. An order with
    // PosDepositToCenterAccount set does not use the till's outside account and gets the padded
    // book code and branch instead.
    request.Stamp(
        context,
        appId,
        MakeOutSubId(
            context, order.SystemBookCode, order.BranchNum, !order.PosDepositToCenterAccount),
        key,
        std::nullopt);
    // Barcode holds the encrypted code from here on. The plain one is kept beside it for
    // LevelSignDigest and for the channel that sends it as DeviceSn.
    request.PlainPayCode = std::string(core::TrimControl(payCode));
    request.Barcode = EncryptPayCode(payCode, key);
    request.BarcodeEncrypted = true;
    request.Source = order.OrderMachine;
    request.OrderNo = order.OrderNo;
    // The last payment is the one being paid. Its amount is rounded to fen, so 12.34 becomes 1234;
    // an order without payments leaves Money at its initial value.
    if (const model::TPayment *last = AllpayLastPayment(order))
        request.Money = core::RoundToInt(last->PaymentMoney * 100);
    request.Operator = order.OrderOperator;
    request.OrderType = MapOrderSourceToOrderType(order.OrderSource);
    // An empty name is kept out of the mapping, which would turn it into the WeChat type.
    if (!payTypeName.empty())
        request.PayType = MapPayTypeName(payTypeName);
    // Decided by the order's book code, whereas the shop number further down asks about the till's
    // own. The timestamp comes from the stamped Date, so it names the same moment as the
    // signature.
    if (context.InList(config::tenantlist::AllpayLevelSign, order.SystemBookCode)) {
        request.LevelSign = 1;
        request.Timestamp = std::to_string(core::NowUnixMillis(request.Date));
    }
    // Signed once OrderNo is known. The fields filled below are not in the signed text, so they
    // may follow.
    request.SignWith(key, TSignForm::OrderNo, request.OrderNo);
    request.ChannelName = channelName;
    // This channel gets the plain code in DeviceSn, and the barcode goes out empty.
    if (channelName == "如意支付") {
        request.DeviceSn = request.PlainPayCode;
        request.Barcode.clear();
    }
    // Overrides whatever pay type the name gave above.
    if (channelName == "银联一码付") {
        request.PayType = "云闪付免密支付";
        // Text without a comma is the token as a whole. Otherwise it is a list by position: user,
        // card, location, a part that is not read, token.
        if (extraText.find(',') == std::string::npos) {
            request.YhfToken = extraText;
        } else {
            const auto parts = AllpaySplitCommas(extraText);
            if (parts.size() >= 3) {
                request.UserName = parts[0];
                request.CardId = parts[1];
                request.DeviceLocation = parts[2];
            }
            // Exactly five parts are needed for the token: "u,c,l,x,t" gives "t", while three,
            // four or six parts fill the first three fields alone. With two parts nothing is
            // taken.
            if (parts.size() == 5)
                request.YhfToken = parts[4];
        }
    }
    request.Memo = order.OrderMemo;
    if (const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray()) {
        for (int i = 0; i < lines->Count(); ++i) {
            const model::TPosOrderDetail *line = lines->GetItems(i);
            if (!line)
                continue;
            const model::TState *state = line->PeekOrderDetailState();
            // Lines in state 8 and coupon lines are not listed as goods. A line without a state is
            // judged by its type alone.
            if ((state && state->Code == 8) || line->OrderDetailType == "消费券")
                continue;
            TPayItemJson item;
            item.ItemId = std::to_string(line->ItemNum);
            item.ItemName = line->OrderDetailItem;
            item.Amount = line->OrderDetailAmount;
            // Price and line total are each rounded to fen on their own, so amount times price
            // need not equal the line's money.
            item.Price = core::RoundToInt(line->OrderDetailPrice * 100);
            item.Money = core::RoundToInt(line->OrderDetailPaymentMoney * 100);
            request.Items.push_back(std::move(item));
        }
    }
    // Membership in either list is enough, and the number sent is the till's branch, not the
    // order's.
    if (context.InList(config::tenantlist::AllpayShopNo, context.TillBookCode)
        || context.InList(config::tenantlist::DepositCashRule, context.TillBookCode))
        request.Extra.emplace_back("kiv_shop_no", std::to_string(context.TillBranchNum));
    if (HasOnlineUndiscountable(order)) {
        const model::TPayment *last = AllpayLastPayment(order);
        // Cut to fen, not rounded like Money. The check above also proves that the payment array
        // is not empty.
        request.Extra.emplace_back("undiscountableAmount",
                                   std::to_string(AllpayCutFen(last->PaymentOnlineUnDiscount)));
        request.Extra.emplace_back("goodsTag", "recharge");
    } else {
        request.Extra.emplace_back("goodsTag", "norecharge");
    }
    return request;
}

TPayRequestJson TPayRequestJson::ForWait(const TAllpayContext &context,
                                         const std::string &appId,
                                         const std::string &key,
                                         const std::string &bookCode,
                                         int branchNum,
                                         const std::string &orderNo,
                                         const std::string &operatorName)
{
    TPayRequestJson request;
    // Set before Stamp, which receives this field as the order number to sign.
    request.OrderNo = orderNo;
    request.OrderType = "POS消费";
    request.Operator = operatorName;
    request.Stamp(context,
                  appId,
                  MakeOutSubId(context, bookCode, branchNum),
                  key,
                  TSignForm::OrderNo,
                  request.OrderNo);
    return request;
}

TPayRequestJson TPayRequestJson::ForPayCode(const TAllpayContext &context,
                                            const std::string &appId,
                                            const std::string &key,
                                            const std::string &bookCode,
                                            int branchNum,
                                            const std::string &payCode)
{
    TPayRequestJson request;
    // The code is stored as given, without encryption, so no usable key length is required here.
    // OrderNo stays empty, in keeping with the signature form used.
    request.Barcode = payCode;
    request.PlainPayCode = payCode;
    request.Stamp(
        context, appId, MakeOutSubId(context, bookCode, branchNum), key, TSignForm::EmptyOrderNo);
    return request;
}

TPayRequestJson TPayRequestJson::ForOpenid(const TAllpayContext &context,
                                           const std::string &appId,
                                           const std::string &key,
                                           const std::string &bookCode,
                                           int branchNum,
                                           const std::string &payCode)
{
    TPayRequestJson request = ForPayCode(context, appId, key, bookCode, branchNum, payCode);
    // Replaces the signature made by ForPayCode with the form that has no order number part.
    // Random and Date stay the same, and the empty last argument is not read.
    request.SignWith(key, TSignForm::NoOrderNo, {});
    return request;
}

TPayRequestJson TPayRequestJson::ForGetSigns(const TAllpayContext &context,
                                             const std::string &appId,
                                             const std::string &key,
                                             const std::string &bookCode,
                                             int branchNum,
                                             const std::string &userName,
                                             const std::string &cardId)
{
    TPayRequestJson request;
    // User and card are not in the signed text; the signature covers the account, random text and
    // time with an empty order number.
    request.UserName = userName;
    request.CardId = cardId;
    request.PayType = "云闪付免密支付";
    request.Stamp(
        context, appId, MakeOutSubId(context, bookCode, branchNum), key, TSignForm::EmptyOrderNo);
    return request;
}

TJsonValue TPayRequestJson::ToJson() const
{
    // Fields up to the date are written even when empty; those after it appear only when they are
    // set.
    TJsonValue object = AllpayStart(kJavaClass, AppId, OutSubId);
    object["payType"] = PayType;
    object["barcode"] = Barcode;
    object["money"] = Money;
    object["source"] = Source;
    object["orderNo"] = OrderNo;
    object["barcodeEncrypted"] = BarcodeEncrypted;
    object["operator"] = AllpayOperator(Operator);
    object["orderType"] = OrderType;
    object["memo"] = Memo;
    object["random"] = Random;
    object["sign"] = Sign;
    // The same Date that was signed. Taking a fresh time here would no longer match the signature.
    object["date"] = json::DateObject(Date);
    if (!DeviceSn.empty())
        object["deviceSn"] = DeviceSn;
    // Flag and timestamp go together. The digest itself is not written here; it has to be asked
    // for through LevelSignDigest.
    if (LevelSign > 0) {
        object["levelSign"] = LevelSign;
        object["timestamp"] = Timestamp;
    }
    if (!DeviceLocation.empty())
        object["deviceLocation"] = DeviceLocation;
    if (!UserName.empty())
        object["userName"] = UserName;
    if (!CardId.empty())
        object["cardId"] = CardId;
    if (!YhfToken.empty())
        object["yhfToken"] = YhfToken;
    // With a channel name, 49 items are sent but 50 drop the whole list; without one there is no
    // upper limit. The count includes lines that ToJsonList later filters out.
    if (!Items.empty() && (ChannelName.empty() || Items.size() < 50))
        object["items"] = TPayItemJson::ToJsonList(Items);
    if (!Extra.empty())
        object["extra"] = ExtraToJson();
    return object;
}

TJsonValue TPayRequestJson::ToJsonWithPayCode() const
{
    // A second shape of the same request: Barcode travels as "payCode", several empty texts are
    // left out, and items, extra and level signing are not written at all.
    TJsonValue object = AllpayStart(kJavaClass, AppId, OutSubId);
    if (!PayType.empty())
        object["payType"] = PayType;
    object["payCode"] = Barcode;
    object["money"] = Money;
    if (!Source.empty())
        object["source"] = Source;
    if (!OrderNo.empty())
        object["orderNo"] = OrderNo;
    object["barcodeEncrypted"] = BarcodeEncrypted;
    object["operator"] = AllpayOperator(Operator);
    if (!OrderType.empty())
        object["orderType"] = OrderType;
    if (!Memo.empty())
        object["memo"] = Memo;
    object["random"] = Random;
    object["sign"] = Sign;
    object["date"] = json::DateObject(Date);
    return object;
}

TJsonValue TPayRequestJson::ExtraToJson() const
{
    TJsonValue map = TJsonValue::object();
    // Names are unique in the map, so a name added twice keeps its later value.
    for (const auto &[name, value] : Extra)
        map[name] = value;
    TJsonValue object = TJsonValue::object();
    // The pairs are wrapped as a typed Java map, with the entries one level down under "map".
    object["javaClass"] = "java.util.HashMap";
    object["map"] = std::move(map);
    return object;
}

std::string TPayRequestJson::LevelSignDigest(const std::string &key) const
{
    // Uses the plain pay code, not the encrypted Barcode, and the amount in fen. OrderNo, Money
    // and Timestamp must have their final values before this is called.
    const std::string text = "key=" + key + "&orderNo=" + OrderNo + "&random=" + Random
                             + "&barcode=" + PlainPayCode + "&money=" + std::to_string(Money)
                             + "&timestamp=" + Timestamp + "&outSubId=" + OutSubId
                             + "&appId=" + AppId;
    // The outer digest runs over the lower-case hex text of the inner one, not over its raw bytes,
    // so the letter case matters.
    return core::Md5LowerHex(core::Md5LowerHex(text));
}

// --- Refund, reverse, queries ----------------------------------------------------------------

TRefundRequestJson TRefundRequestJson::FromOrder(const TAllpayContext &context,
                                                 const std::string &appId,
                                                 const std::string &key,
                                                 model::TPosOrder &order,
                                                 const std::string &payTypeName,
                                                 const std::string &givenRefundNo)
{
    TRefundRequestJson request;
    // The number the order was paid under, if it has one, otherwise the order number. It is sent,
    // signed and written back to the payment.
    const std::string payNo = order.OrderPayNo.empty() ? order.OrderNo : order.OrderPayNo;
    request.OrderNo = payNo;
    // Signing comes first because the refund number and amount found below are not in the signed
    // text.
    request.Stamp(
        context,
        appId,
        MakeOutSubId(
            context, order.SystemBookCode, order.BranchNum, !order.PosDepositToCenterAccount),
        key,
        TSignForm::OrderNo,
        payNo);
    request.Source = order.OrderMachine;
    request.Operator = order.OrderOperator;
    // Takes the first payment of the given type and stops there, so one request refunds one
    // payment. When none matches, the refund number, amount and order type stay unset and the
    // order is not changed.
    if (model::TPaymentArray *payments = order.PeekPaymentArray()) {
        for (int i = 0; i < payments->Count(); ++i) {
            model::TPayment *payment = payments->GetItems(i);
            if (!payment || payment->PaymentPayBy != payTypeName)
                continue;
            // A new number is issued unless the caller brings one, which is recorded with the
            // run's numbers instead. Both paths throw when the context has no number source.
            if (givenRefundNo.empty()) {
                request.RefundNo = context.Refunds().IssueRefundNo(payNo);
            } else {
                request.RefundNo = givenRefundNo;
                context.Refunds().Record(givenRefundNo);
            }
            // Writes into the caller's order, so that the payment carries the same refund number
            // as the request and the number it was paid under.
            payment->PaymentAcctNO = request.RefundNo;
            payment->PaymentBillNo = request.RefundNo;
            payment->PaymentPaycode = payNo;
            // The amount is sent without its sign: a payment of -5.50 gives 550.
            request.RefundMoney = core::RoundToInt(std::fabs(payment->PaymentMoney) * 100);
            request.OrderType = payTypeName;
            break;
        }
    }
    return request;
}

TJsonValue TRefundRequestJson::ToJson() const
{
    TJsonValue object = AllpayStart(kJavaClass, AppId, OutSubId);
    object["refundNo"] = AllpayTrim(RefundNo);
    object["refundMoney"] = RefundMoney;
    object["orderNo"] = AllpayTrim(OrderNo);
    object["source"] = AllpayTrim(Source);
    object["orderType"] = AllpayTrim(OrderType);
    object["operator"] = AllpayOperator(Operator);
    object["random"] = Random;
    object["sign"] = Sign;
    object["date"] = json::DateObject(Date);
    return object;
}

TReverseRequestJson TReverseRequestJson::Create(const TAllpayContext &context,
                                                const std::string &appId,
                                                const std::string &key,
                                                const std::string &bookCode,
                                                int branchNum,
                                                const std::string &payNo,
                                                const std::string &operatorName)
{
    TReverseRequestJson request;
    // The pay number is stored as OrderNo and signed as such; the operator is not part of the
    // signature.
    request.OrderNo = payNo;
    request.Operator = operatorName;
    request.Stamp(context,
                  appId,
                  MakeOutSubId(context, bookCode, branchNum),
                  key,
                  TSignForm::OrderNo,
                  request.OrderNo);
    return request;
}

TJsonValue TReverseRequestJson::ToJson() const
{
    TJsonValue object =
        AllpayStart("com.tarvik.module.pay.export.client.ReverseRequestDTO", AppId, OutSubId);
    object["orderNo"] = OrderNo;
    object["operator"] = AllpayOperator(Operator);
    object["random"] = Random;
    object["date"] = json::DateObject(Date);
    object["sign"] = Sign;
    return object;
}

TQueryPayRequestJson TQueryPayRequestJson::Create(const TAllpayContext &context,
                                                  const std::string &appId,
                                                  const std::string &key,
                                                  const std::string &bookCode,
                                                  int branchNum,
                                                  const std::string &payNo,
                                                  const std::string &refundNo)
{
    TQueryPayRequestJson request;
    // The signature covers the pay number alone. RefundNo is stored beside it and is written only
    // when it is not empty.
    request.OrderNo = payNo;
    request.RefundNo = refundNo;
    request.Stamp(context,
                  appId,
                  MakeOutSubId(context, bookCode, branchNum),
                  key,
                  TSignForm::OrderNo,
                  request.OrderNo);
    return request;
}

TJsonValue TQueryPayRequestJson::ToAppealJson() const
{
    // The same fields as ToQueryJson apart from queryChannel, which is not written here.
    TJsonValue object = AllpayStart(kAllpayPayCodeDto, AppId, OutSubId);
    object["orderNo"] = OrderNo;
    if (!RefundNo.empty())
        object["refundNo"] = RefundNo;
    object["random"] = Random;
    object["date"] = json::DateObject(Date);
    object["sign"] = Sign;
    return object;
}

TJsonValue TQueryPayRequestJson::ToQueryJson() const
{
    TJsonValue object = AllpayStart(kAllpayPayCodeDto, AppId, OutSubId);
    object["orderNo"] = OrderNo;
    object["random"] = Random;
    object["date"] = json::DateObject(Date);
    object["sign"] = Sign;
    object["queryChannel"] = QueryChannel;
    if (!RefundNo.empty())
        object["refundNo"] = RefundNo;
    return object;
}

TPayTikcetRequestJson TPayTikcetRequestJson::Create(const TAllpayContext &context,
                                                    const std::string &appId,
                                                    const std::string &key,
                                                    const std::string &bookCode,
                                                    int branchNum,
                                                    const std::string &orderNo,
                                                    const std::string &payNo,
                                                    const std::string &orderType)
{
    TPayTikcetRequestJson request;
    // The pay number is what gets sent and signed as orderNo. The order's own number appears only
    // as the id inside MerchantPath.
    request.OrderNo = payNo;
    request.OrderType = orderType;
    request.MerchantPath = "pages/orders/offLineOrderDetail/index?id=" + orderNo + "&abc=.html";
    request.Stamp(context,
                  appId,
                  MakeOutSubId(context, bookCode, branchNum),
                  key,
                  TSignForm::OrderNo,
                  request.OrderNo);
    return request;
}

TJsonValue TPayTikcetRequestJson::ToJson() const
{
    TJsonValue object = AllpayStart(kAllpayReceiptDto, AppId, OutSubId);
    object["orderNo"] = OrderNo;
    object["merchantPath"] = MerchantPath;
    object["random"] = Random;
    object["sign"] = Sign;
    object["orderType"] = OrderType;
    object["date"] = json::DateObject(Date);
    return object;
}

TWeixinRequestJson TWeixinRequestJson::Create(const TAllpayContext &context,
                                              const std::string &appId,
                                              const std::string &key,
                                              const std::string &bookCode,
                                              int branchNum)
{
    TWeixinRequestJson request;
    // Signed without an order number part, so setting OrderNo later does not disturb the
    // signature.
    request.Stamp(
        context, appId, MakeOutSubId(context, bookCode, branchNum), key, TSignForm::NoOrderNo);
    return request;
}

TWeixinRequestJson TWeixinRequestJson::CreateForPhone(const TAllpayContext &context,
                                                      const std::string &appId,
                                                      const std::string &key,
                                                      const std::string &bookCode,
                                                      int branchNum,
                                                      const std::string &openId,
                                                      const std::string &authorizationId)
{
    TWeixinRequestJson request = Create(context, appId, key, bookCode, branchNum);
    // Added after signing, which is fine because neither id enters the signed text.
    request.OpenId = openId;
    request.AuthorizationId = authorizationId;
    return request;
}

TJsonValue TWeixinRequestJson::ToJson() const
{
    TJsonValue object = AllpayStart(kAllpayReceiptDto, AppId, OutSubId);
    // Written even when empty, unlike the two ids below.
    object["orderNo"] = OrderNo;
    object["random"] = Random;
    object["sign"] = Sign;
    object["date"] = json::DateObject(Date);
    if (!OpenId.empty())
        object["openId"] = OpenId;
    if (!AuthorizationId.empty())
        object["authorizationId"] = AuthorizationId;
    return object;
}

TJsonValue TMerchantRegister::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["javaClass"] = "com.tarvik.module.custom.export.dto.MerchantRegisterDTO";
    object["userId"] = AllpayTrim(UserId);
    // the sub-account as the caller made it: a short book code keeps its leading blanks
    object["outSubId"] = OutSubId;
    object["outSubName"] = OutSubName;
    object["notifyUrl"] = NotifyUrl;
    return object;
}

TJsonValue TTxdItemJson::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["javaClass"] = "com.tarvik.module.cpp.export.dto.TxdPosOrderCreateItemDTO";
    object["itemNum"] = ItemNum;
    object["itemName"] = ItemName;
    object["itemBarcode"] = AllpayTrim(ItemBarcode);
    object["itemPrice"] = ItemPrice;
    object["itemQty"] = ItemQty;
    return object;
}

TJsonValue TTxdOrderRequestJson::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["javaClass"] = "com.tarvik.module.cpp.export.dto.TxdPosOrderCreateDTO";
    object["payCode"] = AllpayTrim(PayCode);
    object["machineId"] = AllpayTrim(MachineId);
    object["outOrderId"] = OutOrderId;
    object["cashierNum"] = CashierNum;
    object["payFee"] = PayFee;
    object["branchNum"] = BranchNum;
    // No items means no "items" field at all, not an empty list. Unlike the pay request, no line
    // is filtered by price and no name is shortened.
    if (!Items.empty()) {
        TJsonValue list = TJsonValue::array();
        for (const TTxdItemJson &item : Items)
            list.push_back(item.ToJson());
        object["items"] = json::ListObject(std::move(list));
    }
    return object;
}

TJsonValue TTxdPayRequestJson::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["javaClass"] = "com.tarvik.module.cpp.export.dto.TxdPayResultDTO";
    object["branchNum"] = BranchNum;
    object["payFee"] = PayFee;
    // The texts are trimmed on the way out only; the object keeps them as the caller set them.
    object["alipayTradeId"] = AllpayTrim(AlipayTradeId);
    object["outOrderId"] = AllpayTrim(OutOrderId);
    object["outRefundId"] = AllpayTrim(OutRefundId);
    object["payType"] = AllpayTrim(PayType);
    object["operatorNum"] = AllpayTrim(OperatorNum);
    return object;
}

} // namespace services::allpay
