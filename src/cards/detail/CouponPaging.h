// The member detail screen's coupon pages: 100 coupons a page, asked from the member centre as
// the first and the last row index. Nothing moves while the centre holds fewer than 100.
#pragma once

namespace cards {

class CouponPaging
{
public:
    static constexpr int kPageSize = 100;

    int FirstRow() const { return m_first; }
    int LastRow() const { return m_last; }

    //! Each answers whether the page moved (and must be read again) for the total the centre
    //! gave last: "<<", "<", ">", ">>".
    bool ToFirst(int total);
    bool ToPrevious(int total);
    bool ToNext(int total);
    bool ToLast(int total);

private:
    bool MoveTo(int first);

    int m_first = 0;
    int m_last = kPageSize;
};

} // namespace cards
