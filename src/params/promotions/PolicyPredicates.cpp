/*
 * Answers whether a promotion runs at a given moment by joining independent tests: period window,
 * weekday flag, time of day and exception days. The overloads without a clock argument take today,
 * the weekday or the current time from the session and forward to the ones that are handed it,
 * which hold the rule. IsPayDiscountDisabledByPromotion applies the whole set to the cached
 * special prices.
 */
#include "params/promotions/PolicyPredicates.h"

#include "config/TenantLists.h"
#include "core/DateUtils.h"
#include "params/promotions/PromotionLists.h"
#include "params/session/SessionState.h"

namespace params {
namespace {

int IsoWeekdayOf(core::TDateTime day)
{
    // DayOfWeek counts Sunday as 1.
    const int delphi = core::DayOfWeek(day);
    // Turns Sunday-first into Monday-first numbering: Sunday 1 becomes 7, Monday 2 becomes 1,
    // Saturday 7 becomes 6.
    return delphi == 1 ? 7 : delphi - 1;
}

bool RunsNow(const model::TPolicyPromotion &p, core::TDateTime now, bool alternativePeriodRule)
{
    return IsPolicyDayActive(p, now, alternativePeriodRule) &&
           core::IsTimeOfDayInRange(p.PolicyPromotionTimeFrom, p.PolicyPromotionTimeTo, now) &&
           IsNotPolicyExceptionDay(p.PolicyPromotionExceptionDay, core::DateOf(now));
}

} // namespace

bool IsNotPolicyExceptionDay(std::string_view exceptionDays)
{
    return IsNotPolicyExceptionDay(exceptionDays, Session().Today());
}

bool IsNotPolicyExceptionDay(std::string_view exceptionDays, core::TDateTime today)
{
    // An empty text names no day, so nothing is excluded.
    if (exceptionDays.empty())
        return true;
    const int dayOfMonth = core::DecodeDate(today).day;
    // Both digits are built by hand to keep the leading zero: day 5 gives "05", day 23 gives "23".
    const std::string day = {static_cast<char>('0' + dayOfMonth / 10),
                             static_cast<char>('0' + dayOfMonth % 10)};
    std::size_t start = 0;
    // The bound is inclusive because start may equal the size after a trailing comma; substr then
    // yields an empty piece, which matches no day. For "05,12" start runs 0, 3, 6 and the loop
    // ends.
    while (start <= exceptionDays.size()) {
        std::size_t comma = exceptionDays.find(',', start);
        if (comma == std::string_view::npos)
            comma = exceptionDays.size();
        if (exceptionDays.substr(start, comma - start) == day)
            return false;
        start = comma + 1;
    }
    return true;
}

bool IsPolicyWeekdayActive(const std::array<bool, 7> &mondayToSunday)
{
    return IsPolicyWeekdayActive(mondayToSunday, Session().IsoWeekday());
}

bool IsPolicyWeekdayActive(const std::array<bool, 7> &mondayToSunday, int isoWeekday)
{
    // Must come before the subtraction below: 0 would wrap to a huge index.
    if (isoWeekday < 1 || isoWeekday > 7)
        return false;
    return mondayToSunday[static_cast<std::size_t>(isoWeekday - 1)];
}

bool IsPolicyDayActive(const model::TPolicyPromotion &p, core::TDateTime now, bool alternativePeriodRule)
{
    core::PeriodWindow period;
    period.repeatType = p.PolicyPromotionRepeatType;
    period.dateFrom = p.PolicyPromotionDateFrom;
    period.dateTo = p.PolicyPromotionDateTo;
    period.repeatEnd = p.PolicyPromotionRepeatEnd;
    period.repeatStart = p.PolicyPromotionRepeatStart;
    // The flags must be listed Monday first, as the weekday minus one is the index. The weekday is
    // taken from `now`, not from the session, so it belongs to the same day as the period test.
    return core::IsInPeriodWindow(period, core::DateOf(now), now, alternativePeriodRule) &&
           IsPolicyWeekdayActive({p.PolicyPromotionMonActived,
                                  p.PolicyPromotionTuesActived,
                                  p.PolicyPromotionWedActived,
                                  p.PolicyPromotionThursActived,
                                  p.PolicyPromotionFridayActived,
                                  p.PolicyPromotionSatActived,
                                  p.PolicyPromotionSunActived},
                                 IsoWeekdayOf(now));
}

bool IsPolicyDateTimeValid(core::TDateTime dateFrom,
                           core::TDateTime dateTo,
                           core::TDateTime timeFrom,
                           core::TDateTime timeTo)
{
    return IsPolicyDateTimeValid(dateFrom, dateTo, timeFrom, timeTo, Session().Now());
}

bool IsPolicyDateTimeValid(core::TDateTime dateFrom,
                           core::TDateTime dateTo,
                           core::TDateTime timeFrom,
                           core::TDateTime timeTo,
                           core::TDateTime now)
{
    // Date and time are tested separately: three days with 09:00 to 12:00 means those hours on
    // each day, not one unbroken span.
    return core::IsDateInRange(dateFrom, dateTo, now) &&
           core::IsTimeOfDayInRange(timeFrom, timeTo, now);
}

bool IsPayDiscountDisabledByPromotion(int /*cardType*/)
{
    ISessionState &session = Session();
    auto list = GetPromotionSpecialPrices();
    if (!list)
        return false;
    // Read once, so that all promotions are judged at the same moment even if midnight passes
    // during the loop.
    const core::TDateTime now = session.Now();
    const bool alternativeRule =
        session.TenantLists().Contains(config::tenantlist::PeriodWindowAlt, session.BookCode());
    for (int i = 0; i < list->Count(); ++i) {
        const model::TPolicyPromotion *p = list->GetItems(i);
        // The flag and category tests come first and spare most of the work of RunsNow; one
        // running promotion settles the answer.
        if (p && p->PolicyPromotionDisablePayDiscount &&
            !IsNonRetailSpecialPriceCategory(p->PolicyPromotionCategory) &&
            RunsNow(*p, now, alternativeRule))
            return true;
    }
    return false;
}

} // namespace params
