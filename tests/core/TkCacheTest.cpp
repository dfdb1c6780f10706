/*
 * Checks a name-keyed cache of counted lists: how names match, what ends an entry, and what a
 * holder still sees afterwards. Add takes a list with a hit limit and a lifetime in minutes, Get
 * counts a hit and hands out a shared entry, and Remove, Clear, a sweep, a failed look-up or the
 * cache's destruction drops it. The fixture's tests move a fixed clock by hand and call the sweep
 * themselves, so real time plays no part. The last two tests run real threads with a 1 ms period
 * instead.
 */
#include "core/TkCache.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <memory>
#include <thread>
#include <string>
#include <vector>

namespace core {
namespace {

using namespace std::chrono_literals;

// A list as the cache sees one: anything with a count.
struct List
{
    std::vector<int> items;
    int GetCount() const { return static_cast<int>(items.size()); }
};

using Cache = TTkCacheT<List>;

std::unique_ptr<List> MakeList(int n)
{
    auto list = std::make_unique<List>();
    // resize fills the new items with zeros, and the reader thread's sum check at the end relies
    // on that.
    list->items.resize(static_cast<std::size_t>(n));
    return list;
}

class TkCacheTest : public ::testing::Test
{
protected:
    // Must stay declared before the cache, which is constructed from it.
    std::shared_ptr<FixedClock> clock =
        std::make_shared<FixedClock>(EncodeDateTime(2026, 12, 15, 9, 30, 0, 0));
    // A long period: the tests below call the sweep themselves.
    Cache cache{clock, std::chrono::hours(1)};
};

TEST_F(TkCacheTest, NamesFoldOnlyLatinLettersAndKeepTheCallersNameInTheDuplicateError)
{
    cache.Add("branch", MakeList(3), -1, -1);
    auto entry = cache.Get("BRANCH");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetName(), "BRANCH");
    EXPECT_EQ(entry->GetCount(), 3);

    auto mine = MakeList(1);
    List *kept = mine.get();
    try {
        // std::move is only a cast: the list stays with the caller as long as Add refuses the name
        // before taking the pointer.
        cache.Add("Branch", std::move(mine), -1, -1);
        FAIL() << "a taken name was accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Text(), "Duplicated name Branch");
    }
    EXPECT_EQ(mine.get(), kept) << "the caller keeps its list after a refused Add";

    cache.Add("商品类别", MakeList(2), -1, -1);
    EXPECT_TRUE(cache.Get("商品类别"));
    EXPECT_FALSE(cache.Get("商品类"));
    EXPECT_EQ(cache.EntryCount(), 2);
}

TEST_F(TkCacheTest, HitLimitCountsSuccessfulLookUps)
{
    cache.Add("two", MakeList(1), 2, -1);
    EXPECT_TRUE(cache.Get("two"));
    EXPECT_TRUE(cache.Get("two"));
    EXPECT_FALSE(cache.Get("two"));
    EXPECT_EQ(cache.EntryCount(), 0) << "the ended entry is removed by the look-up";

    // -1 lifts the hit limit, but 0 and other negatives such as -3 allow no look-up at all.
    cache.Add("zero", MakeList(1), 0, -1);
    EXPECT_FALSE(cache.Get("zero"));
    cache.Add("negative", MakeList(1), -3, -1);
    EXPECT_FALSE(cache.Get("negative"));
    EXPECT_EQ(cache.EntryCount(), 0);
}

TEST_F(TkCacheTest, LifetimeEndsTheEntryAndZeroOrLessNeverDoes)
{
    cache.Add("minute", MakeList(1), -1, 1);
    cache.Add("never", MakeList(1), -1, 0);
    cache.Add("never2", MakeList(1), -1, -5);
    EXPECT_EQ(cache.Get("never")->GetExpiresAt().Value(), -1.0);
    // One minute is 60,000 ms: at 59,999 the entry still answers, and one more millisecond ends
    // it.
    clock->Advance(59'999);
    EXPECT_TRUE(cache.Get("minute"));
    clock->Advance(1);
    EXPECT_FALSE(cache.Get("minute"));
    // The LL suffix matters: a year is 31,536,000,000 ms, too large for a 32-bit int.
    clock->Advance(365LL * 24 * 3600 * 1000);
    EXPECT_TRUE(cache.Get("never"));
    EXPECT_TRUE(cache.Get("never2"));
}

TEST_F(TkCacheTest, SweepDropsOnlyEndedEntries)
{
    cache.Add("short", MakeList(1), -1, 1);
    cache.Add("long", MakeList(1), -1, 10);
    cache.Add("used", MakeList(1), 1, -1);
    // Uses up the single hit; the entry stays stored until the sweep, which leaves only the
    // ten-minute one after two minutes.
    ASSERT_TRUE(cache.Get("used"));
    clock->Advance(2 * 60'000);
    cache.SweepExpired();
    EXPECT_EQ(cache.EntryCount(), 1);
    EXPECT_TRUE(cache.Get("long"));
}

TEST_F(TkCacheTest, HolderKeepsItsListAcrossRemoveAndClear)
{
    cache.Add("items", MakeList(4), -1, -1);
    auto held = cache.Get("items");
    cache.Remove("ITEMS");
    EXPECT_FALSE(cache.Get("items"));
    cache.Add("items", MakeList(1), -1, -1);
    auto second = cache.Get("items");
    cache.Clear();
    // Clearing an already empty cache must be harmless.
    cache.Clear();
    ASSERT_TRUE(held && second);
    EXPECT_EQ(held->GetCount(), 4);
    EXPECT_EQ(held->GetData()->items.size(), 4u);
    EXPECT_EQ(second->GetCount(), 1);
    cache.Remove("absent");
}

TEST_F(TkCacheTest, AnEntryKnowsWhenItHasLeftTheCache)
{
    cache.Add("removed", MakeList(1), -1, -1);
    cache.Add("cleared", MakeList(1), -1, -1);
    cache.Add("used", MakeList(1), 1, -1);
    cache.Add("swept", MakeList(1), -1, 1);
    auto removed = cache.Get("removed");
    // Takes the only allowed hit, yet the entry is not dropped until the next look-up fails.
    auto used = cache.Get("used");
    auto swept = cache.Get("swept");
    EXPECT_FALSE(removed->IsDropped());
    cache.Remove("REMOVED");
    EXPECT_TRUE(removed->IsDropped());
    EXPECT_FALSE(cache.Get("used")) << "the second look-up ends it";
    EXPECT_TRUE(used->IsDropped());
    clock->Advance(2 * 60'000);
    cache.SweepExpired();
    EXPECT_TRUE(swept->IsDropped());

    auto cleared = cache.Get("cleared");
    EXPECT_FALSE(cleared->IsDropped());
    cache.Clear();
    EXPECT_TRUE(cleared->IsDropped());

    std::shared_ptr<Cache::Entry> outlived;
    {
        Cache other{clock, std::chrono::hours(1)};
        other.Add("x", MakeList(1), -1, -1);
        outlived = other.Get("x");
    }
    EXPECT_TRUE(outlived->IsDropped()) << "a destroyed cache drops what it held";
}

TEST_F(TkCacheTest, SetHitsIgnoresNegativeValues)
{
    cache.Add("x", MakeList(1), 5, -1);
    auto entry = cache.Get("x");
    EXPECT_EQ(entry->GetHits(), 1);
    entry->SetHits(-5);
    EXPECT_EQ(entry->GetHits(), 1);
    // Reaches the limit of 5 given to Add, so the next look-up fails.
    entry->SetHits(5);
    EXPECT_FALSE(cache.Get("x"));
}

TEST(TkCacheSweepThread, SweepsOnItsOwnThreadEveryPeriod)
{
    auto clock = std::make_shared<FixedClock>(EncodeDateTime(2026, 12, 15, 9, 30, 0, 0));
    Cache cache(clock, 1ms);
    cache.Add("soon", MakeList(1), -1, 1);
    auto held = cache.Get("soon");
    clock->Advance(61'000);
    // Waiting for the thread's next sweep, not for time to pass.
    const std::uint64_t before = cache.SweepsDone();
    cache.WaitForSweepAfter(before, 10s);
    // The first counted sweep may have begun before the clock moved; the second surely starts
    // after it.
    cache.WaitForSweepAfter(before + 1, 10s);
    EXPECT_GE(cache.SweepsDone(), before + 2);
    EXPECT_EQ(cache.EntryCount(), 0);
    EXPECT_EQ(held->GetCount(), 1);
}

TEST(TkCacheThreads, ReaderKeepsItsListWhileAnotherThreadResetsTheCache)
{
    Cache cache(nullptr, 1ms);
    cache.Add("items", MakeList(100), -1, -1);
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::atomic<bool> wrongCount{false};
    std::thread reader([&] {
        while (!stop) {
            // The shared entry keeps the list alive during the read, even if Clear runs meanwhile;
            // a miss between Clear and Add just loops again.
            if (auto entry = cache.Get("items")) {
                const List *list = entry->GetData();
                long sum = 0;
                for (int v : list->items)
                    sum += v;
                if (static_cast<int>(list->items.size()) != entry->GetCount() || sum != 0)
                    wrongCount = true;
                ++reads;
            }
        }
    });
    for (int i = 0; i < 2000; ++i) {
        cache.Clear();
        // Sizes cycle from 100 to 106, so a count paired with another list's items would usually
        // show.
        cache.Add("items", MakeList(100 + i % 7), -1, -1);
    }
    // Must precede the join, or the reader would never leave its loop.
    stop = true;
    reader.join();
    EXPECT_FALSE(wrongCount);
    EXPECT_EQ(cache.EntryCount(), 1);
}

} // namespace
} // namespace core
