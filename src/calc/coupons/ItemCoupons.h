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

//! The working room of the coupon order, which the calculation session keeps between passes:
//! the coupon order the last pass found (a scan seldom moves a line in it, so the next pass
//! sorts from it) and the buffers of a pass, which keep their capacity.
struct TItemCouponRoom
{
    //! A sale line with its sort keys; Copy is its place among the sale lines.
    struct TKey
    {
        double Price = 0;
        double Money = 0;
        int Copy = 0;
        const model::TPosOrderDetail *Line = nullptr;
    };
    //! A working copy with the line's item, looked up when a coupon first reaches the line.
    struct TCopy
    {
        TSaleLineCopy Copy;
        std::shared_ptr<const model::TPosItem> Item;
        bool Looked = false;
    };
    //! The sale lines by their place among the sale lines, as the last pass read them.
    std::vector<TKey> ByCopy;
    //! The sale lines in coupon order.
    std::vector<TKey> Keys;
    //! Copy of each place in Keys, and the place of each copy.
    std::vector<int> Order;
    std::vector<int> Place;
    //! Keys, Order and Place agree with ByCopy (a pass that stopped half-way leaves false).
    bool Sorted = false;
    //! The copies whose keys or line a pass found changed.
    std::vector<int> Changed;
    //! The coupon lines in sale state, in line order.
    std::vector<model::TPosOrderDetail *> Coupons;
    //! The working copies in coupon order, made as far as the coupons reach.
    std::vector<TCopy> Copies;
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

//! The coupon parameter of a coupon line as the totals find it, last by its code in
//! OrderDetailAiInfo; null when none is cached.
TicketParamRef FindItemCouponParam(const model::TPosOrderDetail &couponLine);

//! The value of the order's valid item and threshold coupons from the items they pay for, free
//! or at the coupon price (never below the item's minimum price), and written into each coupon
//! line (price, money, payment money, and the quantity it covers in TicketPayAmount). The item
//! lines are never written: the coupons' use of them is counted on copies. The store-data
//! preload tenants carry the cut-off residue to the last coupon line.
double CalcItemCouponValue(model::TPosOrder &order, bool checkExclusions);

//! The first valid threshold coupon whose threshold is not met: its message is shown and the
//! answer is true.
bool IsThresholdCouponUnmet(const model::TPosOrder &order, core::IPrompt &prompt);
//! The first valid coupon line worth nothing: its message is shown and the answer is true.
bool HasZeroValueCouponLine(const model::TPosOrder &order, core::IPrompt &prompt);
//! Coupons that no item can absorb (placed in line order over what the lines have left): the
//! counts and their names are shown and the answer is true. Writes the coupon lines'
//! TicketPayMoney.
bool CheckRedundantCoupons(model::TPosOrder &order, core::IPrompt &prompt);

} // namespace calc
