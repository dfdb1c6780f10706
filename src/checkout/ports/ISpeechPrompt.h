// The till's spoken prompts ("本次积分…分" after a cash sale and the like). The checkout only
// says what to speak; the speech thread that speaks it belongs to the card screens' voice
// owner, which the shell wires in (shell::TVoiceSpeechPrompt). Every call returns at once:
// speaking runs on its own thread.
#pragma once

#include <string>

namespace checkout {

class ISpeechPrompt
{
public:
    virtual ~ISpeechPrompt() = default;

    //! True when the speech library is loaded and a text can be spoken. The caller still
    //! checks the PosConfig.xml option `VoiceSpeak` itself.
    virtual bool IsSpeechAvailable() const = 0;

    //! Speaks the text (UTF-8) on its own thread and returns at once; failures are logged by
    //! the speaker, never raised to the checkout.
    virtual void Speak(const std::string &text) = 0;
};

//! The speaker of a checkout without a voice owner (the checkout's tests): never available,
//! speaks nothing.
class TSilentSpeechPrompt final : public ISpeechPrompt
{
public:
    bool IsSpeechAvailable() const override { return false; }
    void Speak(const std::string &) override {}
};

} // namespace checkout
