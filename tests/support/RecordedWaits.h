// A job pool's sleeper for tests: every wait is recorded (in milliseconds) and none is slept,
// so a job's retries run at once and the test checks the waits it would have made.
#pragma once

#include "core/BackgroundJobs.h"

#include <chrono>
#include <mutex>
#include <vector>

namespace testsupport {

class RecordedWaits final : public core::IJobSleeper
{
public:
    bool Sleep(std::chrono::milliseconds delay) override
    {
        std::lock_guard guard(m_lock);
        m_waits.push_back(delay.count());
        return true;
    }
    std::vector<long> Waits() const
    {
        std::lock_guard guard(m_lock);
        return m_waits;
    }

private:
    mutable std::mutex m_lock;
    std::vector<long> m_waits;
};

} // namespace testsupport
