// The card-payment discount: when an order is paid with a stored-value member card its lines may
// be sold at the card price. The pay discount of every line is computed first, then how much of
// it a card amount earns, and last the pay discounts become line prices, largest first, as far
// as the card amount (with the coupons and the manager's discount) covers the discounted lines.
// Two generations: the card-price routines and the older member-price routines; the card
// payment dialog chooses (UseCardPriceGeneration, with a switch of its own).
#pragma once

#include "model/cards.h"
#include "model/items.h"
#include "model/sales.h"

#include <cstdint>
#include <string>

namespace calc {

//! The tenant switches and the card parameter's new payment-discount rule choose the card-price
//! generation.
bool UseCardPriceGeneration();

// --- the card-price generation ------------------------------------------------------------
//! Every line's pay discount, card price and rate; the lines put in pay-discount order.
void CalcOrderPayDiscount(model::TPosOrder &order, const model::TCardUser &cardUser);
//! The card price of the item and grade with the card rate behind it (1 when none); may lower
//! the line's member price.
double CalcCardPayPrice(const model::TPosItem &item,
                        const model::TCardUser &cardUser,
                        model::TPosOrderDetail &line,
                        double &rate,
                        std::int64_t gradeNum);
//! The card special price of the item and grade for the card type, with its rate (1 for a fixed
//! price) and promotion number; the regular price, rate 1 and no number when none applies.
double GetCardPromotionPrice(const model::TPosItem &item,
                             std::int64_t gradeNum,
                             int cardTypeCode,
                             double &rate,
                             std::string &policyNo,
                             int cardUserNum);
//! Turns the pay discounts the card amount covers into line prices; a line partly covered
//! takes the part its rate allows.
void ApplyPayDiscounts(model::TPosOrder &order, const model::TCardUser &cardUser, double cardAmount);
//! The line's card-type price is dearer than the card user's special price.
bool IsCardPriceFromPolicy(const model::TPosOrderDetail &line, const model::TCardUser &cardUser);

// --- the member-price generation ----------------------------------------------------------
void CalcOrderPayDiscountByMemberPrice(model::TPosOrder &order, const model::TCardUser &cardUser);
//! The pay discount the card amount earns over the lines in their order.
double SumApplicablePayDiscount(const model::TPosOrder &order, double cardAmount);
//! As ApplyPayDiscounts, without the partial step and passing count-card lines over.
void ApplyPayDiscountsByMemberPrice(model::TPosOrder &order, const model::TCardUser &cardUser, double cardAmount);
bool IsMemberPriceFromPolicy(const model::TPosOrderDetail &line, const model::TCardUser &cardUser);

} // namespace calc
