// Date and time as the till's records, database columns and wire texts carry them: Delphi's
// TDateTime, a day count from 1899-12-30 00:00 whose fraction is the time of day. Encoding,
// decoding, calendar helpers, the patterns the system formats and parses, Unix milliseconds,
// and the clock that callers depending on "now" receive instead of reading the wall clock.
#pragma once

#include <atomic>
#include <compare>
#include <ctime>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace core {

//! A point in time as a Delphi day count. A type of its own, not a double, so that serializers
//! and field tables can tell a TDateTime field from a Double field.
//!
//! Negative values follow Delphi: the integer part (toward zero) is the day and the absolute
//! fraction is the time of day, so -1.25 is 1899-12-29 06:00. The arithmetic operators work on
//! the raw day count as Delphi's do (exact for values from 1899-12-30 on); the Inc* functions
//! below step along the calendar and are right on either side of zero.
class TDateTime
{
public:
    constexpr TDateTime() noexcept = default;
    constexpr explicit TDateTime(double days) noexcept
        : m_value(days)
    {}

    //! The raw day count, as stored and sent.
    constexpr double Value() const noexcept { return m_value; }

    friend constexpr bool operator==(const TDateTime &, const TDateTime &) = default;
    friend constexpr std::partial_ordering operator<=>(const TDateTime &,
                                                       const TDateTime &) = default;

    constexpr TDateTime &operator+=(double days) noexcept
    {
        m_value += days;
        return *this;
    }
    constexpr TDateTime &operator-=(double days) noexcept
    {
        m_value -= days;
        return *this;
    }

private:
    double m_value = 0.0;
};

constexpr TDateTime operator+(TDateTime value, double days) noexcept
{
    return value += days;
}
constexpr TDateTime operator-(TDateTime value, double days) noexcept
{
    return value -= days;
}
//! The raw difference in days.
constexpr double operator-(TDateTime later, TDateTime earlier) noexcept
{
    return later.Value() - earlier.Value();
}

//! Prints "yyyy-mm-dd hh:nn:ss.zzz (value)" so that test failures and logs are readable.
void PrintTo(const TDateTime &value, std::ostream *out);

struct DateParts
{
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const DateParts &, const DateParts &) = default;
};

struct TimeParts
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    friend bool operator==(const TimeParts &, const TimeParts &) = default;
};

struct DateTimeParts
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    friend bool operator==(const DateTimeParts &, const DateTimeParts &) = default;
};

//! Prints "yyyy-mm-dd hh:nn:ss.zzz" from the fields as they are, for test failures.
void PrintTo(const DateTimeParts &parts, std::ostream *out);

// --- Calendar -------------------------------------------------------------------------------
// Proleptic Gregorian calendar, years 1..9999.

constexpr bool IsLeapYear(int year) noexcept
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}
//! Throws EConvertError ("Invalid argument to date encode") for a month outside 1..12 or a year
//! outside 1..9999.
int DaysInMonth(int year, int month);
int DaysInMonth(TDateTime value);

// --- Encoding ---------------------------------------------------------------------------------
// The Encode* functions throw EConvertError with "Invalid argument to date encode" or
// "Invalid argument to time encode"; the TryEncode* functions return nothing instead.
// Hours are 0..23, minutes and seconds 0..59, milliseconds 0..999.

TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond);
std::optional<TDateTime> TryEncodeDate(int year, int month, int day) noexcept;
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond) noexcept;
std::optional<TDateTime> TryEncodeDateTime(int year, int month, int day, int hour, int minute,
                                           int second, int millisecond) noexcept;

// --- Decoding ---------------------------------------------------------------------------------
// Decoding rounds the time of day to the nearest millisecond first, so 23:59:59.9996 is
// 00:00:00.000 of the next day. A value that is not finite or falls outside years 1..9999 throws EConvertError
// ("'<value>' is not a valid date and time"); every function below that reads a TDateTime's
// calendar fields does the same.

DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);
DateTimeParts DecodeDateTime(TDateTime value);
//! The calendar fields as a C `std::tm` (daylight saving left at 0, milliseconds dropped).
std::tm ToTm(const DateTimeParts &parts);

//! 1 = Sunday .. 7 = Saturday, as Delphi counts.
int DayOfWeek(TDateTime value);
//! The day at 00:00.
TDateTime DateOf(TDateTime value);
//! The time of day alone (a value in [0, 1)). DateOf(v) and TimeOf(v) split the value at the
//! same rounded millisecond that decoding uses, so they never disagree with the decoded fields.
TDateTime TimeOf(TDateTime value);

// Calendar steps, at millisecond precision.
TDateTime IncDay(TDateTime value, std::int64_t days = 1);
TDateTime IncMinute(TDateTime value, std::int64_t minutes = 1);
TDateTime IncSecond(TDateTime value, std::int64_t seconds = 1);

//! True when both values name the same millisecond (the doubles may differ in their last bits).
bool SameDateTime(TDateTime a, TDateTime b);
//! Whole milliseconds between the two, never negative (Delphi's MillisecondsBetween).
std::int64_t MillisecondsBetween(TDateTime a, TDateTime b);

// --- Wall clock -------------------------------------------------------------------------------

//! The local wall-clock time, milliseconds included.
TDateTime Now();
//! Today at 00:00, local time.
TDateTime Date();

//! Where code whose result depends on the time gets "now"; tests pass a FixedClock.
class IClock
{
public:
    virtual ~IClock() = default;
    virtual TDateTime Now() const = 0;
};

//! The local wall clock.
class SystemClock final : public IClock
{
public:
    TDateTime Now() const override;
};

//! A clock that stands still until told otherwise. Safe to set from one thread while another
//! reads it.
class FixedClock final : public IClock
{
public:
    explicit FixedClock(TDateTime now) noexcept;
    //! Any text StrToDateTime accepts, e.g. "2024-05-01 09:30:00".
    explicit FixedClock(std::string_view text);

    TDateTime Now() const override;
    void Set(TDateTime now) noexcept;
    //! Moves the clock on (or back, when negative) along the calendar.
    void Advance(std::int64_t milliseconds);

private:
    std::atomic<double> m_now;
};

// --- Unix time --------------------------------------------------------------------------------
// True epoch milliseconds (1970-01-01 00:00 UTC is 0). With inputIsLocal / returnLocal the
// TDateTime is local wall-clock time and goes through the system time zone; a local time that
// does not exist or exists twice around a daylight-saving change is resolved as mktime does.

std::int64_t DateTimeToUnixMillis(TDateTime value, bool inputIsLocal);
TDateTime UnixMillisToDateTime(std::int64_t millis, bool returnLocal);

// --- Text -------------------------------------------------------------------------------------
// Pattern letters, in either case:
//   yyyy year (4 digits; y or yy: 2 digits)   m  mm   month, or minute right after an h/hh
//   d  dd  day                                 h  hh   hour 0..23
//   n  nn  minute                              s  ss   second
//   z  zzz millisecond (zzz: 3 digits)         mmm mmmm ddd dddd  English month / day names
// One letter prints without padding, two pad to two digits. "m" counts as a minute when the
// last specifier before it was an hour and only non-letters stand between, as Delphi decides, so
// "yyyy-mm-dd hh:mm:ss" prints minutes in its second "mm". Text in "..." or '...' is copied
// without the quotes; every other byte is copied as it is, UTF-8 included. Unlike Delphi, '/'
// and ':' are not replaced by locale separators, and c, t, am/pm and era letters are copied.

std::string FormatDateTime(std::string_view pattern, TDateTime value);
//! "yyyy-mm-dd"
std::string DateToStr(TDateTime value);
//! "yyyy-mm-dd hh:nn:ss", also at midnight (Delphi would leave the time out there).
std::string DateTimeToStr(TDateTime value);

//! Reads text laid out exactly as the pattern says: yyyy, mm, dd, hh, nn, ss and zzz take that
//! many digits, single letters take 1..2 digits (z: 1..3), yy/y take two digits (00..49 are
//! 20xx, 50..99 are 19xx); separators and quoted text must match, and nothing may follow.
//! Fields the pattern lacks are 0 for the time and 1 for month and day; a pattern with no date
//! field reads a time of day (date part 1899-12-30), one with a month or day needs a year too.
//! Name specifiers (mmm, ddd) are not read.
//! Throws EConvertError "'<text>' is not a valid date and time" when the text does not fit or
//! names no real date or time (2023-02-30, 25:00).
TDateTime StrToDateTimeFmt(std::string_view pattern, std::string_view text);
std::optional<TDateTime> TryStrToDateTimeFmt(std::string_view pattern,
                                             std::string_view text) noexcept;

//! The forms the system writes and receives, surrounding spaces ignored:
//!   yyyy-m-d, yyyy-m-d h:nn, yyyy-m-d h:nn:ss, yyyy-m-d h:nn:ss.zzz, yyyy-m-d h:nn:ss:zzz,
//!   the same with '/' between the date fields, yyyymmdd and yyyymmddhhnnss
//! (month, day and hour of one or two digits). Throws EConvertError
//! "'<text>' is not a valid date and time".
TDateTime StrToDateTime(std::string_view text);
std::optional<TDateTime> TryStrToDateTime(std::string_view text) noexcept;
//! yyyy-m-d, yyyy/m/d or yyyymmdd. Throws EConvertError "'<text>' is not a valid date".
TDateTime StrToDate(std::string_view text);

} // namespace core
