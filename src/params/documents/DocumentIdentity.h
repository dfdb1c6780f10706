// How a document whose save had an unknown outcome is looked for on the business server
// before it could be sent again (an other in/out document is read by the bill number the till
// drew for it, ReadOtherInout): the document as the server stored it, or null when the server
// confirms it has none; a failing look-up raises.
#pragma once

#include "model/logistics.h"
#include "services/retail/BizJsonRpcService.h"

#include <memory>
#include <string>

namespace params {

//! A new stock-check order among the branch's orders of its creation day: the one of the same
//! storehouse, scope and creator whose CheckOrderDate (a stamp the till sets and the server
//! keeps) is the same to the millisecond.
std::unique_ptr<model::TCheckOrder> FindSavedCheckOrder(services::IBizJsonRpcService &biz,
                                                        const model::TCheckOrder &order);

} // namespace params
