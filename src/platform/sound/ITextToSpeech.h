// The till's text-to-speech: one call that speaks a UTF-8 text and returns when it is spoken, or
// raises the speech's error text (while it is not loaded, "未加载语音库ttspeaker.dll").
// TRecordingTextToSpeech keeps what it was asked to speak (tests).
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace platform {

class ITextToSpeech
{
public:
    virtual ~ITextToSpeech() = default;
    //! Speaks the text; raises the library's error text when it cannot.
    virtual void Speak(const std::string &utf8Text) = 0;
};

//! Thread-safe: prompts are spoken from their own threads.
class TRecordingTextToSpeech final : public ITextToSpeech
{
public:
    void Speak(const std::string &utf8Text) override;
    std::vector<std::string> Spoken() const;
    //! A non-empty text makes every call raise it.
    void FailWith(std::string error);

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_spoken;
    std::string m_error;
};

} // namespace platform
