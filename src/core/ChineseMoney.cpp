/*
 * Writes money amounts in Chinese capital figures, maps a letter to its index and shortens text by
 * its GBK length. The three functions share no state. An amount becomes a whole number of
 * hundredths, then a digit and unit for each place, and ordered replacements finally reduce the
 * zeros to the customary wording.
 */
#include "core/ChineseMoney.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Gbk.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace core {

namespace {

void ReplaceAll(std::string &text, std::string_view from, std::string_view to)
{
    std::size_t pos = 0;
    // The search resumes after the replacement, so one pass does not collapse long runs: "零零零零"
    // becomes "零零" with the "零零零" step and needs the next one. An empty `from` would never finish.
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

} // namespace

std::string MoneyToChineseCapital(double amount)
{
    // Written as a negation so that NaN is refused too.
    if (!(amount >= 0.0) || amount >= 1e13)
        throw EConvertError(
            Format("'%s' is not a valid amount for capital figures", std::to_string(amount)));
    // The default rounding mode rounds ties to even.
    const long long fen = static_cast<long long>(std::nearbyint(amount * 100.0));
    // Right-aligned in 15 places so that each position lines up with its entry in kUnits; the
    // leading spaces are skipped below.
    char field[32];
    std::snprintf(field, sizeof field, "%15lld", fen);

    static constexpr std::array<std::string_view, 15> kUnits = {
        "万", "仟", "佰", "拾", "亿", "仟", "佰", "拾", "万", "仟", "佰", "拾", "元", "角", "分"};
    static constexpr std::array<std::string_view, 10> kDigits = {
        "零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
    std::string text;
    for (std::size_t i = 0; i < kUnits.size(); ++i) {
        const char c = field[i];
        if (c < '0' || c > '9')
            continue;
        text += kDigits[static_cast<std::size_t>(c - '0')];
        text += kUnits[i];
    }

    // The order matters, and pairs recur because earlier steps create new matches. For 100.00,
    // "壹佰零拾零元" becomes "壹佰零拾元", then "壹佰零元", and only the last step gives "壹佰元".
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kSteps = {{
        {"零元", "元"},
        {"零拾", "零"},
        {"零佰", "零"},
        {"零仟", "零"},
        {"零万", "万"},
        {"零亿", "亿"},
        {"亿万", "亿"},
        {"零零零", "零"},
        {"零零", "零"},
        {"零万", "万"},
        {"零亿", "亿"},
        {"亿万", "亿"},
        {"零元", "元"},
    }};
    for (const auto &[from, to] : kSteps)
        ReplaceAll(text, from, to);
    // 5.00 ends as "伍元整", 5.03 as "伍元零叁分".
    if (text.find("零分") != std::string::npos)
        ReplaceAll(text, "零角", "整");
    else
        ReplaceAll(text, "零角", "零");
    ReplaceAll(text, "零分", "");
    return text;
}

int LetterIndex(std::string_view letter)
{
    // There is no "O", so "N" is 13 and "P" is 14; lower-case letters give -1.
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNPQRSTUVWXYZ";
    if (letter.size() != 1)
        return -1;
    const std::size_t pos = kLetters.find(letter[0]);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

std::string CutTextToWidth(std::string_view text, int width)
{
    const std::string gbk = Utf8ToGbk(text, GbkMode::Lenient);
    // Clamped before the cast below, where -1 would turn into a huge size and let the whole text
    // through.
    if (width < 0)
        width = 0;
    if (static_cast<std::size_t>(width) >= gbk.size())
        return std::string(text);
    std::size_t sum = 0;
    for (unsigned char b : gbk) {
        if (b < 33)
            sum += (b == ' ') ? 1 : 0;
        else if (b <= 126)
            sum += 1;
        else
            sum += 2;
        if (sum >= static_cast<std::size_t>(width))
            break;
    }
    std::size_t n = std::min(sum, gbk.size());
    // Keep whole characters: walk the lead bytes up to n.
    std::size_t end = 0;
    // With n at 3 and two double-byte characters, the first moves end to 2 and the second would
    // reach 4, so the cut falls at 2 and no half character is converted back.
    while (end < n) {
        const std::size_t len = static_cast<unsigned char>(gbk[end]) > 0x80 ? 2 : 1;
        if (end + len > n)
            break;
        end += len;
    }
    return GbkToUtf8(std::string_view(gbk).substr(0, end), GbkMode::Lenient);
}

} // namespace core
