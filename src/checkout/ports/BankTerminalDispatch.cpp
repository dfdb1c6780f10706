/*
 * Reduces the virtual RunOrder's answer to an outcome and a text, so an implementation overrides
 * only RunOrder.
 */
#include "checkout/ports/IBankTerminalDispatch.h"

namespace checkout {

services::TPeerOutcome IBankTerminalDispatch::PayOrderByBankTerminal(model::TPosOrder &order,
                                                                      int transType,
                                                                      std::string &message,
                                                                      const std::string &payType)
{
    const params::TTerminalAnswer answer = RunOrder(order, transType, payType, nullptr);
    // Overwrites the caller's text whatever the outcome, paid included; if RunOrder throws, the
    // old text stays.
    message = answer.Message;
    return answer.Outcome;
}

} // namespace checkout
