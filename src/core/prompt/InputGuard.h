// The one timing guard of the touch dialogs: a dialog starts it when it shows and asks it
// whether its delay has passed (OK after 500 ms, keypads after 100 or 200 ms, automatic close
// after 1 or 5 seconds). It reads an injected clock, so tests move time instead of waiting.
#pragma once

#include "core/TDateTime.h"

#include <cstdint>

namespace core {

class InputGuard
{
public:
    //! A guard of `delayMs` over `clock`, which must outlive it. Not started: Passed() is false.
    InputGuard(const IClock &clock, std::int64_t delayMs) noexcept
        : m_clock(&clock)
        , m_delayMs(delayMs)
    {}

    //! Starts (or restarts) the delay from now.
    void Start()
    {
        m_start = m_clock->Now();
        m_started = true;
    }
    void Stop() noexcept { m_started = false; }
    bool Started() const noexcept { return m_started; }
    std::int64_t DelayMs() const noexcept { return m_delayMs; }

    //! True once started and at least the delay has gone by. A clock set back before the start
    //! does not open the guard.
    bool Passed() const
    {
        if (!m_started)
            return false;
        const TDateTime now = m_clock->Now();
        if (now < m_start)
            return false;
        return MillisecondsBetween(now, m_start) >= m_delayMs;
    }

private:
    const IClock *m_clock;
    std::int64_t m_delayMs;
    TDateTime m_start;
    bool m_started = false;
};

} // namespace core
