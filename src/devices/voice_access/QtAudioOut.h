// The audio output of the application: Qt Multimedia's default output. Its objects live on the
// user-interface thread; PlayPcm, called from the speaking threads, posts its playing there and
// waits until it has sounded.
#pragma once

#include "core/prompt/IDispatcher.h"
#include "devices/voice_access/AudioOut.h"

#include <deque>
#include <map>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace devices::voice {

class QtAudioOut final : public IAudioOut
{
public:
    //! The dispatcher must outlive the output.
    explicit QtAudioOut(core::IDispatcher &dispatcher);
    ~QtAudioOut() override;

    //! True when the machine has a default audio output.
    static bool HasDevice();
    bool Open() override;
    std::uint32_t CreateStream(const std::filesystem::path &file) override;
    bool Play(std::uint32_t stream) override;
    void FreeStream(std::uint32_t stream) override;
    void Close() override;
    bool PlayPcm(const std::vector<std::int16_t> &samples, int sampleRate) override;

private:
    void StartNext();

    core::IDispatcher &m_dispatcher;
    bool m_open = false;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
    std::map<std::uint32_t, std::filesystem::path> m_streams;
    std::uint32_t m_nextHandle = 1;
    std::uint32_t m_current = 0;
    std::deque<std::uint32_t> m_queue;
};

} // namespace devices::voice
