// Mandarin speech: espeak-ng synthesising into buffers (no device), the load failure with a data
// folder that holds nothing, and two prompt threads speaking at once.
#include "devices/voice_access/Speech.h"

#include "cards/voice/VoiceThreads.h"
#include "services/context/NamedCacheContext.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace devices::voice {
namespace {

TEST(SpeechTest, AnEmptyDataFolderShowsTheLoadBoxAndLeavesSpeechOff)
{
    testsupport::TempDir empty;
    testsupport::LogCapture log;
    testsupport::ScriptedPrompt prompt;
    TRecordingAudioOut out;
    TSpeech speech(out, &prompt, empty.Path());
    prompt.Expect(testsupport::PromptKind::SystemBox).WithCaption("提示");
    EXPECT_FALSE(speech.LoadTtsSpeakerLibrary());
    EXPECT_FALSE(speech.SpeechReady());
    ASSERT_EQ(prompt.Shown().size(), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(prompt.Shown()[0].detail, "error");
    EXPECT_EQ(prompt.Shown()[0].text.rfind("ttspeaker.dll加载失败[", 0), 0u) << prompt.Shown()[0].text;

    // A prompt spoken later fails with the library's text, which the prompt thread logs.
    services::TCoreLogContext threadLog;
    platform::TRecordingSoundPlayer player;
    cards::TVoiceThreads threads(speech, player, threadLog);
    threads.Speak("本次积分25分");
    threads.Shutdown();
    EXPECT_TRUE(log.Contains("TTS播放失败：未加载语音库ttspeaker.dll"));
    EXPECT_TRUE(out.CallsStartingWith("pcm").empty());
}

TEST(SpeechTest, TheMandarinVoiceSynthesisesIntoABufferAndSerialisesItsSpeakers)
{
    TRecordingAudioOut out;
    testsupport::ScriptedPrompt prompt;
    TSpeech speech(out, &prompt);
    ASSERT_TRUE(speech.LoadTtsSpeakerLibrary());
    EXPECT_TRUE(speech.SpeechReady());
    EXPECT_TRUE(prompt.Shown().empty());
    const std::vector<std::int16_t> samples = speech.Synthesise("本次积分25分");
    EXPECT_GT(samples.size(), 1000u);

    std::thread first([&] { speech.Speak("本单会员可优惠12.50元"); });
    std::thread second([&] { speech.Speak("本次积分25分"); });
    first.join();
    second.join();
    const auto played = out.CallsStartingWith("pcm");
    ASSERT_EQ(played.size(), 2u);
    // Each speaker got about the samples of its own text alone (espeak-ng varies them by a few):
    // the engine never mixed the two.
    std::vector<std::size_t> lengths;
    for (const std::string &line : played)
        lengths.push_back(std::stoul(line.substr(4)));
    std::vector<std::size_t> alone{samples.size(), speech.Synthesise("本单会员可优惠12.50元").size()};
    std::sort(lengths.begin(), lengths.end());
    std::sort(alone.begin(), alone.end());
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(static_cast<double>(lengths[i]), static_cast<double>(alone[i]), alone[i] * 0.02) << i;
}

} // namespace
} // namespace devices::voice
