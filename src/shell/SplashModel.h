// What the start-up splash shows, apart from its window: the title, the status line, the
// progress with its percent text, the hotline line and which picture to show. The view only
// draws this; tests read it without a window.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace shell {

class TSplashModel
{
public:
    //! The hotline is read on every status change (it changes during start-up).
    explicit TSplashModel(std::filesystem::path programDir);

    //! Starts a showing: title, range and the picture found now.
    void Show(const std::string &title, int range, const std::string &hotline);
    //! The status line; renews the hotline line when it no longer names the hotline.
    void SetStatus(const std::string &text, const std::string &hotline);
    void SetPosition(int position);
    void Hide() { m_shown = false; }

    bool Shown() const { return m_shown; }
    const std::string &Title() const { return m_title; }
    const std::string &Status() const { return m_status; }
    int Position() const { return m_position; }
    int Range() const { return m_range; }
    //! "%-3d%%" of the position as a share of the range, halves rounded to even; four blanks
    //! before the first position.
    const std::string &PercentText() const { return m_percentText; }
    //! "客服热线：" and the hotline.
    const std::string &HotlineLine() const { return m_hotlineLine; }
    //! LOGO/Splash.PNG, .JPG or .JPEG of the program folder, the first that exists; none: the
    //! built-in picture.
    const std::optional<std::filesystem::path> &Picture() const { return m_picture; }

    static constexpr const char *kWaitText = "请稍候...";
    static constexpr const char *kProductName = "Pellow零售商业管理系统";

private:
    std::filesystem::path m_programDir;
    bool m_shown = false;
    std::string m_title;
    std::string m_status;
    int m_range = 100;
    int m_position = 0;
    std::string m_percentText = "    ";
    std::string m_hotlineLine;
    std::optional<std::filesystem::path> m_picture;
};

//! "%-3d%%" of position / range × 100, halves to even; a range of 0 counts as 100.
std::string SplashPercentText(int position, int range);
//! The first of LOGO/Splash.PNG, .JPG, .JPEG that exists in the folder.
std::optional<std::filesystem::path> FindSplashPicture(const std::filesystem::path &programDir);

} // namespace shell
