// How order lines read on the sale screen and the printouts (front tag, suffix and state tag),
// the promotion note of a line, and the questions about coupon lines: platform coupons (coupons
// of outside sale platforms, recognised by the platform's name in the line memo) sit in the
// order as lines of type "消费券". The removals walk the lines from the last to the first and
// recalculate the order once (IOrderRecalc) when anything changed.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"

#include <string>

namespace params {

//! The item name with its front tag (【套餐】, 【特价】, 【赠送】, 【促销】 or 【券】), its suffix
//! by line type ("(消费券)", "(折扣券)", "(次卡兑换)", "(返现金)", "(抵价购物)"; a failed 抖音V2
//! coupon reads "(异常)" + text + "(消费券)") and, for a present, returned or cancelled line,
//! 【state name】 in front of everything.
std::string GetOrderDetailDisplayName(const model::TPosOrderDetail &line);
//! " 超量特价:", " 超额奖励:", " 促销特价:", " 超额折扣:" or " 赠品促销:" with the applied
//! promotion's name and number (the first set promotion flag picks the cached list, the last
//! promotion of the line's number is taken); empty when no flag is set or none is found.
std::string GetDetailPromotionNote(const model::TPosOrderDetail &line);
//! False for customised package lines, discount flags 9 and 10, and hand-changed lines with a
//! discount code.
bool CanApplyPolicyToDetail(const model::TPosOrderDetail &line);
bool IsCustomizePackageLine(const model::TPosOrderDetail &line);
//! The order has a number and is completed, cancelled or a price enquiry.
bool IsPosOrderClosed(const model::TPosOrder *order);

//! Deletes the lines without item.
void RemoveItemlessLines(model::TPosOrder &order);
//! Deletes the lines without item except the platform coupons still waiting to be used
//! (coupon state 0, channel above 1, a platform in the memo); used when an order is suspended.
void RemoveLapsedCouponLines(model::TPosOrder &order);
//! Marks every coupon line used and deletes the lines without item and the coupon lines; a line
//! still there after the recalculation is logged as an error. Used on reverse settlement.
void RemoveAllCouponLines(model::TPosOrder &order);

//! The sale parameters' AutoFirstItemCreateOrder, never in loss-report mode.
bool ShouldAutoCreateOrderOnFirstItem();

//! "购物抵用券", "消费折扣券" and "商品券" carry a minimum spend.
bool IsThresholdTicketCategory(const std::string &category);
bool OrderHasActiveNonCouponLine(const model::TPosOrder *order);
//! A live platform coupon line of 抖音V2, 快手, 美团 or 支付宝.
bool OrderHasPlatformCoupon(const model::TPosOrder *order);
//! As OrderHasPlatformCoupon with 口碑 as well.
bool OrderHasPlatformCouponWithKoubei(const model::TPosOrder *order);
bool IsPlatformCouponLine(const model::TPosOrderDetail *line);
//! A platform coupon line of 抖音V2, 快手, 美团 or 支付宝 not yet used (coupon state 0).
bool OrderHasUnredeemedPlatformCoupon(const model::TPosOrder *order);
//! The platform coupons a voided order may still have reversed at their platform: the same
//! lines, coupon state 0.
inline bool OrderHasReversiblePlatformCoupon(const model::TPosOrder *order)
{
    return OrderHasUnredeemedPlatformCoupon(order);
}
//! The last of "抖音V2", "快手", "美团", "支付宝" (tested in this order) the memo contains.
std::string GetPlatformNameFromMemo(const std::string &memo);

//! PolicyPromotionSequence, then PolicyPromotionAuditTime, both descending: -1 when a goes
//! first.
int ComparePolicyPromotionBySequence(const model::TPolicyPromotion &a,
                                     const model::TPolicyPromotion &b);

} // namespace params
