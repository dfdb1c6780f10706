// The small pieces every edit of an order line shares: its operation log, the customer display
// after the change, and where the line sits in the order.
#pragma once

#include "model/sales.h"
#include "sale/SalePorts.h"

#include <functional>
#include <string>

namespace params {
class ISessionState;
}

namespace sale {

//! The operation log of a line edit (type, item number, name, money, memo, authoriser, order
//! number, level-2 price, quantity), as TSaleScreenModel::OperationLogPort.
using TOperationLog = std::function<void(const std::string &, int, const std::string &, double, const std::string &,
                                         const std::string &, const std::string &, double, double)>;

//! One operation log of a line edit with the item's level-2 price and the line's quantity; a log
//! that cannot be written never stops the edit.
void LineLog(const TOperationLog &port,
             params::ISessionState &session,
             const model::TPosOrder *order,
             const std::string &type,
             const model::TPosOrderDetail &line,
             double money,
             const std::string &memo,
             const std::string &authoriser);
//! The same with the quantity given (0: none counted).
void LineLog(const TOperationLog &port,
             params::ISessionState &session,
             const model::TPosOrder *order,
             const std::string &type,
             const model::TPosOrderDetail &line,
             double money,
             const std::string &memo,
             const std::string &authoriser,
             double quantity);
//! The pole display after a change of the line, by the display's kind; an unreachable display
//! changes nothing.
void ShowOnPole(IPoleDisplay *pole, const model::TPosOrderDetail &line, const model::TPosOrder &order);
//! The line's index in the order; -1 when it is not there.
int IndexOfLine(const model::TPosOrder &order, const model::TPosOrderDetail *line);

} // namespace sale
