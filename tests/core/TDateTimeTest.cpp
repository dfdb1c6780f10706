/*
 * Checks how TDateTime values turn into calendar fields, text and Unix milliseconds and back, with
 * edge cases pinned to exact values or error texts. The tables work alike: a row holds an input
 * and its expected result, a TEST_P body reads it through GetParam(), and INSTANTIATE_TEST_SUITE_P
 * feeds the table in. One rule runs through them: the whole part of the double counts days from
 * 1899-12-30, while the fraction is the time of day, counted forward even on a negative day. Step,
 * Unix and fixed-clock tests also lean on the parser or formatter, so an error there shows up in
 * them too.
 */
#include "core/TDateTime.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>

namespace core {
namespace {

// Serializers pick the wire type by C++ type, so a double must never slip in as a TDateTime
// (or back) without saying so.
static_assert(!std::is_convertible_v<double, TDateTime>);
static_assert(!std::is_convertible_v<TDateTime, double>);
static_assert(std::is_constructible_v<TDateTime, double>);

// gtest accepts only letters, digits and underscores in a parameter name, and the names within one
// instantiation must differ, so the name field of a row has to keep to that.
template <class Param>
std::string RowName(const ::testing::TestParamInfo<Param> &info)
{
    return info.param.name;
}

// Failure messages name the row instead of dumping its bytes.
template <class Row>
    requires requires(const Row &row) { row.name; }
// gtest finds this overload by argument-dependent lookup, as the row types live in this namespace.
// A type without a name member fails the constraint and keeps its own printer or gtest's default.
void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

// Expects fn to throw EConvertError whose text is exactly `text`.
template <class Fn>
void ExpectConvertError(Fn &&fn, const std::string &text)
{
    // Another exception type passes through this catch, and gtest then reports it as a failure of
    // the running test.
    try {
        fn();
        ADD_FAILURE() << "no EConvertError, expected: " << text;
    } catch (const EConvertError &error) {
        EXPECT_EQ(error.Text(), text);
    }
}

// One millisecond as a fraction of a day, which has 24 * 60 * 60 * 1000 = 86'400'000 of them.
// Multiples ending in .4 and .6 land on either side of the rounding point.
constexpr double kMsFraction = 1.0 / 86'400'000.0;

// --- Decoding known values -----------------------------------------------------------------

struct DecodeCase
{
    const char *name;
    double value;
    DateTimeParts expected;
    //! Encoding the expected fields gives back this very double (not just the same millisecond).
    bool encodesExactly;
};

// A worked negative row: -1.25 splits into day -1, which is 1899-12-29, and fraction 0.25, which
// is 06:00 on that day and not six hours before it. A carry goes forward too: CarryOnNegativeDay
// has day -1 and 86'399'999.6 ms, which rounds to a full 86'400'000 ms, so the day goes up by one
// to 0 and the time becomes 00:00.
const DecodeCase kDecodeCases[] = {
    {"Zero_IsDelphiEpoch", 0.0, {1899, 12, 30, 0, 0, 0, 0}, true},
    {"One_IsNextDay", 1.0, {1899, 12, 31, 0, 0, 0, 0}, true},
    {"Fraction_IsTimeOfDay", 45000.5, {2023, 3, 15, 12, 0, 0, 0}, true},
    {"UnixEpoch", 25569.0, {1970, 1, 1, 0, 0, 0, 0}, true},
    {"Negative_IntegerPartIsDayFractionIsTime", -1.25, {1899, 12, 29, 6, 0, 0, 0}, true},
    // Delphi reads -0.25 as day 0 at 06:00: the day is taken toward zero.
    {"NegativeFractionOnly_IsEpochDay", -0.25, {1899, 12, 30, 6, 0, 0, 0}, false},
    {"FirstDayOfYearOne", -693593.0, {1, 1, 1, 0, 0, 0, 0}, true},
    {"LastMillisecondOfYear9999", 2958465.0 + 86'399'999 * kMsFraction,
     {9999, 12, 31, 23, 59, 59, 999}, true},
    {"MillisecondRoundsDown", 45000.0 + 86'399'999.4 * kMsFraction,
     {2023, 3, 15, 23, 59, 59, 999}, false},
    {"LastHalfMillisecondCarriesIntoNextDay", 45000.0 + 86'399'999.6 * kMsFraction,
     {2023, 3, 16, 0, 0, 0, 0}, false},
    {"CarryAcrossYearEnd", 45291.0 + 86'399'999.6 * kMsFraction, {2024, 1, 1, 0, 0, 0, 0}, false},
    {"CarryOnNegativeDay", -1.0 - 86'399'999.6 * kMsFraction, {1899, 12, 30, 0, 0, 0, 0}, false},
};

class TDateTimeDecodeTest : public ::testing::TestWithParam<DecodeCase>
{};

TEST_P(TDateTimeDecodeTest, DecodesAndEncodesAsDelphiDoes)
{
    const DecodeCase &row = GetParam();
    const TDateTime value(row.value);
    const DateTimeParts &e = row.expected;

    EXPECT_EQ(DecodeDateTime(value), e);
    EXPECT_EQ(DecodeDate(value), (DateParts{e.year, e.month, e.day}));
    EXPECT_EQ(DecodeTime(value), (TimeParts{e.hour, e.minute, e.second, e.millisecond}));

    const TDateTime encoded =
        EncodeDateTime(e.year, e.month, e.day, e.hour, e.minute, e.second, e.millisecond);
    EXPECT_TRUE(SameDateTime(encoded, value)) << ::testing::PrintToString(encoded);
    if (row.encodesExactly) {
        // Exact equality would fail for -0.25, which has the same fields as 0.25: encoding
        // 1899-12-30 06:00 can give back just one of the two doubles.
        EXPECT_EQ(encoded.Value(), row.value);
    }

    // Date and time split at the same rounded millisecond as the fields above.
    EXPECT_EQ(DecodeDateTime(DateOf(value)), (DateTimeParts{e.year, e.month, e.day}));
    // TimeOf leaves day 0, hence the fixed 1899-12-30. For day 45000 plus 86'399'999.6 ms the time
    // is 00:00, and the carried day must show up in DateOf alone.
    EXPECT_EQ(DecodeDateTime(TimeOf(value)),
              (DateTimeParts{1899, 12, 30, e.hour, e.minute, e.second, e.millisecond}));
}

INSTANTIATE_TEST_SUITE_P(KnownValues, TDateTimeDecodeTest, ::testing::ValuesIn(kDecodeCases),
                         RowName<DecodeCase>);

struct OutOfRangeCase
{
    const char *name;
    double value;
    const char *text;
};

// Days run from -693593 (0001-01-01) to 2958465 (9999-12-31). A value 0.4 ms short of 2958466 has
// day 2958465, yet its time rounds up to a full day and carries it out of range. The message
// prints the number in a shortened form, so that value reads '2958466' too.
const OutOfRangeCase kOutOfRangeCases[] = {
    {"AfterYear9999", 2958466.0, "'2958466' is not a valid date and time"},
    {"RoundsPastYear9999", 2958466.0 - 0.4 * kMsFraction, "'2958466' is not a valid date and time"},
    {"BeforeYearOne", -693594.0, "'-693594' is not a valid date and time"},
    {"Huge", 1e300, "'1e+300' is not a valid date and time"},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), "'nan' is not a valid date and time"},
    {"Infinity", std::numeric_limits<double>::infinity(), "'inf' is not a valid date and time"},
};

class TDateTimeOutOfRangeTest : public ::testing::TestWithParam<OutOfRangeCase>
{};

TEST_P(TDateTimeOutOfRangeTest, RefusesToDecode)
{
    // Building the TDateTime must not throw, even for NaN; the range check belongs to the
    // functions that need the calendar fields.
    const TDateTime value(GetParam().value);
    ExpectConvertError([&] { DecodeDateTime(value); }, GetParam().text);
    EXPECT_THROW(FormatDateTime("yyyy", value), EConvertError);
    EXPECT_THROW(DateTimeToUnixMillis(value, false), EConvertError);
    EXPECT_THROW(IncDay(value), EConvertError);
}

INSTANTIATE_TEST_SUITE_P(Values, TDateTimeOutOfRangeTest, ::testing::ValuesIn(kOutOfRangeCases),
                         RowName<OutOfRangeCase>);

// --- Encoding limits -----------------------------------------------------------------------

struct DateValidityCase
{
    const char *name;
    int year;
    int month;
    int day;
    bool valid;
};

// The century rows tell the Gregorian rule from a plain division by four: 1900 divides by 100 but
// not by 400, so it has no February 29, while 2000 has one.
const DateValidityCase kDateValidityCases[] = {
    {"Feb29_InYearDivisibleBy400", 2000, 2, 29, true},
    {"Feb29_InCenturyYear", 1900, 2, 29, false},
    {"Feb29_InYearDivisibleBy4", 2024, 2, 29, true},
    {"Feb29_InCommonYear", 2023, 2, 29, false},
    {"Feb30", 2024, 2, 30, false},
    {"April31", 2023, 4, 31, false},
    {"December31", 2023, 12, 31, true},
    {"DayZero", 2023, 1, 0, false},
    {"MonthZero", 2023, 0, 1, false},
    {"Month13", 2023, 13, 1, false},
    {"FirstSupportedDay", 1, 1, 1, true},
    {"YearZero", 0, 12, 31, false},
    {"LastSupportedDay", 9999, 12, 31, true},
    {"Year10000", 10000, 1, 1, false},
};

class TDateTimeDateValidityTest : public ::testing::TestWithParam<DateValidityCase>
{};

TEST_P(TDateTimeDateValidityTest, EncodesOnlyRealDays)
{
    const DateValidityCase &row = GetParam();
    const std::optional<TDateTime> tried = TryEncodeDate(row.year, row.month, row.day);
    // Fatal on a mismatch, because the branch below dereferences tried.
    ASSERT_EQ(tried.has_value(), row.valid);
    if (row.valid) {
        EXPECT_EQ(DecodeDate(*tried), (DateParts{row.year, row.month, row.day}));
        EXPECT_EQ(EncodeDate(row.year, row.month, row.day), *tried);
        EXPECT_TRUE(TryEncodeDateTime(row.year, row.month, row.day, 23, 59, 59, 999));
    } else {
        ExpectConvertError([&] { EncodeDate(row.year, row.month, row.day); },
                           "Invalid argument to date encode");
        // The time fields are valid here, so the error must name the date part. The time table
        // below does the reverse with a valid date.
        ExpectConvertError([&] { EncodeDateTime(row.year, row.month, row.day, 0, 0, 0, 0); },
                           "Invalid argument to date encode");
        EXPECT_FALSE(TryEncodeDateTime(row.year, row.month, row.day, 0, 0, 0, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Calendar, TDateTimeDateValidityTest,
                         ::testing::ValuesIn(kDateValidityCases), RowName<DateValidityCase>);

struct TimeValidityCase
{
    const char *name;
    int hour;
    int minute;
    int second;
    int millisecond;
    bool valid;
};

// Fields don't carry into one another: 24:00 isn't read as midnight of the next day, and 1000 ms
// isn't turned into a second.
const TimeValidityCase kTimeValidityCases[] = {
    {"Midnight", 0, 0, 0, 0, true},
    {"LastMillisecond", 23, 59, 59, 999, true},
    {"Hour24", 24, 0, 0, 0, false},
    {"Minute60", 12, 60, 0, 0, false},
    {"Second60", 12, 0, 60, 0, false},
    {"Millisecond1000", 12, 0, 0, 1000, false},
    {"NegativeHour", -1, 0, 0, 0, false},
    {"NegativeMillisecond", 0, 0, 0, -1, false},
};

class TDateTimeTimeValidityTest : public ::testing::TestWithParam<TimeValidityCase>
{};

TEST_P(TDateTimeTimeValidityTest, EncodesOnlyRealTimesOfDay)
{
    const TimeValidityCase &row = GetParam();
    const std::optional<TDateTime> tried =
        TryEncodeTime(row.hour, row.minute, row.second, row.millisecond);
    ASSERT_EQ(tried.has_value(), row.valid);
    if (row.valid) {
        EXPECT_EQ(DecodeTime(*tried), (TimeParts{row.hour, row.minute, row.second, row.millisecond}));
        EXPECT_LT(tried->Value(), 1.0);
    } else {
        ExpectConvertError([&] { EncodeTime(row.hour, row.minute, row.second, row.millisecond); },
                           "Invalid argument to time encode");
        ExpectConvertError(
            [&] { EncodeDateTime(2023, 3, 15, row.hour, row.minute, row.second, row.millisecond); },
            "Invalid argument to time encode");
    }
}

INSTANTIATE_TEST_SUITE_P(Clock, TDateTimeTimeValidityTest, ::testing::ValuesIn(kTimeValidityCases),
                         RowName<TimeValidityCase>);

TEST(TDateTimeTest, LeapYearsGiveFebruary29Days)
{
    const struct
    {
        int year;
        bool leap;
    } years[] = {{1900, false}, {2000, true}, {2023, false}, {2024, true}, {2100, false}, {2400, true}};
    for (const auto &row : years) {
        EXPECT_EQ(IsLeapYear(row.year), row.leap) << row.year;
        EXPECT_EQ(DaysInMonth(row.year, 2), row.leap ? 29 : 28) << row.year;
        EXPECT_EQ(DaysInMonth(EncodeDate(row.year, 2, 10)), row.leap ? 29 : 28) << row.year;
    }
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DaysInMonth(2023, 12), 31);
    EXPECT_THROW(DaysInMonth(2023, 13), EConvertError);
}

// --- Calendar helpers ----------------------------------------------------------------------

struct DayOfWeekCase
{
    const char *name;
    double value;
    int expected;
};

// Days count from 1 for Sunday to 7 for Saturday, and day 0 is a Saturday. For 45000.5 the day
// number is 45000, which leaves 4 when divided by 7, and four days after Saturday is Wednesday, 4.
// Negative days count back: -1.25 is day -1, a Friday, 6.
const DayOfWeekCase kDayOfWeekCases[] = {
    {"Sunday_IsOne", EncodeDate(2024, 9, 1).Value(), 1},
    {"Wednesday", 45000.5, 4},
    {"Saturday_IsSeven_DelphiEpoch", 0.0, 7},
    {"FridayBeforeEpoch", -1.25, 6},
    {"MondayOfYearOne", -693593.0, 2},
    {"LateSaturdayRoundsIntoSunday", EncodeDate(2023, 3, 18).Value() + 86'399'999.6 * kMsFraction,
     1},
};

class TDateTimeDayOfWeekTest : public ::testing::TestWithParam<DayOfWeekCase>
{};

TEST_P(TDateTimeDayOfWeekTest, CountsFromSunday)
{
    EXPECT_EQ(DayOfWeek(TDateTime(GetParam().value)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Days, TDateTimeDayOfWeekTest, ::testing::ValuesIn(kDayOfWeekCases),
                         RowName<DayOfWeekCase>);

using StepFn = TDateTime (*)(TDateTime, std::int64_t);

struct StepCase
{
    const char *name;
    const char *start;
    // Lets one test body drive IncDay, IncMinute and IncSecond. Default arguments don't carry over
    // to a function pointer, so a row states its amount.
    StepFn step;
    std::int64_t amount;
    const char *expected;
};

// Steps follow the calendar, not the raw double. In MinuteOnNegativeDay, 06:00 on 1899-12-29 is
// -1.25, and an hour later is day -1 with fraction 7/24, about -1.2917, so time moves on while the
// double gets smaller. ManySecondsAreDays adds 31'622'400 s, which is 366 days and so covers the
// leap day of 2024.
const StepCase kStepCases[] = {
    {"DayAcrossMonthEnd", "2023-02-28 10:15:00", IncDay, 1, "2023-03-01 10:15:00.000"},
    {"DayIntoLeapDay", "2024-02-28 10:15:00", IncDay, 1, "2024-02-29 10:15:00.000"},
    {"DaysBackAcrossYear", "2024-01-02 08:00:00", IncDay, -2, "2023-12-31 08:00:00.000"},
    // The raw day count would give -0.75 here, which Delphi reads as 1899-12-30 18:00.
    {"DayBackAcrossDelphiEpochKeepsTime", "1899-12-30 06:00:00", IncDay, -1,
     "1899-12-29 06:00:00.000"},
    {"DayForwardAcrossDelphiEpochKeepsTime", "1899-12-29 06:00:00", IncDay, 1,
     "1899-12-30 06:00:00.000"},
    {"MinuteAcrossMidnight", "2023-12-31 23:59:30", IncMinute, 1, "2024-01-01 00:00:30.000"},
    {"MinutesBack", "2023-03-15 00:10:00", IncMinute, -15, "2023-03-14 23:55:00.000"},
    {"MinuteOnNegativeDay", "1899-12-29 06:00:00", IncMinute, 60, "1899-12-29 07:00:00.000"},
    {"MinuteBackAcrossDelphiEpoch", "1899-12-30 00:00:00", IncMinute, -1,
     "1899-12-29 23:59:00.000"},
    {"SecondKeepsMilliseconds", "2023-03-15 12:00:59.250", IncSecond, 1,
     "2023-03-15 12:01:00.250"},
    {"SecondBackAcrossYear", "2024-01-01 00:00:00", IncSecond, -1, "2023-12-31 23:59:59.000"},
    {"ManySecondsAreDays", "2023-03-15 12:00:00", IncSecond, 86400 * 366,
     "2024-03-15 12:00:00.000"},
};

class TDateTimeStepTest : public ::testing::TestWithParam<StepCase>
{};

TEST_P(TDateTimeStepTest, StepsAlongTheCalendar)
{
    const StepCase &row = GetParam();
    const TDateTime result = row.step(StrToDateTime(row.start), row.amount);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", result), row.expected);
    EXPECT_TRUE(SameDateTime(result, StrToDateTime(row.expected)));
}

INSTANTIATE_TEST_SUITE_P(Steps, TDateTimeStepTest, ::testing::ValuesIn(kStepCases),
                         RowName<StepCase>);

TEST(TDateTimeTest, ArithmeticWorksOnTheDayCount)
{
    // The operators work on the raw double, in contrast to IncDay and its kin. The values in the
    // equality checks are multiples of 0.25, exact in binary, so plain equality works.
    const TDateTime noon(45000.5);
    EXPECT_EQ(noon + 1.25, TDateTime(45001.75));
    EXPECT_EQ(noon - 0.5, TDateTime(45000.0));
    EXPECT_DOUBLE_EQ(TDateTime(45002.0) - noon, 1.5);
    EXPECT_LT(noon, noon + kMsFraction);
    EXPECT_GT(noon, TDateTime(-1.25));
    EXPECT_EQ(TDateTime().Value(), 0.0);
}

TEST(TDateTimeTest, ComparesAtMillisecondPrecision)
{
    const TDateTime noon(45000.5);
    // Both sides count as their nearest millisecond: 0.4 ms over noon rounds back to noon, while
    // 0.6 ms over becomes the next millisecond.
    EXPECT_TRUE(SameDateTime(noon, TDateTime(45000.5 + 0.4 * kMsFraction)));
    EXPECT_FALSE(SameDateTime(noon, TDateTime(45000.5 + 0.6 * kMsFraction)));
    // -0.25 and 0.25 are both 1899-12-30 06:00 in Delphi's reading.
    EXPECT_TRUE(SameDateTime(TDateTime(-0.25), TDateTime(0.25)));

    // The distance has no sign: 90 s gives 90'000 in either order.
    EXPECT_EQ(MillisecondsBetween(noon, IncSecond(noon, 90)), 90'000);
    EXPECT_EQ(MillisecondsBetween(IncSecond(noon, 90), noon), 90'000);
    // One calendar day apart, although the raw values differ by 1.5.
    EXPECT_EQ(MillisecondsBetween(TDateTime(-1.25), TDateTime(0.25)), 86'400'000);
}

TEST(TDateTimeTest, PrintsReadablyInTestFailures)
{
    EXPECT_EQ(::testing::PrintToString(TDateTime(45000.5)), "2023-03-15 12:00:00.000 (45000.5)");
    // A value that can't be decoded must still print, as an exception here would replace the
    // failure message it was meant to explain. Seventeen significant digits identify a double
    // exactly, hence the trailing 1.
    EXPECT_EQ(::testing::PrintToString(TDateTime(1e300)), "invalid (1.0000000000000001e+300)");
}

// --- Formatting ----------------------------------------------------------------------------

const TDateTime kSample = EncodeDateTime(2026, 12, 15, 9, 30, 1, 123); // a Tuesday
// Month, day, hour, minute and second have one digit and the milliseconds two, so patterns that
// pad give a different text from those that don't.
const TDateTime kSingleDigits = EncodeDateTime(2024, 3, 5, 7, 8, 9, 45);

struct FormatCase
{
    const char *name;
    const char *pattern;
    TDateTime value;
    const char *expected;
};

// The letter m is read by context. After an hour, with a separator such as ':' or a space between,
// it is the minute: 'hh:mm:ss' gives 09:30:01. After seconds, before the hour, or behind another
// letter as in 'hhxmm', it is the month, 12. The letter n needs no context and is the minute.
const FormatCase kFormatCases[] = {
    // The patterns the system writes.
    {"DateTimeSeconds", "yyyy-mm-dd hh:nn:ss", kSample, "2026-12-15 09:30:01"},
    {"CompactDateTime", "yyyymmddhhnnss", kSample, "20261215093001"},
    {"CompactDate", "yyyymmdd", kSample, "20261215"},
    {"HourMinute", "hh:nn", kSample, "09:30"},
    {"DateTimeColonMilliseconds", "yyyy-mm-dd hh:nn:ss:zzz", kSample, "2026-12-15 09:30:01:123"},
    {"MmAfterHourIsMinute", "yyyy-mm-dd hh:mm:ss", kSample, "2026-12-15 09:30:01"},
    {"Date", "yyyy-mm-dd", kSample, "2026-12-15"},
    {"YearMonth", "yyyy-mm", kSample, "2026-12"},
    {"Time", "hh:nn:ss", kSample, "09:30:01"},
    {"ChineseLiterals", "yyyy年mm月dd日", kSample, "2026年12月15日"},
    // Letter rules.
    {"UpperCaseLetters", "YYYY-MM-DD HH:NN:SS.ZZZ", kSample, "2026-12-15 09:30:01.123"},
    {"TwoDigitYear", "yy/mm/dd", kSample, "26/12/15"},
    {"SingleYearLetterIsTwoDigits", "y", kSingleDigits, "24"},
    {"SingleLettersDoNotPad", "m/d h:n:s z", kSingleDigits, "3/5 7:8:9 45"},
    {"DoubleLettersPad", "mm/dd hh:nn:ss zzz", kSingleDigits, "03/05 07:08:09 045"},
    {"YearPadsToFourDigits", "yyyy-mm-dd", EncodeDate(1, 1, 1), "0001-01-01"},
    {"MAfterHourSeparatedBySpaceIsMinute", "hh mm", kSample, "09 30"},
    {"MBeforeHourIsMonth", "mm hh", kSample, "12 09"},
    {"MAfterSecondIsMonth", "hh:ss:mm", kSample, "09:01:12"},
    {"OtherLetterBetweenMakesMonth", "hhxmm", kSample, "09x12"},
    {"MonthAndDayNames", "ddd, d mmm yyyy", kSample, "Tue, 15 Dec 2026"},
    {"LongNames", "dddd mmmm", kSample, "Tuesday December"},
    // Literal text.
    {"SingleQuotedTextCopied", "'yyyy' yyyy", kSample, "yyyy 2026"},
    {"DoubleQuotedTextCopied", "\"at\" hh:nn", kSample, "at 09:30"},
    {"UnterminatedQuoteRunsToEnd", "hh 'h:m", kSample, "09 h:m"},
    {"ChineseWithTime", "yyyy年m月d日 hh时nn分", kSample, "2026年12月15日 09时30分"},
    {"NonSpecifierLettersCopied", "yyyy-mm-ddThh:nn:ss", kSample, "2026-12-15T09:30:01"},
    {"EmptyPattern", "", kSample, ""},
    // Values at the edges.
    {"MillisecondCarryReachesYear", "yyyy-mm-dd hh:nn:ss.zzz",
     TDateTime(EncodeDate(2023, 12, 31).Value() + 86'399'999.6 * kMsFraction),
     "2024-01-01 00:00:00.000"},
    {"NegativeValue", "yyyy-mm-dd hh:nn", TDateTime(-1.25), "1899-12-29 06:00"},
};

class TDateTimeFormatTest : public ::testing::TestWithParam<FormatCase>
{};

TEST_P(TDateTimeFormatTest, FormatsAsDelphiDoes)
{
    EXPECT_EQ(FormatDateTime(GetParam().pattern, GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Patterns, TDateTimeFormatTest, ::testing::ValuesIn(kFormatCases),
                         RowName<FormatCase>);

TEST(TDateTimeTest, ShortTextsUseTheSystemPatterns)
{
    EXPECT_EQ(DateToStr(kSample), "2026-12-15");
    EXPECT_EQ(DateTimeToStr(kSample), "2026-12-15 09:30:01");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 12, 15)), "2026-12-15 00:00:00");
}

// --- Parsing by pattern --------------------------------------------------------------------

struct ParseCase
{
    const char *name;
    const char *pattern;
    const char *text;
    DateTimeParts expected;
};

// Fields missing from the pattern get defaults: no date gives 1899-12-30, no day gives the 1st, no
// time gives 00:00. A single z reads a plain count, so '.5' is 5 ms and not half a second. For
// two-digit years the rows fix just two points, 26 as 2026 and 75 as 1975; the turn lies somewhere
// from 27 to 75.
const ParseCase kParseCases[] = {
    {"DateTimeSeconds", "yyyy-mm-dd hh:nn:ss", "2026-12-15 09:30:01", {2026, 12, 15, 9, 30, 1, 0}},
    {"CompactDateTime", "yyyymmddhhnnss", "20261215093001", {2026, 12, 15, 9, 30, 1, 0}},
    {"DateTimeColonMilliseconds", "yyyy-mm-dd hh:nn:ss:zzz", "2026-12-15 09:30:01:123",
     {2026, 12, 15, 9, 30, 1, 123}},
    {"MmAfterHourIsMinute", "yyyy-mm-dd hh:mm:ss", "2026-12-15 09:30:01",
     {2026, 12, 15, 9, 30, 1, 0}},
    {"TimeOnlyHasEpochDate", "hh:nn", "09:30", {1899, 12, 30, 9, 30, 0, 0}},
    {"YearMonthIsFirstDay", "yyyy-mm", "2026-12", {2026, 12, 1, 0, 0, 0, 0}},
    {"ChineseLiterals", "yyyy年mm月dd日", "2026年12月15日", {2026, 12, 15, 0, 0, 0, 0}},
    {"SingleLettersTakeOneDigit", "yyyy-m-d h:n:s", "2026-3-5 7:8:9", {2026, 3, 5, 7, 8, 9, 0}},
    {"SingleLettersTakeTwoDigits", "yyyy-m-d", "2026-03-15", {2026, 3, 15, 0, 0, 0, 0}},
    {"SingleZTakesUpToThreeDigits", "hh:nn:ss.z", "09:30:01.5", {1899, 12, 30, 9, 30, 1, 5}},
    {"TwoDigitYearBelowPivot", "yymmdd", "260305", {2026, 3, 5, 0, 0, 0, 0}},
    {"TwoDigitYearFromPivot", "yymmdd", "750305", {1975, 3, 5, 0, 0, 0, 0}},
    {"QuotedLiteral", "'Date:' yyyymmdd", "Date: 20261215", {2026, 12, 15, 0, 0, 0, 0}},
    {"UpperCasePattern", "YYYY-MM-DD HH:NN", "2026-12-15 09:30", {2026, 12, 15, 9, 30, 0, 0}},
    {"LeapDay", "yyyy-mm-dd", "2000-02-29", {2000, 2, 29, 0, 0, 0, 0}},
    {"LastMillisecondOfDay", "hh:nn:ss.zzz", "23:59:59.999", {1899, 12, 30, 23, 59, 59, 999}},
};

class TDateTimeParseTest : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(TDateTimeParseTest, ReadsTextLaidOutByPattern)
{
    const ParseCase &row = GetParam();
    EXPECT_EQ(DecodeDateTime(StrToDateTimeFmt(row.pattern, row.text)), row.expected);
    const std::optional<TDateTime> tried = TryStrToDateTimeFmt(row.pattern, row.text);
    ASSERT_TRUE(tried);
    EXPECT_EQ(DecodeDateTime(*tried), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Patterns, TDateTimeParseTest, ::testing::ValuesIn(kParseCases),
                         RowName<ParseCase>);

struct ParseErrorCase
{
    const char *name;
    const char *pattern;
    const char *text;
};

// Two kinds of refusal share one message. Either the text doesn't fit the layout, as when
// '202612150' leaves a digit over for 'yyyymmdd', or it fits but names a day or time that doesn't
// exist, such as 2023-02-30. The last two rows are about the pattern: month names can be written
// but not read, and a month without a year is refused although 'hh:nn' alone is fine.
const ParseErrorCase kParseErrorCases[] = {
    {"WrongDateSeparator", "yyyy-mm-dd", "2026/12/15"},
    {"WrongTimeSeparator", "hh:nn:ss", "09.30.01"},
    {"MonthOneDigitWhereTwoRequired", "yyyy-mm-dd", "2026-3-15"},
    {"YearThreeDigits", "yyyy-mm-dd", "226-12-15"},
    {"MillisecondsTwoDigits", "yyyy-mm-dd hh:nn:ss:zzz", "2026-12-15 09:30:01:12"},
    {"CompactOneDigitShort", "yyyymmddhhnnss", "2026121509300"},
    {"CompactOneDigitLong", "yyyymmdd", "202612150"},
    {"TrailingText", "yyyy-mm-dd", "2026-12-15 09:30"},
    {"TextEndsEarly", "yyyy-mm-dd hh:nn", "2026-12-15"},
    {"LeadingSpace", "yyyy-mm-dd", " 2026-12-15"},
    {"SignIsNotADigit", "yyyy-mm-dd", "2026-+1-15"},
    {"Empty", "yyyy-mm-dd", ""},
    {"February30", "yyyy-mm-dd", "2023-02-30"},
    {"February29InCenturyYear", "yyyy-mm-dd", "1900-02-29"},
    {"Month13", "yyyy-mm-dd", "2026-13-01"},
    {"DayZero", "yyyy-mm-dd", "2026-12-00"},
    {"YearZero", "yyyy-mm-dd", "0000-01-01"},
    {"Hour25", "hh:nn", "25:00"},
    {"Hour24", "hh:nn", "24:00"},
    {"Minute60", "hh:nn", "12:60"},
    {"ChineseLiteralDiffers", "yyyy年mm月dd日", "2026年12月15号"},
    {"NamesAreNotRead", "dd mmm yyyy", "15 Dec 2026"},
    {"MonthWithoutYear", "mm-dd", "12-15"},
};

class TDateTimeParseErrorTest : public ::testing::TestWithParam<ParseErrorCase>
{};

TEST_P(TDateTimeParseErrorTest, RejectsWithDelphiText)
{
    const ParseErrorCase &row = GetParam();
    EXPECT_FALSE(TryStrToDateTimeFmt(row.pattern, row.text));
    ExpectConvertError([&] { StrToDateTimeFmt(row.pattern, row.text); },
                       "'" + std::string(row.text) + "' is not a valid date and time");
}

INSTANTIATE_TEST_SUITE_P(Texts, TDateTimeParseErrorTest, ::testing::ValuesIn(kParseErrorCases),
                         RowName<ParseErrorCase>);

// --- Parsing the common forms --------------------------------------------------------------

struct CommonFormCase
{
    const char *name;
    const char *text;
    DateTimeParts expected;
};

// No pattern is given, so the form is told from the text itself. Month, day and hour may have one
// digit, while milliseconds have three: '.007' is 7 ms. Compact text has 8 or 14 digits. Spaces
// around the text are dropped, whereas parsing by pattern refuses a leading space.
const CommonFormCase kCommonFormCases[] = {
    {"DateTimeSeconds", "2026-12-15 09:30:01", {2026, 12, 15, 9, 30, 1, 0}},
    {"DotMilliseconds", "2026-12-15 09:30:01.123", {2026, 12, 15, 9, 30, 1, 123}},
    {"ColonMilliseconds", "2026-12-15 09:30:01:123", {2026, 12, 15, 9, 30, 1, 123}},
    {"HourMinute", "2026-12-15 09:30", {2026, 12, 15, 9, 30, 0, 0}},
    {"DateOnly", "2026-12-15", {2026, 12, 15, 0, 0, 0, 0}},
    {"SlashDateTime", "2026/12/15 09:30:01", {2026, 12, 15, 9, 30, 1, 0}},
    {"SlashDateMilliseconds", "2026/12/15 09:30:01.007", {2026, 12, 15, 9, 30, 1, 7}},
    {"SlashDateOnly", "2026/12/15", {2026, 12, 15, 0, 0, 0, 0}},
    {"OneDigitMonthAndDay", "2026-3-5", {2026, 3, 5, 0, 0, 0, 0}},
    {"OneDigitSlashMonthAndHour", "2026/3/15 9:05:00", {2026, 3, 15, 9, 5, 0, 0}},
    {"Compact", "20261215093001", {2026, 12, 15, 9, 30, 1, 0}},
    {"CompactDate", "20261215", {2026, 12, 15, 0, 0, 0, 0}},
    // Fixed-width CHAR columns come back padded.
    {"SurroundingSpaces", "  2026-12-15 09:30:01  ", {2026, 12, 15, 9, 30, 1, 0}},
};

class TDateTimeCommonFormTest : public ::testing::TestWithParam<CommonFormCase>
{};

TEST_P(TDateTimeCommonFormTest, ReadsTheSystemsForms)
{
    EXPECT_EQ(DecodeDateTime(StrToDateTime(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, TDateTimeCommonFormTest, ::testing::ValuesIn(kCommonFormCases),
                         RowName<CommonFormCase>);

struct RejectedFormCase
{
    const char *name;
    const char *text;
};

// Near misses of the accepted forms. The two separators of a date must match, and ten compact
// digits are neither a date nor a date with its full time. Text in a known form still has to name
// a real day, so 20261315 fails on month 13.
const RejectedFormCase kRejectedFormCases[] = {
    {"MixedSeparators", "2026-12/15"},
    {"IsoT", "2026-12-15T09:30:01"},
    {"TwoDigitMilliseconds", "2026-12-15 09:30:01.12"},
    {"OneDigitMinute", "2026-12-15 9:5"},
    {"CompactHourOnly", "2026121509"},
    {"TwoDigitYear", "26-12-15"},
    {"InvalidDay", "2026-02-30 10:00:00"},
    {"InvalidHour", "2026-12-15 25:00"},
    {"CompactInvalidMonth", "20261315"},
    {"Empty", ""},
    {"Word", "today"},
};

class TDateTimeRejectedFormTest : public ::testing::TestWithParam<RejectedFormCase>
{};

TEST_P(TDateTimeRejectedFormTest, RejectsWithDelphiText)
{
    const std::string text = GetParam().text;
    EXPECT_FALSE(TryStrToDateTime(text));
    ExpectConvertError([&] { StrToDateTime(text); }, "'" + text + "' is not a valid date and time");
}

INSTANTIATE_TEST_SUITE_P(Forms, TDateTimeRejectedFormTest, ::testing::ValuesIn(kRejectedFormCases),
                         RowName<RejectedFormCase>);

TEST(TDateTimeTest, StrToDateReadsDatesOnly)
{
    EXPECT_EQ(StrToDate("2026-12-15"), EncodeDate(2026, 12, 15));
    EXPECT_EQ(StrToDate("2026/3/5"), EncodeDate(2026, 3, 5));
    EXPECT_EQ(StrToDate("20261215"), EncodeDate(2026, 12, 15));
    // StrToDateTime reads this very text, but StrToDate must refuse it rather than drop the time
    // unnoticed. Its message ends in 'valid date', without 'and time'.
    ExpectConvertError([] { StrToDate("2026-12-15 09:30:01"); },
                       "'2026-12-15 09:30:01' is not a valid date");
    ExpectConvertError([] { StrToDate("2023-02-29"); }, "'2023-02-29' is not a valid date");
}

// Formats values spread over two centuries, with every kind of millisecond, and reads them back.
TEST(TDateTimeTest, RoundTripsThroughTextAtMillisecondPrecision)
{
    const double first = EncodeDate(1900, 1, 1).Value();
    const double last = EncodeDateTime(2100, 12, 31, 23, 59, 59, 999).Value();
    int checked = 0;
    // Multiplying by i instead of adding a step each round keeps floating-point error from
    // building up. 37.123 days is a whole number of milliseconds (0.123 of a day is 10'627'200
    // ms), so no result hangs on how a half is rounded. The term i * 7919 % 1000 runs through 0 to
    // 999 before it repeats, as 7919 and 1000 share no factor.
    for (int i = 0; first + i * 37.123 <= last; ++i) {
        // 0.123 of a day plus a prime step makes hours, minutes, seconds and ms all vary.
        const TDateTime value(first + i * 37.123 + (i * 7919 % 1000) * kMsFraction);
        const std::string text = FormatDateTime("yyyy-mm-dd hh:nn:ss:zzz", value);
        const TDateTime parsed = StrToDateTimeFmt("yyyy-mm-dd hh:nn:ss:zzz", text);
        // ASSERT stops at the first bad value; with EXPECT one error could print close to two
        // thousand messages.
        ASSERT_TRUE(SameDateTime(parsed, value)) << text;
        ASSERT_EQ(MillisecondsBetween(parsed, value), 0) << text;
        ASSERT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss:zzz", parsed), text);
        ASSERT_TRUE(SameDateTime(StrToDateTime(text), value)) << text;

        const DateTimeParts p = DecodeDateTime(value);
        ASSERT_TRUE(SameDateTime(
            EncodeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond),
            value))
            << text;
        // The Unix route is taken in UTC, because local time has hours that are skipped or
        // repeated and can't be reversed for certain.
        ASSERT_TRUE(SameDateTime(UnixMillisToDateTime(DateTimeToUnixMillis(value, false), false),
                                 value))
            << text;
        ++checked;
    }
    // The range of about 73'414 days in steps of 37.123 gives 1978 rounds. Without this bound, a
    // range that came out empty would let the test pass having checked nothing.
    EXPECT_GT(checked, 1900);
}

// --- Unix time -----------------------------------------------------------------------------

struct UnixCase
{
    const char *name;
    const char *text;
    std::int64_t millis;
};

// BeforeDelphiEpoch shows why the raw double can't just be shifted and scaled: 1899-12-29 06:00 is
// -1.25, but lies 18 hours before the Delphi epoch, not 30. So -2'209'161'600'000 less 64'800'000
// ms gives the expected -2'209'226'400'000.
const UnixCase kUtcCases[] = {
    {"Epoch", "1970-01-01 00:00:00", 0},
    {"KnownInstant", "2023-03-15 12:00:00", 1'678'881'600'000},
    {"MillisecondBeforeEpoch", "1969-12-31 23:59:59.999", -1},
    {"Millennium", "2000-01-01 00:00:00.001", 946'684'800'001},
    {"DelphiEpoch", "1899-12-30 00:00:00", -2'209'161'600'000},
    {"BeforeDelphiEpoch", "1899-12-29 06:00:00", -2'209'226'400'000},
    {"FirstDayOfYearOne", "0001-01-01 00:00:00", -62'135'596'800'000},
    {"LastMillisecondOfYear9999", "9999-12-31 23:59:59.999", 253'402'300'799'999},
};

class TDateTimeUnixUtcTest : public ::testing::TestWithParam<UnixCase>
{};

TEST_P(TDateTimeUnixUtcTest, ConvertsEpochMilliseconds)
{
    const TDateTime value = StrToDateTime(GetParam().text);
    EXPECT_EQ(DateTimeToUnixMillis(value, false), GetParam().millis);
    // The way back starts from the table's number, not from the result above, so two errors that
    // cancel out can't pass.
    const TDateTime back = UnixMillisToDateTime(GetParam().millis, false);
    EXPECT_TRUE(SameDateTime(back, value)) << ::testing::PrintToString(back);
}

INSTANTIATE_TEST_SUITE_P(Utc, TDateTimeUnixUtcTest, ::testing::ValuesIn(kUtcCases),
                         RowName<UnixCase>);

TEST(TDateTimeTest, UnixEpochIsDay25569)
{
    EXPECT_EQ(UnixMillisToDateTime(0, false).Value(), 25569.0);
    // The sum behind it is (45000.5 - 25569) * 86'400'000 = 1'678'881'600'000.
    EXPECT_EQ(UnixMillisToDateTime(1'678'881'600'000, false).Value(), 45000.5);
}

// Sets the process time zone for one test (POSIX rule strings, so no zone database is needed)
// and puts the old one back.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
    {
        // The old value is copied before setenv runs, as that call may overwrite the storage
        // getenv points to.
        if (const char *old = std::getenv("TZ")) {
            m_hadOld = true;
            m_old = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Runs on an early return from an ASSERT too, so a failing test doesn't pass its zone on to
    // the next. tzset comes last because the C library has to read TZ again after the change.
    ~ScopedTimeZone()
    {
        if (m_hadOld)
            ::setenv("TZ", m_old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    // Keeps an unset TZ apart from a set one, as the destructor has to remove the variable in the
    // first case.
    bool m_hadOld = false;
    std::string m_old;
};

struct LocalCase
{
    const char *name;
    const char *zone;
    const char *localText;
    std::int64_t millis;
};

// POSIX gives the offset as hours to add to local time to reach UTC, so the minus sign means eight
// hours ahead.
constexpr const char *kChina = "CST-8";
// Five hours behind UTC in winter and four in summer, which runs from the second Sunday of March
// to the first Sunday of November.
constexpr const char *kUsEastern = "EST5EDT,M3.2.0,M11.1.0";

// Both eastern rows are 12:00 UTC, shown as 07:00 in January and 08:00 in July, so an offset fixed
// for the whole year would fail one of them. The rows keep clear of the skipped and repeated
// hours, where local time doesn't name one instant.
const LocalCase kLocalCases[] = {
    {"ChinaIsEightHoursAhead", kChina, "2023-03-15 20:00:00", 1'678'881'600'000},
    {"ChinaMillisecondsKept", kChina, "1970-01-01 08:00:00.001", 1},
    {"ChinaBeforeEpoch", kChina, "1970-01-01 07:59:59.999", -1},
    {"EasternWinter", kUsEastern, "2023-01-15 07:00:00", 1'673'784'000'000},
    {"EasternSummer", kUsEastern, "2023-07-01 08:00:00", 1'688'212'800'000},
    {"UtcZone", "UTC0", "2023-03-15 12:00:00", 1'678'881'600'000},
};

class TDateTimeUnixLocalTest : public ::testing::TestWithParam<LocalCase>
{};

TEST_P(TDateTimeUnixLocalTest, ConvertsThroughTheTimeZone)
{
    const LocalCase &row = GetParam();
    // Needs a name: a temporary would restore the old zone at the end of this statement, before
    // the conversions below.
    const ScopedTimeZone zone(row.zone);
    const TDateTime local = StrToDateTime(row.localText);
    EXPECT_EQ(DateTimeToUnixMillis(local, true), row.millis);
    const TDateTime back = UnixMillisToDateTime(row.millis, true);
    EXPECT_TRUE(SameDateTime(back, local)) << ::testing::PrintToString(back);
}

INSTANTIATE_TEST_SUITE_P(Zones, TDateTimeUnixLocalTest, ::testing::ValuesIn(kLocalCases),
                         RowName<LocalCase>);

// --- Clocks --------------------------------------------------------------------------------

std::int64_t SystemUnixMillis()
{
    // system_clock counts from the Unix epoch. The cast cuts to whole milliseconds, so the reading
    // is at or before the real instant.
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
}

// Guards that Now() is local wall time with its milliseconds (dropping them, or reading UTC in
// a zone eight hours ahead, falls outside the bounds). Says nothing about the clock's speed.
TEST(TDateTimeTest, NowIsLocalWallClockTime)
{
    // A fixed zone other than UTC makes a mix-up of local time and UTC visible even on a machine
    // that runs in UTC.
    const ScopedTimeZone zone(kChina);
    // The two Unix readings must enclose both Now() calls, as they serve as lower and upper bound;
    // a call moved outside them could fall out of range.
    const std::int64_t before = SystemUnixMillis();
    const TDateTime now = Now();
    const TDateTime fromClock = SystemClock().Now();
    const TDateTime today = Date();
    const std::int64_t after = SystemUnixMillis();

    EXPECT_GE(DateTimeToUnixMillis(now, true), before);
    EXPECT_LE(DateTimeToUnixMillis(now, true), after);
    EXPECT_GE(DateTimeToUnixMillis(fromClock, true), before);
    EXPECT_LE(DateTimeToUnixMillis(fromClock, true), after);

    EXPECT_EQ(TimeOf(today).Value(), 0.0);
    EXPECT_LE(today, now);
    EXPECT_LT(now - today, 1.0 + 1e-6); // a midnight between the readings still fits
}

TEST(TDateTimeTest, FixedClockStandsStillUntilMoved)
{
    FixedClock fixed("2024-05-01 23:59:30");
    // Reads go through the interface while the moves go through the concrete object, so the
    // reference must see a move at once.
    const IClock &clock = fixed;
    EXPECT_EQ(DateTimeToStr(clock.Now()), "2024-05-01 23:59:30");
    EXPECT_EQ(clock.Now(), clock.Now());

    // 45'000 ms after 23:59:30 is 00:00:15 on the next day, and 15'001 ms back from there is
    // 23:59:59.999, so midnight is crossed in both directions.
    fixed.Advance(45'000);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", clock.Now()), "2024-05-02 00:00:15.000");
    fixed.Advance(-15'001);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", clock.Now()), "2024-05-01 23:59:59.999");

    fixed.Set(TDateTime(45000.5));
    EXPECT_EQ(clock.Now(), TDateTime(45000.5));
    EXPECT_EQ(FixedClock(TDateTime(-1.25)).Now().Value(), -1.25);
    // Bad text is refused when the clock is built, not at the first reading.
    EXPECT_THROW(FixedClock("not a time"), EConvertError);
}

} // namespace
} // namespace core
