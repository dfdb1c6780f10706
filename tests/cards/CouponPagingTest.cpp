// The member detail screen's coupon pages of 100 for the totals the member centre gives.
#include "cards/detail/CouponPaging.h"

#include <gtest/gtest.h>

#include <utility>

namespace cards {
namespace {

std::pair<int, int> Rows(const CouponPaging &paging)
{
    return {paging.FirstRow(), paging.LastRow()};
}

TEST(CouponPagingTest, BelowOnePageNothingMoves)
{
    CouponPaging paging;
    EXPECT_FALSE(paging.ToFirst(99));
    EXPECT_FALSE(paging.ToPrevious(99));
    EXPECT_FALSE(paging.ToNext(99));
    EXPECT_FALSE(paging.ToLast(99));
    EXPECT_EQ(Rows(paging), std::make_pair(0, 100));
}

TEST(CouponPagingTest, MovesByHundredsWithinTheTotal)
{
    CouponPaging paging;
    EXPECT_TRUE(paging.ToLast(200));
    EXPECT_EQ(Rows(paging), std::make_pair(200, 300)) << "exactly 200 reaches an empty last page";

    EXPECT_TRUE(paging.ToFirst(250));
    EXPECT_FALSE(paging.ToPrevious(250));
    EXPECT_TRUE(paging.ToNext(250));
    EXPECT_TRUE(paging.ToNext(250));
    EXPECT_EQ(Rows(paging), std::make_pair(200, 300));
    EXPECT_FALSE(paging.ToNext(250)) << "stops at the page holding the last coupons";
    EXPECT_EQ(Rows(paging), std::make_pair(200, 300));
    EXPECT_TRUE(paging.ToPrevious(250));
    EXPECT_EQ(Rows(paging), std::make_pair(100, 200));
}

} // namespace
} // namespace cards
