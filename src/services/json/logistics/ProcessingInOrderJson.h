// Goods taken into a storehouse from processing, always with their server classes.
#pragma once

#include "model/logistics.h"
#include "services/json/JsonConverter.h"

namespace services::json {

//! One line; its use quantity keeps its fraction both ways.
class TProcessingInOrderDetailJson
    : public TTableJsonConverter<TProcessingInOrderDetailJson,
                                 model::TProcessingInOrderDetail,
                                 model::TProcessingInOrderDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! The document; a new one (no number) and dates of 0 leave their keys out.
class TProcessingInOrderJson
    : public TTableJsonConverter<TProcessingInOrderJson, model::TProcessingInOrder>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
