// Inner orders between the branches of a tenant.
#pragma once

#include "model/logistics.h"
#include "services/json/JsonConverter.h"

namespace services::json {

//! One line; its texts go out as stored, untrimmed.
class TInnerOrderDetailJson : public TTableJsonConverter<TInnerOrderDetailJson,
                                                         model::TInnerOrderDetail,
                                                         model::TInnerOrderDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! The inner order; its own texts are trimmed.
class TInnerOrderJson : public TTableJsonConverter<TInnerOrderJson, model::TInnerOrder>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
