/*
 * Converts bytes to Base64 text and back, packing each group into one unsigned number: three bytes
 * make 24 bits, read as four 6-bit indexes into kAlphabet, and Value reverses the lookup. Both
 * directions treat an incomplete last group separately.
 */
#include "core/Base64.h"

namespace core {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string EncodeBase64Str(std::string_view bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts keep a byte of 0x80 or more from being sign-extended where char is signed,
        // which would overwrite the other bytes' bits.
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16
                           | static_cast<unsigned char>(bytes[i + 1]) << 8
                           | static_cast<unsigned char>(bytes[i + 2]);
        text += kAlphabet[n >> 18 & 63];
        text += kAlphabet[n >> 12 & 63];
        text += kAlphabet[n >> 6 & 63];
        text += kAlphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing bytes count as zero bits: "M" (77) gives the indexes 19 and 16, so "TQ==".
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2)
            n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        text += kAlphabet[n >> 18 & 63];
        text += kAlphabet[n >> 12 & 63];
        text += rest == 2 ? kAlphabet[n >> 6 & 63] : '=';
        text += '=';
    }
    return text;
}

std::string Base64DecodeStr(std::string_view text)
{
    std::string bytes;
    // Whole groups give three bytes each, and the 2 covers the most that left-over characters can
    // add.
    bytes.reserve(text.size() / 4 * 3 + 2);
    unsigned n = 0;
    int count = 0;
    for (unsigned char c : text) {
        const int v = Value(c);
        // Padding is skipped here as well, so the count of left-over characters alone decides how
        // the text ends, with or without "=".
        if (v < 0)
            continue;
        n = n << 6 | static_cast<unsigned>(v);
        if (++count == 4) {
            bytes += static_cast<char>(n >> 16 & 0xFF);
            bytes += static_cast<char>(n >> 8 & 0xFF);
            bytes += static_cast<char>(n & 0xFF);
            n = 0;
            count = 0;
        }
    }
    // Two left-over characters give one byte, three give two, one gives nothing.
    if (count == 2) {
        // Twelve bits are held and the low four are filler: "TQ" gives 19 * 64 + 16 = 1232, and
        // 1232 >> 4 is 77, "M".
        bytes += static_cast<char>(n >> 4 & 0xFF);
    } else if (count == 3) {
        bytes += static_cast<char>(n >> 10 & 0xFF);
        bytes += static_cast<char>(n >> 2 & 0xFF);
    }
    return bytes;
}

} // namespace core
