// Small routines over the order records that the calculation, the sale screen and the payment
// screens share: payment sums and look-ups, the default tender, the short item text of an
// order, the kit component lines of a kit line and their re-sharing, the line a scanned item
// may be added to, and predicates on lines and coupons. No state of their own.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/sales.h"
#include "params/items/ItemLookup.h"

#include <string>
#include <vector>

namespace calc {

// --- payments --------------------------------------------------------------------------------
double SumPaymentReceive(const model::TPosOrder &order);
//! One of the order's "储值卡" payments won the consumption lucky draw.
bool HasCardConsumeWinning(const model::TPosOrder &order);
//! The order's own "储值卡" payments whose balance differs from 0 by more than 0.001.
std::vector<model::TPayment *> GetStoredValueCardPayments(model::TPosOrder &order);
//! The first payment of that type; null when none.
model::TPayment *FindPayment(model::TPosOrder &order, const std::string &payBy);
const model::TPayment *FindPayment(const model::TPosOrder &order, const std::string &payBy);
//! "现金", unless the order's source names a sale mode whose payment list holds exactly one
//! payment type: then that type.
std::string DefaultTenderOfOrder(const model::TPosOrder &order);

//! "name(数量a小计m)" for every line that is not cancelled, joined by ","; a present line shows
//! a subtotal of 0. Longer than 250 GBK bytes: cut to 250 without splitting a character.
std::string GetOrderItemsText(const model::TPosOrder &order);
//! The discount money of a manager discount at `rate` (0.85 charges 85%): the payment money less
//! the payment money at that rate rounded as payments are (EnableCashRound), half-up to the fen.
//! The order is only read.
double CalcRateDiscountMoney(const model::TPosOrder &order, double rate);

//! The item of a line: its own item record, else the cached item of its number; null for a
//! line without item number or an unknown item.
params::TPosItemPtr FindLineItem(const model::TPosOrderDetail &line);

// --- kit lines -------------------------------------------------------------------------------
//! Items of these types are sold as kits here.
bool IsKitItem(const model::TPosItem &item);
//! Adds the component lines of a kit line from the kit's components, each paid its share of
//! the line's payment money by regular price.
void BuildKitDetails(model::TPosOrderDetail &line);
//! Re-shares the line's payment money over its component lines (the last takes the rest).
void ReapportionKitDetails(model::TPosOrderDetail &line);
//! amount x weight / weightSum; the amount itself when the weight sum is within 0.001 of 0.
double ShareAmount(double amount, double weight, double weightSum);
//! amount x weight / weightSum; amount / count when the weight sum is within 0.001 of 0.
double ShareByWeight(int count, double amount, double weight, double weightSum);

//! The index of the sale line a newly scanned unit of the item (or of the grade) may be added
//! to, searching from the last line; -1 without order or match.
int FindMergeableSaleLine(const model::TPosOrder *order,
                          const model::TPosItem &item,
                          const model::TPosItemGrade *grade);

// --- predicates ------------------------------------------------------------------------------
//! The refund takes back every item unit of the sale: the quantities of the item lines that are
//! not cancelled agree within 0.0001, the refund's presents counted by magnitude.
bool IsWholeReturn(const model::TPosOrder &sale, const model::TPosOrder &refund);
bool HasReturnLine(const model::TPosOrder &order);
model::TPosOrderDetail *FindFirstReturnLine(model::TPosOrder &order);
//! Every line is cancelled (8) or returned (4); also with no lines.
bool IsAllLinesCancelledOrReturned(const model::TPosOrder &order);
//! No lines, or every line is cancelled (8) or has no item number.
bool OrderHasNoSaleLines(const model::TPosOrder &order);
//! A coupon line that is not cancelled.
bool HasCouponLine(const model::TPosOrder &order);
//! A coupon line that is not cancelled, of an item or shopping coupon type with a daily limit.
bool HasDailyLimitCouponLine(const model::TPosOrder &order);
//! A coupon line, cancelled or not, whose coupon parameter excludes member prices.
bool HasMemberPriceExceptCoupon(const model::TPosOrder &order);
//! A coupon line that is not cancelled whose coupon parameter excludes member prices.
bool HasActiveMemberPriceExceptCoupon(const model::TPosOrder &order);
//! The third-party-payment tenant switch is on and the order has a client.
bool IsThirdPartyClientOrder(const model::TPosOrder &order);
//! The tenant list of the order total check (it ships empty).
inline constexpr const char *kOrderTotalCheckTenants = "OrderTotalCheckTenants";
//! Always for tenants outside the checked list; for those in it, the item lines' payment money
//! and discounts agree with the order's totals within 0.5.
bool IsOrderTotalConsistent(const model::TPosOrder &order);

// --- online payments ---------------------------------------------------------------------------
//! The sale parameters that say which of the till's own discounts a payment channel's discount
//! may come on top of.
struct TOnlineDiscountSharing
{
    //! Member-card prices (EnableShareCardDiscountAndAlicoupon).
    bool Card = false;
    //! Coupons (EnableShareCouponAndAlicoupon).
    bool Coupon = false;
    //! The till's promotions (EnableSharePosDiscountAndAlicoupon).
    bool Promotion = false;
};

//! The part of the order's balance a payment channel must not discount: 0 when every sharing
//! flag is set; else, for each flag unset, the money of what it concerns: the whole balance
//! for an order with a coupon line, the sale item lines sold at a member price below their
//! standard price, the sale item lines of a promotion. Never above `OrderBalance` (nor below 0).
//! Each part is logged with the order number.
double CalcOnlineUnDiscountMoney(const model::TPosOrder &order, const TOnlineDiscountSharing &sharing);

} // namespace calc
