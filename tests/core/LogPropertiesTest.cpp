/*
 * Checks the logging settings kept in a properties file: writing them, parsing them, starting the
 * log from them and reading the resulting log file. The tests with the fixture first put a dummy
 * file in place, because WriteLogProperties rewrites an existing file but doesn't create one.
 * ConfigureLoggingFromProperties then starts logging, and ShutdownLogging comes before the log is
 * read. Logging is reached through free functions without a handle, so its state is shared by the
 * tests and has to be ended after each. The last test covers the atomic file writer on its own.
 */
#include "core/LogProperties.h"

#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace core {
namespace {

// ReadWholeFile returns an optional; the placeholder makes an absent file show up as such in a
// failed comparison.
std::string Read(const std::filesystem::path &file)
{
    return ReadWholeFile(file).value_or("<missing>");
}

// The complete file expected for the info level, byte for byte with CRLF line ends. At debug level
// the root logger line differs and the backup count is 60 in place of 30.
const char *const kInfoLines = "logkit.debug=false\r\n"
                               "logkit.rootLogger=info, fileAppender\r\n"
                               "logkit.appender.fileAppender=TRollingFileAppender\r\n"
                               "logkit.appender.fileAppender.MaxBackupIndex=30\r\n"
                               "logkit.appender.fileAppender.MaxFileSize=5M\r\n"
                               "logkit.appender.fileAppender.File=Logs\\FrontTill.log\r\n"
                               "logkit.appender.fileAppender.AppDir=true\r\n"
                               "logkit.appender.fileAppender.Append=true\r\n"
                               "logkit.appender.fileAppender.layout=TPatternLayout\r\n"
                               "logkit.appender.fileAppender.layout.Pattern="
                               "%d{yyyy-mm-dd hh:nn:ss:zzz} [%5p] %m%n\r\n";

class LogPropertiesTest : public ::testing::Test
{
protected:
    // Runs even when an ASSERT has left the test early, and before dir is destroyed.
    // ShutdownLogging must therefore accept being called twice, or without logging ever having
    // started.
    void TearDown() override { ShutdownLogging(); }
    testsupport::TempDir dir;
};

TEST_F(LogPropertiesTest, WritesTheExactLinesOnlyWhenTheFileIsThere)
{
    EXPECT_FALSE(WriteLogProperties(dir.Path(), dir / "FrontTill", "Debug"));
    // A refused write must leave no probe file behind either.
    EXPECT_FALSE(std::filesystem::exists(dir / "logkit_touch.properties"));
    EXPECT_FALSE(std::filesystem::exists(dir / kLogPropertiesFile));

    std::ofstream(dir / kLogPropertiesFile) << "old";
    EXPECT_EQ(FindLogProperties(dir.Path()), dir / kLogPropertiesFile);
    EXPECT_FALSE(WriteLogProperties(dir.Path(), dir / "OtherTill", "Debug"));
    // What counts is the program's file name: a folder called FrontTill doesn't help. The
    // extension is ignored, as the FrontTill.exe call further down shows.
    EXPECT_FALSE(WriteLogProperties(dir.Path(), dir / "FrontTill" / "OtherTill", "Debug"));
    EXPECT_EQ(Read(dir / kLogPropertiesFile), "old");

    // Only the exact spelling "Debug" selects debug output. Lower-case "debug" and an empty level
    // both end up with the info lines.
    for (const char *level : {"debug", "Info", ""}) {
        EXPECT_TRUE(WriteLogProperties(dir.Path(), dir / "FrontTill", level));
        EXPECT_EQ(Read(dir / kLogPropertiesFile), kInfoLines) << level;
    }
    EXPECT_TRUE(WriteLogProperties(dir.Path(), dir / "FrontTill.exe", "Debug"));
    const std::string debug = Read(dir / kLogPropertiesFile);
    EXPECT_NE(debug.find("logkit.rootLogger=debug, fileAppender\r\n"), std::string::npos);
    EXPECT_NE(debug.find("MaxBackupIndex=60\r\n"), std::string::npos);
}

TEST_F(LogPropertiesTest, ReadsTheFileItWritesAndLogsInThePattern)
{
    std::ofstream(dir / kLogPropertiesFile) << "x";
    WriteLogProperties(dir.Path(), dir / "FrontTill", "Info");
    ASSERT_TRUE(ConfigureLoggingFromProperties(dir / kLogPropertiesFile, dir.Path()));
    // The properties say Logs\FrontTill.log; the backslash has to become a folder separator below
    // the given directory.
    EXPECT_EQ(LogFilePath(), dir / "Logs" / "FrontTill.log");
    LogInfo("开始链接新数据库");
    LogDebug("not at info");
    // A logger name that the properties don't mention still writes to the same file through the
    // root logger.
    LogToLogger("Logger2", LogLevel::Info, "second logger");
    ShutdownLogging();
    const std::string log = Read(dir / "Logs" / "FrontTill.log");
    // %5p pads the level to five characters, hence the blank in "[ INFO]". The pattern is
    // anchored, so this must be the first thing in the log.
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} \[ INFO\] 开始链接新数据库\n)")))
        << log;
    EXPECT_EQ(log.find("not at info"), std::string::npos);
    EXPECT_NE(log.find("[ INFO] second logger"), std::string::npos);
}

TEST_F(LogPropertiesTest, ChangedLevelAppliesAtTheNextStart)
{
    std::ofstream(dir / kLogPropertiesFile) << "x";
    WriteLogProperties(dir.Path(), dir / "FrontTill", "Info");
    ASSERT_TRUE(ConfigureLoggingFromProperties(dir / kLogPropertiesFile, dir.Path()));
    // Rewrites the file while logging is running. The running log keeps the info level, so "first
    // run" is dropped; the new level counts only after the shutdown and the next configure call.
    WriteLogProperties(dir.Path(), dir / "FrontTill", "Debug");
    LogDebug("first run");
    ShutdownLogging();
    ASSERT_TRUE(ConfigureLoggingFromProperties(dir / kLogPropertiesFile, dir.Path()));
    EXPECT_EQ(CurrentLogLevel(), LogLevel::Debug);
    LogDebug("second run");
    ShutdownLogging();
    const std::string log = Read(dir / "Logs" / "FrontTill.log");
    EXPECT_EQ(log.find("first run"), std::string::npos);
    EXPECT_NE(log.find("[DEBUG] second run"), std::string::npos);
}

TEST_F(LogPropertiesTest, ParsesKeysAndIgnoresFilesThatSayNothing)
{
    // The name after the comma, here A, selects which logkit.appender keys are read. Blanks around
    // the equals sign and an upper-case level are accepted, and 512K means 512 * 1024 = 524288
    // bytes.
    const auto setup = ParseLogProperties("# comment\n"
                                          "logkit.rootLogger = TRACE, A\n"
                                          "logkit.appender.A.File=Logs\\Other.log\n"
                                          "logkit.appender.A.MaxFileSize=512K\n"
                                          "logkit.appender.A.MaxBackupIndex=7\n"
                                          "logkit.appender.A.Append=false\n",
                                          dir.Path());
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->level, LogLevel::Trace);
    EXPECT_EQ(setup->file, dir / "Logs" / "Other.log");
    EXPECT_EQ(setup->maxFileSize, 512 * 1024);
    EXPECT_EQ(setup->maxBackups, 7);
    EXPECT_FALSE(setup->append);
    // Without a rootLogger line there is no setup at all, rather than one filled with defaults.
    EXPECT_FALSE(ParseLogProperties("logkit.debug=false\n", dir.Path()));
    EXPECT_FALSE(ConfigureLoggingFromProperties(dir / "missing.properties", dir.Path()));
    // Minutes can be written nn or, after hh, mm. The mm in yyyy-mm-dd stays the month (%m), while
    // the one in hh:mm becomes %M.
    EXPECT_EQ(TranslateLogPattern("%d{yyyy-mm-dd hh:nn:ss:zzz} [%5p] %m%n"),
              "%D{%Y-%m-%d %H:%M:%S:%q} [%5p] %m%n");
    EXPECT_EQ(TranslateLogPattern("%d{hh:mm}"), "%D{%H:%M}");
}

TEST(AtomicFile, ReplacesWholeAndKeepsTheOldFileOnFailure)
{
    testsupport::TempDir dir;
    const auto file = dir / "a.xml";
    WriteFileAtomically(file, "first");
    // The second write goes over an existing file and must also give it the requested permissions.
    WriteFileAtomically(
        file, "second", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(Read(file), "second");
    struct stat st
    {
    };
    // Fatal on failure, because st holds nothing useful unless stat succeeded.
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_THROW(WriteFileAtomically(dir / "no" / "such" / "folder.xml", "x"), EInOutError);
    std::size_t entries = 0;
    // Counts what is left in the folder. Only a.xml may remain, so the failed write must not have
    // created the folder "no" either.
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
}

} // namespace
} // namespace core
