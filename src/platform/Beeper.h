// The till's warning tone (a scale that keeps reading below zero). Tills here have no tone
// generator the program can tune, so the console bell stands in for the tone, or nothing at all
// where there is no console; tests record the tones.
#pragma once

#include <chrono>

namespace platform {

class IBeeper
{
public:
    virtual ~IBeeper() = default;
    //! One tone of `frequency` Hz for `duration`.
    virtual void Beep(int frequency, std::chrono::milliseconds duration) = 0;
};

//! The bell character on the controlling terminal, when the process has one.
class ConsoleBeeper final : public IBeeper
{
public:
    void Beep(int frequency, std::chrono::milliseconds duration) override;
};

} // namespace platform
