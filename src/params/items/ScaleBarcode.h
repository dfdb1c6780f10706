// Label-scale barcodes: the item code and the quantity a scale printed into one barcode, split
// by the layout the sale parameters describe. The last character is a check character and is
// never read.
#pragma once

#include <string>

namespace core {
class IPrompt;
}

namespace params {

//! Splits a scale barcode (used as given, not trimmed) into its item code (the leading
//! prefix included) and quantity:
//! - 18 characters or more: item code, money field (LengthOfMoney characters), weight field
//!   (LengthOfWeight characters); the item must be one of the cached barcodes; the quantity is
//!   the weight.
//! - shorter and ChooseBarType 2: item code and weight field; no item look-up.
//! - otherwise: item code and a 5-character amount field; the item must be known, and the
//!   quantity is the amount divided by its regular price, kept to three decimals (left as the
//!   caller had it for a zero price).
//! A field reads as its integer digits, ".", then its decimals (PrecisionOfMoney or
//! PrecisionOfWeight of them). Each failure shows exactly one message on the prompt and answers
//! false; itemCode is cleared first, quantity is written only on success. `money`, when given,
//! receives the money field of the long layout (0 for the others) on success.
bool ParseScaleBarcode(const std::string &barcode,
                       core::IPrompt &prompt,
                       std::string &itemCode,
                       double &quantity,
                       double *money = nullptr);

} // namespace params
