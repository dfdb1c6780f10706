// Wholesale orders and their lines, always with their server classes, and the other cash
// in/out documents of the same server module.
#pragma once

#include "model/sales.h"
#include "model/wholesale.h"
#include "services/json/JsonConverter.h"

namespace services::json {

//! One line; its commission is read, never written.
class TWholesaleOrderDetailJson : public TTableJsonConverter<TWholesaleOrderDetailJson,
                                                             model::TWholesaleOrderDetail,
                                                             model::TWholesaleOrderDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! The wholesale order; a blank client is left out.
class TWholesaleOrderJson : public TTableJsonConverter<TWholesaleOrderJson, model::TWholesaleOrder>
{
public:
    static const TJsonConverterDef &Table();
};

//! A cash in/out document outside sales; its class only when asked for, and its optional
//! partners (supplier, inner branch, client) only when set.
class TOtherInoutJson : public TTableJsonConverter<TOtherInoutJson, model::TOtherInout>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
