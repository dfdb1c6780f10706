#include "services/json/org/OrganisationJson.h"

#include "core/Codec.h"
#include "services/json/FormRows.h"
#include "services/json/RowMakers.h"
#include "services/json/TextFlag.h"

namespace services::json {

using namespace rows;

namespace {

//! A list read by a converter at the key, when the member is present.
template <typename TConverter>
auto ReadListMember(const TJsonValue &object, const char *key)
    -> decltype(TConverter::FromJsonList(nullptr))
{
    const TJsonValue *value = Member(&object, key);
    if (IsNil(value))
        return nullptr;
    return TConverter::FromJsonList(value);
}

} // namespace

const TJsonConverterDef &TStorehouseJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TStorehouseJson",
        model::TStorehouse::kClassInfo,
        model::TStorehouseArray::kClassInfo,
        "",
        {
            Int("storehouseNum", "StorehouseNum"),
            Text("systemBookCode", "SystemBookCode"),
            Text("storehouseCode", "StorehouseCode"),
            Text("storehouseName", "StorehouseName"),
            Text("storehouseLocation", "StorehouseLocation"),
            Bool("storehouseActived", "StorehouseActived"),
            Text("storehouseMemo", "StorehouseMemo"),
            Text("storehouseLinkman", "StorehouseLinkman"),
            Text("storehouseLinktel", "StorehouseLinktel"),
            Text("storehouseAddr", "StorehouseAddr"),
            Text("storehousePostcode", "StorehousePostcode"),
            Text("storehouseEmail", "StorehouseEmail"),
            Bool("storehouseDelTag", "StorehouseDelTag"),
            Bool("storehouseCenterTag", "StorehouseCenterTag"),
            Bool("storehouseOverflow", "StorehouseOverflow"),
            Int("branchNum", "BranchNum"),
            Computed("branchs", {},
                     [](const TJsonValue &object, TROComplexType &record) {
                         auto branches = ReadListMember<TBranchJson>(object, "branchs");
                         if (!branches)
                             return;
                         auto &storehouse = As<model::TStorehouse>(record);
                         auto list = std::make_unique<model::TBranchStorehouseArray>();
                         for (int i = 0; i < branches->Count(); ++i) {
                             const model::TBranch *branch = branches->GetItems(i);
                             model::TBranchStorehouse *row = list->Add();
                             row->SystemBookCode = branch->BookCode;
                             row->BranchNum = branch->BranchNum;
                             row->StorehouseNum = storehouse.StorehouseNum;
                         }
                         storehouse.SetBranchStorehouseList(std::move(list));
                     }),
        },
        TRowUse::ReadOnly);
    return def;
}

std::string JoinManagementTemplateNums(const model::TManagementTemplateArray &templates)
{
    std::string joined;
    for (int i = 0; i < templates.Count(); ++i) {
        if (i > 0)
            joined += ',';
        joined += std::to_string(templates.GetItems(i)->ManagementTemplateNum);
    }
    return joined;
}

const TJsonConverterDef &TBranchJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TBranchJson",
        model::TBranch::kClassInfo,
        model::TBranchArray::kClassInfo,
        "",
        {
            Text("systemBookCode", "BookCode"),
            Int("branchNum", "BranchNum"),
            Int("branchRegionNum", "BranchRegionNum"),
            Text("branchCode", "BranchCode"),
            Text("branchName", "BranchName"),
            Bool("branchActived", "BranchActived"),
            Text("branchPostcode", "BranchPostcode"),
            Text("branchAddr", "BranchAddr"),
            Text("branchFax", "BranchFax"),
            Text("branchPhone", "BranchPhone"),
            Bool("branchRdc", "BranchRDC"),
            Text("branchType", "BranchType"),
            Bool("branchMatrixPriceActived", "BranchMatrixPriceActived"),
            Text("branchSynchId", "BranchSynchId"),
            Text("branchTransferType", "BranchTransferType"),
            Text("branchDigest", "BranchDigest"),
            Number("branchCreditLimit", "BranchCreditLimit"),
            Int("branchOffLineDay", "BranchOffLineDay"),
            Bool("branchRequestCheckMoney", "BranchRequestCheckMoney"),
            Number("branchCardBalanceLimit", "BranchCardBalanceLimit"),
            Number("branchArea", "BranchArea"),
            Text("branchLinkMan", "BranchLinkMan"),
            Text("branchModule", "BranchModule"),
            Text("branchJiraUser", "BranchJiraUser"),
            Text("branchJiraPw", "BranchJiraPw"),
            Text("branchEmail", "BranchEmail"),
            Int("branchEmployeeCount", "BranchEmployeeCount"),
            Text("branchRegionType", "BranchRegionType"),
            Date("branchExpiration", "BranchExpiration"),
            Text("branchSellerId", "BranchSellerId"),
            Text("branchSellerEmail", "BranchSellerEmail"),
            Text("branchMemo", "BranchMemo"),
            Int("branchStatus", "BranchStatus"),
            Int("managementTemplateNum", "ManagementTemplateNum"),
            Bool("branchKitEnabled", "BranchKitEnabled"),
            Date("branchCloseTime", "BranchCloseTime"),
            Bool("branchVirtual", "BranchVirtual"),
            Bool("enablePosFaceRec", "EnablePosFaceRec"),
            Int("posFaceRecIdleMinute", "PosFaceRecIdleMinute"),
            Bool("posScanKitItemNoIn", "PosScanKitItemNoIn"),
            Bool("posShiftEnableOnlineCash", "PosShiftEnableOnlineCash"),
            Date("branchLastEditTime", "BranchLastEditTime"),
            Computed("managementTemplates", {},
                     [](const TJsonValue &object, TROComplexType &record) {
                         auto templates =
                             ReadListMember<TManagementTemplateJson>(object, "managementTemplates");
                         if (templates)
                             As<model::TBranch>(record).ManagementTemplateNums =
                                 JoinManagementTemplateNums(*templates);
                     }),
            Computed("branchManagementTemplateNums", {},
                     [](const TJsonValue &object, TROComplexType &record) {
                         const std::string text =
                             ReadText(Member(&object, "branchManagementTemplateNums"));
                         if (!text.empty())
                             As<model::TBranch>(record).ManagementTemplateNums =
                                 core::UnwrapJavaList(text);
                     }),
        },
        TRowUse::ReadOnly);
    return def;
}

TJsonValue TBranchJson::ToBranchNumList(const model::TAppliedBranchArray &branches, bool)
{
    TJsonValue numbers = TJsonValue::array();
    for (int i = 0; i < branches.Count(); ++i)
        numbers.push_back(static_cast<std::int64_t>(branches.GetItems(i)->AppliedBranchNum));
    return ListObject(std::move(numbers));
}

const TJsonConverterDef &TPrivilegeResourceJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TPrivilegeResourceJson",
                model::TPrivilegeResource::kClassInfo,
                model::TPrivilegeResourceArray::kClassInfo,
                "",
                {
                    Text("privilegeResourceKey", "PrivilegeResourceKey"),
                    Text("privilegeResourceName", "PrivilegeResourceName"),
                    Text("privilegeResourceCategory", "PrivilegeResourceCategory"),
                    Text("privilegeResourceType", "PrivilegeResourceType"),
                },
                TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TSystemRoleJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TSystemRoleJson",
                model::TSystemRole::kClassInfo,
                model::TSystemRoleArray::kClassInfo,
                "",
                {
                    Int("systemRoleNum", "SystemRoleNum"),
                    Text("systemBookCode", "SystemBookCode"),
                    Text("systemRoleName", "SystemRoleName"),
                    Text("systemRoleCategory", "SystemRoleCategory"),
                    Bool("systemRoleDelTag", "SystemRoleDelTag"),
                    Date("systemRoleLastEditTime", "SystemRoleLastEditTime"),
                    List("rolePrivilegeNews", "RolePrivilegeNews", TRolePrivilegeNewJson::Table()),
                },
                TRowUse::ReadOnly);
    return def;
}

namespace {

// Which converter of the user a row belongs to.
enum : unsigned { kRead = 1, kFull = 2, kBrief = 4 };

const std::vector<TFormRow> &AppUserRows()
{
    static const std::vector<TFormRow> rows = {
        {kRead | kFull | kBrief, Int("appUserNum", "AppUserNum")},
        {kRead | kFull | kBrief, Trimmed("systemBookCode", "BookCode")},
        {kRead | kFull | kBrief, Trimmed("appUserCode", "AppUserCode")},
        {kRead | kFull | kBrief, Trimmed("appUserName", "AppUserName")},
        {kRead | kFull, Trimmed("appUserPassword", "AppUserPassword")},
        {kRead | kFull, Trimmed("appUserCert", "AppUserCert")},
        {kRead | kFull, StatePair("appUser", "AppUserState")},
        {kRead | kFull, Bool("appUserDelTag", "AppUserDelTag")},
        {kRead | kFull, Trimmed("appUserProperty", "AppUserProperty")},
        {kRead, Text("appUserAuthorizeCard", "AppUserAuthorizeCard")},
        {kRead | kFull | kBrief, Trimmed("appUserPhone", "AppUserPhone")},
        {kBrief, Computed("appUserSystem",
                          [](const TROComplexType &, TJsonValue &object, bool) {
                              object["appUserSystem"] = "POS系统";
                          })},
        {kRead | kBrief, Int("branchNum", "BranchNum")},
        {kRead | kFull, Trimmed("appUserEmail", "AppUserEmail")},
        {kRead | kFull, Trimmed("appUserPwKey", "AppUserPwKey")},
        {kRead, Text("appUserDepartment", "AppUserDepartment")},
        {kRead, Text("companyUserId", "CompanyUserId")},
        {kRead, Text("ossUrl", "OssUrl")},
        {kRead, Text("appUserPosType", "AppUserPosType")},
        {kRead, Int("systemRoleNum", "SystemRoleNum")},
        {kRead, Number("appUserMaxHandDiscount", "AppUserMaxHandDiscount")},
        {kRead, Computed("queryBranchNums", {},
                         [](const TJsonValue &object, TROComplexType &record) {
                             auto &user = As<model::TAppUser>(record);
                             for (const char *key : {"queryBranchNums", "branchGroupBranchNums"})
                                 if (const TJsonValue *value = Member(&object, key); !IsNil(value))
                                     user.QueryBranchNums = TAppUserJson::JoinListNumbers(value);
                         })},
        {kRead, Computed("appUserCashier", {},
                         [](const TJsonValue &object, TROComplexType &record) {
                             auto &user = As<model::TAppUser>(record);
                             user.AppUserCashier =
                                 ReadFlagState(object, "appUserCashier", "TAppUserJson", user.AppUserNum);
                         })},
        {kRead, Computed("branchs", {},
                         [](const TJsonValue &object, TROComplexType &record) {
                             auto branches = ReadListMember<TBranchJson>(object, "branchs");
                             if (branches && branches->Count() > 0)
                                 As<model::TAppUser>(record).SetBranch(branches->ReleaseItem(0));
                         })},
        {kRead, List("privilegeResources", "PrivilegeResourceList", TPrivilegeResourceJson::Table())},
        {kRead, List("systemRoles", "SystemRoleList", TSystemRoleJson::Table())},
    };
    return rows;
}

TJsonConverterDef AppUserDef(const char *name, unsigned writeForms, unsigned readForms)
{
    return MakeDef(name,
                   model::TAppUser::kClassInfo,
                   model::TAppUserArray::kClassInfo,
                   "com.tarvik.module.base.export.dto.AppUserDTO",
                   SelectRows(AppUserRows(), writeForms, readForms));
}

} // namespace

const TJsonConverterDef &TAppUserJson::Table()
{
    static const TJsonConverterDef def = AppUserDef("TAppUserJson", 0, kRead);
    return def;
}

const TJsonConverterDef &TAppUserJson::FullTable()
{
    static const TJsonConverterDef def = AppUserDef("TAppUserJson.ToJson", kFull, 0);
    return def;
}

const TJsonConverterDef &TAppUserJson::BriefTable()
{
    static const TJsonConverterDef def = AppUserDef("TAppUserJson.ToBriefJson", kBrief, 0);
    return def;
}

TJsonValue TAppUserJson::ToJson(const model::TAppUser &user, bool withJavaClass)
{
    return json::ToJson(FullTable(), user, withJavaClass);
}

TJsonValue TAppUserJson::ToBriefJson(const model::TAppUser &user, bool withJavaClass)
{
    return json::ToJson(BriefTable(), user, withJavaClass);
}

std::string TAppUserJson::JoinListNumbers(const TJsonValue *listObject)
{
    std::string joined;
    if (const TJsonValue *items = ListItems(listObject)) {
        for (const TJsonValue &item : *items) {
            if (!joined.empty())
                joined += ',';
            joined += std::to_string(ReadInt64(&item));
        }
    }
    return joined;
}

std::unique_ptr<model::TAppUser> TAppUserJson::FromJsonResultWithRole(const TJsonValue *reply)
{
    const TJsonValue *result = Member(reply, "result");
    if (result == nullptr || !result->is_object())
        return nullptr;
    auto role = std::make_unique<model::TSystemRole>();
    role->SystemRoleNum = ReadInt(Member(result, "SystemRoleNum"));
    role->SetRolePrivilegeNews(
        TRolePrivilegeNewJson::FromJsonList(Member(result, "useRolePrivilegeNews")));
    std::unique_ptr<model::TAppUser> user = FromJson(result);
    user->GetSystemRoleList()->Add(std::move(role));
    return user;
}

const TJsonConverterDef &TBookResourceJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TBookResourceJson",
                                                 model::TBookResource::kClassInfo,
                                                 model::TBookResourceArray::kClassInfo,
                                                 "",
                                                 {
                                                     Text("systemBookCode", "BookCode"),
                                                     Text("bookResourceName", "BookResourceName"),
                                                     Text("bookResourceParam", "BookResourceParam"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TManagementTemplateDetailJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TManagementTemplateDetailJson",
                model::TManagementTemplateDetail::kClassInfo,
                model::TManagementTemplateDetailArray::kClassInfo,
                "",
                {
                    Int("itemNum", "ItemNum"),
                    Int64("managementTemplateNum", "ManagementTemplateNum"),
                },
                TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TManagementTemplateJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TManagementTemplateJson",
                model::TManagementTemplate::kClassInfo,
                model::TManagementTemplateArray::kClassInfo,
                "",
                {
                    Int64("managementTemplateNum", "ManagementTemplateNum"),
                    Text("systemBookCode", "SystemBookCode"),
                    Text("managementTemplateName", "ManagementTemplateName"),
                    Date("managementTemplateLastEditTime", "ManagementTemplateLastEditTime"),
                    List("managementTemplateDetails",
                         "ManagementTemplateDetailArray",
                         TManagementTemplateDetailJson::Table()),
                },
                TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TSystemBookJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TSystemBookJson",
                                                 model::TSystemBook::kClassInfo,
                                                 model::TSystemBookArray::kClassInfo,
                                                 "",
                                                 {
                                                     Text("systemBookCode", "BookCode"),
                                                     Text("bookName", "BookName"),
                                                     Text("bookKey", "BookKey"),
                                                     Bool("bookActived", "BookActived"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

std::unique_ptr<model::TSystemBookArray> TSystemBookJson::FromResultArray(const TJsonValue *reply)
{
    auto books = std::make_unique<model::TSystemBookArray>();
    if (auto book = FromResult(reply))
        books->Add(std::move(book));
    return books;
}

const TJsonConverterDef &TAccountBankJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TAccountBankJson",
                model::TAccountBank::kClassInfo,
                model::TAccountBankArray::kClassInfo,
                "",
                {
                    Int("accountBankNum", "AccountBankNum"),
                    Text("systemBookCode", "SystemBookCode"),
                    Text("accountBankName", "AccountBankName"),
                    Number("accountBankBalance", "AccountBankBalance"),
                    Bool("accountBankCashFlag", "AccountBankCashFlag"),
                    Text("accountBankNo", "AccountBankNo"),
                    Int("accountBankBranchNum", "AccountBankBranchNum"),
                    Bool("accountBankEnabled", "AccountBankEnabled"),
                    Text("accountBankBank", "AccountBankBank"),
                    Text("accountBankBankUser", "AccountBankBankUser"),
                    Bool("accountBankOpened", "AccountBankOpened"),
                },
                TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TBranchRegionJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TBranchRegionJson",
                                                 model::TBranchRegion::kClassInfo,
                                                 model::TBranchRegionArray::kClassInfo,
                                                 "",
                                                 {
                                                     Int("branchRegionNum", "BranchRegionNum"),
                                                     Text("systemBookCode", "SystemBookCode"),
                                                     Text("branchRegionCode", "BranchRegionCode"),
                                                     Text("branchRegionName", "BranchRegionName"),
                                                     Int("parentRegionNum", "ParentRegionNum"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TBranchGroupJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TBranchGroupJson",
        model::TBranchGroup::kClassInfo,
        model::TBranchGroupArray::kClassInfo,
        "",
        {
            Text("branchGroupId", "BranchGroupId"),
            Int("branchNum", "BranchNum"),
            Text("branchGroupType", "BranchGroupType"),
            Text("branchGroupName", "BranchGroupName"),
            Computed("detailBranch", {},
                     [](const TJsonValue &object, TROComplexType &record) {
                         auto &group = As<model::TBranchGroup>(record);
                         const TJsonValue *detail = Member(&object, "detailBranch");
                         if (auto branch = TBranchJson::FromJson(detail)) {
                             group.DetailBranchNum = branch->BranchNum;
                             group.SystemBookCode = branch->BookCode;
                             return;
                         }
                         group.DetailBranchNum = ReadInt(Member(&object, "detailBranchNum"));
                         group.SystemBookCode = ReadText(Member(&object, "systemBookCode"));
                     }),
        },
        TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TPosScreenJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TPosScreenJson",
                model::TPosScreen::kClassInfo,
                model::TPosScreenArray::kClassInfo,
                "",
                {
                    Int64("posScreenNum", "PosScreenNum"),
                    Text("systemBookCode", "SystemBookCode"),
                    Text("posScreenName", "PosScreenName"),
                    Text("posScreenContext", "PosScreenContext"),
                    Text("posScreenShowType", "PosScreenShowType"),
                    Text("posScreenShowColour", "PosScreenShowColor"),
                    Text("posScreenAppliedBranch", "PosScreenAppliedBranch"),
                },
                TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TPrivilegeResourceNewJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TPrivilegeResourceNewJson",
                model::TPrivilegeResourceNew::kClassInfo,
                model::TPrivilegeResourceNewArray::kClassInfo,
                "",
                {
                    Int("privilegeResourceKey", "PrivilegeResourceKey"),
                    Text("privilegeResourceName", "PrivilegeResourceName"),
                    Text("privilegeResourceCategory", "PrivilegeResourceCategory"),
                    Text("privilegeResourceProduct", "PrivilegeResourceProduct"),
                    Bool("privilegeResourceQuery", "PrivilegeResourceQuery"),
                    Bool("privilegeResourceEdit", "PrivilegeResourceEdit"),
                    Bool("privilegeResourceDelete", "PrivilegeResourceDelete"),
                    Bool("privilegeResourceAudit", "PrivilegeResourceAudit"),
                    Bool("privilegeResourceInvalid", "PrivilegeResourceInvalid"),
                    Bool("privilegeResourceChangePrice", "PrivilegeResourceChangePrice"),
                    Bool("privilegeResourcePrint", "PrivilegeResourcePrint"),
                    Bool("privilegeResourceExport", "PrivilegeResourceExport"),
                    Int("privilegeResourceParentKey", "PrivilegeResourceParentKey"),
                },
                TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TRolePrivilegeNewJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TRolePrivilegeNewJson",
                                                 model::TRolePrivilegeNew::kClassInfo,
                                                 model::TRolePrivilegeNewArray::kClassInfo,
                                                 "",
                                                 {
                                                     Int("privilegeResourceKey", "PrivilegeResourceKey"),
                                                     Int("systemRoleNum", "SystemRoleNum"),
                                                     Text("systemBookCode", "SystemBookCode"),
                                                     Bool("roleQuery", "RoleQuery"),
                                                     Bool("roleEdit", "RoleEdit"),
                                                     Bool("roleDelete", "RoleDelete"),
                                                     Bool("roleAudit", "RoleAudit"),
                                                     Bool("roleInvalid", "RoleInvalid"),
                                                     Bool("roleChangePrice", "RoleChangePrice"),
                                                     Bool("rolePrint", "RolePrint"),
                                                     Bool("roleExport", "RoleExport"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

} // namespace services::json
