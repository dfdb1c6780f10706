// The small item records of the JSON services: package items with their lines
// (also written back, when the till saves a package item), item packages
// (packing materials), branch kit lines, item labels with the items and
// branch items they apply to, item specs, the price lines of wholesale items,
// and the object that names one item variant.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "services/json/JsonConverter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace services::json {

class TPackageItemDetailJson
    : public TTableJsonConverter<TPackageItemDetailJson,
                                 model::TPackageItemDetail,
                                 model::TPackageItemDetailArray>
{
public:
    //! Read and written; "packageItemId" untrimmed both ways.
    static const TJsonConverterDef &Table();
};

class TPackageItemJson
    : public TTableJsonConverter<TPackageItemJson, model::TPackageItem, model::TPackageItemArray>
{
public:
    //! "details" replaces the lines only when present; the writer trims the tenant code and
    //! writes "details" only when there are lines, each with its class name.
    static const TJsonConverterDef &Table();
};

class TPosItemPackageJson
    : public TTableJsonConverter<TPosItemPackageJson, model::TPosItemPackage, model::TPosItemPackageArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TBranchItemKitJson
    : public TTableJsonConverter<TBranchItemKitJson, model::TBranchItemKit, model::TBranchItemKitArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TItemLabelJson : public TTableJsonConverter<TItemLabelJson, model::TItemLabel, model::TItemLabelArray>
{
public:
    //! "posBranchNums" (the Java list of branch numbers) becomes "1,2".
    static const TJsonConverterDef &Table();
};

class TItemLabelItemJson
    : public TTableJsonConverter<TItemLabelItemJson, model::TItemLabelItem, model::TItemLabelItemArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TItemLabelBranchItemJson
    : public TTableJsonConverter<TItemLabelBranchItemJson,
                                 model::TItemLabelBranchItem,
                                 model::TItemLabelBranchItemArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TItemSpecJson : public TTableJsonConverter<TItemSpecJson, model::TItemSpec, model::TItemSpecArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! One wholesale price line of an item.
class TWholesaleItem : public TBaseJsonObject
{
public:
    std::int32_t ItemNum = 0;
    std::string ItemLotNumber;
    double ItemWholesalePrice = 0;

    //! Null for nil or a value that is not an object.
    static std::unique_ptr<TWholesaleItem> FromJson(const TJsonValue *object);
    //! One line per object of the list object's "list"; empty without it.
    static std::vector<std::unique_ptr<TWholesaleItem>> FromJsonList(const TJsonValue *listObject);
};

//! The object that names one item variant.
class TPosVariantNum : public TBaseJsonObject
{
public:
    //! "javaClass", "itemNum", and "itemGradeNum" only when it is not 0.
    static TJsonValue ToJson(std::int32_t itemNum, std::int32_t itemGradeNum);
};

} // namespace services::json
