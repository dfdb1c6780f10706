// The remote-assistance tool: its 20-second guard, its setting, the manifest check before it
// starts (through the real launcher with a small program of the test), the progress window on
// the scheduler and its desktop entry; and the BIOS UUID, the folder listing and the desktop
// entry of any program.
#include "DownloadsFixture.h"

#include "core/Exception.h"
#include "platform/ProcessLauncher.h"
#include "shell/downloads/RemoteAssistance.h"
#include "support/ScriptedPrompt.h"

#include <gmock/gmock.h>

namespace shell::downloads::testing {
namespace {

using ::testing::ElementsAre;
using testsupport::PromptKind;

class RemoteAssistanceTest : public DownloadsTest
{
protected:
    TRemoteAssistance Assistance(TResourceDownloader &downloader, platform::IProcessLauncher &launcher,
                                 std::string program = "assist.sh")
    {
        TRemoteAssistanceEnv env;
        env.ProgramDir = dir.Path();
        env.Program = std::move(program);
        env.Downloader = &downloader;
        env.Launcher = &launcher;
        env.Prompt = &prompt;
        env.Scheduler = &scheduler;
        env.Clock = clock;
        env.Desktop = dir / "Desktop";
        fs::create_directories(env.Desktop);
        return TRemoteAssistance(std::move(env));
    }

    testsupport::ScriptedPrompt prompt;
    testsupport::ManualScheduler scheduler;
    testsupport::RecordingProcessLauncher recorder;
    std::shared_ptr<core::FixedClock> clock = std::make_shared<core::FixedClock>("2024-03-05 09:30:00");
};

TEST_F(RemoteAssistanceTest, AVerifiedProgramStartsOnceIn20SecondsWithItsProgressAndShortcut)
{
    // A small real program that ends at once.
    const std::string program = DownloadsTestText("/bin/true");
    ASSERT_FALSE(program.empty());
    Publish("/Bramble/resources/assist.sh", "assist.sh", program);
    TResourceDownloader downloader = Downloader();
    platform::PosixProcessLauncher launcher(dir.Path());
    TRemoteAssistance assistance = Assistance(downloader, launcher);

    assistance.StartRemoteAssistance();
    EXPECT_EQ(Text("assist.sh"), program) << "fetched when missing";
    EXPECT_TRUE(fs::exists(dir / "Desktop" / "assist.desktop"));
    for (int step = 0; step < 20; ++step)
        scheduler.Advance(std::chrono::milliseconds(500));
    EXPECT_EQ(scheduler.Pending(), 0u);
    std::vector<std::string> positions;
    for (const auto &shown : prompt.Shown())
        if (shown.kind == PromptKind::ProgressStep)
            positions.push_back(shown.detail);
    EXPECT_EQ(positions.size(), 20u);
    EXPECT_EQ(positions.front(), "5");
    EXPECT_EQ(positions.back(), "100");
    EXPECT_EQ(prompt.ProgressCloses(), 1);
    ASSERT_EQ(prompt.Shown().front().kind, PromptKind::Progress);
    EXPECT_EQ(prompt.Shown().front().caption, kRemoteAssistanceProgressText);
    EXPECT_EQ(prompt.Shown().front().detail, "max=100");

    // a second start within 20 seconds only shows the wait tip
    clock->Advance(20'000);
    prompt.Expect(PromptKind::Tip, kRemoteAssistanceBusyText);
    assistance.StartRemoteAssistance();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(prompt.Texts(PromptKind::Progress).size(), 1u);

    // later it starts again, the program already there and checked again
    clock->Advance(1'000);
    TRemoteAssistance again = Assistance(downloader, recorder);
    again.StartRemoteAssistance();
    ASSERT_EQ(recorder.started.size(), 1u);
    EXPECT_EQ(recorder.started[0].Program, dir / "assist.sh");
    EXPECT_EQ(recorder.started[0].WorkingDir, dir.Path());
    EXPECT_EQ(AskedFor("https://" + resourceHost + "/Bramble/resources/assist.sh"), 1u);
}

TEST_F(RemoteAssistanceTest, AnUnverifiedOrUnconfiguredProgramIsNotStarted)
{
    struct Case
    {
        const char *Name;
        std::string Program;
        std::string Body; //!< what lies in the program folder ("" nothing)
        const char *Tip;
        bool Published;
    };
    const std::vector<Case> cases = {
        {"not configured", "", "", kRemoteAssistanceMissingText, false},
        {"a name leaving the folder", "../assist.sh", "", kRemoteAssistanceMissingText, false},
        {"a program the manifest does not know", "assist.sh", "#!/bin/sh\n", kRemoteAssistanceUnverifiedText, false},
        {"a program whose bytes differ", "assist.sh", "#!/bin/sh\nrm -rf /\n", kRemoteAssistanceUnverifiedText, true},
        {"a program the server does not have", "assist.sh", "", kRemoteAssistanceFetchFailedText, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        entries.clear();
        copies.clear();
        fs::remove(dir / "assist.sh");
        if (c.Published)
            Publish("/Bramble/resources/assist.sh", "assist.sh", "#!/bin/sh\nexit 0\n");
        else
            SignManifest();
        if (!c.Body.empty())
            Write("assist.sh", c.Body);
        TResourceDownloader downloader = Downloader();
        TRemoteAssistance assistance = Assistance(downloader, recorder, c.Program);
        prompt.Expect(PromptKind::Tip, c.Tip);
        assistance.StartRemoteAssistance();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_TRUE(recorder.started.empty());
        EXPECT_FALSE(Exists("assist.sh")) << "an unverified program is deleted";
    }
}

TEST(ShortcutTest, ADesktopEntryNeedsTheTargetAndTheFolder)
{
    testsupport::TempDir dir;
    core::WriteFileAtomically(dir / "tool $1.sh", "x");
    EXPECT_FALSE(CreateShortcut(dir / "missing.sh", {}, dir.Path()));
    EXPECT_FALSE(CreateShortcut(dir / "tool $1.sh", {}, dir / "no-folder"));
    ASSERT_TRUE(CreateShortcut(dir / "tool $1.sh", {}, dir.Path()));
    const std::string entry = DownloadsTestText(dir / "tool $1.desktop");
    EXPECT_NE(entry.find("Exec=\"" + (dir / "tool \\$1.sh").string() + "\""), std::string::npos) << entry;
    EXPECT_NE(entry.find("Path=" + dir.Path().string() + "\n"), std::string::npos);
    EXPECT_TRUE(CreateShortcut(dir / "tool $1.sh", "Named", dir.Path()));
    EXPECT_TRUE(fs::exists(dir / "Named.desktop"));
}

TEST(BiosUuidTest, AnUnusableUuidFallsBackToTheMachineId)
{
    testsupport::TempDir dir;
    fs::create_directories(dir / "net");
    const std::string machineId = platform::MachineId(dir / "net");
    struct Case
    {
        const char *Name;
        std::optional<std::string> File;
        std::string Answer;
    };
    const std::vector<Case> cases = {
        {"a real UUID", "4C4C4544-0042-3510-8051-B4C04F4E4D32\n", "4C4C4544-0042-3510-8051-B4C04F4E4D32"},
        {"all F", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF\n", machineId},
        {"empty", "\n", machineId},
        {"unreadable", std::nullopt, machineId},
    };
    for (const Case &c : cases) {
        fs::remove(dir / "uuid");
        if (c.File)
            core::WriteFileAtomically(dir / "uuid", *c.File);
        EXPECT_EQ(GetBIOS_UUID(dir / "uuid", dir / "net"), c.Answer) << c.Name;
    }
}

TEST(FolderFilesTest, ListingLeavesTheWorkingDirectoryAndDeletingKeepsSubFolders)
{
    testsupport::TempDir dir;
    core::WriteFileAtomically(dir / "b.txt", "b");
    core::WriteFileAtomically(dir / "a.txt", "a");
    fs::create_directories(dir / "sub");
    core::WriteFileAtomically(dir / "sub" / "c.txt", "c");
    const fs::path before = fs::current_path();
    std::vector<std::string> names = {"stale"};
    EXPECT_THAT(ListDirFiles(dir.Path(), names), ElementsAre((dir / "a.txt").string(), (dir / "b.txt").string()));
    EXPECT_THAT(names, ElementsAre("a.txt", "b.txt"));
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_THROW(ListDirFiles(dir / "missing", names), core::EInOutError);

    DeleteAllFiles(dir.Path());
    EXPECT_FALSE(fs::exists(dir / "a.txt"));
    EXPECT_TRUE(fs::exists(dir / "sub" / "c.txt"));
}

} // namespace
} // namespace shell::downloads::testing
