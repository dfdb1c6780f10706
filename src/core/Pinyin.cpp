/*
 * Splits UTF-8 text into characters and decides on each one by itself. Initials are found from the
 * character's GBK bytes: first in a table of code ranges, then in a map built once from the
 * rare-character lists; a two-byte character found in neither is kept as it is. The three
 * stripping functions share one filter and differ in the test that says which characters to drop.
 */
#include "core/Pinyin.h"

#include "core/Gbk.h"
#include "core/PinyinData.h"

#include <array>
#include <unordered_map>
#include <vector>

namespace core {

namespace {

// The byte length of the UTF-8 character that starts with `lead` (1 for a stray byte).
std::size_t CharLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

std::vector<std::string_view> SplitCharacters(std::string_view text)
{
    std::vector<std::string_view> chars;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = CharLength(static_cast<unsigned char>(text[i]));
        // A lead byte near the end may announce more bytes than are left. The piece is cut to what
        // remains, so i ends exactly at text.size().
        if (i + n > text.size())
            n = text.size() - i;
        chars.push_back(text.substr(i, n));
        i += n;
    }
    return chars;
}

// The GBK bytes of one character; "?" when GBK cannot hold it.
std::string ToGbk(std::string_view ch)
{
    // A failed conversion and an empty result both end as "?", so callers need no error path of
    // their own.
    try {
        std::string gbk = Utf8ToGbk(ch, GbkMode::Strict);
        return gbk.empty() ? std::string("?") : gbk;
    } catch (...) {
        return "?";
    }
}

constexpr std::array<std::string_view, 13> kPunctuation = {
    "*", "(", ")", "（", "）", "/", "\\", "[", "]", "【", "，", "。", "？"};
constexpr std::array<std::string_view, 11> kSymbols = {
    "&", "！", "@", "%", "#", "；", "“", "《", "》", "<", ">"};

bool IsPunctuation(std::string_view ch)
{
    for (std::string_view p : kPunctuation)
        if (ch == p)
            return true;
    return false;
}

bool IsSymbol(std::string_view ch)
{
    if (IsPunctuation(ch))
        return true;
    for (std::string_view s : kSymbols)
        if (ch == s)
            return true;
    return false;
}

// Characters that GBK cannot hold come out as "?", as everywhere in these functions.
template <typename Drop>
std::string Filter(std::string_view text, Drop drop)
{
    std::string out;
    for (std::string_view ch : SplitCharacters(text)) {
        if (drop(ch))
            continue;
        // A real "?" also has the GBK form "?", so the source is compared too: what differs from
        // it was lost in conversion. Other characters are copied in their UTF-8 bytes, not their
        // GBK ones.
        if (ToGbk(ch) == "?" && ch != "?")
            out += '?';
        else
            out += ch;
    }
    return out;
}

// Both ends belong to the range. A code is the first GBK byte times 256 plus the second.
struct TRange
{
    int From;
    int To;
    char Letter;
};

// The GB2312 level-1 characters stand in pinyin order, so a code range gives the initial.
constexpr std::array<TRange, 23> kRanges = {{
    {45217, 45252, 'A'}, {45253, 45760, 'B'}, {45761, 46317, 'C'}, {46318, 46825, 'D'},
    {46826, 47009, 'E'}, {47010, 47296, 'F'}, {47297, 47613, 'G'}, {47614, 48118, 'H'},
    {48119, 49061, 'J'}, {49062, 49323, 'K'}, {49324, 49895, 'L'}, {49896, 50370, 'M'},
    {50371, 50613, 'N'}, {50614, 50621, 'O'}, {50622, 50905, 'P'}, {50906, 51386, 'Q'},
    {51387, 51445, 'R'}, {51446, 52217, 'S'}, {52218, 52697, 'T'}, {52698, 52979, 'W'},
    {52980, 53688, 'X'}, {53689, 54480, 'Y'}, {54481, 55289, 'Z'},
}};

// Character -> the letter of the first list (in alphabetical order) that holds it.
const std::unordered_map<std::string, char> &RareInitials()
{
    // Built at the first call; C++ lets one thread initialise a static local while others wait,
    // and later calls just read it. emplace leaves an existing key alone, which is what gives the
    // earlier list precedence.
    static const std::unordered_map<std::string, char> map = [] {
        std::unordered_map<std::string, char> m;
        for (int i = 0; i < pinyindata::kRareInitialListCount; ++i) {
            const auto &list = pinyindata::kRareInitialLists[i];
            for (std::string_view ch : SplitCharacters(list.Characters))
                m.emplace(std::string(ch), list.Letter);
        }
        return m;
    }();
    return map;
}

} // namespace

std::string GetPinyinInitials(std::string_view text)
{
    std::string out;
    for (std::string_view ch : SplitCharacters(text)) {
        if (IsPunctuation(ch))
            continue;
        const std::string gbk = ToGbk(ch);
        // One byte means ASCII or the "?" of a character GBK cannot hold, so such a character
        // shows up as "?" in the initials.
        if (gbk.size() == 1) {
            char c = gbk[0];
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            out += c;
            continue;
        }
        if (gbk.size() == 2) {
            // The casts matter where char is signed: GBK lead bytes are above 0x7F and would count
            // as negative. For 可 (0xBF 0xC9) the code is 191 * 256 + 201 = 49097, which falls in
            // 49062 to 49323 and gives K.
            const int code =
                static_cast<unsigned char>(gbk[0]) * 256 + static_cast<unsigned char>(gbk[1]);
            bool found = false;
            for (const TRange &r : kRanges) {
                if (code >= r.From && code <= r.To) {
                    out += r.Letter;
                    found = true;
                    break;
                }
            }
            if (found)
                continue;
            const auto &rare = RareInitials();
            if (auto it = rare.find(std::string(ch)); it != rare.end()) {
                out += it->second;
                continue;
            }
        }
        // Reached by two-byte characters without a known initial, such as "！", and by forms longer
        // than two bytes.
        out += ch;
    }
    return out;
}

std::string StripPunctuation(std::string_view text)
{
    return Filter(text, IsPunctuation);
}

std::string StripSymbols(std::string_view text)
{
    return Filter(text, IsSymbol);
}

std::string StripCapitalLetters(std::string_view text)
{
    return Filter(
        text, [](std::string_view ch) { return ch.size() == 1 && ch[0] >= 'A' && ch[0] <= 'Z'; });
}

} // namespace core
