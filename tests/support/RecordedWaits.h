// A job pool's sleeper for tests: every wait is recorded (in milliseconds) and none is slept,
// so a job's retries run at once and the test checks the waits it would have made.
#pragma once

#include "core/BackgroundJobs.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

namespace testsupport {

class RecordedWaits final : public core::IJobSleeper
{
public:
    bool Sleep(std::chrono::milliseconds delay) override
    {
        std::function<void()> atWait;
        {
            std::lock_guard guard(m_lock);
            m_waits.push_back(delay.count());
            atWait = m_atWait;
        }
        if (atWait)
            atWait();
        return true;
    }
    //! What happens in the world while a job waits (the network going down between two
    //! attempts): run at every wait after it is recorded; empty for nothing.
    void AtEveryWait(std::function<void()> happens)
    {
        std::lock_guard guard(m_lock);
        m_atWait = std::move(happens);
    }
    std::vector<long> Waits() const
    {
        std::lock_guard guard(m_lock);
        return m_waits;
    }

private:
    mutable std::mutex m_lock;
    std::vector<long> m_waits;
    std::function<void()> m_atWait;
};

} // namespace testsupport
