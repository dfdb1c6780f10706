// The record array container: ownership, growth, bounds, copying and search.
#include "core/Exception.h"
#include "model/runtime/TROArray.h"
#include "model/testmodel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace model;

// An element that notes when it is freed, so the order of freeing is visible.
std::vector<int> g_freed;

class TTracked final : public TROComplexType
{
public:
    static const TROClassInfo kClassInfo;
    static std::unique_ptr<TROComplexType> CreateInstance() { return std::make_unique<TTracked>(); }
    const TROClassInfo &ClassInfo() const override { return kClassInfo; }
    explicit TTracked(int id = -1)
        : Id(id)
    {}
    ~TTracked() override { g_freed.push_back(Id); }
    int Id;
};
const TROClassInfo TTracked::kClassInfo{
    "TTracked", &TROComplexType::kClassInfo, &TTracked::CreateInstance, {}, {}, nullptr};

class TTrackedArray final : public TROArrayOf<TTracked>
{
public:
    static const TROClassInfo kClassInfo;
    static std::unique_ptr<TROComplexType> CreateInstance()
    {
        return std::make_unique<TTrackedArray>();
    }
    const TROClassInfo &ClassInfo() const override { return kClassInfo; }
};
const TROClassInfo TTrackedArray::kClassInfo{
    "TTrackedArray", &TROArray::kClassInfo, &TTrackedArray::CreateInstance, {}, {},
    &TTracked::kClassInfo};

class ArrayTest : public ::testing::Test
{
protected:
    void SetUp() override { g_freed.clear(); }
    static void Fill(TTrackedArray &array, int n)
    {
        for (int i = 0; i < n; ++i)
            array.Add(std::make_unique<TTracked>(i));
    }
};

template <typename F>
std::string ErrorClassAndText(F &&f)
{
    try {
        f();
    } catch (const core::Exception &e) {
        return std::string(e.ClassName()) + ": " + e.Text();
    }
    return "no error";
}

TEST_F(ArrayTest, GrowsByFourThenSixteenThenAQuarter)
{
    TTrackedArray array;
    std::vector<int> capacities;
    for (int i = 0; i < 183; ++i) {
        EXPECT_EQ(array.Add(nullptr), i);
        if (capacities.empty() || capacities.back() != array.Capacity())
            capacities.push_back(array.Capacity());
    }
    const std::vector<int> expected = {4, 8, 12, 28, 44, 60, 76, 95, 118, 147, 183};
    EXPECT_EQ(capacities, expected);
    EXPECT_EQ(array.Count(), 183);
}

TEST_F(ArrayTest, EmptyArrayRefusesIndexesAndIgnoresClearAndResizeToZero)
{
    TTrackedArray array;
    EXPECT_EQ(ErrorClassAndText([&] { array.GetItems(0); }),
              "EROException: Array index out of bounds (0).");
    EXPECT_EQ(ErrorClassAndText([&] { array.Delete(0); }), "EROException: Invalid index 0");
    EXPECT_EQ(ErrorClassAndText([&] { array.Delete(-1); }), "EROException: Invalid index -1");
    array.Clear();
    array.Resize(0);
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 0);
}

TEST_F(ArrayTest, BoundsErrorsLeaveTheElementsInPlace)
{
    TTrackedArray array;
    Fill(array, 5);
    EXPECT_EQ(ErrorClassAndText([&] { array.GetItems(-1); }),
              "EROException: Array index out of bounds (-1).");
    EXPECT_EQ(ErrorClassAndText([&] { array.SetItems(5, nullptr); }),
              "EROException: Array index out of bounds (5).");
    EXPECT_EQ(ErrorClassAndText([&] { array.Delete(5); }), "EROException: Invalid index 5");
    EXPECT_EQ(ErrorClassAndText([&] { array.Resize(-1); }), "ERangeError: Range check error");
    EXPECT_EQ(array.Count(), 5);
    EXPECT_TRUE(g_freed.empty());
}

TEST_F(ArrayTest, ResizeFreesFromTheTopAndCreatesDefaults)
{
    TTrackedArray array;
    array.Resize(3);
    EXPECT_EQ(array.Count(), 3);
    EXPECT_EQ(array.GetItems(2)->Id, -1);
    array.GetItems(1)->Id = 1;
    array.GetItems(2)->Id = 2;
    array.Resize(1);
    EXPECT_EQ(g_freed, (std::vector<int>{2, 1}));
    EXPECT_EQ(array.Capacity(), 1);
    array.Resize(1);
    EXPECT_EQ(g_freed.size(), 2u);

    TTrackedArray grown;
    Fill(grown, 5); // capacity 8
    grown.Resize(5);
    EXPECT_EQ(grown.Capacity(), 8); // the same count keeps a larger storage
}

TEST_F(ArrayTest, SetItemsFreesOnlyWhatItReplaces)
{
    TTrackedArray array;
    Fill(array, 3);
    array.SetItems(1, std::unique_ptr<TTracked>(array.GetItems(1)));
    EXPECT_TRUE(g_freed.empty());
    EXPECT_EQ(array.GetItems(1)->Id, 1);
    array.SetItems(1, nullptr);
    EXPECT_EQ(g_freed, (std::vector<int>{1}));
    EXPECT_EQ(array.Count(), 3);
    EXPECT_EQ(array.GetItems(1), nullptr);
}

TEST_F(ArrayTest, DeleteClosesTheGapAndTrimsStorage)
{
    TTrackedArray array;
    Fill(array, 3);
    array.Delete(0);
    EXPECT_EQ(g_freed, (std::vector<int>{0}));
    EXPECT_EQ(array.GetItems(0)->Id, 1);
    EXPECT_EQ(array.GetItems(1)->Id, 2);
    EXPECT_EQ(array.Count(), 2);
    EXPECT_EQ(array.Capacity(), 2);

    TTrackedArray five;
    Fill(five, 5);
    five.Delete(4);
    EXPECT_EQ(five.Capacity(), 4);
    five.Add(nullptr);
    EXPECT_EQ(five.Capacity(), 8);
}

TEST_F(ArrayTest, DestroyingFreesEachElementOnce)
{
    {
        TTrackedArray array;
        Fill(array, 3);
        array.Add(nullptr);
    }
    EXPECT_EQ(g_freed, (std::vector<int>{0, 1, 2}));
}

TEST_F(ArrayTest, AssignMakesADeepCopyWithNullsKept)
{
    TTestItemArray source;
    source.Add()->ItemNum = 1;
    source.Add(nullptr);
    source.Add()->ItemNum = 3;
    TTestItemArray target;
    target.Add()->ItemNum = 99;
    target.Assign(&source);
    ASSERT_EQ(target.Count(), 3);
    EXPECT_EQ(target.GetItems(0)->ItemNum, 1);
    EXPECT_NE(target.GetItems(0), source.GetItems(0));
    EXPECT_EQ(target.GetItems(1), nullptr);
    EXPECT_EQ(target.GetItems(2)->ItemNum, 3);

    target.Assign(&target); // itself: nothing changes, nothing is freed
    ASSERT_EQ(target.Count(), 3);
    EXPECT_EQ(target.GetItems(2)->ItemNum, 3);
}

TEST_F(ArrayTest, AssignRefusesOtherClassesAndKeepsItsElements)
{
    TTestItemArray target;
    target.Add()->ItemNum = 7;
    EXPECT_EQ(ErrorClassAndText([&] { target.Assign(nullptr); }),
              "EConvertError: Cannot assign a nil to a TTestItemArray");
    TOtherItemArray other;
    EXPECT_EQ(ErrorClassAndText([&] { target.Assign(&other); }),
              "EConvertError: Cannot assign a TOtherItemArray to a TTestItemArray");
    TTestItem record;
    EXPECT_EQ(ErrorClassAndText([&] { target.Assign(&record); }),
              "EConvertError: Cannot assign a TTestItem to a TTestItemArray");
    TROComplexType bare;
    target.Assign(&bare); // a bare base object: nothing happens
    ASSERT_EQ(target.Count(), 1);
    EXPECT_EQ(target.GetItems(0)->ItemNum, 7);
}

TEST_F(ArrayTest, CloneOwnsItsOwnElements)
{
    TTestItemArray source;
    source.Add()->ItemName = "a";
    std::unique_ptr<TROComplexType> copy = source.Clone();
    auto &cloned = static_cast<TTestItemArray &>(*copy);
    ASSERT_EQ(cloned.Count(), 1);
    cloned.GetItems(0)->ItemName = "b";
    EXPECT_EQ(source.GetItems(0)->ItemName, "a");
    EXPECT_STREQ(cloned.ClassName(), "TTestItemArray");
    EXPECT_EQ(&cloned.GetItemClass(), &TTestItem::kClassInfo);
}

// A borrowing array reads its owner's records, keeps the owner alive, frees none of its records,
// and takes copies of its own before any change, so that the owner's records never change
// through it.
TEST_F(ArrayTest, BorrowedRecordsStayTheOwnersAndAChangeCopiesThemFirst)
{
    struct TChange
    {
        const char *Name;
        void (*Apply)(TTestItemArray &);
        std::vector<int> Left; // the borrowing array's item numbers after the change (0: null)
    };
    const TChange changes[] = {
        {"Add", [](TTestItemArray &a) { a.Add()->ItemNum = 9; }, {1, 0, 3, 9}},
        {"SetItems", [](TTestItemArray &a) { a.SetItems(1, std::make_unique<TTestItem>()); }, {1, 0, 3}},
        {"ReleaseItem", [](TTestItemArray &a) { a.ReleaseItem(0)->ItemNum = 5; }, {0, 0, 3}},
        {"Delete", [](TTestItemArray &a) { a.Delete(0); }, {0, 3}},
        {"Resize", [](TTestItemArray &a) { a.Resize(1); }, {1}},
        {"Clear", [](TTestItemArray &a) { a.Clear(); }, {}},
        {"Assign", [](TTestItemArray &a) { a.Assign(&a); }, {1, 0, 3}},
        {"Assign another", [](TTestItemArray &a) {
             TTestItemArray other;
             other.Add()->ItemNum = 7;
             a.Assign(&other);
         }, {7}},
    };
    for (const TChange &change : changes) {
        SCOPED_TRACE(change.Name);
        auto owner = std::make_shared<TTestItemArray>();
        for (int num : {1, 2, 3})
            owner->Add()->ItemNum = num;
        TTestItemArray borrowing;
        borrowing.Borrow({owner->GetItems(0), nullptr, owner->GetItems(2)}, owner);
        ASSERT_TRUE(borrowing.Borrowed());
        EXPECT_EQ(borrowing.Count(), 3);
        EXPECT_EQ(borrowing.Capacity(), 3);
        EXPECT_EQ(borrowing.GetItems(0), owner->GetItems(0));
        EXPECT_EQ(borrowing.GetItems(1), nullptr);

        change.Apply(borrowing);
        const bool changed = change.Name != std::string("Assign");
        EXPECT_EQ(borrowing.Borrowed(), !changed);
        std::vector<int> left;
        for (int i = 0; i < borrowing.Count(); ++i)
            if (TTestItem *item = borrowing.GetItems(i)) {
                left.push_back(item->ItemNum);
                if (changed)
                    item->ItemNum += 100;
            } else {
                left.push_back(0);
            }
        EXPECT_EQ(left, change.Left);
        // The owner's records are as they were.
        EXPECT_EQ(owner->GetItems(0)->ItemNum, 1);
        EXPECT_EQ(owner->GetItems(2)->ItemNum, 3);
    }
}

// A borrowing array that goes frees none of its records: the owner frees each once, when its
// last holder (the borrowing array's keeper among them) lets go.
TEST_F(ArrayTest, ABorrowingArrayFreesNoneOfItsRecords)
{
    auto owner = std::make_shared<TTrackedArray>();
    Fill(*owner, 3);
    {
        TTrackedArray borrowing;
        borrowing.Borrow({owner->GetItems(2), owner->GetItems(0)}, owner);
        borrowing.ShrinkToFit();
        EXPECT_EQ(borrowing.GetItems(0)->Id, 2);
    }
    EXPECT_TRUE(g_freed.empty());
    {
        TTrackedArray borrowing;
        borrowing.Borrow({owner->GetItems(1)}, owner);
        owner.reset();
        EXPECT_TRUE(g_freed.empty());
    }
    EXPECT_EQ(g_freed, (std::vector<int>{0, 1, 2}));
}

TEST_F(ArrayTest, IndexOfMatchesAsTextAndSkipsNulls)
{
    TTestItemArray items;
    items.Add(nullptr);
    TTestItem *first = items.Add();
    first->ItemNum = 5;
    first->ItemName = "abc";
    items.Add()->ItemNum = 6;

    EXPECT_EQ(items.IndexOf("ItemNum", TROVariant(std::int64_t{5})), 1);
    EXPECT_EQ(items.IndexOf("ItemNum", TROVariant(std::string("5"))), 1);
    EXPECT_EQ(items.IndexOf("itemname", TROVariant(std::string("ABC"))), 1);
    EXPECT_EQ(items.IndexOf("ItemNum", TROVariant(std::int64_t{6}), 0, TROSearchOption::None), 2);
    EXPECT_EQ(items.IndexOf("ItemNum", TROVariant(std::int64_t{7})), -1);
    EXPECT_EQ(items.IndexOf("ItemNum", TROVariant(std::int64_t{5}), 3), -1);
    EXPECT_EQ(ErrorClassAndText([&] { items.IndexOf("ItemNum", TROVariant(std::int64_t{5}), -1); }),
              "EROException: Array index out of bounds (-1).");
    EXPECT_EQ(ErrorClassAndText([&] { items.IndexOf("Missing", TROVariant(std::int64_t{5})); }),
              "EPropertyError: Property Missing does not exist");
    TTestItemArray empty;
    EXPECT_EQ(empty.IndexOf("Missing", TROVariant(std::int64_t{5})), -1);
}

} // namespace
