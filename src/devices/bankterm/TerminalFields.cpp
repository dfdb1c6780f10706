#include "devices/bankterm/TerminalFields.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Gbk.h"
#include "core/MoneyRound.h"

#include <cmath>

namespace devices::bankterm {

std::string FenDigits(double yuan)
{
    return std::to_string(core::RoundToInt(std::fabs(yuan) * 100));
}

std::string LibraryText(std::string_view utf8)
{
    return core::Utf8ToGbk(utf8, core::GbkMode::Lenient);
}

std::string TillText(std::string_view gbk)
{
    return core::GbkToUtf8(gbk, core::GbkMode::Lenient);
}

std::string AnswerField(std::string_view gbk, std::size_t from, std::size_t width)
{
    if (from == 0 || gbk.size() < from)
        return {};
    return std::string(core::TrimControl(TillText(gbk.substr(from - 1, width))));
}

std::vector<std::string> AnswerTokens(std::string_view text)
{
    std::vector<std::string> tokens;
    std::size_t at = 0;
    const auto separator = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (at < text.size()) {
        while (at < text.size() && separator(text[at]))
            ++at;
        if (at >= text.size())
            break;
        std::string token;
        if (text[at] == '"') {
            ++at;
            while (at < text.size()) {
                if (text[at] == '"') {
                    if (at + 1 < text.size() && text[at + 1] == '"') {
                        token += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                token += text[at++];
            }
        } else {
            while (at < text.size() && !separator(text[at]))
                token += text[at++];
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::string WithoutTenantCode(std::string_view text, std::string_view bookCode)
{
    return bookCode.size() >= text.size() ? std::string() : std::string(text.substr(bookCode.size()));
}

std::string NotLoadedText(std::string_view payType)
{
    return core::Format("银行卡接口[%s]未加载，请重新进入销售界面后再试", payType);
}

std::int64_t InvokeLoaded(TVendorLibrary &lib, std::string_view entry, std::vector<VendorArg> args)
{
    const VendorResult result = lib.Invoke(entry, std::move(args));
    if (!result)
        throw core::Exception(core::Format("%s的入口%s不可用", lib.File(), entry));
    return *result;
}

} // namespace devices::bankterm
