// What the order-level promotion kinds do alike to order lines: copy a line, give it an
// over-quantity price, split a line at an amount, build a new item line of a cached item, and
// the running test of the kinds that run by whole days (packages, presents). Each kind keeps
// its own rules; these only keep the steps they share in one place.
#pragma once

#include "calc/promotions/Applicability.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <cstdint>
#include <memory>
#include <string>

namespace calc {

std::unique_ptr<model::TPosOrderDetail> CopyOrderLine(const model::TPosOrderDetail &line);
model::TPosOrderDetail *OrderLineAt(model::TPosOrder &order, int index);

//! The regular price (level 1) of the line's item and grade; the standard price without item.
double LineRegularPrice(const model::TPosOrderDetail &line);

//! The line takes an over-quantity price: the quantity flag, the policy and detail numbers,
//! the other promotion flags cleared, then its money recalculated.
void SetQuantityPrice(model::TPosOrderDetail &line, const std::string &policyNo, int detailNum, double price);

//! Clears the line's kit component lines and builds them again for its current amount.
void RebuildKitLines(model::TPosOrderDetail &line);

//! Keeps `keep` units on the line (kit lines rebuilt, money recalculated) and appends a copy of
//! the line as it was, holding the rest, at its old price (line number 0). Nothing is appended
//! when the rest is 0.0001 or less. Returns the appended copy or null.
model::TPosOrderDetail *SplitOrderLine(model::TPosOrder &order, model::TPosOrderDetail &line, double keep);

//! A new item line (sale state) of a cached item and grade: names, category, size number, the
//! first or the grade barcode, amount and the regular price as standard price and price.
std::unique_ptr<model::TPosOrderDetail> NewItemLine(const model::TPosItem &item, std::int64_t gradeNum, double amount);

//! The order recalculated with the detail recalculation on and no fixed coupon total.
void RecalcOrderAfterPromotion(model::TPosOrder &order);

//! Running terms of the kinds that run by whole days without repetition (date range, time
//! window, weekday, exception days) and their member fields.
TPolicyTerms TermsOf(const model::TPolicyPackage &package);
TPolicyTerms TermsOf(const model::TPolicyPresent &present);

//! The promotions are closed for this order: its card type cancels them once a coupon is used
//! and the coupons exceed 0.01, or the order has promotions switched off.
bool ArePromotionsClosedByCoupon(const model::TPosOrder &order);

//! The key of an item and grade in the present and over-quantity lists: "item" or "item-grade".
std::string ItemGradeKey(int itemNum, std::int64_t gradeNum);

//! Logs a skipped promotion once per run of a kind (the set is the run's own).
class TSkipLog
{
public:
    void Warn(const std::string &no, const std::string &text);

private:
    std::string m_said;
};

} // namespace calc
