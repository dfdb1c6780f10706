// Present promotions: the trigger line, the present lines a confirmation gives and replaces,
// the once-per-item prompt list, the limits, and the "买N赠1" presents of the order.
#include "OrderPromotionFixture.h"
#include "calc/promotions/Presents.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

using TPresentAnswer = ScriptedPresentChooser::TAnswer;

// Applies present promotions with scripted answers in place of the dialogs. An answer holds
// whether the choice was confirmed and pairs of detail number and quantity; the answers are used
// up in order, one for each time the chooser is asked. The present lines given for a trigger share
// its ticket uuid, and confirming again replaces them. The constructor prices items 1, 2 and 3 at
// 10, 3 and 8.
class PresentsTest : public OrderPromotionTest
{
protected:
    PresentsTest()
    {
        PricedItem(1, 10);
        PricedItem(2, 3);
        PricedItem(3, 8);
    }
    //! Buy one of item 1, get item 2 (detail 1) at the price.
    model::TPolicyPresent &BuyItemOne(double price = 0)
    {
        model::TPolicyPresent &p = Present("P1", "");
        p.ItemNum = 1;
        p.PolicyPresentSaleAmount = 1;
        PresentItem(p, 2, price);
        PutAll();
        return p;
    }
    // The pointers lead into the order's own lines, so the list is fetched again after each
    // application instead of being kept.
    static std::vector<const model::TPosOrderDetail *> PresentLines(const model::TPosOrder &order)
    {
        std::vector<const model::TPosOrderDetail *> lines;
        for (int i = 0; i < LineCount(order); ++i)
            if (const auto *line = order.PeekPosOrderDetailArray()->GetItems(i); line->OrderDetailPolicyPresentFlag)
                lines.push_back(line);
        return lines;
    }
};

TEST_F(PresentsTest, ASecondConfirmationReplacesThePresentsOfItsTrigger)
{
    BuyItemOne();
    model::TPosOrder order;
    Sold(order, 3, 8, 1);
    Sold(order, 1, 10, 2);
    model::TPosOrderDetail &special = Sold(order, 1, 9, 1);
    special.OrderDetailPolicyPromotionFlag = true;
    Total(order);
    const int trigger = FindPresentTriggerLine(order, Cached(1), nullptr);
    EXPECT_EQ(trigger, 1) << "the last line of the item without a promotion";
    EXPECT_EQ(FindPresentTriggerLine(order, Cached(3), nullptr), -1) << "no present of the item";

    // Both answers confirm detail 1, first with 1 unit and then with 2, so the amount shows which
    // confirmation the remaining line comes from.
    presents->Answers = {{true, {{1, 1}}}, {true, {{1, 2}}}};
    ASSERT_TRUE(ApplyPresentPromotion(order, At(order, trigger), 0, trigger, false));
    // The uuid is kept as a copy, to show later that the second confirmation leaves the trigger's
    // uuid unchanged.
    const std::string uuid = At(order, trigger).OrderDetailTicketUuid;
    EXPECT_EQ(uuid.size(), 32u);
    ASSERT_EQ(PresentLines(order).size(), 1u);
    EXPECT_EQ(PresentLines(order)[0]->OrderDetailTicketUuid, uuid);

    ASSERT_TRUE(ApplyPresentPromotion(order, At(order, trigger), 0, trigger, false));
    ASSERT_EQ(PresentLines(order).size(), 1u) << "replaced, not added";
    EXPECT_DOUBLE_EQ(PresentLines(order)[0]->OrderDetailAmount, 2);
    EXPECT_EQ(At(order, trigger).OrderDetailTicketUuid, uuid);
    EXPECT_NEAR(LinesMoney(order), order.OrderPaymentMoney, 0.0001);
}

TEST_F(PresentsTest, OncePerItemAnItemIsNotOfferedAgainUntilTheListIsCleared)
{
    BuyItemOne();
    model::TPosOrder order;
    Sold(order, 1, 10, 1);
    Total(order);
    // The first offer is declined, and that alone puts the item on the list. The second call must
    // return before asking, or it would use up the confirming answer meant for the call after the
    // clear.
    presents->Answers = {{false, {}}, {true, {{1, 1}}}};
    EXPECT_FALSE(ApplyPresentPromotion(order, At(order, 0), 0, 0, true));
    EXPECT_FALSE(ApplyPresentPromotion(order, At(order, 0), 0, 0, true));
    EXPECT_EQ(presents->Triggers.size(), 1u) << "not offered a second time";
    calcSession.PresentPrompts.Clear();
    EXPECT_TRUE(ApplyPresentPromotion(order, At(order, 0), 0, 0, true));
    EXPECT_EQ(presents->Triggers.size(), 2u);
}

TEST_F(PresentsTest, PresentLinesByPresentPriceAndTheLimitsOfAPresent)
{
    struct Case
    {
        const char *name;
        double price;
        bool closed;
        int state;
        double expected;
    } cases[] = {
        {"free", 0, false, linestate::kPresent, 3.0},
        {"at the present price", 1.5, false, linestate::kSale, 1.5},
        {"discounts closed for the item", 1.5, true, linestate::kSale, 3.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // BuyItemOne adds P1 on every pass, so without this the earlier P1 with its old price
        // would still be in the list.
        presentList.Clear();
        BuyItemOne(c.price);
        Sale().CloseAllowPosDiscountRule = c.closed ? 1 : 0;
        // Index 1 is item 2, the present itself and not the item bought; the catalogue is put
        // again so that the change takes effect.
        items[1]->ItemDiscounted = !c.closed;
        PutCatalogue();
        model::TPosOrder order;
        Sold(order, 1, 10, 1);
        Total(order);
        presents->Answers = {{true, {{1, 1}}}};
        ASSERT_TRUE(ApplyPresentPromotion(order, At(order, 0), 0, 0, false));
        ASSERT_EQ(PresentLines(order).size(), 1u);
        EXPECT_EQ(StateCode(*PresentLines(order)[0]), c.state);
        EXPECT_DOUBLE_EQ(PresentLines(order)[0]->OrderDetailPrice, c.expected);
    }

    model::TPolicyPresent &many = Present("P2", presenttype::kBuyOneGetN);
    BuyItem(many, 1);
    PresentItem(many, 2);
    // The limit is reached at equality: 4 units given leave room, 5 do not.
    many.PolicyPresentItemCount = 5;
    model::TPosOrder given;
    model::TPosOrderDetail &gift = Sold(given, 2, 3, 4);
    gift.OrderDetailPolicyPresentFlag = true;
    gift.OrderDetailPolicyFid = "P2";
    EXPECT_FALSE(IsPresentLimitReached(given, many, nullptr));
    gift.OrderDetailAmount = 5;
    EXPECT_TRUE(IsPresentLimitReached(given, many, nullptr)) << "reached after its item count";
}

TEST_F(PresentsTest, BuyNPresentsCarryTheirOwnUuidAndASecondConfirmationReplacesThem)
{
    model::TPolicyPresent &p = Present("P3", presenttype::kBuyNGetOne);
    // Units of both items count towards the same 3: two of item 1 and one of item 3 are enough
    // together.
    BuyItem(p, 1);
    BuyItem(p, 3);
    p.PolicyPresentSaleAmount = 3;
    PresentItem(p, 2);
    PutAll();
    model::TPosOrder order;
    Sold(order, 1, 10, 1);
    EXPECT_FALSE(ApplyBuyNPresentsOfOrder(order, false)) << "1 of 3";
    Sold(order, 1, 10, 1);
    // The last bought line gets a recognisable uuid, which shows that the presents do not take
    // over the uuid of a bought line.
    Sold(order, 3, 8, 1).OrderDetailTicketUuid = "LAST";
    Total(order);
    presents->Answers = {{true, {{1, 1}}}, {true, {{1, 2}}}};
    ASSERT_TRUE(ApplyBuyNPresentsOfOrder(order, false));
    ASSERT_EQ(PresentLines(order).size(), 1u);
    EXPECT_NE(PresentLines(order)[0]->OrderDetailTicketUuid, "LAST");
    EXPECT_EQ(PresentLines(order)[0]->OrderDetailTicketUuid.size(), 32u);

    ASSERT_TRUE(ApplyBuyNPresentsOfOrder(order, false));
    ASSERT_EQ(PresentLines(order).size(), 1u) << "the earlier presents replaced";
    EXPECT_DOUBLE_EQ(PresentLines(order)[0]->OrderDetailAmount, 2);
    // Three calls were made so far but only two asked: the one with 1 of 3 units returned before
    // reaching the chooser.
    EXPECT_EQ(presents->BuyNAsked, 2);
    EXPECT_FALSE(ApplyBuyNPresentsOfOrder(order, true)) << "members only: the present is open to all";
}

} // namespace
} // namespace calc::testing
