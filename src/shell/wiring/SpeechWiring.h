// The checkout's spoken prompts on the card screens' voice threads: each text is spoken on a
// prompt thread of the till's one voice owner, which the shell creates and shuts down.
#pragma once

#include "cards/voice/VoiceThreads.h"
#include "checkout/ports/ISpeechPrompt.h"

#include <functional>

namespace shell {

class TVoiceSpeechPrompt final : public checkout::ISpeechPrompt
{
public:
    //! `available`: whether the speech is loaded, asked each time (the voice owner must outlive
    //! this prompt).
    TVoiceSpeechPrompt(cards::TVoiceThreads &voice, std::function<bool()> available)
        : m_voice(voice)
        , m_available(std::move(available))
    {}

    bool IsSpeechAvailable() const override { return m_available && m_available(); }
    void Speak(const std::string &text) override { m_voice.Speak(text); }

private:
    cards::TVoiceThreads &m_voice;
    std::function<bool()> m_available;
};

} // namespace shell
