/*
 * Turns text into sound in two steps: espeak-ng fills a sample vector through a callback, then the
 * whole vector goes to the audio output. LoadTtsSpeakerLibrary must succeed before Synthesise or
 * Speak, which throw otherwise. The engine, its mutex and its current data folder are shared by
 * the TSpeech objects of the process, so loading one from another folder makes the others throw
 * until they load again.
 */
#include "devices/voice_access/Speech.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "platform/LazyLibrary.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <optional>

namespace devices::voice {

namespace {

//! espeak-ng is one engine per process: every load and synthesis holds this.
std::mutex &SpeechEngineLock()
{
    static std::mutex lock;
    return lock;
}

//! The folder the engine was initialised with (empty path text: the installed data), when it is.
std::optional<std::string> &SpeechEngineFolder()
{
    static std::optional<std::string> folder;
    return folder;
}

//! The engine's entry points, the library opened when the till first loads its speech.
struct TEspeak
{
    platform::TLazyLibrary Library{"libespeak-ng.so.1"};
    TILL_LAZY_FUNCTION(espeak_ng_InitializePath);
    TILL_LAZY_FUNCTION(espeak_ng_Initialize);
    TILL_LAZY_FUNCTION(espeak_ng_ClearErrorContext);
    TILL_LAZY_FUNCTION(espeak_ng_InitializeOutput);
    TILL_LAZY_FUNCTION(espeak_ng_Terminate);
    TILL_LAZY_FUNCTION(espeak_SetSynthCallback);
    TILL_LAZY_FUNCTION(espeak_ng_SetVoiceByName);
    TILL_LAZY_FUNCTION(espeak_ng_GetSampleRate);
    TILL_LAZY_FUNCTION(espeak_ng_Synthesize);
    TILL_LAZY_FUNCTION(espeak_ng_GetStatusCodeMessage);
};

constexpr auto &Espeak = platform::LazyTable<TEspeak>;

std::string SpeechStatusText(espeak_ng_STATUS status)
{
    char text[512] = {};
    Espeak().espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
    return text;
}

int SpeechCollect(short *samples, int count, espeak_EVENT *events)
{
    // The engine delivers the samples in blocks and hands back the vector that Synthesise passed
    // as user data. The closing call carries no samples and adds nothing; returning 0 lets
    // synthesis go on.
    if (samples == nullptr || count <= 0 || events == nullptr || events->user_data == nullptr)
        return 0;
    auto &buffer = *static_cast<std::vector<std::int16_t> *>(events->user_data);
    buffer.insert(buffer.end(), samples, samples + count);
    return 0;
}

} // namespace

TSpeech::TSpeech(IAudioOut &out, core::IPrompt *prompt, std::filesystem::path dataFolder)
    : m_out(out)
    , m_prompt(prompt)
    , m_dataFolder(std::move(dataFolder))
{}

void TSpeech::Box(const std::string &text)
{
    core::LogError(text);
    if (m_prompt)
        m_prompt->systemBox("提示", text, core::SystemIcon::Error);
}

bool TSpeech::LoadTtsSpeakerLibrary()
{
    std::lock_guard lock(SpeechEngineLock());
    const TEspeak *engine = nullptr;
    try {
        engine = &Espeak();
    } catch (const core::Exception &e) {
        Box(core::Format("ttspeaker.dll加载失败[%s]", e.Text()));
        return false;
    }
    const std::string folder = m_dataFolder.string();
    std::optional<std::string> &current = SpeechEngineFolder();
    // An engine already running on this folder is kept, and only the voice is chosen again. For a
    // different folder the old engine is shut down first.
    if (current != folder) {
        if (current)
            engine->espeak_ng_Terminate();
        // Cleared before the attempt, so a failed start does not pass for a loaded engine and the
        // next load begins anew.
        current.reset();
        engine->espeak_ng_InitializePath(folder.empty() ? nullptr : folder.c_str());
        espeak_ng_ERROR_CONTEXT context = nullptr;
        const espeak_ng_STATUS status = engine->espeak_ng_Initialize(&context);
        // A failed start may leave an error context that the caller has to release.
        if (context)
            engine->espeak_ng_ClearErrorContext(&context);
        if (status != ENS_OK) {
            Box(core::Format("ttspeaker.dll加载失败[%s]", SpeechStatusText(status)));
            return false;
        }
        // In synchronous mode the samples go to the callback and the synthesis call returns after
        // the last block, so the local vector in Synthesise is complete and still alive.
        const espeak_ng_STATUS output =
            engine->espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
        if (output != ENS_OK) {
            engine->espeak_ng_Terminate();
            Box(core::Format("ttspeaker.dll加载失败[%s]", SpeechStatusText(output)));
            return false;
        }
        engine->espeak_SetSynthCallback(&SpeechCollect);
        current = folder;
    }
    const espeak_ng_STATUS voice = engine->espeak_ng_SetVoiceByName("cmn");
    if (voice != ENS_OK) {
        Box(core::Format("初始化ttspeaker接口失败[%s]", SpeechStatusText(voice)));
        return false;
    }
    // The rate is stored before m_ready, so a thread that sees speech ready also sees the engine's
    // rate.
    m_sampleRate = engine->espeak_ng_GetSampleRate();
    m_ready = true;
    return true;
}

std::vector<std::int16_t> TSpeech::Synthesise(const std::string &utf8Text)
{
    if (!m_ready)
        throw core::Exception("未加载语音库ttspeaker.dll");
    std::vector<std::int16_t> samples;
    // Held until the samples are complete, because voice and callback belong to the one engine. An
    // empty engine folder also differs from the text compared below, so a failed load elsewhere
    // raises the same error.
    std::lock_guard lock(SpeechEngineLock());
    // Another speech of the process may have loaded the engine from other data since.
    if (SpeechEngineFolder() != m_dataFolder.string())
        throw core::Exception("未加载语音库ttspeaker.dll");
    Espeak().espeak_ng_SetVoiceByName("cmn");
    // The size counts the closing zero: two Chinese characters of three bytes each give 7. The
    // last argument reaches SpeechCollect as the user data.
    const espeak_ng_STATUS status = Espeak().espeak_ng_Synthesize(utf8Text.c_str(),
                                                        utf8Text.size() + 1,
                                                        0,
                                                        POS_CHARACTER,
                                                        0,
                                                        espeakCHARS_UTF8,
                                                        nullptr,
                                                        &samples);
    if (status != ENS_OK)
        throw core::Exception(SpeechStatusText(status));
    return samples;
}

void TSpeech::Speak(const std::string &utf8Text)
{
    // One prompt sounds at a time: the next speaker waits until this one has been heard.
    std::lock_guard speaking(m_speakLock);
    const std::vector<std::int16_t> samples = Synthesise(utf8Text);
    // Playing waits for the output, so the caller's pauses follow a prompt that really sounded.
    if (!samples.empty())
        m_out.PlayPcm(samples, m_sampleRate);
}

} // namespace devices::voice
