/*
 * Runs the state behind a numeric keypad, from the first text shown to the amount handed back.
 * Touch keys and typed characters both end in TypeChar, which edits the text without judging it as
 * a number. Only Ok parses the text, so the owner polls State and reads Value once it is no longer
 * Open.
 */
#include "checkout/otherinout/SpecialNumberPadModel.h"

#include "core/Codec.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace checkout {

namespace {

// The position is the key index, so the order must match kPadBackspaceKey, kPadCancelKey and
// kPadOkKey; PressKey types the first character of the other captions.
constexpr std::array<const char *, kPadKeyCount> kPadKeys = {
    "7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ".", "Backspace", "取消", "确定", "-"};

bool AcceptedChar(char key)
{
    return (key >= '0' && key <= '9') || key == '-' || key == '.';
}

//! The whole text as a number; nothing for "1-2", "", "-" and the like.
bool ParseNumber(const std::string &text, double &value)
{
    if (text.empty())
        return false;
    const char *begin = text.data();
    const char *end = begin + text.size();
    double parsed = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    // from_chars stops at the first character that does not fit: "1-2" yields 1 with "-" left
    // over, so it is refused and `value` stays untouched.
    if (ec != std::errc() || ptr != end)
        return false;
    value = parsed;
    return true;
}

} // namespace

std::string GeneralNumberText(double value)
{
    // Fifteen digits hide binary rounding: 0.1 + 0.2 shows as "0.3".
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

SpecialNumberPadModel::SpecialNumberPadModel(core::IScheduler &scheduler, double value, bool shortcutsEnabled)
    : m_scheduler(scheduler)
    , m_value(value)
    , m_shortcuts(shortcutsEnabled)
    , m_text(GeneralNumberText(value))
{}

SpecialNumberPadModel::~SpecialNumberPadModel()
{
    // The pending callback holds `this`, so it must not outlive the model.
    if (m_timer)
        m_scheduler.Cancel(m_timer);
}

std::string SpecialNumberPadModel::KeyText(int index) const
{
    if (index < 0 || index >= kPadKeyCount)
        return {};
    if (m_shortcuts && index == kPadOkKey)
        return "确定(Enter)";
    if (m_shortcuts && index == kPadCancelKey)
        return "取消(ESC)";
    return kPadKeys[static_cast<std::size_t>(index)];
}

void SpecialNumberPadModel::Shown()
{
    if (m_keysEnabled || m_timer)
        return;
    m_timer = m_scheduler.After(std::chrono::milliseconds(kPadEnableDelayMs), [this] {
        // Zero marks the timer as fired, so the destructor does not cancel it.
        m_timer = 0;
        m_keysEnabled = true;
    });
}

bool SpecialNumberPadModel::TypeChar(char key)
{
    if (key == '\r') {
        Ok();
        return true;
    }
    if (key == '\b') {
        if (!m_text.empty())
            m_text.pop_back();
        return true;
    }
    if (!AcceptedChar(key))
        return false;
    m_text.push_back(key);
    return true;
}

void SpecialNumberPadModel::PressKey(int index)
{
    // The delay holds back touch keys only; TypeChar works at once.
    if (!m_keysEnabled || index < 0 || index >= kPadKeyCount)
        return;
    if (index == kPadOkKey)
        Ok();
    else if (index == kPadCancelKey)
        Cancel();
    else if (index == kPadBackspaceKey)
        TypeChar('\b');
    else
        TypeChar(kPadKeys[static_cast<std::size_t>(index)][0]);
}

void SpecialNumberPadModel::Ok()
{
    const std::string text(core::TrimControl(m_text));
    if (text.empty())
        return;
    ParseNumber(text, m_value);
    m_result = Result::Ok;
}

} // namespace checkout
