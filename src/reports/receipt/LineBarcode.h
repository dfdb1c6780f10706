// The barcode text of an order line as its label prints it (and the receipt joins into
// "单据二维码"): the item's barcode (or its grade's), followed for weighed and short codes by
// the money and weight fields of the sale parameters, closed by the EAN-13 check digit or "8".
#pragma once

#include "model/sales.h"
#include "model/settings.h"

#include <string>

namespace reports {

class IReceiptLookups;

//! The value times 1, 10, 100 or 1000 for a precision of 0 to 3, to the nearest whole number,
//! padded with leading "0" to the width (a longer text stays whole).
std::string FormatScaledNumber(int width, int precision, double value);
//! The EAN-13 check digit of 12 digits.
char Ean13CheckDigit(const std::string &twelveDigits);
//! Empty for a line whose item is not found.
std::string MakeLineBarcodeText(const model::TPosOrderDetail &line,
                                IReceiptLookups &lookups,
                                const model::TPosSaleParam &param);

} // namespace reports
