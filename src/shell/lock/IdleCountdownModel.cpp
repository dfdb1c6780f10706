/*
 * Holds the countdown overlay's state and calls Changed after Show and Hide, so the view redraws
 * from the fields it reads back.
 */
#include "shell/lock/IdleCountdownModel.h"

#include <utility>

namespace shell::lock {

TIdleCountdownModel::TIdleCountdownModel(std::function<bool()> screenSaverOn)
    : m_screenSaverOn(std::move(screenSaverOn))
{
}

void TIdleCountdownModel::Notify()
{
    if (Changed)
        Changed();
}

void TIdleCountdownModel::Show(const std::string &text)
{
    m_text = text;
    if (!m_showing) {
        // Cleared only when going from hidden to shown, so a Poll that changes the number keeps an
        // earlier touch.
        m_touched = false;
        m_showing = true;
        m_topMost = m_screenSaverOn && m_screenSaverOn();
    }
    Notify();
}

bool TIdleCountdownModel::Poll(const std::string &text)
{
    Show(text);
    return m_touched;
}

void TIdleCountdownModel::Hide()
{
    if (m_topMost) {
        m_topMost = false;
        Notify();
    }
    if (!m_showing)
        return;
    m_showing = false;
    Notify();
}

void TIdleCountdownModel::Touch()
{
    if (m_showing)
        m_touched = true;
}

} // namespace shell::lock
