// The organisation services the cached lists load through, handed out by the
// service factories: the till's own services over its database by default.
#pragma once

#include "params/session/CachedLists.h"

namespace params {

class TLocalFirstOrgFactory final : public IOrgServiceFactory
{
public:
    std::shared_ptr<services::IAppUserService> AppUserService() override;
    std::shared_ptr<services::IEmployeeService> EmployeeService() override;
    std::shared_ptr<services::IBranchService> BranchService() override;
    std::shared_ptr<services::IBranchRegionService> BranchRegionService() override;
    std::shared_ptr<services::IAccountBankService> AccountBankService() override;
    std::shared_ptr<services::ICardParameterService> CardParameterService() override;
    std::shared_ptr<services::IManagementTemplateService> ManagementTemplateService() override;
    std::shared_ptr<services::IBookResourceService> BookResourceService() override;
    std::shared_ptr<services::IPrivilegeResourceService> PrivilegeResourceService() override;
};

} // namespace params
