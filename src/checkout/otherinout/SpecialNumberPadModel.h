// The amount pad ("请输入"): a right-aligned text box and a touch keyboard of 15 keys, whose
// keys stay dead for the first 200 ms after the pad shows (a touch that opened the pad must
// not also type on it). The box takes digits, "-", "." and backspace; OK needs a text, and a
// text that is no number leaves the amount as it was while still answering OK.
#pragma once

#include "core/prompt/IScheduler.h"

#include <array>
#include <functional>
#include <string>

namespace checkout {

inline constexpr int kPadKeyCount = 15;
inline constexpr int kPadBackspaceKey = 11;
inline constexpr int kPadCancelKey = 12;
inline constexpr int kPadOkKey = 13;
inline constexpr int kPadEnableDelayMs = 200;

class SpecialNumberPadModel
{
public:
    enum class Result { Open, Ok, Cancel };

    //! `value` is the amount shown first and the one OK changes.
    SpecialNumberPadModel(core::IScheduler &scheduler, double value, bool shortcutsEnabled);
    ~SpecialNumberPadModel();
    SpecialNumberPadModel(const SpecialNumberPadModel &) = delete;
    SpecialNumberPadModel &operator=(const SpecialNumberPadModel &) = delete;

    static const char *Caption() { return "请输入"; }
    static const char *UnitText() { return "元"; }
    //! The key captions by index: 7 8 9 4 5 6 1 2 3 0 . Backspace 取消 确定 -.
    std::string KeyText(int index) const;

    //! The pad is shown: the keyboard comes alive once, 200 ms later.
    void Shown();
    bool KeyboardEnabled() const { return m_keysEnabled; }

    const std::string &Text() const { return m_text; }
    //! The box's text as the cashier edits it directly (a paste, a selection replaced).
    void SetText(std::string text) { m_text = std::move(text); }
    //! A key typed into the box: digits, "-", "." appended, '\b' removes the last character,
    //! '\r' runs OK; any other key is dropped. False when the key was dropped.
    bool TypeChar(char key);
    //! A touch key by index; nothing while the keyboard is disabled.
    void PressKey(int index);

    //! Closes with OK when the trimmed text is not empty; the value then takes the number
    //! when the text is one.
    void Ok();
    void Cancel() { m_result = Result::Cancel; }

    Result State() const { return m_result; }
    double Value() const { return m_value; }

private:
    core::IScheduler &m_scheduler;
    double m_value;
    bool m_shortcuts;
    std::string m_text;
    bool m_keysEnabled = false;
    core::IScheduler::TimerId m_timer = 0;
    Result m_result = Result::Open;
};

//! The amount in general number format, up to 15 significant digits ("12.5", "-3", "0.1").
std::string GeneralNumberText(double value);

} // namespace checkout
