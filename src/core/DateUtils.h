// The date, time and period functions every screen shares: the 17-character "yyyymmddThh:mm:ss"
// texts, whole-day and time-of-day windows, the validity of repeating promotions, coupons and
// point policies, duration texts and the servers' millisecond stamp. "Today" and "now" always
// come from the caller, so that tests and the till agree on one clock.
#pragma once

#include "core/TDateTime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

//! "yyyymmddThh:mm:ss" (17 characters).
std::string DateTimeToIsoStr(TDateTime value);
//! The time of a 17-character text of that form; 0 when the trimmed text is empty or not 17
//! characters long; EConvertError for non-digits or an impossible date or time.
TDateTime IsoStrToDateTime(std::string_view text);
//! The date's day at that hour, minute and second; 0 when a part has three or more digits or is
//! negative; EConvertError when a two-digit part is no valid time.
TDateTime ComposeDateTime(int hour, int minute, int second, TDateTime date);

struct YmdParts
{
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const YmdParts &, const YmdParts &) = default;
};
//! Year (characters 1-4), month (5-6), day (7-8); EConvertError for non-digits.
YmdParts SplitYyyymmdd(std::string_view text);
//! The date of the first 8 characters "yyyymmdd".
TDateTime YyyymmddToDate(std::string_view text);

//! start <= value <= end, comparing whole days.
bool IsDateInRange(TDateTime start, TDateTime end, TDateTime value);
//! The time of day of value lies in [from, to], or the window is the whole day
//! (00:00:00 to 23:59:59). A window that crosses midnight matches only through that rule.
bool IsTimeOfDayInRange(TDateTime from, TDateTime to, TDateTime value);
//! The calendar day of `date` at a time of day the servers send as hour, minute and second:
//! ComposeDateTime's answer (0 for an hour of 100 or more).
inline TDateTime CombineDateAndTimeOfDay(int hour, int minute, int second, TDateTime date)
{
    return ComposeDateTime(hour, minute, second, date);
}

//! The repeat types of promotions, coupons and point policies.
inline constexpr std::string_view kRepeatDaily = "每日";
inline constexpr std::string_view kRepeatMonthly = "每月";
inline constexpr std::string_view kRepeatYearly = "每年";

//! A promotion-like period. A time of 0 means "not set".
struct PeriodWindow
{
    std::string repeatType;
    TDateTime dateFrom;
    TDateTime dateTo;
    TDateTime repeatEnd;
    TDateTime repeatStart;
};

//! Whether `day` is valid for the period; `now` gives today. With `alternativeRule` (the tenants
//! of their configured list) the answer is IsInPeriodWindowAlt's.
bool IsInPeriodWindow(const PeriodWindow &period,
                      TDateTime day,
                      TDateTime now,
                      bool alternativeRule);
bool IsInPeriodWindowAlt(const PeriodWindow &period, TDateTime day, TDateTime now);
//! The variant of the policy loaders: a day not after the end of the range is always valid.
bool IsInPeriodWindowToEnd(const PeriodWindow &period, TDateTime day, TDateTime now);

//! Whether a policy counts on the day of `checkTime` (whole days throughout): always when that
//! day is not after dateTo; otherwise only with a repeat type, a repeat start not after and a
//! repeat end not before that day (0: unset), a dateFrom not after it (0: unset), and then
//! "每日" always, "每月" when the day lies in dateFrom..dateTo moved into the current month (a
//! day the month lacks becomes its last day), "每年" when it lies in them moved into the current
//! year (a date the year lacks gives false); any other type, or an error, gives false.
bool IsPolicyPeriodValid(const PeriodWindow &period, TDateTime checkTime);

//! "" for 0, n天 below 30, n/365年 for multiples of 365, n/30个月 for other multiples of 30,
//! n天 otherwise.
std::string DurationText(int days);
//! An item's shelf life in days as tags and labels print it: the same text as DurationText.
inline std::string FormatValidPeriod(int days)
{
    return DurationText(days);
}
//! Milliseconds from 1970-01-01 to `now` read as UTC, minus 8 hours: the servers take the till's
//! clock as UTC+8 when they check the stamp.
std::int64_t NowUnixMillis(TDateTime now);

} // namespace core
