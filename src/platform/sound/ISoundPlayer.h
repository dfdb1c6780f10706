// The till's sound player: plays a stream already loaded into it. TRecordingSoundPlayer counts
// the plays (tests).
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

class ISoundPlayer
{
public:
    virtual ~ISoundPlayer() = default;
    //! Plays the stream (from its start when restart is set); false when it could not.
    virtual bool ChannelPlay(std::uint32_t stream, bool restart) = 0;
};

//! Thread-safe: sounds play from their own threads.
class TRecordingSoundPlayer final : public ISoundPlayer
{
public:
    bool ChannelPlay(std::uint32_t, bool) override
    {
        ++m_plays;
        return Answer.load();
    }
    int Plays() const { return m_plays.load(); }
    std::atomic<bool> Answer{true};

private:
    std::atomic<int> m_plays{0};
};

} // namespace platform
