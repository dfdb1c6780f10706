// Item-side and promotion-side master data of the download sets: stock (by
// lot, batch and variant), member marketing actions, branch prices of item
// grades, point exchange orders, sale modes and branch item settings. Nested
// lists that a record is read without are empty, never null.
#pragma once

#include "model/cards.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/promotions.h"
#include "services/json/JsonConverter.h"

namespace services::json {

#define TILL_JSON_CONVERTER(Name, Record)                                                         \
    class Name : public TTableJsonConverter<Name, model::Record, model::Record##Array>            \
    {                                                                                             \
    public:                                                                                       \
        static const TJsonConverterDef &Table();                                                  \
    }

TILL_JSON_CONVERTER(TInventoryLnDetailJson, TInventoryLnDetail);
TILL_JSON_CONVERTER(TInventoryBatchDetailJson, TInventoryBatchDetail);
TILL_JSON_CONVERTER(TInventoryMatrixJson, TInventoryMatrix);
TILL_JSON_CONVERTER(TInventoryJson, TInventory);
TILL_JSON_CONVERTER(TMarketActionDetailJson, TMarketActionDetail);
TILL_JSON_CONVERTER(TMarketActionJson, TMarketAction);
TILL_JSON_CONVERTER(TPointOrderDetailJson, TPointOrderDetail);
TILL_JSON_CONVERTER(TPointOrderJson, TPointOrder);
TILL_JSON_CONVERTER(TSaleModeJson, TSaleMode);
TILL_JSON_CONVERTER(TSaleModeItemJson, TSaleModeItem);
TILL_JSON_CONVERTER(TSaleModeBranchJson, TSaleModeBranch);
TILL_JSON_CONVERTER(TBranchItemJson, TBranchItem);

#undef TILL_JSON_CONVERTER

//! Read and written ("BranchItemGradeDTO"). ItemGradeSaleCeaseState: 1 the server said true,
//! 2 false, 3 nothing (also for a text that is no flag, which logs one WARN line).
class TBranchItemGradeJson
    : public TTableJsonConverter<TBranchItemGradeJson, model::TBranchItemGrade, model::TBranchItemGradeArray>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
