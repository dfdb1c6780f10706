/*
 * Decides where a text from the input box goes and cuts one weight or price barcode into item
 * code, weight and money. RouteInput trims the text once, measures it in characters and returns at
 * the first matching row, so the order of its tests is part of the behaviour. ParseWeightCode
 * works separately: it turns the layout parameters into spans, checks them all against the code,
 * and then cuts and converts. Neither keeps state between calls, and a refused barcode is reported
 * through the result's Error. The helpers count UTF-8 characters for routing, while the barcode
 * spans count bytes.
 */
#include "sale/InputDispatch.h"

#include "core/Codec.h"
#include "core/FormatFloat.h"
#include "params/switches/SaleSwitches.h"

#include <algorithm>
#include <cctype>

namespace sale {

std::string TrimText(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

namespace {

bool IsContinuation(char c)
{
    // In UTF-8 the second and later bytes of a character have the top bits 10. The cast keeps the
    // test independent of whether char is signed.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

//! The byte offset where character n (0-based) starts; the size when the text is shorter.
std::size_t OffsetOfChar(const std::string &text, std::size_t n)
{
    std::size_t offset = 0;
    for (std::size_t count = 0; offset < text.size() && count < n; ++count) {
        // Each round steps over one leading byte and then its continuation bytes, so the offset
        // does not stop inside a character. For "商品" and n = 1 the result is 3.
        ++offset;
        while (offset < text.size() && IsContinuation(text[offset]))
            ++offset;
    }
    return offset;
}

std::string LowerCase(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // the bytes of non-ASCII text can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool Blank(const std::string &parameter)
{
    return TrimText(parameter).empty();
}

//! Characters from the 1-based position, count of them; the caller checked the bounds.
std::string Mid(const std::string &code, int position, int count)
{
    // A position below 1 or a negative count would wrap to a huge unsigned value here, so spans
    // must pass TSpan::Inside first.
    return code.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(count));
}

//! A part of a code read as a number: digits with one point; anything else is no number.
bool ReadNumber(const std::string &text, double &value)
{
    // A sign, a blank or an exponent is refused before the conversion, and the flag refuses an
    // empty text or a lone point.
    bool digit = false;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = true;
        else if (c != '.')
            return false;
    }
    return digit && core::TryStrToFloat(text, value);
}

//! A span of a code: its 1-based start and its length; inside the code of length L.
struct TSpan
{
    int Start;
    int Count;
    // A count of 0 is accepted, which a precision of 0 needs for its empty decimals. A negative
    // count, as when the precision exceeds the field's length, is refused.
    bool Inside(int length) const { return Count >= 0 && Start >= 1 && Start + Count - 1 <= length; }
};

//! The whole part, the point and the decimals (no point without decimals).
std::string Joined(const std::string &code, const TSpan &whole, const TSpan &decimals)
{
    std::string text = Mid(code, whole.Start, whole.Count);
    if (decimals.Count > 0)
        text += "." + Mid(code, decimals.Start, decimals.Count);
    return text;
}

// Shared by two refusals: a layout that does not fit the code, and a weight or money part that is
// not a number.
constexpr const char *kBadCode = "商品条码输入有误！";

} // namespace

std::string FirstChars(const std::string &text, std::size_t n)
{
    return text.substr(0, OffsetOfChar(text, n));
}

std::size_t CharCount(const std::string &text)
{
    std::size_t count = 0;
    for (char c : text)
        if (!IsContinuation(c))
            ++count;
    return count;
}

TInputRoute RouteInput(const std::string &input,
                       const model::TPosSaleParam &sale,
                       int onlinePay,
                       bool lossReportMode,
                       const TRouteSwitches &switches)
{
    const std::string text = TrimText(input);
    const std::string firstTwo = FirstChars(text, 2);
    const std::size_t length = CharCount(text);
    const std::string lower = LowerCase(text);
    // firstTwo holds at most two characters, so a longer parameter can never match. The blank test
    // keeps an unset parameter from matching an empty text.
    auto prefixed = [&](const std::string &parameter) { return !Blank(parameter) && firstTwo == parameter; };
    auto route = [&](int row, EInputTarget target, const char *action, bool lossIgnored, bool clears = false) {
        TInputRoute r;
        r.Row = row;
        // An ignored row still ends the search: its number is reported, but the text does not fall
        // through to a later row. Action stays empty and ClearsBox false.
        if (lossIgnored && lossReportMode) {
            r.Target = EInputTarget::Nothing;
            r.Ignored = true;
            return r;
        }
        r.Target = target;
        r.Action = action;
        r.ClearsBox = clears;
        return r;
    };

    if (prefixed(sale.PrefixOfPosClient))
        return route(1, EInputTarget::FindClientByBarcode, "actFindClientByBarcode", true);
    if (prefixed(sale.ChangePriceCodeIdentifier))
        return route(2, EInputTarget::FindChangeDiscount, "actFindChangeDiscount", true);
    if (prefixed(sale.LimitTimePolicyBarcodeIdentifier))
        return route(3, EInputTarget::PolicyBarcode, "actPolicyBarcode", true);
    if (prefixed(sale.PrefixOfPackageItem))
        return route(4, EInputTarget::FindByPackageItem, "actFindByPackageItem", false);
    // Tested before the weight prefix of row 7, so with the switch on an 18-character code
    // starting with "21" comes here even if "21" is also the weight prefix.
    if (length == 18 && firstTwo == "21" && switches.StoreDataPreload)
        return route(5, EInputTarget::FindBqWeight, "actFindBqWeight", false);
    static const char *const kPaymentPrefixes[] = {"10", "11", "12", "13", "14", "15",
                                                   "25", "26", "27", "28", "29", "30"};
    const bool paymentPrefix = std::any_of(std::begin(kPaymentPrefixes), std::end(kPaymentPrefixes),
                                           [&](const char *p) { return firstTwo == p; });
    // A payment code with a letter, the wrong length or no online payment goes on to row 7.
    if (paymentPrefix && length >= 16 && length <= 24 && onlinePay > 0 && !params::ContainsLetter(text))
        return route(6, EInputTarget::Checkout, "", true, true);
    if (prefixed(sale.PrefixOfWeightItem))
        return route(7, EInputTarget::FindWeightItem, "actFindWeightItem", false);
    if (prefixed(sale.DiscountCodeIdentifier))
        return route(8, EInputTarget::FindDiscountCode, "actFindDiscountCode", true);
    if (prefixed(sale.PrefixOfBarCode))
        return route(9, EInputTarget::FindTicketByBar, "actFindTicketByBar", true);
    // Accepts the row 9 prefix behind a leading "0", from 10 characters up. With the prefix "88",
    // "0881234567" matches.
    if (!Blank(sale.PrefixOfBarCode) && FirstChars(text, 1) == "0" &&
        FirstChars(text.substr(OffsetOfChar(text, 1)), 2) == sale.PrefixOfBarCode && length > 9)
        return route(10, EInputTarget::FindTicketByBar, "actFindTicketByBar", true);
    // The caller's test runs last, and only for texts the earlier rows and the two built-in forms
    // left over. It is checked for null first because calling an empty std::function throws.
    if (LowerCase(firstTwo) == "wd" || lower.find("selffetch") != std::string::npos ||
        (switches.IsOnlineOrderCode && switches.IsOnlineOrderCode(text)))
        return route(11, EInputTarget::PickUpOnlineOrder, "", true, true);
    if (lower.find("/gtin/") != std::string::npos)
        return route(12, EInputTarget::FindGtin, "actFindGtin", true);
    if (firstTwo == "90" && length >= 16 && length <= 20)
        return route(13, EInputTarget::FindTicketByBar, "actFindTicketByBar", true);
    if (firstTwo == "55" && length == 15)
        return route(14, EInputTarget::ExchangeCardConsume, "actExchangeCardConsume", true);
    // The catch-all also takes an empty text, unless the online-order test claimed it.
    return route(15, EInputTarget::NewItemByPLU, "actNewItemByPLU", false);
}

TWeightCode ParseWeightCode(const std::string &input, const model::TPosSaleParam &sale)
{
    TWeightCode result;
    std::string code = input;
    // Dropping two of 20 characters leaves 18, so such a code is read in the long form below while
    // LabelCode keeps all 20.
    if (code.size() == 20) {
        result.LabelCode = code;
        code = code.substr(2);
    }
    const int length = static_cast<int>(code.size());
    const int lw = sale.LengthOfWeight;
    const int pw = sale.PrecisionOfWeight;
    const int lm = sale.LengthOfMoney;
    const int pm = sale.PrecisionOfMoney;

    // The spans of the layout: item code, the whole and decimal parts of weight and money.
    TSpan item{1, 0};
    TSpan weightWhole{0, 0}, weightDecimals{0, 0}, moneyWhole{0, 0}, moneyDecimals{0, 0};
    bool hasWeight = false;
    bool hasMoney = false;
    if (length < 18) {
        if (sale.ChooseBarType == 2) {
            // Positions are counted back from the end, leaving the last character out as the check
            // character. With length 13, LengthOfWeight 5 and PrecisionOfWeight 3, the whole part
            // is 8-9, the decimals 10-12 and the item code 1-7, so "2112345012345" weighs 01.234.
            weightWhole = {length - lw, lw - pw};
            weightDecimals = {length - pw, pw};
            item = {1, length - lw - 1};
            hasWeight = true;
        } else {
            // The money field is fixed at five characters here; LengthOfMoney counts only in the
            // long form. With length 13 and PrecisionOfMoney 2, "2112345012345" gives 012.34 from
            // positions 8-12.
            moneyWhole = {length - 5, 5 - pm};
            moneyDecimals = {length - pm, pm};
            item = {1, length - 6};
            hasMoney = true;
            result.PriceForm = true;
            // No weight is read in this form, so a code that is read successfully carries a weight
            // of 1.
            result.Weight = 1;
        }
    } else {
        result.LongForm = true;
        // Money stands directly before weight. With length 18, both fields 5 long, three weight
        // decimals and two money decimals, the item code is 1-7, money 8-12, weight 13-17 and the
        // check character 18.
        weightWhole = {length - lw, lw - pw};
        weightDecimals = {length - pw, pw};
        moneyWhole = {length - lm - lw, lm - pm};
        moneyDecimals = {length - lw - pm, pm};
        item = {1, length - lm - lw - 1};
        hasWeight = hasMoney = true;
    }
    // A code shorter than its layout is refused before any part of it is read.
    const bool inside = item.Inside(length) &&
                        (!hasWeight || (weightWhole.Inside(length) && weightDecimals.Inside(length))) &&
                        (!hasMoney || (moneyWhole.Inside(length) && moneyDecimals.Inside(length)));
    if (!inside) {
        result.Error = kBadCode;
        // Takes back the 1 that the price form set in advance. The form flags and LabelCode stay
        // as they were set.
        result.Weight = 0;
        return result;
    }
    if (hasWeight) {
        const std::string text = Joined(code, weightWhole, weightDecimals);
        // Returns before the item code is cut, so ItemCode is still empty after a number was
        // refused.
        if (!ReadNumber(text, result.Weight)) {
            result.Error = kBadCode;
            return result;
        }
    }
    if (hasMoney) {
        const std::string text = Joined(code, moneyWhole, moneyDecimals);
        if (!ReadNumber(text, result.Money)) {
            result.Error = kBadCode;
            return result;
        }
    }
    result.ItemCode = Mid(code, item.Start, item.Count);
    // An item span of length 0 passes the bounds check and is caught here, as with a 6-character
    // price code. Weight and Money are already filled by then, so a caller has to look at Error
    // before using them.
    if (TrimText(result.ItemCode).empty())
        result.Error = "商品条码为空！";
    return result;
}

} // namespace sale
