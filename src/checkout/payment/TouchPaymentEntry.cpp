#include "checkout/payment/TouchPaymentEntry.h"

#include "model/runtime/CloneOf.h"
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
    // the screen works on its own copy: whatever it does to an order it does not settle, the
    // caller's order stays as it was
    PaymentScreenModel screen(m_parts(), model::CloneOf(*order), startTender);
    screen.Show();
    if (screen.Result() == PaymentScreenResult::Open)
        m_runner(screen);
    std::unique_ptr<model::TPosOrder> settled = screen.TakeOrder();
    if (!settled)
        return false;
    order = std::move(settled);
    return true;
}

} // namespace checkout
