/*
 * Checks the conversion between UTF-8 and GBK and the helpers that measure or cut text by its GBK
 * size. Good text is compared with the output of the iconv program and converted back; bad text
 * must raise in strict mode, the default, and come out with replacements in GbkMode::Lenient. A
 * lenient conversion also leaves a warning in the log, which is read back from a temporary folder.
 * The cutting helpers take and return UTF-8 but count GBK bytes, so the expected lengths in their
 * tables differ from the UTF-8 sizes.
 */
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
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before iconv opens it.
    std::ofstream(in, std::ios::binary) << text;
    const std::string command = std::string("iconv -f ") + from + " -t " + to + " " + in.string();
    std::string out;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[256];
    std::size_t n;
    // Appends by count and not as a C string, so zero bytes in the output would survive.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

class GbkRoundTripTest : public ::testing::TestWithParam<const char *>
{
};

// For valid text the two modes must agree, so the way back is run in both. The empty string is
// among the texts and must stay empty.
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

// Fixed bytes that need no external program: eight characters give sixteen bytes.
TEST(GbkTest, KnownBytesOfASettingsName)
{
    EXPECT_EQ(core::Utf8ToGbk("零售前台销售参数"),
              "\xC1\xE3\xCA\xDB\xC7\xB0\xCC\xA8\xCF\xFA\xCA\xDB\xB2\xCE\xCA\xFD");
    // Two Chinese characters of 2 plus two letters of 1 make 6.
    EXPECT_EQ(core::GbkWidth("零售ab"), 6u);
}

struct BadInput
{
    const char *name;
    // Input in the source encoding, broken on purpose; a std::string, because it need not be valid
    // text.
    std::string bytes;
    bool fromGbk; // true: GBK -> UTF-8; false: UTF-8 -> GBK
    // Expected result in the target encoding, so for a UTF-8 source this holds GBK bytes.
    std::string lenient;
};

class GbkBadInputTest : public ::testing::TestWithParam<BadInput>
{
};

// The strict call passes no mode and so also pins down the default.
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

// Towards UTF-8 a bad byte becomes U+FFFD (EF BF BD); towards GBK the replacement is "?". One
// replacement stands for one broken unit: the four bytes of the emoji give a single "?", and so do
// the two bytes of a cut sequence. A lead byte with a wrong trail loses only itself, so the "1"
// after 81 is kept. The literals are split after some escapes because a hex escape swallows every
// hex digit that follows: "\x81" and "1" written together would read as \x811.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    GbkBadInputTest,
    ::testing::Values(
        BadInput{"GbkInvalidByteInMiddle", kLing + "\xFF" + kShou, true, "零\xEF\xBF\xBD售"},
        BadInput{"GbkLeadByteCutAtEnd", kLing + kShou + "\xC1", true, "零售\xEF\xBF\xBD"},
        BadInput{"GbkLeadWithBadTrailKeepsTrail",
                 kLing
                     + "\x81"
                       "1"
                     + kShou,
                 true,
                 "零\xEF\xBF\xBD"
                 "1售"},
        BadInput{"Utf8UnmappableEmoji",
                 "价格\xF0\x9F\x98\x80"
                 "10元",
                 false,
                 core::Utf8ToGbk("价格?10元")},
        BadInput{"Utf8StrayContinuationByte",
                 "a\x80"
                 "b",
                 false,
                 "a?b"},
        BadInput{"Utf8SequenceCutBeforeNextChar",
                 "\xF0\x9F"
                 "元",
                 false,
                 "?" + core::Utf8ToGbk("元")},
        BadInput{"Utf8SequenceCutAtEnd", "元\xE5\x85", false, core::Utf8ToGbk("元") + "?"}),
    [](const auto &row) { return std::string(row.param.name); });

// The input has two emoji that GBK lacks, so the one warning must report the count 2. The
// converted text itself must not reach the log.
TEST(GbkTest, LenientConversionLogsOneWarningWithoutTheText)
{
    testsupport::TempDir dir;
    core::InitLogging(dir.Path());
    core::Utf8ToGbk("secret\xF0\x9F\x98\x80\xF0\x9F\x98\x80", GbkMode::Lenient);
    // Logging is ended before the file is opened, so the checks see the finished log.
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

// A column's byte cut: the head or tail of at most `keep` GBK bytes of a text wider than
// `limit`, never half a character, and the text whole when it fits.
TEST(GbkTest, ByteCutsKeepWholeCharacters)
{
    const std::string han = "汉";                 // two GBK bytes, three UTF-8 bytes
    const std::string emoji = "\xF0\x9F\x98\x80"; // not in GBK: one byte, as "?"
    auto times = [](const std::string &text, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += text;
        return out;
    };
    struct Row
    {
        const char *name;
        std::string text;
        // limit decides whether to cut at all, keep how much remains after a cut. With 50 and 48,
        // a text of 50 bytes comes back whole although it is longer than keep, while 62 bytes are
        // cut to 48.
        std::size_t limit, keep;
        std::string head, tail;
    };
    // Head and tail can end up with different lengths. For "a" and 30 characters with keep 48, the
    // head is 1 + 23 * 2 = 47 bytes, as one more character would make 49, while the tail gets
    // exactly 24 * 2 = 48. The emoji counts one byte like its "?", but the head returns it
    // unchanged.
    const Row rows[] = {
        {"ascii over the limit",
         std::string(60, 'a') + "bb",
         50,
         48,
         std::string(48, 'a'),
         std::string(46, 'a') + "bb"},
        {"ascii exactly at the limit",
         std::string(50, 'a'),
         50,
         48,
         std::string(50, 'a'),
         std::string(50, 'a')},
        {"empty", "", 50, 48, "", ""},
        {"chinese within the limit", times(han, 25), 50, 48, times(han, 25), times(han, 25)},
        {"chinese over: 48 bytes are 24 characters",
         times(han, 26),
         50,
         48,
         times(han, 24),
         times(han, 24)},
        {"a cut inside a character moves back",
         "a" + times(han, 30),
         50,
         48,
         "a" + times(han, 23),
         times(han, 24)},
        {"odd keep from the tail",
         times(han, 30) + "a",
         50,
         49,
         times(han, 24),
         times(han, 24) + "a"},
        {"a character GBK lacks counts one",
         emoji + times(han, 30),
         50,
         49,
         emoji + times(han, 24),
         times(han, 24)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(core::GbkHead(row.text, row.limit, row.keep), row.head);
        EXPECT_EQ(core::GbkTail(row.text, row.limit, row.keep), row.tail);
    }
}

// The width is a maximum and the result is not padded: "a可口可乐" at 6 stops at 1 + 2 + 2 = 5, since
// the next character would reach 7. Width 0 gives an empty string.
TEST(GbkTest, TruncateToWidthKeepsWholeCharacters)
{
    struct Case
    {
        const char *Text;
        int Width;
        const char *Expected;
    };
    const Case cases[] = {
        {"可口可乐饮料", 6, "可口可"}, // an all-Chinese name keeps three characters
        {"a可口可乐", 6, "a可口"},     // the next character would not fit
        {"ab可口可乐", 6, "ab可口"},
        {"cola", 6, "cola"}, // a text that fits comes back whole
        {"可口", 6, "可口"},
        {"coca-cola", 6, "coca-c"},
        {"可口", 0, ""},
        {"", 6, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(core::TruncateToWidth(c.Text, c.Width), c.Expected) << c.Text << " " << c.Width;
}

} // namespace
