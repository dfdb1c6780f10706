#include "shell/wiring/VoiceWiring.h"

#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "devices/voice_access/AccessTerminal.h"
#include "devices/voice_access/QtAudioOut.h"

#include <atomic>

namespace shell {

TVoiceDevices::TVoiceDevices(std::filesystem::path programDir,
                             core::IPrompt *prompt,
                             std::unique_ptr<devices::voice::IAudioOut> out,
                             std::filesystem::path speechData)
    : m_out(out ? std::move(out) : std::make_unique<devices::voice::QtAudioOut>(m_dispatcher))
    , m_player(std::make_unique<devices::voice::TPromptSoundPlayer>(std::move(programDir), *m_out, m_dispatcher,
                                                                      m_scheduler))
    , m_speech(std::make_unique<devices::voice::TSpeech>(*m_out, prompt, std::move(speechData)))
{}

TVoiceDevices::~TVoiceDevices()
{
    Free();
}

void TVoiceDevices::Free()
{
    m_player->Free();
}

bool StartSaleSpeech(TVoiceDevices &voice, bool voiceSpeak)
{
    if (!voiceSpeak)
        return voice.SpeechReady();
    return voice.Speech().LoadTtsSpeakerLibrary();
}

std::shared_ptr<devices::voice::TAccessTerminalScript>
RegisterTillAccessTerminal(devices::VendorLibraryRegistry &libraries, devices::DeviceBackendRegistry &backends)
{
    std::shared_ptr<devices::voice::TAccessTerminalScript> script;
    if (auto simulator = backends.Simulator("AccessControl.dll"))
        script = std::make_shared<devices::voice::TAccessTerminalScript>(simulator);
    devices::voice::RegisterAccessTerminal(std::make_shared<devices::voice::TAccessTerminal>(libraries));
    return script;
}

namespace {

std::atomic<bool> g_faceLibraryLoaded{false};

} // namespace

bool FaceLibraryLoaded()
{
    return g_faceLibraryLoaded.load();
}

void SetFaceLibraryLoaded(bool loaded)
{
    g_faceLibraryLoaded.store(loaded);
}

} // namespace shell
