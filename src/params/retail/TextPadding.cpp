/*
 * Pads and cuts texts to fixed column widths and splits packed setting texts. FittingHead
 * measures: it returns the part that fits and its width, and PadRight and PadLeft fill the
 * difference. PadZerosLeft goes its own way, since it must not cut. The splitters can search UTF-8
 * byte by byte because ASCII delimiters never occur inside a multi-byte character.
 */
#include "params/retail/TextPadding.h"

#include "core/Gbk.h"

#include <algorithm>

namespace params {

namespace {

//! The longest head of the text whose GBK width is at most `width`, and that width. The text
//! is judged by its GBK bytes (a lead byte from 0x81 starts a two-byte character).
std::string FittingHead(std::string_view text, std::size_t width, std::size_t &used)
{
    // For ASCII a byte is a column, so no conversion is needed.
    if (core::IsAscii(text)) {
        used = std::min(text.size(), width);
        return std::string(text.substr(0, used));
    }
    const std::string gbk = core::Utf8ToGbk(text, core::GbkMode::Lenient);
    std::size_t at = 0;
    while (at < gbk.size()) {
        // A lead byte with nothing after it counts as one column, which keeps the step inside the
        // string.
        const bool wide = static_cast<unsigned char>(gbk[at]) >= 0x81 && at + 1 < gbk.size();
        const std::size_t length = wide ? 2 : 1;
        // With three two-byte characters and width 5, at goes 0, 2, 4 and stops, since 4 + 2
        // exceeds 5. used is then 4 and the padding adds one fill character.
        if (at + length > width)
            break;
        at += length;
    }
    used = at;
    // When everything fits, the original text is returned, which spares it a lenient round trip
    // that could alter characters GBK lacks.
    if (at == gbk.size())
        return std::string(text);
    return core::GbkToUtf8(std::string_view(gbk).substr(0, at), core::GbkMode::Lenient);
}

std::string PadRight(std::string_view text, std::size_t width, char fill)
{
    std::size_t used = 0;
    std::string result = FittingHead(text, width, used);
    // used never exceeds width, so this unsigned subtraction cannot wrap; PadLeft relies on the
    // same.
    result.append(width - used, fill);
    return result;
}

std::string PadLeft(std::string_view text, std::size_t width, char fill)
{
    std::size_t used = 0;
    const std::string head = FittingHead(text, width, used);
    std::string result(width - used, fill);
    result.append(head);
    return result;
}

} // namespace

std::string PadTextRight(std::string_view text, std::size_t width)
{
    return PadRight(text, width, ' ');
}

std::string PadTextLeft(std::string_view text, std::size_t width)
{
    return PadLeft(text, width, ' ');
}

std::string PadZerosRight(std::string_view text, std::size_t width)
{
    return PadRight(text, width, '0');
}

std::string PadZerosLeft(std::string_view text, std::size_t width)
{
    const std::size_t used = core::GbkWidth(text);
    // Returning here also keeps width - used from wrapping. "7" at width 3 gives "007", while
    // "1234" stays whole, as a cut would change the number.
    if (used >= width)
        return std::string(text);
    return std::string(width - used, '0') + std::string(text);
}

TSemicolonParts SplitAtSemicolon(std::string_view text)
{
    const std::size_t at = text.find(';');
    if (at == std::string_view::npos)
        return {std::string(), std::string(text)};
    // Only the first semicolon splits: "a;b;c" gives "a" and "b;c".
    return {std::string(text.substr(0, at)), std::string(text.substr(at + 1))};
}

std::string ExtractBracketText(std::string_view text)
{
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos)
        return {};
    const std::size_t open = text.find('[');
    if (open == std::string_view::npos)
        return std::string(text.substr(0, close));
    if (close < open)
        return {};
    // close is greater than open here, so the length is at least 0: "[12]" has open 0 and close 3
    // and gives two characters, "[]" gives none.
    return std::string(text.substr(open + 1, close - open - 1));
}

} // namespace params
