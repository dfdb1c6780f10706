// The till's voice, one per run: the prompt-sound player and the Mandarin speech over one audio
// output (Qt Multimedia's in the application), with the scheduler and dispatcher of the
// user-interface thread they play on. The main window's reminders, the checkout's voice threads
// and dialogs, and the sale screen's spoken prompts all use these; the exit frees the streams.
#pragma once

#include "cards/voice/VoiceThreads.h"
#include "devices/voice_access/AudioOut.h"
#include "devices/voice_access/PromptSoundPlayer.h"
#include "devices/voice_access/Speech.h"
#include "sale/SalePorts.h"
#include "ui/QtDispatcher.h"
#include "ui/QtScheduler.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>

namespace devices {
class DeviceBackendRegistry;
class VendorLibraryRegistry;
namespace voice {
class TAccessTerminalScript;
}
} // namespace devices

namespace shell {

class TVoiceDevices
{
public:
    //! `prompt` shows the speech's load failures (may be null). A null output: the machine's
    //! own (Qt Multimedia). Made on the user-interface thread.
    TVoiceDevices(std::filesystem::path programDir,
                  core::IPrompt *prompt,
                  std::unique_ptr<devices::voice::IAudioOut> out = nullptr,
                  std::filesystem::path speechData = {});
    ~TVoiceDevices();

    devices::voice::TPromptSoundPlayer &Player() { return *m_player; }
    devices::voice::TSpeech &Speech() { return *m_speech; }
    bool SpeechReady() const { return m_speech->SpeechReady(); }
    //! Frees every stream, then the output (at exit).
    void Free();

private:
    QObject m_owner;
    ui::QtScheduler m_scheduler{&m_owner};
    ui::QtDispatcher m_dispatcher{&m_owner};
    std::unique_ptr<devices::voice::IAudioOut> m_out;
    std::unique_ptr<devices::voice::TPromptSoundPlayer> m_player;
    std::unique_ptr<devices::voice::TSpeech> m_speech;
};

//! The sale screen's speech: loaded when the speech is ready, each text spoken on a prompt
//! thread of the checkout's voice owner (none yet: the text is not spoken).
class TSaleSpeech final : public sale::ISpeech
{
public:
    TSaleSpeech(std::function<bool()> ready, std::function<cards::TVoiceThreads *()> voice)
        : m_ready(std::move(ready))
        , m_voice(std::move(voice))
    {}
    bool Loaded() const override { return m_ready && m_ready(); }
    void Speak(const std::string &text) override
    {
        if (cards::TVoiceThreads *voice = m_voice ? m_voice() : nullptr)
            voice->Speak(text);
    }

private:
    std::function<bool()> m_ready;
    std::function<cards::TVoiceThreads *()> m_voice;
};

//! The sale tile's device start of the speech: loads it when PosConfig's VoiceSpeak is on;
//! answers whether speech is ready.
bool StartSaleSpeech(TVoiceDevices &voice, bool voiceSpeak);

//! Registers the run's access terminal over the face terminal's library; with the simulators
//! on (SimulateDevices=1) the library is scripted, and the script is kept by the answer.
std::shared_ptr<devices::voice::TAccessTerminalScript>
RegisterTillAccessTerminal(devices::VendorLibraryRegistry &libraries, devices::DeviceBackendRegistry &backends);

//! Whether the face terminal's library has been loaded in this run (by the login or the
//! face-terminal settings).
bool FaceLibraryLoaded();
void SetFaceLibraryLoaded(bool loaded);

} // namespace shell
