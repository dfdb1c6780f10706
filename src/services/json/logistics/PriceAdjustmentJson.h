// Price adjustments: the document the business server shows (written with the hint)
// and the one the retail server saves and puts into effect (without it), and the element
// price adjustment, which the till only sends.
#pragma once

#include "model/items.h"
#include "services/json/JsonConverter.h"

namespace services::json {

//! One line: the item travels as "posVariantNum"; the top-level item and grade numbers are
//! only read.
class TPriceAdjustmentDetailJson : public TTableJsonConverter<TPriceAdjustmentDetailJson,
                                                              model::TPriceAdjustmentDetail,
                                                              model::TPriceAdjustmentDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! The document. The hint chooses the server class, the form of the applied branches (text,
//! or the list of their numbers) and the lines' flag; the branches always read back as text.
class TPriceAdjustmentJson : public TTableJsonConverter<TPriceAdjustmentJson,
                                                        model::TPriceAdjustment,
                                                        model::TPriceAdjustmentArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! One line of an element price adjustment (writer only); the grade and parent only when set.
class TElementPriceAdjustmentDetailJson
    : public TTableJsonConverter<TElementPriceAdjustmentDetailJson,
                                 model::TElementPriceAdjustmentDetail,
                                 model::TElementPriceAdjustmentDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! The element price adjustment (writer only), always with its class.
class TElementPriceAdjustmentJson
    : public TTableJsonConverter<TElementPriceAdjustmentJson, model::TElementPriceAdjustment>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
