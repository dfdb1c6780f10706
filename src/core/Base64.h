// Base64 text of byte strings (content digests, access tokens, templates
// inside parameter documents): the standard alphabet with "=" padding and no
// line breaks. Decoding is lenient and never raises: bytes outside the
// alphabet are skipped wherever they stand.
#pragma once

#include <string>
#include <string_view>

namespace core {

std::string EncodeBase64Str(std::string_view bytes);
inline std::string Base64EncodeStr(std::string_view bytes) { return EncodeBase64Str(bytes); }
std::string Base64DecodeStr(std::string_view text);

} // namespace core
