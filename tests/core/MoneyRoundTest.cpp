/*
 * Pins the results of the money rounding with tables of hand-picked amounts. RoundMoney takes a
 * mode and a unit, and its rows cover binary values just off a tie, negative amounts, unknown
 * names and the sign of zero; a second table holds amounts whose scaled value no longer fits a
 * 32-bit integer and must raise EConvertError. RoundByMode rounds to whole yuan and treats
 * negative amounts differently, so it has rows of its own. The integer helpers and the range check
 * are tested last.
 */
#include "core/MoneyRange.h"
#include "core/MoneyRound.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

namespace {

constexpr const char *kHalfUp = "四舍五入";
constexpr const char *kTruncate = "舍零";
constexpr const char *kCeiling = "舍入";
// Serves as a mode and as a unit. As a unit under half up it means jiao, so 12.25 gives 12.3, not
// 12.5.
constexpr const char *kHalfYuan = "四舍五入到5角";

// A line amount as the sale screen computes it: price times weight.
const double kPriceTimesWeight = 12.80 * 0.653;

struct RoundCase
{
    // Becomes the suffix of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char *name;
    const char *mode;
    const char *unit;
    double x;
    double expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the call in a failure instead of
// the raw bytes of the row.
void PrintTo(const RoundCase &row, std::ostream *os)
{
    *os << row.name << ": RoundMoney(" << row.mode << ", " << row.unit << ", " << row.x << ")";
}

// Truncation and ceiling forgive a tiny distance from a whole unit. 0.0099996 is 0.99996 fen,
// which counts as 1 and gives 0.01, while 1.999 is 199.9 fen and is cut to 1.99. Ceiling leaves
// 12.0005 yuan at 12 but lifts 12.01 to 13. Half up on -1.21 in jiao goes -12.1 + 0.5 = -11.6, cut
// to -11, so -1.1. The half-yuan mode switches at .25 and .75 and ignores the unit.
const RoundCase kRoundCases[] = {
    // Half up decides on the 15-digit decimal form: these values sit just
    // below the half in binary (2.675 is 2.67499999999999982...).
    {"HalfUp_BinaryEdge2675", kHalfUp, "分", 2.675, 2.68},
    {"HalfUp_BinaryEdge1005", kHalfUp, "分", 1.005, 1.01},
    {"HalfUp_BinaryEdge1115", kHalfUp, "分", 1.115, 1.12},
    {"HalfUp_ExactHalf", kHalfUp, "分", 0.125, 0.13},
    {"HalfUp_BelowHalf", kHalfUp, "分", 2.6749, 2.67},
    {"HalfUp_SumOfTenths", kHalfUp, "分", 0.1 + 0.2, 0.3},
    {"HalfUp_PriceTimesWeight", kHalfUp, "分", kPriceTimesWeight, 8.36},
    {"HalfUp_Jiao", kHalfUp, "角", 12.25, 12.3},
    {"HalfUp_JiaoBelowHalf", kHalfUp, "角", 12.24, 12.2},
    {"HalfUp_YuanHalf", kHalfUp, "元", 0.5, 1},
    {"HalfUp_YuanBelowHalf", kHalfUp, "元", 0.49, 0},
    {"HalfUp_ThreeDecimals", kHalfUp, "小数3位", 0.12345, 0.123},
    {"HalfUp_FourDecimals", kHalfUp, "小数4位", 0.12345, 0.1235},
    {"HalfUp_HalfYuanUnitIsJiao", kHalfUp, kHalfYuan, 12.25, 12.3},
    {"HalfUp_Zero", kHalfUp, "分", 0, 0},
    // Half up adds half a unit and keeps the integer part toward zero, so a
    // negative amount moves toward zero: symmetric rounding is RoundByMode's job.
    {"HalfUp_NegativeTowardZero", kHalfUp, "角", -1.26, -1.2},
    {"HalfUp_NegativeShiftedByHalf", kHalfUp, "角", -1.21, -1.1},
    {"HalfUp_NegativeSmallIsZero", kHalfUp, "分", -0.004, 0},
    {"HalfUp_JustBelowLimit", kHalfUp, "分", 21474836.46, 21474836.46},
    {"UnknownMode_Default", "默认", "分", 2.675, 2.68},
    {"UnknownMode_Empty", "", "分", 0.125, 0.13},
    {"UnknownMode_Other", "xyz", "角", 12.25, 12.3},
    {"UnknownUnit_Empty", kHalfUp, "", 2.675, 2.68},
    {"UnknownUnit_Other", kHalfUp, "xyz", 1.005, 1.01},
    {"UnknownUnit_TruncateInCents", kTruncate, "xyz", 1.999, 1.99},
    {"Truncate_Cents", kTruncate, "分", 1.999, 1.99},
    // 0.29 * 100 is 28.999999999999996: a plain integer cast would give 0.28.
    {"Truncate_BinaryBelowWhole", kTruncate, "分", 0.29, 0.29},
    {"Truncate_WithinThreeDecimalsOfWhole", kTruncate, "分", 0.0099996, 0.01},
    {"Truncate_CarryToWholeYuan", kTruncate, "元", 199.9996, 200},
    {"Truncate_PriceTimesWeight", kTruncate, "分", kPriceTimesWeight, 8.35},
    {"Truncate_Jiao", kTruncate, "角", 2.68, 2.6},
    {"Truncate_NegativeTowardZero", kTruncate, "分", -1.999, -1.99},
    {"Truncate_NegativeSmallIsZero", kTruncate, "分", -0.004, 0},
    {"Ceiling_Cents", kCeiling, "分", 1.2301, 1.24},
    {"Ceiling_Exact", kCeiling, "分", 1.23, 1.23},
    {"Ceiling_BinaryBelowWhole", kCeiling, "分", 0.57, 0.57},
    {"Ceiling_WithinToleranceStays", kCeiling, "元", 12.0005, 12},
    {"Ceiling_BeyondToleranceRises", kCeiling, "元", 12.01, 13},
    {"Ceiling_WholeStays", kCeiling, "角", 12.0, 12},
    {"Ceiling_NegativeTowardZero", kCeiling, "分", -1.2301, -1.23},
    {"HalfYuan_BelowQuarter", kHalfYuan, kHalfYuan, 12.24, 12},
    {"HalfYuan_Quarter", kHalfYuan, kHalfYuan, 12.25, 12.5},
    {"HalfYuan_BelowThreeQuarters", kHalfYuan, kHalfYuan, 12.74, 12.5},
    {"HalfYuan_ThreeQuarters", kHalfYuan, kHalfYuan, 12.75, 13},
    {"HalfYuan_UnitIgnored", kHalfYuan, "分", 12.74, 12.5},
    {"HalfYuan_UnitIgnoredUp", kHalfYuan, "分", 12.75, 13},
    {"HalfYuan_NearlyWhole", kHalfYuan, "元", 12.9996, 13},
    {"HalfYuan_NegativeIsIntegerPart", kHalfYuan, kHalfYuan, -12.74, -12},
    {"HalfYuan_Zero", kHalfYuan, kHalfYuan, 0, 0},
};

class RoundMoneyTest : public ::testing::TestWithParam<RoundCase>
{
};

TEST_P(RoundMoneyTest, RoundsAsTheTillDoes)
{
    const RoundCase &row = GetParam();
    const double result = core::RoundMoney(row.mode, row.unit, row.x);
    // This comparison allows a few units in the last place and takes 0.0 and -0.0 as equal, so the
    // sign needs its own check.
    EXPECT_DOUBLE_EQ(result, row.expected);
    // A zero amount is +0.0, never a "-0" on a receipt.
    EXPECT_EQ(std::signbit(result), std::signbit(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Modes,
                         RoundMoneyTest,
                         ::testing::ValuesIn(kRoundCases),
                         [](const auto &rowInfo) { return std::string(rowInfo.param.name); });

struct LimitCase
{
    const char *name;
    const char *mode;
    const char *unit;
    double x;
    const char *text; //!< the integer text the error quotes
};

void PrintTo(const LimitCase &row, std::ostream *os)
{
    *os << row.name << ": RoundMoney(" << row.mode << ", " << row.unit << ", " << row.x << ")";
}

// The limit applies to the amount counted in units, not to the amount itself: 21474836.48 in fen
// is 2147483648, one more than a 32-bit integer holds, and 3e7 fails in fen because it becomes
// 3000000000. The negative side reaches one further, so its row uses -2147483649.
const LimitCase kLimitCases[] = {
    {"HalfUp_JustAboveLimit", kHalfUp, "分", 21474836.48, "2147483648"},
    {"HalfUp_Huge", kHalfUp, "分", 1e300, "1E302"},
    {"Truncate_AboveLimit", kTruncate, "分", 3e7, "3000000000"},
    {"Truncate_BelowNegativeLimit", kTruncate, "分", -21474836.49, "-2147483649"},
    {"Ceiling_AboveLimit", kCeiling, "元", 3e9, "3000000000"},
    {"HalfYuan_AboveLimit", kHalfYuan, kHalfYuan, 3e9, "3000000000"},
    {"HalfUp_NaN", kHalfUp, "分", std::numeric_limits<double>::quiet_NaN(), "NAN"},
    {"Truncate_NaN", kTruncate, "分", std::numeric_limits<double>::quiet_NaN(), "NAN"},
    {"Ceiling_NaN", kCeiling, "分", std::numeric_limits<double>::quiet_NaN(), "NAN"},
    {"HalfYuan_Infinity", kHalfYuan, "分", std::numeric_limits<double>::infinity(), "INF"},
};

class RoundMoneyLimitTest : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(RoundMoneyLimitTest, RaisesRatherThanGiveAWrongAmount)
{
    const LimitCase &row = GetParam();
    try {
        const double result = core::RoundMoney(row.mode, row.unit, row.x);
        FAIL() << "gave " << result;
    } catch (const core::EConvertError &error) {
        // The whole message is compared, so the number's spelling counts too: an upper-case
        // exponent as in 1E302, and NAN or INF for values that are not finite.
        EXPECT_EQ(error.Text(), std::string("'") + row.text + "' is not a valid integer value");
    }
}

INSTANTIATE_TEST_SUITE_P(Limits,
                         RoundMoneyLimitTest,
                         ::testing::ValuesIn(kLimitCases),
                         [](const auto &rowInfo) { return std::string(rowInfo.param.name); });

TEST(MoneyRangeTest, EveryAmountOfTheRangeRoundsAtEveryUnitDownToTheFen)
{
    // The last two amounts come close to the limit once half a unit is added: 21474836.465 is
    // 2147483646.5 fen, plus 0.5 exactly 2147483647, which still fits. The units of three and four
    // decimals are left out because amounts this large overflow when scaled by 1000.
    for (const double x : {core::kMoneyLimit, -core::kMoneyLimit, 21474836.465, 21474836.4699})
        for (const char *mode : {kTruncate, kCeiling, kHalfUp, kHalfYuan, "默认"})
            for (const char *unit : {"元", "角", "分", kHalfYuan})
                EXPECT_NO_THROW(core::RoundMoney(mode, unit, x)) << mode << " " << unit << " " << x;
    EXPECT_TRUE(core::InMoneyRange(core::kMoneyLimit));
    // NaN fails every ordered comparison, so the check must demand that a value lies inside; one
    // that only rejects values beyond the limits would let NaN in.
    for (const double outside : {21474836.48, -21474836.48, 1e300, std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(core::InMoneyRange(outside)) << outside;
}

// Works on the magnitude and puts the sign back: HALF_UP takes -2.5 to -3, where RoundMoney would
// move it toward zero. The names do not have their mathematical meaning: CEILING goes away from
// zero (-2.3 to -3), while FLOOR, UP and an empty mode all cut toward zero (2.7 to 2, -2.7 to -2).
TEST(RoundByModeTest, RoundsWholeYuanSymmetricallyAboutZero)
{
    const struct
    {
        const char *mode;
        double x;
        double expected;
    } rows[] = {
        {"HALF_UP", 2.5, 3},
        {"HALF_UP", -2.5, -3},
        {"HALF_UP", 2.4, 2},
        {"HALF_UP", -2.4, -2},
        {"HALF_UP", 2.675, 3},
        {"CEILING", 2.3, 3},
        {"CEILING", -2.3, -3},
        {"CEILING", 2.0, 2},
        {"FLOOR", 2.7, 2},
        {"FLOOR", -2.7, -2},
        {"UP", 2.7, 2},
        {"UP", -2.7, -2},
        {"", 1.999, 1},
        // Zero and what rounds to it come out as +0.0.
        {"HALF_UP", 0, 0},
        {"HALF_UP", -0.4, 0},
        {"CEILING", -0.0, 0},
        {"FLOOR", -0.7, 0},
        {"UP", -0.5, 0},
    };
    for (const auto &row : rows) {
        const double result = core::RoundByMode(row.mode, row.x);
        EXPECT_DOUBLE_EQ(result, row.expected) << row.mode << " " << row.x;
        EXPECT_EQ(std::signbit(result), std::signbit(row.expected)) << row.mode << " " << row.x;
    }
}

TEST(RoundByModeTest, RaisesBeyondTheLimit)
{
    for (const char *mode : {"HALF_UP", "CEILING", "FLOOR", "UP"}) {
        EXPECT_THROW(core::RoundByMode(mode, 3e9), core::EConvertError) << mode;
        EXPECT_THROW(core::RoundByMode(mode, -3e9), core::EConvertError) << mode;
        EXPECT_THROW(core::RoundByMode(mode, std::numeric_limits<double>::quiet_NaN()),
                     core::EConvertError)
            << mode;
    }
}

TEST(RoundToIntTest, GoesThroughTheShortestDecimalText)
{
    // The second row shows why the value is not used as it stands: 100.49999999999999 plus 0.5
    // stays below 101 and would be cut to 100, but read as the decimal 100.5 it gives 101. Both
    // functions must agree on each row.
    const std::pair<double, std::int64_t> cases[] = {
        {0.29 * 100, 29},   // 28.999999999999996 as a double
        {1.005 * 100, 101}, // 100.49999999999999 as a double
        {12.34 * 100, 1234},
        {0.0, 0},
        {2.5, 3},
        {2.4999, 2},
        {-2.5, -2}, // half added, then cut toward zero
    };
    for (const auto &[value, expected] : cases) {
        EXPECT_EQ(core::RoundToInt(value), expected) << value;
        EXPECT_EQ(core::RoundHalfUpToInteger(value), expected) << value;
    }
    EXPECT_THROW(core::RoundToInt(std::numeric_limits<double>::quiet_NaN()), core::EConvertError);
    EXPECT_THROW(core::RoundToInt(1e300), core::EConvertError);
}

} // namespace
