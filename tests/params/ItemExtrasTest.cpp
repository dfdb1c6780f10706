// The touch-screen item order, the till's own items and categories and the customised packages
// valid now, over the real named cache with counting fake services.
#include "ResourceFakes.h"
#include "paramdocs/retail/PosItemXMLSerializable.h"
#include "params/items/ItemOrder.h"
#include "params/items/TillItems.h"
#include "params/retail/ListGetters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace params {
namespace {

using namespace params::testing;

// Returns the new record so that a caller can go on setting fields the parameters don't cover.
model::TPosItem *
AddSequenced(model::TPosItemArray &list, int num, int sequence, const std::string &category = {})
{
    model::TPosItem *item = list.Add();
    item->ItemNum = num;
    item->ItemSequence = sequence;
    item->ItemCategoryCode = category;
    return item;
}

model::TPosItemCategory *AddCategory(model::TPosItemCategoryArray &list,
                                     const std::string &code,
                                     bool active,
                                     int sequence = 0)
{
    model::TPosItemCategory *category = list.Add();
    category->PosItemCategoryCode = code;
    category->PosItemCategoryName = "类别" + code;
    category->PosItemCategoryActived = active;
    category->PosItemCategorySequence = sequence;
    return category;
}

// Keeps the list's own order, so comparing the result with a vector checks the order as well as
// the members.
std::vector<std::string> Codes(const CategoryList &list)
{
    std::vector<std::string> codes;
    for (const auto &c : list)
        codes.push_back(c->PosItemCategoryCode);
    return codes;
}

using ItemOrderTest = TillTest;

TEST_F(ItemOrderTest, StoredOrderIsLoadedOnceAndSequencesAreCopiedAndApplied)
{
    AddSequenced(sources.Retail.Sequences, 12, 4);
    AddSequenced(sources.Retail.Sequences, 15, 1);
    // Both calls must yield the same object: comparing the raw pointers shows that the second
    // answer is the cached list and not an equal copy.
    const auto stored = GetItemSortParam();
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Count(), 2);
    EXPECT_EQ(GetItemSortParam().get(), stored.get());
    EXPECT_EQ(sources.Retail.SequenceLoads, 1);
    EXPECT_EQ(sources.Retail.SequenceAsked, "4020/5");

    // the first target item of a number takes the sequence; others keep theirs
    model::TPosItemArray target;
    // Traced: the stored order is 12 -> 4 and 15 -> 1. Item 15 goes from 0 to 1 and the first item
    // 12 from 0 to 4, while the second item 12 keeps its 8 and item 30, which has no stored entry,
    // keeps its 6.
    AddSequenced(target, 15, 0);
    AddSequenced(target, 12, 0);
    AddSequenced(target, 12, 8);
    AddSequenced(target, 30, 6);
    CopyItemSequences(*stored, target);
    EXPECT_EQ(target[0]->ItemSequence, 1);
    EXPECT_EQ(target[1]->ItemSequence, 4);
    EXPECT_EQ(target[2]->ItemSequence, 8);
    EXPECT_EQ(target[3]->ItemSequence, 6);

    // parallel lists: a sequence that is no integer, or missing, leaves the item as it was
    ApplyItemSequences({"12", "15", "30"}, {"3", "x"}, target);
    // The 1 is left over from CopyItemSequences above; the text "x" paired with 15 must neither
    // reset it to 0 nor throw.
    EXPECT_EQ(target[0]->ItemSequence, 1) << "item 15's sequence is not an integer";
    EXPECT_EQ(target[1]->ItemSequence, 3);
    // This differs from CopyItemSequences, which changes just the first item of a number: here the
    // second item 12 goes from 8 to 3 as well.
    EXPECT_EQ(target[2]->ItemSequence, 3) << "every item of the number takes it";
    EXPECT_EQ(target[3]->ItemSequence, 6) << "no sequence at item 30's position";

    // a branch without a stored order has an empty one, kept
    host.RemoveCache(cachekey::ItemSortParam);
    // Emptying the source has an effect only because the cached list was removed first; otherwise
    // the earlier two entries would still be answered.
    sources.Retail.Sequences.Clear();
    EXPECT_EQ(GetItemSortParam()->Count(), 0);
    EXPECT_EQ(GetItemSortParam()->Count(), 0);
    // One load for the filled order and one for the empty one. The second empty read adds none, so
    // an empty list counts as a cached answer and not as a miss.
    EXPECT_EQ(sources.Retail.SequenceLoads, 2);
}

TEST(ItemOrderCompareTest, CategoryCodeThenSequenceThenNumber)
{
    model::TPosItemArray items;
    AddSequenced(items, 5, 2, "02");
    AddSequenced(items, 4, 1, "02");
    AddSequenced(items, 3, 1, "02");
    AddSequenced(items, 9, 9, "01");
    // The bytes have to be compared as unsigned: as a signed char 0xE7 is negative and would sort
    // before the ASCII digits.
    AddSequenced(items, 1, 0, "\xE7\x94\x9F"); // a multi-byte code sorts by its bytes, after ASCII
    AddSequenced(items, 2, 0, "0");
    std::vector<const model::TPosItem *> sorted;
    for (int i = 0; i < items.Count(); ++i)
        sorted.push_back(items[i]);
    // std::sort needs a strict ordering, so only a negative result counts as "less"; equal records
    // must yield false both ways round.
    std::sort(sorted.begin(), sorted.end(), [](const auto *a, const auto *b) {
        return ComparePosItemByCategorySequence(*a, *b) < 0;
    });
    std::vector<int> nums;
    for (const auto *item : sorted)
        nums.push_back(item->ItemNum);
    // Traced: "0" is a prefix of "01" and comes first (2), then "01" (9) in spite of its high
    // sequence. Within "02", sequence 1 holds 3 and 4, ordered by number, and sequence 2 holds 5.
    // The multi-byte code (1) ends the list.
    EXPECT_EQ(nums, (std::vector<int>{2, 9, 3, 4, 5, 1}));
    EXPECT_EQ(ComparePosItemByCategorySequence(*items[2], *items[2]), 0);
    // Item 5 has sequence 2 and item 4 has sequence 1 in the same category. The results are pinned
    // to exactly 1 and -1, not merely to their sign.
    EXPECT_EQ(ComparePosItemByCategorySequence(*items[0], *items[1]), 1);
    EXPECT_EQ(ComparePosItemByCategorySequence(*items[1], *items[0]), -1);
}

using TillItemsTest = ResourceTillTest;

TEST_F(TillItemsTest, SavedItemsGoToTheItemServiceAndTheTillsListIsReadAgain)
{
    // An empty list is planted under the key so that the null check at the end proves that saving
    // dropped it, and not that it was never there.
    host.AddCache(cachekey::PosMachineItems, std::make_unique<model::TPosItemArray>(), -1, -1);
    model::TPosItemArray items;
    AddItem(items, 7, "C7");
    AddItem(items, 8, "C8");
    SavePosMachineItems(items);
    EXPECT_EQ(sources.Items.MachineItemSaves, 1);
    EXPECT_EQ(sources.Items.Asked, "4020");
    ASSERT_NE(sources.Items.SavedMachineItems, nullptr);
    EXPECT_EQ(sources.Items.SavedMachineItems->Count(), 2);
    EXPECT_EQ(host.GetCache(cachekey::PosMachineItems), nullptr);
}

TEST_F(TillItemsTest, TheTillsCategoriesAreStoredAndReadBackThroughTheCache)
{
    auto cached = std::make_unique<model::TPosItemCategoryArray>();
    AddCategory(*cached, "01", true, 2);
    AddCategory(*cached, "02", true, 1);
    AddCategory(*cached, "03", false); // inactive in the tenant's list
    AddCategory(*cached, "04", true);  // never chosen for the till
    AddCategory(*cached, "05", true);
    // Taken before the unique_ptr is moved away, so that the records handed out later can be
    // compared by address with those in the cached list.
    const model::TPosItemCategoryArray *cachedList = cached.get();
    PutList(cachekey::PosItemCategories, std::move(cached));

    // nothing stored yet: an empty list, cached
    EXPECT_TRUE(GetPosMachineCategories().empty());
    EXPECT_TRUE(GetPosMachineCategories().empty());
    // Two reads, one load: the empty choice is cached too, so a till without stored categories
    // does not go back to the book each time.
    EXPECT_EQ(books.Loads, 1);

    // The order matters: "02" stands before "01" here, the reverse of the tenant's list, so the
    // result shows which of the two orders is followed.
    model::TPosItemCategoryArray chosen;
    AddCategory(chosen, "02", true);
    AddCategory(chosen, "03", true);
    AddCategory(chosen, "09", true);  // not in the tenant's list
    AddCategory(chosen, "05", false); // stored as inactive
    AddCategory(chosen, "01", true);
    SavePosMachineCategories(chosen);
    EXPECT_EQ(books.Saves, 1);
    EXPECT_EQ(books.SavedBook, "4020");
    const auto row = books.Params.find("LOCALORDER_POS_MACHINE_CATEGORY");
    ASSERT_NE(row, books.Params.end());
    // All five chosen records are written, even the unknown and inactive ones; the filtering
    // happens on reading.
    EXPECT_EQ(paramdocs::TPOSItemCategoryXMLSerializable::Deserialize(row->second)->Count(), 5)
        << "stored as an item category document";
    EXPECT_EQ(host.GetCache(cachekey::PosMachineCategories), nullptr)
        << "the old choice is dropped";

    // Traced: "02" stays, "03" is inactive in the tenant's list, "09" is absent from it, "05" was
    // stored as inactive and "01" stays.
    const CategoryList till = GetPosMachineCategories();
    EXPECT_EQ(Codes(till), (std::vector<std::string>{"02", "01"}))
        << "stored order, active and cached";
    ASSERT_EQ(till.size(), 2U);
    EXPECT_EQ(till[0].get(), cachedList->GetItems(1)) << "the cached record, not the stored copy";
    EXPECT_EQ(till[1].get(), cachedList->GetItems(0));
    GetPosMachineCategories();
    // The first load found nothing and the second followed the save; the repeated read just above
    // is answered from the cache.
    EXPECT_EQ(books.Loads, 2);

    // the active ones in display order: sequence, then code
    const CategoryList sorted = GetActiveCategoriesSorted(ShareItems(GetPosItemCategories()));
    // "04" and "05" share sequence 0 and are ordered by code, then come "02" with 1 and "01" with
    // 2. "03" is dropped as inactive.
    EXPECT_EQ(Codes(sorted), (std::vector<std::string>{"04", "05", "02", "01"}));
    EXPECT_EQ(Codes(GetActiveCategoriesSorted(till)), (std::vector<std::string>{"02", "01"}));
    EXPECT_TRUE(GetActiveCategoriesSorted({}).empty());
}

TEST_F(TillItemsTest, CustomisedPackagesValidNowAreHandedOutAsCopies)
{
    // March 2026, 09:00 to 18:00 (the time fields carry a date of their own, which is not read)
    auto add = [this](const char *no) {
        // Each package starts with no weekday set here; the caller switches on the days it wants
        // through the returned pointer.
        model::TCustomizePackage *p = sources.Items.Packages.Add();
        p->CustomizePackageNo = no;
        p->DateFrom = core::EncodeDate(2026, 3, 2);
        p->DateTo = core::EncodeDateTime(2026, 3, 31, 0, 0, 0, 0);
        p->TimeFrom = core::EncodeDateTime(2026, 1, 1, 9, 0, 0, 0);
        p->TimeTo = core::EncodeTime(18, 0, 0, 0);
        return p;
    };
    model::TCustomizePackage *weekdays = add("P1");
    weekdays->MonActived = weekdays->TueActived = weekdays->WedActived = true;
    weekdays->ThuActived = weekdays->FriActived = true;
    add("P2")->SunActived = true;

    // Both time limits are inclusive. DateTo is midnight at the start of 31 March, yet 17:00 that
    // day is still listed, so the date is compared by day. 1 April is a Wednesday, so it is the
    // date range and not the weekday that rules P1 out.
    struct Case
    {
        const char *what;
        core::TDateTime at;
        const char *listed;
    } cases[] = {
        {"Monday 10:00", core::EncodeDateTime(2026, 3, 2, 10, 0, 0, 0), "P1"},
        {"Monday 09:00 sharp", core::EncodeDateTime(2026, 3, 2, 9, 0, 0, 0), "P1"},
        {"Monday 18:00 sharp", core::EncodeDateTime(2026, 3, 2, 18, 0, 0, 0), "P1"},
        {"Monday 19:00", core::EncodeDateTime(2026, 3, 2, 19, 0, 0, 0), ""},
        {"Monday 08:59:59", core::EncodeDateTime(2026, 3, 2, 8, 59, 59, 0), ""},
        {"Sunday 10:00", core::EncodeDateTime(2026, 3, 8, 10, 0, 0, 0), "P2"},
        {"the last day, 17:00", core::EncodeDateTime(2026, 3, 31, 17, 0, 0, 0), "P1"},
        {"the day after", core::EncodeDateTime(2026, 4, 1, 10, 0, 0, 0), ""},
        {"the Monday before", core::EncodeDateTime(2026, 2, 23, 10, 0, 0, 0), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        now = c.at;
        const auto active = GetActiveCustomizePackages();
        ASSERT_NE(active, nullptr);
        // The numbers are joined into one string, so a package listed by mistake fails the
        // comparison just as a missing one does.
        std::string listed;
        for (int i = 0; i < active->Count(); ++i)
            listed += active->GetItems(i)->CustomizePackageNo;
        EXPECT_EQ(listed, c.listed);
    }
    EXPECT_EQ(sources.Items.PackageReads, 1) << "read once, then from the cache";
    EXPECT_EQ(sources.Items.Asked, "4020");

    // Back to Monday 10:00, when P1 alone is listed. P1 is also the first cached package, so index
    // 0 means the same package in both lists below.
    now = cases[0].at;
    const auto first = GetActiveCustomizePackages();
    ASSERT_EQ(first->Count(), 1);
    EXPECT_NE(first->GetItems(0), GetCacheCustomizePackages()->GetItems(0))
        << "a copy of the caller's";
    // Writing to the copy must leave the cached package's name empty, or one caller's change would
    // show up for the next.
    first->GetItems(0)->CustomizePackageName = "changed";
    EXPECT_TRUE(GetCacheCustomizePackages()->GetItems(0)->CustomizePackageName.empty());
}

} // namespace
} // namespace params
