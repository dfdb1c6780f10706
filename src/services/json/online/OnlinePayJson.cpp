/*
 * Reads the JSON of wallet payments, palm scans and palm-pay settings into plain records, and
 * builds the discount lines of a paid result. The readers turn away a nil object first and then
 * copy one member after another; nested lists go through a shared template that calls back into
 * the element type's own FromJson. Text input is parsed leniently and then takes the same
 * member-by-member path. Only the palm-pay settings are also written, and their log text is the
 * written form plus one key, masked.
 */
#include "services/json/online/OnlinePayJson.h"

#include "core/Format.h"
#include "services/json/JsonLogMask.h"
#include "services/json/JsonValueForms.h"

namespace services::json {

namespace {

// An element for which T::FromJson returns null is left out, so the result can be shorter than the
// JSON array: three elements with a nil one in the middle give two records, and indexes no longer
// match.
template <typename T>
std::vector<std::unique_ptr<T>> OnlinePayReadList(const TJsonValue *listObject)
{
    std::vector<std::unique_ptr<T>> items;
    if (const TJsonValue *list = ListItems(listObject)) {
        for (const TJsonValue &item : *list) {
            if (auto one = T::FromJson(&item))
                items.push_back(std::move(one));
        }
    }
    return items;
}

//! The text right-aligned in `width` characters (a Chinese character counts one).
std::string OnlinePayAlignRight(const std::string &text, std::size_t width)
{
    std::size_t chars = 0;
    for (unsigned char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. "优惠金额" is 12 bytes
        // but 4 characters, so a width of 10 puts 6 spaces before it.
        if ((c & 0xC0) != 0x80)
            ++chars;
    }
    // Longer text is returned uncut. The test also keeps the unsigned width - chars from wrapping
    // to a huge count.
    return chars >= width ? text : std::string(width - chars, ' ') + text;
}

std::string OnlinePayText(const TJsonValue *object, const char *key)
{
    return ReadText(Member(object, key));
}

} // namespace

std::unique_ptr<TTradeFundBill> TTradeFundBill::FromJson(const TJsonValue *object)
{
    if (IsNil(object))
        return nullptr;
    auto bill = std::make_unique<TTradeFundBill>();
    bill->Amount = ReadDouble(Member(object, "amount"));
    bill->FundChannel = OnlinePayText(object, "fundChannel");
    bill->FundChannelName = OnlinePayText(object, "fundChannelName");
    return bill;
}

std::vector<std::unique_ptr<TTradeFundBill>>
TTradeFundBill::FromJsonList(const TJsonValue *listObject)
{
    return OnlinePayReadList<TTradeFundBill>(listObject);
}

std::unique_ptr<TAlipayItemDiscount> TAlipayItemDiscount::FromJson(const TJsonValue *object)
{
    if (IsNil(object))
        return nullptr;
    auto discount = std::make_unique<TAlipayItemDiscount>();
    discount->ItemNum = ReadInt(Member(object, "itemNum"));
    discount->ItemName = OnlinePayText(object, "itemName");
    discount->DiscountMoney = ReadDouble(Member(object, "discountMoney"));
    return discount;
}

std::vector<std::unique_ptr<TAlipayItemDiscount>>
TAlipayItemDiscount::FromJsonList(const TJsonValue *listObject)
{
    return OnlinePayReadList<TAlipayItemDiscount>(listObject);
}

std::unique_ptr<TAlipayJsonResult> TAlipayJsonResult::FromJson(const TJsonValue *object)
{
    if (IsNil(object))
        return nullptr;
    // ActualAmount, DiscountAmount and CouponBuyerAmount are not read here and stay 0, so
    // GetDiscountText uses its platform and merchant lines until a caller fills them.
    auto result = std::make_unique<TAlipayJsonResult>();
    result->TradeState = ReadBool(Member(object, "tradeState"));
    result->TradeNo = OnlinePayText(object, "tradeNo");
    result->AlipayResult = OnlinePayText(object, "alipayResult");
    result->AlipayResultCode = OnlinePayText(object, "alipayResultCode");
    result->QrCode = OnlinePayText(object, "qrCode");
    result->PicUrl = OnlinePayText(object, "picUrl");
    result->SmallPicUrl = OnlinePayText(object, "smallPicUrl");
    result->SmallPicLocalUrl = OnlinePayText(object, "smallPicLocalUrl");
    result->AlipayBuyerId = OnlinePayText(object, "alipayBuyerId");
    result->AlipayPaymentMoney = ReadDouble(Member(object, "alipayPaymentMoney"));
    result->AlipayReceiveMoney = ReadDouble(Member(object, "alipayReceiveMoney"));
    // Without the key the pointer stays null, so callers must test it before use; an empty vector
    // means the key was there but gave no bills.
    if (const TJsonValue *bills = Member(object, "tradeFundBills"))
        result->TradeFundBills = std::make_unique<std::vector<std::unique_ptr<TTradeFundBill>>>(
            TTradeFundBill::FromJsonList(bills));
    if (const TJsonValue *discounts = Member(object, "itemDiscounts"))
        result->ItemDiscounts = std::make_unique<std::vector<std::unique_ptr<TAlipayItemDiscount>>>(
            TAlipayItemDiscount::FromJsonList(discounts));
    return result;
}

std::string TAlipayJsonResult::GetDiscountText(const TAlipayJsonResult &result,
                                               const std::string &channelName,
                                               double orderMoney)
{
    // Subtracting doubles can leave a tiny remainder, which without this margin would print as a
    // 0.00 line.
    constexpr double kTolerance = 0.001;
    std::vector<std::string> lines;
    const double platform = result.AlipayReceiveMoney - result.AlipayPaymentMoney;
    if (platform > kTolerance)
        lines.push_back(core::Format("【%s优惠】：%.2f", channelName, platform));
    const double merchant = orderMoney - result.AlipayReceiveMoney;
    if (merchant > kTolerance)
        lines.push_back(core::Format("  【商户优惠】：%.2f", merchant));
    // The wallet's own figures replace both computed lines instead of joining them, hence the
    // clear. An actual amount of 92 and a discount of 8 without a coupon give two lines, 92.00 and
    // 8.00.
    if (result.DiscountAmount > kTolerance) {
        lines.clear();
        lines.push_back(OnlinePayAlignRight(channelName, 10)
                        + core::Format("：%.2f", result.ActualAmount));
        if (result.CouponBuyerAmount > kTolerance)
            lines.push_back(OnlinePayAlignRight("消费券", 10)
                            + core::Format("：%.2f", result.CouponBuyerAmount));
        lines.push_back(OnlinePayAlignRight("优惠金额", 10)
                        + core::Format("：%.2f", result.DiscountAmount));
    }
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

std::unique_ptr<TWeixinHandResponse> TWeixinHandResponse::FromJsonText(const std::string &text)
{
    const auto parsed = ParseJsonLenient(text);
    // Text that parses but is an array or a bare value is turned away too.
    if (!parsed || !parsed->is_object())
        return nullptr;
    const TJsonValue *object = parsed.get();
    auto scan = std::make_unique<TWeixinHandResponse>();
    scan->OpenId = OnlinePayText(object, "open_id");
    scan->PayCode = OnlinePayText(object, "pay_code");
    scan->MsgId = OnlinePayText(object, "msg_id");
    scan->SessionId = OnlinePayText(object, "session_id");
    scan->AuthorizationId = OnlinePayText(object, "authorization_id");
    scan->ActionType = OnlinePayText(object, "action_type");
    scan->Source = OnlinePayText(object, "source");
    return scan;
}

std::unique_ptr<TWeixinLicResponse> TWeixinLicResponse::FromJson(const TJsonValue *object)
{
    // A "data" that is a string or an array gives null here, not a record with empty fields.
    if (IsNil(object) || !object->is_object())
        return nullptr;
    auto settings = std::make_unique<TWeixinLicResponse>();
    settings->Appid = OnlinePayText(object, "appid");
    settings->VxOaWaId = OnlinePayText(object, "vxOaWaId");
    settings->CertTempUrl = OnlinePayText(object, "certTempUrl");
    settings->CertStr = OnlinePayText(object, "certStr");
    settings->SecretKey = OnlinePayText(object, "secretKey");
    return settings;
}

std::unique_ptr<TWeixinLicResponse> TWeixinLicResponse::FromResult(const TJsonValue *reply)
{
    return FromJson(Member(reply, "data"));
}

std::unique_ptr<TWeixinLicResponse> TWeixinLicResponse::FromJsonText(const std::string &text)
{
    const auto parsed = ParseJsonLenient(text);
    return parsed ? FromJson(parsed.get()) : nullptr;
}

TJsonValue TWeixinLicResponse::ToJson() const
{
    // Both secrets are in plain form in this object, so log lines must use LogText. CertTempUrl is
    // not written.
    TJsonValue object = TJsonValue::object();
    object["appid"] = Appid;
    object["vxOaWaId"] = VxOaWaId;
    object["certStr"] = CertStr;
    object["secretKey"] = SecretKey;
    return object;
}

std::string TWeixinLicResponse::LogText() const
{
    TJsonValue object = ToJson();
    // Added for the log alone. Masking comes last so that it sees the whole object.
    object["certTempUrl"] = CertTempUrl;
    return MaskedForLog(object).dump();
}

} // namespace services::json
