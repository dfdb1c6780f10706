// Turning low-level error texts into what a cashier understands, and classifying payment, token
// and message-board texts. All substring tests are case-sensitive. The network wording lives
// with the JSON-RPC frame (services::TranslateNetErrorText).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace core {

//! "There is no active transaction" becomes the database text alone; "Transaction is not
//! active" gets the database text (with a blank before "!") in front; other texts unchanged.
std::string TranslateDbErrorText(const std::string &text);
//! The server refused the till's identity or token.
bool IsTokenInvalidError(std::string_view text);
//! The twelve payment types that are paid online, in the order the till looks for one.
const std::array<std::string_view, 12> &OnlinePaymentTypeNames();
//! The twelve payment types that are paid online.
bool IsOnlinePaymentType(std::string_view paymentTypeName);
//! Message-board contents written as HTML.
bool IsHtmlText(std::string_view text);
//! HTML contents carrying an image inside the text.
bool HasInlineImage(std::string_view text);
//! The two book codes are the same text.
inline bool IsSameSystemBook(std::string_view a, std::string_view b)
{
    return a == b;
}

} // namespace core
