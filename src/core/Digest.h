// Message digests over byte strings (OpenSSL). Texts are hashed as the bytes
// given: callers that must match the servers pass the GBK bytes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace core {

//! The 16 raw bytes of the MD5 digest.
std::string Md5Bytes(std::string_view bytes);
//! The MD5 digest as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);
//! The 32 raw bytes of HMAC-SHA-256 of the bytes under the key.
std::string HmacSha256(std::string_view key, std::string_view bytes);
//! Lower-case hexadecimal text of a byte string.
std::string ToHex(std::string_view bytes);
//! The MD5 digest of the file's bytes as 32 lower-case hexadecimal digits, read in pieces;
//! "" when the file is missing or cannot be read whole.
std::string FileMd5Text(const std::filesystem::path &file);

} // namespace core
