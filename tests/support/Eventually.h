// Waits for something another thread or the kernel brings about (bytes crossing a
// pseudo-terminal, a worker's state): true as soon as the condition holds, false when it has not
// held within the bound. A test waits for the event itself instead of sleeping a guessed time.
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds within = std::chrono::milliseconds(2000))
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

} // namespace testsupport
