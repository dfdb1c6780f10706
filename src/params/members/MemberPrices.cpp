/*
 * Answers price levels and discount rates from two sources, the card type of a card user and the
 * offline VIP level of a member, and does the birthday arithmetic both depend on. The price
 * look-ups run inside Guarded, which turns an exception into an error box and a neutral default,
 * so pricing can go on. Nothing is stored here between calls; "today" comes from the session's
 * clock.
 */
#include "params/members/MemberPrices.h"

#include "params/members/CardLookups.h"
#include "params/members/ErrorBox.h"
#include "params/session/SessionState.h"

#include <cmath>
#include <exception>
#include <string>

namespace params {

namespace {

constexpr const char *kRateByLevel = "折扣价";
//! Birth dates stored at midnight may sit a hair before it; two milliseconds bring them back.
constexpr double kTwoMilliseconds = 2.0 / 86400000.0;

// The open range leaves out 0, 1 (no reduction) and values above 1, so a stored 85 is ignored
// while 0.85 counts.
bool RateCounts(double rate)
{
    return rate > 0 && rate < 1;
}

bool IsPriceLevel(int level)
{
    return level >= 1 && level <= 4;
}

// Result is deduced from the fallback, so the fallback's type matters: rate look-ups must pass
// 1.0, because with a plain 1 the result would be an int and a rate of 0.85 would be cut to 0.
template <class Result, class Work>
Result Guarded(const char *format, Result fallback, Work &&work)
{
    try {
        return work();
    } catch (const std::exception &e) {
        ShowMemberError(format, e.what());
        return fallback;
    }
}

std::shared_ptr<const model::TVipLevelOffline> LevelOf(const TCustomerDTO &member)
{
    return FindVipLevelOffline(std::to_string(member.Level));
}

std::string MonthDay(core::TDateTime value)
{
    return core::FormatDateTime("mmdd", value);
}

} // namespace

bool IsBirthdayToday(core::TDateTime birth)
{
    if (birth.Value() <= 0)
        return false;
    // Only month and day are compared, so the year of birth plays no part. A birth stored as 30
    // April 23:59:59.999 moves past midnight and compares as "0501".
    return MonthDay(birth + kTwoMilliseconds) == MonthDay(Session().Now());
}

int GetCardPriceLevel(int cardTypeCode)
{
    return Guarded("GetCardPriceLevel错误[%s]", 1, [&] {
        auto type = FindCardType(cardTypeCode);
        // The stored level is passed on without the 1 to 4 check that the consumption look-ups
        // below apply.
        return type ? type->PriceLerel : 1;
    });
}

double GetCardPriceDiscount(const model::TCardUser &cardUser)
{
    return Guarded("GetCardPriceDiscount错误[%s]", 1.0, [&] {
        double rate = 1.0;
        if (auto type = FindCardType(cardUser.CardUserCardType)) {
            if (RateCounts(type->Discount))
                rate = type->Discount;
            // The birthday rate replaces the ordinary one and is not multiplied with it: 0.9 and
            // 0.8 give 0.8, and a birthday rate of 0.95 also wins over 0.9. A birthday rate that
            // does not count leaves 0.9 in force.
            if (IsBirthdayToday(cardUser.CardUserBirth) && RateCounts(type->BirthDayDiscount))
                rate = type->BirthDayDiscount;
        }
        return rate;
    });
}

int GetCardConsumePriceLevel(int cardTypeCode)
{
    return Guarded("GetCardConsumePriceLevel错误[%s]", 1, [&] {
        auto type = FindCardType(cardTypeCode);
        return type && IsPriceLevel(type->ConsumePriceLevel) ? type->ConsumePriceLevel : 1;
    });
}

int GetNewCardConsumePriceLevel(const model::TCardUser &cardUser, const TCustomerDTO *)
{
    return Guarded("GetNewCardConsumePriceLevel错误[%s]", 1, [&] {
        auto type = FindCardType(cardUser.CardUserCardType);
        return type && IsPriceLevel(type->ConsumePriceLevel) ? type->ConsumePriceLevel : 1;
    });
}

double GetCardConsumePriceDiscount(const model::TCardUser &cardUser)
{
    return Guarded("GetCardConsumePriceDiscount错误[%s]", 1.0, [&] {
        auto type = FindCardType(cardUser.CardUserCardType);
        return type && RateCounts(type->ConsumeDiscount) ? type->ConsumeDiscount : 1.0;
    });
}

double GetNewCardConsumePriceDiscount(const model::TCardUser &cardUser, const TCustomerDTO *)
{
    return Guarded("GetNewCardConsumePriceDiscount错误[%s]", 1.0, [&] {
        auto type = FindCardType(cardUser.CardUserCardType);
        return type && RateCounts(type->ConsumeDiscount) ? type->ConsumeDiscount : 1.0;
    });
}

int GetCustomerPriceLevel(const TCustomerDTO &member)
{
    return Guarded("GetCustomerPriceLevel错误[%s]", 1, [&] {
        auto level = LevelOf(member);
        return level ? level->PriceLevel : 1;
    });
}

double GetNewCardConsumePriceDiscountByLevel(const TCustomerDTO &member)
{
    return Guarded("GetNewCardConsumePriceDiscount错误[%s]", 1.0, [&] {
        auto level = LevelOf(member);
        // The rate is used only for a level whose DiscountType is kRateByLevel; for other types a
        // stored PriceDiscount is ignored and the answer is 1.0.
        return level && level->DiscountType == kRateByLevel && RateCounts(level->PriceDiscount)
                   ? level->PriceDiscount
                   : 1.0;
    });
}

int GetBirthdayPriceLevel(const model::TCardUser *cardUser, const TCustomerDTO *member)
{
    return Guarded("GetBirthdayPriceLevel错误[%s]", 1, [&] {
        // A card user settles the source: even when its type is unknown or has no birthday level,
        // the member's VIP level is not tried. The birthday itself is the member's, not the card
        // user's, so a card user without a member gives 1.
        if (cardUser) {
            auto type = FindCardType(cardUser->CardUserCardType);
            if (type && member && IsBirthdayToday(member->Birth) && type->BirthDiscountLevel > 0)
                return type->BirthDiscountLevel;
            return 1;
        }
        if (member) {
            auto level = LevelOf(*member);
            if (level && IsBirthdayToday(member->Birth) && level->BirthDiscountLevel > 0)
                return level->BirthDiscountLevel;
        }
        return 1;
    });
}

double GetBirthdayPriceDiscount(const model::TCardUser *cardUser, const TCustomerDTO *member)
{
    return Guarded("GetBirthdayPriceDiscount错误[%s]", 1.0, [&] {
        // The source is chosen as in GetBirthdayPriceLevel. The DiscountType condition applies
        // only to the VIP level's rate further down, not to the card type's.
        if (cardUser) {
            auto type = FindCardType(cardUser->CardUserCardType);
            if (type && member && IsBirthdayToday(member->Birth)
                && RateCounts(type->BirthDayDiscount))
                return type->BirthDayDiscount;
            return 1.0;
        }
        if (member) {
            auto level = LevelOf(*member);
            if (level && level->DiscountType == kRateByLevel && IsBirthdayToday(member->Birth)
                && RateCounts(level->BirthDiscount))
                return level->BirthDiscount;
        }
        return 1.0;
    });
}

bool IsMemberBirthday(const TCustomerDTO *member)
{
    return member && IsBirthdayToday(member->Birth);
}

int DaysToBirthday(const TCustomerDTO *member)
{
    constexpr int kNoBirthday = 99;
    if (!member || member->Birth.Value() <= 0)
        return kNoBirthday;
    // The time of day is dropped so that the comparison and the difference below work on whole
    // days.
    const core::TDateTime today = core::DateOf(Session().Now());
    const core::DateParts birth = core::DecodeDate(member->Birth + kTwoMilliseconds);
    // This year's birthday; a 29 February birthday has none in a year without that day. On the
    // birthday itself the day counts as passed.
    const auto birthday =
        core::TryEncodeDate(core::DecodeDate(today).year, birth.month, birth.day);
    // The search does not run on into next year: on 30 December a birthday on 3 January has passed
    // and gives 99. On 10 May a birthday on 15 May gives 5.
    if (!birthday || *birthday <= today)
        return kNoBirthday;
    return static_cast<int>(std::lround(*birthday - today));
}

} // namespace params
