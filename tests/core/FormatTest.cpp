/*
 * Runs two tables of format strings through core::FormatV, one where a given text must come out
 * and one where the call must raise EConvertError, then calls the variadic core::Format with
 * ordinary C++ values. A row keeps its arguments as a std::vector<FormatArg>, so the C++ type
 * written in the table (int, std::int64_t, double, string literal) decides how a directive sees
 * the value. Googletest turns each row into a test of its own, named after the row's first field.
 * A new case therefore needs only a new row with a name not yet used in its table.
 */
#include "core/Format.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using core::FormatArg;

// A bool or a stray pointer in a message is a slip; it must not compile.
static_assert(!std::is_constructible_v<FormatArg, bool>);
// A pointer converts to bool implicitly, so a constructor taking bool would let this one in as
// well.
static_assert(!std::is_constructible_v<FormatArg, const int *>);

struct FormatCase
{
    const char *name;
    const char *fmt;
    std::vector<FormatArg> args;
    const char *expected;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const FormatCase &row, std::ostream *os)
{
    *os << row.name << ": \"" << row.fmt << "\" with " << row.args.size() << " argument(s)";
}

const FormatCase kFormatCases[] = {
    {"PercentF_TwoDecimalsByDefault", "%f", {3.5}, "3.50"},
    {"PercentF_RoundsDecimalFormUp", "%.2f", {2.675}, "2.68"},
    {"PercentF_BinaryBelowHalf", "%.2f", {1.005}, "1.01"},
    {"PercentF_CarryIntoInteger", "%.3f", {199.9996}, "200.000"},
    {"PercentF_NoDecimals", "%.0f", {2.5}, "3"},
    {"PercentF_NegativeHalfAwayFromZero", "%.2f", {-1.005}, "-1.01"},
    {"PercentF_RoundedToZeroHasNoMinus", "%.2f", {-0.001}, "0.00"},
    {"PercentF_TakesIntegers", "%f", {7}, "7.00"},
    {"PercentF_LargeInFull", "%.1f", {1e15}, "1000000000000000.0"},
    {"PercentF_NaN", "%f", {std::numeric_limits<double>::quiet_NaN()}, "NAN"},
    {"PercentF_NegativeInfinity", "%f", {-std::numeric_limits<double>::infinity()}, "-INF"},
    {"PercentN_Thousands", "%n", {1234567.891}, "1,234,567.89"},
    {"PercentN_NegativeNoDecimals", "%.0n", {-1234.5}, "-1,235"},
    {"PercentN_BelowThousand", "%n", {999.994}, "999.99"},
    {"PercentE_FifteenDigitsByDefault", "%e", {1234.5}, "1.23450000000000E+003"},
    {"PercentE_Precision", "%.3e", {-0.00012355}, "-1.24E-004"},
    {"PercentE_Zero", "%.2e", {0.0}, "0.0E+000"},
    {"PercentG_Shortest", "%g", {0.1}, "0.1"},
    {"PercentG_Large", "%g", {1e20}, "1E20"},
    {"PercentG_PrecisionSwitchesToExponent", "%.3g", {1234.5}, "1.23E3"},
    {"PercentD", "%d", {42}, "42"},
    {"PercentD_PrecisionPadsZeros", "%.3d", {7}, "007"},
    {"PercentD_PrecisionAfterSign", "%.3d", {-7}, "-007"},
    {"PercentD_PrecisionShorterThanValue", "%.2d", {12345}, "12345"},
    {"PercentD_SixtyFourBitIdInFull", "%d", {std::int64_t{9007199254740993}}, "9007199254740993"},
    {"PercentD_Int64Min", "%d", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
    {"PercentD_UInt64Max",
     "%d",
     {std::numeric_limits<std::uint64_t>::max()},
     "18446744073709551615"},
    {"PercentU_NegativeIntAs32Bits", "%u", {-1}, "4294967295"},
    {"PercentU_NegativeInt64As64Bits", "%u", {std::int64_t{-1}}, "18446744073709551615"},
    {"PercentX_Uppercase", "%x", {255}, "FF"},
    {"PercentX_PrecisionPadsZeros", "%.4x", {255}, "00FF"},
    {"PercentX_NegativeIntAs32Bits", "%x", {-1}, "FFFFFFFF"},
    {"PercentX_NegativeInt64As64Bits", "%x", {std::int64_t{-2}}, "FFFFFFFFFFFFFFFE"},
    {"PercentS", "%s", {"abc"}, "abc"},
    {"PercentS_PrecisionTruncates", "%.2s", {"abcdef"}, "ab"},
    {"PercentS_WidthDoesNotTruncate", "%2s", {"abcdef"}, "abcdef"},
    {"UppercaseTypes", "%D %S %F", {1, "x", 2.0}, "1 x 2.00"},
    {"Width_PadsLeft", "%5d", {42}, "   42"},
    {"Width_LeftJustified", "%-5d|", {42}, "42   |"},
    {"Width_WithPrecision", "%7.2f", {3.14159}, "   3.14"},
    {"Width_ZeroPaddedNumber", "%5.3d", {7}, "  007"},
    {"StarWidth", "%*d", {4, 7}, "   7"},
    {"StarWidth_NegativeJustifiesLeft", "%*d|", {-3, 7}, "7  |"},
    {"StarPrecision", "%.*f", {1, 2.25}, "2.3"},
    {"StarWidthAndPrecision", "%*.*f|", {6, 1, 2.25}, "   2.3|"},
    // Receipt columns: a CJK character takes two columns.
    {"Columns_WidthCountsCjkTwice", "%6s|", {"商品"}, "  商品|"},
    {"Columns_LeftJustifiedMixed", "%-6s|", {"可乐a"}, "可乐a |"},
    {"Columns_TruncateNeverSplitsCharacter", "%.3s|", {"商品名"}, "商|"},
    {"Columns_TruncateMixed", "%.5s", {"可乐ab"}, "可乐a"},
    {"Columns_TruncateThenPad", "%-5.3s|", {"商品名"}, "商   |"},
    {"Index_PicksArgument", "%1:s %0:s", {"a", "b"}, "b a"},
    {"Index_LaterDirectivesContinue", "%1:s %s", {"a", "b", "c"}, "b c"},
    {"Index_Repeats", "%0:s%0:s", {"x"}, "xx"},
    {"Index_WithWidth", "%0:-3s|", {"x"}, "x  |"},
    {"PercentSign", "100%%", {}, "100%"},
    {"PercentSignAfterNumber", "%d%%", {5}, "5%"},
    {"Utf8TextAroundDirective", "商品%s：%.2f元", {"可乐", 3.5}, "商品可乐：3.50元"},
    {"ExtraArgumentsIgnored", "%d", {1, 2}, "1"},
};

class FormatTest : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatTest, FormatsAsDelphiDoes)
{
    const FormatCase &row = GetParam();
    EXPECT_EQ(core::FormatV(row.fmt, row.args), row.expected);
}

// Googletest accepts only letters, digits and underscores in these names and wants them unique
// within the suite, so the name field of a row must follow that too.
INSTANTIATE_TEST_SUITE_P(Directives,
                         FormatTest,
                         ::testing::ValuesIn(kFormatCases),
                         [](const auto &rowInfo) { return std::string(rowInfo.param.name); });

struct InvalidCase
{
    const char *name;
    const char *fmt;
    std::vector<FormatArg> args;
};

void PrintTo(const InvalidCase &row, std::ostream *os)
{
    *os << row.name << ": \"" << row.fmt << "\"";
}

// Nothing is converted between kinds: "12" is refused for %d, 1.0 for %d, and the integer 1 for
// %s, although %f accepts an integer in the table above. A star uses up an argument, so "%*d" with
// only {4} has a width but no value left. The last row has directives in the quoted format itself;
// they must appear unchanged in the error text and not be expanded a second time.
const InvalidCase kInvalidCases[] = {
    {"PercentD_String", "%d", {"12"}},
    {"PercentD_Double", "%d", {1.0}},
    {"PercentU_Double", "%u", {1.0}},
    {"PercentX_Double", "%x", {1.0}},
    {"PercentS_Integer", "%s", {1}},
    {"PercentS_Double", "%s", {1.5}},
    {"PercentF_String", "%f", {"1.5"}},
    {"PercentN_String", "%n", {"1.5"}},
    {"PercentE_String", "%e", {"1.5"}},
    {"PercentG_String", "%g", {"1.5"}},
    {"MissingArgument", "%d", {}},
    {"SecondArgumentMissing", "%s %s", {"a"}},
    {"IndexBeyondArguments", "%1:d", {5}},
    {"UnknownType", "%y", {1}},
    {"PercentAtEnd", "abc%", {}},
    {"WidthWithoutType", "%5", {1}},
    {"StarWidthNotInteger", "%*d", {"4", 7}},
    {"StarWidthMissingValue", "%*d", {4}},
    {"HugeWidth", "%999999999d", {1}},
    {"MessageTextWithDirectives", "%d: %s", {"x", "y"}},
};

class FormatInvalidTest : public ::testing::TestWithParam<InvalidCase>
{
};

TEST_P(FormatInvalidTest, RaisesConvertErrorQuotingTheFormat)
{
    const InvalidCase &row = GetParam();
    try {
        core::FormatV(row.fmt, row.args);
        // Reached only when FormatV returns normally. An exception of another type passes the
        // handler below and googletest reports it as a failure too.
        FAIL() << "no exception";
    } catch (const core::EConvertError &error) {
        // The whole message is compared, so its wording is fixed by this test, including the
        // quotes around the unexpanded format.
        EXPECT_EQ(error.Text(),
                  std::string("Format '") + row.fmt + "' invalid or incompatible with argument");
    }
}

INSTANTIATE_TEST_SUITE_P(Mismatches,
                         FormatInvalidTest,
                         ::testing::ValuesIn(kInvalidCases),
                         [](const auto &rowInfo) { return std::string(rowInfo.param.name); });

// One %s each for the string types: a char counts as text of one character, and a null const char
// * gives empty text, which is the gap between the two bars after e.
TEST(FormatFrontEndTest, AcceptsTheSystemsStringTypes)
{
    const std::string owned = "a";
    const std::string_view view = "b";
    const char *null = nullptr;
    char buffer[] = "e";
    EXPECT_EQ(
        core::Format(
            "%s|%s|%s|%s|%s|%s|%s", owned, view, "c", 'd', buffer, null, std::string("temporary")),
        "a|b|c|d|e||temporary");
}

// The argument must remember the size and sign of its source type. As a signed 32-bit value,
// 4000000000 would print as -294967296. An unsigned char prints as the number 200, unlike the
// plain char in the test above. A short is widened to 32 bits, so -3 in hex has 8 digits, while
// the same value as std::int64_t has 16.
TEST(FormatFrontEndTest, KeepsIntegerWidthAndSignedness)
{
    const short small = -3;
    const unsigned char byte = 200;
    const std::uint32_t cardinal = 4000000000u;
    const std::int64_t id = -9007199254740993;
    const long long count = 12;
    EXPECT_EQ(core::Format("%d|%d|%d|%d|%d", small, byte, cardinal, id, count),
              "-3|200|4000000000|-9007199254740993|12");
    EXPECT_EQ(core::Format("%x|%x", small, static_cast<std::int64_t>(small)),
              "FFFFFFFD|FFFFFFFFFFFFFFFD");
}

// The format is parsed even when there are no arguments: %% still shrinks to one percent sign, and
// a directive with nothing to take still raises.
TEST(FormatFrontEndTest, FormatsWithoutArguments)
{
    EXPECT_EQ(core::Format("plain 100%%"), "plain 100%");
    EXPECT_THROW(core::Format("%s"), core::EConvertError);
}

} // namespace
