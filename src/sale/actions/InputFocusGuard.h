// The keyboard focus back to the sale screen's input box on every way out of an action.
#pragma once

namespace sale {

template <class TScreen>
class TInputFocusGuard
{
public:
    explicit TInputFocusGuard(TScreen &screen) : m_screen(screen) {}
    ~TInputFocusGuard() { m_screen.FocusInput(); }
    TInputFocusGuard(const TInputFocusGuard &) = delete;
    TInputFocusGuard &operator=(const TInputFocusGuard &) = delete;

private:
    TScreen &m_screen;
};

} // namespace sale
