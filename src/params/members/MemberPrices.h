// Which price level (1 to 4) and which discount rate (a factor, 1 = none) a member pays, by the
// card type of the member's card ("储值卡类型") or by the member's offline VIP level ("身份等级"),
// with the birthday level and rate. The calculation asks these for every line it prices.
// A stored rate counts only strictly between 0 and 1; a level's rate only when its
// DiscountType is "折扣价". A failing look-up shows "<name>错误[<message>]" and answers the
// default (level 1, rate 1).
#pragma once

#include "model/cards.h"
#include "params/members/MemberCentre.h"

namespace params {

//! The card type's PriceLerel as stored; 1 when the type is unknown.
int GetCardPriceLevel(int cardTypeCode);
//! The type's Discount, on the card user's own birthday its BirthDayDiscount instead.
double GetCardPriceDiscount(const model::TCardUser &cardUser);
//! The type's ConsumePriceLevel when it is 1 to 4, else 1.
int GetCardConsumePriceLevel(int cardTypeCode);
//! As GetCardConsumePriceLevel of the card user's type (the member is not consulted).
int GetNewCardConsumePriceLevel(const model::TCardUser &cardUser, const TCustomerDTO *member);
double GetCardConsumePriceDiscount(const model::TCardUser &cardUser);
//! As GetCardConsumePriceDiscount (the member is not consulted).
double GetNewCardConsumePriceDiscount(const model::TCardUser &cardUser, const TCustomerDTO *member);
//! The PriceLevel of the member's VIP level as stored; 1 when none.
int GetCustomerPriceLevel(const TCustomerDTO &member);
double GetNewCardConsumePriceDiscountByLevel(const TCustomerDTO &member);
//! With a card user: its type's BirthDiscountLevel on the member's birthday; without one, the
//! member's VIP level's; else 1.
int GetBirthdayPriceLevel(const model::TCardUser *cardUser, const TCustomerDTO *member);
double GetBirthdayPriceDiscount(const model::TCardUser *cardUser, const TCustomerDTO *member);
//! False for a null member or a birth of 0. A 29 February birthday has no day in other years.
bool IsMemberBirthday(const TCustomerDTO *member);
//! Days until the member's birthday this year (1 = tomorrow); 99 when it has passed, is today,
//! does not exist this year (29 February) or the member has no birth date.
int DaysToBirthday(const TCustomerDTO *member);

//! Whether a date's month and day (of the date plus two milliseconds) are today's.
bool IsBirthdayToday(core::TDateTime birth);

} // namespace params
