#include "localdb/factory/LocalServiceRegistry.h"

#include "localdb/basedata/LocalAppUserService.h"
#include "localdb/basedata/LocalBranchRegionService.h"
#include "localdb/basedata/LocalBranchService.h"
#include "localdb/basedata/LocalPrivilegeService.h"
#include "services/ro/ServiceCatalogue.h"

namespace localdb {

namespace detail {

const char *LocalClassOf(const services::TGuid &guid)
{
    for (const services::TServiceInfo *s : services::ServiceCatalogue()) {
        if (s->Guid == guid)
            return *s->LocalClass ? s->LocalClass : s->InterfaceName;
    }
    return "TLocalService";
}

} // namespace detail

void RegisterLocalDbServices()
{
    RegisterLocalClass<services::IAppUserService, TLocalAppUserService>();
    RegisterLocalClass<services::IBranchService, TLocalBranchService>();
    RegisterLocalClass<services::IBranchRegionService, TLocalBranchRegionService>();
    RegisterLocalClass<services::IPrivilegeResourceService, TLocalPrivilegeService>();
}

void UnregisterLocalDbServices()
{
    UnregisterLocalService<services::IAppUserService>();
    UnregisterLocalService<services::IBranchService>();
    UnregisterLocalService<services::IBranchRegionService>();
    UnregisterLocalService<services::IPrivilegeResourceService>();
}

} // namespace localdb
