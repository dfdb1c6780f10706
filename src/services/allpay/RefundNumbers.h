// The refund numbers of one run: each new refund of an order gets the order number and the
// next suffix letter (A to Z without O, round again after Z), and the numbers made are kept so
// that a number is never issued twice. One object per till, owned by the application context,
// shared by the payment client and the TaoXianDa result report; thread-safe.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace services::allpay {

class TRefundNumbers
{
public:
    //! More numbers than this and the list starts again.
    static constexpr std::size_t kKeepLimit = 500;

    //! The next letter of the 25 (A to Z without O), round again after Z.
    char NextRefundSuffix();
    //! A new refund number of the order: the number and the next suffix; when that number was
    //! issued before a second suffix letter is appended (that longer number is not recorded).
    std::string IssueRefundNo(std::string_view orderNo);
    //! True when the number was issued in this run (and not dropped at the limit).
    bool IsIssued(std::string_view refundNo) const;
    //! Records a number given from outside (a repeated refund keeps its number).
    void Record(std::string_view refundNo);
    std::size_t IssuedCount() const;

private:
    void RecordLocked(std::string_view refundNo);

    mutable std::mutex m_mutex;
    int m_next = 0;
    std::unordered_set<std::string> m_issued;
};

} // namespace services::allpay
