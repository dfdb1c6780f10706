// The audio output the till's prompts and speech play through. The application's output is Qt
// Multimedia's (QtAudioOut); tests use TRecordingAudioOut. Streams are sound files opened once
// and replayed by handle. Stream calls belong to the user-interface thread; PlayPcm is called
// from the speaking threads and returns when the samples have sounded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace devices::voice {

class IAudioOut
{
public:
    virtual ~IAudioOut() = default;
    //! Opens the default output; false when the machine has none.
    virtual bool Open() = 0;
    //! A handle (above 0) for the sound file, 0 when it cannot be opened.
    virtual std::uint32_t CreateStream(const std::filesystem::path &file) = 0;
    //! Plays a stream: the one playing again from its start, another one after what is
    //! playing (prompts never mix). False for an unknown handle.
    virtual bool Play(std::uint32_t stream) = 0;
    virtual void FreeStream(std::uint32_t stream) = 0;
    virtual void Close() = 0;
    //! Plays 16-bit mono samples and returns when they have sounded; false without an output.
    virtual bool PlayPcm(const std::vector<std::int16_t> &samples, int sampleRate) = 0;
};

//! Keeps every call as a line ("open", "create <path>", "play <handle>", "free <handle>",
//! "close", "pcm <samples>"); thread-safe.
class TRecordingAudioOut final : public IAudioOut
{
public:
    explicit TRecordingAudioOut(bool hasDevice = true)
        : m_hasDevice(hasDevice)
    {}
    bool Open() override;
    std::uint32_t CreateStream(const std::filesystem::path &file) override;
    bool Play(std::uint32_t stream) override;
    void FreeStream(std::uint32_t stream) override;
    void Close() override;
    bool PlayPcm(const std::vector<std::int16_t> &samples, int sampleRate) override;

    std::vector<std::string> Calls() const;
    //! Lines of the calls that start with `prefix`.
    std::vector<std::string> CallsStartingWith(const std::string &prefix) const;

private:
    void Note(std::string line);

    bool m_hasDevice;
    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
    std::vector<std::filesystem::path> m_streams;
};

} // namespace devices::voice
