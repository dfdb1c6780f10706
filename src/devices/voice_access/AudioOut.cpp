/*
 * Answers audio requests without making a sound and notes them as text lines under one mutex, so a
 * test can read what was asked while other threads still call. Handles are positions in the list
 * of created streams counted from 1, which leaves 0 free to mean failure.
 */
#include "devices/voice_access/AudioOut.h"

#include <fstream>

namespace devices::voice {

void TRecordingAudioOut::Note(std::string line)
{
    std::lock_guard lock(m_lock);
    m_calls.push_back(std::move(line));
}

bool TRecordingAudioOut::Open()
{
    Note(m_hasDevice ? "open" : "open failed");
    return m_hasDevice;
}

std::uint32_t TRecordingAudioOut::CreateStream(const std::filesystem::path &file)
{
    // The lock is taken directly, not through Note, because the mutex is not recursive and the
    // stream list must change together with the line.
    std::lock_guard lock(m_lock);
    if (!m_hasDevice || !std::ifstream(file, std::ios::binary))
        return 0;
    m_streams.push_back(file);
    m_calls.push_back("create " + file.string());
    return static_cast<std::uint32_t>(m_streams.size());
}

bool TRecordingAudioOut::Play(std::uint32_t stream)
{
    std::lock_guard lock(m_lock);
    if (stream == 0 || stream > m_streams.size())
        return false;
    m_calls.push_back("play " + std::to_string(stream));
    return true;
}

void TRecordingAudioOut::FreeStream(std::uint32_t stream)
{
    // The file stays in m_streams, so numbers are not reused: create, free, create gives handles 1
    // and 2.
    Note("free " + std::to_string(stream));
}

void TRecordingAudioOut::Close()
{
    Note("close");
}

bool TRecordingAudioOut::PlayPcm(const std::vector<std::int16_t> &samples, int)
{
    if (!m_hasDevice)
        return false;
    Note("pcm " + std::to_string(samples.size()));
    return true;
}

std::vector<std::string> TRecordingAudioOut::Calls() const
{
    std::lock_guard lock(m_lock);
    return m_calls;
}

std::vector<std::string> TRecordingAudioOut::CallsStartingWith(const std::string &prefix) const
{
    std::vector<std::string> lines;
    for (const std::string &line : Calls())
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

} // namespace devices::voice
