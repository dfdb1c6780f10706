// Length limits of the texts the servers take: counted in characters (code
// points of UTF-8), never cutting inside a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace services::json {

//! The number of characters (a continuation byte belongs to the character before it).
std::size_t CharCount(std::string_view text);
//! The first `count` characters.
std::string FirstChars(std::string_view text, std::size_t count);
//! The last `count` characters.
std::string LastChars(std::string_view text, std::size_t count);

} // namespace services::json
