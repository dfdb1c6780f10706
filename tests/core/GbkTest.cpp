#include "core/Gbk.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using core::GbkMode;

// Runs the system's iconv program, so our conversion is compared with iconv's
// own output and not with bytes we typed ourselves.
std::string IconvProgram(const std::string &text, const char *from, const char *to)
{
    testsupport::TempDir dir;
    const auto in = dir / "in";
    std::ofstream(in, std::ios::binary) << text;
    const std::string command = std::string("iconv -f ") + from + " -t " + to + " " + in.string();
    std::string out;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

class GbkRoundTripTest : public ::testing::TestWithParam<const char *> {};

TEST_P(GbkRoundTripTest, MatchesIconvAndRoundTrips)
{
    const std::string utf8 = GetParam();
    const std::string gbk = core::Utf8ToGbk(utf8);
    EXPECT_EQ(gbk, IconvProgram(utf8, "UTF-8", "GBK"));
    EXPECT_EQ(core::GbkToUtf8(gbk), utf8);
    EXPECT_EQ(core::GbkToUtf8(gbk, GbkMode::Lenient), utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts,
                         GbkRoundTripTest,
                         ::testing::Values("零售前台销售参数",
                                           "开始链接新数据库",
                                           "当前程序进程已存在，请先重启电脑，再打开收银程序！",
                                           "农夫山泉550ml ￥2.00 €",
                                           "plain ascii 123",
                                           ""));

TEST(GbkTest, KnownBytesOfASettingsName)
{
    EXPECT_EQ(core::Utf8ToGbk("零售前台销售参数"),
              "\xC1\xE3\xCA\xDB\xC7\xB0\xCC\xA8\xCF\xFA\xCA\xDB\xB2\xCE\xCA\xFD");
    EXPECT_EQ(core::GbkWidth("零售ab"), 6u);
}

struct BadInput
{
    const char *name;
    std::string bytes;
    bool fromGbk; // true: GBK -> UTF-8; false: UTF-8 -> GBK
    std::string lenient;
};

class GbkBadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(GbkBadInputTest, StrictRaisesLenientKeepsEveryValidCharacter)
{
    const BadInput &c = GetParam();
    if (c.fromGbk) {
        EXPECT_THROW(core::GbkToUtf8(c.bytes), core::EEncodingError);
        EXPECT_EQ(core::GbkToUtf8(c.bytes, GbkMode::Lenient), c.lenient);
    } else {
        EXPECT_THROW(core::Utf8ToGbk(c.bytes), core::EEncodingError);
        EXPECT_EQ(core::Utf8ToGbk(c.bytes, GbkMode::Lenient), c.lenient);
    }
}

const std::string kLing = "\xC1\xE3"; // 零 in GBK
const std::string kShou = "\xCA\xDB"; // 售 in GBK

INSTANTIATE_TEST_SUITE_P(
    Cases,
    GbkBadInputTest,
    ::testing::Values(
        BadInput{"GbkInvalidByteInMiddle", kLing + "\xFF" + kShou, true, "零\xEF\xBF\xBD售"},
        BadInput{"GbkLeadByteCutAtEnd", kLing + kShou + "\xC1", true, "零售\xEF\xBF\xBD"},
        BadInput{"GbkLeadWithBadTrailKeepsTrail", kLing + "\x81" "1" + kShou, true,
                 "零\xEF\xBF\xBD" "1售"},
        BadInput{"Utf8UnmappableEmoji", "价格\xF0\x9F\x98\x80" "10元", false,
                 core::Utf8ToGbk("价格?10元")},
        BadInput{"Utf8StrayContinuationByte", "a\x80" "b", false, "a?b"},
        BadInput{"Utf8SequenceCutBeforeNextChar", "\xF0\x9F" "元", false, "?" + core::Utf8ToGbk("元")},
        BadInput{"Utf8SequenceCutAtEnd", "元\xE5\x85", false, core::Utf8ToGbk("元") + "?"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(GbkTest, LenientConversionLogsOneWarningWithoutTheText)
{
    testsupport::TempDir dir;
    core::InitLogging(dir.Path());
    core::Utf8ToGbk("secret\xF0\x9F\x98\x80\xF0\x9F\x98\x80", GbkMode::Lenient);
    core::ShutdownLogging();

    std::ifstream in(dir / "Logs" / "FrontTill.log");
    std::stringstream log;
    log << in.rdbuf();
    const std::string text = log.str();
    EXPECT_NE(text.find("[ WARN]"), std::string::npos);
    EXPECT_EQ(text.find("[ WARN]"), text.rfind("[ WARN]")); // once per call, not per character
    EXPECT_NE(text.find("2 处"), std::string::npos);
    EXPECT_EQ(text.find("secret"), std::string::npos);
}

} // namespace
