#include "core/TextUtils.h"

#include "core/Format.h"
#include "core/Gbk.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

namespace core {

namespace {

constexpr std::array<std::string_view, 10> kItemTypes = {"标准",
                                                         "含多特性",
                                                         "标识码",
                                                         "组合商品",
                                                         "非库存商品",
                                                         "制单组合",
                                                         "制单拆分",
                                                         "自定义组合",
                                                         "成分商品",
                                                         "分级商品"};

constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kReports = {{
    {"POS单据报表", "销售单"},
    {"POS商品标签格式", "标签"},
    {"POS客户订单报表", "POS客户订单报表"},
    {"电子钱包存款报表", "卡储值"},
    {"电子钱包消费报表", "卡消费"},
    {"积分兑换报表", "积分兑换"},
    {"零售交班报表", "交班单"},
    {"换卡报表", "换卡报表"},
    {"其他收支报表", "其他收支"},
    {"POS盘点单报表", "盘点单"},
    {"POS报损单报表", "报损单"},
    {"调出单报表", "调出单"},
    {"批发销售单报表", "批发销售单"},
    {"优享会员发卡报表", "优享会员发卡报表"},
    {"加工入库单报表", "加工入库单报表"},
    {"优享会员续卡报表", "会员续费"},
    {"优享会员退款报表", "会员退款"},
    {"营业日统计报表", "交班汇总单"},
    {"OMS订单", "在线订单"},
}};

// Pads or cuts on the GBK bytes; a cut never splits a Chinese character.
std::string PadRight(std::string_view text, int length, char fill)
{
    if (length < 0)
        length = 0;
    std::string bytes = Utf8ToGbk(text, GbkMode::Lenient);
    const auto want = static_cast<std::size_t>(length);
    if (bytes.size() < want) {
        bytes.append(want - bytes.size(), fill);
    } else if (bytes.size() > want) {
        std::size_t cut = 0;
        while (cut < bytes.size()) {
            const std::size_t step = static_cast<unsigned char>(bytes[cut]) >= 0x81 ? 2 : 1;
            if (cut + step > want)
                break;
            cut += step;
        }
        bytes.resize(cut);
    }
    return GbkToUtf8(bytes, GbkMode::Lenient);
}

} // namespace

bool IsPhoneNumber(std::string_view text)
{
    const std::size_t n = text.size();
    if (n != 7 && n != 8 && n != 11 && n != 12)
        return false;
    std::int64_t value = 0;
    const char *begin = text.data();
    if (*begin == '+')
        ++begin;
    const auto [end, ec] = std::from_chars(begin, text.data() + n, value);
    return ec == std::errc() && end == text.data() + n;
}

bool IsMobileNumber(std::string_view text)
{
    return text.size() == 11 && (text.starts_with("1") || text.starts_with("853"));
}

std::string PadLeftZeros(std::string_view text, int length)
{
    const auto width = static_cast<int>(GbkWidth(text));
    if (width >= length)
        return std::string(text);
    return std::string(static_cast<std::size_t>(length - width), '0') + std::string(text);
}

std::string PadRightZeros(std::string_view text, int length)
{
    return PadRight(text, length, '0');
}

std::string PadRightSpaces(std::string_view text, int length)
{
    return PadRight(text, length, ' ');
}

int ItemTypeCode(std::string_view name)
{
    for (std::size_t i = 0; i < kItemTypes.size(); ++i) {
        if (kItemTypes[i] == name)
            return static_cast<int>(i) + 1;
    }
    return 1;
}

std::string ItemTypeName(int code)
{
    if (code < 1 || code > static_cast<int>(kItemTypes.size()))
        return std::string(kItemTypes[0]);
    return std::string(kItemTypes[static_cast<std::size_t>(code - 1)]);
}

std::string ReportDisplayName(std::string_view templateName)
{
    for (const auto &[tmpl, display] : kReports) {
        if (tmpl == templateName)
            return std::string(display);
    }
    return std::string(templateName);
}

std::string ReportTemplateName(std::string_view displayName)
{
    for (const auto &[tmpl, display] : kReports) {
        if (display == displayName)
            return std::string(tmpl);
    }
    return std::string(displayName);
}

std::string ColoredHtmlText(std::string_view text, std::string_view colour)
{
    return Format("<font color=\"%s\">%s</font>", std::string(colour), std::string(text));
}

std::string StripNameSymbols(std::string_view text)
{
    static constexpr std::string_view kSymbols[] = {
        "*", "(", ")", "（", "）", "/", "\\", "[", "]", "【", "，", "。", "？",
        "&", "！", "@", "%", "#", "；", "“", "《", "》", "<", ">"};
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        bool dropped = false;
        for (std::string_view symbol : kSymbols) {
            if (text.substr(at, symbol.size()) == symbol) {
                at += symbol.size();
                dropped = true;
                break;
            }
        }
        if (!dropped)
            out.push_back(text[at++]);
    }
    return out;
}

std::string DropCapitalLetters(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c < 'A' || c > 'Z')
            out.push_back(c);
    }
    return out;
}

std::string FileNameWithoutExt(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return std::string(name);
}

std::string LastDotPart(std::string_view text)
{
    const std::size_t pos = text.find_last_of(". ");
    return std::string(pos == std::string_view::npos ? text : text.substr(pos + 1));
}

std::string TextBeforeFirstDot(std::string_view text)
{
    const std::size_t pos = text.find('.');
    return pos == std::string_view::npos ? std::string() : std::string(text.substr(0, pos));
}

} // namespace core
