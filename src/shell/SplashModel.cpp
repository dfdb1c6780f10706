#include "shell/SplashModel.h"

#include <cmath>
#include <cstdio>

namespace shell {

namespace {

constexpr const char *kHotlinePrefix = "客服热线：";

} // namespace

std::string SplashPercentText(int position, int range)
{
    const double share = static_cast<double>(position) * 100.0 / (range > 0 ? range : 100);
    // nearbyint rounds halves to even in the default rounding mode.
    const long percent = std::lrint(std::nearbyint(share));
    char text[32];
    std::snprintf(text, sizeof text, "%-3ld%%", percent);
    return text;
}

std::optional<std::filesystem::path> FindSplashPicture(const std::filesystem::path &programDir)
{
    for (const char *name : {"LOGO/Splash.PNG", "LOGO/Splash.JPG", "LOGO/Splash.JPEG"}) {
        std::error_code ec;
        const std::filesystem::path candidate = programDir / name;
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate;
    }
    return std::nullopt;
}

TSplashModel::TSplashModel(std::filesystem::path programDir)
    : m_programDir(std::move(programDir))
{}

void TSplashModel::Show(const std::string &title, int range, const std::string &hotline)
{
    m_shown = true;
    m_title = title;
    m_status = title;
    m_range = range > 0 ? range : 100;
    m_picture = FindSplashPicture(m_programDir);
    m_hotlineLine = kHotlinePrefix + hotline;
}

void TSplashModel::SetStatus(const std::string &text, const std::string &hotline)
{
    if (!m_shown)
        return;
    m_status = text;
    if (m_hotlineLine.find(hotline) == std::string::npos)
        m_hotlineLine = kHotlinePrefix + hotline;
}

void TSplashModel::SetPosition(int position)
{
    if (!m_shown)
        return;
    m_position = position;
    m_percentText = SplashPercentText(position, m_range);
}

} // namespace shell
