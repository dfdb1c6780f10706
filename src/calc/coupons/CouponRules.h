// The rules of the coupons an order carries as lines of their own: how many coupons of a type
// one order may use, which item lines count toward a type's minimum spend and toward what it
// may deduct, whether a new coupon may join the ones already there, whether the coupon lines
// may be settled, and whether a sent coupon may be used at this branch. Nothing is changed
// except where a routine says so (the settlement check may remove the coupon lines).
//
// Each routine that talks to the cashier takes the prompt; the form without it uses the
// session's prompt.
#pragma once

#include "calc/coupons/ItemCoupons.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace calc {

//! How many coupons of the type one order may use for the spend (the threshold spend of
//! CalcTicketDoorsillMoney); 0 means no limit. With the loop on and a limit money, the limit
//! counts once for every full step of that money.
int GetTicketLimitAmount(const model::TTicketParam &param, double spend);

//! The spend that counts toward the type's minimum spend: the payment money of the sale item
//! lines in the type's scope, leaving out promoted lines under MoneyExceptPromotionItems and
//! hand-changed lines unless ManualChangedIncludeMinMoney, rounded by the sale parameters'
//! RoundType and RoundTo. A threshold coupon whose threshold items fall short answers 0.
double CalcTicketDoorsillMoney(const model::TPosOrder &order, const TicketParamRef &param);
//! The spend the type may deduct from: as above, leaving out the promotion kinds the type
//! excludes, and without the threshold step.
double CalcTicketDeductibleMoney(const model::TPosOrder &order, const TicketParamRef &param);

//! The number of coupons of the type on the order (whole coupons, cancelled lines left out).
int CountOrderTickets(const model::TPosOrder &order, const model::TTicketParam &param);

//! Whether a coupon of the type may join the coupons on the order: a discount coupon stands
//! alone, item and threshold coupons go only with each other, a shopping voucher never joins
//! an item coupon, and a self-only type on either side stands alone. A refusal is shown (the
//! box closes by itself) and answered false.
bool CheckTicketCombination(const model::TPosOrder &order,
                            const model::TTicketParam &param,
                            core::IPrompt &prompt);
bool CheckTicketCombination(const model::TPosOrder &order, const model::TTicketParam &param);

//! The settlement check of the order's coupons: each valid coupon line must have a type, a
//! spend, its threshold and a count within the limit; then the coupons' real deduction
//! against their face value. Coupons that deduct nothing are removed (every coupon line,
//! cancelled ones too, and the order recalculated) when `allowAutoRemove`, unless a platform
//! coupon is among them; a partial deduction is asked about when `allowAutoRemove` and passes
//! without a question otherwise. Refusals are shown and answered false.
//! True when a valid shopping-voucher ("购物抵用券") or item-coupon ("商品券") line of the order
//! must be removed before the payment: its type is gone, it deducts nothing, or its threshold
//! is not met. The reason is shown.
bool CheckVoucherCouponLines(const model::TPosOrder &order, core::IPrompt &prompt);
bool CheckItemCouponLines(const model::TPosOrder &order, core::IPrompt &prompt);
bool CheckOrderCoupons(model::TPosOrder &order, bool allowAutoRemove, core::IPrompt &prompt);
bool CheckOrderCoupons(model::TPosOrder &order, bool allowAutoRemove);

//! The payment screen's answers of CheckOrderCouponsForPayment.
namespace couponcheck {
inline constexpr int kRefuse = 0;
inline constexpr int kPass = 1;
//! The cashier agreed that the coupons be removed; the payment screen removes them.
inline constexpr int kRemove = 2;
//! The cashier agreed to go on with a smaller deduction.
inline constexpr int kPartial = 3;
} // namespace couponcheck

//! The payment screen's variant of the settlement check; removes nothing itself.
int CheckOrderCouponsForPayment(const model::TPosOrder &order, core::IPrompt &prompt);
int CheckOrderCouponsForPayment(const model::TPosOrder &order);

//! A sent coupon may be used at the branch: by its applied branches (0 is every branch) with
//! the exception list, else by its branch-number text ("0" every branch but the offline
//! exceptions).
bool IsTicketForThisBranch(const model::TTicketSendDetail &coupon, int branchNum);
//! The same for the till's own branch.
bool IsTicketForThisBranch(const model::TTicketSendDetail &coupon);
//! True when the comma-separated list of branch numbers does not hold the branch (an empty
//! list holds none).
bool IsBranchNotInList(const std::string &list, int branchNum);
bool IsBranchNotInList(const std::string &list);

// --- the order's coupon lines ----------------------------------------------------------------
//! The valid coupon lines ("消费券" in state 1), in order; they belong to the order.
std::vector<model::TPosOrderDetail *> GetOrderCouponLines(model::TPosOrder &order);
std::vector<const model::TPosOrderDetail *> GetOrderCouponLines(const model::TPosOrder &order);
//! The number of coupons on the valid coupon lines.
double SumOrderCouponAmount(const model::TPosOrder &order);
//! The amount of the lines that are neither item lines nor carry a sent coupon's UUID.
double SumAnonymousCouponAmount(const model::TPosOrder &order);
//! Any coupon line, whatever its state.
bool OrderHasCouponLine(const model::TPosOrder &order);

//! The order came from an online mall or delivery platform.
bool IsOnlineMallSource(const std::string &source);

} // namespace calc
