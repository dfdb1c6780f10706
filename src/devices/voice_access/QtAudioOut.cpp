/*
 * Forwards stream and speech calls to an output that the media module makes at the first Open or
 * PlayPcm and that is then kept. Until it exists, stream calls answer 0 or false, or do nothing.
 */
#include "devices/voice_access/QtAudioOut.h"

#include "core/Logging.h"
#include "devices/media/MediaModule.h"

namespace devices::voice {

namespace {

void Warn(const char *text)
{
    core::LogWarn(text);
}

} // namespace

QtAudioOut::QtAudioOut(core::IDispatcher &dispatcher)
    : m_dispatcher(dispatcher)
{}

QtAudioOut::~QtAudioOut() = default;

IAudioOut *QtAudioOut::Output(bool make)
{
    // The lock covers finding or making the output, not the call forwarded to it, so a long
    // PlayPcm does not block the other methods here. Without a module the pointer stays null and
    // the next making call asks again.
    const std::lock_guard<std::mutex> hold(m_lock);
    if (!m_output && make)
        if (const media::TMediaModule *module = media::MediaModule())
            m_output.reset(module->AudioOut(m_dispatcher, &Warn));
    return m_output.get();
}

bool QtAudioOut::HasDevice()
{
    // Asks the module directly, so checking for a device creates no output.
    const media::TMediaModule *module = media::MediaModule();
    return module && module->HasAudioDevice();
}

bool QtAudioOut::Open()
{
    IAudioOut *output = Output(true);
    return output && output->Open();
}

// Before the first Open there is no stream to play or free: the module stays closed.

std::uint32_t QtAudioOut::CreateStream(const std::filesystem::path &file)
{
    IAudioOut *output = Output(false);
    return output ? output->CreateStream(file) : 0;
}

bool QtAudioOut::Play(std::uint32_t stream)
{
    IAudioOut *output = Output(false);
    return output && output->Play(stream);
}

void QtAudioOut::FreeStream(std::uint32_t stream)
{
    if (IAudioOut *output = Output(false))
        output->FreeStream(stream);
}

void QtAudioOut::Close()
{
    if (IAudioOut *output = Output(false))
        output->Close();
}

bool QtAudioOut::PlayPcm(const std::vector<std::int16_t> &samples, int sampleRate)
{
    // Makes the output too, since speech may come before any Open.
    IAudioOut *output = Output(true);
    return output && output->PlayPcm(samples, sampleRate);
}

} // namespace devices::voice
