/*
 * Converts between a day count held as a double (whole part: days from 1899-12-30), calendar
 * fields, Unix milliseconds and text. LinearMillis is the gate for reading a value: it checks the
 * range and gives whole milliseconds on an unbroken time line, where steps, comparisons and field
 * splitting are done. Compose and FromLinear lead back to the double. Formatting and parsing share
 * one pattern walker, so both understand a pattern in the same way. Encoding and parsing come in
 * pairs, one that throws EConvertError and one that returns an empty optional.
 */
#include "core/TDateTime.h"

#include "core/Exception.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <ostream>

namespace core {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kMsPerMinute = 60'000;
constexpr std::int64_t kMsPerSecond = 1'000;
// Day numbers (days from 1899-12-30) of 0001-01-01, 9999-12-31 and 1970-01-01.
constexpr std::int64_t kMinDay = -693'593;
constexpr std::int64_t kMaxDay = 2'958'465;
constexpr std::int64_t kUnixEpochDay = 25'569;
// Unix milliseconds beyond this lie far outside the calendar years chrono and we handle.
constexpr std::int64_t kUnixMillisLimit = 400'000'000'000'000;

constexpr const char *kDateEncodeError = "Invalid argument to date encode";
constexpr const char *kTimeEncodeError = "Invalid argument to time encode";

constexpr std::array<const char *, 12> kShortMonthNames = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char *, 12> kLongMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
// Sunday stands first because the index is DayOfWeek minus 1, and DayOfWeek gives 1 for Sunday.
constexpr std::array<const char *, 7> kShortDayNames = {"Sun", "Mon", "Tue", "Wed",
                                                        "Thu", "Fri", "Sat"};
constexpr std::array<const char *, 7> kLongDayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string NotValidDateTimeText(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid date and time";
}

std::string NumberText(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

// Year and month must be tested before DaysInMonth is called: it throws for a bad one, and the
// noexcept TryEncode functions rely on this check not throwing.
bool ValidDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    return day <= DaysInMonth(year, month);
}

// 24:00 and a leap second (second 60) are refused, so the time always stays below one full day.
bool ValidTime(int hour, int minute, int second, int millisecond)
{
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60
           && millisecond >= 0 && millisecond < 1000;
}

// Needs a date that ValidDate accepts. 1970-01-01 is day 0 for chrono and gives 25,569 here;
// 1899-12-30 gives 0.
std::int64_t DayNumber(int year, int month, int day)
{
    const std::chrono::sys_days days{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)}
                        / std::chrono::day{static_cast<unsigned>(day)}};
    return days.time_since_epoch().count() + kUnixEpochDay;
}

std::chrono::sys_days SysDays(std::int64_t dayNumber)
{
    return std::chrono::sys_days{std::chrono::days{static_cast<int>(dayNumber - kUnixEpochDay)}};
}

// 01:02:03.004 gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3,723,004.
std::int64_t TimeMillis(int hour, int minute, int second, int millisecond)
{
    return ((std::int64_t{hour} * 60 + minute) * 60 + second) * kMsPerSecond + millisecond;
}

// Division rounded down instead of toward zero. One millisecond before the zero point, -1 /
// 86,400,000 is 0 in C++ but -1 here, so the moment belongs to the day before and the time left
// over is 86,399,999, not negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Delphi keeps the time of day positive on either side of zero: the integer part is the day
// and the fraction's absolute value the time, so a day before 1899-12-30 gets its time
// subtracted, not added.
TDateTime Compose(std::int64_t dayNumber, std::int64_t timeMillis)
{
    const double time = static_cast<double>(timeMillis) / static_cast<double>(kMsPerDay);
    const double day = static_cast<double>(dayNumber);
    // Needs timeMillis from 0 to one millisecond below a full day. Day 1 at 06:00 becomes 1.25,
    // and day -1 at 06:00 becomes -1 - 0.25 = -1.25.
    return TDateTime(dayNumber < 0 ? day - time : day + time);
}

// Milliseconds on a straight time line whose zero is 1899-12-30 00:00; unlike the raw value it
// runs forward through the negative days too. The day is the integer part (toward zero, as
// Delphi takes it) and only the time of day is rounded, so a time that rounds up to 24:00 moves
// to the following day on either side of zero.
std::int64_t LinearMillis(TDateTime value)
{
    // The negated comparison below catches NaN as well, since NaN compares false with everything;
    // casting it to an integer would be undefined.
    const double raw = value.Value();
    // The bound only keeps the conversions defined; the day checks below are the real range.
    if (!(std::fabs(raw) < 1e9))
        throw EConvertError(NotValidDateTimeText(NumberText(raw)));
    const double whole = std::trunc(raw);
    const auto day = static_cast<std::int64_t>(whole);
    // -1.25 splits into day -1 and a fraction of 0.25, hence 21,600,000 ms, and lands on
    // -86,400,000 + 21,600,000 = -64,800,000. Between -1 and 1 the sign carries no meaning: -0.25
    // and 0.25 are both 06:00 on day 0.
    const std::int64_t time = std::llround(std::fabs(raw - whole) * static_cast<double>(kMsPerDay));
    const std::int64_t linear = day * kMsPerDay + time;
    // The lower end can be tested on the day alone, as the time only adds to it. The upper end is
    // tested after rounding, because the last half millisecond of 9999-12-31 rounds into a day
    // beyond the calendar.
    if (day < kMinDay || FloorDiv(linear, kMsPerDay) > kMaxDay)
        throw EConvertError(NotValidDateTimeText(NumberText(raw)));
    return linear;
}

// FloorDiv leaves a remainder from 0 to 86,399,999, which is what Compose needs. The calendar
// range is not tested here but when LinearMillis next reads the value.
TDateTime FromLinear(std::int64_t linear)
{
    const std::int64_t day = FloorDiv(linear, kMsPerDay);
    return Compose(day, linear - day * kMsPerDay);
}

// Expects a day number within the calendar years, which holds for one that comes from
// LinearMillis.
DateParts DatePartsOf(std::int64_t dayNumber)
{
    const std::chrono::year_month_day ymd{SysDays(dayNumber)};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// Expects less than one day, which fits an int. 3,723,004 gives hour 1, minute 62 % 60 = 2, second
// 3723 % 60 = 3 and millisecond 4.
TimeParts TimePartsOf(std::int64_t timeMillis)
{
    const auto ms = static_cast<int>(timeMillis);
    return {ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60, ms % 1000};
}

DateTimeParts PartsOfLinear(std::int64_t linear)
{
    const std::int64_t day = FloorDiv(linear, kMsPerDay);
    const DateParts date = DatePartsOf(day);
    const TimeParts time = TimePartsOf(linear - day * kMsPerDay);
    return {date.year,    date.month,     date.day,       time.hour,
            time.minute,  time.second,    time.millisecond};
}

// --- Patterns -----------------------------------------------------------------------------

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Expects an upper-case letter. WalkPattern passes runs of other letters on as literal text.
bool IsFieldLetter(char upper)
{
    switch (upper) {
    case 'Y':
    case 'M':
    case 'D':
    case 'H':
    case 'N':
    case 'S':
    case 'Z':
        return true;
    default:
        return false;
    }
}

// Walks a pattern and hands each piece to visit(field, count, literal): field is the upper-case
// specifier letter with its run length, or 0 for literal bytes. Stops early when visit returns
// false; returns whether it got to the end.
template <class Visit>
bool WalkPattern(std::string_view pattern, Visit &&visit)
{
    // Changed by letter runs only, so the colon in "hh:mm" or quoted text after the hour does not
    // stop the m from meaning minutes.
    char lastLetter = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '"' || c == '\'') {
            const std::size_t close = pattern.find(c, i + 1);
            // A quote without its partner runs to the end of the pattern. The quoted piece is
            // handed over whole and without its quotes, so letters in it are not taken as
            // specifiers.
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            if (!visit(char{0}, 0, pattern.substr(i + 1, end - i - 1)))
                return false;
            i = end == pattern.size() ? end : end + 1;
            continue;
        }
        if (!IsAsciiLetter(c)) {
            // Other bytes go over one at a time, which also carries a multi-byte UTF-8 character
            // through unchanged.
            if (!visit(char{0}, 0, pattern.substr(i, 1)))
                return false;
            ++i;
            continue;
        }
        char letter = AsciiUpper(c);
        std::size_t end = i + 1;
        while (end < pattern.size() && AsciiUpper(pattern[end]) == letter)
            ++end;
        const int count = static_cast<int>(end - i);
        // Delphi reads an m right after an hour as minutes ("hh:mm"); any other letter in
        // between, specifier or not, makes it a month again.
        if (letter == 'M' && lastLetter == 'H')
            letter = 'N';
        // Stored after the change to N, so a second m run, as in "hh:mm mm", is a month again.
        lastLetter = letter;
        // A run of unknown letters is cut from the pattern itself and so keeps its case: the "T"
        // in "yyyy-mm-ddThh:nn" stays "T".
        const bool ok = IsFieldLetter(letter) ? visit(letter, count, std::string_view{})
                                              : visit(char{0}, 0, pattern.substr(i, end - i));
        if (!ok)
            return false;
        i = end;
    }
    return true;
}

void AppendNumber(std::string &out, int value, int minDigits)
{
    // The fields of a time are never negative; a log line formats seven of them.
    if (value >= 0 && minDigits <= 4) {
        // The digits go after room for the padding zeros, and over in one piece.
        char digits[16];
        // Four free bytes in front are enough: to_chars writes at least one digit and minDigits is
        // at most 4 here, so at most three zeros are added. 7 with three digits becomes "007"; a
        // longer number is written in full.
        char *first = digits + 4;
        char *const last = std::to_chars(first, digits + sizeof digits, value).ptr;
        while (last - first < minDigits)
            *--first = '0';
        out.append(first, last);
        return;
    }
    char buffer[16];
    const int written = std::snprintf(buffer, sizeof buffer, "%0*d", minDigits, value);
    out.append(buffer, static_cast<std::size_t>(written));
}

// The least and the most digits a numeric field may take from the text.
struct FieldWidth
{
    int minDigits = 0;
    int maxDigits = 0;
};

// How many digits a specifier reads; nothing for the name specifiers.
std::optional<FieldWidth> ParseWidth(char field, int count)
{
    switch (field) {
    case 'Y':
        // One or two letters mean a two-digit year, three or more a four-digit one, just as
        // FormatDateTime writes them.
        return count <= 2 ? FieldWidth{2, 2} : FieldWidth{4, 4};
    case 'M':
    case 'D':
        if (count > 2)
            return std::nullopt;
        // A single letter takes one or two digits, so "m" reads both "3" and "03", while "mm"
        // insists on two.
        return count == 1 ? FieldWidth{1, 2} : FieldWidth{2, 2};
    case 'Z':
        return count < 3 ? FieldWidth{1, 3} : FieldWidth{3, 3};
    default:
        return count == 1 ? FieldWidth{1, 2} : FieldWidth{2, 2};
    }
}

std::optional<TDateTime> ParseByPattern(std::string_view pattern, std::string_view text)
{
    // Fields the pattern lacks keep these values: "yyyy" alone gives 1 January at midnight.
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    bool hasYear = false;
    bool hasDate = false;
    std::size_t pos = 0;

    const bool matched = WalkPattern(pattern, [&](char field, int count, std::string_view literal) {
        if (field == 0) {
            // pos moves only past bytes that are there, so it never exceeds text.size() and substr
            // cannot throw. When less text is left than the literal needs, the shorter piece
            // simply compares unequal.
            if (text.substr(pos, literal.size()) != literal)
                return false;
            pos += literal.size();
            return true;
        }
        const std::optional<FieldWidth> width = ParseWidth(field, count);
        if (!width)
            return false;
        int value = 0;
        int digits = 0;
        // Stopping at maxDigits is what splits "20240131" under "yyyymmdd" into 2024, 01 and 31
        // without separators. It also caps a value at four digits, so the int cannot overflow.
        while (digits < width->maxDigits && pos < text.size() && IsDigit(text[pos])) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits < width->minDigits)
            return false;
        switch (field) {
        case 'Y':
            // Two-digit years pivot at 50 so that the reading never depends on today's date.
            year = width->maxDigits == 2 ? (value < 50 ? 2000 + value : 1900 + value) : value;
            hasYear = true;
            hasDate = true;
            break;
        case 'M':
            month = value;
            hasDate = true;
            break;
        case 'D':
            day = value;
            hasDate = true;
            break;
        case 'H':
            hour = value;
            break;
        case 'N':
            minute = value;
            break;
        case 'S':
            second = value;
            break;
        case 'Z':
            // The digits are a plain count of milliseconds, not a decimal fraction: "5" under "z"
            // is 5 ms, matching FormatDateTime, which writes "z" without padding.
            millisecond = value;
            break;
        }
        return true;
    });
    // Text left over after the pattern is a mismatch, so "2024-01-31x" is refused under
    // "yyyy-m-d".
    if (!matched || pos != text.size())
        return std::nullopt;
    // A pattern with time fields alone gives a value on day 0, that is a fraction below 1.
    if (!hasDate)
        return TryEncodeTime(hour, minute, second, millisecond);
    // A month or day without a year is refused, not completed from the current date.
    if (!hasYear)
        return std::nullopt;
    // The walk checks digits only; month 13 or 30 February is turned away here as an empty result.
    return TryEncodeDateTime(year, month, day, hour, minute, second, millisecond);
}

// Strips blanks alone; a tab or line break stays and makes the forms fail.
std::string_view TrimSpaces(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Each form has to use up the whole text, so "yyyy-m-d" cannot accept the front of a text that
// goes on with a time.
constexpr std::array<std::string_view, 12> kDateTimeForms = {
    "yyyy-m-d h:nn:ss.zzz", "yyyy-m-d h:nn:ss:zzz", "yyyy-m-d h:nn:ss", "yyyy-m-d h:nn",
    "yyyy-m-d",             "yyyy/m/d h:nn:ss.zzz", "yyyy/m/d h:nn:ss:zzz", "yyyy/m/d h:nn:ss",
    "yyyy/m/d h:nn",        "yyyy/m/d",             "yyyymmddhhnnss",       "yyyymmdd"};
constexpr std::array<std::string_view, 3> kDateForms = {"yyyy-m-d", "yyyy/m/d", "yyyymmdd"};

// Returns the first form that both matches and holds a possible date. The text is trimmed here,
// once for all forms; ParseByPattern itself does not trim.
template <std::size_t N>
std::optional<TDateTime> ParseAnyForm(const std::array<std::string_view, N> &forms,
                                      std::string_view text)
{
    const std::string_view trimmed = TrimSpaces(text);
    for (const std::string_view form : forms) {
        if (std::optional<TDateTime> value = ParseByPattern(form, trimmed))
            return value;
    }
    return std::nullopt;
}

} // namespace

void PrintTo(const TDateTime &value, std::ostream *out)
{
    // FormatDateTime throws for a value outside the calendar. Catching that lets such a value
    // still be printed, as "invalid" with its raw number.
    try {
        *out << FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", value) << " (";
    } catch (const EConvertError &) {
        *out << "invalid (";
    }
    // 17 significant digits tell two neighbouring doubles apart, where the text before shows whole
    // milliseconds at best.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value.Value());
    *out << buffer << ")";
}

void PrintTo(const DateTimeParts &parts, std::ostream *out)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.year,
                  parts.month, parts.day, parts.hour, parts.minute, parts.second,
                  parts.millisecond);
    *out << buffer;
}

int DaysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the array index below as well as the calendar range.
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        throw EConvertError(kDateEncodeError);
    const int days = kDays[static_cast<std::size_t>(month - 1)];
    return month == 2 && IsLeapYear(year) ? days + 1 : days;
}

int DaysInMonth(TDateTime value)
{
    const DateParts date = DecodeDate(value);
    return DaysInMonth(date.year, date.month);
}

std::optional<TDateTime> TryEncodeDate(int year, int month, int day) noexcept
{
    if (!ValidDate(year, month, day))
        return std::nullopt;
    return TDateTime(static_cast<double>(DayNumber(year, month, day)));
}

std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond) noexcept
{
    if (!ValidTime(hour, minute, second, millisecond))
        return std::nullopt;
    // Day 0 makes the result the bare fraction of a day: 06:00 is 0.25.
    return Compose(0, TimeMillis(hour, minute, second, millisecond));
}

std::optional<TDateTime> TryEncodeDateTime(int year, int month, int day, int hour, int minute,
                                           int second, int millisecond) noexcept
{
    if (!ValidDate(year, month, day) || !ValidTime(hour, minute, second, millisecond))
        return std::nullopt;
    return Compose(DayNumber(year, month, day), TimeMillis(hour, minute, second, millisecond));
}

TDateTime EncodeDate(int year, int month, int day)
{
    if (std::optional<TDateTime> value = TryEncodeDate(year, month, day))
        return *value;
    throw EConvertError(kDateEncodeError);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    if (std::optional<TDateTime> value = TryEncodeTime(hour, minute, second, millisecond))
        return *value;
    throw EConvertError(kTimeEncodeError);
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond)
{
    // Date and time are tested one after the other, instead of through TryEncodeDateTime, so that
    // the message names the wrong part; when both are wrong, the date is reported.
    if (!ValidDate(year, month, day))
        throw EConvertError(kDateEncodeError);
    if (!ValidTime(hour, minute, second, millisecond))
        throw EConvertError(kTimeEncodeError);
    return Compose(DayNumber(year, month, day), TimeMillis(hour, minute, second, millisecond));
}

// Rounding to the millisecond comes before the split, here and in DecodeTime, so the two agree:
// 0.4 ms before midnight counts as the next day at 00:00:00.000.
DateParts DecodeDate(TDateTime value)
{
    return DatePartsOf(FloorDiv(LinearMillis(value), kMsPerDay));
}

TimeParts DecodeTime(TDateTime value)
{
    const std::int64_t linear = LinearMillis(value);
    return TimePartsOf(linear - FloorDiv(linear, kMsPerDay) * kMsPerDay);
}

// tm counts years from 1900 and months from 0. Milliseconds have no place in it, and the weekday,
// day of the year and daylight saving flag stay 0.
std::tm ToTm(const DateTimeParts &parts)
{
    std::tm tm{};
    tm.tm_year = parts.year - 1900;
    tm.tm_mon = parts.month - 1;
    tm.tm_mday = parts.day;
    tm.tm_hour = parts.hour;
    tm.tm_min = parts.minute;
    tm.tm_sec = parts.second;
    return tm;
}

DateTimeParts DecodeDateTime(TDateTime value)
{
    return PartsOfLinear(LinearMillis(value));
}

int DayOfWeek(TDateTime value)
{
    const std::chrono::weekday weekday{SysDays(FloorDiv(LinearMillis(value), kMsPerDay))};
    // c_encoding is 0 for Sunday, so the result runs from 1 (Sunday) to 7 (Saturday).
    return static_cast<int>(weekday.c_encoding()) + 1;
}

TDateTime DateOf(TDateTime value)
{
    return Compose(FloorDiv(LinearMillis(value), kMsPerDay), 0);
}

// The result is never negative: -1.25 gives 0.25, its 06:00.
TDateTime TimeOf(TDateTime value)
{
    const std::int64_t linear = LinearMillis(value);
    return Compose(0, linear - FloorDiv(linear, kMsPerDay) * kMsPerDay);
}

// Delphi's IncDay adds to the raw value, which lands on the wrong time of day once the result
// crosses 1899-12-30 (0.25 minus one day would be -0.75, i.e. 18:00). Stepping on the linear
// time line keeps the time of day on either side.
TDateTime IncDay(TDateTime value, std::int64_t days)
{
    // 0.25 minus one day is 21,600,000 - 86,400,000 = -64,800,000, which FromLinear turns into
    // -1.25: still 06:00, on 1899-12-29.
    return FromLinear(LinearMillis(value) + days * kMsPerDay);
}

TDateTime IncMinute(TDateTime value, std::int64_t minutes)
{
    return FromLinear(LinearMillis(value) + minutes * kMsPerMinute);
}

TDateTime IncSecond(TDateTime value, std::int64_t seconds)
{
    return FromLinear(LinearMillis(value) + seconds * kMsPerSecond);
}

// Compares rounded milliseconds, so the last binary digits left by arithmetic on the doubles do
// not make equal moments differ.
bool SameDateTime(TDateTime a, TDateTime b)
{
    return LinearMillis(a) == LinearMillis(b);
}

std::int64_t MillisecondsBetween(TDateTime a, TDateTime b)
{
    const std::int64_t difference = LinearMillis(a) - LinearMillis(b);
    return difference < 0 ? -difference : difference;
}

TDateTime Now()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    // The argument true asks for local time, so Now and Date follow the machine's time zone.
    return UnixMillisToDateTime(static_cast<std::int64_t>(millis), true);
}

TDateTime Date()
{
    return DateOf(Now());
}

TDateTime SystemClock::Now() const
{
    // The qualifier is needed: a plain Now() would find this member first and call itself without
    // end.
    return core::Now();
}

FixedClock::FixedClock(TDateTime now) noexcept
    : m_now(now.Value())
{}

// Accepts the forms of StrToDateTime and throws EConvertError for other text.
FixedClock::FixedClock(std::string_view text)
    : m_now(StrToDateTime(text).Value())
{}

TDateTime FixedClock::Now() const
{
    return TDateTime(m_now.load());
}

void FixedClock::Set(TDateTime now) noexcept
{
    m_now.store(now.Value());
}

void FixedClock::Advance(std::int64_t milliseconds)
{
    // Steps on the linear time line, so a negative amount moves the clock back and the time of day
    // stays right across day 0.
    Set(FromLinear(LinearMillis(Now()) + milliseconds));
}

std::int64_t DateTimeToUnixMillis(TDateTime value, bool inputIsLocal)
{
    const std::int64_t linear = LinearMillis(value);
    // No time zone is involved: 1970-01-01 00:00 gives exactly 0.
    if (!inputIsLocal)
        return linear - kUnixEpochDay * kMsPerDay;
    const DateTimeParts parts = PartsOfLinear(linear);
    std::tm local = ToTm(parts);
    local.tm_isdst = -1; // let the time zone decide whether daylight saving applies
    // -1 is also the valid answer for 1969-12-31 23:59:59 UTC; only errno tells a failure.
    errno = 0;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1) && errno != 0)
        throw EConvertError(NotValidDateTimeText(NumberText(value.Value())));
    // mktime works in whole seconds, so the milliseconds are added afterwards. This holds before
    // 1970 too: half a second before the epoch is second -1 plus 500 ms, giving -500.
    return static_cast<std::int64_t>(seconds) * kMsPerSecond + parts.millisecond;
}

TDateTime UnixMillisToDateTime(std::int64_t millis, bool returnLocal)
{
    if (millis < -kUnixMillisLimit || millis > kUnixMillisLimit)
        throw EConvertError(NotValidDateTimeText(std::to_string(millis)));
    if (!returnLocal)
        return FromLinear(millis + kUnixEpochDay * kMsPerDay);
    // Rounding down keeps the milliseconds left over between 0 and 999: -1 becomes second -1 and
    // 999 ms.
    const std::int64_t seconds = FloorDiv(millis, kMsPerSecond);
    const auto time = static_cast<std::time_t>(seconds);
    // localtime_r fills this local struct, not a shared buffer, so threads converting at once do
    // not disturb one another.
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr)
        throw EConvertError(NotValidDateTimeText(std::to_string(millis)));
    const std::int64_t day = DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const std::int64_t timeOfDay = TimeMillis(local.tm_hour, local.tm_min, local.tm_sec,
                                              static_cast<int>(millis - seconds * kMsPerSecond));
    return FromLinear(day * kMsPerDay + timeOfDay);
}

std::string FormatDateTime(std::string_view pattern, TDateTime value)
{
    const std::int64_t linear = LinearMillis(value);
    const DateTimeParts p = PartsOfLinear(linear);
    std::string out;
    out.reserve(pattern.size() + 8);
    WalkPattern(pattern, [&](char field, int count, std::string_view literal) {
        switch (field) {
        case 0:
            out += literal;
            break;
        case 'Y':
            // 2005 is written "05" for "y" or "yy" and "2005" for three letters or more.
            if (count <= 2)
                AppendNumber(out, p.year % 100, 2);
            else
                AppendNumber(out, p.year, 4);
            break;
        case 'M':
            // The run length serves as the number of digits: March is "3" for "m" and "03" for
            // "mm". Three letters give "Mar", four or more "March".
            if (count <= 2)
                AppendNumber(out, p.month, count);
            else
                out += (count == 3 ? kShortMonthNames : kLongMonthNames)[static_cast<std::size_t>(
                    p.month - 1)];
            break;
        case 'D':
            if (count <= 2) {
                AppendNumber(out, p.day, count);
            } else {
                const auto weekday = static_cast<std::size_t>(DayOfWeek(value) - 1);
                out += (count == 3 ? kShortDayNames : kLongDayNames)[weekday];
            }
            break;
        case 'H':
            AppendNumber(out, p.hour, count == 1 ? 1 : 2);
            break;
        case 'N':
            AppendNumber(out, p.minute, count == 1 ? 1 : 2);
            break;
        case 'S':
            AppendNumber(out, p.second, count == 1 ? 1 : 2);
            break;
        case 'Z':
            AppendNumber(out, p.millisecond, count < 3 ? 1 : 3);
            break;
        }
        // Nothing stops the walk early, so its return value can be ignored.
        return true;
    });
    return out;
}

std::string DateToStr(TDateTime value)
{
    return FormatDateTime("yyyy-mm-dd", value);
}

std::string DateTimeToStr(TDateTime value)
{
    // Milliseconds are cut, not rounded: 12:00:00.999 is written as 12:00:00.
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
}

// Takes the text as it stands: unlike StrToDateTime, it does not trim, so surrounding blanks have
// to be in the pattern.
TDateTime StrToDateTimeFmt(std::string_view pattern, std::string_view text)
{
    if (std::optional<TDateTime> value = ParseByPattern(pattern, text))
        return *value;
    throw EConvertError(NotValidDateTimeText(text));
}

std::optional<TDateTime> TryStrToDateTimeFmt(std::string_view pattern,
                                             std::string_view text) noexcept
{
    return ParseByPattern(pattern, text);
}

// A date without a time is read as midnight; a time without a date fits none of the forms and
// throws.
TDateTime StrToDateTime(std::string_view text)
{
    if (std::optional<TDateTime> value = ParseAnyForm(kDateTimeForms, text))
        return *value;
    throw EConvertError(NotValidDateTimeText(text));
}

std::optional<TDateTime> TryStrToDateTime(std::string_view text) noexcept
{
    return ParseAnyForm(kDateTimeForms, text);
}

TDateTime StrToDate(std::string_view text)
{
    // These forms hold no time, so a text that carries one is refused, not cut down to its date.
    if (std::optional<TDateTime> value = ParseAnyForm(kDateForms, text))
        return *value;
    throw EConvertError("'" + std::string(text) + "' is not a valid date");
}

} // namespace core
