// The value conventions of the device settings files (PosConfig.xml, ICCardConfig.xml): how an
// attribute's text is read as an integer or a Boolean, and the three written Boolean forms.
// Every reader throws core::EConvertError with the conversion message on a text it refuses; the
// callers decide whether that fails the load or ends one section.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace config {

//! How a Boolean is written: "True"/"False", "1"/"0" or "-1"/"0".
enum class BoolForm { Word, Digit, Sign };

//! Leading blanks skipped, an optional sign, "$", "x" or "0x" marking hexadecimal; nothing else
//! (no trailing text, no exponent). Nothing when the text is not such an integer.
std::optional<std::int32_t> TryReadSettingInt(std::string_view text);
//! As TryReadSettingInt; EConvertError "'<text>' is not a valid integer value".
std::int32_t ReadSettingInt(std::string_view text);
//! The value of the leading decimal digits (after blanks and a sign), 0 when there are none.
std::int32_t ReadLeadingDigits(std::string_view text);

//! "True" or "False" in any letter case, or a number (0 false, any other true).
std::optional<bool> TryReadStrictBool(std::string_view text);
//! "1", "true", "yes", "t", "y" and "0", "false", "no", "f", "n", in any letter case.
std::optional<bool> TryReadLenientBool(std::string_view text);
//! The strict rule; EConvertError "'<text>' is not a valid boolean value".
bool ReadStrictBool(std::string_view text);
//! The lenient rule; EConvertError as ReadStrictBool.
bool ReadLenientBool(std::string_view text);
//! The strict rule, `fallback` for any text it refuses.
bool ReadFallbackBool(std::string_view text, bool fallback);

std::string WriteSettingBool(bool value, BoolForm form);

} // namespace config
