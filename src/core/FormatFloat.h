// Number texts with the meanings the till's Delphi platform gave them:
// FormatFloat patterns ("#,##0.00"), FloatToStr, and the string-to-number
// reads. The decimal point is always "." and the thousands separator ",",
// whatever the locale, because these texts go to receipts, logs and servers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

//! Formats `value` by a Delphi FormatFloat pattern: '0' a mandatory digit, '#' an
//! optional digit, the first '.' the decimal point, ',' before the point turns on
//! thousands separators, text in "..." or '...' and any other character is copied.
//! Up to three sections "positive;negative;zero"; the negative section prints without
//! a minus sign and an empty section falls back to the first. Rounds half away from
//! zero on the 15-digit decimal form (FormatFloat("0.00", 2.675) == "2.68").
//! A value that rounds to zero never shows a minus sign. NaN and infinities give
//! "NAN", "INF", "-INF"; an empty pattern or more than 18 integer digits gives FloatToStr.
std::string FormatFloat(std::string_view pattern, double value);

//! Shortest text with 15 significant digits: 0.1 -> "0.1", 1e20 -> "1E20",
//! 1.5e-7 -> "1.5E-7" (exponent form when the decimal exponent is >= 15 or < -4).
std::string FloatToStr(double value);

//! Reads a decimal number with "." as the point; surrounding blanks are ignored.
//! Throws EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text);
//! As StrToFloat, but answers false (leaving `value` unchanged) instead of throwing.
bool TryStrToFloat(std::string_view text, double &value);

//! Reads a signed 32-bit decimal integer; surrounding blanks are ignored, a value
//! out of range is an error. Throws EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
//! As StrToInt, but answers false (leaving `value` unchanged) instead of throwing.
bool TryStrToInt(std::string_view text, std::int32_t &value);

//! As StrToInt, for signed 64-bit values (ids, amounts in cents).
std::int64_t StrToInt64(std::string_view text);
//! As StrToInt64, but answers false (leaving `value` unchanged) instead of throwing.
bool TryStrToInt64(std::string_view text, std::int64_t &value);

//! Decimal text of an integer: IntToStr(-42) == "-42".
std::string IntToStr(std::int64_t value);

} // namespace core
