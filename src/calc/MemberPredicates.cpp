/*
 * Answers yes-or-no questions about card-payment discounts and about coupons against member
 * prices, and changes nothing in the order. Settings are read through the parameter getters on
 * each call, and the coupon lines are judged by HasActiveMemberPriceExceptCoupon.
 * IsMemberPriceExcluded also reads the order's stored coupon total, so RecalcPosOrder has to have
 * run on the current lines for the answer to fit them.
 */
#include "calc/MemberPredicates.h"

#include "calc/OrderUtils.h"
#include "calc/TenantSwitch.h"
#include "core/Exception.h"
#include "params/members/CardLookups.h"
#include "params/promotions/PolicyPredicates.h"
#include "params/retail/ParamGetters.h"

#include <exception>
#include <string>

namespace calc {

bool IsEnableCardPayDiscount(int cardType)
{
    try {
        const bool sale = params::GetPosSaleParam()->EnableCardPayDiscount;
        const auto card = params::GetCardParameter();
        if (!card)
            throw core::Exception("消费卡参数读取失败");
        const bool enabled = card->EnableCardPayDiscount;
        // The promotion lookup stands last, so it runs only when both switches are on and the
        // tenant is listed.
        if (sale && enabled && IsTenantIn(config::tenantlist::CardPayDiscount)
            && params::IsPayDiscountDisabledByPromotion(cardType))
            return false;
        return enabled;
    } catch (const std::exception &e) {
        params::Session().Log().LogError(std::string("IsEnableCardPayDiscount Error：") + e.what());
        return false;
    }
}

bool IsOrderCardPayDiscount(const model::TPosOrder &order)
{
    return order.OrderSource != "微商店" && IsEnableCardPayDiscount(order.OrderCardType);
}

bool IsCardTypeUsedTicketNoDiscount(int cardType)
{
    const auto type = params::FindCardType(cardType);
    return type && type->UsedTicketNoDiscount;
}

bool IsUsedTicketNoDiscount(int cardType, std::int64_t memberLevel)
{
    const auto card = params::GetCardParameter();
    if (!card)
        return false;
    if (card->CardConsumeDiscountType == "身份等级") {
        const auto level = params::FindVipLevelOffline(std::to_string(memberLevel));
        // A member level that is not found counts as having no such restriction.
        return level && level->DiscountVithoutCoupon;
    }
    if (card->CardConsumeDiscountType == "储值卡类型")
        return IsCardTypeUsedTicketNoDiscount(cardType);
    return false;
}

bool IsMemberPriceExcluded(const model::TPosOrder &order)
{
    return (IsUsedTicketNoDiscount(order.OrderCardType, order.CustomerLevel)
            && order.OrderCouponTotalMoney > 0.01)
           || HasActiveMemberPriceExceptCoupon(order);
}

} // namespace calc
