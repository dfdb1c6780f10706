/*
 * Fixes the exact text of number formatting and the values and errors of number parsing. Most
 * tests walk a table of inputs and expected results; two go further and compare thousands of
 * values with a calculation made in integers or with a second way through the formatter. One idea
 * runs through the formatting tests: a double is first taken as its 15-digit decimal text and only
 * then rounded, half away from zero. FloatToStr is that text, FixedText rounds it to a number of
 * decimals, and FormatFloat lays it out by a pattern.
 */
#include "core/FormatFloat.h"

#include "core/DecimalText.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct PatternCase
{
    const char *name;
    const char *pattern;
    double value;
    const char *expected;
};

// GoogleTest finds this function through the namespace of its argument and uses it to show a
// failing row; without it the message would list the raw bytes of the struct.
void PrintTo(const PatternCase &row, std::ostream *os)
{
    *os << row.name << ": FormatFloat(\"" << row.pattern << "\", " << row.value << ")";
}

// A pattern has up to three sections, for positive, negative and zero values, and the section is
// chosen after rounding: -0.001 becomes 0.00 and so takes the zero section. A negative section
// writes its own sign and uses its own decimals, so -1.5 with "-0" gives "-2". An empty section
// falls back to the first. Quoted text is copied even if it looks like a placeholder: "0.0" in
// quotes before a 0 turns 5 into "0.05". From 1e20 on the pattern no longer applies and the
// general form is written.
const PatternCase kPatternCases[] = {
    // Rounding is half away from zero on the 15-digit decimal form, not on the
    // binary value: 2.675 is stored as 2.67499999999999982...
    {"TwoDecimals_RoundsDecimalFormUp", "0.00", 2.675, "2.68"},
    {"TwoDecimals_BinaryBelowHalf", "0.00", 1.005, "1.01"},
    {"TwoDecimals_BelowHalfStaysDown", "0.00", 2.6749, "2.67"},
    {"TwoDecimals_NegativeHalfAwayFromZero", "0.00", -2.675, "-2.68"},
    {"TwoDecimals_PadsZeros", "0.00", 3, "3.00"},
    {"ThreeDecimals_CarriesIntoInteger", "0.000", 199.9996, "200.000"},
    {"FourDecimals", "0.0000", 0.12345, "0.1235"},
    {"OneDecimal_Half", "0.0", 0.05, "0.1"},
    {"OneDecimal_BelowHalf", "0.0", 0.04, "0.0"},
    {"Integer_HalfAwayFromZero", "0", 2.5, "3"},
    {"Integer_NegativeHalfAwayFromZero", "0", -2.5, "-3"},
    {"Integer_AllDigitsOnOnePlaceholder", "0", 12345678, "12345678"},
    {"MandatoryIntegerDigits", "000", 7, "007"},
    {"HashZero_LeadingZeroKept", "#0.00", 0.5, "0.50"},
    {"OptionalDecimals_DroppedWithPoint", "0.##", 1, "1"},
    {"OptionalDecimals_TrailingZeroDropped", "0.##", 1.5, "1.5"},
    {"OptionalDecimals_Rounded", "0.##", 1.005, "1.01"},
    {"HashOnly_NoLeadingZero", "#.##", 0.5, ".5"},
    {"HashOnly_ZeroIsEmpty", "#.##", 0, ""},
    {"HashOnly_Rounded", "#.##", 12.345, "12.35"},
    {"Thousands_Groups", "#,##0.00", 1234567.891, "1,234,567.89"},
    {"Thousands_CarryAddsGroup", "#,##0.00", 999.995, "1,000.00"},
    {"Thousands_BelowThousand", "#,##0.00", 0.5, "0.50"},
    {"Thousands_Negative", "#,##0.00", -1234.5, "-1,234.50"},
    {"Thousands_OptionalDecimals", "#,##0.##", 1234.5, "1,234.5"},
    {"Thousands_OptionalDecimalsWhole", "#,##0.##", 1234, "1,234"},
    {"Thousands_Large", "#,##0", 123456789012.0, "123,456,789,012"},
    // A till never shows "-0.00": what rounds to zero has no sign.
    {"RoundedToZero_NoMinus", "0.00", -0.001, "0.00"},
    {"RoundedToZeroInteger_NoMinus", "0", -0.4, "0"},
    {"NegativeZero_NoMinus", "0.00", -0.0, "0.00"},
    {"NegativeSection_NoMinusSign", "0.00;(0.00)", -1.5, "(1.50)"},
    {"NegativeSection_OwnDecimals", "0.00;-0", -1.5, "-2"},
    {"NegativeSection_PositiveUsesFirst", "0.00;(0.00)", 1.5, "1.50"},
    {"ZeroSection_ForZero", "0.00;-0.00;'zero'", 0, "zero"},
    {"ZeroSection_ForRoundedToZero", "0.00;-0.00;'zero'", -0.001, "zero"},
    {"EmptyNegativeSection_FirstWithMinus", "0.00;;'zero'", -1.5, "-1.50"},
    {"EmptyZeroSection_First", "0.00;(0.00);", 0, "0.00"},
    {"QuotedLiteral", "'#'0", 5, "#5"},
    {"DoubleQuotedLiteral", "\"0.0\"0", 5, "0.05"},
    {"QuotedSemicolonIsText", "'a;b'0", 1, "a;b1"},
    {"UnquotedTextCopied", "0.00 元", 3.5, "3.50 元"},
    {"LiteralBetweenDigits", "00-00", 1234, "12-34"},
    {"NoIntegerPlaceholder", ".00", 12.5, "12.50"},
    {"LargeValueInFull", "0.00", 1e15, "1000000000000000.00"},
    {"BeyondEighteenDigits_General", "0.00", 1e20, "1E20"},
    {"TinyValue_Zero", "0.00", 1e-300, "0.00"},
    {"EmptyPattern_General", "", 0.1, "0.1"},
    {"NaN", "0.00", kNaN, "NAN"},
    {"Infinity", "0.00", kInf, "INF"},
    {"NegativeInfinity", "#,##0.00", -kInf, "-INF"},
};

class FormatFloatPatternTest : public ::testing::TestWithParam<PatternCase>
{
};

TEST_P(FormatFloatPatternTest, FormatsAsDelphiDoes)
{
    const PatternCase &row = GetParam();
    EXPECT_EQ(core::FormatFloat(row.pattern, row.value), row.expected);
}

// The row name becomes the test name, so it must be unique and may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Patterns,
                         FormatFloatPatternTest,
                         ::testing::ValuesIn(kPatternCases),
                         [](const auto &rowInfo) { return std::string(rowInfo.param.name); });

struct GeneralCase
{
    const char *name;
    double value;
    const char *expected;
};

void PrintTo(const GeneralCase &row, std::ostream *os)
{
    *os << row.name << ": FloatToStr(" << row.value << ")";
}

// At most 15 significant digits are written, without zeros at the end. Numbers stay in fixed form
// from 0.0001 up to 15 integer digits; outside that range they take an exponent, as 1E-5 and 1E15
// do. The form is chosen after rounding: 999999999999999.9 has 16 digits, rounds up to 1 followed
// by 15 zeros and is therefore written 1E15.
const GeneralCase kGeneralCases[] = {
    {"Tenth", 0.1, "0.1"},
    {"SumShownAsFifteenDigits", 0.1 + 0.2, "0.3"},
    {"Zero", 0, "0"},
    {"NegativeZero", -0.0, "0"},
    {"Negative", -2.5, "-2.5"},
    {"Integer", 100, "100"},
    {"BinaryEdgeKeepsDecimalForm", 2.675, "2.675"},
    {"Third", 1.0 / 3, "0.333333333333333"},
    {"TwoThirdsRoundedUp", 2.0 / 3, "0.666666666666667"},
    {"FifteenIntegerDigitsFixed", 123456789012345.0, "123456789012345"},
    {"ExponentFifteenScientific", 1e15, "1E15"},
    {"RoundingCarriesIntoScientific", 999999999999999.9, "1E15"},
    {"LargeScientific", 1e20, "1E20"},
    {"LargeRoundedMantissa", 1234567890123456789.0, "1.23456789012346E18"},
    {"SmallFixed", 0.0001, "0.0001"},
    {"SmallScientific", 0.00001, "1E-5"},
    {"SmallMantissa", 1.5e-7, "1.5E-7"},
    {"NegativeSmallScientific", -1.5e-7, "-1.5E-7"},
    {"NaN", kNaN, "NAN"},
    {"Infinity", kInf, "INF"},
    {"NegativeInfinity", -kInf, "-INF"},
};

class FloatToStrTest : public ::testing::TestWithParam<GeneralCase>
{
};

TEST_P(FloatToStrTest, WritesFifteenSignificantDigits)
{
    const GeneralCase &row = GetParam();
    EXPECT_EQ(core::FloatToStr(row.value), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Values,
                         FloatToStrTest,
                         ::testing::ValuesIn(kGeneralCases),
                         [](const auto &rowInfo) { return std::string(rowInfo.param.name); });

TEST(FloatToStrTest, ReadsBackAsTheSameText)
{
    // The money rounding normalises through this round trip.
    for (const double value : {0.1 + 0.2, 2.675, 1.005, 1e20, 1.5e-7, -12345.6789, 21474836.47}) {
        // The texts are compared, not the doubles: 0.1 + 0.2 is written "0.3" and reads back as a
        // slightly different double, yet its text stays the same from then on.
        const std::string text = core::FloatToStr(value);
        EXPECT_EQ(core::FloatToStr(core::StrToFloat(text)), text) << text;
    }
}

TEST(StrToFloatTest, ReadsDecimalTexts)
{
    // Blanks, tabs and line breaks around the number are skipped, and digits may be missing on one
    // side of the point. The "-0.0" row says nothing about the sign, as negative and positive zero
    // compare equal.
    const struct
    {
        const char *text;
        double expected;
    } rows[] = {
        {"1.5", 1.5},
        {" 2.25 ", 2.25},
        {"\t-3\r\n", -3},
        {"+4.5", 4.5},
        {".5", 0.5},
        {"5.", 5},
        {"0", 0},
        {"1E20", 1e20},
        {"1.5e-7", 1.5e-7},
        {"-0.0", 0},
        {"2.675", 2.675},
    };
    for (const auto &row : rows) {
        // Both forms are run on each text, so the raising and the non-raising version cannot drift
        // apart.
        EXPECT_DOUBLE_EQ(core::StrToFloat(row.text), row.expected) << row.text;
        double value = 0;
        EXPECT_TRUE(core::TryStrToFloat(row.text, value)) << row.text;
        EXPECT_DOUBLE_EQ(value, row.expected) << row.text;
    }
}

TEST(StrToFloatTest, RejectsWhatIsNotAPlainDecimal)
{
    // "1,5" guards against the locale's decimal comma creeping in.
    for (const char *text : {"",
                             "  ",
                             "abc",
                             "1,5",
                             "1.5x",
                             "1 5",
                             "inf",
                             "nan",
                             "INF",
                             "+-1",
                             "--1",
                             "1e",
                             "0x10",
                             ".",
                             "1e400"}) {
        // The 7 is a marker that none of the texts could produce; finding it afterwards proves
        // that a failed call leaves the caller's variable alone. The last text, 1e400, is well
        // formed but too large for a double.
        double value = 7;
        EXPECT_FALSE(core::TryStrToFloat(text, value)) << text;
        EXPECT_EQ(value, 7) << "unchanged on failure: " << text;
        EXPECT_THROW(core::StrToFloat(text), core::EConvertError) << text;
    }
}

TEST(StrToFloatTest, ErrorQuotesTheText)
{
    try {
        // The %s shows that the text is put into the message as it stands and is not taken as a
        // format.
        core::StrToFloat("1,5%s");
        // FAIL records the failure and leaves the test; without it a call that raises nothing
        // would pass unnoticed.
        FAIL() << "no exception";
    } catch (const core::EConvertError &error) {
        EXPECT_EQ(error.Text(), "'1,5%s' is not a valid floating point value");
    }
}

TEST(StrToIntTest, ReadsThirtyTwoBitIntegers)
{
    // The last two rows are the exact limits of 32 bits, and "007" shows that a leading zero does
    // not mean octal.
    const struct
    {
        const char *text;
        std::int32_t expected;
    } rows[] = {
        {"0", 0},
        {"-0", 0},
        {"42", 42},
        {" 42 ", 42},
        {"+7", 7},
        {"-15", -15},
        {"007", 7},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(core::StrToInt(row.text), row.expected) << row.text;
        std::int32_t value = 0;
        EXPECT_TRUE(core::TryStrToInt(row.text, value)) << row.text;
        EXPECT_EQ(value, row.expected) << row.text;
    }
}

TEST(StrToIntTest, RejectsOutOfRangeAndNonIntegers)
{
    // The first two texts lie one step beyond the limits and must be refused, not wrapped around.
    // A decimal point, an exponent or a hex prefix is refused as well, even where the value would
    // be whole.
    for (const char *text :
         {"2147483648", "-2147483649", "1.5", "", " ", "12a", "1 2", "0x10", "+-1", "-", "1E3"}) {
        std::int32_t value = 7;
        EXPECT_FALSE(core::TryStrToInt(text, value)) << text;
        EXPECT_EQ(value, 7) << "unchanged on failure: " << text;
        EXPECT_THROW(core::StrToInt(text), core::EConvertError) << text;
    }
    try {
        core::StrToInt("3000000000");
        FAIL() << "no exception";
    } catch (const core::EConvertError &error) {
        // A number that is too large gets the same message as a text that is no number at all.
        EXPECT_EQ(error.Text(), "'3000000000' is not a valid integer value");
    }
}

TEST(StrToInt64Test, ReadsSixtyFourBitRange)
{
    EXPECT_EQ(core::StrToInt64("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(core::StrToInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(core::StrToInt64(" 3000000000 "), 3000000000LL);
    std::int64_t value = 7;
    // One above the 64-bit maximum. The marker 7 is checked once, after both failing calls, so
    // neither of them may write to it.
    EXPECT_FALSE(core::TryStrToInt64("9223372036854775808", value));
    EXPECT_FALSE(core::TryStrToInt64("12.0", value));
    EXPECT_EQ(value, 7);
    try {
        core::StrToInt64("x1");
        FAIL() << "no exception";
    } catch (const core::EConvertError &error) {
        EXPECT_EQ(error.Text(), "'x1' is not a valid integer value");
    }
}

TEST(FixedTextTest, RoundsTheFifteenDigitValueHalfAwayFromZero)
{
    // The sign is dropped once the value rounds to zero: -0.004 gives "0.00" but -0.005 gives
    // "-0.01". A carry can add a digit and with it a group, as 999.996 becomes "1,000.00". Unlike
    // FormatFloat, which turns to an exponent for 1e20, FixedText writes that value in full.
    const struct
    {
        double value;
        int decimals;
        bool thousands;
        const char *text;
    } cases[] = {
        // Binary values just below a half round up, as their 15-digit text ends in 5.
        {1.005, 2, false, "1.01"},
        {2.675, 2, false, "2.68"},
        {-0.005, 2, false, "-0.01"},
        {-0.004, 2, false, "0.00"},
        {9.995, 2, false, "10.00"},
        {0.125, 2, false, "0.13"},
        {5.8, 2, false, "5.80"},
        {0.29, 2, false, "0.29"},
        {0, 2, false, "0.00"},
        {-0.0, 0, false, "0"},
        {0.5, 0, false, "1"},
        {1234567.891, 2, true, "1,234,567.89"},
        {1234567.5, 0, true, "1,234,568"},
        // Groups of three below 1e7, where a carry or a short integer changes the grouping.
        {999.996, 2, true, "1,000.00"},
        {-1234.5, 2, true, "-1,234.50"},
        {123456, 0, true, "123,456"},
        {100, 2, true, "100.00"},
        {1000, 3, true, "1,000.000"},
        {-999999.99, 2, true, "-999,999.99"},
        {0.0123, 4, true, "0.0123"},
        {9999999.4, 0, true, "9,999,999"},
        {0.00049, 3, false, "0.000"},
        {12.34565, 4, false, "12.3457"},
        {12345678.125, 2, false, "12345678.13"},
        {1e20, 1, true, "100,000,000,000,000,000,000.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(core::FixedText(c.value, c.decimals, c.thousands), c.text) << c.value;
}

TEST(FixedTextTest, EveryThousandthRoundsToItsCents)
{
    // k / 1000 has fewer than 15 significant digits, so its cents are (k + 5) / 10 exactly.
    for (std::int64_t k = 0; k <= 2000000; k += k < 100000 ? 1 : 997) {
        // The expected text comes from integers alone, so no binary rounding can enter it: k =
        // 1005 stands for 1.005 and gives 1010 / 10 = 101 cents, while k = 1004 gives 100.
        const std::int64_t cents = (k + 5) / 10;
        std::string fraction = std::to_string(cents % 100);
        // Cents below ten need their leading zero, or 1.05 would be expected as "1.5".
        if (fraction.size() < 2)
            fraction.insert(0, "0");
        const std::string text = std::to_string(cents / 100) + "." + fraction;
        ASSERT_EQ(core::FixedText(static_cast<double>(k) / 1000, 2, false), text) << k;
        // Below half a cent the result is zero and carries no minus, so the negative check would
        // wrongly expect "-0.00" for k from 0 to 4.
        if (cents != 0) {
            ASSERT_EQ(core::FixedText(-static_cast<double>(k) / 1000, 2, false), "-" + text) << k;
        }
    }
}

} // namespace

// The plain fixed patterns, with or without thousands, take a shorter way; "p;" (an empty negative section) means the same
// pattern but goes the general way, so both must agree on every value: the money and amount
// grids, halves and their binary neighbours, and the edges where the shorter way stops.
TEST(FormatFloatPlainFixedTest, AgreesWithTheGeneralPatternWay)
{
    // Zero to four decimals, each without and with thousands separators.
    const char *patterns[] = {"0",        "0.0",     "0.00",      "0.000",      "0.0000",
                              "#,##0",    "#,##0.0", "#,##0.00",  "#,##0.000",  "#,##0.0000"};
    // Picked edges: both zeros, exact halves, values around 1e7 and from 1e18 to 1e20, and the
    // values that are not finite numbers.
    std::vector<double> values = {0.0,     -0.0,        2.675,         1.005,        0.125,
                                  -0.125,  0.005,       -0.005,        0.0049999,    1e-300,
                                  -1e-300, 9999999.995, -9999999.995,  9999999.9999, 1e7,
                                  -1e7,    1e7 + 0.005, 123456789.125, 1e18,         1e19,
                                  1e20,    -1e25,       kNaN,          kInf,         -kInf};
    // Steps of 0.007 from -200 to about 200 give amounts with three decimals of either sign.
    for (int k = -200000; k <= 200000; k += 7)
        values.push_back(k / 1000.0);
    for (int k = -20000; k <= 20000; ++k) {
        const double half = k / 100.0 + 0.005;
        values.push_back(half);
        // The next double above and below each half. They differ from it only past the 15th digit,
        // so both ways must round the decimal text; one that used the binary value would give
        // itself away here.
        values.push_back(std::nextafter(half, 1e9));
        values.push_back(std::nextafter(half, -1e9));
        // The same idea for four decimals: k = 1 gives 0.00015, a half in the fifth place.
        values.push_back(k / 10000.0 + 0.00005);
    }
    // Growing by a factor of 1.37 puts several values into each power of ten up to 1e7, with long
    // fractions that the even grids above do not have.
    for (double v = 0.1; v < 1e7; v *= 1.37)
        values.push_back(v + 0.1);
    for (const char *pattern : patterns) {
        // The semicolon opens an empty negative section, which means the same as having none, so
        // only the way through the formatter changes.
        const std::string general = std::string(pattern) + ";";
        // The first mismatch ends the test; with well over a million comparisons, going on could
        // flood the output. Seventeen digits are enough to identify the failing double exactly.
        for (const double value : values)
            ASSERT_EQ(core::FormatFloat(pattern, value), core::FormatFloat(general, value))
                << pattern << " " << std::setprecision(17) << value;
    }
}
