/*
 * Runs three file-based helpers against throwaway folders: a lock per name that tells the first
 * running instance from later ones, a settings file beside the program, and a batch script that is
 * written once. Lock state is probed both from this process and from a child process, because a
 * holder must shut out both. Each test builds its own temporary folder, so no test depends on what
 * another left behind.
 */
#include "platform/SingleInstance.h"

#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "platform/FirebirdScript.h"
#include "platform/SettingsFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace platform {
namespace {

// Another process trying the same lock file: flock(1) from util-linux.
int OtherProcessCanLock(const std::filesystem::path &file)
{
    // With -n a held lock makes flock fail at once instead of blocking the test, and the quotes
    // keep a path with spaces in one piece.
    const std::string command = "flock -n '" + file.string() + "' true";
    const int status = std::system(command.c_str());
    // system() returns a wait status, so the exit code may be read only after WIFEXITED holds. A
    // shell that can't find flock exits with 127, which also reads as "cannot lock".
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SingleInstance, HeldAgainstThisAndOtherProcessesUntilReleased)
{
    testsupport::TempDir dir;
    {
        SingleInstance first(dir.Path(), "pos");
        ASSERT_TRUE(first.IsFirst());
        // A lock owned by the process as a whole would be granted a second time here; this one
        // must be refused between two objects of one process.
        SingleInstance second(dir.Path(), "pos");
        EXPECT_FALSE(second.IsFirst());
        EXPECT_FALSE(OtherProcessCanLock(dir / "pos.lock"));
        SingleInstance other(dir.Path(), "other");
        EXPECT_TRUE(other.IsFirst());
    }
    EXPECT_TRUE(OtherProcessCanLock(dir / "pos.lock"));
    EXPECT_TRUE(IsFirstInstance("pos", dir.Path()));
    // The claim of the first call has to outlive that call, or this one would be told it is first
    // again.
    EXPECT_FALSE(IsFirstInstance("pos", dir.Path())) << "a second call in the process says taken";
}

TEST(SettingsFile, KeysBesideTheProgramReadableByTheOwnerOnly)
{
    testsupport::TempDir dir;
    const SettingsFile settings = SettingsFile::InProgramDir(dir.Path());
    EXPECT_EQ(ReadBookInfo(settings), "");
    EXPECT_FALSE(std::filesystem::exists(dir / kSettingsFileName)) << "reading creates nothing";
    WriteBookInfo(settings, "0a1b2c");
    settings.Write("TillBookCode", "4020");
    settings.Write("TillBookCode", "4021");
    EXPECT_EQ(ReadBookInfo(settings), "0a1b2c");
    EXPECT_EQ(settings.Read("TillBookCode"), "4021");
    EXPECT_FALSE(settings.Read("tillbookcode"));
    struct stat st
    {
    };
    ASSERT_EQ(::stat((dir / kSettingsFileName).c_str(), &st), 0);
    // The mask drops the file type bits, leaving read and write for the owner and nothing for
    // group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_THROW(settings.Write("Key", "two\nlines"), core::EClientHint);
    // One entry for the book info and one for TillBookCode: the second write replaced the first,
    // and the refused value left no entry.
    EXPECT_EQ(settings.ReadAll().size(), 2u);
}

TEST(FirebirdScript, TenLinesWrittenOnce)
{
    const std::string text = FirebirdBatText();
    EXPECT_EQ(text.rfind("@echo off\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\nnet start FirebirdGuardianDefaultInstance\r\nexit\r\n"),
              std::string::npos);
    EXPECT_NE(text.find(R"(shellexecute("""%~0""","::",,"runas",1)(window.close)&exit)"),
              std::string::npos);
    std::size_t lines = 0;
    // Stepping by 2 moves past the CR LF just found. The count reaches ten only if the last line
    // is ended as well.
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2))
        ++lines;
    EXPECT_EQ(lines, 10u);

    testsupport::TempDir dir;
    EXPECT_TRUE(WriteFirebirdBat(dir.Path()));
    // An edit made after the first write must survive: the next call answers false and leaves the
    // bytes alone.
    core::WriteFileAtomically(dir / "firebird.BAT", "edited on site");
    EXPECT_FALSE(WriteFirebirdBat(dir.Path()));
    EXPECT_EQ(core::ReadWholeFile(dir / "firebird.BAT"), "edited on site");
}

} // namespace
} // namespace platform
