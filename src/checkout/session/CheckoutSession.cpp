/*
 * Owns the order through one checkout; a null order at the start becomes a new one, and after
 * TakeOrder the Order() accessors must not be used until ReplaceOrder.
 */
#include "checkout/session/CheckoutSession.h"

#include <utility>

namespace checkout {

CheckoutSession::CheckoutSession(std::unique_ptr<model::TPosOrder> order, std::string startTender)
    : FStartTender(std::move(startTender))
    , m_order(order ? std::move(order) : std::make_unique<model::TPosOrder>())
{
    PointValue = m_order->OrderPoint;
}

void CheckoutSession::ReplaceOrder(std::unique_ptr<model::TPosOrder> order)
{
    if (order)
        m_order = std::move(order);
}

std::unique_ptr<model::TPosOrder> CheckoutSession::TakeOrder()
{
    return std::move(m_order);
}

} // namespace checkout
