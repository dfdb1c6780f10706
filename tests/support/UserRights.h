// A till user holding the rights of the tests: one role whose rows allow each named resource.
#pragma once

#include "model/organisation.h"
#include "model/settings.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

//! Gives `user` one role that allows (queries) each of `resources`; the rights checks read
//! nothing else.
inline void GrantRights(model::TAppUser &user, const std::vector<std::string> &resources)
{
    auto roles = std::make_unique<model::TSystemRoleArray>();
    auto rows = std::make_unique<model::TRolePrivilegeNewArray>();
    for (const std::string &resource : resources) {
        model::TRolePrivilegeNew *row = rows->Add();
        row->PrivilegeResourceName = resource;
        row->RoleQuery = true;
    }
    roles->Add()->SetRolePrivilegeNews(std::move(rows));
    user.SetSystemRoleList(std::move(roles));
}

} // namespace testsupport
