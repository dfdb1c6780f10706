#include "params/items/ScaleBarcode.h"

#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/prompt/IPrompt.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/retail/ParamGetters.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace params {

namespace {

constexpr const char *kBadBarcode = "商品条码输入有误！";
constexpr const char *kUnknownItem = "商品[%s]不存在， 请确认输入的条码是否正确！";
constexpr const char *kEmptyCode = "商品条码为空！";
//! Layouts from this length on carry both the money and the weight.
constexpr int kLongLayoutLength = 18;
//! Characters of the amount field of the short amount layout.
constexpr int kAmountLength = 5;

//! The characters from the 1-based position on, at most count of them; out-of-range parts of
//! the window are left out, so bad lengths in the parameters give a short field, never a crash.
std::string Cut(const std::string &text, int position, int count)
{
    int first = position - 1;
    if (first < 0) {
        count += first;
        first = 0;
    }
    if (count <= 0 || first >= static_cast<int>(text.size()))
        return {};
    return text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
}

//! A field of `decimals` decimals read as its integer digits, ".", and its decimals.
std::optional<double> ReadField(const std::string &field, int decimals)
{
    const int length = static_cast<int>(field.size());
    const int whole = decimals < 0 ? length : std::max(0, length - decimals);
    const std::string text = field.substr(0, static_cast<std::size_t>(whole)) + "."
                             + field.substr(static_cast<std::size_t>(whole));
    if (field.empty())
        return std::nullopt;
    double value = 0;
    if (!core::TryStrToFloat(text, value))
        return std::nullopt;
    return value;
}

} // namespace

bool ParseScaleBarcode(const std::string &barcode,
                       core::IPrompt &prompt,
                       std::string &itemCode,
                       double &quantity,
                       double *money)
{
    itemCode.clear();
    const auto sale = GetPosSaleParam();
    const int length = static_cast<int>(barcode.size());
    const int weightLength = sale->LengthOfWeight;
    double parsed = quantity;
    double parsedMoney = 0;
    std::string code;

    auto refuse = [&prompt](const std::string &text) {
        prompt.message(text, false);
        return false;
    };
    auto findItem = [&](const std::string &candidate) -> TPosItemPtr {
        TPosItemPtr item = FindPosItemByAnyBarcode(candidate);
        if (!item)
            refuse(core::Format(kUnknownItem, candidate));
        return item;
    };

    if (length >= kLongLayoutLength) {
        const int moneyLength = sale->LengthOfMoney;
        const auto moneyField = ReadField(Cut(barcode, length - moneyLength - weightLength, moneyLength),
                                          sale->PrecisionOfMoney);
        if (!moneyField)
            return refuse(kBadBarcode);
        parsedMoney = *moneyField;
        const auto weight =
            ReadField(Cut(barcode, length - weightLength, weightLength), sale->PrecisionOfWeight);
        if (!weight)
            return refuse(kBadBarcode);
        code = Cut(barcode, 1, length - moneyLength - weightLength - 1);
        if (!findItem(code))
            return false;
        parsed = *weight;
    } else if (sale->ChooseBarType == 2) {
        const auto weight =
            ReadField(Cut(barcode, length - weightLength, weightLength), sale->PrecisionOfWeight);
        if (!weight)
            return refuse(kBadBarcode);
        code = Cut(barcode, 1, length - weightLength - 1);
        parsed = *weight;
    } else {
        const auto amount =
            ReadField(Cut(barcode, length - kAmountLength, kAmountLength), sale->PrecisionOfMoney);
        if (!amount)
            return refuse(kBadBarcode);
        code = Cut(barcode, 1, length - kAmountLength - 1);
        TPosItemPtr item = findItem(code);
        if (!item)
            return false;
        const double price = GetItemLevelPrice(*item, 1, 0);
        // Kept to three decimals as the scale's label reads them.
        if (std::fabs(price) > 1e-12)
            parsed = core::StrToFloat(core::FormatFloat("0.000", *amount / price));
    }

    if (code.empty())
        return refuse(kEmptyCode);
    itemCode = code;
    quantity = parsed;
    if (money)
        *money = parsedMoney;
    return true;
}

} // namespace params
