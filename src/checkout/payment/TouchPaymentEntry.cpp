#include "checkout/payment/TouchPaymentEntry.h"

#include "model/sales.h"

#include <utility>

namespace checkout {

TouchPaymentEntry::TouchPaymentEntry(PartsSource parts, ScreenRunner runner)
    : m_parts(std::move(parts))
    , m_runner(std::move(runner))
{}

bool TouchPaymentEntry::ShowTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &startTender)
{
    if (!order)
        return false;
    // the screen works on the caller's order itself: the checkout routine keeps the copy a
    // cancelled payment restores, and a second deep copy here would only cost its time
    PaymentScreenModel screen(m_parts(), std::move(order), startTender);
    screen.Show();
    if (screen.Result() == PaymentScreenResult::Open)
        m_runner(screen);
    if (std::unique_ptr<model::TPosOrder> settled = screen.TakeOrder()) {
        order = std::move(settled);
        return true;
    }
    order = screen.ReleaseOrder();
    return false;
}

} // namespace checkout
