// What a log line or a dump may show of a payment code, a card or account number, a
// card's printed number or a payment reference: its last four characters, every one before
// them as "*". The one masking rule of the till, for every layer.
#pragma once

#include <string>
#include <string_view>

namespace core {

//! "****5678" for "12345678"; a code of four characters or fewer is all stars ("1234" ->
//! "****"), so a short code never shows whole. Characters are UTF-8 code points, never cut;
//! a byte that is not part of a valid sequence counts as one character and is never shown.
std::string MaskPaymentCode(std::string_view code);

} // namespace core
