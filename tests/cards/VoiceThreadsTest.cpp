// The prompt and sound threads with recording speech and sound libraries and a recording
// pause: the wait of a payment-code prompt after a member-discount prompt, the failure line,
// the repeating sound and the owner's joins.
#include "cards/voice/VoiceThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace cards {
namespace {

using namespace std::chrono_literals;

// The tests run TVoiceThreads, which speaks and plays on threads of its own, against recorders in
// place of the libraries. The log and the sleeper lock their lists because those threads write
// while the test may read. The sleeper returns at once, so a wait shows up as a recorded duration
// and costs no time. A test waits for idle or calls Shutdown before it judges what was recorded.
class RecordingLog final : public services::ILogContext
{
public:
    void LogFatal(std::string_view t) override { Add("FATAL", t); }
    void LogError(std::string_view t) override { Add("ERROR", t); }
    void LogWarn(std::string_view t) override { Add("WARN", t); }
    void LogInfo(std::string_view t) override { Add("INFO", t); }
    void LogDebug(std::string_view t) override { Add("DEBUG", t); }
    void LogTrace(std::string_view t) override { Add("TRACE", t); }
    void LogSecond(std::string_view t) override { Add("SECOND", t); }
    // Returns a copy made under the lock, so the caller can search it while threads go on logging.
    std::vector<std::string> Lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    void Add(const char *level, std::string_view t)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::string(level) + " " + std::string(t));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

//! Records each pause and returns at once; after StopAfter pauses it clears the repeat flag,
//! as a screen that opened the online orders would.
class RecordingSleeper final : public platform::ISleeper
{
public:
    void Sleep(std::chrono::milliseconds duration) override
    {
        std::lock_guard lock(m_mutex);
        m_pauses.push_back(duration);
        // StopRepeating runs with this lock held, and std::mutex is not recursive, so it must not
        // lead back into Sleep or Pauses on the same thread. Without an owner the pauses are only
        // recorded.
        if (Owner && static_cast<int>(m_pauses.size()) >= StopAfter)
            Owner->StopRepeating();
    }
    std::vector<std::chrono::milliseconds> Pauses()
    {
        std::lock_guard lock(m_mutex);
        return m_pauses;
    }
    TVoiceThreads *Owner = nullptr;
    int StopAfter = 0;

private:
    std::mutex m_mutex;
    std::vector<std::chrono::milliseconds> m_pauses;
};

class VoiceThreadsTest : public ::testing::Test
{
protected:
    //! Waits until every kept thread has finished.
    void WaitIdle()
    {
        // Gives up quietly after about 2 seconds (1000 waits of 2 ms), so a hung thread shows in
        // the checks that follow.
        for (int i = 0; i < 1000 && voice.Running() > 0; ++i)
            std::this_thread::sleep_for(2ms);
    }

    platform::TRecordingTextToSpeech speech;
    platform::TRecordingSoundPlayer player;
    RecordingLog log;
    RecordingSleeper sleeper;
    // Declared last because it refers to the members above: it is built after them and destroyed
    // before them.
    TVoiceThreads voice{speech, player, log, &sleeper};
};

TEST_F(VoiceThreadsTest, APayCodePromptWaitsForTheMemberDiscountPrompt)
{
    voice.Speak("本单会员可优惠5.00元");
    // The first prompt must be over before the second starts, or the order of the two would depend
    // on the threads.
    WaitIdle();
    // The state outlives the prompt's thread; it is what makes the next payment-code prompt wait
    // 2200 ms, and that prompt sets it back to 0.
    EXPECT_EQ(voice.PromptState(), 1);
    voice.Speak("请出示付款码");
    WaitIdle();
    voice.Shutdown();
    EXPECT_EQ(voice.PromptState(), 0);
    const auto pauses = sleeper.Pauses();
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0], 2200ms);
    EXPECT_EQ(speech.Spoken(), (std::vector<std::string>{"本单会员可优惠5.00元", "请出示付款码"}));
    const auto lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "INFO 开始播放TTs语音:请出示付款码"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "INFO 完成播放TTs语音:请出示付款码"), lines.end());
}

TEST_F(VoiceThreadsTest, APayCodePromptAloneSpeaksAtOnceAndAFailureIsLogged)
{
    voice.Speak("请出示付款码");
    WaitIdle();
    EXPECT_TRUE(sleeper.Pauses().empty());
    // Set once the first prompt has finished, so only the next one fails.
    speech.FailWith("语音库出错");
    voice.Speak("欢迎光临");
    voice.Shutdown();
    const auto lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ERROR TTS播放失败：语音库出错"), lines.end());
}

TEST_F(VoiceThreadsTest, ARepeatingSoundPlaysAfterEachIntervalUntilTheFlagIsCleared)
{
    sleeper.Owner = &voice;
    // The flag is cleared during the third pause, yet the third play still follows: 3 pauses, 3
    // plays.
    sleeper.StopAfter = 3;
    voice.Play(7, 2500);
    for (int i = 0; i < 500 && voice.Repeating(); ++i)
        std::this_thread::sleep_for(2ms);
    voice.Shutdown();
    const auto pauses = sleeper.Pauses();
    ASSERT_EQ(pauses.size(), 3u);
    EXPECT_EQ(pauses[0], 2500ms) << "the first play comes after the first interval";
    EXPECT_EQ(player.Plays(), 3);

    // Once: a stream that does not play leaves its error line.
    TVoiceThreads once{speech, player, log, &sleeper};
    player.Answer = false;
    // An interval of 0 plays once without repeating.
    once.Play(7, 0);
    once.Shutdown();
    const auto lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ERROR thread_Error playing stream!"), lines.end());
}

TEST(VoiceOwnerTest, ShutdownCutsARepeatingSoundShortAndJoinsIt)
{
    platform::TRecordingTextToSpeech speech;
    platform::TRecordingSoundPlayer player;
    RecordingLog log;
    // No recording sleeper here, so the interval of 60000 ms is a real minute that Shutdown has to
    // interrupt; the 5 seconds allowed leave room for a slow machine.
    TVoiceThreads voice{speech, player, log};
    voice.Play(7, 60000);
    const auto started = std::chrono::steady_clock::now();
    voice.Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "no wait for the interval";
    EXPECT_EQ(voice.Kept(), 0u);
    voice.Speak("关机后");
    EXPECT_EQ(voice.Kept(), 0u) << "nothing starts after shutdown";
}

} // namespace
} // namespace cards
