// Wholesale orders and their lines, always with their server classes.
#pragma once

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

} // namespace services::json
