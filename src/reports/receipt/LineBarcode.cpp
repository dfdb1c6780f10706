/*
 * Builds the barcode text for one order line from the item's base code, followed by its money, its
 * weight or both as zero-padded digits and a closing digit. Counted goods with a complete
 * 13-character code keep it as it is.
 */
#include "reports/receipt/LineBarcode.h"

#include "core/FormatFloat.h"
#include "params/items/ItemRules.h"
#include "reports/receipt/ReceiptLookups.h"

#include <algorithm>
#include <cmath>

namespace reports {

std::string FormatScaledNumber(int width, int precision, double value)
{
    // The precision is clamped to the table, so 5 counts as 3. With width 5 and precision 2, 12.80
    // becomes 1280 and then "01280"; a longer number is not cut.
    static const double kScale[] = {1, 10, 100, 1000};
    const double scale = kScale[std::clamp(precision, 0, 3)];
    std::string text = core::FormatFloat("0", value * scale);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

char Ean13CheckDigit(const std::string &twelveDigits)
{
    int sum = 0;
    for (std::size_t i = 0; i < twelveDigits.size() && i < 12; ++i) {
        const int digit = twelveDigits[i] >= '0' && twelveDigits[i] <= '9' ? twelveDigits[i] - '0'
                                                                          : 0;
        // For 690123456789 the sum is 26 + 3 * 34 = 128, giving 2. The outer % 10 below turns a 10
        // into 0 when the sum ends in 0.
        sum += (i % 2 == 0) ? digit : 3 * digit;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string MakeLineBarcodeText(const model::TPosOrderDetail &line,
                                IReceiptLookups &lookups,
                                const model::TPosSaleParam &param)
{
    const std::shared_ptr<const model::TPosItem> item = lookups.FindPosItemByNum(line.ItemNum);
    if (!item)
        return {};
    std::string base;
    if (const model::TItemBarArray *bars = item->PeekItemBarList();
        bars && bars->Count() > 0 && bars->GetItems(0))
        base = bars->GetItems(0)->ItemBarCode;
    else
        base = params::GetItemFirstBarcode(*item);
    // The barcode of a matching grade replaces the item's own; without a match the base stays.
    if (line.ItemGradeNum != 0)
        if (const model::TPosItemGradeArray *grades = item->PeekPosItemGradeList())
            for (int i = 0; i < grades->Count(); ++i)
                if (const model::TPosItemGrade *grade = grades->GetItems(i);
                    grade && grade->ItemGradeNum == line.ItemGradeNum) {
                    base = grade->ItemGradeBarcode;
                    break;
                }

    std::string code;
    const bool weighed = lookups.IsWeightOrderDetail(line);
    if (!weighed && base.size() == 13)
        return base;
    const double money = weighed ? line.OrderDetailPaymentMoney : line.OrderDetailPrice;
    // A counted line is encoded with its unit price and a weight of 1, whatever its amount.
    const double weight = weighed ? line.OrderDetailAmount : 1.0;
    const std::string moneyField = FormatScaledNumber(5, param.PrecisionOfMoney, money);
    const std::string weightField =
        FormatScaledNumber(param.LengthOfWeight, param.PrecisionOfWeight, weight);
    switch (param.ChooseBarType) {
    case 3:
        code = base + moneyField + weightField;
        break;
    case 2:
        code = base + weightField;
        break;
    default:
        code = base + moneyField;
        break;
    }
    // A 7-digit base with the 5-digit money field makes 12, so the check digit completes an
    // EAN-13. Other lengths end in a fixed 8.
    if (code.size() == 12)
        code += Ean13CheckDigit(code);
    else
        code += '8';
    return code;
}

} // namespace reports
