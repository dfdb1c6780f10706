// Stock adjustments and requisitions from the distribution centre as the business
// server exchanges them. Without the hint only the state, the lines and the user carry a class.
#pragma once

#include "model/logistics.h"
#include "services/json/JsonConverter.h"

namespace services::json {

//! One line of a stock adjustment; the list writer hands its flag to the lines.
class TAdjustmentOrderDetailJson : public TTableJsonConverter<TAdjustmentOrderDetailJson,
                                                              model::TAdjustmentOrderDetail,
                                                              model::TAdjustmentOrderDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! The stock adjustment; its branch is written, never read; its lines always with their class.
class TAdjustmentOrderJson
    : public TTableJsonConverter<TAdjustmentOrderJson, model::TAdjustmentOrder>
{
public:
    static const TJsonConverterDef &Table();
};

//! One line of a requisition.
class TRequestOrderDetailJson : public TTableJsonConverter<TRequestOrderDetailJson,
                                                           model::TRequestOrderDetail,
                                                           model::TRequestOrderDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! The requisition with its lines (always with their class) and the acting user.
class TRequestOrderJson : public TTableJsonConverter<TRequestOrderJson, model::TRequestOrder>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
