// The text of an order for the settlement failure log: its plain JSON form,
// masked for the log (pay codes, card and account numbers, open ids). The
// order is not touched: the sums the writer recomputes are computed on a copy.
#pragma once

#include "model/sales.h"

#include <string>

namespace services::json {

std::string OrderLogText(const model::TPosOrder &order);

} // namespace services::json
