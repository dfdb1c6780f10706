// Voice prompts of the till (online orders, payment results, member reminders). Callers name a
// sound file of the program folder; the player decides how (and whether) it sounds. The
// repeating player of the online-order reminder keeps going while the keep-repeating flag is
// set; whoever opens the online orders clears it.
#pragma once

#include <atomic>
#include <string>

namespace platform {

class IVoicePrompt
{
public:
    virtual ~IVoicePrompt() = default;
    //! Plays the file once (or as the player's repeat rules say).
    virtual void PlayVoicePrompt(const std::string &fileName) = 0;
    //! The keep-repeating flag of the repeating player (safe from any thread).
    std::atomic<bool> &KeepRepeating() { return m_keepRepeating; }

private:
    std::atomic<bool> m_keepRepeating{false};
};

} // namespace platform
