// The till's spoken prompts in Mandarin: espeak-ng, opened on the first load of the speech,
// synthesises the text on the caller's thread (the prompt threads) into a buffer that plays
// through the audio output. The engine is process-wide state, so one mutex serialises every
// load and every synthesis; SpeechReady tells the screens whether speech is there.
#pragma once

#include "core/prompt/IPrompt.h"
#include "devices/voice_access/AudioOut.h"
#include "platform/sound/ITextToSpeech.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace devices::voice {

class TSpeech final : public platform::ITextToSpeech
{
public:
    //! An empty data folder: espeak-ng's installed data. The prompt (for the load failure
    //! boxes) may be null; the output must outlive the speech.
    TSpeech(IAudioOut &out, core::IPrompt *prompt, std::filesystem::path dataFolder = {});

    //! Initialises espeak-ng with the Mandarin voice ("cmn") once and sets SpeechReady; false
    //! after the box "ttspeaker.dll加载失败[...]" (no data) or "初始化ttspeaker接口失败[...]"
    //! (no voice). User-interface thread.
    bool LoadTtsSpeakerLibrary();
    bool SpeechReady() const { return m_ready.load(); }

    //! Synthesises and plays the text; raises "未加载语音库ttspeaker.dll" while not ready.
    void Speak(const std::string &utf8Text) override;
    //! The 16-bit mono samples of the text (no output involved).
    std::vector<std::int16_t> Synthesise(const std::string &utf8Text);
    int SampleRate() const { return m_sampleRate; }

private:
    void Box(const std::string &text);

    IAudioOut &m_out;
    core::IPrompt *m_prompt;
    std::filesystem::path m_dataFolder;
    std::mutex m_speakLock;
    std::atomic<bool> m_ready{false};
    int m_sampleRate = 22050;
};

} // namespace devices::voice
