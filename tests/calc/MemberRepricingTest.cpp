// Pricing an order again once its member is known.
#include "PromotionFixture.h"
#include "calc/members/MemberRepricing.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

// Prices an order again for an identified member and checks the resulting line prices, policy ids,
// flags and savings. The fixture offers the same shopper in two forms, a member record of level 3
// and a card user of card type 5, and the card parameter decides which of them counts. Tests edit
// the fixture's items, card types and special prices, hand them over with the matching Put call,
// build an order from cached items and then call the pricing function.
class MemberRepricingTest : public PromotionTest
{
protected:
    MemberRepricingTest()
    {
        // Regular price 10, level-2 price 6 and level-3 price 9 all differ, so an expected value
        // shows which price was taken. The levels are set before PutCatalogue so that Cached(1)
        // carries them.
        model::TPosItem &item = PricedItem(1, 10);
        item.ItemLevel2Price = 6;
        item.ItemLevel3Price = 9;
        PutCatalogue();
        member.CustomerId = 1;
        member.Level = 3;
        cardUser.CardUserNum = 77;
        cardUser.CardUserCardType = 5;
    }
    // Item and starting price both come from the catalogue, so the item must be there before the
    // line is built. Item 1 starts at 10.
    model::TPosOrderDetail &ItemLineOf(model::TPosOrder &order, int itemNum, double amount)
    {
        return ItemLine(order, Cached(itemNum), Cached(itemNum).ItemRegularPrice, amount);
    }
    // A special price on item 1 for card holders only. The default billLimit of 0 sets no limit,
    // and the returned reference lets a test add a rate or a name before PutSpecials.
    model::TPolicyPromotion &MemberPrice(const std::string &no, double price, double billLimit = 0)
    {
        model::TPolicyPromotion &p = SpecialPrice(no);
        p.PolicyPromotionCardOnly = true;
        Detail(p, 1, price).PolicyPromotionDetailBillLimit = billLimit;
        return p;
    }

    params::TCustomerDTO member;
    model::TCardUser cardUser;
};

TEST_F(MemberRepricingTest, LevelPricesWithRatesAreBounded)
{
    model::TCardType &type = CardType(5);
    // Both pairs of level and rate get the same values, so differing results below come from how
    // each function calculates and not from the pair it reads.
    type.ConsumePriceLevel = 3;
    type.ConsumeDiscount = 0.9;
    type.PriceLerel = 3;
    type.Discount = 0.9;
    PutCardTypes();
    // 8.5 lies between 8.1 (9 x 0.9) and 9, so the minimum changes the first result below and
    // leaves the second alone.
    items[0]->ItemMinPrice = 8.5;
    PutCatalogue();
    const model::TPosItem &item = Cached(1);
    EXPECT_DOUBLE_EQ(CalcMemberLinePrice(item, 0, 2, nullptr, &cardUser), 8.5) << "9 x 0.9 raised to the minimum";
    EXPECT_DOUBLE_EQ(CalcCardUserPrice(item, 0, &cardUser), 9) << "the lower of 9 and 10 x 0.9";
    // Without a card user neither level nor rate applies, which leaves the regular price.
    EXPECT_DOUBLE_EQ(CalcCardUserPrice(item, 0, nullptr), 10);
    items[0]->ItemMaxPrice = 8.8;
    PutCatalogue();
    // The item is fetched again instead of using `item`, which was taken before the maximum of 8.8
    // was put into the catalogue.
    EXPECT_DOUBLE_EQ(CalcCardUserPrice(Cached(1), 0, &cardUser), 8.8) << "lowered to the maximum";

    PutCardParameter("储值卡类型");
    // With a card user, 9 x 0.9 = 8.1 is again raised to 8.5. The member record in the next check
    // counts for nothing under this rule, although its level is 3.
    EXPECT_DOUBLE_EQ(CalcMemberUserPrice(Cached(1), 0, nullptr, &cardUser), 8.5);
    EXPECT_DOUBLE_EQ(CalcMemberUserPrice(Cached(1), 0, &member, nullptr), 8.8)
        << "no card user under the card rule: the regular price, lowered to the maximum";

    model::TPosOrder order;
    model::TPosOrderDetail &line = ItemLineOf(order, 1, 2);
    // The saving is measured from this standard price, not from the regular price of the catalogue
    // item.
    line.OrderDetailStdPrice = 10;
    EXPECT_DOUBLE_EQ(CalcOrderMemberDiscount(order, 2, 5, "0"), 3.0) << "(10 - 8.5) x 2";
    EXPECT_EQ(line.OrderDetailMemberFlag, 1);
}

TEST_F(MemberRepricingTest, TheEstimatedSavingLeavesOutLinesPricedByHand)
{
    model::TCardType &type = CardType(5);
    type.ConsumePriceLevel = 3; // the level-3 price is 9.00
    PutCardTypes();
    model::TPosOrder order;
    model::TPosOrderDetail &saleLine = ItemLineOf(order, 1, 2);
    saleLine.OrderDetailStdPrice = 10;
    // Both lines have the same item and standard price, so only the manual mark separates them. If
    // this line counted too, the estimate would be 2 + 3 = 5. The reference to the first line
    // stays usable after the second is added.
    model::TPosOrderDetail &byHand = ItemLineOf(order, 1, 3);
    byHand.OrderDetailStdPrice = 10;
    byHand.OrderDetailManualChanged = true;
    EXPECT_DOUBLE_EQ(EstimateMemberDiscount(order, 2, 5, "0"), 2.0) << "(10 - 9) x 2";
    EXPECT_EQ(saleLine.OrderDetailMemberFlag, 1);
    // The saving is stored on the line as well as returned in the total, so both have to agree.
    EXPECT_DOUBLE_EQ(saleLine.OrderDetailMemberDiscount, 2.0);
    EXPECT_EQ(byHand.OrderDetailMemberFlag, 0);
}

TEST_F(MemberRepricingTest, MemberSpecialPricesAtIdentification)
{
    PutCardParameter("身份等级", true);
    // A limit of 2 units on a line of 5 forces a split: 2 units at 7 and 3 at the old price of 10.
    MemberPrice("BL", 7, 2);
    PutSpecials();
    model::TPosOrder order;
    ItemLineOf(order, 1, 5);
    ApplyMemberPricesAtIdentification(order, &member, nullptr);
    // An assertion that stops the test, because the references below index both lines.
    ASSERT_EQ(LineCount(order), 2);
    const model::TPosOrderDetail &kept = *order.GetPosOrderDetailArray()->GetItems(0);
    const model::TPosOrderDetail &rest = *order.GetPosOrderDetailArray()->GetItems(1);
    EXPECT_DOUBLE_EQ(kept.OrderDetailAmount, 2);
    EXPECT_DOUBLE_EQ(kept.OrderDetailPrice, 7);
    EXPECT_TRUE(kept.OrderDetailPolicyPromotionFlag);
    EXPECT_EQ(kept.OrderDetailPolicyFid, "BL");
    EXPECT_DOUBLE_EQ(rest.OrderDetailAmount, 3) << "a copy of the rest at the previous price";
    EXPECT_DOUBLE_EQ(rest.OrderDetailPrice, 10);
    EXPECT_FALSE(rest.OrderDetailPolicyPromotionFlag);
    // The split-off line is a copy but does not keep a line number of its own; it carries 0.
    EXPECT_EQ(rest.OrderDetailNum, 0);
    // The 3 at the end of the log text equals the units left over the limit.
    EXPECT_EQ(log.Count("INFO", "1-1-Remind:3"), 1);
}

TEST_F(MemberRepricingTest, ABillLimitCountsTheLinesGradeOnly)
{
    PutCardParameter("身份等级", true);
    model::TPosItem &graded = PricedItem(3, 10);
    AddGrade(graded, 31, "G31");
    AddGrade(graded, 32, "G32");
    PutCatalogue();
    model::TPolicyPromotion &p = SpecialPrice("GL");
    p.PolicyPromotionCardOnly = true;
    // The special price of 7 and its limit of 2 belong to grade 31 of item 3 alone.
    Detail(p, 3, 7, 31).PolicyPromotionDetailBillLimit = 2;
    PutSpecials();
    model::TPosOrder order;
    // This line comes first on purpose: a count by item alone would reach 3 + 2 = 5 units and use
    // up the limit before the grade-31 line. Counted by grade, that line has exactly 2 of 2.
    ItemLineOf(order, 3, 3).ItemGradeNum = 32; // another grade, not under the limit
    ItemLineOf(order, 3, 2).ItemGradeNum = 31;
    ApplyMemberPricesAtIdentification(order, &member, nullptr);
    ASSERT_EQ(LineCount(order), 2) << "nothing cut off";
    const model::TPosOrderDetail &other = *order.GetPosOrderDetailArray()->GetItems(0);
    const model::TPosOrderDetail &limited = *order.GetPosOrderDetailArray()->GetItems(1);
    EXPECT_DOUBLE_EQ(limited.OrderDetailAmount, 2);
    EXPECT_DOUBLE_EQ(limited.OrderDetailPrice, 7) << "both units of its own grade at the special price";
    EXPECT_EQ(limited.OrderDetailPolicyFid, "GL");
    EXPECT_DOUBLE_EQ(other.OrderDetailAmount, 3);
    EXPECT_DOUBLE_EQ(other.OrderDetailPrice, 10);
}

TEST_F(MemberRepricingTest, UnitsABillLimitCutsOffStayOnTheOrder)
{
    // Two bill-limited member prices meet an item that takes no discounts; the first prices by
    // a rate and so cannot price it.
    PutCardParameter("身份等级", true);
    items[0]->ItemDiscounted = false;
    PutCatalogue();
    // With a price of 0 and a rate of 0.8 this offer depends on a discount the item refuses. Its
    // limit of 2 differs from the 3 of the next offer, so the amounts show which limit made the
    // split.
    MemberPrice("RATE", 0, 2).PolicyPromotionDiscount = 0.8;
    MemberPrice("FIX", 7, 3);
    PutSpecials();
    model::TPosOrder order;
    ItemLineOf(order, 1, 5);
    ApplyMemberPricesAtIdentification(order, &member, nullptr);
    ASSERT_EQ(LineCount(order), 2);
    const model::TPosOrderDetail &kept = *order.GetPosOrderDetailArray()->GetItems(0);
    const model::TPosOrderDetail &rest = *order.GetPosOrderDetailArray()->GetItems(1);
    // If the limit of the failed offer had already shortened the line, only 2 units would be left
    // here. Kept and rest must add up to the 5 units sold.
    EXPECT_DOUBLE_EQ(kept.OrderDetailAmount, 3) << "the second limit splits all five units";
    EXPECT_DOUBLE_EQ(kept.OrderDetailPrice, 7);
    EXPECT_EQ(kept.OrderDetailPolicyFid, "FIX");
    EXPECT_DOUBLE_EQ(rest.OrderDetailAmount, 2);
    EXPECT_DOUBLE_EQ(rest.OrderDetailPrice, 10) << "the rest at the normal price";
    EXPECT_FALSE(rest.OrderDetailPolicyPromotionFlag);
}

TEST_F(MemberRepricingTest, DetailMemberPricesStockMarkAndCouponsThatCancelMemberPrices)
{
    PutCardParameter("身份等级");
    model::TPolicyPromotion &p = MemberPrice("MP", 7);
    p.PolicyPromotionMemberPrice = true;
    p.PolicyPromotionTicketShowName = true;
    p.PolicyPromotionName = "会员日特价";
    // The detail now holds two prices, 7 as special price and 6 as member price, and the member's
    // level selects between them.
    p.PeekPolicyPromotionDetailArray()->GetItems(0)->PolicyPromotionDetailMemberPrice = 6;
    PutSpecials();
    const struct
    {
        std::int64_t level;
        const char *aiInfo;
        double price;
        const char *aiAfter;
    } cases[] = {
        {3, "", 6, "会员日特价"},         // the detail's member price
        {-1, "", 7, "会员日特价"},        // level -1: the detail's special price
        {3, "Inventory", 6, "Inventory"}, // the stock mark is never overwritten
    };
    for (const auto &c : cases) {
        member.Level = c.level;
        model::TPosOrder order;
        model::TPosOrderDetail &line = ItemLineOf(order, 1, 1);
        line.OrderDetailAiInfo = c.aiInfo;
        // Starts at -1 so that the 0 expected below proves the function wrote the value.
        double excess = -1;
        ASSERT_TRUE(ApplyMemberSpecialPrice(order, &member, nullptr, line, excess)) << c.level;
        EXPECT_DOUBLE_EQ(line.OrderDetailPrice, c.price) << c.level;
        // The promotion's name goes into this field only when it was empty; a mark already there
        // stays.
        EXPECT_EQ(line.OrderDetailAiInfo, c.aiAfter);
        EXPECT_DOUBLE_EQ(excess, 0);
    }

    // Under the card rule a card type that drops member prices once coupons are used.
    PutCardParameter("储值卡类型");
    model::TCardType &type = CardType(5);
    // Level 2 gives 6, below the special price of 7, so the member price wins unless coupons
    // cancel it.
    type.ConsumePriceLevel = 2;
    type.UsedTicketNoDiscount = true;
    PutCardTypes();
    specials.Clear();
    MemberPrice("CP", 7);
    PutSpecials();
    // An amount as small as 0.02 is enough to drop the member price; with 0 it stays in the
    // comparison.
    for (const double coupons : {0.02, 0.0}) {
        model::TPosOrder order;
        // The order carries the same card type as the card user, whose rule on coupons is being
        // tested.
        order.OrderCardType = 5;
        order.OrderCouponTotalMoney = coupons;
        ItemLineOf(order, 1, 1);
        ApplyMemberPricesAtIdentification(order, nullptr, &cardUser);
        const model::TPosOrderDetail &line = *order.GetPosOrderDetailArray()->GetItems(0);
        if (coupons > 0) {
            EXPECT_DOUBLE_EQ(line.OrderDetailPrice, 7) << "the member special price, no member price";
            EXPECT_TRUE(line.OrderDetailPolicyPromotionFlag);
        } else {
            EXPECT_DOUBLE_EQ(line.OrderDetailPrice, 6) << "the lower member price";
            EXPECT_FALSE(line.OrderDetailPolicyPromotionFlag);
            EXPECT_EQ(line.OrderDetailPolicyFid, "");
        }
    }
}

TEST_F(MemberRepricingTest, RepriceMarksTheMemberSpecialPrice)
{
    PutCardParameter("身份等级");
    MemberPrice("MS", 8);
    PutSpecials();
    // Item 2 has no special price, so its line must pass through the repricing untouched.
    PricedItem(2, 4);
    model::TPosOrder order;
    model::TPosOrderDetail &first = ItemLineOf(order, 1, 1);
    model::TPosOrderDetail &second = ItemLineOf(order, 2, 1);
    second.OrderDetailPolicyPromotionQuantityFlag = true;
    // The member record is the third argument here, but the second in
    // ApplyMemberPricesAtIdentification. With nullptr in the other place, the order is easy to mix
    // up.
    RepriceOrderForMember(order, nullptr, &member);
    EXPECT_DOUBLE_EQ(first.OrderDetailPrice, 8);
    EXPECT_TRUE(first.OrderDetailPolicyPromotionFlag);
    EXPECT_EQ(first.OrderDetailPolicyFid, "MS");
    EXPECT_DOUBLE_EQ(second.OrderDetailPrice, 4);
    EXPECT_TRUE(second.OrderDetailPolicyPromotionQuantityFlag) << "a line not repriced keeps its flags";

    order.CancleNoPolcy = true;
    // The first call left the line at 8 and flagged. Both are set back, or the check below would
    // only see the earlier result.
    first.OrderDetailPrice = 10;
    first.OrderDetailPolicyPromotionFlag = false;
    RepriceOrderForMember(order, nullptr, &member);
    EXPECT_DOUBLE_EQ(first.OrderDetailPrice, 10) << "promotions off: no special price";
}

TEST_F(MemberRepricingTest, MemberForDiscountAndPresentMoney)
{
    const struct
    {
        const char *type;
        bool card;
        bool record;
        bool has;
    } cases[] = {{"身份等级", false, true, true},  {"身份等级", true, false, false},
                 {"储值卡类型", true, false, true}, {"储值卡类型", false, true, false},
                 {"", true, true, false}};
    // The identity rule needs a member record, the card rule needs a card, and with neither rule
    // named even both together do not count.
    for (const auto &c : cases) {
        PutCardParameter(c.type);
        EXPECT_EQ(HasMemberForDiscount(c.card, c.record ? &member : nullptr), c.has) << c.type;
    }

    Sale().EnablePresentMoneyPayRate = true;
    Sale().PresentMoneyPayRate = 0.1;
    model::TPosOrder order;
    order.OrderPaymentMoney = 100;
    Payment(order, "储值卡", 30).PaymentPresentMoney = 3;
    cardUser.GetCardBalance()->CardBalancePresentMoney = 20;
    // The 10 expected for the deposit below agrees with this 30 less the present part of 20, and
    // it stays under the 50 asked for.
    cardUser.GetCardBalance()->CardBalanceMoney = 30;
    EXPECT_DOUBLE_EQ(CalcPresentMoneyPayable(order, cardUser), 7) << "10 % of 100 less the 3 paid";
    EXPECT_DOUBLE_EQ(CalcDepositMoneyPayable(order, cardUser, 50), 10) << "the deposit part of the balance";
    order.OrderCardMaxPresentMoney = 4;
    // The order's maximum of 4 now binds before the 10 % share: 4 less the 3 already paid leaves
    // 1.
    EXPECT_DOUBLE_EQ(CalcPresentMoneyPayable(order, cardUser), 1);
    Sale().EnablePresentMoneyPayRate = false;
    EXPECT_DOUBLE_EQ(CalcPresentMoneyPayable(order, cardUser), 0);
    // The switch turns off both amounts, the deposit part included, although balance and rate are
    // unchanged.
    EXPECT_DOUBLE_EQ(CalcDepositMoneyPayable(order, cardUser, 50), 0);
}

} // namespace
} // namespace calc::testing
