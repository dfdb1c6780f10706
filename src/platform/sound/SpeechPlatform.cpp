/*
 * Keeps texts in call order under one mutex shared by speaking threads and reader.
 */
#include "platform/sound/ITextToSpeech.h"

#include "core/Exception.h"

namespace platform {

void TRecordingTextToSpeech::Speak(const std::string &utf8Text)
{
    std::lock_guard lock(m_mutex);
    // Raised before the push, so a refused text is not recorded.
    if (!m_error.empty())
        throw core::Exception(m_error);
    m_spoken.push_back(utf8Text);
}

std::vector<std::string> TRecordingTextToSpeech::Spoken() const
{
    std::lock_guard lock(m_mutex);
    return m_spoken;
}

void TRecordingTextToSpeech::FailWith(std::string error)
{
    std::lock_guard lock(m_mutex);
    // An empty text lets Speak record again.
    m_error = std::move(error);
}

} // namespace platform
