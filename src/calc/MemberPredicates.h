// The card-payment discount switch and the member questions of an order: whether paying with a
// stored-value card gives its discount, and whether coupons on the order take away the member
// prices and discounts.
#pragma once

#include "model/sales.h"

#include <cstdint>

namespace calc {

//! The card parameter's EnableCardPayDiscount decides; for a card-payment-discount tenant
//! with the sale parameter of that name on too, a running promotion that disables the
//! discount switches it off. Never raises: an error is logged and gives false. The card type
//! does not change the answer.
bool IsEnableCardPayDiscount(int cardType);
//! Not an online mini-shop order, and the card-payment discount is on for its card type.
bool IsOrderCardPayDiscount(const model::TPosOrder &order);
//! The card type exists and gives no discount when coupons are used.
bool IsCardTypeUsedTicketNoDiscount(int cardType);
//! By the card parameter's consume-discount type: the member level's (身份等级) or the card
//! type's (储值卡类型) no-discount-with-coupons flag; false for any other type.
bool IsUsedTicketNoDiscount(int cardType, std::int64_t memberLevel);
//! Coupons of more than 0.01 on an order whose member gives no discount with coupons, or a
//! valid coupon line whose coupon excludes member prices.
bool IsMemberPriceExcluded(const model::TPosOrder &order);

} // namespace calc
