// Entry prices for the order's client and member (one case table), and the entry-time special
// prices: a dearer special price passes to the next promotion, a members-only whole-store
// promotion with a member limit needs a member while a detail keeps its bill limit, and an
// order that cancels promotions gets entry prices only.
#include "SaleFixture.h"

#include "model/CustomerDefaults.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace sale::testing {
namespace {

class EntryPricingTest : public SaleTest
{
protected:
    EntryPricingTest()
    {
        model::TPosItem &item = FreeItem(1, 10);
        item.ItemLevel2Price = 9;
        item.ItemLevel3Price = 8;
        item.ItemLevel4Price = 7.5;
        PutCatalogue();
        cardTypes.Clear();
        model::TCardType &level1 = CardType(1);
        level1.ConsumePriceLevel = 1;
        level1.ConsumeDiscount = 0.95;
        model::TCardType &level3 = CardType(3);
        level3.ConsumePriceLevel = 3;
        level3.ConsumeDiscount = 0.9;
        level3.BirthDiscountLevel = 4;
        PutCardTypes();
    }
    void Client(int level, double discount)
    {
        auto client = std::make_unique<model::TPosClient>();
        client->ClientFid = "C1";
        client->ClientPriceLevel = level;
        client->ClientUsualDiscount = discount;
        Model().CurrentOrder().SetPosClient(std::move(client));
        Model().CurrentOrder().ClientFid = "C1";
    }
    void Card(int type, bool birthday)
    {
        PutCardParameter("储值卡类型");
        Model().CardUser = std::make_unique<model::TCardUser>();
        Model().CardUser->CardUserNum = 77;
        Model().CardUser->CardUserCardType = type;
        Model().Customer = model::NewCustomerDTO();
        Model().Customer->CustomerId = 41;
        if (birthday) {
            Model().Customer->Birth = core::EncodeDate(1990, 3, 2);
            Model().CardUser->CardUserBirth = core::EncodeDate(1990, 3, 2);
        }
    }
};

TEST_F(EntryPricingTest, EntryPriceForClientAndMember)
{
    struct Case
    {
        const char *Name;
        std::function<void()> Setup;
        double Expected;
    };
    const std::vector<Case> cases = {
        {"no client, no member: the regular price", [] {}, 10.00},
        {"client at level 2 with a usual discount of 0.9", [&] { Client(2, 0.9); }, 8.10},
        {"card of level 1 with rate 0.95 on an item without discounts", [&] {
             items[0]->ItemDiscounted = false;
             PutCatalogue();
             Card(1, false);
         }, 10.00},
        {"card of level 1 with rate 0.95", [&] { Card(1, false); }, 9.50},
        {"birthday, card of level 3 at 0.9, birthday price 7.50", [&] { Card(3, true); }, 7.20},
        {"birthday, card of level 3 at 0.95, birthday price 7.50", [&] {
             cardTypes.GetItems(1)->ConsumeDiscount = 0.95;
             PutCardTypes();
             Card(3, true);
         }, 7.50},
        {"the minimum price bounds it", [&] {
             items[0]->ItemMinPrice = 9.8;
             PutCatalogue();
             Client(2, 0.9);
         }, 9.80},
        {"a coupon that takes member prices away", [&] {
             Card(3, false);
             Model().CurrentOrder().UsedTicketNoDiscount = true;
         }, 10.00},
    };
    for (const Case &c : cases) {
        Model().ReplaceCurrentOrder(nullptr);
        Model().CardUser.reset();
        Model().Customer.reset();
        items[0]->ItemDiscounted = true;
        items[0]->ItemMinPrice = 0;
        PutCatalogue();
        cardTypes.GetItems(1)->ConsumeDiscount = 0.9;
        PutCardTypes();
        PutCardParameter("");
        Model().CurrentOrder(); // a new order forgets its member: made before the member is set
        c.Setup();
        EXPECT_NEAR(Model().GetMemberPrice(Cached(1), 0), c.Expected, 0.0001) << c.Name;
    }
}

TEST_F(EntryPricingTest, SpecialPricesAtEntry)
{
    model::TPolicyPromotion &dear = SpecialPrice("SP-DEAR");
    Detail(dear, 1, 12);
    model::TPolicyPromotion &cheap = SpecialPrice("SP-CHEAP");
    Detail(cheap, 1, 9);
    PutSpecials();
    Enter(1);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(LineAt(0).OrderDetailPolicyFid, "SP-CHEAP") << "a dearer special price passes to the next";
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 9);

    // Members-only whole store with a member item limit: no member, skipped; a detail promotion
    // for everyone with a member item limit applies within its bill limit.
    specials.Clear();
    model::TPolicyPromotion &store = SpecialPrice("SP-ALL");
    store.PolicyPromotionCardOnly = true;
    store.PolicyPromotionAll = true;
    store.PolicyPromotionDiscount = 0.5;
    store.PolicyPromotionCustomerItemLimit = 3;
    model::TPolicyPromotion &detail = SpecialPrice("SP-DETAIL");
    detail.PolicyPromotionCustomerItemLimit = 3;
    Detail(detail, 1, 8).PolicyPromotionDetailBillLimit = 1;
    PutSpecials();
    Model().ReplaceCurrentOrder(nullptr);
    Enter(1, 2);
    ASSERT_EQ(Lines().Count(), 2);
    EXPECT_EQ(LineAt(0).OrderDetailPolicyFid, "SP-DETAIL");
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 8);
    EXPECT_DOUBLE_EQ(LineAt(1).OrderDetailPrice, 10);
    EXPECT_EQ(cache->Gets, 0) << "no member: no member key is read";

    // A members-only price needs a member on the order under every discount type, also when the
    // tenant has no card parameters at all (an empty discount type).
    specials.Clear();
    model::TPolicyPromotion &members = SpecialPrice("SP-MEMBERS");
    members.PolicyPromotionCardOnly = true;
    Detail(members, 1, 7);
    PutSpecials();
    struct MembersCase
    {
        const char *DiscountType;
        bool WithMember;
        double Price;
    };
    const MembersCase membersCases[] = {
        {"", false, 10}, {"身份等级", false, 10}, {"储值卡类型", false, 10}, {"", true, 7},
    };
    for (const MembersCase &c : membersCases) {
        SCOPED_TRACE(std::string("discount type [") + c.DiscountType + "], member " + (c.WithMember ? "yes" : "no"));
        PutCardParameter(c.DiscountType);
        Model().CardUser.reset();
        Model().Customer.reset();
        Model().ReplaceCurrentOrder(nullptr);
        Model().CurrentOrder();
        if (c.WithMember) {
            Model().Customer = model::NewCustomerDTO();
            Model().Customer->CustomerId = 41;
        }
        Enter(1);
        ASSERT_EQ(Lines().Count(), 1);
        EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, c.Price);
        EXPECT_EQ(LineAt(0).OrderDetailPolicyFid, c.Price < 10 ? "SP-MEMBERS" : "");
    }
    PutCardParameter("");
    Model().Customer.reset();

    // An order that cancels promotions gets entry prices only.
    Model().ReplaceCurrentOrder(nullptr);
    Model().CurrentOrder().CancleNoPolcy = true;
    Enter(1, 2);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 10);
    EXPECT_TRUE(LineAt(0).OrderDetailPolicyFid.empty());
}

// The screen's opening reads the special prices and their index; the first scan prices from the
// list the cache holds then, also when it changed after the opening, and an opening that cannot
// read the list opens all the same and leaves the reading to the first scan.
TEST_F(EntryPricingTest, TheOpeningReadsTheSpecialPricesAndTheFirstScanFollowsTheCache)
{
    struct TUnreadableAtFirst final : TCalcEntryPromotions
    {
        std::shared_ptr<const model::TPolicyPromotionArray> SpecialPrices() override
        {
            if (Reads++ == 0)
                throw std::runtime_error("connection closed");
            return TCalcEntryPromotions::SpecialPrices();
        }
        int Reads = 0;
    } unreadable;
    struct Case
    {
        const char *what;
        bool unreadable;
        bool replacedAfterOpening;
        const char *policy;
        double price;
    } cases[] = {
        {"the list read at the opening", false, false, "SP-OPEN", 9},
        {"a list cached after the opening", false, true, "SP-LATER", 8},
        {"a list the opening could not read", true, false, "SP-OPEN", 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        specials.Clear();
        Detail(SpecialPrice("SP-OPEN"), 1, 9);
        PutSpecials();
        model.reset();
        env.Promotions = c.unreadable ? static_cast<IEntryPromotions *>(&unreadable) : &promotions;
        Model().EnterFrame();
        Model().CanSell = true;
        if (c.replacedAfterOpening) {
            specials.Clear();
            Detail(SpecialPrice("SP-LATER"), 1, 8);
            PutSpecials();
        }
        Enter(1);
        ASSERT_EQ(Lines().Count(), 1);
        EXPECT_EQ(LineAt(0).OrderDetailPolicyFid, c.policy);
        EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, c.price);
    }
    EXPECT_EQ(unreadable.Reads, 2) << "the opening's failed reading, then the scan's";
}

// The walk reads the promotions that concern the line, in the list's order, and follows the
// cache: each case puts a new list, and the entry after it sees that list, not the one before.
TEST_F(EntryPricingTest, SpecialPricesFollowTheCachedListInItsOrder)
{
    struct Case
    {
        const char *Name;
        std::function<void()> Put;
        const char *Policy;
        double Price;
        const char *PriceCell;
    };
    const auto listed = [this](const char *no, int item, double price, std::int64_t grade = 0) {
        return &Detail(SpecialPrice(no), item, price, grade);
    };
    const auto whole = [this](const char *no, double rate) {
        model::TPolicyPromotion &p = SpecialPrice(no);
        p.PolicyPromotionAll = true;
        p.PolicyPromotionDiscount = rate;
    };
    const Case cases[] = {
        {"a promotion of another item only", [&] { listed("SP-2", 2, 5); }, "", 10, "10.00"},
        {"the item's promotion after another's",
         [&] {
             listed("SP-2", 2, 5);
             listed("SP-1", 1, 9);
         },
         "SP-1", 9, "9.00"},
        {"a new list: the item's promotion is another", [&] { listed("SP-1B", 1, 8); }, "SP-1B", 8, "8.00"},
        {"a new list without the item", [&] { listed("SP-3", 3, 4); }, "", 10, "10.00"},
        {"a cancelled row and another grade",
         [&] {
             listed("SP-X", 1, 7)->PolicyPromotionDetailCancel = true;
             listed("SP-G", 1, 6, 5);
         },
         "", 10, "10.00"},
        {"a wholesale special price",
         [&] {
             listed("SP-W", 1, 6);
             specials.GetItems(0)->PolicyPromotionCategory = "批发促销特价";
         },
         "", 10, "10.00"},
        {"the listed item before the whole store",
         [&] {
             listed("SP-1", 1, 9);
             whole("SP-ALL", 0.8);
         },
         "SP-1", 9, "9.00"},
        {"the whole store before the listed item",
         [&] {
             whole("SP-ALL", 0.8);
             listed("SP-1", 1, 9);
         },
         "SP-ALL", 8, "8.00"},
    };
    for (const Case &c : cases) {
        specials.Clear();
        c.Put();
        PutSpecials();
        Model().ReplaceCurrentOrder(nullptr);
        Enter(1);
        ASSERT_EQ(Lines().Count(), 1) << c.Name;
        EXPECT_EQ(LineAt(0).OrderDetailPolicyFid, c.Policy) << c.Name;
        EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, c.Price) << c.Name;
        ASSERT_FALSE(Model().View().Rows.empty()) << c.Name;
        EXPECT_EQ(Model().View().Rows[0].Cells[3], c.PriceCell) << c.Name << ": the row shows the line's price";
    }
}

TEST_F(EntryPricingTest, RepricingFollowsANewMember)
{
    Enter(1, 2);
    ASSERT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 10);
    Card(3, false);
    ASSERT_NE(Model().CardUser, nullptr);
    Model().RepriceOrderLines(false);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 7.2);
    EXPECT_DOUBLE_EQ(Model().CurrentOrder().OrderPaymentMoney, 14.4);
    EXPECT_EQ(Model().View().Rows.at(0).Cells[3], "7.20");
}

// Repricing with the promotions again splits a line at its special price's bill limit: the
// remainder is the same goods, graded as the line was, and no variant is asked for.
TEST_F(EntryPricingTest, ARepricedRemainderKeepsTheLinesGradeAndVariant)
{
    EnterGradedAndVariantLines(5, 4);
    ASSERT_EQ(Lines().Count(), 2);
    const std::size_t asked = dialogs.Calls.size();

    model::TPolicyPromotion &policy = SpecialPrice("SP-LIMIT");
    Detail(policy, 2, 6, 41).PolicyPromotionDetailBillLimit = 2;
    Detail(policy, 3, 6).PolicyPromotionDetailBillLimit = 1;
    PutSpecials();
    Model().RepriceOrderLines(true);
    ASSERT_EQ(Lines().Count(), 4);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 2);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 6);
    EXPECT_EQ(LineAt(2).ItemNum, 2);
    EXPECT_DOUBLE_EQ(LineAt(2).OrderDetailAmount, 3);
    EXPECT_EQ(LineAt(2).ItemGradeNum, 41) << "the remainder keeps its grade";
    EXPECT_EQ(LineAt(3).ItemNum, 3);
    EXPECT_DOUBLE_EQ(LineAt(3).OrderDetailAmount, 3);
    EXPECT_EQ(LineAt(3).OrderDetailItemMatrixNum, 7) << "the remainder keeps its variant";
    EXPECT_EQ(dialogs.Calls.size(), asked) << "no variant asked for again";
}

// A concession item's new line carries no cost: its gross profit is the partner's rate.
TEST_F(EntryPricingTest, AConcessionLineHasNoCost)
{
    model::TPosItem &concession = FreeItem(4, 20);
    concession.ItemMethod = "联营";
    concession.ItemGrossRate = 15;
    concession.ItemCostPrice = 12;
    PutCatalogue();
    const std::unique_ptr<model::TPosOrderDetail> line = Model().NewOrderDetail(Cached(4), nullptr, nullptr);
    EXPECT_DOUBLE_EQ(line->OrderDetailCost, 0);
    EXPECT_DOUBLE_EQ(line->OrderDetailGrossProfit, 3);
}

// A scanned discount code on the next entered line: listed items at their special price or the
// code's factor on the items of its categories, the three ways a promoted line takes part, and
// a code that would make the line dearer leaves it alone. The code is dropped after the entry.
TEST_F(EntryPricingTest, PendingDiscountCodeOnTheEnteredLine)
{
    items[0]->ItemCategoryCode = "01";
    PutCatalogue();
    struct Case
    {
        const char *Name;
        const char *DiscountType; // "特价" or a factor code
        const char *Assigned;     // "商品项目" or "商品类别"
        const char *Categories;
        double DetailPrice; // 0: no detail row
        double Factor;
        const char *PromotedRule; // how a promoted line takes part; "": no promotion on the line
        double Expected;
        bool Marked;
    };
    const std::vector<Case> cases = {
        {"listed item at its special price", "特价", "商品项目", "", 8, 1, "", 8.00, true},
        {"a dearer special price leaves the line", "特价", "商品项目", "", 12, 1, "", 10.00, false},
        {"an item the code does not list", "特价", "商品项目", "", 0, 1, "", 10.00, false},
        {"the factor on the items of its categories", "折扣", "商品类别", "05,01", 0, 0.8, "", 8.00, true},
        {"special price by category without a detail takes the factor", "特价", "商品类别", "01", 0, 0.85, "",
         8.50, true},
        {"another category", "折扣", "商品类别", "02,03", 0, 0.8, "", 10.00, false},
        {"a promoted line that does not take part", "折扣", "商品项目", "", 1, 0.8, "促销商品不参与", 9.00, false},
        {"a promoted line from its standard price", "折扣", "商品项目", "", 1, 0.8, "促销商品按原价参与", 8.00,
         true},
        {"a promoted line from its promotional price", "折扣", "商品项目", "", 1, 0.8, "按促销价参与", 7.20, true},
    };
    for (const Case &c : cases) {
        specials.Clear();
        if (*c.PromotedRule) {
            model::TPolicyPromotion &sp = SpecialPrice("SP-9");
            Detail(sp, 1, 9);
        }
        PutSpecials();
        auto code = std::make_shared<model::TDiscountCode>();
        code->DiscountCodeBarcode = "DC0001";
        code->DiscountCodeDiscountType = c.DiscountType;
        code->DiscountCodeAssignedType = c.Assigned;
        code->DiscountCodeAssignedCategory = c.Categories;
        code->DiscountCodeDiscount = c.Factor;
        // A line without a promotion takes the code the same way under every rule.
        code->DiscountCodeType = *c.PromotedRule ? c.PromotedRule : "按促销价参与";
        code->SetDiscountCodeDetails(std::make_unique<model::TDiscountCodeDetailArray>());
        if (c.DetailPrice > 0) {
            model::TDiscountCodeDetail *d = code->GetDiscountCodeDetails()->Add();
            d->ItemNum = 1;
            d->SpecialPrice = c.DetailPrice;
        }
        Model().ReplaceCurrentOrder(nullptr);
        Model().PendingDiscountCode = code;
        Enter(1, 2);
        ASSERT_EQ(Lines().Count(), 1) << c.Name;
        const model::TPosOrderDetail &line = LineAt(0);
        EXPECT_NEAR(line.OrderDetailPrice, c.Expected, 0.0001) << c.Name;
        EXPECT_NEAR(line.OrderDetailPaymentMoney, c.Expected * 2, 0.0001) << c.Name;
        EXPECT_EQ(line.DiscountCodeBarcode, c.Marked ? "DC0001" : "") << c.Name;
        EXPECT_EQ(line.OrderDetailManualChanged, c.Marked) << c.Name;
        EXPECT_EQ(Model().PendingDiscountCode, nullptr) << c.Name << ": the code is dropped after the entry";
        EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, LinesPayment(), 0.0001) << c.Name;
    }
}

} // namespace
} // namespace sale::testing
