/*
 * Turns an order into one masked line of JSON for the log, replacing invalid UTF-8 with the
 * replacement character so the dump does not throw.
 */
#include "services/json/order/OrderLogText.h"

#include "services/json/JsonLogMask.h"
#include "services/json/order/PosOrderJson.h"

namespace services::json {

std::string OrderLogText(const model::TPosOrder &order)
{
    std::unique_ptr<model::TROComplexType> copy = order.Clone();
    auto &writable = static_cast<model::TPosOrder &>(*copy);
    return MaskedForLog(TPosOrderJson::ToJson(writable, true))
        .dump(-1, ' ', false, TJsonValue::error_handler_t::replace);
}

} // namespace services::json
