#include "cards/detail/CouponPaging.h"

namespace cards {

bool CouponPaging::MoveTo(int first)
{
    m_first = first;
    m_last = first + kPageSize;
    return true;
}

bool CouponPaging::ToFirst(int total)
{
    return total >= kPageSize && MoveTo(0);
}

bool CouponPaging::ToPrevious(int total)
{
    return total >= kPageSize && m_first >= kPageSize && MoveTo(m_first - kPageSize);
}

bool CouponPaging::ToNext(int total)
{
    return total >= kPageSize && total >= m_first + kPageSize && MoveTo(m_first + kPageSize);
}

bool CouponPaging::ToLast(int total)
{
    return total >= kPageSize && MoveTo(total / kPageSize * kPageSize);
}

} // namespace cards
