// Money in Chinese capital figures (receipts, invoices) and the small text helpers of fixed-width
// receipt lines.
#pragma once

#include <string>
#include <string_view>

namespace core {

//! 1234.5 gives 壹仟贰佰叁拾肆元伍角, 100 gives 壹佰元整, 0 an empty text. The amount is
//! rounded to fen (ties to even); a negative amount or one of 10^13 yuan or more raises
//! EConvertError.
std::string MoneyToChineseCapital(double amount);

//! The 0-based position of a one-letter text in "ABCDEFGHIJKLMNPQRSTUVWXYZ" (no "O"); -1 when
//! it is not there.
int LetterIndex(std::string_view letter);

//! The start of a text that fits `width` display columns of a receipt, counted over its GBK
//! bytes (a blank and a printable ASCII byte count 1, another control byte 0, a byte above
//! 126 counts 2). Never ends in half a double-byte character.
std::string CutTextToWidth(std::string_view text, int width);

} // namespace core
