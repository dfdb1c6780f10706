// The pieces every terminal layout is made of: amounts in fen, texts in the library's code page,
// fields read at fixed byte positions of an answer, the rural-credit answer's tokens and the
// till's texts without the leading tenant code.
#pragma once

#include "devices/vendor/VendorLibrary.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace devices::bankterm {

//! The absolute amount in whole fen, as digits ("1550" for 15.50, "29" for 0.29).
std::string FenDigits(double yuan);

//! The till's text in the library's code page (GBK; a character it cannot hold becomes "?").
std::string LibraryText(std::string_view utf8);
//! The library's text back in the till's encoding.
std::string TillText(std::string_view gbk);

//! The field of `width` bytes at the 1-based byte position `from` of a GBK answer, trimmed;
//! empty when the answer is shorter.
std::string AnswerField(std::string_view gbk, std::size_t from, std::size_t width);

//! The answer split at every run of characters whose code is 32 or less; a token that begins
//! with a double quote runs to its closing quote, two double quotes inside standing for one.
std::vector<std::string> AnswerTokens(std::string_view text);

//! The text from its character n + 1 on, n being the length of the tenant code.
std::string WithoutTenantCode(std::string_view text, std::string_view bookCode);

//! The message of a library that was not loaded in this run.
std::string NotLoadedText(std::string_view payType);

//! Calls an entry point that must have been resolved: "not done" raises (the library went away).
std::int64_t InvokeLoaded(TVendorLibrary &lib, std::string_view entry, std::vector<VendorArg> args);

} // namespace devices::bankterm
