/*
 * Compares the endpoints in the local files with the published server set and turns the outcome
 * into text lines. Check does the work in a fixed order: clear the list, fetch the set, load the
 * configuration, then append one group per endpoint. If the set or the configuration cannot be
 * read, a single line replaces the report. Text joins whatever the last Check left in the list,
 * and gives an empty string before the first one.
 */
#include "settings/selfcheck/ServiceDeskModel.h"

#include "config/Config.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/IniFile.h"

#include <algorithm>
#include <system_error>

namespace settings::selfcheck {

namespace {

constexpr const char *kIndent = "       "; // seven blanks before every expected and found value

// Changes A to Z alone, whatever the locale, so the bytes of multi-byte characters pass through
// untouched.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

} // namespace

// Case is ignored in the alias lookup but not in the first comparison. Aliases are not chained:
// with the pairs (p, q) and (q, r), p and r do not match.
bool IsSameServerAddress(const std::string &a, const std::string &b, const TServerAliases &aliases)
{
    if (a == b)
        return true;
    const std::string la = Lower(a);
    const std::string lb = Lower(b);
    for (const auto &[first, second] : aliases) {
        const std::string x = Lower(first);
        const std::string y = Lower(second);
        if ((la == x && lb == y) || (la == y && lb == x))
            return true;
    }
    return false;
}

TServiceDeskModel::TServiceDeskModel(TServiceDeskEnvironment environment)
    : m_env(std::move(environment))
{}

// The returned reference is to the member list, so the next Check overwrites what the caller sees.
const std::vector<std::string> &TServiceDeskModel::Check()
{
    m_lines.clear();
    std::unique_ptr<services::json::TSystemBookProxy> set;
    // An unset reader, an exception, a null result and an empty id all lead to the same failure
    // line below.
    try {
        if (m_env.ReadServerSet)
            set = m_env.ReadServerSet();
    } catch (const std::exception &) {
        set.reset();
    }
    if (!set || set->bookProxyId.empty()) {
        m_lines.push_back("读取云端系统配置失败！");
        return m_lines;
    }

    config::TConfig config(m_env.ProgramDir / "Config.xml");
    std::error_code ec;
    // Without the file, the comparison goes on with the values a new TConfig holds. The error_code
    // overload keeps the existence test itself from throwing.
    if (std::filesystem::exists(config.FileName(), ec)) {
        try {
            config.LoadFromFile(config.FileName());
        } catch (const core::Exception &e) {
            m_lines.push_back(e.Text());
            return m_lines;
        }
    }
    const config::TClientBizServer &own = config.ClientBizServer;
    auto add = [this](std::string line) { m_lines.push_back(std::move(line)); };
    // A pass adds two lines, the heading and a blank; a failure adds four, with the expected and
    // the found value between them. The blank also follows the last group, so a full report ends
    // in a line break.
    auto group = [&](bool passed,
                     const std::string &pass,
                     const std::string &fail,
                     const std::string &expected,
                     const std::string &found) {
        if (passed) {
            add(pass);
        } else {
            add(fail);
            add(kIndent + std::string("正确：") + expected);
            add(kIndent + std::string("错误：") + found);
        }
        add("");
    };

    add(core::Format("归属服务器名称：%s", set->bookProxyName));
    add("");
    const std::string business = core::Format("http://%s:30000/Bin", set->bookProxyRemoteServer);
    // The one group that accepts aliases; the next three compare exactly.
    group(IsSameServerAddress(own.TargetUrl, business, m_env.ServerAliases),
          "【通过】校验服务器地址",
          "【不通过】校验服务器端口",
          business,
          own.TargetUrl);
    group(own.PayPort == set->bookProxyPosPort,
          "【通过】校验服务器支付端口",
          "【不通过】校验服务器支付端口",
          std::to_string(set->bookProxyPosPort),
          std::to_string(own.PayPort));
    group(own.SynchIP == set->bookProxySynchRemoteServer,
          "【通过】校验同步服务器",
          "【不通过】校验同步服务器",
          set->bookProxySynchRemoteServer,
          own.SynchIP);
    group(own.AllInPayIP == set->bookProxyCardRemoteServer,
          "【通过】校验会员卡服务器",
          "【不通过】校验会员卡服务器",
          set->bookProxyCardRemoteServer,
          own.AllInPayIP);
    const core::TIniFile updates(m_env.ProgramDir / "AutoUpdateClient.ini");
    const std::string targetUrl = updates.ReadString("Channel", "TargetURL");
    const std::string expected =
        core::Format("http://%s:%d/Bin", set->bookProxyUpdateServer, set->bookProxyUpdatePortStart);
    // Both sides are lower-cased, so a difference in letter case alone still passes here.
    group(Lower(targetUrl) == Lower(expected),
          "【通过】自动更新路径",
          "【不通过】自动更新路径",
          expected,
          targetUrl);
    return m_lines;
}

std::string TServiceDeskModel::Text() const
{
    std::string text;
    // The break goes before each line but the first: the lines "a" and "" give "a" and one line
    // break.
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            text += "\n";
        text += m_lines[i];
    }
    return text;
}

} // namespace settings::selfcheck
