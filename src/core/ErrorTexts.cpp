/*
 * Classifies texts by looking for fixed fragments or comparing them with fixed names, and rewords
 * two database errors. The fragment tests all rest on Has, with HasAny running it over a table
 * until one part matches. Nothing is parsed, so a fragment counts wherever it stands in the text.
 * No state is kept apart from constant tables.
 */
#include "core/ErrorTexts.h"

#include <array>

namespace core {

namespace {

bool Has(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

template <std::size_t N>
bool HasAny(std::string_view text, const std::array<std::string_view, N> &parts)
{
    for (std::string_view p : parts)
        if (Has(text, p))
            return true;
    return false;
}

} // namespace

std::string TranslateDbErrorText(const std::string &text)
{
    // Tested first, so a text holding both messages gets this reply, without the original wording.
    if (Has(text, "There is no active transaction"))
        return "数据库存在异常，发生错误，请尝试重启应用!";
    if (Has(text, "Transaction is not active"))
        return "数据库存在异常，发生错误，请尝试重启应用 !" + text;
    return text;
}

bool IsTokenInvalidError(std::string_view text)
{
    // Both parts are required but need not be adjacent, so "HTTP/1.1 406" matches while "406"
    // alone does not.
    if (Has(text, "HTTP") && Has(text, "406"))
        return true;
    static constexpr std::array<std::string_view, 3> kTexts = {
        "POS机不存在", "token已过期", "无效的Pos端用户令牌，请重新登录"};
    return HasAny(text, kTexts);
}

const std::array<std::string_view, 12> &OnlinePaymentTypeNames()
{
    // Static storage keeps the returned reference valid after the call; the array size is also
    // part of the return type, so adding a name means changing both.
    static constexpr std::array<std::string_view, 12> kNames = {"支付宝",
                                                                "微信支付",
                                                                "大众闪惠",
                                                                "云闪付",
                                                                "移动和包支付",
                                                                "线上结算",
                                                                "翼支付",
                                                                "微信刷脸支付",
                                                                "掌上生活",
                                                                "数字人民币",
                                                                "建行龙支付",
                                                                "银联一码付"};
    return kNames;
}

bool IsOnlinePaymentType(std::string_view name)
{
    // The whole name must be equal: "微信" alone does not match "微信支付".
    for (std::string_view n : OnlinePaymentTypeNames())
        if (name == n)
            return true;
    return false;
}

bool IsHtmlText(std::string_view text)
{
    static constexpr std::array<std::string_view, 6> kTags = {
        "<br>", "</td>", "</span>", "</div>", "<img src=", "<p>"};
    return HasAny(text, kTags);
}

bool HasInlineImage(std::string_view text)
{
    // An image tag that merely points to an address is not enough; the embedded data prefix must
    // occur too.
    return Has(text, "<img src=") && Has(text, "data:image/");
}

} // namespace core
