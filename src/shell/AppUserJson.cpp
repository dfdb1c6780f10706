/*
 * Describes how a user's JSON becomes model records, in three tables nested one in the other: a
 * user holds a list of roles, and a role holds a list of privilege rows. AppUserJson is the way in
 * from outside, and the two inner tables are reached through the Nested pointers. Each table is
 * built on the first call of its function, and building an outer one calls the function of the
 * inner one, so the inner table is complete before its address is stored.
 */
#include "shell/AppUserJson.h"

#include "model/organisation.h"
#include "model/settings.h"

namespace shell {

using services::json::TJsonConverterDef;
using services::json::TJsonForm;
using services::json::TJsonKeyRow;

namespace {

TJsonKeyRow Text(const char *key, const char *property)
{
    return {.Key = key, .Property = property, .Form = TJsonForm::Text};
}
TJsonKeyRow Int(const char *key, const char *property)
{
    return {.Key = key, .Property = property, .Form = TJsonForm::Integer};
}
TJsonKeyRow Bool(const char *key, const char *property)
{
    return {.Key = key, .Property = property, .Form = TJsonForm::Boolean};
}

const TJsonConverterDef &RolePrivilegeJson()
{
    // The table must be static: callers get a reference to it and the role table keeps its address
    // in Nested. A local object would leave both dangling.
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d;
        d.Name = "TRolePrivilegeNewJson";
        d.RecordClass = &model::TRolePrivilegeNew::kClassInfo;
        d.ArrayClass = &model::TRolePrivilegeNewArray::kClassInfo;
        // Key and Property are plain strings, so the compiler does not notice when a model
        // property is renamed; change the row together with the model.
        d.Rows = {
            Int("systemRoleNum", "SystemRoleNum"),
            Int("privilegeResourceKey", "PrivilegeResourceKey"),
            Text("systemBookCode", "SystemBookCode"),
            Bool("roleQuery", "RoleQuery"),
            Bool("roleEdit", "RoleEdit"),
            Bool("roleDelete", "RoleDelete"),
            Bool("roleAudit", "RoleAudit"),
            Bool("roleInvalid", "RoleInvalid"),
            Bool("roleChangePrice", "RoleChangePrice"),
            Bool("rolePrint", "RolePrint"),
            Bool("roleExport", "RoleExport"),
            Text("privilegeResourceName", "PrivilegeResourceName"),
        };
        return d;
    }();
    return def;
}

const TJsonConverterDef &SystemRoleJson()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d;
        d.Name = "TSystemRoleJson";
        d.RecordClass = &model::TSystemRole::kClassInfo;
        d.ArrayClass = &model::TSystemRoleArray::kClassInfo;
        d.Rows = {
            Int("systemRoleNum", "SystemRoleNum"),
            Text("systemBookCode", "SystemBookCode"),
            Text("systemRoleName", "SystemRoleName"),
            Text("systemRoleCategory", "SystemRoleCategory"),
            Bool("systemRoleDelTag", "SystemRoleDelTag"),
            {.Key = "rolePrivilegeNews",
             .Property = "RolePrivilegeNews",
             .Form = TJsonForm::List,
             .Nested = &RolePrivilegeJson()},
        };
        return d;
    }();
    return def;
}

} // namespace

const TJsonConverterDef &AppUserJson()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d;
        d.Name = "TAppUserJson";
        d.RecordClass = &model::TAppUser::kClassInfo;
        d.ArrayClass = &model::TAppUserArray::kClassInfo;
        // The JSON key and the property differ here in more than the first letter:
        // "systemBookCode" fills BookCode, whereas the two inner tables map the same key to
        // SystemBookCode, and "systemRoles" fills SystemRoleList.
        d.Rows = {
            Text("systemBookCode", "BookCode"),
            Int("appUserNum", "AppUserNum"),
            Text("appUserCode", "AppUserCode"),
            Text("appUserName", "AppUserName"),
            Bool("appUserDelTag", "AppUserDelTag"),
            Int("branchNum", "BranchNum"),
            Text("appUserPhone", "AppUserPhone"),
            Int("systemRoleNum", "SystemRoleNum"),
            {.Key = "systemRoles",
             .Property = "SystemRoleList",
             .Form = TJsonForm::List,
             .Nested = &SystemRoleJson()},
        };
        return d;
    }();
    return def;
}

} // namespace shell
