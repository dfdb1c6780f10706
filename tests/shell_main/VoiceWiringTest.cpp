// The run's voice as the screens reach it: the quick cash screen's speech prompt answers
// available once the speech is loaded by the sale tile's start, the sale screen's member-saving
// prompt is spoken through the checkout's voice threads, and the access terminal registered for
// the run is absent unless the simulators are on.
#include "shell/wiring/SpeechWiring.h"
#include "shell/wiring/VoiceWiring.h"

#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "devices/voice_access/AccessTerminal.h"
#include "services/context/NamedCacheContext.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "core/AtomicFile.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(VoiceWiringTest, SpeechLoadedByTheSaleStartIsWhatTheScreensAskAndSpeakThrough)
{
    testsupport::TempDir programDir;
    testsupport::ScriptedPrompt prompt;
    auto recording = std::make_unique<devices::voice::TRecordingAudioOut>();
    devices::voice::TRecordingAudioOut &out = *recording;
    TVoiceDevices voice(programDir.Path(), &prompt, std::move(recording));
    services::TCoreLogContext log;
    cards::TVoiceThreads threads(voice.Speech(), voice.Player(), log);
    TVoiceSpeechPrompt quickCash(threads, [&voice] { return voice.SpeechReady(); });
    TSaleSpeech sale([&voice] { return voice.SpeechReady(); }, [&threads] { return &threads; });

    // VoiceSpeak off: nothing is loaded and neither screen speaks.
    EXPECT_FALSE(StartSaleSpeech(voice, false));
    EXPECT_FALSE(quickCash.IsSpeechAvailable());
    EXPECT_FALSE(sale.Loaded());

    EXPECT_TRUE(StartSaleSpeech(voice, true));
    EXPECT_TRUE(quickCash.IsSpeechAvailable());
    ASSERT_TRUE(sale.Loaded());
    sale.Speak("本单会员可优惠12.50元");
    threads.Shutdown();
    const auto spoken = out.CallsStartingWith("pcm");
    ASSERT_EQ(spoken.size(), 1u);
    EXPECT_GT(std::stoul(spoken[0].substr(4)), 1000u);
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST(VoiceWiringTest, TheRunsAccessTerminalIsAbsentUnlessTheSimulatorsAreOn)
{
    struct Case
    {
        const char *name;
        bool simulate;
    };
    for (const Case c : {Case{"absent", false}, Case{"simulated", true}}) {
        testsupport::TempDir programDir;
        testsupport::ScriptedPrompt prompt;
        devices::DeviceBackendRegistry backends(c.simulate);
        devices::VendorLibraryRegistry libraries(programDir.Path(), backends, &prompt);
        const auto script = RegisterTillAccessTerminal(libraries, backends);
        EXPECT_EQ(script != nullptr, c.simulate) << c.name;
        if (c.simulate) {
            core::WriteFileAtomically(programDir.Path() / "AccessControl.dll", "MZ");
            script->Recognise("1024");
            ASSERT_TRUE(devices::voice::AccessTerminal().LoadAccessControlLibrary()) << c.name;
            EXPECT_EQ(devices::voice::AccessTerminal().faceRecognition("http://t/x", "{}"),
                      R"({"verifyStatus":"success","cardNo":"1024"})");
        } else {
            prompt.Expect(testsupport::PromptKind::SystemBox, "AccessControl.dll不存在！").WithCaption("提示");
            EXPECT_FALSE(devices::voice::AccessTerminal().LoadAccessControlLibrary()) << c.name;
            EXPECT_TRUE(prompt.AllAnswered()) << c.name;
            EXPECT_EQ(devices::voice::AccessTerminal().faceRecognition("http://t/x", "{}"), "");
        }
        devices::voice::RegisterAccessTerminal(nullptr);
    }
}

} // namespace
} // namespace shell
