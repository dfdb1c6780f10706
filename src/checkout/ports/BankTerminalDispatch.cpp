#include "checkout/ports/IBankTerminalDispatch.h"

namespace checkout {

bool IBankTerminalDispatch::PayOrderByBankTerminal(model::TPosOrder &order,
                                                   int transType,
                                                   std::string &message,
                                                   const std::string &payType)
{
    params::TTerminalAnswer answer = RunOrder(order, transType, payType, nullptr);
    message = answer.Message;
    return answer.Paid();
}

} // namespace checkout
