// The card-payment discount switch and the member questions of an order.
#include "CalcFixture.h"
#include "calc/MemberPredicates.h"
#include "core/TDateTime.h"
#include "model/cards.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

// Checks the yes/no questions that decide whether a card discount or a member price applies to an
// order. The helpers build a one-row list and hand it to PutList, and the predicates then answer
// from those cached parameters. A test puts a list under the same key again to change one
// condition between two expectations, so the order of Put calls and checks matters.
class MemberPredicatesTest : public CalcTest
{
protected:
    void PutCardParameter(bool payDiscount, const std::string &discountType = "")
    {
        auto list = std::make_unique<model::TCardParameterArray>();
        model::TCardParameter *p = list->Add();
        p->EnableCardPayDiscount = payDiscount;
        p->CardConsumeDiscountType = discountType;
        PutList(params::cachekey::CardParameter, std::move(list));
    }
    //! A special price that disables the payment discount today between the given hours.
    void PutDisablingSpecialPrice(int fromHour, int toHour)
    {
        auto list = std::make_unique<model::TPolicyPromotionArray>();
        model::TPolicyPromotion *p = list->Add();
        p->PolicyPromotionNo = "TJ1";
        p->PolicyPromotionDisablePayDiscount = true;
        // The price runs only when date, weekday and hour all fit, and Monday is the one weekday
        // switched on here.
        p->PolicyPromotionDateFrom = core::EncodeDateTime(2026, 3, 1, 0, 0, 0, 0);
        p->PolicyPromotionDateTo = core::EncodeDateTime(2026, 3, 31, 0, 0, 0, 0);
        p->PolicyPromotionTimeFrom = core::EncodeTime(fromHour, 0, 0, 0);
        p->PolicyPromotionTimeTo = core::EncodeTime(toHour, 0, 0, 0);
        p->PolicyPromotionMonActived = true;
        PutList(params::cachekey::PromotionSpecialPrices, std::move(list));
    }
};

TEST_F(MemberPredicatesTest, TheCardParameterDecidesUnlessARunningPromotionSwitchesItOff)
{
    Sale().EnableCardPayDiscount = false;
    PutCardParameter(true);
    EXPECT_TRUE(IsEnableCardPayDiscount(1)) << "the card parameter decides";
    PutCardParameter(false);
    EXPECT_FALSE(IsEnableCardPayDiscount(1));

    tenants.Set(config::tenantlist::CardPayDiscount, {"4020"});
    Sale().EnableCardPayDiscount = true;
    // The parameter stays true from here on, so the false below comes from the promotion alone.
    PutCardParameter(true);
    PutDisablingSpecialPrice(9, 12); // now is 10:30 on a Monday
    EXPECT_FALSE(IsEnableCardPayDiscount(1)) << "a running promotion switches it off";
    PutDisablingSpecialPrice(14, 16);
    EXPECT_TRUE(IsEnableCardPayDiscount(1)) << "outside its hours it does not";

    model::TPosOrder order;
    order.OrderCardType = 1;
    EXPECT_TRUE(IsOrderCardPayDiscount(order));
    // Only the source changes; card type and parameters still allow the discount.
    order.OrderSource = "微商店";
    EXPECT_FALSE(IsOrderCardPayDiscount(order));
}

TEST_F(MemberPredicatesTest, AFailingCardParameterReadGivesFalseWithItsLogLine)
{
    host.RemoveCache(params::cachekey::CardParameter);
    // The prompt has to be announced before the call, because the box appears while the failing
    // read is handled.
    prompt.Expect(testsupport::PromptKind::SystemBox);
    EXPECT_FALSE(IsEnableCardPayDiscount(1));
    EXPECT_EQ(log.Count("ERROR", "IsEnableCardPayDiscount Error："), 1);
}

TEST_F(MemberPredicatesTest, CouponsTakeAwayMemberPricesByTheConsumeDiscountType)
{
    auto types = std::make_unique<model::TCardTypeArray>();
    model::TCardType *type = types->Add();
    type->CardTypeCode = 3;
    type->UsedTicketNoDiscount = true;
    PutList(params::cachekey::CardTypes, std::move(types));
    PutCardParameter(false, "储值卡类型");
    EXPECT_TRUE(IsCardTypeUsedTicketNoDiscount(3));
    // Type 4 is not in the list, which counts as no.
    EXPECT_FALSE(IsCardTypeUsedTicketNoDiscount(4));
    EXPECT_TRUE(IsUsedTicketNoDiscount(3, 0));

    model::TPosOrder order;
    order.OrderCardType = 3;
    // 0.01 is still treated as no coupon; 5 is clearly above that limit.
    order.OrderCouponTotalMoney = 0.01;
    EXPECT_FALSE(IsMemberPriceExcluded(order));
    order.OrderCouponTotalMoney = 5;
    EXPECT_TRUE(IsMemberPriceExcluded(order));

    // The card type keeps its flag and the order its coupon of 5, yet both answers turn false: the
    // flag counts only under the matching discount type.
    PutCardParameter(false, "其他");
    EXPECT_FALSE(IsUsedTicketNoDiscount(3, 0));
    EXPECT_FALSE(IsMemberPriceExcluded(order));
}

} // namespace
} // namespace calc::testing
