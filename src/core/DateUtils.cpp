#include "core/DateUtils.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"

#include <cmath>

namespace core {

namespace {

int Digits(std::string_view text, std::string_view whole)
{
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            throw EConvertError(Format("'%s' is not a valid integer value", std::string(whole)));
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string Two(int value)
{
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

double WholeDay(TDateTime value)
{
    return std::trunc(value.Value());
}

bool IsSet(TDateTime value)
{
    return value.Value() != 0.0;
}

std::string IsoText(int year, int month, int day, TDateTime timeSource)
{
    const TimeParts t = DecodeTime(timeSource);
    return Format("%.4d%.2d%.2dT%.2d:%.2d:%.2d", year, month, day, t.hour, t.minute, t.second);
}

// One bound of the moved window; nothing when the day does not exist in the current month or
// year.
std::optional<TDateTime> MovedBound(int year, int month, int day, TDateTime timeSource)
{
    if (!TryEncodeDate(year, month, day))
        return std::nullopt;
    return IsoStrToDateTime(IsoText(year, month, day, timeSource));
}

TDateTime EndOfMonth(int year, int month)
{
    return EncodeDateTime(year, month, DaysInMonth(year, month), 23, 59, 59, 999);
}

// The window moved into the current month; `day31IsEnd` makes a bound on the 31st the end of the
// month without trying to form it.
bool MonthlyWindow(const PeriodWindow &p, TDateTime day, TDateTime now, bool day31IsEnd)
{
    const DateParts today = DecodeDate(now);
    auto bound = [&](TDateTime source) {
        const DateParts d = DecodeDate(source);
        if (day31IsEnd && d.day == 31)
            return EndOfMonth(today.year, today.month);
        const auto moved = MovedBound(today.year, today.month, d.day, source);
        return moved ? *moved : EndOfMonth(today.year, today.month);
    };
    return IsDateInRange(bound(p.dateFrom), bound(p.dateTo), day);
}

// The window moved into the current year; nothing when a bound cannot be formed.
std::optional<bool> YearlyWindow(const PeriodWindow &p, TDateTime day, TDateTime now)
{
    const int year = DecodeDate(now).year;
    const DateParts f = DecodeDate(p.dateFrom);
    const DateParts t = DecodeDate(p.dateTo);
    const auto from = MovedBound(year, f.month, f.day, p.dateFrom);
    const auto to = MovedBound(year, t.month, t.day, p.dateTo);
    if (!from || !to)
        return std::nullopt;
    return IsDateInRange(*from, *to, day);
}

bool OutsideRepeatLimits(const PeriodWindow &p, double today)
{
    return (IsSet(p.repeatStart) && today < WholeDay(p.repeatStart))
           || (IsSet(p.repeatEnd) && today > WholeDay(p.repeatEnd));
}

} // namespace

std::string DateTimeToIsoStr(TDateTime value)
{
    return FormatDateTime("yyyymmdd\"T\"hh:nn:ss", value);
}

TDateTime IsoStrToDateTime(std::string_view text)
{
    if (TrimControl(text).size() != 17)
        return TDateTime(0.0);
    const int year = Digits(text.substr(0, 4), text);
    const int month = Digits(text.substr(4, 2), text);
    const int day = Digits(text.substr(6, 2), text);
    const int hour = Digits(text.substr(9, 2), text);
    const int minute = Digits(text.substr(12, 2), text);
    const int second = Digits(text.substr(15, 2), text);
    const auto value = TryEncodeDateTime(year, month, day, hour, minute, second, 0);
    if (!value)
        throw EConvertError(Format("'%s' is not a valid date and time", std::string(text)));
    return *value;
}

TDateTime ComposeDateTime(int hour, int minute, int second, TDateTime date)
{
    // A negative part becomes "0-5": too long, so the text gives 0 as the till always did.
    const std::string text =
        FormatDateTime("yyyymmdd", date) + "T" + Two(hour) + ":" + Two(minute) + ":" + Two(second);
    return IsoStrToDateTime(text);
}

YmdParts SplitYyyymmdd(std::string_view text)
{
    return {Digits(text.substr(0, 4), text),
            Digits(text.substr(std::min<std::size_t>(4, text.size()), 2), text),
            Digits(text.substr(std::min<std::size_t>(6, text.size()), 2), text)};
}

TDateTime YyyymmddToDate(std::string_view text)
{
    const YmdParts p = SplitYyyymmdd(text.substr(0, 8));
    return EncodeDate(p.year, p.month, p.day);
}

bool IsDateInRange(TDateTime start, TDateTime end, TDateTime value)
{
    const double v = WholeDay(value);
    return WholeDay(start) <= v && v <= WholeDay(end);
}

bool IsTimeOfDayInRange(TDateTime from, TDateTime to, TDateTime value)
{
    const double f = TimeOf(from).Value();
    const double t = TimeOf(to).Value();
    const double v = TimeOf(value).Value();
    if (f <= v && v <= t)
        return true;
    return FormatDateTime("hh:nn:ss", from) == "00:00:00"
           && FormatDateTime("hh:nn:ss", to) == "23:59:59";
}

bool IsInPeriodWindow(const PeriodWindow &p, TDateTime day, TDateTime now, bool alternativeRule)
{
    if (alternativeRule)
        return IsInPeriodWindowAlt(p, day, now);
    const double today = WholeDay(now);
    if (!p.repeatType.empty() && OutsideRepeatLimits(p, today))
        return false;
    if (IsDateInRange(p.dateFrom, p.dateTo, day))
        return true;
    if (IsSet(p.dateFrom) && today < WholeDay(p.dateFrom))
        return false;
    if (p.repeatType == kRepeatDaily)
        return true;
    if (p.repeatType == kRepeatMonthly)
        return MonthlyWindow(p, day, now, false);
    if (p.repeatType == kRepeatYearly)
        return YearlyWindow(p, day, now).value_or(false);
    return false;
}

bool IsInPeriodWindowAlt(const PeriodWindow &p, TDateTime day, TDateTime now)
{
    const bool r = IsDateInRange(p.dateFrom, p.dateTo, day);
    const double today = WholeDay(now);
    if (p.repeatType.empty() || OutsideRepeatLimits(p, today)
        || (IsSet(p.dateFrom) && today < WholeDay(p.dateFrom)))
        return r;
    if (p.repeatType == kRepeatDaily)
        return true;
    if (p.repeatType == kRepeatMonthly)
        return MonthlyWindow(p, day, now, false);
    if (p.repeatType == kRepeatYearly)
        return YearlyWindow(p, day, now).value_or(r);
    return r;
}

bool IsInPeriodWindowToEnd(const PeriodWindow &p, TDateTime day, TDateTime now)
{
    if (WholeDay(day) <= WholeDay(p.dateTo))
        return true;
    const bool r = IsDateInRange(p.dateFrom, p.dateTo, day);
    if (r)
        return true;
    const double today = WholeDay(now);
    if (p.repeatType.empty() || OutsideRepeatLimits(p, today)
        || (IsSet(p.dateFrom) && today < WholeDay(p.dateFrom)))
        return r;
    if (p.repeatType == kRepeatDaily)
        return true;
    if (p.repeatType == kRepeatMonthly)
        return MonthlyWindow(p, day, now, true);
    if (p.repeatType == kRepeatYearly)
        return YearlyWindow(p, day, now).value_or(r);
    return r;
}

bool IsPolicyPeriodValid(const PeriodWindow &p, TDateTime checkTime)
{
    const double today = WholeDay(checkTime);
    if (today <= WholeDay(p.dateTo))
        return true;
    if (p.repeatType.empty() || OutsideRepeatLimits(p, today)
        || (IsSet(p.dateFrom) && today < WholeDay(p.dateFrom)))
        return false;
    try {
        if (p.repeatType == kRepeatDaily)
            return true;
        if (p.repeatType == kRepeatMonthly)
            return MonthlyWindow(p, checkTime, checkTime, false);
        if (p.repeatType == kRepeatYearly)
            return YearlyWindow(p, checkTime, checkTime).value_or(false);
    } catch (const std::exception &) {
        // a bound that cannot be formed makes the policy not count today
    }
    return false;
}

std::string DurationText(int days)
{
    if (days == 0)
        return {};
    if (days < 30)
        return std::to_string(days) + "天";
    if (days % 365 == 0)
        return std::to_string(days / 365) + "年";
    if (days % 30 == 0)
        return std::to_string(days / 30) + "个月";
    return std::to_string(days) + "天";
}

std::int64_t NowUnixMillis(TDateTime now)
{
    constexpr double kUnixEpochDays = 25569.0;
    const auto millis =
        static_cast<std::int64_t>(std::llround((now.Value() - kUnixEpochDays) * 86400000.0));
    return millis - 28800000;
}

} // namespace core
