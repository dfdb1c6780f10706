// Whether a refund order goes back along the original route (every tender paid back through
// the channel that took it), and the small sums over the refund order's lines that the refund
// tenders are built from.
#pragma once

#include <string>
#include <vector>

namespace model {
class TPosOrder;
class TPosOrderDetail;
class TPosOrderDetailArray;
} // namespace model

namespace checkout {

//! The tenders whose orders are never refunded along the original route (a setting).
std::vector<std::string> DefaultExcludedRefundTenders();

//! The original route applies: the aggregated payment is set up (app id and secret), no tender
//! of the original is on `excluded`, and the original has one tender, or the refund gives back
//! all that was paid, or it returns every item (IsWholeOrderRefund).
bool CanRefundToOriginal(const model::TPosOrder &original,
                         const model::TPosOrder &refund,
                         const std::vector<std::string> &excluded = DefaultExcludedRefundTenders());
//! The refund returns every item unit of the original (its presents counted by magnitude,
//! cancelled lines left out).
bool IsWholeOrderRefund(const model::TPosOrder &original, const model::TPosOrder &refund);
//! The whole units of the item lines.
double CountReturnedUnits(const model::TPosOrder &order);
double SumItemPaymentMoney(const model::TPosOrderDetailArray &lines);
//! The order's first count-card line ("次卡兑换"); null when none.
const model::TPosOrderDetail *FindExchangeCardLine(const model::TPosOrder &order);
//! False when an online tender of the order has no money.
bool OnlinePaymentsHaveMoney(const model::TPosOrder &order);

} // namespace checkout
