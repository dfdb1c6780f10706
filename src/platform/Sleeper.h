// Pauses of the worker jobs (between print chunks, before a retry). Jobs take an ISleeper so
// that tests record the pauses instead of waiting them out.
#pragma once

#include <chrono>
#include <thread>

namespace platform {

class ISleeper
{
public:
    virtual ~ISleeper() = default;
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

class RealSleeper final : public ISleeper
{
public:
    void Sleep(std::chrono::milliseconds duration) override
    {
        std::this_thread::sleep_for(duration);
    }
};

} // namespace platform
