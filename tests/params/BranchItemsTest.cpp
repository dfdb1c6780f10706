/*
 * Checks how an item's sale stop, discount, package, price change and level price answers are put
 * together from the item, its grade and the attributes a branch keeps for it. The fixture caches
 * the items, and each test fills matrices or grades and publishes copies of them, so a record
 * changed through its pointer counts only after the next PutMatrices or PutGrades. Attributes come
 * from the till's own list, from a cached list of another branch or from sources.Matrices, whose
 * Reads and Asked show when the source was used. SellAt sets the branch the till sells at, and
 * Branch(n) gives the record whose switches a test changes.
 */
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemPrices.h"

#include "TillFixture.h"

#include <gtest/gtest.h>

namespace params {
namespace {

using namespace params::testing;

// The list members own the records and item points into items, so item is valid as long as that
// list keeps its first entry. The tests pass *item itself, and changes to its flags and prices
// count without another PutItems.
class BranchItemsTest : public TillTest
{
protected:
    BranchItemsTest()
    {
        AddBranch(org.Branches->Branches, 6, "六号店");
        item = AddItem(items, 1, "A1");
        AddItem(items, 2, "A2");
        PutItems(items);
    }

    //! The till's own attributes; the sale-enabled copy is built again from them.
    void PutMatrices(const model::TStoreMatrixArray &list)
    {
        // Without this removal a second PutMatrices in one test could still be answered from the
        // sale-enabled copy built out of the earlier attributes.
        host.RemoveCache(cachekey::SaleEnabledStoreMatrices);
        PutList(cachekey::StoreMatrix, Copy(list));
    }
    void PutGrades(const model::TBranchItemGradeArray &list)
    {
        PutList(cachekey::BranchItemGrades, Copy(list));
    }
    // Lets branch 5 use its own prices. The branch's regular price and its discount override count
    // only after this; the tests ask the same question before and after the call to show it.
    void KeepBranchPrices()
    {
        Branch(5).BranchMatrixPriceActived = true;
        SellAt(5);
    }

    model::TPosItemArray items;
    model::TPosItem *item = nullptr;
    model::TStoreMatrixArray matrices;
    model::TBranchItemGradeArray grades;
};

TEST_F(BranchItemsTest, ASingleBranchHeadOfficeTakesTheItemsOwnFlags)
{
    // With branch 99 alone in the list, the head office is a single branch. Its attributes below
    // contradict the item on purpose: they stop the sale, forbid the discount with 1 and allow the
    // package with 2, and none of that may show in the answers.
    org.Branches->Branches.Clear();
    AddBranch(org.Branches->Branches, 99, "总部");
    Branch(99).BranchMatrixPriceActived = true;
    SellAt(99);
    model::TStoreMatrix *m = AddMatrix(matrices, 99, 1);
    m->StoreMatrixSaleEnabled = true;
    m->StoreMatrixSaleCeaseFlag = true;
    m->StoreMatrixPosDiscount = 1;
    m->StoreMatrixPackageActived = 2;
    PutMatrices(matrices);
    item->ItemDiscounted = true;

    ASSERT_TRUE(IsSingleBranchHeadOffice());
    EXPECT_FALSE(IsItemSaleCeased(*item));
    EXPECT_FALSE(IsItemSaleCeasedAtBranch(*item, CachedBranch(99)));
    EXPECT_TRUE(IsItemDiscountAllowed(*item, 0));
    EXPECT_FALSE(IsItemPackageActived(*item));
    item->ItemSaleCeaseFlag = true;
    item->ItemPackageActived = true;
    EXPECT_TRUE(IsItemSaleCeased(*item));
    EXPECT_TRUE(IsItemPackageActived(*item));

    AddBranch(org.Branches->Branches, 5, "五号店");
    SellAt(99);
    // Drops the cached branches so that the next question sees the second one. The discount is
    // then refused by the same attributes that were ignored above.
    host.RemoveCache("BRANCH");
    EXPECT_FALSE(IsSingleBranchHeadOffice()) << "a second branch: the overrides count";
    EXPECT_FALSE(IsItemDiscountAllowed(*item, 0));
}

TEST_F(BranchItemsTest, SaleStopFollowsTheAttributesOnlyWhereTheyEnableIt)
{
    // The two records differ only in the item and the enabling flag, so the different answers for
    // items 1 and 2 come from that flag.
    model::TStoreMatrix *stop = AddMatrix(matrices, 5, 1);
    stop->StoreMatrixSaleEnabled = false;
    stop->StoreMatrixSaleCeaseFlag = true;
    model::TStoreMatrix *second = AddMatrix(matrices, 5, 2);
    second->StoreMatrixSaleEnabled = true;
    second->StoreMatrixSaleCeaseFlag = true;
    PutMatrices(matrices);

    EXPECT_FALSE(IsItemSaleCeased(*item)) << "not enabled: the branch's stop flag is ignored";
    item->ItemSaleCeaseFlag = true;
    EXPECT_TRUE(IsItemSaleCeased(*item));
    model::TPosItem &two = *items[1];
    EXPECT_TRUE(IsItemSaleCeased(two));

    model::TPosItem component;
    component.ItemType = 9;
    EXPECT_TRUE(IsItemSaleCeased(component)) << "a component item at an ordinary branch";
    EXPECT_TRUE(IsItemSaleCeasedAtBranch(component, CachedBranch(7)));
    EXPECT_FALSE(IsItemSaleCeasedAtBranch(component, CachedBranch(8))) << "distribution centre";
    state.LossReport = true;
    EXPECT_FALSE(IsItemSaleCeasedAtBranch(component, CachedBranch(7))) << "loss report";
    // Has to be reset, because a loss report lifts the stop on component items and would still be
    // on for the questions below.
    state.LossReport = false;

    // Has the number of item 2, which the branch stops, so the item type is what keeps those
    // attributes from being used.
    model::TPosItem graded;
    graded.ItemNum = 2;
    graded.ItemType = 12;
    EXPECT_FALSE(IsItemSaleCeased(graded)) << "a graded item takes its own flag";
    EXPECT_FALSE(IsItemSaleCeasedAtBranch(graded, CachedBranch(5)));
}

TEST_F(BranchItemsTest, ARunOverManyItemsStopsTheSameItemsAsTheSingleQuestion)
{
    AddItem(items, 3, "A3");
    AddItem(items, 4, "A4");
    AddItem(items, 5, "A5");
    PutItems(items);
    // One item with its branch record and the expected answer. A null Book means that no record is
    // made, which is different from a record that is not enabled.
    struct Case
    {
        int Item;
        bool EnabledAtBranch;
        bool CeasedAtBranch;
        bool CeasedItem;
        const char *Book;
        bool Stopped;
    };
    const Case cases[] = {
        {1, true, true, false, "4020", true},   // the branch stops it
        {2, true, false, true, "4020", false},  // the branch sells what the item stops
        {3, false, true, false, "4020", false}, // not enabled: the stop is ignored
        {4, false, false, true, nullptr, true}, // no attributes: the item's own flag
        {5, true, true, false, "OTHER", false}, // another book's attributes
    };
    for (const Case &c : cases) {
        items[c.Item - 1]->ItemSaleCeaseFlag = c.CeasedItem;
        if (c.Book) {
            model::TStoreMatrix *m = AddMatrix(matrices, 5, c.Item, c.Book);
            m->StoreMatrixSaleEnabled = c.EnabledAtBranch;
            m->StoreMatrixSaleCeaseFlag = c.CeasedAtBranch;
        }
    }
    PutMatrices(matrices);

    // Made after PutMatrices so that it works on the attributes of the cases. It serves one branch
    // for many items, and each answer must equal that of the single question below.
    TBranchSaleStops stops(CachedBranch(5));
    for (const Case &c : cases) {
        const model::TPosItem &it = *items[c.Item - 1];
        EXPECT_EQ(stops.Ceased(it), c.Stopped) << "item " << c.Item;
        EXPECT_EQ(IsItemSaleCeasedAtBranch(it, CachedBranch(5)), c.Stopped) << "item " << c.Item;
    }
}

TEST_F(BranchItemsTest, TheSaleStopMemoIsKeptPerItemAndBranch)
{
    // The record goes into the source and not into the till's list, and the till's list is then
    // published empty. The first question about branch 7 therefore has to read the source, which
    // makes the memo visible in Reads.
    AddMatrix(sources.Matrices.Stored, 7, 1)->StoreMatrixSaleEnabled = true;
    sources.Matrices.Stored[0]->StoreMatrixSaleCeaseFlag = true;
    PutMatrices(matrices);

    EXPECT_TRUE(IsItemSaleCeasedAtBranch(*item, CachedBranch(7)));
    EXPECT_TRUE(IsItemSaleCeasedAtBranch(*item, CachedBranch(7)));
    EXPECT_EQ(sources.Matrices.Reads, 1) << "the second call takes the memo";
    EXPECT_FALSE(IsItemSaleCeasedAtBranch(*item, CachedBranch(6)))
        << "another branch is not answered from the first one's memo";
    EXPECT_EQ(sources.Matrices.Reads, 2);

    // Branch 5 is answered from the till's own list, so Reads stays at 2 and cannot show the memo.
    // The search counter does: two questions, one search.
    const int searches = SaleStopSearches();
    EXPECT_FALSE(IsItemSaleCeasedAtBranch(*item, CachedBranch(5)));
    EXPECT_FALSE(IsItemSaleCeasedAtBranch(*item, CachedBranch(5)));
    EXPECT_EQ(SaleStopSearches(), searches + 1);

    model::TStoreMatrix *own = AddMatrix(matrices, 5, 1);
    own->StoreMatrixSaleEnabled = true;
    own->StoreMatrixSaleCeaseFlag = true;
    PutMatrices(matrices);
    EXPECT_TRUE(IsItemSaleCeasedAtBranch(*item, CachedBranch(5))) << "replaced attributes";
    // Nothing changed for branch 7, but its remembered answer is gone too, so the source is read a
    // third time.
    EXPECT_TRUE(IsItemSaleCeasedAtBranch(*item, CachedBranch(7)));
    EXPECT_EQ(sources.Matrices.Reads, 3) << "the whole memo went with the old attributes";

    // Only item 1 is in the index. Its own flag is off, so its stop must come from the branch
    // answer, while item 2 is not indexed and answers with its own flag.
    THashedItemNums hashed{{"1", 0}};
    model::TPosItem unhashed;
    unhashed.ItemNum = 2;
    unhashed.ItemSaleCeaseFlag = true;
    EXPECT_TRUE(IsItemSaleCeasedIndexed(*item, CachedBranch(5), hashed)) << "the memo of item 1";
    EXPECT_TRUE(IsItemSaleCeasedIndexed(unhashed, CachedBranch(5), hashed));
}

TEST_F(BranchItemsTest, FindingAttributesOfTheOwnAndOtherBranches)
{
    // The wanted record is added last, after one with another item and one with another book, so a
    // search that compares too few keys would return the wrong one.
    AddMatrix(matrices, 5, 2);
    AddMatrix(matrices, 5, 1, "OTHER");
    AddMatrix(matrices, 5, 1)->StoreMatrixSaleEnabled = true;
    PutMatrices(matrices);

    TStoreMatrixPtr own = FindStoreMatrix("4020", 5, 1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->SystemBookCode, "4020");
    EXPECT_EQ(FindStoreMatrix("4020", 5, 3), nullptr);
    EXPECT_EQ(FindSaleStoreMatrix("4020", 5, 2), nullptr) << "not in the sale-enabled copy";

    // The last argument is the position to try first. The sale-enabled copy holds a single record,
    // so 0 hits it directly; 9 lies outside, is logged, and the record is still found by its keys.
    EXPECT_NE(FindSaleStoreMatrixAt("4020", 5, 1, 0), nullptr);
    EXPECT_EQ(log.Count("INFO", "not_exist:"), 0);
    ASSERT_NE(FindSaleStoreMatrixAt("4020", 5, 1, 9), nullptr);
    EXPECT_EQ(log.Count("INFO", "not_exist:9"), 1);
    EXPECT_EQ(sources.Matrices.Reads, 0);

    // A cached list for branch 7 is taken as complete: item 2 is missing from it, and the answer
    // is null without asking the source. Branch 6 has no such list, so the source is asked with
    // book, branch and item.
    auto other = std::make_unique<model::TStoreMatrixArray>();
    AddMatrix(*other, 7, 1)->StoreMatrixPosDiscount = 2;
    PutList(cachekey::BranchStoreMatrices("4020", 7).c_str(), std::move(other));
    EXPECT_EQ(FindStoreMatrix("4020", 7, 1)->StoreMatrixPosDiscount, 2);
    EXPECT_EQ(FindStoreMatrix("4020", 7, 2), nullptr);
    EXPECT_EQ(sources.Matrices.Reads, 0) << "a cached branch list answers";
    EXPECT_EQ(FindStoreMatrix("4020", 6, 1), nullptr);
    EXPECT_EQ(sources.Matrices.Asked, std::vector<std::string>{"4020/6/1"});
}

TEST_F(BranchItemsTest, DiscountPackageAndPriceChangeOverrides)
{
    // The grade and item flags are set against the branch codes, where 1 refuses and 2 allows, so
    // each answer shows which side decided.
    model::TPosItemGrade *grade = AddGrade(*item, 11, "G");
    grade->ItemGradeDiscounted = true;
    grade->ItemGradePackageActived = false;
    item->ItemDiscounted = true;
    model::TStoreMatrix *m = AddMatrix(matrices, 5, 1);
    m->StoreMatrixPosDiscount = 1;
    m->StoreMatrixPackageActived = 2;
    m->StoreMatrixPosChangePriceFlag = 2;
    PutMatrices(matrices);
    model::TBranchItemGrade *g = grades.Add();
    g->ItemNum = 1;
    g->ItemGradeNum = 11;
    g->ItemGradePosDiscount = 1;
    g->BranchGradePackageActived = 2;
    g->BranchGradeChangePriceFlag = 1;
    PutGrades(grades);

    EXPECT_TRUE(IsItemDiscountAllowed(*item, 0)) << "no own prices: the item's flag";
    EXPECT_TRUE(IsItemDiscountAllowed(*item, 11));
    EXPECT_FALSE(IsItemDiscountAllowed(*item, 12)) << "an unknown grade";
    KeepBranchPrices();
    EXPECT_FALSE(IsItemDiscountAllowed(*item, 0));
    EXPECT_FALSE(IsItemDiscountAllowed(*item, 11));

    EXPECT_TRUE(IsItemPackageActived(*item));
    EXPECT_TRUE(IsItemGradePackageActived(*grade));
    EXPECT_TRUE(CanChangeItemPrice("4020", 5, *item, nullptr));
    EXPECT_FALSE(CanChangeItemPrice("4020", 99, *item, nullptr)) << "branch 99: the item's flag";
    // The grade now allows the change and the branch's grade record refuses it with 1: branch 5
    // follows the record, branch 99 the grade.
    grade->ItemGradeChangePriceFlag = true;
    EXPECT_FALSE(CanChangeItemPrice("4020", 5, *item, grade));
    EXPECT_TRUE(CanChangeItemPrice("4020", 99, *item, grade));
    m->StoreMatrixPosChangePriceFlag = 3;
    PutMatrices(matrices);
    item->ItemPosChangePriceFlag = true;
    EXPECT_TRUE(CanChangeItemPrice("4020", 5, *item, nullptr)) << "another code keeps the flag";
}

TEST_F(BranchItemsTest, LevelPrices)
{
    item->ItemRegularPrice = 20;
    item->ItemLevel2Price = 16;
    item->ItemMinPrice = 0;
    item->ItemMaxPrice = 30;
    // Levels 0, 1 and 7 give the regular price, and so does level 3, which has no price. Level -1
    // is the minimum and -2 the maximum, and the minimum has no such fallback: its 0 is returned.
    EXPECT_DOUBLE_EQ(GetItemLevelPrice(*item, 1, 0), 20);
    EXPECT_DOUBLE_EQ(GetItemLevelPrice(*item, 0, 0), 20);
    EXPECT_DOUBLE_EQ(GetItemLevelPrice(*item, 7, 0), 20);
    EXPECT_DOUBLE_EQ(GetItemLevelPrice(*item, 2, 0), 16);
    EXPECT_DOUBLE_EQ(GetItemLevelPrice(*item, 3, 0), 20) << "no level 3 price";
    EXPECT_DOUBLE_EQ(GetItemLevelPrice(*item, -1, 0), 0) << "the minimum even when 0";
    EXPECT_DOUBLE_EQ(GetItemLevelPrice(*item, -2, 0), 30);

    // The 12 needs two switches: the branch must keep prices and the record must have
    // StoreMatrixPriceEnabled. With both on it also replaces the level 2 price of 16; with either
    // off the item's prices apply.
    model::TStoreMatrix *m = AddMatrix(matrices, 5, 1);
    m->StoreMatrixRegularPrice = 12;
    m->StoreMatrixPriceEnabled = true;
    PutMatrices(matrices);
    EXPECT_DOUBLE_EQ(GetItemLevelPrice(*item, 1, 0), 20) << "the branch keeps no prices";
    KeepBranchPrices();
    EXPECT_DOUBLE_EQ(GetItemLevelPrice(*item, 1, 0), 12);
    EXPECT_DOUBLE_EQ(GetItemLevelPrice(*item, 2, 0), 12) << "the branch price replaces";
    m->StoreMatrixPriceEnabled = false;
    PutMatrices(matrices);
    EXPECT_DOUBLE_EQ(GetItemLevelPrice(*item, 1, 0), 20);

    model::TPosItemGrade *rated = AddGrade(*item, 11, "R");
    rated->ItemGradeRate = 0.5;
    model::TPosItemGrade *priced = AddGrade(*item, 12, "P");
    priced->ItemGradeRegularPrice = 9;
    // Grade 11 has only a rate, applied to the item's price of the level: 20, 16 and 30 become 10,
    // 8 and 15. Grade 12 has its own price 9, which level 2 gives as well. The unknown grade 13
    // gets the regular 20 even at level 2, not 16, but keeps the item's minimum and maximum.
    struct Case
    {
        std::int64_t grade;
        int level;
        double expected;
    } cases[] = {
        {11, 1, 10}, {11, 2, 8}, {11, -2, 15}, {12, 1, 9}, {12, 2, 9},
        {13, 1, 20}, {13, 2, 20}, {13, -1, 0}, {13, -2, 30},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(GetItemLevelPrice(*item, c.level, c.grade), c.expected)
            << "grade " << c.grade << " level " << c.level;

    // The branch's grade price 7 goes before the 10 worked out from the rate. Level 2 gives 7 too,
    // not the 8 it gave before.
    model::TBranchItemGrade *g = grades.Add();
    g->ItemNum = 1;
    g->ItemGradeNum = 11;
    g->ItemGradeRegularPrice = 7;
    PutGrades(grades);
    EXPECT_DOUBLE_EQ(GetItemLevelPrice(*item, 1, 11), 7) << "the branch's grade price";
    EXPECT_DOUBLE_EQ(GetItemLevelPrice(*item, 2, 11), 7) << "a set price so far is kept";
}

TEST_F(BranchItemsTest, LevelPricesAtABranchWithTakeZero)
{
    item->ItemRegularPrice = 20;
    item->ItemLevel3Price = 0;
    // The fifth argument decides about a level price of 0: false falls back to the regular price,
    // true returns the 0 as it is.
    EXPECT_DOUBLE_EQ(GetItemLevelPriceAtBranch("4020", 7, *item, 0, false, 3), 20);
    EXPECT_DOUBLE_EQ(GetItemLevelPriceAtBranch("4020", 7, *item, 0, true, 3), 0);

    Branch(7).BranchMatrixPriceActived = true;
    // The till sells at branch 5 while the prices asked for are those of branch 7, so the branch
    // comes from the argument. With 12 as the branch's regular price, the fallback for level 3 is
    // now 12 instead of 20.
    SellAt(5);
    auto other = std::make_unique<model::TStoreMatrixArray>();
    model::TStoreMatrix *m = AddMatrix(*other, 7, 1);
    m->StoreMatrixPriceEnabled = true;
    m->StoreMatrixRegularPrice = 12;
    PutList(cachekey::BranchStoreMatrices("4020", 7).c_str(), std::move(other));
    EXPECT_DOUBLE_EQ(GetItemLevelPriceAtBranch("4020", 7, *item, 0, false, 1), 12);
    EXPECT_DOUBLE_EQ(GetItemLevelPriceAtBranch("4020", 7, *item, 0, true, 3), 0);
    EXPECT_DOUBLE_EQ(GetItemLevelPriceAtBranch("4020", 7, *item, 0, false, 3), 12);

    // The grade's own level 2 price of 5 goes before the branch's 12. At level 1 the grade has no
    // price and its rate is not used, so the result is 12 and not 6.
    model::TPosItemGrade *grade = AddGrade(*item, 11, "G");
    grade->ItemGradeRate = 0.5;
    grade->ItemGradeLevel2Price = 5;
    EXPECT_DOUBLE_EQ(GetItemLevelPriceAtBranch("4020", 7, *item, 11, false, 2), 5);
    EXPECT_DOUBLE_EQ(GetItemLevelPriceAtBranch("4020", 7, *item, 11, false, 1), 12)
        << "no grade rate at a branch";
}

} // namespace
} // namespace params
