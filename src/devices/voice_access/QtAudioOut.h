// The audio output of the application: Qt Multimedia's default output, from the media module
// (devices/media/MediaModule.h), which is opened when the output is first opened. Without the
// module the output is that of a machine with no audio device.
#pragma once

#include "core/prompt/IDispatcher.h"
#include "devices/voice_access/AudioOut.h"

#include <memory>
#include <mutex>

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
    //! The module's output, made (with `make`) at the first Open or speech, from any thread;
    //! null before and without the module.
    IAudioOut *Output(bool make);

    core::IDispatcher &m_dispatcher;
    std::mutex m_lock;
    std::unique_ptr<IAudioOut> m_output;
};

} // namespace devices::voice
