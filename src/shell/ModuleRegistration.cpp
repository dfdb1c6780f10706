#include "shell/ModuleRegistration.h"

#include "calc/RecalcAdapters.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/items/LocalPOSItemCategoryService.h"
#include "localdb/items/LocalPOSItemService.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/promotions/LocalPolicyPromotionService.h"
#include "localdb/stock/LocalStoreHouseService.h"
#include "localdb/stock/LocalStoreItemClientService.h"
#include "localdb/storematrix/LocalStoreMatrixService.h"
#include "model/ModelRegistration.h"
#include "params/members/RpcMemberCentre.h"
#include "services/ro/ServiceCatalogue.h"

namespace shell {

TModuleRegistration::TModuleRegistration()
{
    model::RegisterModelClasses();
    services::RegisterServiceProxies();
    localdb::RegisterLocalDbServices();
    localdb::RegisterLocalItemServices();
    localdb::RegisterLocalStoreMatrixServices();
    localdb::RegisterLocalPromotionServices();
    localdb::RegisterLocalOrderServices();
    localdb::RegisterLocalCouponServices();
    localdb::RegisterLocalStoreHouseService();
    localdb::RegisterLocalStoreItemClientService();
    localdb::RegisterLocalPOSItemCategoryService();
    calc::RegisterOrderRecalculations();
    params::RegisterRpcMemberCentre();
}

TModuleRegistration::~TModuleRegistration()
{
    params::UnregisterRpcMemberCentre();
    calc::UnregisterOrderRecalculations();
    localdb::UnregisterLocalPOSItemCategoryService();
    localdb::UnregisterLocalStoreItemClientService();
    localdb::UnregisterLocalStoreHouseService();
    localdb::UnregisterLocalCouponServices();
    localdb::UnregisterLocalOrderServices();
    localdb::UnregisterLocalPromotionServices();
    localdb::UnregisterLocalStoreMatrixServices();
    localdb::UnregisterLocalItemServices();
    localdb::UnregisterLocalDbServices();
    services::UnregisterServiceProxies();
    model::UnregisterModelClasses();
}

} // namespace shell
