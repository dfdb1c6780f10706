#include "devices/weighing/ScaleDecoders.h"

#include <gtest/gtest.h>

#include <functional>

namespace devices {
namespace {

using Decoder = std::function<bool(std::string_view, TScaleReading &)>;

struct DecoderCase
{
    const char *name;
    std::string input;
    bool ok;
    TScaleReading expected;
};

TScaleReading R(double weight, bool stable = false, bool zero = false, bool net = false,
                bool overload = false)
{
    return {weight, stable, zero, net, overload};
}

void RunTable(const Decoder &decode, const std::vector<DecoderCase> &cases)
{
    for (const DecoderCase &c : cases) {
        TScaleReading reading{9, true, true, true, true};
        EXPECT_EQ(decode(c.input, reading), c.ok) << c.name;
        if (c.ok) {
            EXPECT_NEAR(reading.Weight, c.expected.Weight, 1e-9) << c.name;
            EXPECT_EQ(reading.Stable, c.expected.Stable) << c.name;
            EXPECT_EQ(reading.Zero, c.expected.Zero) << c.name;
            EXPECT_EQ(reading.Net, c.expected.Net) << c.name;
            EXPECT_EQ(reading.Overload, c.expected.Overload) << c.name;
        } else {
            EXPECT_EQ(reading, TScaleReading{}) << c.name << ": outputs are cleared";
        }
    }
}

TEST(ScaleTextRules, LinesFieldsPaddingAndTheAcsLFrame)
{
    EXPECT_EQ(SplitScaleLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(LastLineOfLength("12\r\nabc\r\nxyz\r\n12", 3), "xyz");
    EXPECT_FALSE(LastLineOfLength("12\r\n1234", 3));
    EXPECT_EQ(SplitScaleFields("a,b  c , d,"),
              (std::vector<std::string>{"a", "b", "c", "d", ""}));
    EXPECT_EQ(SplitScaleFields("\"x y\",z"), (std::vector<std::string>{"x y", "z"}));
    EXPECT_TRUE(SplitScaleFields("   ").empty());
    EXPECT_EQ(PadText(" 7 ", 3, '0', "前"), "007");
    EXPECT_EQ(PadText("7", 3, '0', "后"), "700");
    EXPECT_EQ(PadText("12345", 3, '0', "前"), "345");
    EXPECT_EQ(PadText("7", 3, '0', "中"), "7");
    EXPECT_EQ(BuildAcsLFrame(0x10, ""), std::string("\x02\x31\x30\x03\r\n"));
    EXPECT_EQ(BuildAcsLFrame(0x0B, "x"), std::string("\x02" "0Bx\x03\r\n"));
}

TEST(ScaleTextDecoders, Ind231Frames)
{
    const auto frame = [](char a, char b, char c, const char *weight) {
        return std::string("\x02") + a + b + c + weight + "000000\r";
    };
    RunTable(ParseInd231Frame,
             {
                 {"divide by 10", frame('\x33', '\x00', '\x00', "012345"), true, R(1234.5, true)},
                 {"and by 1000", frame('\x33', '\x00', '\x01', "012345"), true, R(1.2345, true)},
                 {"negative, unstable", frame('\x35', '\x0A', '\x00', "001250"), true, R(-1.25)},
                 {"overload", frame('\x30', '\x04', '\x00', "000000"), true,
                  R(0, true, true, false, true)},
                 {"not a number", frame('\x30', '\x00', '\x00', "12x456"), false, {}},
                 {"short", "\x02\x30", false, {}},
                 {"empty", "", false, {}},
             });
}

TEST(ScaleTextDecoders, Ds781AndAcsA280)
{
    const auto frame = [](char status, const char *weight, const char *tare) {
        std::string f = std::string("\x02") + status + "  " + weight + "  " + tare;
        f.resize(36, ' ');
        return f + "\n";
    };
    RunTable(ParseDS781Frame,
             {
                 {"stable", frame('\x02', "01.250", "00.000"), true, R(1.25, true)},
                 {"zero, net", frame('\x03', "00.000", "00.100"), true, R(0, true, true, true)},
                 {"overload", frame('\x08', "99.999", "00.000"), true,
                  R(99.999, false, false, false, true)},
                 {"negative overload", frame('\x16', "00.500", "00.000"), true,
                  R(-0.5, true, false, false, true)},
                 {"bad weight", frame('\x02', "ab.cde", "00.000"), false, {}},
                 {"empty", "", false, {}},
             });
    RunTable(ParseAcsA280Text,
             {
                 {"negative, overload, net, stable", "-0.500kg,O,N,S", true,
                  R(-0.5, true, false, true, true)},
                 {"grams unit, zero", "+0.000g,Z,G,U", true, R(0, false, true)},
                 {"three fields", "1.000kg,Z,N", false, {}},
                 {"not a number", "x,Z,N,S", false, {}},
                 {"blank", "  ", false, {}},
             });
}

TEST(ScaleTextDecoders, PortTextsOfTheScaleFamilies)
{
    RunTable(ParseAcsG310Text,
             {
                 {"minus", "\x02-0001.50\x03", true, R(-1.5)},
                 {"plus is stable", "xx\x02+0000.00\x03", true, R(0, true, true)},
                 {"sign E", "\x02" "E0001.50\x03", false, {}},
                 {"no ETX in the last ten", "\x02+0001.50\x03" "0123456789", false, {}},
                 {"short", "\x03", false, {}},
             });
    RunTable(ParseAcsPcText,
             {
                 {"stable net", "ST,NT,+001.250KG", true, R(1.25, true, false, true)},
                 {"gross zero", "US,GS,+000.000kg", true, R(0, false, true)},
                 {"no line of 16", "ST,NT,+1.2KG", false, {}},
                 {"blank", "", false, {}},
             });
    RunTable(ParseAcs15ABText,
             {
                 {"grams", "xx\r\nW:  1500", true, R(1.5)},
                 {"zero", "W:     0", true, R(0, false, true)},
                 {"short", "123", false, {}},
                 {"blank", " \r\n ", false, {}},
             });
    RunTable(ParseRB1900Text,
             {
                 {"stable net negative",
                  std::string(16, ' ') + "SS-001.250 000.100" + std::string(9, ' '), true,
                  R(-1.25, true, true, true)},
                 {"gross", std::string(16, ' ') + "  +001.250 000.000" + std::string(9, ' '), true,
                  R(1.25)},
                 {"no line of 43", "SS-001.250", false, {}},
             });
    RunTable(ParseTBMT2KText,
             {
                 {"stable", "ST, 001.250kg", true, R(1.25, true)},
                 {"zero", "US,NT0.000kg", true, R(0, false, true)},
                 {"short", "ST,1.2", false, {}},
                 {"blank", "", false, {}},
             });
    RunTable(ParseHprtCs1Text,
             {
                 {"stable", "1,S,N,0,1.250,0,0", true, R(1.25, true)},
                 {"overload", "1,F,N,0,9.999,0,0", true, R(9.999, false, false, false, true)},
                 {"zero", "1,U,N,0,0.000,0,0", true, R(0, false, true)},
                 {"six fields", "1,S,N,0,1.250,0", false, {}},
                 {"blank", "", false, {}},
             });
    RunTable(ParseDibalText,
             {
                 {"valid", "#1#1250#1#0#", true, R(1.25, true)},
                 {"net zero", "1#0#0#20", true, R(0, false, true, true)},
                 {"not valid", "#0#1250#1#0#", false, {}},
                 {"short", "#1#1250#", false, {}},
             });
}

TEST(ScaleTextDecoders, TScaleTcsAndOsTexts)
{
    TScaleTextReading out;
    ASSERT_TRUE(ParseTScaleText("junk\r\n@@@@501.2500000000\r\n", out));
    EXPECT_EQ(out.WeightText, "01.250");
    EXPECT_DOUBLE_EQ(out.Reading.Weight, 1.25);
    EXPECT_TRUE(out.Reading.Stable);
    EXPECT_TRUE(out.Reading.Net);
    EXPECT_FALSE(ParseTScaleText("@@@@501.250", out));

    ASSERT_TRUE(ParseTcsText("ST,GS,    001.250", out));
    EXPECT_DOUBLE_EQ(out.Reading.Weight, 1.25);
    EXPECT_TRUE(out.Reading.Stable);
    EXPECT_FALSE(out.Reading.Net);
    ASSERT_TRUE(ParseTcsText("US,NT,         UF", out));
    EXPECT_TRUE(out.Underload);
    EXPECT_TRUE(out.Reading.Net);
    EXPECT_FALSE(ParseTcsText("ST,GS,1.2", out));

    ASSERT_TRUE(ParseOsText("S, 1,.250", "OS2X", out));
    EXPECT_EQ(out.WeightText, "1.250");
    EXPECT_TRUE(out.Reading.Stable);
    ASSERT_TRUE(ParseOsText("U,0,0.000", "OS2X", out));
    EXPECT_TRUE(out.Reading.Zero);
    ASSERT_TRUE(ParseOsText("S,1,2,50,x,y", "OS2X_V2", out));
    EXPECT_DOUBLE_EQ(out.Reading.Weight, 1.25);
    EXPECT_FALSE(ParseOsText("S", "OS2X", out));
}

TEST(ScaleFrameRules, HexDigitBytesAndTheSelfSendingScales)
{
    EXPECT_EQ(HexDigitByteValue(0x35), 5);
    EXPECT_EQ(HexDigitByteValue(0x29), -1);
    EXPECT_FALSE(HexDigitByteValue(0x2D));

    // VIVA: status 21 before the ETX, weight 19 to 15 before.
    const auto viva = [](char status, const std::string &weight) {
        std::string f(4, 'x');
        f += status;
        f += "\x30";
        f += weight;
        f += std::string(14, '0');
        return f + "\x03";
    };
    TFrameReading r;
    ASSERT_TRUE(DecodeVivaFrame(viva('0', "\x30\x2D\x31\x32\x35"), r));
    EXPECT_TRUE(r.Negative);
    EXPECT_NEAR(r.Weight, -0.125, 1e-9);
    EXPECT_TRUE(r.Stable);
    ASSERT_TRUE(DecodeVivaFrame(viva('1', "01250"), r));
    EXPECT_NEAR(r.Weight, 1.25, 1e-9);
    EXPECT_FALSE(r.Stable);
    ASSERT_TRUE(DecodeVivaFrame(viva('0', "0^000"), r));
    EXPECT_TRUE(r.Overload);
    ASSERT_TRUE(DecodeVivaFrame(viva('0', "u0000"), r));
    EXPECT_TRUE(r.Underload);
    EXPECT_FALSE(DecodeVivaFrame(viva('0', "0:000"), r));

    // ZQ_J7: the weight field 30 31 2E 32 35 30 is 1.250.
    ASSERT_TRUE(DecodeZqJ7Frame(std::string("\x02S \x30\x31\x2E\x32\x35\x30kg\x0D\x0A\x04"), r));
    EXPECT_NEAR(r.Weight, 1.25, 1e-9);
    EXPECT_TRUE(r.Stable);
    ASSERT_TRUE(DecodeZqJ7Frame(std::string("\x02" "F-01.250kg\r\n\x04"), r));
    EXPECT_TRUE(r.Negative);
    EXPECT_EQ(r.StatusText, "F");

    // CL5000: status 11 before the EOT, sign 8 before, seven weight bytes.
    ASSERT_TRUE(DecodeCl5000Frame(std::string("\x31\x00\x00 0001250\x04", 12), r));
    EXPECT_EQ(r.Status, 31);
    EXPECT_NEAR(r.Weight, 1.25, 1e-9);
    ASSERT_TRUE(DecodeCl5000Frame(std::string("\x35\x00\x00-0000125\x04", 12), r));
    EXPECT_TRUE(r.Negative);
    EXPECT_NEAR(r.Weight, -0.125, 1e-9);

    // DIGI_SM: the five bytes before the frame's last byte.
    std::string digi = "\x02" + std::string(55, '0') + "1.250" + "\x03";
    ASSERT_EQ(digi.size(), 62u);
    ASSERT_TRUE(DecodeDigiSmFrame(digi, r));
    EXPECT_NEAR(r.Weight, 1.25, 1e-9);
    digi.replace(56, 5, "O....");
    ASSERT_TRUE(DecodeDigiSmFrame(digi, r));
    EXPECT_TRUE(r.Overload);

    // HAOSHUN: grams 21 to 16 before the CR.
    EXPECT_NEAR(*DecodeHaoshunFrame("  1250" + std::string(15, ' ') + "\r"), 1.25, 1e-9);
    EXPECT_FALSE(DecodeHaoshunFrame(std::string(21, ' ') + "\r"));
}

} // namespace
} // namespace devices
