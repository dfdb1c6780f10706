/*
 * Cuts the text into characters in one pass and writes them in a second, because the last four can
 * be told only once the count is known. Each character comes out as one star or as its own bytes.
 */
#include "core/SecretMask.h"

#include <vector>

namespace core {

namespace {

//! Length of the valid UTF-8 sequence at text[pos]; 0 when the bytes there are not one.
std::size_t MaskedSequenceLength(std::string_view text, std::size_t pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 could begin only overlong forms, and leads above 0xF4 would pass U+10FFFF, so
    // neither counts as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    if (pos + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80)
            return 0;
    return length;
}

} // namespace

std::string MaskPaymentCode(std::string_view code)
{
    struct TChar
    {
        std::size_t Start;
        std::size_t Length; //!< 0: a byte outside any valid sequence
    };
    std::vector<TChar> chars;
    for (std::size_t pos = 0; pos < code.size();) {
        const std::size_t length = MaskedSequenceLength(code, pos);
        chars.push_back({pos, length});
        pos += length == 0 ? 1 : length;
    }
    std::string out;
    out.reserve(code.size());
    // For "12345678" this is 4, so "5678" stays. With four characters or fewer it equals the
    // count, no index reaches it and all become stars.
    const std::size_t keepFrom = chars.size() > 4 ? chars.size() - 4 : chars.size();
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (i < keepFrom || chars[i].Length == 0)
            out += '*';
        else
            out.append(code.substr(chars[i].Start, chars[i].Length));
    }
    return out;
}

} // namespace core
