/*
 * Pins down how dates are parsed, composed and compared, and when a repeating period applies. Each
 * date, the current moment included, is passed in as an argument, so the results do not depend on
 * the day the tests run. Two tables drive the period rules: PeriodCase checks one day against
 * three related rules, and PolicyPeriodCase checks a single moment against the policy rule. Both
 * build a PeriodWindow from a type text, a first and last day and two repeat limits, where none
 * stands for a missing limit.
 */
#include "core/DateUtils.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

namespace core {
namespace {

// Time parts left out mean midnight, and milliseconds are zero; tests that need milliseconds call
// EncodeDateTime themselves.
TDateTime D(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return EncodeDateTime(y, m, d, h, n, s, 0);
}

TEST(DateUtilsIso, RoundTripAndInvalidTexts)
{
    EXPECT_EQ(DateTimeToIsoStr(D(2024, 3, 5, 8, 5, 9)), "20240305T08:05:09");
    EXPECT_TRUE(SameDateTime(IsoStrToDateTime("20240305T08:05:09"), D(2024, 3, 5, 8, 5, 9)));
    // A date without its time part, or a blank text, gives the zero date instead of an error, so
    // callers have to test for 0.0 as well as catch EConvertError.
    EXPECT_EQ(IsoStrToDateTime("20240305").Value(), 0.0);
    EXPECT_EQ(IsoStrToDateTime("   ").Value(), 0.0);
    // A text of the full length does raise when a part is out of range, here month 13, or is not a
    // number.
    EXPECT_THROW(IsoStrToDateTime("20241305T08:05:09"), EConvertError);
    EXPECT_THROW(IsoStrToDateTime("2024a305T08:05:09"), EConvertError);
}

TEST(DateUtilsIso, ComposeDateTimeParts)
{
    // Only the day is taken from the last argument; its own 17:00 gives way to 08:05:09.
    EXPECT_TRUE(SameDateTime(ComposeDateTime(8, 5, 9, D(2024, 3, 5, 17)), D(2024, 3, 5, 8, 5, 9)));
    // Two kinds of bad hour are told apart: 100 and -1 give the zero date, while 24, a two-digit
    // number just past the range, raises. Minute 60 raises too.
    EXPECT_EQ(ComposeDateTime(100, 0, 0, D(2024, 3, 5)).Value(), 0.0);
    EXPECT_EQ(ComposeDateTime(-1, 0, 0, D(2024, 3, 5)).Value(), 0.0);
    EXPECT_THROW(ComposeDateTime(24, 0, 0, D(2024, 3, 5)), EConvertError);
    EXPECT_THROW(ComposeDateTime(1, 60, 0, D(2024, 3, 5)), EConvertError);
    EXPECT_EQ(SplitYyyymmdd("20240305"), (YmdParts{2024, 3, 5}));
    // Only the first eight characters are read, so whatever follows the day is ignored.
    EXPECT_EQ(YyyymmddToDate("20240305xx"), D(2024, 3, 5));
}

TEST(DateUtilsWindows, WholeDaysAndTimeOfDay)
{
    // The arguments are first day, last day and the moment to test. Times are dropped before
    // comparing: 23:59 on the 7th lies after the end's 01:00 but still counts, as the day is the
    // same.
    EXPECT_TRUE(IsDateInRange(D(2024, 3, 5, 23), D(2024, 3, 7, 1), D(2024, 3, 7, 23, 59)));
    EXPECT_FALSE(IsDateInRange(D(2024, 3, 5), D(2024, 3, 7), D(2024, 3, 8)));
    // Milliseconds are ignored, so 23:59:59.500 still falls within a window that ends at 23:59:59.
    // Otherwise the last half second of the day would belong to no window.
    EXPECT_TRUE(IsTimeOfDayInRange(D(2024, 1, 1, 0, 0, 0),
                                   D(2024, 1, 1, 23, 59, 59),
                                   EncodeDateTime(2024, 5, 1, 23, 59, 59, 500)));
    // Only the clock times count: noon in 2020 lies between 9 and 17 o'clock although the window's
    // dates are in 2024.
    EXPECT_TRUE(IsTimeOfDayInRange(D(2024, 1, 1, 9), D(2024, 1, 1, 17), D(2020, 6, 6, 12)));
    // A window whose start is later than its end is not wrapped around midnight. From 22:00 to
    // 02:00 it holds neither 23:00 nor 01:00, and noon is outside as well.
    for (int hour : {23, 1, 12})
        EXPECT_FALSE(IsTimeOfDayInRange(D(2024, 1, 1, 22), D(2024, 1, 1, 2), D(2024, 1, 1, hour)));
}

// One row of the period table: day is the day being asked about, and now is the moment whose month
// or year a repeating window is moved to. The last three fields are the expected answers of the
// three rules. Rows are filled by position, and six fields in a row share the type TDateTime, so
// swapped dates would still compile.
struct PeriodCase
{
    const char *name;
    const char *type;
    TDateTime from, to, day, repeatEnd, repeatStart, now;
    bool normal, alt, toEnd;
};

class PeriodTest : public ::testing::TestWithParam<PeriodCase>
{
};

TEST_P(PeriodTest, ThreeRules)
{
    const PeriodCase &c = GetParam();
    // PeriodWindow takes the repeat end before the repeat start, the same order as in the rows.
    const PeriodWindow p{c.type, c.from, c.to, c.repeatEnd, c.repeatStart};
    EXPECT_EQ(IsInPeriodWindow(p, c.day, c.now, false), c.normal);
    // The flag selects the alternative rule, so this call and the next one must give the same
    // answer; the row therefore has one field for both.
    EXPECT_EQ(IsInPeriodWindow(p, c.day, c.now, true), c.alt);
    EXPECT_EQ(IsInPeriodWindowAlt(p, c.day, c.now), c.alt);
    EXPECT_EQ(IsInPeriodWindowToEnd(p, c.day, c.now), c.toEnd);
}

// The zero date means that no limit is set. It stands above kPolicyPeriodCases because objects at
// namespace scope that need code to initialise them are set up in the order of their definitions
// in the file.
const TDateTime none(0.0);

// A monthly window keeps its day numbers and moves to the month of now: 5 to 7 January becomes 5
// to 7 March, so 6 March is in and 8 March is out. Day 31 becomes 30 in April, but a yearly 29
// February is not moved to the 28th in 2025. For 1 to 31 March asked about 20 March on 10 April,
// the normal rule accepts the original range, while the alternative looks only at the window moved
// to April and refuses. The third rule also accepts a day before the range starts.
INSTANTIATE_TEST_SUITE_P(Cases,
                         PeriodTest,
                         ::testing::Values(PeriodCase{"MonthlyInsideMovedWindow",
                                                      "每月",
                                                      D(2024, 1, 5),
                                                      D(2024, 1, 7),
                                                      D(2024, 3, 6),
                                                      none,
                                                      none,
                                                      D(2024, 3, 6),
                                                      true,
                                                      true,
                                                      true},
                                           PeriodCase{"MonthlyOutsideMovedWindow",
                                                      "每月",
                                                      D(2024, 1, 5),
                                                      D(2024, 1, 7),
                                                      D(2024, 3, 8),
                                                      none,
                                                      none,
                                                      D(2024, 3, 8),
                                                      false,
                                                      false,
                                                      false},
                                           PeriodCase{"Monthly31stInAprilIsTheLastDay",
                                                      "每月",
                                                      D(2024, 1, 31),
                                                      D(2024, 1, 31),
                                                      D(2024, 4, 30),
                                                      none,
                                                      none,
                                                      D(2024, 4, 10),
                                                      true,
                                                      true,
                                                      true},
                                           PeriodCase{"Monthly31stInAprilNotThe29th",
                                                      "每月",
                                                      D(2024, 1, 31),
                                                      D(2024, 1, 31),
                                                      D(2024, 4, 29),
                                                      none,
                                                      none,
                                                      D(2024, 4, 10),
                                                      false,
                                                      false,
                                                      false},
                                           PeriodCase{"DailyAfterRepeatEnd",
                                                      "每日",
                                                      D(2024, 1, 1),
                                                      D(2024, 1, 2),
                                                      D(2024, 3, 6),
                                                      D(2024, 3, 5),
                                                      none,
                                                      D(2024, 3, 6),
                                                      false,
                                                      false,
                                                      false},
                                           PeriodCase{"EmptyTypeInsideRangeIgnoresLimits",
                                                      "",
                                                      D(2024, 3, 1),
                                                      D(2024, 3, 9),
                                                      D(2024, 3, 6),
                                                      D(2024, 3, 2),
                                                      D(2024, 3, 8),
                                                      D(2024, 3, 6),
                                                      true,
                                                      true,
                                                      true},
                                           PeriodCase{"AltMovedWindowReplacesRangeAnswer",
                                                      "每月",
                                                      D(2024, 3, 1),
                                                      D(2024, 3, 31),
                                                      D(2024, 3, 20),
                                                      none,
                                                      none,
                                                      D(2024, 4, 10),
                                                      true,
                                                      false,
                                                      true},
                                           PeriodCase{"ToEndBeforeStartOfRange",
                                                      "",
                                                      D(2024, 3, 10),
                                                      D(2024, 3, 20),
                                                      D(2024, 3, 1),
                                                      none,
                                                      none,
                                                      D(2024, 3, 1),
                                                      false,
                                                      false,
                                                      true},
                                           PeriodCase{"YearlyLeapDayElsewhere",
                                                      "每年",
                                                      D(2024, 2, 29),
                                                      D(2024, 2, 29),
                                                      D(2025, 2, 28),
                                                      none,
                                                      none,
                                                      D(2025, 2, 28),
                                                      false,
                                                      false,
                                                      false},
                                           PeriodCase{"YearlyMoved",
                                                      "每年",
                                                      D(2020, 6, 1),
                                                      D(2020, 6, 3),
                                                      D(2025, 6, 2),
                                                      none,
                                                      none,
                                                      D(2025, 6, 2),
                                                      true,
                                                      true,
                                                      true}),
                         [](const auto &row) { return std::string(row.param.name); });

// One row of the policy table. Unlike PeriodCase it has a single moment, check, which is both the
// day asked about and the month or year the window is moved to.
struct PolicyPeriodCase
{
    const char *name;
    const char *type;
    TDateTime from, to, repeatEnd, repeatStart, check;
    bool valid;
};

class PolicyPeriodTest : public ::testing::TestWithParam<PolicyPeriodCase>
{
};

TEST_P(PolicyPeriodTest, WholeDays)
{
    const PolicyPeriodCase &c = GetParam();
    // The row lists its fields in the order PeriodWindow expects, repeat end before repeat start.
    EXPECT_EQ(IsPolicyPeriodValid(PeriodWindow{c.type, c.from, c.to, c.repeatEnd, c.repeatStart},
                                  c.check),
              c.valid);
}

// "today" is 2024-06-30 (a 30-day month) unless a case says otherwise; 2023 has no 29 February
const TDateTime kToday = D(2024, 6, 30, 15, 20);
// An end day not yet over is enough, even with a start in the future: 8 to 20 July is valid on 30
// June. Once the end has passed, the type decides. Daily needs today to lie within the repeat
// limits, compared as whole days, so a repeat start at 23:00 today already counts at 15:20.
// Monthly moves both day numbers into this month: 28 January to 29 February becomes 28 to 29 June,
// which misses the 30th. Yearly 29 June to 1 July moves to 2024 and holds today. An unknown type
// is not valid, nor is a start after today once the end has passed.
const PolicyPeriodCase kPolicyPeriodCases[] = {
    {"NotEndedIgnoresStart", "", D(2024, 7, 8), D(2024, 7, 20), none, none, kToday, true},
    {"EndsTodayLateInTheDay", "", D(2024, 6, 1), D(2024, 6, 30), none, none, kToday, true},
    {"EndedNoRepeat", "", D(2024, 6, 1), D(2024, 6, 29), none, none, kToday, false},
    {"DailyNoRepeatEnd", "每日", D(2023, 1, 1), D(2023, 1, 2), none, none, kToday, true},
    {"DailyRepeatEndToday", "每日", D(2023, 1, 1), D(2023, 1, 2), D(2024, 6, 30), none, kToday, true},
    {"DailyRepeatEndYesterday", "每日", D(2023, 1, 1), D(2023, 1, 2), D(2024, 6, 29), none, kToday, false},
    {"DailyRepeatStartToday", "每日", D(2023, 1, 1), D(2023, 1, 2), none, D(2024, 6, 30, 23), kToday, true},
    {"DailyRepeatStartTomorrow", "每日", D(2023, 1, 1), D(2023, 1, 2), none, D(2024, 7, 1), kToday, false},
    {"MonthlyThirtyFirstIsMonthEnd", "每月", D(2024, 1, 31), D(2024, 1, 31), none, none, kToday, true},
    {"MonthlyWindowBeforeToday", "每月", D(2024, 1, 10), D(2024, 1, 20), none, none, kToday, false},
    {"MonthlyWindowHoldsToday", "每月", D(2024, 1, 28), D(2024, 1, 30), none, none, kToday, true},
    {"MonthlyWindowMovedEndBeforeToday", "每月", D(2024, 1, 28), D(2024, 2, 29), none, none, kToday, false},
    {"YearlyHoldsToday", "每年", D(2020, 6, 29), D(2020, 7, 1), none, none, kToday, true},
    {"YearlyOtherMonth", "每年", D(2020, 5, 29), D(2020, 6, 1), none, none, kToday, false},
    {"YearlyLeapDayMissing", "每年", D(2020, 2, 29), D(2020, 2, 29), none, none, D(2023, 3, 1), false},
    {"YearlyLeapDayPresent", "每年", D(2020, 2, 29), D(2020, 2, 29), none, none, D(2024, 2, 29, 9), true},
    {"FromAfterToday", "每日", D(2024, 7, 1), D(2024, 6, 1), none, none, kToday, false},
    {"UnknownType", "每周", D(2023, 1, 1), D(2023, 1, 2), none, none, kToday, false},
};

// The row's name becomes part of the test name, so it must be unique in the table and made of
// letters, digits and underscores only; GoogleTest refuses other names when it registers the
// tests.
INSTANTIATE_TEST_SUITE_P(Cases,
                         PolicyPeriodTest,
                         ::testing::ValuesIn(kPolicyPeriodCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(DateUtilsText, DurationAndUnixMillis)
{
    // A unit is used only when it divides the days without a remainder: 365 days to a year, 30 to
    // a month. So 360 is twelve months and 730 two years, while 45 and 400 fit neither and stay in
    // days. Zero gives an empty text, not "0天".
    const std::pair<int, const char *> cases[] = {{0, ""},
                                                  {7, "7天"},
                                                  {30, "1个月"},
                                                  {45, "45天"},
                                                  {360, "12个月"},
                                                  {365, "1年"},
                                                  {400, "400天"},
                                                  {730, "2年"}};
    for (const auto &[days, text] : cases)
        EXPECT_EQ(DurationText(days), text) << days;
    // The date is read as local time eight hours ahead of UTC, so 08:00 on 1 January 1970 is the
    // Unix epoch itself.
    EXPECT_EQ(NowUnixMillis(D(1970, 1, 1, 8)), 0);
    // One second and five milliseconds after the epoch give 1000 + 5; the milliseconds are kept,
    // not rounded to seconds.
    EXPECT_EQ(NowUnixMillis(EncodeDateTime(1970, 1, 1, 8, 0, 1, 5)), 1005);
}

} // namespace
} // namespace core
