#include "services/json/item/ItemRecordsJson.h"

#include "core/Codec.h"
#include "services/json/RowMakers.h"

namespace services::json {

using namespace rows;

const TJsonConverterDef &TPackageItemDetailJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TPackageItemDetailJson",
                model::TPackageItemDetail::kClassInfo,
                model::TPackageItemDetailArray::kClassInfo,
                "com.tarvik.module.basic.dto.PackageItemDetailPosDTO",
                {
                    Text("packageItemId", "PackageItemId"),
                    Int("itemNum", "ItemNum"),
                    Int("packageItemDetailNum", "PackageItemDetailNum"),
                    Number("packageItemDetailQty", "PackageItemDetailQty"),
                    Number("packageItemDetailAssistQty", "PackageItemDetailAssistQty"),
                });
    return def;
}

const TJsonConverterDef &TPackageItemJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TPackageItemJson",
                model::TPackageItem::kClassInfo,
                model::TPackageItemArray::kClassInfo,
                "com.tarvik.module.basic.dto.PackageItemPosDTO",
                {
                    Trimmed("systemBookCode", "SystemBookCode"),
                    Int("branchNum", "BranchNum"),
                    Text("packageItemId", "PackageItemId"),
                    Int("itemNum", "ItemNum"),
                    Text("packageItemCode", "PackageItemCode"),
                    Number("defaultItemPrice", "DefaultItemPrice"),
                    List("details", "PackageItemDetails", TPackageItemDetailJson::Table()),
                });
    return def;
}

const TJsonConverterDef &TPosItemPackageJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TPosItemPackageJson",
                model::TPosItemPackage::kClassInfo,
                model::TPosItemPackageArray::kClassInfo,
                "",
                {
                    Int("posItemPackageNum", "PosItemPackageNum"),
                    Text("systemBookCode", "SystemBookCode"),
                    Text("posItemPackageName", "PosItemPackageName"),
                    Text("posItemPackageSpecs", "PosItemPackageSpecs"),
                    Number("posItemPackageWeight", "PosItemPackageWeight"),
                    Text("posItemPackageManufacturer", "PosItemPackageManufacturer"),
                    Text("posItemPackageAppliedBranch", "PosItemPackageAppliedBranch"),
                },
                TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TBranchItemKitJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TBranchItemKitJson",
                                                 model::TBranchItemKit::kClassInfo,
                                                 model::TBranchItemKitArray::kClassInfo,
                                                 "",
                                                 {
                                                     Text("systemBookCode", "SystemBookCode"),
                                                     Int("itemNum", "ItemNum"),
                                                     Int("kitItemNum", "KitItemNum"),
                                                     Int("branchNum", "BranchNum"),
                                                     Number("itemKitAmount", "ItemKitAmount"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TItemLabelJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TItemLabelJson",
        model::TItemLabel::kClassInfo,
        model::TItemLabelArray::kClassInfo,
        "",
        {
            Text("systemBookCode", "SystemBookCode"),
            Text("itemLabelNum", "ItemLabelNum"),
            Text("itemLabelName", "ItemLabelName"),
            Int("posType", "PosType"),
            Int("posCorner", "PosCorner"),
            Text("posCornerContent", "PosCornerContent"),
            Int("sequence", "Sequence"),
            Computed("posBranchNums", {},
                     [](const TJsonValue &object, TROComplexType &record) {
                         As<model::TItemLabel>(record).PosBranchNums =
                             core::UnwrapJavaList(ReadText(Member(&object, "posBranchNums")));
                     }),
        },
        TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TItemLabelItemJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TItemLabelItemJson",
                                                 model::TItemLabelItem::kClassInfo,
                                                 model::TItemLabelItemArray::kClassInfo,
                                                 "",
                                                 {
                                                     Text("systemBookCode", "SystemBookCode"),
                                                     Text("itemLabelNum", "ItemLabelNum"),
                                                     Int("itemNum", "ItemNum"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TItemLabelBranchItemJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TItemLabelBranchItemJson",
                                                 model::TItemLabelBranchItem::kClassInfo,
                                                 model::TItemLabelBranchItemArray::kClassInfo,
                                                 "",
                                                 {
                                                     Text("systemBookCode", "SystemBookCode"),
                                                     Text("itemLabelNum", "ItemLabelNum"),
                                                     Int("itemNum", "ItemNum"),
                                                     Int("branchNum", "BranchNum"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TItemSpecJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TItemSpecJson",
                                                 model::TItemSpec::kClassInfo,
                                                 model::TItemSpecArray::kClassInfo,
                                                 "",
                                                 {
                                                     Int("itemNum", "ItemNum"),
                                                     Int("itemGradeNum", "ItemGradeNum"),
                                                     Text("itemSpecNum", "ItemSpecNum"),
                                                     Date("itemSpecEditTime", "ItemSpecEditTime"),
                                                     Date("itemSpecCreateTime", "ItemSpecCreateTime"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

std::unique_ptr<TWholesaleItem> TWholesaleItem::FromJson(const TJsonValue *object)
{
    if (object == nullptr || !object->is_object())
        return nullptr;
    auto item = std::make_unique<TWholesaleItem>();
    item->ItemNum = ReadInt(Member(object, "itemNum"));
    item->ItemLotNumber = ReadText(Member(object, "itemLotNumber"));
    item->ItemWholesalePrice = ReadDouble(Member(object, "itemWholesalePrice"));
    return item;
}

std::vector<std::unique_ptr<TWholesaleItem>> TWholesaleItem::FromJsonList(const TJsonValue *listObject)
{
    std::vector<std::unique_ptr<TWholesaleItem>> items;
    if (const TJsonValue *list = ListItems(listObject)) {
        for (const TJsonValue &element : *list)
            if (auto item = FromJson(&element))
                items.push_back(std::move(item));
    }
    return items;
}

TJsonValue TPosVariantNum::ToJson(std::int32_t itemNum, std::int32_t itemGradeNum)
{
    TJsonValue object = TJsonValue::object();
    object["javaClass"] = "com.tarvik.module.commons.dto.PosVariantNum";
    object["itemNum"] = itemNum;
    if (itemGradeNum != 0)
        object["itemGradeNum"] = itemGradeNum;
    return object;
}

} // namespace services::json
