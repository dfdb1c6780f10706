// The checkout's spoken prompts on the card screens' voice threads: each text is spoken on a
// prompt thread of the till's one voice owner, which the shell creates and shuts down.
#pragma once

#include "cards/voice/VoiceThreads.h"
#include "checkout/ports/ISpeechPrompt.h"

namespace shell {

class TVoiceSpeechPrompt final : public checkout::ISpeechPrompt
{
public:
    //! `available`: the speech library was loaded (the voice owner must outlive this prompt).
    TVoiceSpeechPrompt(cards::TVoiceThreads &voice, bool available)
        : m_voice(voice)
        , m_available(available)
    {}

    bool IsSpeechAvailable() const override { return m_available; }
    void Speak(const std::string &text) override { m_voice.Speak(text); }

private:
    cards::TVoiceThreads &m_voice;
    bool m_available;
};

} // namespace shell
