#include "params/session/OrgServiceFactory.h"

#include "localdb/factory/ServiceFactories.h"

namespace params {

std::shared_ptr<services::IAppUserService> TLocalFirstOrgFactory::AppUserService()
{
    return localdb::GetAppUserService();
}

std::shared_ptr<services::IEmployeeService> TLocalFirstOrgFactory::EmployeeService()
{
    return localdb::GetEmployeeService();
}

std::shared_ptr<services::IBranchService> TLocalFirstOrgFactory::BranchService()
{
    return localdb::GetBranchService();
}

std::shared_ptr<services::IBranchRegionService> TLocalFirstOrgFactory::BranchRegionService()
{
    return localdb::GetBranchRegionService();
}

std::shared_ptr<services::IAccountBankService> TLocalFirstOrgFactory::AccountBankService()
{
    return localdb::GetAccountBankService();
}

std::shared_ptr<services::ICardParameterService> TLocalFirstOrgFactory::CardParameterService()
{
    return localdb::GetCardParameterService();
}

std::shared_ptr<services::IManagementTemplateService>
TLocalFirstOrgFactory::ManagementTemplateService()
{
    return localdb::GetManagementTemplateService();
}

std::shared_ptr<services::IBookResourceService> TLocalFirstOrgFactory::BookResourceService()
{
    // The cached switches read the tenant's resources as the till holds them.
    return localdb::GetBookResourceService(false);
}

std::shared_ptr<services::IPrivilegeResourceService>
TLocalFirstOrgFactory::PrivilegeResourceService()
{
    return localdb::GetPrivilegeResourceService();
}

} // namespace params
