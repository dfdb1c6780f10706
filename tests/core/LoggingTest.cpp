/*
 * Drives the logger through its free functions and judges it by the file it leaves behind. A test
 * starts logging in the fixture's folder, writes, shuts logging down and only then reads
 * Logs/FrontTill.log back. The logger is shared by the whole process, so the fixture shuts it down
 * after each of its tests, and the test of logging before a start shuts it down first. Level
 * parsing and the masking of bound values are also called directly.
 */
#include "core/Logging.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, not an error, so callers assert the line
// count before they index.
std::vector<std::string> ReadLines(const std::filesystem::path &file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class LoggingTest : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so logging stops before dir goes, even when
    // an ASSERT left the test early. After a test that ran through it is a second shutdown in a
    // row, which must do no harm.
    void TearDown() override { core::ShutdownLogging(); }
    std::filesystem::path LogFile() const { return dir / "Logs" / "FrontTill.log"; }
    testsupport::TempDir dir;
};

TEST_F(LoggingTest, WritesTheTillsLinePatternBesideTheProgram)
{
    core::InitLogging(dir.Path());
    EXPECT_EQ(core::LogFilePath(), LogFile());
    core::LogInfo("开始链接新数据库");
    core::LogWarn("w");
    core::LogError("e");
    core::LogFatal("f");
    core::ShutdownLogging();

    const auto lines = ReadLines(LogFile());
    ASSERT_EQ(lines.size(), 4u);
    // regex_match needs the whole line to fit: date, time with milliseconds after a colon, and the
    // level padded on the left to five characters.
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} \[ INFO\] 开始链接新数据库)")))
        << lines[0];
    EXPECT_NE(lines[1].find("[ WARN] w"), std::string::npos);
    EXPECT_NE(lines[2].find("[ERROR] e"), std::string::npos);
    EXPECT_NE(lines[3].find("[FATAL] f"), std::string::npos);
}

TEST_F(LoggingTest, LevelFiltersAndCanBeRaisedWhileRunning)
{
    core::InitLogging(dir.Path(), core::LogLevel::Info);
    core::LogDebug("hidden");
    EXPECT_FALSE(core::IsLogEnabled(core::LogLevel::Debug));
    // Must take effect without a new InitLogging; the message logged before it stays dropped.
    core::SetLogLevel(core::LogLevel::Trace);
    core::LogDebug("shown");
    core::LogTrace("traced");
    core::ShutdownLogging();

    const auto lines = ReadLines(LogFile());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("[DEBUG] shown"), std::string::npos);
    EXPECT_NE(lines[1].find("[TRACE] traced"), std::string::npos);
}

TEST_F(LoggingTest, AppendsAcrossStarts)
{
    core::InitLogging(dir.Path());
    core::LogInfo("first run");
    core::ShutdownLogging();
    core::InitLogging(dir.Path());
    core::LogInfo("second run");
    core::ShutdownLogging();

    const auto lines = ReadLines(LogFile());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("first run"), std::string::npos);
    EXPECT_NE(lines[1].find("second run"), std::string::npos);
}

TEST_F(LoggingTest, RollsAtFiveMegabytes)
{
    core::InitLogging(dir.Path());
    // 5300 lines of 1000 characters are 5,300,000 bytes before any prefix, just over the limit of
    // 5,242,880, so the file rolls once and the last lines start a new one. The slack of 2048
    // bytes below allows for about two lines.
    const std::string line(1000, 'x');
    for (int i = 0; i < 5300; ++i)
        core::LogInfo(line);
    core::ShutdownLogging();

    const auto backup = dir / "Logs" / "FrontTill.log.1";
    ASSERT_TRUE(std::filesystem::exists(backup));
    EXPECT_LE(std::filesystem::file_size(backup), 5u * 1024 * 1024 + 2048);
    EXPECT_GT(std::filesystem::file_size(backup), 5u * 1024 * 1024 - 2048);
    EXPECT_GT(std::filesystem::file_size(LogFile()), 0u);
}

TEST(LogLevelTest, ParsesTheLevelNamesOfThePropertiesFile)
{
    EXPECT_EQ(core::ParseLogLevel("DEBUG"), core::LogLevel::Debug);
    // Case and surrounding blanks do not matter, while an unknown or empty name gives nullopt
    // instead of some default level.
    EXPECT_EQ(core::ParseLogLevel(" info "), core::LogLevel::Info);
    EXPECT_EQ(core::ParseLogLevel("Warn"), core::LogLevel::Warn);
    EXPECT_EQ(core::ParseLogLevel("TRACE"), core::LogLevel::Trace);
    EXPECT_EQ(core::ParseLogLevel("verbose"), std::nullopt);
    EXPECT_EQ(core::ParseLogLevel(""), std::nullopt);
}

TEST(LogBeforeInitTest, IsNeverFatal)
{
    core::ShutdownLogging();
    EXPECT_NO_THROW(core::LogInfo("dropped"));
    EXPECT_NO_THROW(core::LogError("to stderr"));
}

// The database library's error text names the statement's bound values; the log keeps the
// statement and never the values (card numbers and payment codes are among them).
TEST_F(LoggingTest, TheValuesBoundToAFailedStatementNeverReachTheLog)
{
    const std::string error =
        "update conflicts with concurrent update while executing \"UPDATE pos_order SET "
        "order_printed_num = :order_printed_num WHERE order_no = :order_no\" with "
        ":order_printed_num=\"88001234567\", :order_no=\"S1\"";
    const struct
    {
        std::string text, logged;
    } cases[] = {
        {"no statement here", "no statement here"},
        {error,
         "update conflicts with concurrent update while executing \"UPDATE pos_order SET "
         "order_printed_num = :order_printed_num WHERE order_no = :order_no\" with (bound "
         "values not logged)"},
        {"DoPayment ERROR: " + error + "\nnext line",
         "DoPayment ERROR: update conflicts with concurrent update while executing \"UPDATE "
         "pos_order SET order_printed_num = :order_printed_num WHERE order_no = :order_no\" "
         "with (bound values not logged)\nnext line"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(core::WithoutBoundValues(c.text), c.logged);

    core::InitLogging(dir.Path());
    // Two failed statements in one message: masking has to start again after the line break, or
    // the second list would carry the number into the log.
    core::LogError(error + "\n" + error);
    core::LogToLogger("orders", core::LogLevel::Warn, error);
    core::ShutdownLogging();
    std::ifstream in(LogFile());
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written.find("88001234567"), std::string::npos) << written;
    // Without this check an empty log would pass.
    EXPECT_NE(written.find("UPDATE pos_order SET"), std::string::npos) << written;
}

} // namespace
