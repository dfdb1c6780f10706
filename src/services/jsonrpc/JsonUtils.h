// What the JSON-RPC caller, the request and result objects and the JSON
// transfer classes share: the JSON value type, the lenient UTF-8 decoding of
// replies, and the pieces of request signing (MD5 text, timestamp, nonce,
// pos-signature).
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace core {
class IClock;
}

namespace services {

//! JSON values keep their members in the order they were put, so writers put
//! "javaClass" first and the rest in the order of their key tables.
using TJsonValue = nlohmann::ordered_json;

//! The base of every JSON converter and transfer class; no behaviour of its own.
class TBaseJsonObject
{
};

//! Decodes UTF-8 leniently: every invalid byte sequence becomes U+FFFD, so the
//! result is always valid UTF-8 and never loses the valid parts. Empty in, empty out.
std::string Utf8ToWideText(std::string_view bytes);

//! How deep JSON from outside may nest: far above any real reply (a download page nests
//! about six levels), far below what would exhaust the stack of the code that walks values.
inline constexpr std::size_t kMaxJsonDepth = 300;

//! Parses one JSON value from the start of the text, as the servers' replies
//! have always been read: what follows a complete value is ignored. Invalid
//! UTF-8 is decoded leniently first; valid text is parsed in place, without a copy.
//! Null, as for text that is not JSON, when the text does not start with JSON or nests
//! deeper than kMaxJsonDepth.
std::shared_ptr<TJsonValue> ParseJsonLenient(std::string_view text);

//! A member of a reply or of a file as an int: 0 when it is missing or null; nothing when it is
//! not an integer in the range of int (1e300, 2.5, "abc", true, an object), which makes what
//! holds it unreadable. With `otherTextIsZero` a text that is no number reads as 0 (the
//! gateway's status word). Every integer read from outside that must fit an int goes through
//! here: a plain conversion of such a value is undefined.
std::optional<int> ReadIntMember(const TJsonValue &object, const char *key, bool otherTextIsZero = false);
//! The same for the files written with nlohmann's plain JSON.
std::optional<int> ReadIntMember(const nlohmann::json &object, const char *key, bool otherTextIsZero = false);

//! True when the bytes are valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

//! MD5 of the bytes as 32 upper-case hexadecimal characters, first byte first.
std::string Md5Hex(std::string_view bytes);

//! Milliseconds since 1970-01-01 00:00 UTC of the clock's local time, as decimal text.
std::string TimestampMillis(const core::IClock &clock);
//! The same for the system clock.
std::string TimestampMillis();

//! 32 upper-case hexadecimal characters from the operating system's random
//! source (a random GUID without braces and dashes).
std::string NewNonce();

//! Lower-case Md5Hex of token + timestamp + nonce + key + path + body + key.
std::string PosSignature(std::string_view token,
                         std::string_view timestamp,
                         std::string_view nonce,
                         std::string_view key,
                         std::string_view path,
                         std::string_view body);

} // namespace services
