// Member prices of an item and on the lines of an order; the card-payment discount of both
// generations; the change wallet.
#include "PromotionFixture.h"
#include "calc/members/CardPayDiscount.h"
#include "calc/members/CoinWallet.h"
#include "calc/members/MemberPrices.h"
#include "BenchPromotionLists.h"
#include "calc/LineMoney.h"
#include "model/CustomerDefaults.h"
#include "core/TDateTime.h"

#include <gtest/gtest.h>

#include <functional>

namespace calc::testing {
namespace {

// Checks what a member pays for an item and for the lines of an order, and which part of an amount
// goes to the change wallet. Reset builds a baseline of items, card types, levels and parameters
// and puts it into the cache that the pricing functions read. A test then edits the fixture's own
// lists and calls the matching Put helper, without which the edit does not reach the cache. The
// card-payment tests derive from this fixture and replace its card type with one of their own.
class MemberPricesTest : public PromotionTest
{
protected:
    MemberPricesTest() { Reset(); }

    // Item 1: regular 10, level-2 price 7, level-3 price 8, taking discounts; card type 5 prices
    // at level 3 with rate 0.9; VIP level 3 the same; no special price; the card rule.
    void Reset()
    {
        // Everything a case may have changed is rebuilt from here on, so cases can run in a row
        // without one leaking into the next.
        items.Clear();
        model::TPosItem &item = PricedItem(1, 10);
        item.ItemLevel2Price = 7;
        item.ItemLevel3Price = 8;
        PricedItem(2, 5);
        PutCatalogue();
        cardTypes.Clear();
        model::TCardType &type = CardType(5);
        type.ConsumePriceLevel = 3;
        type.ConsumeDiscount = 0.9;
        PutCardTypes();
        levels = std::make_unique<model::TVipLevelOfflineArray>();
        model::TVipLevelOffline *level = levels->Add();
        level->VipLevelOfflineId = 3;
        level->PriceLevel = 3;
        level->DiscountType = "折扣价";
        level->PriceDiscount = 0.9;
        PutLevels();
        specials.Clear();
        PutSpecials();
        // This type takes the price level from the card type; "身份等级" takes it from the member's
        // level instead.
        Card("储值卡类型");
        // A fresh customer also drops a birthday set by an earlier case.
        member = model::NewCustomerDTO();
        member->CustomerId = 41;
        member->Level = 3;
        cardUser.CardUserNum = 77;
        cardUser.CardUserCardType = 5;
    }
    // The cache gets a copy, so levels stays with the fixture and can be edited and put again.
    void PutLevels() { PutList(params::cachekey::VipLevelOffices, Copy(*levels)); }
    // Replaces the whole list with one new row and puts it before returning. A field set through
    // the returned reference therefore needs another PutCard, and the reference is dead after the
    // next call of Card.
    model::TCardParameter &Card(const std::string &type)
    {
        cardParams = std::make_unique<model::TCardParameterArray>();
        model::TCardParameter *p = cardParams->Add();
        p->CardConsumeDiscountType = type;
        PutCard();
        return *p;
    }
    void PutCard() { PutList(params::cachekey::CardParameter, Copy(*cardParams)); }
    // The list is already put when this returns, so a caller that adds more to the promotion, such
    // as a card type, must call PutSpecials again.
    model::TPolicyPromotion &MemberSpecial(const std::string &no, int itemNum, double price)
    {
        model::TPolicyPromotion &p = SpecialPrice(no);
        p.PolicyPromotionCardOnly = true;
        Detail(p, itemNum, price);
        PutSpecials();
        return p;
    }
    // Starts the line at the item's regular price and recalculates it, so its money is right
    // before the tested call: item 1 with amount 2 gives 20.
    model::TPosOrderDetail &ItemLineOf(model::TPosOrder &order, int itemNum, double amount)
    {
        model::TPosOrderDetail &line = ItemLine(order, Cached(itemNum), Cached(itemNum).ItemRegularPrice, amount);
        RecalcPosOrderDetail(line, true);
        return line;
    }
    // Goes by the current position. CalcOrderPayDiscount reorders the lines, so after it an index
    // need not mean the line added at that place.
    static model::TPosOrderDetail &At(model::TPosOrder &order, int i)
    {
        return *order.GetPosOrderDetailArray()->GetItems(i);
    }

    std::unique_ptr<model::TVipLevelOfflineArray> levels;
    std::unique_ptr<model::TCardParameterArray> cardParams;
    std::unique_ptr<params::TCustomerDTO> member;
    model::TCardUser cardUser;
};

TEST_F(MemberPricesTest, MemberPriceOfAnItem)
{
    struct Case
    {
        // Name is printed with a failed check, as all cases share one loop. WithCardUser false
        // passes a null card user.
        const char *Name;
        std::function<void()> Setup;
        bool WithCardUser;
        double Expected;
    };
    const std::vector<Case> cases = {
        {"level 3 and rate 0.9: the lower of 8 and 7.20", [] {}, true, 7.20},
        {"an item not taking discounts keeps the level price", [&] {
             // Without discounts the rate 0.9 is left out, so the level-3 price 8 stands instead
             // of 8 × 0.9 = 7.20.
             items[0]->ItemDiscounted = false;
             PutCatalogue();
         }, true, 8.00},
        {"raised to the minimum price", [&] {
             // 7.20 would fall below this minimum.
             items[0]->ItemMinPrice = 7.5;
             PutCatalogue();
         }, true, 7.50},
        {"the member special price", [&] { MemberSpecial("MS", 1, 6); }, true, 6.00},
        {"by the member's level", [&] { Card("身份等级"); }, false, 7.20},
        {"by the member's level, a card user's level not asked", [&] {
             // The card type would still give 7.20 through level 3. The expected 7.00 is level 2
             // at rate 1, which proves that the member's level is used even with a card user
             // present.
             Card("身份等级");
             levels->GetItems(0)->PriceLevel = 2;
             levels->GetItems(0)->PriceDiscount = 1;
             PutLevels();
         }, true, 7.00},
        {"the birthday level of the card type", [&] {
             // Level 2 costs 7, and 7 × 0.9 = 6.30. Only month and day of the birth date have to
             // match today, not the year.
             cardTypes.GetItems(0)->BirthDiscountLevel = 2;
             cardTypes.GetItems(0)->BirthDayDiscount = 0.9;
             PutCardTypes();
             member->Birth = core::EncodeDate(1990, 3, 2);
         }, true, 6.30},
        {"no birthday price on another day", [&] {
             // One day off is enough to fall back to the ordinary 7.20.
             cardTypes.GetItems(0)->BirthDiscountLevel = 2;
             PutCardTypes();
             member->Birth = core::EncodeDate(1990, 3, 3);
         }, true, 7.20},
        {"no member data for the card rule", [] {}, false, 10.00},
        {"lowered to the maximum price", [&] {
             // The limit works downwards as well: 7.20 is cut to 6.80.
             items[0]->ItemMaxPrice = 6.8;
             PutCatalogue();
         }, true, 6.80},
    };
    for (const Case &c : cases) {
        // Must come before Setup, which edits the baseline and would otherwise be overwritten.
        Reset();
        c.Setup();
        model::TPosOrderDetail line;
        // Higher than every expected price, so this starting value cannot be mistaken for a
        // result.
        line.OrderDetailMemberPrice = 100;
        const double price =
            CalcMemberPrice(Cached(1), c.WithCardUser ? &cardUser : nullptr, false, member.get(), true, 0, &line);
        EXPECT_NEAR(price, c.Expected, 1e-9) << c.Name;
    }
}

TEST_F(MemberPricesTest, RegularPriceZeroKeepsTheLinePrice)
{
    // The level prices 7 and 8 are still set, but with a regular price of zero they are not used:
    // the line's 4 comes back and a warning is logged.
    items[0]->ItemRegularPrice = 0;
    PutCatalogue();
    model::TPosOrderDetail line;
    line.ItemNum = 1;
    line.OrderDetailPrice = 4;
    EXPECT_DOUBLE_EQ(CalcMemberPrice(Cached(1), &cardUser, true, member.get(), true, 0, &line), 4);
    EXPECT_EQ(log.Count("WARN", "商品[1]零售价为0"), 1);
}

TEST_F(MemberPricesTest, MemberPricesOnTheLinesOfAnOrder)
{
    // Item 2 costs 5 regularly, so the special price of 3 is the better one.
    MemberSpecial("MS", 2, 3);
    model::TPosOrder order;
    ItemLineOf(order, 1, 2);                         // 7.20 by level and rate
    ItemLineOf(order, 2, 1);                         // 3.00, the member special price
    model::TPosOrderDetail &byHand = ItemLineOf(order, 1, 1);
    byHand.OrderDetailManualChanged = true;
    model::TPosOrderDetail &cheaper = ItemLineOf(order, 1, 1);
    // Below the 7.20 that the member price would give, so the line has to keep both its price and
    // its discount flag.
    cheaper.OrderDetailPrice = 5;
    cheaper.OrderDetailPolicyDiscountFlag = true;
    // ItemLineOf worked out the money at price 10; the new price needs its own recalculation.
    RecalcPosOrderDetail(cheaper, true);

    ApplyMemberPrices(order, &cardUser, member.get());

    EXPECT_NEAR(At(order, 0).OrderDetailPrice, 7.20, 1e-9);
    EXPECT_NEAR(At(order, 0).OrderDetailMoney, 14.40, 1e-9);
    EXPECT_FALSE(At(order, 0).OrderDetailPolicyPromotionFlag);
    EXPECT_NEAR(At(order, 1).OrderDetailPrice, 3.00, 1e-9);
    EXPECT_TRUE(At(order, 1).OrderDetailPolicyPromotionFlag);
    EXPECT_EQ(At(order, 1).OrderDetailPolicyFid, "MS");
    EXPECT_DOUBLE_EQ(At(order, 2).OrderDetailPrice, 10) << "changed by hand";
    EXPECT_DOUBLE_EQ(At(order, 3).OrderDetailPrice, 5) << "already cheaper";
    EXPECT_TRUE(At(order, 3).OrderDetailPolicyDiscountFlag) << "its flags kept";
    // Lines that keep their price still count in the total: 14.40 + 3 + 10 + 5 = 32.40.
    EXPECT_NEAR(order.OrderPaymentMoney, 14.40 + 3 + 10 + 5, 1e-9);

    // Promotions off for the order: the member price without the special-price mark.
    model::TPosOrder off;
    // The price still drops to 3, but the line must not name the promotion it came from.
    off.CancleNoPolcy = true;
    ItemLineOf(off, 2, 1);
    ApplyMemberPrices(off, &cardUser, member.get());
    EXPECT_NEAR(At(off, 0).OrderDetailPrice, 3.00, 1e-9);
    EXPECT_FALSE(At(off, 0).OrderDetailPolicyPromotionFlag);
    EXPECT_TRUE(At(off, 0).OrderDetailPolicyFid.empty());
}

TEST_F(MemberPricesTest, UsedCouponKeepsEveryLineButRecalculates)
{
    model::TPosOrder order;
    ItemLineOf(order, 1, 2);
    order.UsedTicketNoDiscount = true;
    // Wrong on purpose of the check: only a recalculation can bring it back to 2 × 10 = 20.
    order.OrderPaymentMoney = 0;
    ApplyMemberPrices(order, &cardUser, member.get());
    EXPECT_DOUBLE_EQ(At(order, 0).OrderDetailPrice, 10);
    EXPECT_NEAR(order.OrderPaymentMoney, 20, 1e-9) << "the totals recalculated";

    // A return order passes its returned lines over.
    model::TPosOrder refund;
    refund.OrderOriPayment = "P1";
    model::TPosOrderDetail &returned = ItemLineOf(refund, 1, -1);
    // Without the return state on a return order, item 1 would be a candidate for 7.20.
    returned.SetOrderDetailState(model::MakeState(linestate::kReturn, ""));
    ApplyMemberPrices(refund, &cardUser, member.get());
    EXPECT_DOUBLE_EQ(At(refund, 0).OrderDetailPrice, 10);
}

// --- card-payment discount ------------------------------------------------------------------

class CardPayDiscountTest : public MemberPricesTest
{
protected:
    // Runs after the base constructor, so Reset's items 1 and 2 remain while card type 5 gives way
    // to type 6. Both cardUser and order have to name type 6, or they would point to a card type
    // no longer in the list. Price level 1 is the regular price, so the rate alone makes the
    // difference.
    CardPayDiscountTest()
    {
        // Item 3: regular 10 at rate 0.9 (card price 9); item 4: regular 5 at rate 0.9.
        PricedItem(3, 10);
        PricedItem(4, 5);
        cardTypes.Clear();
        model::TCardType &type = CardType(6);
        type.ConsumePriceLevel = 1;
        type.ConsumeDiscount = 0.9;
        PutCardTypes();
        cardUser.CardUserCardType = 6;
        order.OrderCardType = 6;
    }
    model::TPosOrderDetail &PayLine(int itemNum, double amount)
    {
        return ItemLineOf(order, itemNum, amount);
    }
    model::TPosOrder order;
};

TEST_F(CardPayDiscountTest, PayDiscountsOfTheLinesInPayDiscountOrder)
{
    PayLine(4, 10);                              // money 50, card price 4.50
    PayLine(3, 10);                              // money 100, card price 9
    model::TPosOrderDetail &byHand = PayLine(3, 1);
    byHand.OrderDetailManualChanged = true;
    // Fills each line's pay discount and sorts by it, largest first. Item 3 saves 10 × (10 − 9) =
    // 10 and moves ahead of item 4, which saves 10 × (5 − 4.50) = 5 although it was added first.
    // The line changed by hand gets 0 and ends up last.
    CalcOrderPayDiscount(order, cardUser);
    ASSERT_EQ(LineCount(order), 3);
    EXPECT_EQ(At(order, 0).ItemNum, 3) << "largest pay discount first";
    EXPECT_NEAR(At(order, 0).OrderDetailPayDiscount, 10.00, 1e-9);
    EXPECT_NEAR(At(order, 0).OrderDetailPayClientPrice, 9.00, 1e-9);
    EXPECT_NEAR(At(order, 0).PayDiscountRate, 0.9, 1e-9);
    EXPECT_NEAR(At(order, 1).OrderDetailPayDiscount, 5.00, 1e-9);
    EXPECT_TRUE(At(order, 2).OrderDetailManualChanged);
    EXPECT_DOUBLE_EQ(At(order, 2).OrderDetailPayDiscount, 0) << "changed by hand";

    // The member-price generation prices the same lines with the member price.
    model::TPosOrder second;
    ItemLineOf(second, 3, 10);
    // This order has no card type of its own; the type comes from the card user passed in.
    CalcOrderPayDiscountByMemberPrice(second, cardUser);
    EXPECT_NEAR(At(second, 0).OrderDetailPayDiscount, 10.00, 1e-9);
    EXPECT_NEAR(At(second, 0).OrderDetailPayClientPrice, 9.00, 1e-9);
}

TEST_F(CardPayDiscountTest, CardAmountCoversLinesLargestFirst)
{
    // The card amount is used up line by line, each covered line costing its net money. SecondRate
    // 1 means no partial discount on the second line, and SecondMemo tells whether the memo for a
    // partly covered line is expected.
    struct Case
    {
        const char *Name;
        double CardAmount;
        double SecondRate;
        const char *RoundTo;
        double FirstPrice, SecondMoney, OrderPayDiscount;
        bool SecondMemo;
    };
    // Lines: money 100 with pay discount 10 (net 90), money 50 with pay discount 5 (net 45).
    const std::vector<Case> cases = {
        {"only the first covered", 90, 1, "分", 9, 50, 10, false},
        {"the second partly at its rate", 130, 0.9, "分", 9, 45.56, 10, true},
        {"both covered", 135, 0.9, "分", 9, 45, 15, false},
        {"a yuan unit lets a short card amount cover", 134.5, 1, "元", 9, 45, 15, false},
        {"a fen unit does not", 134.5, 1, "分", 9, 50, 10, false},
    };
    for (const Case &c : cases) {
        model::TPosOrder o;
        o.OrderCardType = 6;
        // Set in every round, since the yuan unit of one case would otherwise stay for the next.
        Sale().RoundTo = c.RoundTo;
        model::TPosOrderDetail &a = ItemLineOf(o, 3, 10);
        model::TPosOrderDetail &b = ItemLineOf(o, 4, 10);
        // These fields are normally filled by CalcOrderPayDiscount. Setting them directly tests
        // the applying step alone and lets each case choose its rate.
        a.OrderDetailPayDiscount = 10;
        a.OrderDetailPayClientPrice = 9;
        b.OrderDetailPayDiscount = 5;
        b.OrderDetailPayClientPrice = 4.5;
        b.PayDiscountRate = c.SecondRate;
        // With 130, the first line takes 90 and leaves 40, less than the 45 the second needs. At
        // rate 0.9 those 40 pay for 40 / 0.9 = 44.44 of goods, saving 4.44, so the line costs 50 −
        // 4.44 = 45.56. With 134.5, 44.5 is left: in yuan that passes for 45, in fen it does not.
        ApplyPayDiscounts(o, cardUser, c.CardAmount);
        EXPECT_NEAR(At(o, 0).OrderDetailPrice, c.FirstPrice, 1e-9) << c.Name;
        EXPECT_NE(At(o, 0).OrderDetailMemo.find("[支付折扣10.00]"), std::string::npos) << c.Name;
        EXPECT_NEAR(At(o, 1).OrderDetailMoney, c.SecondMoney, 1e-9) << c.Name;
        // Counts fully covered lines only: 10, or 10 + 5 = 15. The 4.44 saved on a partly covered
        // line is not in it.
        EXPECT_NEAR(o.OrderPayDiscount, c.OrderPayDiscount, 1e-9) << c.Name;
        // Comparing two booleans also checks that the memo is absent in the cases without a
        // partial step.
        EXPECT_EQ(At(o, 1).OrderDetailMemo.find("[支付金额[40.00]抵扣商品金额44.44]") != std::string::npos,
                  c.SecondMemo)
            << c.Name;
        if (c.SecondMemo) {
            // 45.56 spread over the amount of 10.
            EXPECT_NEAR(At(o, 1).OrderDetailPrice, 4.556, 1e-9) << c.Name;
            EXPECT_NEAR(At(o, 1).OrderDetailDiscount, 4.44, 1e-9) << c.Name;
        }
    }
}

TEST_F(CardPayDiscountTest, SumOfTheApplicablePayDiscount)
{
    model::TPosOrderDetail &a = PayLine(3, 10);
    model::TPosOrderDetail &b = PayLine(4, 10);
    a.OrderDetailPayDiscount = 10;
    b.OrderDetailPayDiscount = 5;
    // 90 is exactly the first line's net money, 100 − 10, and leaves nothing for the second.
    EXPECT_NEAR(SumApplicablePayDiscount(order, 90), 10, 1e-9);
    EXPECT_NEAR(SumApplicablePayDiscount(order, 135), 15, 1e-9);
    // 90 by card and 45 by coupon make 135, the net money of both lines. Card type 6 does not give
    // up member prices for coupons here, so the coupon helps rather than cancels.
    order.OrderCouponTotalMoney = 45;
    EXPECT_NEAR(SumApplicablePayDiscount(order, 90), 15, 1e-9) << "coupons count with the card amount";
}

TEST_F(CardPayDiscountTest, NotApplicableWhenCouponsCancelMemberPrices)
{
    // Works together with the discount type "储值卡类型" set by Reset and a coupon on the order.
    cardTypes.GetItems(0)->UsedTicketNoDiscount = true;
    PutCardTypes();
    PayLine(3, 10);
    order.OrderCouponTotalMoney = 5;
    // A leftover from an earlier calculation, which must be cleared to 0 and not just left alone.
    order.OrderPayDiscount = 3;
    CalcOrderPayDiscount(order, cardUser);
    EXPECT_DOUBLE_EQ(order.OrderPayDiscount, 0);
    EXPECT_DOUBLE_EQ(At(order, 0).OrderDetailPayDiscount, 0);
    // Put back by hand so that the next two calls have a discount they could use. Their refusal
    // then comes from the coupon check and not from an empty field; 200 would easily cover the
    // line's 90.
    At(order, 0).OrderDetailPayDiscount = 10;
    At(order, 0).OrderDetailPayClientPrice = 9;
    EXPECT_DOUBLE_EQ(SumApplicablePayDiscount(order, 200), 0);
    ApplyPayDiscounts(order, cardUser, 200);
    EXPECT_DOUBLE_EQ(At(order, 0).OrderDetailPrice, 10) << "nothing changes";

    // The card type is still flagged, so the discount returns only because the coupon total is too
    // small to count.
    order.OrderCouponTotalMoney = 0.005;
    CalcOrderPayDiscount(order, cardUser);
    EXPECT_NEAR(At(order, 0).OrderDetailPayDiscount, 10, 1e-9) << "a coupon total of at most 0.01 does not count";
}

TEST_F(CardPayDiscountTest, MemberPriceGenerationPassesCountCardsAndHasNoPartialStep)
{
    model::TPosOrderDetail &a = PayLine(3, 10);
    model::TPosOrderDetail &b = PayLine(4, 10);
    model::TPosOrderDetail &count = PayLine(4, 1);
    // Its net 4.50 would fit into the 40 left after the first line, so the unchanged price is due
    // to the line type or to its place after an uncovered line, not to a lack of money.
    count.OrderDetailType = std::string(linetype::kCountCard);
    a.OrderDetailPayDiscount = 10;
    a.OrderDetailPayClientPrice = 9;
    b.OrderDetailPayDiscount = 5;
    b.OrderDetailPayClientPrice = 4.5;
    // The same 130 and rate 0.9 give 45.56 under ApplyPayDiscounts; here the rate has no effect
    // and the line stays at 50.
    b.PayDiscountRate = 0.9;
    count.OrderDetailPayDiscount = 0.5;
    count.OrderDetailPayClientPrice = 4.5;
    ApplyPayDiscountsByMemberPrice(order, cardUser, 130);
    EXPECT_NEAR(At(order, 0).OrderDetailPrice, 9, 1e-9);
    EXPECT_NEAR(At(order, 1).OrderDetailMoney, 50, 1e-9) << "not covered: kept whole";
    EXPECT_NEAR(At(order, 1).OrderDetailPayDiscount, 5, 1e-9);
    EXPECT_NEAR(At(order, 2).OrderDetailPrice, 5, 1e-9) << "a count-card line is passed over";
}

TEST_F(CardPayDiscountTest, CardSpecialPricesAndTheGenerationChoice)
{
    model::TPolicyPromotion &p = MemberSpecial("CS", 3, 8.5);
    AddCardType(p.GetCardTypeArray(), 6);
    // MemberSpecial put the list before the card type was added.
    PutSpecials();
    double rate = 0;
    std::string no;
    EXPECT_DOUBLE_EQ(GetCardPromotionPrice(Cached(3), 0, 6, rate, no, 77), 8.5);
    EXPECT_EQ(no, "CS");
    EXPECT_DOUBLE_EQ(rate, 1);
    // rate and no are results of the call, so reusing them shows that a miss also clears the "CS"
    // left by the hit.
    EXPECT_DOUBLE_EQ(GetCardPromotionPrice(Cached(3), 0, 7, rate, no, 77), 10) << "another card type";
    EXPECT_TRUE(no.empty());
    // Card user 0 stands for a customer without a card, who gets the regular price.
    EXPECT_DOUBLE_EQ(GetCardPromotionPrice(Cached(3), 0, 6, rate, no, 0), 10) << "members only";

    model::TPosOrderDetail &line = PayLine(3, 1);
    EXPECT_DOUBLE_EQ(CalcCardPayPrice(Cached(3), cardUser, line, rate, 0), 8.5);
    // The card type's rate 0.9 belongs to the price 9 and must not be reported with the fixed 8.5.
    EXPECT_DOUBLE_EQ(rate, 1) << "a fixed special price below the card price";
    EXPECT_TRUE(IsCardPriceFromPolicy(line, cardUser)) << "9 is dearer than 8.5";
    EXPECT_TRUE(IsMemberPriceFromPolicy(line, cardUser));

    tenants.Set(config::tenantlist::StoreDataPreload, {});
    tenants.Set(config::tenantlist::CardPayDiscount, {});
    EXPECT_FALSE(UseCardPriceGeneration());
    // Edits the row made by Reset and puts it again. The parameter alone is not enough; the tenant
    // list has to agree.
    cardParams->GetItems(0)->EnableNewPaymentDiscountRule = true;
    PutCard();
    EXPECT_FALSE(UseCardPriceGeneration()) << "not a card-payment-discount tenant";
    tenants.Set(config::tenantlist::CardPayDiscount, {"4020"});
    EXPECT_TRUE(UseCardPriceGeneration());
}

// Over the benchmarks' 500 special prices the index gives every item the card price the walk
// gives.
TEST_F(CardPayDiscountTest, CardSpecialPriceByIndexAnswersAsTheWalk)
{
    // Takes the place of the fixture's own special prices, under the same cache key.
    PutList(params::cachekey::PromotionSpecialPrices, benchlists::MakeSpecialPrices());
    // Together with items 1 to 4 this makes 80 items, priced from 2 to 14 and spread over the five
    // codes "00" to "04".
    for (int n = 5; n <= 80; ++n)
        PricedItem(n, 2 + n % 13, "0" + std::to_string(n % 5));
    int found = 0;
    // 80 items, with and without a card user, at two grades: 320 comparisons.
    for (int n = 1; n <= 80; ++n)
        for (int user : {0, 77})
            for (std::int64_t grade : {0, 1}) {
                double indexedRate = 0, walkedRate = 0;
                std::string indexedNo, walkedNo;
                // The flag picks the way the price is looked up, and both calls otherwise get the
                // same arguments. Each has its own rate and number, so neither can pass on the
                // other's result.
                calcSession.UseSpecialPriceIndex = true;
                const double indexed = GetCardPromotionPrice(Cached(n), grade, 2, indexedRate, indexedNo, user);
                calcSession.UseSpecialPriceIndex = false;
                const double walked = GetCardPromotionPrice(Cached(n), grade, 2, walkedRate, walkedNo, user);
                ASSERT_DOUBLE_EQ(indexed, walked) << n << "/" << user << "/" << grade;
                ASSERT_DOUBLE_EQ(indexedRate, walkedRate) << n << "/" << user << "/" << grade;
                ASSERT_EQ(indexedNo, walkedNo) << n << "/" << user << "/" << grade;
                // Two lookups that find nothing would agree as well, so hits are counted to give
                // the comparison meaning.
                found += !indexedNo.empty();
            }
    EXPECT_GT(found, 40) << "the cases find prices, not only miss them";
}

// --- change wallet --------------------------------------------------------------------------

TEST_F(MemberPricesTest, ChangeWalletPartsAndUnits)
{
    // Part is what remains of 7.30 after taking out whole units: 7.30 − 5 = 2.30, 7.30 − 14 × 0.5
    // = 0.30, and 7.30 itself under a unit of 10.
    struct Case
    {
        const char *Type;
        double Part;
        double Unit;
    };
    const std::vector<Case> cases = {
        {"小于5元", 2.30, 5},
        {"小于5角", 0.30, 0.5},
        {"小于10元", 7.30, 10},
        {"", 0.30, 1},
    };
    for (const Case &c : cases) {
        Card("").CardChangeType = c.Type;
        // Card has already put the row without the change type, so it must be put again.
        PutCard();
        EXPECT_DOUBLE_EQ(CalcCoinWalletMoney(7.30, prompt), c.Part) << c.Type;
        EXPECT_DOUBLE_EQ(GetCoinWalletUnit(prompt), c.Unit) << c.Type;
        // Less than a fen gives 0 for every unit, although the remainder would be the amount
        // itself.
        EXPECT_DOUBLE_EQ(CalcCoinWalletMoney(0.0009, prompt), 0) << c.Type;
    }
    Card("").CardChangeType = "小于5角";
    PutCard();
    // One whole unit of 0.50 comes out and 0.20 remains.
    EXPECT_DOUBLE_EQ(CalcCoinWalletMoney(0.70, prompt), 0.20);
}

} // namespace
} // namespace calc::testing
