// The keys the touch dialogs react to, without Qt: the views map their key events to these and
// let the dialog models decide. Also the small look rules every dialog shares.
#pragma once

#include <string>

namespace core {

enum class PromptKey { Enter, Escape, F2, F12, CtrlA, Other };

//! Screens wider than this many pixels show dialog texts in size 14.
inline constexpr int kWideScreenWidth = 1100;
inline constexpr int kWideScreenFontSize = 14;

//! The font size of a dialog's message on a screen `screenWidth` pixels wide.
inline int DialogFontSize(int screenWidth, int designSize)
{
    return screenWidth > kWideScreenWidth ? kWideScreenFontSize : designSize;
}

//! A touch key's caption: with the shortcut option on it carries its key, "确定(Enter)".
inline std::string
KeyCaption(const std::string &caption, const std::string &key, bool shortcutsShown)
{
    if (!shortcutsShown || key.empty())
        return caption;
    return caption + "(" + key + ")";
}

} // namespace core
