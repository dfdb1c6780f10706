#include "services/allpay/RefundNumbers.h"

namespace services::allpay {

namespace {

constexpr std::string_view kRefundSuffixes = "ABCDEFGHIJKLMNPQRSTUVWXYZ";

} // namespace

char TRefundNumbers::NextRefundSuffix()
{
    std::lock_guard lock(m_mutex);
    const char letter = kRefundSuffixes[static_cast<std::size_t>(m_next)];
    m_next = (m_next + 1) % static_cast<int>(kRefundSuffixes.size());
    return letter;
}

std::string TRefundNumbers::IssueRefundNo(std::string_view orderNo)
{
    std::string refundNo = std::string(orderNo) + NextRefundSuffix();
    {
        std::lock_guard lock(m_mutex);
        if (!m_issued.contains(refundNo)) {
            RecordLocked(refundNo);
            return refundNo;
        }
    }
    return refundNo + NextRefundSuffix();
}

bool TRefundNumbers::IsIssued(std::string_view refundNo) const
{
    std::lock_guard lock(m_mutex);
    return m_issued.contains(std::string(refundNo));
}

void TRefundNumbers::Record(std::string_view refundNo)
{
    std::lock_guard lock(m_mutex);
    if (!m_issued.contains(std::string(refundNo)))
        RecordLocked(refundNo);
}

std::size_t TRefundNumbers::IssuedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_issued.size();
}

void TRefundNumbers::RecordLocked(std::string_view refundNo)
{
    if (m_issued.size() > kKeepLimit)
        m_issued.clear();
    m_issued.emplace(refundNo);
}

} // namespace services::allpay
