// Pricing the lines of an order again once its member is known: member prices by the member's
// price level and rate (with the birthday level and rate), the special prices only members get
// with their per-bill limits that split a line, the member discount total of an order, which
// member data a member discount needs, and the share of a stored-value card's present money
// that may pay an order. Everything works in place on the order, on the user-interface thread.
#pragma once

#include "model/cards.h"
#include "model/items.h"
#include "model/sales.h"
#include "params/members/MemberCentre.h"

#include <cstdint>
#include <string>

namespace calc {

//! Kind 1: by the member record's level and rate; otherwise by the card user's consumption
//! level and rate. Bounded by the regular, minimum and maximum prices.
double CalcMemberLinePrice(const model::TPosItem &item,
                           std::int64_t gradeNum,
                           int kind,
                           const params::TCustomerDTO *member,
                           const model::TCardUser *cardUser);
//! By the card type's price level and rate (its consumption ones under the card-payment
//! discount); the regular price without a card user.
double CalcCardUserPrice(const model::TPosItem &item, std::int64_t gradeNum, const model::TCardUser *cardUser);
//! By the card parameter's consume-discount type, with the birthday price on the member's
//! birthday; the regular price when the type's member data are missing.
double CalcMemberUserPrice(const model::TPosItem &item,
                           std::int64_t gradeNum,
                           const params::TCustomerDTO *member,
                           const model::TCardUser *cardUser);
//! CalcMemberUserPrice, with the member's special price when it is lower and asked for.
double CalcMemberItemPrice(const model::TPosItem &item,
                           const model::TCardUser *cardUser,
                           bool withSpecialPrice,
                           const params::TCustomerDTO *member,
                           std::int64_t gradeNum);
//! The rounded member discount of the order's sale lines for a card type and level; marks the
//! lines that had none yet.
double CalcOrderMemberDiscount(model::TPosOrder &order, int kind, int cardTypeCode, const std::string &memberLevel);
//! What joining as a member of that card type and level would save on the order (the customer
//! screen's hint): the same saving the sale screen shows, so both screens agree.
inline double EstimateMemberDiscount(model::TPosOrder &order, int discountType, int cardTypeCode,
                                     const std::string &level)
{
    return CalcOrderMemberDiscount(order, discountType, cardTypeCode, level);
}
//! The members-only special price for the line; a per-bill limit keeps part of the line, the
//! rest comes back as the excess. True when a special price was applied.
bool ApplyMemberSpecialPrice(model::TPosOrder &order,
                             const params::TCustomerDTO *member,
                             const model::TCardUser *cardUser,
                             model::TPosOrderDetail &line,
                             double &excess);
//! When the member is identified: member special prices (excess quantities appended as copies
//! at the previous price), then member prices unless coupons cancel them.
void ApplyMemberPricesAtIdentification(model::TPosOrder &order,
                                       const params::TCustomerDTO *member,
                                       const model::TCardUser *cardUser);
//! A member found after the items: every line at the member's item price when it is lower,
//! marked as a special-price line when that price is the member's special price.
void RepriceOrderForMember(model::TPosOrder &order,
                           const model::TCardUser *cardUser,
                           const params::TCustomerDTO *member);
//! By the consume-discount type: "身份等级" needs the member record, "储值卡类型" the card user.
bool HasMemberForDiscount(bool cardUserPresent, const params::TCustomerDTO *member);
//! The present money of the card that may pay the order.
double CalcPresentMoneyPayable(const model::TPosOrder &order, const model::TCardUser &cardUser);
//! The deposit money of the card that pays the rest of the amount.
double CalcDepositMoneyPayable(const model::TPosOrder &order, const model::TCardUser &cardUser, double amount);

} // namespace calc
