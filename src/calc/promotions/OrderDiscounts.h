// Order discount promotions ("超额折扣" by rate, "阶梯超额减免" ladder and fixed reductions per
// threshold) over the lines they cover, the threshold test of money-threshold rewards, the
// order's manager discount by rate and the part of an order that a payment channel's discount
// may not cover. In place on the order, on the user-interface thread.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"

#include <cstdint>
#include <string>
#include <vector>

namespace calc {

//! The money of the order's lines that count towards the policy's threshold.
double SumPolicyDiscountBase(const model::TPosOrder &order, const model::TPolicyDiscount &policy);
//! The reduction of the highest ladder step the amount reaches; 0 without ladder or step.
double GetLadderReduction(const model::TPolicyDiscount &policy, double amount);
//! Every running discount policy the order reaches, in list order. True when one was applied.
bool ApplyPolicyDiscount(model::TPosOrder &order);

//! Whether the order reaches the reward's threshold; `baseMoney` is the qualifying money.
bool ReachesMoneyPolicyThreshold(const model::TPosOrder &order,
                                 const model::TPolicyPromotionMoney &policy,
                                 double &baseMoney);
//! The order's counting money by item and grade, summed once so that the thresholds of many
//! rewards are tested over the order's items rather than its lines.
class TRewardBases
{
public:
    explicit TRewardBases(const model::TPosOrder &order);
    //! As ReachesMoneyPolicyThreshold.
    bool Reaches(const model::TPosOrder &order, const model::TPolicyPromotionMoney &policy, double &baseMoney) const;

private:
    struct TSum
    {
        int ItemNum = 0;
        std::int64_t GradeNum = 0;
        //! Returns, which count whatever they carry.
        double Returned = 0;
        double Free = 0;
        double Promoted = 0;
    };
    std::vector<TSum> m_sums;
};

//! A members-only money reward the card type's member reaches now.
bool HasCardOnlyMoneyReward(const model::TPosOrder &order, int cardTypeCode);
//! The manager discount of the rate (cash rounding by the sale parameter), then the order
//! recalculated; the discount set.
double ApplyManagerDiscountRate(model::TPosOrder &order, double rate);
//! The part of the order a payment channel's discount may not cover, by the three sharing
//! parameters and the coupon rule; each answer above 0 is logged with the order number.
double GetNoDiscountBalance(const model::TPosOrder &order,
                            bool shareCardDiscount,
                            bool shareCoupon,
                            int otherCouponRule,
                            bool sharePosDiscount);

//! The tenants whose "415专项活动" rewards leave the coupons out of the threshold (ships empty).
inline constexpr const char *kCouponOffRewardTenants = "CouponOffRewardTenants";
inline constexpr const char *kCouponOffRewardMemo = "415专项活动";

} // namespace calc
