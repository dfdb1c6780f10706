#include "services/json/item/CustomizePackageJson.h"

#include "core/DateUtils.h"
#include "services/json/RowMakers.h"

namespace services::json {

using namespace rows;

namespace {

//! The time of day of the member on the day already read into the record's `day` field; the
//! field is left as it is when the member is missing.
TJsonKeyRow TimeOfDay(const char *key, core::TDateTime model::TCustomizePackage::*day,
                      core::TDateTime model::TCustomizePackage::*time)
{
    return Computed(key, {}, [key, day, time](const TJsonValue &object, TROComplexType &record) {
        const TJsonValue *value = Member(&object, key);
        if (IsNil(value))
            return;
        auto &package = As<model::TCustomizePackage>(record);
        package.*time = core::CombineDateAndTimeOfDay(ReadInt(Member(value, "hour")), ReadInt(Member(value, "minute")),
                                                      ReadInt(Member(value, "second")), package.*day);
    });
}

} // namespace

const TJsonConverterDef &TCustomizePackageGroupDetailJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TCustomizePackageGroupDetailJson",
                                                 model::TCustomizePackageGroupDetail::kClassInfo,
                                                 model::TCustomizePackageGroupDetailArray::kClassInfo,
                                                 "",
                                                 {
                                                     Text("customizePackageNo", "CustomizePackageNo"),
                                                     Text("systemBookCode", "SystemBookCode"),
                                                     Int("groupNum", "GroupNum"),
                                                     Int("detailNum", "DetailNum"),
                                                     Int("itemNum", "ItemNum"),
                                                     Int("itemGradeNum", "ItemGradeNum"),
                                                     Int("packageNum", "PackageNum"),
                                                     Number("packagePrice", "PackagePrice"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TCustomizePackageGroupJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TCustomizePackageGroupJson",
                model::TCustomizePackageGroup::kClassInfo,
                model::TCustomizePackageGroupArray::kClassInfo,
                "",
                {
                    Text("customizePackageNo", "CustomizePackageNo"),
                    Text("systemBookCode", "SystemBookCode"),
                    Int("groupNum", "GroupNum"),
                    Text("groupName", "GroupName"),
                    Int("purchaseQuantity", "PurchaseQuantity"),
                    List("groupDetailList", "GroupDetailList", TCustomizePackageGroupDetailJson::Table()),
                },
                TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TCustomizePackageJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TCustomizePackageJson",
                model::TCustomizePackage::kClassInfo,
                model::TCustomizePackageArray::kClassInfo,
                "",
                {
                    Text("customizePackageNo", "CustomizePackageNo"),
                    Text("systemBookCode", "SystemBookCode"),
                    Text("customizePackageName", "CustomizePackageName"),
                    Text("remark", "Remark"),
                    Int("branchNum", "BranchNum"),
                    Int("stateCode", "StateCode"),
                    Date("dateFrom", "DateFrom"),
                    Date("dateTo", "DateTo"),
                    TimeOfDay("timeFrom", &model::TCustomizePackage::DateFrom, &model::TCustomizePackage::TimeFrom),
                    TimeOfDay("timeTo", &model::TCustomizePackage::DateTo, &model::TCustomizePackage::TimeTo),
                    Bool("monActived", "MonActived"),
                    Bool("tueActived", "TueActived"),
                    Bool("wedActived", "WedActived"),
                    Bool("thuActived", "ThuActived"),
                    Bool("friActived", "FriActived"),
                    Bool("satActived", "SatActived"),
                    Bool("sunActived", "SunActived"),
                    Date("createTime", "CreateTime"),
                    Text("creator", "Creator"),
                    Date("auditTime", "AuditTime"),
                    Text("auditor", "Auditor"),
                    Text("appliedBranchNums", "AppliedBranchNums"),
                    List("groupList", "GroupList", TCustomizePackageGroupJson::Table()),
                },
                TRowUse::ReadOnly);
    return def;
}

} // namespace services::json
