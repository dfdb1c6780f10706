// Coupons checked against the items of an order: the threshold a threshold coupon ("指定门槛券")
// needs on the items of its threshold scope, the value of item and threshold coupons from the
// items they pay for, and the checkout's refusals of coupons worth nothing or that no item can
// absorb. The bookkeeping of a pass (how much of each line the coupons have used) lives on
// plain working copies of the lines; only coupon lines are ever written.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"

#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace calc {

//! A coupon parameter as the cache holds it (its scope sets are kept per cached record).
using TicketParamRef = std::shared_ptr<const model::TTicketParam>;

//! The working copy of one sale line: the line itself stays untouched, the coupons' use of it
//! is counted here.
struct TSaleLineCopy
{
    const model::TPosOrderDetail *Line = nullptr;
    //! Quantity and money of the line already taken by coupons.
    double TicketPayAmount = 0;
    double TicketPayMoney = 0;
    int CouponFlag = 0;
};

//! Copies of the lines that are not coupon lines and whose state holds sale; with `sorted` in
//! coupon order (higher price first, then higher payment money).
std::vector<TSaleLineCopy> GetSaleLineCopies(const model::TPosOrder &order, bool sorted);

//! The item scope of an item coupon: with the exclusions checked a line with a left-out
//! promotion is out; the line's item must exist; with a grade or item list a graded line is in
//! when its grade is listed, another when its item is listed; with neither list every line.
bool IsLineInCouponItemScope(const model::TPosOrderDetail &line,
                             const TicketParamRef &param,
                             bool checkExclusions);

//! The line lies in the coupon's threshold scope (the promotion exclusions always apply).
bool IsLineInCouponThresholdScope(const model::TPosOrderDetail &line, const TicketParamRef &param);

//! True when the payment money of the order's lines in the threshold scope reaches the
//! coupon's threshold money. Otherwise false with the cashier's text in `message`: nothing in
//! scope ("当前暂无可抵扣商品"), or the threshold and what is still to spend.
bool CheckCouponThreshold(const TicketParamRef &param,
                          const model::TPosOrder &order,
                          std::string &message);

} // namespace calc
