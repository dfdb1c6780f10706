/*
 * Checks how cached items are found by number, code, barcode, kit component, grade and variant,
 * and how the rules for non-stock items, barcode matching, search text and variant names decide.
 * The fixture fills one item list and puts it in the cache; a case that adds items has to put the
 * list again before its lookups can see them. The read counters of the fake item service tell an
 * answer from the cache apart from one that was asked for. Lookups hand out shared pointers, so
 * some cases drop or replace the list and go on using what they were given.
 */
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"

#include "TillFixture.h"

#include <gtest/gtest.h>

namespace params {
namespace {

using namespace params::testing;

class ItemLookupTest : public TillTest
{
protected:
    ItemLookupTest()
    {
        AddItem(items, 1, "AB12", 1, {"6901234567890"});
        // "SHARED" sits on items 2 and 3 on purpose, so that barcode lookups show which of the two
        // wins.
        AddItem(items, 2, "CD34", 1, {"SHARED"});
        AddItem(items, 3, "EF56", 1, {"SHARED", "6907777777777"});
        model::TPosItem *graded = AddItem(items, 4, "GR01", 10, {"GRADEDOWN"});
        // One grade barcode is stored in lower case and one in upper case, to check matching from
        // both sides. The second grade number, 5,000,000,000, does not fit in 32 bits, so a
        // narrowed number would fail the comparisons.
        AddGrade(*graded, 41, "g-small");
        AddGrade(*graded, 5'000'000'000LL, "G-LARGE");
        PutItems(items);
    }

    model::TPosItemArray items;
};

TEST_F(ItemLookupTest, ByNumberTheCacheFirstThenTheServiceOnEveryCallNeverCached)
{
    // Number 0 means no item and is turned away before the service is asked, as the read count
    // shows.
    EXPECT_EQ(FindPosItemByNum(0), nullptr);
    EXPECT_EQ(sources.Items.Reads, 0);

    TPosItemPtr cached = FindPosItemByNum(3);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->ItemCode, "EF56");
    EXPECT_EQ(sources.Items.Reads, 0);

    // Number 77 is known to the fake service alone and is not in the cached list, so each answer
    // for it must come from a service read.
    auto stored = std::make_shared<model::TPosItem>();
    stored->ItemNum = 77;
    stored->ItemCode = "SVC";
    sources.Items.Stored[77] = stored;
    EXPECT_EQ(FindPosItemByNum(77)->ItemCode, "SVC");
    EXPECT_EQ(FindPosItemByNum(77)->ItemCode, "SVC");
    EXPECT_EQ(sources.Items.Reads, 2) << "an uncached number is asked every time";
    EXPECT_EQ(log.Count("DEBUG", "[77]"), 2);
    EXPECT_EQ(FindCachedPosItemByNum(77), nullptr);
    EXPECT_EQ(FindPosItemByNum(78), nullptr);
    // Two reads for 77 and one for 78: a number the service doesn't know costs a read as well.
    EXPECT_EQ(sources.Items.Reads, 3) << "FindCachedPosItemByNum never asks";

    // The map leads from an item number, as text, to a position in the cached list. Number 99 has
    // no entry. The "9" added below points to position 40 of a list of four, as a map older than
    // the list might, and must give null and not read past the end.
    THashedItemNums hashed = HashCachedItemNums();
    EXPECT_EQ(FindPosItemByHashedIndex(2, hashed)->ItemCode, "CD34");
    EXPECT_EQ(FindPosItemByHashedIndex(99, hashed), nullptr);
    hashed["9"] = 40;
    EXPECT_EQ(FindPosItemByHashedIndex(9, hashed), nullptr) << "a position past the list";
}

TEST_F(ItemLookupTest, CodesAndBarcodesFindTheFirstItemInListOrder)
{
    EXPECT_EQ(FindPosItemByCode("ab12")->ItemNum, 1);
    EXPECT_EQ(FindPosItemByCode("AB12")->ItemNum, 1);
    // A code has to match as a whole; the beginning of "AB12" is not enough.
    EXPECT_EQ(FindPosItemByCode("AB1"), nullptr);

    EXPECT_EQ(FindPosItemByAnyBarcode("shared")->ItemNum, 2) << "the earlier of two items";
    EXPECT_EQ(FindPosItemByAnyBarcode("GRADEDOWN")->ItemNum, 4);

    TScannedItem grade = FindPosItemOrGradeByBarcode("G-SMALL");
    ASSERT_NE(grade.Item, nullptr);
    EXPECT_EQ(grade.Item->ItemNum, 4);
    ASSERT_NE(grade.Grade, nullptr);
    EXPECT_EQ(grade.Grade->ItemGradeNum, 41) << "a lower-case stored grade barcode still matches";
    // The opposite case to the one above: the stored barcode is upper case and the scanned one
    // lower case.
    EXPECT_EQ(FindPosItemOrGradeByBarcode("g-large").Grade->ItemGradeNum, 5'000'000'000LL);

    // FindPosItemByAnyBarcode found item 4 by this same barcode. This lookup goes by the barcodes
    // of its grades instead, so the two are not interchangeable for graded items.
    TScannedItem own = FindPosItemOrGradeByBarcode("GRADEDOWN");
    EXPECT_EQ(own.Item, nullptr) << "a graded item's own barcode is not compared";
    TScannedItem plain = FindPosItemOrGradeByBarcode("shared");
    EXPECT_EQ(plain.Item->ItemNum, 2);
    EXPECT_EQ(plain.Grade, nullptr);
    EXPECT_EQ(sources.Items.BarcodeReads, 0) << "no lazy tenant: nothing asked";
}

TEST_F(ItemLookupTest, ALazyLoadTenantAsksTheItemServiceForAnUnknownCode)
{
    tenants.Set(config::tenantlist::LazyItemLoad, {"4020"});
    // The service has nothing to offer yet, so the result is empty, but the question was asked
    // with the tenant and the scanned code.
    EXPECT_EQ(FindPosItemOrGradeByBarcode("nothing").Item, nullptr);
    EXPECT_EQ(sources.Items.Asked, "4020/nothing");

    AddItem(sources.Items.ByBarcode, 500, "LAZY1");
    AddItem(sources.Items.ByBarcode, 501, "LAZY2");
    // The fake now offers two items and the first, 500, is taken.
    TScannedItem found = FindPosItemOrGradeByBarcode("nothing");
    ASSERT_NE(found.Item, nullptr);
    EXPECT_EQ(found.Item->ItemNum, 500);
    EXPECT_EQ(found.Grade, nullptr);
    EXPECT_EQ(FindPosItemOrGradeByBarcode("SHARED").Item->ItemNum, 2);
    // One read for the miss and one for the hit; the "SHARED" lookup adds none.
    EXPECT_EQ(sources.Items.BarcodeReads, 2) << "a cached barcode never reaches the service";
}

TEST_F(ItemLookupTest, AReplacedListAnswersFromItsNewItems)
{
    EXPECT_EQ(FindPosItemByCode("AB12")->ItemNum, 1);
    TPosItemPtr held = FindPosItemByCode("CD34");
    // Counted after the first lookup, which has already built the index if there was none. The
    // barcode lookup that follows must reuse what the code lookups built.
    const int builds = ItemIndexBuilds();
    EXPECT_EQ(FindPosItemByAnyBarcode("SHARED")->ItemNum, 2);
    EXPECT_EQ(ItemIndexBuilds(), builds) << "the index is kept with its list";

    model::TPosItemArray fresh;
    AddItem(fresh, 10, "AB12", 1, {"SHARED"});
    PutItems(fresh);
    EXPECT_EQ(FindPosItemByCode("ab12")->ItemNum, 10);
    EXPECT_EQ(FindPosItemByAnyBarcode("SHARED")->ItemNum, 10);
    EXPECT_EQ(FindPosItemByCode("CD34"), nullptr);
    EXPECT_EQ(FindPosItemByNum(10)->ItemCode, "AB12");
    // The lookups on the new list cost one rebuild between them, not one each.
    EXPECT_EQ(ItemIndexBuilds(), builds + 1);
    EXPECT_EQ(held->ItemCode, "CD34") << "an item handed out outlives its list";

    host.RemoveCache2("FILTER", "POS_ITEM");
    // With the list gone the answer is null; an index left over from it must not be consulted.
    EXPECT_EQ(FindPosItemByCode("AB12"), nullptr);
    EXPECT_EQ(FindPosItemOrGradeByBarcode("SHARED").Item, nullptr);
}

TEST_F(ItemLookupTest, KitParentsGradesAndExtensionAttributes)
{
    // Items 20 and 21 both contain item 2 and differ in the fourth argument, 4 against 6. That is
    // what lets the two kit lookups below return different parents for the same component.
    model::TPosItem *kit = AddItem(items, 20, "KIT", 4);
    auto lines = std::make_unique<model::TPosItemKitArray>();
    model::TPosItemKit *line = lines->Add();
    line->ItemNum = 20;
    line->KitItemNum = 2;
    kit->SetPOSItemKitList(std::move(lines));
    model::TPosItem *made = AddItem(items, 21, "MADE", 6);
    auto madeLines = std::make_unique<model::TPosItemKitArray>();
    madeLines->Add()->KitItemNum = 2;
    madeLines->GetItems(0)->ItemNum = 21;
    made->SetPOSItemKitList(std::move(madeLines));
    // The constructor cached the list before the kits were added, so it has to be put again.
    PutItems(items);
    auto branchKits = std::make_unique<model::TBranchItemKitArray>();
    model::TBranchItemKit *own = branchKits->Add();
    own->ItemNum = 3;
    own->KitItemNum = 1;
    PutList("BRANCH_ITEM_KIT", std::move(branchKits));

    EXPECT_EQ(FindKitItemByComponent(2)->ItemNum, 20);
    EXPECT_EQ(FindMadeKitItemByComponent(2)->ItemNum, 21);
    // Component 1 occurs in the branch's kit list alone and component 2 in the items' own kit
    // lists alone; neither lookup may fall back on the other's source.
    EXPECT_EQ(FindKitItemByComponent(1), nullptr);
    EXPECT_EQ(FindBranchKitItemByComponent(1)->ItemNum, 3);
    EXPECT_EQ(FindBranchKitItemByComponent(2), nullptr);

    EXPECT_EQ(FindPosItemGrade(4, 5'000'000'000LL)->ItemGradeBarcode, "G-LARGE");
    // Grade 0, a grade the item doesn't have and item 0 all give null, even though 41 is a real
    // grade of item 4.
    EXPECT_EQ(FindPosItemGrade(4, 0), nullptr);
    EXPECT_EQ(FindPosItemGrade(4, 42), nullptr);
    EXPECT_EQ(FindPosItemGrade(0, 41), nullptr);

    auto matrices = std::make_unique<model::TPosItemMatrixArray>();
    model::TPosItemMatrix *m = matrices->Add();
    m->ItemNum = 1;
    m->ItemExtend1 = "cached";
    PutList(cachekey::PosItemMatrices, std::move(matrices));
    EXPECT_EQ(FindPosItemMatrix(1)->ItemExtend1, "cached");
    EXPECT_EQ(FindPosItemMatrix(0), nullptr);
    EXPECT_EQ(sources.Items.MatrixReads, 0);
    EXPECT_EQ(FindPosItemMatrix(2)->ItemExtend1, "from the service");
    EXPECT_EQ(FindPosItemMatrix(2)->ItemExtend1, "from the service");
    // Item 2 is missing from the cached list, so both calls went to the service: its answer is not
    // kept, just as with items by number.
    EXPECT_EQ(sources.Items.MatrixReads, 2);
    EXPECT_EQ(log.Count("DEBUG", "[2]"), 2);
    // Item 1 has a cached record for FindPosItemMatrix, but this function looks in the item's own
    // variant list, which is not set.
    EXPECT_EQ(FindItemMatrix(1, 1), nullptr);
}

TEST_F(ItemLookupTest, AVariantIsFoundInItsItemsOwnVariantList)
{
    model::TPosItem *shirt = AddItem(items, 30, "SHIRT");
    auto variants = std::make_unique<model::TItemMatrixArray>();
    for (int num : {1, 2}) {
        model::TItemMatrix *v = variants->Add();
        v->ItemNum = 30;
        v->ItemMatrixNum = num;
        v->ItemMatrix01 = num == 1 ? "红" : "白";
    }
    shirt->SetItemMatrixArray(std::move(variants));
    PutItems(items);

    const auto white = FindItemMatrix(30, 2);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->ItemMatrix01, "白");
    host.RemoveCache2("FILTER", "POS_ITEM");
    // The list that held the item is gone, so the pointer handed out has to keep the whole item
    // alive and not just point into it.
    EXPECT_EQ(white->ItemMatrix01, "白") << "the variant shares its item";

    // The list is restored so that the nulls below come from the numbers asked for and not from an
    // empty cache.
    PutItems(items);
    EXPECT_EQ(FindItemMatrix(30, 3), nullptr);
    EXPECT_EQ(FindItemMatrix(30, 0), nullptr);
    EXPECT_EQ(FindItemMatrix(0, 1), nullptr);
    EXPECT_EQ(FindItemMatrix(1, 1), nullptr) << "an item without variants";
}

TEST_F(ItemLookupTest, NonStockItemsByTypeAndBranch)
{
    // Only type 9 is shown to depend on the other two inputs. Types 5 and 8 still pass where 9
    // fails: 5 with components allowed, 8 at branch 99.
    struct Case
    {
        int type;
        bool componentsAllowed;
        int branch;
        bool expected;
    } cases[] = {
        {9, false, 0, true},   // the till's own ordinary branch
        {9, false, 7, true},   // another ordinary branch
        {9, false, 99, false}, // head office
        {9, false, 8, false},  // distribution centre
        {9, false, 42, false}, // unknown branch
        {9, true, 0, false},   // components allowed
        {4, false, 0, true},  {5, true, 0, true}, {8, false, 99, true}, {1, false, 0, false},
    };
    for (const Case &c : cases) {
        model::TPosItem item;
        item.ItemType = c.type;
        EXPECT_EQ(IsNonStockItem(item, c.componentsAllowed, c.branch), c.expected)
            << "type " << c.type << " branch " << c.branch;
    }
}

TEST(ItemMatrixNameTest, VariantTextJoinsTheSetValues)
{
    // The first value opens the text even when empty, and each later value that is set adds a bar
    // and itself. So {"", "", "XL"} gives "|XL" with one bar, not two, and {"红", "", "XL"} gives
    // "红|XL".
    struct Case
    {
        std::vector<std::string> values;
        const char *expected;
    } cases[] = {
        {{"红", "", "XL"}, "红|XL"},
        {{"", "红"}, "|红"},
        {{"", "", "XL"}, "|XL"},
        {{}, ""},
        {{"红", "大", "", "", "", "长"}, "红|大|长"},
    };
    EXPECT_EQ(FormatItemMatrixName(nullptr), "");
    for (const Case &c : cases) {
        model::TItemMatrix variant;
        // Pointers to the fields let a loop fill them by position. A row may hold at most six
        // values, or the loop would run past this array.
        std::string *fields[] = {&variant.ItemMatrix01,
                                 &variant.ItemMatrix02,
                                 &variant.ItemMatrix03,
                                 &variant.ItemMatrix04,
                                 &variant.ItemMatrix05,
                                 &variant.ItemMatrix06};
        for (std::size_t i = 0; i < c.values.size(); ++i)
            *fields[i] = c.values[i];
        EXPECT_EQ(FormatItemMatrixName(&variant), c.expected);
    }
}

TEST(ItemBarcodeTest, ExactAndLooseMatchesOverTheBarcodeList)
{
    model::TPosItemArray list;
    model::TPosItem *item = AddItem(list, 1, "X", 1, {"6901234567890", "AB12", "lower"});
    EXPECT_TRUE(ItemHasBarcode("6901234567890", *item, true));
    EXPECT_TRUE(ItemHasBarcode("ab12", *item, true)) << "the code is upper-cased";
    // Only the searched code is upper-cased in an exact match: "lower" becomes "LOWER" and no
    // longer equals the stored text.
    EXPECT_FALSE(ItemHasBarcode("lower", *item, true)) << "a stored lower-case barcode never does";
    EXPECT_FALSE(ItemHasBarcode("567890", *item, true));
    EXPECT_TRUE(ItemHasBarcode("567890", *item, false)) << "the last six characters";
    // Five characters are not the last six of "6901234567890", so this is no general "ends with"
    // comparison.
    EXPECT_FALSE(ItemHasBarcode("56789", *item, false));
    EXPECT_TRUE(ItemHasBarcode("lower", *item, false)) << "a short barcode compares whole";
    EXPECT_EQ(GetItemFirstBarcode(*item), "6901234567890");

    // This item has a barcode in its field but none in its list. ItemHasBarcode looks at the list
    // alone, while GetItemFirstBarcode falls back on the field.
    model::TPosItem *fieldOnly = AddItem(list, 2, "Y");
    fieldOnly->ItemBarcode = "6909999999999";
    EXPECT_FALSE(ItemHasBarcode("6909999999999", *fieldOnly, true));
    EXPECT_FALSE(ItemHasBarcode("6909999999999", *fieldOnly, false));
    EXPECT_EQ(GetItemFirstBarcode(*fieldOnly), "6909999999999");

    item->ItemName = "Cola 可乐";
    item->StoreItemPinyin = "kl";
    // One query for each searched text: the name, the code "X", the pinyin and the barcode. Letter
    // case is ignored, and "pepsi" occurs in none of them.
    EXPECT_TRUE(ItemMatchesSearchText("cola", *item));
    EXPECT_TRUE(ItemMatchesSearchText("x", *item));
    EXPECT_TRUE(ItemMatchesSearchText("KL", *item));
    EXPECT_TRUE(ItemMatchesSearchText("567890", *item));
    EXPECT_FALSE(ItemMatchesSearchText("pepsi", *item));
}

} // namespace
} // namespace params
