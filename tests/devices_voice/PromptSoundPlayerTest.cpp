// The prompt sounds over a recording output: the streams opened from the program folder, plays
// by file name and by stream number from a sound thread, the repeating reminder on a manual
// scheduler, a missing file, a till without output, and the exit.
#include "devices/voice_access/PromptSoundPlayer.h"
#include "devices/voice_access/QtAudioOut.h"

#include "cards/voice/VoiceThreads.h"
#include "services/context/NamedCacheContext.h"
#include "core/AtomicFile.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"
#include "../ui/UiTestApp.h"

#include <gtest/gtest.h>

namespace devices::voice {
namespace {

//! A short silent WAV file: the header and a few samples.
std::string PromptWavBytes()
{
    // Eight samples of two bytes give 16 data bytes behind a 44-byte header, 60 bytes in all. The
    // size after RIFF leaves out the first eight bytes, hence 36 + 16 = 52.
    const std::uint32_t samples = 8;
    const std::uint32_t data = samples * 2;
    std::string wav = "RIFF";
    // The lowest byte goes first whatever the machine's own order, as WAV requires: 8000 is 0x1F40
    // and becomes 40 1F 00 00.
    auto put32 = [&wav](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&wav](std::uint16_t v) {
        wav.push_back(static_cast<char>(v & 0xFF));
        wav.push_back(static_cast<char>(v >> 8));
    };
    put32(36 + data);
    wav += "WAVEfmt ";
    // The format block is 16 bytes: PCM, one channel, 8000 samples a second, 8000 * 2 = 16000
    // bytes a second, 2 bytes a sample frame, 16 bits a sample. The last four depend on each
    // other, so change them together.
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(16000);
    put16(2);
    put16(16);
    wav += "data";
    put32(data);
    wav.append(data, '\0');
    return wav;
}

class PromptSoundPlayerTest : public ::testing::Test
{
protected:
    // The member initialisers run before this body, so the player is built over an empty folder
    // and the files appear before a test loads them. One listed file is left out on purpose: it is
    // the missing prompt of the tests.
    PromptSoundPlayerTest()
    {
        for (const char *file : kPromptFiles)
            if (std::string(file) != "JoinWeGroup.MP3")
                core::WriteFileAtomically(dir.Path() / file, PromptWavBytes());
    }

    testsupport::TempDir dir;
    testsupport::LogCapture log;
    testsupport::ManualScheduler scheduler;
    testsupport::QueueDispatcher dispatcher;
    TRecordingAudioOut out;
    // Declared last because it is handed the members above: it is built after them and destroyed
    // before them.
    TPromptSoundPlayer player{dir.Path(), out, dispatcher, scheduler};
};

TEST_F(PromptSoundPlayerTest, LoadingOpensTheStreamsInTheTablesOrderAndPlaysByFileName)
{
    ASSERT_TRUE(player.LoadBassLibrary());
    std::vector<std::string> expected{"open"};
    for (const char *file : kPromptFiles)
        if (std::string(file) != "JoinWeGroup.MP3")
            expected.push_back("create " + (std::filesystem::absolute(dir.Path()) / file).string());
    EXPECT_EQ(out.Calls(), expected);
    // Streams are created once: a second load opens nothing.
    EXPECT_TRUE(player.LoadBassLibrary());
    EXPECT_EQ(out.Calls().size(), expected.size());

    player.PlayVoicePrompt("settleSuccess.mp3");
    // The player counts its streams from 0 and the recording output numbers its handles from 1, so
    // stream 7 shows up as "play 8".
    EXPECT_EQ(out.CallsStartingWith("play"), std::vector<std::string>{"play 8"}); // stream 7

    for (int i = 0; i < 3; ++i)
        player.PlayVoicePrompt("JoinWeGroup.MP3");
    // The one play is still that of settleSuccess.mp3; three requests for the absent file add no
    // play and share one log line.
    EXPECT_EQ(out.CallsStartingWith("play").size(), 1u);
    EXPECT_EQ(log.Count("语音文件不存在："), 1u);
    EXPECT_TRUE(log.Contains("JoinWeGroup.MP3"));
    // Twelve streams are open, yet number 10 is refused: a number inside the range is not enough,
    // its stream must have opened.
    EXPECT_FALSE(player.ChannelPlay(10, true));

    player.Free();
    const auto calls = out.Calls();
    EXPECT_EQ(out.CallsStartingWith("free").size(), 12u);
    EXPECT_EQ(calls.back(), "close");
    // A free directly before the final close shows that the streams are released while the output
    // is still open.
    EXPECT_EQ(calls[calls.size() - 2].rfind("free", 0), 0u);
    EXPECT_FALSE(player.ChannelPlay(7, true));
}

TEST_F(PromptSoundPlayerTest, ARepeatingReminderPlaysAtEachIntervalUntilItsFlagIsCleared)
{
    ASSERT_TRUE(player.LoadBassLibrary());
    player.KeepRepeating() = true;
    player.PlayVoicePrompt("oms.mp3");
    // The plays fall at 0, 2500 and 5000 ms; one millisecond short of the interval there is still
    // only the first.
    scheduler.Advance(std::chrono::milliseconds(2499));
    EXPECT_EQ(out.CallsStartingWith("play").size(), 1u);
    scheduler.Advance(std::chrono::milliseconds(1));
    scheduler.Advance(std::chrono::milliseconds(2500));
    EXPECT_EQ(out.CallsStartingWith("play"), (std::vector<std::string>{"play 1", "play 1", "play 1"}))
        << "every 2.5 s";
    player.KeepRepeating() = false;
    scheduler.Advance(std::chrono::milliseconds(2500));
    scheduler.Advance(std::chrono::milliseconds(2500));
    EXPECT_EQ(out.CallsStartingWith("play").size(), 3u);
    // The cleared flag stops the chain itself: nothing plays at 7500 ms and no further call stays
    // scheduled.
    EXPECT_EQ(scheduler.Pending(), 0u);
}

TEST_F(PromptSoundPlayerTest, ASoundThreadsPlayReachesTheOutputThroughTheDispatcher)
{
    ASSERT_TRUE(player.LoadBassLibrary());
    platform::TRecordingTextToSpeech speech;
    services::TCoreLogContext threadLog;
    cards::TVoiceThreads threads(speech, player, threadLog);
    threads.Play(7, 0);
    // The play arrives as work queued on the dispatcher, so this thread has to run the queue until
    // the output records it; waiting without running it would not get there.
    ASSERT_TRUE(dispatcher.RunUntil([&] { return !out.CallsStartingWith("play").empty(); }));
    threads.Shutdown();
    EXPECT_EQ(out.CallsStartingWith("play"), std::vector<std::string>{"play 8"});
}

TEST(PromptSoundPlayerNoOutputTest, WithoutAnOutputNothingLoadsAndNothingPlays)
{
    testsupport::TempDir dir;
    testsupport::LogCapture log;
    testsupport::ManualScheduler scheduler;
    testsupport::QueueDispatcher dispatcher;
    TRecordingAudioOut out(false);
    TPromptSoundPlayer player(dir.Path(), out, dispatcher, scheduler);
    EXPECT_FALSE(player.LoadBassLibrary());
    EXPECT_TRUE(log.Contains("Error initializing audio!"));
    EXPECT_FALSE(player.ChannelPlay(7, true));
    player.PlayVoicePrompt("settleSuccess.mp3");
    // The failed open is the whole record: neither play created a stream or tried to open the
    // output again.
    EXPECT_EQ(out.Calls(), std::vector<std::string>{"open failed"});

    // The application's own output answers the same on a machine without a sound device.
    uitest::EnsureApp();
    // The checks above have already run by now; the skip drops just the part that needs a machine
    // without a sound device.
    if (QtAudioOut::HasDevice())
        GTEST_SKIP() << "this machine has an audio output";
    QtAudioOut qtOut(dispatcher);
    TPromptSoundPlayer qtPlayer(dir.Path(), qtOut, dispatcher, scheduler);
    EXPECT_FALSE(qtPlayer.LoadBassLibrary());
}

} // namespace
} // namespace devices::voice
