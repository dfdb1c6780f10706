// Whether a promotion policy runs now: its exception days, weekday flags, date range and daily
// time window, against the session's clock; and whether a running special price switches the
// card-payment discount off. Plain functions over the records, used by the calculation.
#pragma once

#include "core/TDateTime.h"

#include <array>
#include <string_view>

namespace model {
class TPolicyPromotion;
}

namespace params {

//! True when the text is empty or none of its comma-separated days is today's day of the
//! month written with two digits ("05", never "5").
bool IsNotPolicyExceptionDay(std::string_view exceptionDays);
bool IsNotPolicyExceptionDay(std::string_view exceptionDays, core::TDateTime today);

//! The flag of today's weekday; the flags run Monday to Sunday.
bool IsPolicyWeekdayActive(const std::array<bool, 7> &mondayToSunday);
bool IsPolicyWeekdayActive(const std::array<bool, 7> &mondayToSunday, int isoWeekday);
//! The promotion's period window (its repeat rule and limits) holds the day of `now`, and its
//! weekday flag of that day is on. No time window, no exception days.
bool IsPolicyDayActive(const model::TPolicyPromotion &promotion, core::TDateTime now, bool alternativePeriodRule);

//! Today lies in [dateFrom, dateTo] (whole days) and the time of day in [timeFrom, timeTo] (a
//! window of the whole day always holds).
bool IsPolicyDateTimeValid(core::TDateTime dateFrom,
                           core::TDateTime dateTo,
                           core::TDateTime timeFrom,
                           core::TDateTime timeTo);
bool IsPolicyDateTimeValid(core::TDateTime dateFrom,
                           core::TDateTime dateTo,
                           core::TDateTime timeFrom,
                           core::TDateTime timeTo,
                           core::TDateTime now);

//! Whether a retail special price that runs now (its period with its repeat rule, time window,
//! weekday and exception days) has PolicyPromotionDisablePayDiscount set. The card type does
//! not change the answer.
bool IsPayDiscountDisabledByPromotion(int cardType);

} // namespace params
