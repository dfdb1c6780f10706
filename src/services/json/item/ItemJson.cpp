#include "services/json/item/ItemJson.h"

#include "services/json/RowMakers.h"
#include "services/json/TextFlag.h"

namespace services::json {

using namespace rows;

namespace {

//! A nested record read by its converter when the member is an object; otherwise left alone.
TJsonKeyRow Nested(std::string key, std::string property, const TJsonConverterDef &nested)
{
    TJsonKeyRow row = Row(std::move(key), std::move(property), TJsonForm::Record, TJsonWhen::HasElements);
    row.Nested = &nested;
    return row;
}

//! A text flag stored as a tri-state: 0 when not given, else the value for true or false.
template <typename TRecord>
TJsonKeyRow TriState(const char *key,
                     const char *converter,
                     int TRecord::*field,
                     int whenTrue,
                     int whenFalse,
                     std::int64_t (*number)(const TRecord &))
{
    return Computed(key, {}, [=](const TJsonValue &object, TROComplexType &record) {
        auto &typed = As<TRecord>(record);
        const int state = ReadFlagState(object, key, converter, number(typed));
        typed.*field = state == 0 ? 0 : (state == 1 ? whenTrue : whenFalse);
    });
}

std::int64_t GradeNumber(const model::TPosItemGrade &grade)
{
    return grade.ItemGradeNum;
}

std::int64_t MatrixItemNumber(const model::TStoreMatrix &matrix)
{
    return matrix.ItemNum;
}

} // namespace

const TJsonConverterDef &TPosItemMatrixJson::Table()
{
    static const TJsonConverterDef def = [] {
        std::vector<TJsonKeyRow> keys = {Int("itemNum", "ItemNum"), Text("systemBookCode", "SystemBookCode")};
        for (int i = 1; i <= 15; ++i)
            keys.push_back(Text("itemExtend" + std::to_string(i), "ItemExtend" + std::to_string(i)));
        return MakeDef("TPosItemMatrixJson",
                       model::TPosItemMatrix::kClassInfo,
                       model::TPosItemMatrixArray::kClassInfo,
                       "",
                       std::move(keys),
                       TRowUse::ReadOnly);
    }();
    return def;
}

const TJsonConverterDef &TItemBarJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TItemBarJson",
                                                 model::TItemBar::kClassInfo,
                                                 model::TItemBarArray::kClassInfo,
                                                 "",
                                                 {
                                                     Int("itemNum", "ItemNum"),
                                                     Int("itemBarNum", "ItemBarNum"),
                                                     Text("systemBookCode", "SystemBookCode"),
                                                     Text("itemBarCode", "ItemBarCode"),
                                                     Date("itemBarCreateDate", "ItemBarCreateDate"),
                                                     Number("itemBarRate", "ItemBarRate"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TPosItemKitJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TPosItemKitJson",
                model::TPosItemKit::kClassInfo,
                model::TPosItemKitArray::kClassInfo,
                "",
                {
                    Int("itemNum", "ItemNum"),
                    Int("kitItemNum", "KitItemNum"),
                    Number("posItemKitAmount", "PosItemKitAmount"),
                    Int("posItemKitItemMatrixNum", "PosItemKitItemMatrixNum"),
                    Text("systemBookCode", "SystemBookCode"),
                    Bool("posItemAmountUnFixed", "PosItemAmountUnFixed"),
                },
                TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TPosItemGradeJson::Table()
{
    using model::TPosItemGrade;
    static const TJsonConverterDef def = MakeDef(
        "TPosItemGradeJson",
        TPosItemGrade::kClassInfo,
        model::TPosItemGradeArray::kClassInfo,
        "",
        {
            Int64("itemGradeNum", "ItemGradeNum"),
            Int("itemNum", "ItemNum"),
            Text("systemBookCode", "SystemBookCode"),
            Text("itemGradeCode", "ItemGradeCode"),
            Text("itemGradeBarcode", "ItemGradeBarcode"),
            Text("itemGradeName", "ItemGradeName"),
            Date("itemGradeEditTime", "ItemGradeEditTime"),
            Int("itemGradeType", "ItemGradeType"),
            Bool("itemGradeDiscounted", "ItemGradeDiscounted"),
            Number("itemGradeRegularPrice", "ItemGradeRegularPrice"),
            Number("itemGradeLevel2Price", "ItemGradeLevel2Price"),
            Number("itemGradeLevel3Price", "ItemGradeLevel3Price"),
            Number("itemGradeLevel4Price", "ItemGradeLevel4Price"),
            Number("itemGradeMinPrice", "ItemGradeMinPrice"),
            Number("itemGradeMaxPrice", "ItemGradeMaxPrice"),
            Number("itemGradeRate", "ItemGradeRate"),
            Text("itemGradePinyin", "ItemGradePinyin"),
            Text("itemGradeUnit", "ItemGradeUnit"),
            Bool("itemGradeChangePriceFlag", "ItemGradeChangePriceFlag"),
            Bool("itemGradePackageActived", "ItemGradePackageActived"),
            Bool("itemGradeNonFixedWeight", "ItemGradeNonFixedWeight"),
            TriState<TPosItemGrade>("itemGradePointActived", "TPosItemGradeJson",
                                    &TPosItemGrade::ItemGradePointActived, 1, 2, GradeNumber),
            TriState<TPosItemGrade>("itemGradeSaleCeaseFlag", "TPosItemGradeJson",
                                    &TPosItemGrade::ItemGradeSaleCaseFlag, 1, 2, GradeNumber),
            TriState<TPosItemGrade>("itemGradeWeightFlag", "TPosItemGradeJson",
                                    &TPosItemGrade::ItemGradeWeightFlag, 1, 2, GradeNumber),
        },
        TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TPosItemJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPosItemJson",
        model::TPosItem::kClassInfo,
        model::TPosItemArray::kClassInfo,
        "",
        {
            Int("itemNum", "ItemNum"),
            Text("systemBookCode", "SystemBookCode"),
            Text("itemCode", "ItemCode"),
            Text("itemBarcode", "ItemBarcode"),
            Text("itemName", "ItemName"),
            Text("itemSpec", "ItemSpec"),
            Text("storeItemPinyin", "StoreItemPinyin"),
            Int("itemType", "ItemType"),
            Text("itemUnit", "ItemUnit"),
            Text("itemDepartment", "ItemDepartment"),
            Text("itemCategory", "ItemCategory"),
            Number("itemRegularPrice", "ItemRegularPrice"),
            Number("itemLevel2Price", "ItemLevel2Price"),
            Number("itemLevel3Price", "ItemLevel3Price"),
            Number("itemLevel4Price", "ItemLevel4Price"),
            Text("itemNoteInfo", "ItemNoteInfo"),
            Text("itemSaleMessage", "ItemSaleMessage"),
            Text("itemInvoiceMessage", "ItemInvoiceMessage"),
            Bool("storeItemFlag", "StoreItemFlag"),
            Bool("itemPosChangePriceFlag", "ItemPosChangePriceFlag"),
            Number("itemMinPrice", "ItemMinPrice"),
            Bool("itemDelTag", "ItemDelTag"),
            Bool("itemPointActived", "ItemPointActived"),
            Number("itemPointValue", "ItemPointValue"),
            Text("itemBrand", "ItemBrand"),
            Text("itemCostMode", "ItemCostMode"),
            Int("itemValidPeriod", "ItemValidPeriod"),
            Int("itemRemindPeriod", "ItemRemindPeriod"),
            Bool("itemStockCeaseFlag", "ItemStockCeaseFlag"),
            Bool("itemSaleCeaseFlag", "ItemSaleCeaseFlag"),
            Text("itemPurchaseScope", "ItemPurchaseScope"),
            Number("itemCostPrice", "ItemCostPrice"),
            Number("itemTransferPrice", "ItemTransferPrice"),
            Text("itemCategoryCode", "ItemCategoryCode"),
            Text("itemAssistUnit", "ItemAssistUnit"),
            Int("itemSequence", "ItemSequence"),
            Text("itemPlace", "ItemPlace"),
            Bool("itemEliminativeFlag", "ItemEliminativeFlag"),
            Date("itemCreateTime", "ItemCreateTime"),
            Bool("itemWeightFlag", "ItemWeightFlag"),
            Text("itemStorePlace", "ItemStorePlace"),
            Number("itemAssistRate", "ItemAssistRate"),
            Text("itemPurchaseUnit", "ItemPurchaseUnit"),
            Number("itemPurchaseRate", "ItemPurchaseRate"),
            Text("itemInventoryUnit", "ItemInventoryUnit"),
            Number("itemInventoryRate", "ItemInventoryRate"),
            Text("itemTransferUnit", "ItemTransferUnit"),
            Number("itemTransferRate", "ItemTransferRate"),
            Text("itemWholesaleUnit", "ItemWholesaleUnit"),
            Number("itemWholesaleRate", "ItemWholesaleRate"),
            Text("itemUnitGroup", "ItemUnitGroup"),
            Number("itemWholesalePrice", "ItemWholesalePrice"),
            Text("itemBarcodeTwo", "ItemBarcodeTwo"),
            Text("itemBarcodeThree", "ItemBarcodeThree"),
            Bool("itemPriceTagFlag", "ItemPriceTagFlag"),
            Date("itemDelTime", "ItemDelTime"),
            Date("itemLastEditTime", "ItemLastEditTime"),
            Number("itemGrossRate", "ItemGrossRate"),
            Text("itemMethod", "ItemMethod"),
            Int("itemStatus", "ItemStatus"),
            Number("itemLevel2Wholesale", "ItemLevel2Wholesale"),
            Number("itemLevel3Wholesale", "ItemLevel3Wholesale"),
            Number("itemLevel4Wholesale", "ItemLevel4Wholesale"),
            Text("itemEnName", "ItemEnName"),
            Bool("itemWholesaleFlag", "ItemWholesaleFlag"),
            Number("storeItemInTax", "StoreItemInTax"),
            Number("storeItemOutTax", "StoreItemOutTax"),
            Number("itemTransferGross", "ItemTransferGross"),
            Bool("itemTransferFixedGross", "ItemTransferFixedGross"),
            Number("itemWholesaleGross", "ItemWholesaleGross"),
            Bool("itemWholesaleFixedGross", "ItemWholesaleFixedGross"),
            Bool("itemDiscounted", "ItemDiscounted"),
            Number("itemWholesaleGross2", "ItemWholesaleGross2"),
            Bool("itemWholesaleFixedGross2", "ItemWholesaleFixedGross2"),
            Number("itemWholesaleGross3", "ItemWholesaleGross3"),
            Bool("itemWholesaleFixedGross3", "ItemWholesaleFixedGross3"),
            Number("itemWholesaleGross4", "ItemWholesaleGross4"),
            Bool("itemWholesaleFixedGross4", "ItemWholesaleFixedGross4"),
            Bool("itemPrintLabelFlag", "ItemPrintLabelFlag"),
            Number("itemMaxPrice", "ItemMaxPrice"),
            Number("itemInTax", "ItemInTax"),
            Number("itemOutTax", "ItemOutTax"),
            Bool("itemManufactureFlag", "ItemManufactureFlag"),
            Text("barcodeScaleLabelNum", "BarcodeScaleLabelNum"),
            Computed("itemSaleNoStore", {},
                     [](const TJsonValue &object, TROComplexType &record) {
                         auto &item = As<model::TPosItem>(record);
                         item.ItemSaleNoStore =
                             ReadFlagState(object, "itemSaleNoStore", "TPosItemJson", item.ItemNum) != 2;
                     }),
            Int("itemPriceAdj", "ItemPriceAdj"),
            Bool("itemPackageActived", "ItemPackageActived"),
            List("itemBars", "ItemBarList", TItemBarJson::Table()),
            Nested("posItemMatrix", "PosItemMatrix", TPosItemMatrixJson::Table()),
            List("posItemKits", "POSItemKitList", TPosItemKitJson::Table()),
            List("posItemGrades", "PosItemGradeList", TPosItemGradeJson::Table()),
        },
        TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TStoreMatrixJson::Table()
{
    using model::TStoreMatrix;
    static const TJsonConverterDef def = MakeDef(
        "TStoreMatrixJson",
        TStoreMatrix::kClassInfo,
        model::TStoreMatrixArray::kClassInfo,
        "com.tarvik.module.base.export.dto.StoreMatrixDTO",
        {
            Int("itemNum", "ItemNum"),
            Trimmed("systemBookCode", "SystemBookCode"),
            Int("branchNum", "BranchNum"),
            Money("storeMatrixBaseStock", "StoreMatrixBaseStock"),
            Money("storeMatrixReorderPoint", "StoreMatrixReorderPoint"),
            Money("storeMatrixReorderQty", "StoreMatrixReorderQty"),
            Trimmed("storeMatrixLocation", "StoreMatrixLocation"),
            Money("storeMatrixCustOrderQty", "StoreMatrixCustOrderQty"),
            Money("storeMatrixOnOrderQty", "StoreMatrixOnOrderQty"),
            Money("storeMatrixRegularPrice", "StoreMatrixRegularPrice"),
            Money("storeMatrixLevel2Price", "StoreMatrixLevel2Price"),
            Money("storeMatrixLevel3Price", "StoreMatrixLevel3Price"),
            Money("storeMatrixLevel4Price", "StoreMatrixLevel4Price"),
            Money("storeMatrixMinPrice", "StoreMatrixMinPrice"),
            Bool("storeMatrixStockCeaseFlag", "StoreMatrixStockCeaseFlag"),
            Bool("storeMatrixSaleCeaseFlag", "StoreMatrixSaleCeaseFlag"),
            Money("storeMatrixCostPrice", "StoreMatrixCostPrice"),
            Money("storeMatrixTransferPrice", "StoreMatrixTransferPrice"),
            Money("storeMatrixUpperStock", "StoreMatrixUpperStock"),
            Date("storeMatrixLastEditTime", "StoreMatrixLastEditTime", TJsonWhen::NotZero),
            Bool("storeMatrixPriceEnabled", "StoreMatrixPriceEnabled"),
            Bool("storeMatrixRquestEnabled", "StoreMatrixRquestEnabled"),
            Bool("storeMatrixOrderEnabled", "StoreMatrixOrderEnabled"),
            Money("storeMatrixMinRequest", "StoreMatrixMinRequest"),
            Money("storeMatrixMaxRequest", "StoreMatrixMaxRequest"),
            Trimmed("storeMatrixLastEditor", "StoreMatrixLastEditor"),
            Bool("storeMatrixSaleEnabled", "StoreMatrixSaleEnabled"),
            Money("storeMatrixMaxPrice", "StoreMatrixMaxPrice"),
            ReadOnly(Int("storeMatrixSleepFlag", "StoreMatrixSleepFlag")),
            ReadOnly(Int("storeMatrixPriceAdj", "StoreMatrixPriceAdj")),
            ReadOnly(Trimmed("storeMatrixPurchaseScope", "StoreMatrixPurchaseScope")),
            ReadOnly(Int("storeMatrixPurchaseReturn", "StoreMatrixPurchaseReturn")),
            ReadOnly(Int("storeMatrixTransferReturn", "StoreMatrixTransferReturn")),
            ReadOnly(Int("storeMatrixPosChangePriceFlag", "StoreMatrixPosChangePriceFlag")),
            ReadOnly(Int("storeMatrixSaleNoStoreItem", "StoreMatrixSaleNoStoreItem")),
            Int("storeMatrixPosDiscount", "StoreMatrixPosDiscount"),
            Int("storeMatrixPackageActived", "StoreMatrixPackageActived"),
            ReadOnly(Trimmed("storeMatrixExtend1", "StoreMatrixExtend1")),
            ReadOnly(Trimmed("storeMatrixExtend2", "StoreMatrixExtend2")),
            ReadOnly(Trimmed("storeMatrixExtend3", "StoreMatrixExtend3")),
            Computed("storeMatrixManage", {},
                     [](const TJsonValue &object, TROComplexType &record) {
                         auto &matrix = As<TStoreMatrix>(record);
                         matrix.StoreMatrixManage = ReadFlagState(object, "storeMatrixManage",
                                                                  "TStoreMatrixJson", matrix.ItemNum)
                                                    != 2;
                     }),
            TriState<TStoreMatrix>("storeMatrixStockEnabled", "TStoreMatrixJson",
                                   &TStoreMatrix::StoreMatrixStockEnabled, 2, 1, MatrixItemNumber),
        });
    return def;
}

bool TStoreMatrixJson::FromJsonReturnFlag(const TJsonValue *result)
{
    if (IsNil(result))
        return false;
    const TJsonValue *items = ListItems(result);
    if (items == nullptr)
        return true;
    if (items->size() != 1)
        return false;
    return ReadBool(Member(&items->front(), "itemBranchReturn"));
}

} // namespace services::json
