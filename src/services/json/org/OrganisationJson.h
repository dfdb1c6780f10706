// The tenant's organisation as the centre's JSON services send it: storehouses,
// branches, privilege resources and roles, users, book resources, management
// templates, the system book, bank accounts, branch regions and groups, and the
// till's screen layouts and rights model. Users are also written (in full for
// the order-lock check, in brief inside logistics documents).
//
// Readers never raise: a missing member gives its form's empty value and every
// list reader gives a new array, empty when the list is missing. No converter
// logs a value it reads.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/settings.h"
#include "services/json/JsonConverter.h"

#include <memory>
#include <string>

namespace services::json {

class TStorehouseJson
    : public TTableJsonConverter<TStorehouseJson, model::TStorehouse, model::TStorehouseArray>
{
public:
    //! "branchs" (when present) becomes BranchStorehouseList, one row per branch with the
    //! branch's book code and number and the storehouse's number; the branches are not kept.
    static const TJsonConverterDef &Table();
};

class TBranchJson : public TTableJsonConverter<TBranchJson, model::TBranch, model::TBranchArray>
{
public:
    //! ManagementTemplateNums: the numbers of "managementTemplates" joined with ",", then the
    //! unwrapped "branchManagementTemplateNums" when that is not empty.
    static const TJsonConverterDef &Table();
    //! {"javaClass":"java.util.ArrayList","list":[n,...]}: the applied branch numbers in order.
    //! The hint flag changes nothing.
    static TJsonValue ToBranchNumList(const model::TAppliedBranchArray &branches, bool withJavaClass);
};

//! The numbers of the management templates joined with "," in list order.
std::string JoinManagementTemplateNums(const model::TManagementTemplateArray &templates);

class TPrivilegeResourceJson
    : public TTableJsonConverter<TPrivilegeResourceJson,
                                 model::TPrivilegeResource,
                                 model::TPrivilegeResourceArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TSystemRoleJson
    : public TTableJsonConverter<TSystemRoleJson, model::TSystemRole, model::TSystemRoleArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TAppUserJson : public TTableJsonConverter<TAppUserJson, model::TAppUser, model::TAppUserArray>
{
public:
    //! The reader. "branchGroupBranchNums" wins over "queryBranchNums"; "appUserCashier" gives
    //! 1 (true), 2 (false) or 0 (not given; also a text that is no flag, with a WARN line);
    //! only the first of "branchs" is kept.
    static const TJsonConverterDef &Table();
    //! The full form of the order-lock check, password, certificate and key included: never log it.
    static const TJsonConverterDef &FullTable();
    //! The brief form inside documents: no secrets, "appUserSystem" always "POS系统".
    static const TJsonConverterDef &BriefTable();

    static TJsonValue ToJson(const model::TAppUser &user, bool withJavaClass);
    static TJsonValue ToBriefJson(const model::TAppUser &user, bool withJavaClass);
    //! The items of the list object's "list" as 64-bit decimal numbers joined with ",";
    //! empty without a list.
    static std::string JoinListNumbers(const TJsonValue *listObject);
    //! The user of the reply's "result" with one role appended to SystemRoleList: its number
    //! from "SystemRoleNum" (capital S) and its role privileges from "useRolePrivilegeNews".
    //! Null without a "result" object.
    static std::unique_ptr<model::TAppUser> FromJsonResultWithRole(const TJsonValue *reply);
};

class TBookResourceJson
    : public TTableJsonConverter<TBookResourceJson, model::TBookResource, model::TBookResourceArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TManagementTemplateDetailJson
    : public TTableJsonConverter<TManagementTemplateDetailJson,
                                 model::TManagementTemplateDetail,
                                 model::TManagementTemplateDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TManagementTemplateJson
    : public TTableJsonConverter<TManagementTemplateJson,
                                 model::TManagementTemplate,
                                 model::TManagementTemplateArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TSystemBookJson
    : public TTableJsonConverter<TSystemBookJson, model::TSystemBook, model::TSystemBookArray>
{
public:
    static const TJsonConverterDef &Table();
    //! An array holding the one system book of the reply's "result"; empty without it.
    static std::unique_ptr<model::TSystemBookArray> FromResultArray(const TJsonValue *reply);
};

class TAccountBankJson
    : public TTableJsonConverter<TAccountBankJson, model::TAccountBank, model::TAccountBankArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TBranchRegionJson
    : public TTableJsonConverter<TBranchRegionJson, model::TBranchRegion, model::TBranchRegionArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TBranchGroupJson
    : public TTableJsonConverter<TBranchGroupJson, model::TBranchGroup, model::TBranchGroupArray>
{
public:
    //! "detailBranch", when present, gives DetailBranchNum and SystemBookCode and wins over
    //! "detailBranchNum" and "systemBookCode".
    static const TJsonConverterDef &Table();
};

//! The screen layouts and the rights model; texts are read as they come, untrimmed.
class TPosScreenJson
    : public TTableJsonConverter<TPosScreenJson, model::TPosScreen, model::TPosScreenArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TPrivilegeResourceNewJson
    : public TTableJsonConverter<TPrivilegeResourceNewJson,
                                 model::TPrivilegeResourceNew,
                                 model::TPrivilegeResourceNewArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TRolePrivilegeNewJson
    : public TTableJsonConverter<TRolePrivilegeNewJson,
                                 model::TRolePrivilegeNew,
                                 model::TRolePrivilegeNewArray>
{
public:
    //! PrivilegeResourceName is not read.
    static const TJsonConverterDef &Table();
};

} // namespace services::json
