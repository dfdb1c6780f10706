// The tags of promotion and price-adjustment documents: which lines give tags, the kit
// components, the copies and the document values under their Map* names in their order.
#include "params/pricetags/DocumentTags.h"

#include "TillFixture.h"
#include "params/pricetags/PriceTagPrintProcess.h"

#include <gtest/gtest.h>

namespace params::testing {
namespace {

// Sets up a till whose items cover each case the tag builders tell apart: a plain item by weight
// (101), one without the price-tag flag (102), and a kit (106) with two components (105 and 108)
// that are also items of their own.
class DocumentTagsTest : public TillTest
{
protected:
    DocumentTagsTest()
    {
        state.Online = false;
        model::TPosItem *kilo = AddItem(items, 101, "KG");
        // The unit is written with blanks in and before it, and the tests still expect jin values
        // for this item, so the unit has to be recognised in spite of them.
        kilo->ItemUnit = " 公 斤";
        AddItem(items, 102, "NOFLAG");
        AddItem(items, 105, "COMP-A");
        AddItem(items, 108, "COMP-B");
        model::TPosItem *kit = AddItem(items, 106, "KIT", 6);
        // The kit's component rows are built apart and then moved into the kit, which owns them
        // from there on. Each row names the kit in ItemNum and the component in KitItemNum.
        auto lines = std::make_unique<model::TPosItemKitArray>();
        for (int component : {105, 108}) {
            model::TPosItemKit *line = lines->Add();
            line->ItemNum = 106;
            line->KitItemNum = component;
        }
        kit->SetPOSItemKitList(std::move(lines));
        // The flags are set before the list goes to PutItems. Item 102 stays without one, so it
        // stands for an item the till knows but prints no tag for.
        for (int i = 0; i < items.Count(); ++i)
            items[i]->ItemPriceTagFlag = items[i]->ItemNum != 102;
        PutItems(items);

        auto param = std::make_unique<model::TPosItemParamArray>();
        // This 2 is where the copies expected of a tag further down come from.
        param->Add()->PriceTagCopyDefaultValue = 2;
        PutList(cachekey::PosItemParam, std::move(param));
    }

    // Returns the new line by reference, so that a test can set a further field, such as the
    // cancel mark, in the same statement.
    static model::TPolicyPromotionDetail &Line(model::TPolicyPromotion &p, int item, double price)
    {
        model::TPolicyPromotionDetail *line = p.GetPolicyPromotionDetailArray()->Add();
        line->ItemNum = item;
        line->PolicyPromotionDetailSpecialPrice = price;
        return *line;
    }
    // Keeps the order and the repeats of the tags, so a comparison also catches a component tagged
    // twice or out of place.
    static std::vector<int> Nums(const TPosItemExList &tags)
    {
        std::vector<int> nums;
        for (const auto &tag : tags)
            nums.push_back(tag->PosItem->ItemNum);
        return nums;
    }
    // Reads the keys by index in their stored order. The tests compare the whole vector, so a
    // missing, extra or moved key fails.
    static std::vector<std::string> Keys(const TPosItemEx &tag)
    {
        std::vector<std::string> keys;
        for (int i = 0; i < tag.Variables->Count(); ++i)
            keys.push_back(tag.Variables->GetItems(i)->Key);
        return keys;
    }

    model::TPosItemArray items;
    TFRPriceTagPrintProcess process{"4020", 5};
};

TEST_F(DocumentTagsTest, PromotionTagsCarryTheSpecialPriceAndTheKitsComponents)
{
    model::TPolicyPromotion promotion;
    promotion.PolicyPromotionDateFrom = core::EncodeDateTime(2025, 3, 1, 0, 0, 0, 0);
    promotion.PolicyPromotionDateTo = core::EncodeDateTime(2025, 3, 15, 23, 59, 59, 0);
    promotion.PolicyPromotionMemo = "三月特价";
    Line(promotion, 105, 3.00);  // a component before the kit
    Line(promotion, 106, 19.80); // the kit: its other component follows it
    Line(promotion, 102, 1.00);  // no price-tag flag
    Line(promotion, 777, 1.00);  // not an item of the till
    Line(promotion, 101, 5.00).PolicyPromotionDetailCancel = true;
    Line(promotion, 101, 19.80);
    Line(promotion, 108, 4.00); // listed again after the kit: a tag of its own

    const TPosItemExList tags = BuildPromotionTagItems(promotion);
    EXPECT_EQ(Nums(tags), (std::vector<int>{105, 106, 108, 101, 108}));
    EXPECT_EQ(tags[2]->VariableValue("MapPolicyPromotionDetailSpecialPrice"), "19.80")
        << "a component takes the kit line's price";
    // Item 108 has two tags now: the one at index 2 shows the kit line's 19.80 and this one the
    // 4.00 of its own line.
    EXPECT_EQ(tags[4]->VariableValue("MapPolicyPromotionDetailSpecialPrice"), "4.00");

    // Index 3 comes from the second line of item 101. The cancelled line had 5.00, so the 19.80
    // below also shows which of the two lines was used.
    const TPosItemEx &kilo = *tags[3];
    EXPECT_EQ(kilo.Copies, 2);
    EXPECT_EQ(kilo.Memo, "促销价19.80");
    EXPECT_EQ(Keys(kilo),
              (std::vector<std::string>{"MapPolicyPromotionDetailSpecialPrice",
                                        "MapPolicyPromotionDetailSpecialPriceJin",
                                        "MapPolicyPromotionDetailSpecialPriceJinInteger",
                                        "MapPolicyPromotionDetailSpecialPriceJinPoint",
                                        "MapPolicyPromotionDateFrom", "MapPolicyPromotionDateTo",
                                        "MapPolicyPromotionMemo", "MapPolicyPromotionDateRange",
                                        "MapPolicyPromotionDateRangeEx"}));
    // A jin is half a kilo, so 19.80 becomes 9.90. The integer part is padded on the left to three
    // places and keeps the point ("  9."), and the decimals follow as "90". The end date loses its
    // 23:59:59.
    const std::pair<const char *, const char *> values[] = {
        {"MapPolicyPromotionDetailSpecialPrice", "19.80"},
        {"MapPolicyPromotionDetailSpecialPriceJin", "9.90"},
        {"MapPolicyPromotionDetailSpecialPriceJinInteger", "  9."},
        {"MapPolicyPromotionDetailSpecialPriceJinPoint", "90"},
        {"MapPolicyPromotionDateFrom", "2025-03-01"},
        {"MapPolicyPromotionDateTo", "2025-03-15"},
        {"MapPolicyPromotionMemo", "三月特价"},
        {"MapPolicyPromotionDateRange", "03.01-03.15"},
        {"MapPolicyPromotionDateRangeEx", "2025.03.01-2025.03.15"},
    };
    // Here the values are asked of the print process by name, not read straight from the tag as
    // above.
    for (const auto &[key, value] : values)
        EXPECT_EQ(process.GetVariableValue(key, kilo), value) << key;
}

// Builds the tags of one adjustment twice, first without and then with an end date, to show which
// keys and texts depend on it.
TEST_F(DocumentTagsTest, AdjustmentTagsKeepThePartsOrderAndTheOptionalEndDate)
{
    model::TPriceAdjustment adjustment;
    adjustment.BranchNum = 5;
    adjustment.PriceAdjustmentEffectiveDate = core::EncodeDateTime(2025, 4, 2, 8, 0, 0, 0);
    model::TPriceAdjustmentDetail *line = adjustment.GetPriceAdjustmentDetailArray()->Add();
    line->ItemNum = 101;
    line->AdjustmentDetailRegularPrice = 24.00;
    line->AdjustmentDetailLevel2Price = 22.00;
    line->AdjustmentDetailLevel3Price = 20.00;
    line->AdjustmentDetailLevel4Price = 18.60;
    // A second line for the item without the price-tag flag; the single tag expected below shows
    // that it is left out.
    adjustment.GetPriceAdjustmentDetailArray()->Add()->ItemNum = 102;

    TPosItemExList tags = BuildAdjustmentTagItems(adjustment, false);
    ASSERT_EQ(tags.size(), 1u);
    const TPosItemEx &tag = *tags[0];
    EXPECT_EQ(tag.Memo, "新售价24.00");
    std::vector<std::string> expected;
    // Appends the six keys one price gives, in their order: the price, its integer part and
    // decimals, then the same three for the jin price. Four prices and four date keys make 28 keys
    // in all.
    const auto six = [&expected](const std::string &key) {
        for (const char *suffix : {"", "Integer", "Point", "Jin", "JinInteger", "JinPoint"})
            expected.push_back(key + suffix);
    };
    six("MapAdjustmentDetailRegularPrice");
    expected.push_back("MapPriceAdjustmentEffectiveDate");
    six("MapAdjustmentDetailLevel2Price");
    six("MapAdjustmentDetailLevel3Price");
    six("MapAdjustmentDetailLevel4Price");
    // The names are compared as exact text, so they must stay spelled as they are here. No key for
    // the end date is expected, because the document has none yet.
    expected.push_back("MapPriceAdjustmenEffectiveFrom");
    expected.push_back("MapPriceAdjustmenDateRange");
    expected.push_back("MapPriceAdjustmenDateRangeEx");
    EXPECT_EQ(Keys(tag), expected);
    // Half of 18.60 is 9.30, which splits into "  9." and "30". The regular 24.00 has two digits
    // and so gets one blank of padding.
    EXPECT_EQ(process.GetVariableValue("MapAdjustmentDetailLevel4PriceJin", tag), "9.30");
    EXPECT_EQ(process.GetVariableValue("MapAdjustmentDetailLevel4PriceJinInteger", tag), "  9.");
    EXPECT_EQ(process.GetVariableValue("MapAdjustmentDetailLevel4PriceJinPoint", tag), "30");
    EXPECT_EQ(process.GetVariableValue("MapAdjustmentDetailRegularPriceInteger", tag), " 24.");
    // Asking for a key the tag does not carry gives an empty text, and the ranges after it show
    // the start date alone.
    EXPECT_EQ(process.GetVariableValue("MapPriceAdjustmenEffectiveTo", tag), "");
    EXPECT_EQ(process.GetVariableValue("MapPriceAdjustmenDateRange", tag), "04.02");
    EXPECT_EQ(process.GetVariableValue("MapPriceAdjustmenDateRangeEx", tag), "2025.04.02");

    // The same document gets an end date and its tags are built anew; the end date key now has a
    // value and both ranges gain a second half.
    adjustment.PriceAdjustmentInvalidTime = core::EncodeDateTime(2025, 4, 30, 0, 0, 0, 0);
    tags = BuildAdjustmentTagItems(adjustment, false);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0]->VariableValue("MapPriceAdjustmenEffectiveTo"), "2025-04-30");
    EXPECT_EQ(tags[0]->VariableValue("MapPriceAdjustmenDateRange"), "04.02-04.30");
    EXPECT_EQ(tags[0]->VariableValue("MapPriceAdjustmenDateRangeEx"), "2025.04.02-2025.04.30");
}

// Store 5 has a price row of its own for both items, but only 101 has an amount in it. The head
// office's document therefore leaves 101 out and still gives a tag for 105.
TEST_F(DocumentTagsTest, AHeadOfficeAdjustmentSkipsItemsAtTheStoresOwnPrice)
{
    Branch(5).BranchMatrixPriceActived = true;
    SellAt(5);
    auto matrices = std::make_unique<model::TStoreMatrixArray>();
    model::TStoreMatrix *own = AddMatrix(*matrices, 5, 101);
    own->StoreMatrixPriceEnabled = true;
    own->StoreMatrixRegularPrice = 5.00;
    model::TStoreMatrix *free = AddMatrix(*matrices, 5, 105);
    free->StoreMatrixPriceEnabled = true;
    // An enabled price of 0 does not count as a price of the store's own, so this item follows the
    // head office.
    free->StoreMatrixRegularPrice = 0;
    PutList(cachekey::StoreMatrix, std::move(matrices));

    model::TPriceAdjustment adjustment;
    adjustment.BranchNum = 99;
    for (int item : {101, 105})
        adjustment.GetPriceAdjustmentDetailArray()->Add()->ItemNum = item;
    // The two calls differ only in the second argument: with true the store's own prices are
    // looked at, with false both lines give tags.
    EXPECT_EQ(Nums(BuildAdjustmentTagItems(adjustment, true)), std::vector<int>{105});
    EXPECT_EQ(Nums(BuildAdjustmentTagItems(adjustment, false)), (std::vector<int>{101, 105}))
        << "the store's own document";
}

} // namespace
} // namespace params::testing
