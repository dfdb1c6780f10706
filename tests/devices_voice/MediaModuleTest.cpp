// The media module the program opens on its first sound or video: built beside the program and
// found from a test through its run path, it opens, and the application's audio output over it
// answers as the program's own did, its warnings in the till's log.
#include "devices/media/MediaModule.h"
#include "devices/voice_access/QtAudioOut.h"

#include "core/AtomicFile.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"
#include "../ui/UiTestApp.h"

#include <gtest/gtest.h>

namespace devices::voice {
namespace {

TEST(MediaModuleTest, TheModuleOpensAndSaysWhetherItPlaysVideo)
{
    uitest::EnsureApp();
    const media::TMediaModule *module = media::MediaModule();
    ASSERT_NE(module, nullptr) << "the media module did not open";
    EXPECT_EQ(module, media::MediaModule()) << "opened once";
    const int video = module->VideoState();
    EXPECT_TRUE(video == kFrontTillMediaPlaysVideo || video == kFrontTillMediaNoVideoDecoders
                || video == kFrontTillMediaBuiltWithoutVideo)
        << video;
}

TEST(MediaModuleTest, TheOutputHasNoStreamBeforeItOpensAndRefusesSpeechOnTheWindowsThread)
{
    uitest::EnsureApp();
    testsupport::TempDir dir;
    core::WriteFileAtomically(dir / "prompt.wav", "RIFF");
    testsupport::QueueDispatcher dispatcher;
    testsupport::LogCapture log;
    QtAudioOut out(dispatcher);
    // before Open, as the output always answered
    EXPECT_EQ(out.CreateStream(dir / "prompt.wav"), 0u);
    EXPECT_FALSE(out.Play(1));
    out.FreeStream(1);
    out.Close();
    // speech waits for its samples to sound: asked on the thread they would sound on, it is
    // refused at once, and the module's warning reaches the till's log
    EXPECT_FALSE(out.PlayPcm(std::vector<std::int16_t>(16, 0), 16000));
    EXPECT_TRUE(log.Contains("语音只能在语音线程播放")) << log.Text();
    if (!QtAudioOut::HasDevice()) {
        EXPECT_FALSE(out.Open()) << "no audio output on this machine";
        return;
    }
    ASSERT_TRUE(out.Open());
    EXPECT_GT(out.CreateStream(dir / "prompt.wav"), 0u);
    EXPECT_EQ(out.CreateStream(dir / "missing.wav"), 0u);
    out.Close();
}

} // namespace
} // namespace devices::voice
