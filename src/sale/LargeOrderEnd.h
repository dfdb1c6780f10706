// Giving back what a large order freed when it ends. An order of many lines frees many MB when it
// ends (its lines, the checkout's or the receipt's copy of them, the grid's rows). The allocator
// keeps what was freed for later blocks, and a till that holds it all day shows it as resident
// memory it does not use: once the routine that ended such an order has let everything go (the
// end of the scope that holds this), the heap's free memory goes back to the system. A small
// order gives nothing back: the give-back walks the whole heap (1-2 ms on a day's heap at 100,000
// items), time the cashier would wait after every sale for the little a small sale frees.
#pragma once

#include <functional>
#include <utility>

namespace sale {

class TLargeOrderEnd
{
public:
    //! From this many lines an order counts as large.
    static constexpr int kLargeOrderLines = 100;

    //! `lines`: the order's lines as its routine starts; `giveBack` gives the heap's free memory
    //! back (none: nothing is given back).
    TLargeOrderEnd(int lines, std::function<void()> giveBack)
        : m_giveBack(lines >= kLargeOrderLines ? std::move(giveBack) : std::function<void()>())
    {}
    //! The order has ended: its memory is given back when the scope is left. A routine that
    //! leaves the order where it was (refused, cancelled) never says so.
    void Ended() { m_ended = true; }
    ~TLargeOrderEnd()
    {
        if (!m_ended || !m_giveBack)
            return;
        try {
            m_giveBack();
        } catch (...) {
            // memory given back or not, the order has ended as it should
        }
    }
    TLargeOrderEnd(const TLargeOrderEnd &) = delete;
    TLargeOrderEnd &operator=(const TLargeOrderEnd &) = delete;

private:
    std::function<void()> m_giveBack;
    bool m_ended = false;
};

} // namespace sale
