// The item master data as the centre's JSON services send it: items with their
// barcodes, grades (sale units with their own codes and prices), kits and
// extension attributes, and the store matrix (an item's stock, price and sale
// rules in one branch). The store matrix is also written back.
//
// Several flags come as text ("true", "false", a number). A text that is none
// of these reads as if the member were missing and logs one WARN line naming
// the converter, the item and the key, so that one bad item never stops the
// rest of a page. No converter logs a value it reads.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "services/json/JsonConverter.h"

#include <memory>

namespace services::json {

//! The fifteen extension attributes of an item.
class TPosItemMatrixJson
    : public TTableJsonConverter<TPosItemMatrixJson, model::TPosItemMatrix, model::TPosItemMatrixArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TItemBarJson : public TTableJsonConverter<TItemBarJson, model::TItemBar, model::TItemBarArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TPosItemKitJson
    : public TTableJsonConverter<TPosItemKitJson, model::TPosItemKit, model::TPosItemKitArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TPosItemGradeJson
    : public TTableJsonConverter<TPosItemGradeJson, model::TPosItemGrade, model::TPosItemGradeArray>
{
public:
    //! The point, sale-cease and weight flags are text: 1 true, 2 false, 0 not given.
    //! "itemGradeSaleCeaseFlag" goes to ItemGradeSaleCaseFlag; the Boolean
    //! ItemGradeSaleCeaseFlag is not read.
    static const TJsonConverterDef &Table();
};

class TPosItemJson : public TTableJsonConverter<TPosItemJson, model::TPosItem, model::TPosItemArray>
{
public:
    //! "itemSaleNoStore" is text, true when missing or empty. The barcode, kit and grade lists
    //! replace the record's only when present; "posItemMatrix" gives the matrix or nil.
    static const TJsonConverterDef &Table();
};

class TStoreMatrixJson
    : public TTableJsonConverter<TStoreMatrixJson, model::TStoreMatrix, model::TStoreMatrixArray>
{
public:
    //! Reader and writer in one table: the writer trims strings, writes Doubles as "0.00##",
    //! the last-edit time only when set, and never the sleep flag, "storeMatrixManage" nor
    //! the other read-only keys. "storeMatrixManage" is text, true when missing or empty;
    //! "storeMatrixStockEnabled" is text, 2 true, 1 false, 0 not given.
    static const TJsonConverterDef &Table();
    //! The transfer-return flag of a reply's "result": false for nil; true without a "list"
    //! array; false for an empty list or one of two or more items; else the one item's
    //! "itemBranchReturn".
    static bool FromJsonReturnFlag(const TJsonValue *result);
};

} // namespace services::json
