// Conversion between the UTF-8 used everywhere inside the till and the GBK of
// the files, wires and devices that speak it (Config.xml, the binary wire,
// receipt printers, scale files).
//
// Strict mode is for texts that must be valid (a configuration file): any byte
// sequence that does not convert raises EEncodingError. Lenient mode is for
// wires and device output, where throwing would lose a sale: a character GBK
// cannot hold becomes "?", an invalid GBK byte sequence becomes U+FFFD, and
// one warning goes to the log per call. Neither mode ever truncates silently.
#pragma once

#include <string>
#include <string_view>

namespace core {

enum class GbkMode { Strict, Lenient };

std::string GbkToUtf8(std::string_view gbk, GbkMode mode = GbkMode::Strict);
std::string Utf8ToGbk(std::string_view utf8, GbkMode mode = GbkMode::Strict);

//! True when every byte is 7-bit ASCII (the same bytes in both encodings).
bool IsAscii(std::string_view text) noexcept;

//! Width of a UTF-8 text in GBK bytes (a Chinese character counts two); the
//! width receipts and fixed-column files use.
std::size_t GbkWidth(std::string_view utf8);

//! A UTF-8 text wider than `limit` GBK bytes cut to its head of at most `keep` GBK bytes
//! (a column that holds 50 bytes and keeps 48 of a longer text); a text within the limit
//! comes back whole. The cut never splits a character: it moves back to the last whole one.
//! A character GBK cannot hold counts one byte, as the lenient conversion writes it.
std::string GbkHead(std::string_view utf8, std::size_t limit, std::size_t keep);
//! The same from the other end: a text wider than `limit` keeps its last `keep` bytes.
std::string GbkTail(std::string_view utf8, std::size_t limit, std::size_t keep);
//! The head of a text that fits `width` GBK bytes, never splitting a character (a short item
//! name of the payment lines: width 6 keeps three Chinese characters); a text that fits comes
//! back whole, a width of 0 or less gives an empty text.
std::string TruncateToWidth(std::string_view utf8, int width);

} // namespace core
