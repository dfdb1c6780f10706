// The service factories: one function per service of the central application
// module that hands out its interface, either a new local implementation over
// the till's database or a new proxy on the host's binary message and normal
// channel. The local-data flag of the host is on for every run, so a proxy is
// handed out only where a caller insists on the server (ForceRemote) or the
// service has no local implementation at all.
#pragma once

#include "localdb/factory/LocalServiceRegistry.h"
#include "services/cards.h"
#include "services/cardusers.h"
#include "services/checkorder.h"
#include "services/clients.h"
#include "services/context/HostContext.h"
#include "services/discounts.h"
#include "services/inventory.h"
#include "services/itemcatalog.h"
#include "services/messageboard.h"
#include "services/organisation.h"
#include "services/payment.h"
#include "services/points.h"
#include "services/positem.h"
#include "services/posmachine.h"
#include "services/posorder.h"
#include "services/promotions.h"
#include "services/retailparam.h"
#include "services/retailshift.h"
#include "services/shifts.h"
#include "services/storehouse.h"
#include "services/ticketsend.h"
#include "services/users.h"

#include <memory>

namespace localdb {

namespace detail {

//! The host's context; core::Exception when no host is stored yet.
services::IROContext &HostRoContext();
//! A proxy does not own the host's message or channel: the host outlives it.
std::shared_ptr<services::IROMessage> Borrow(services::IROMessage &message);
std::shared_ptr<services::ITransportChannel> Borrow(services::ITransportChannel &channel);

template <class I, class Co>
std::shared_ptr<I> Remote(services::IROContext &context)
{
    return Co::Create(Borrow(context.GetMessage()), Borrow(context.GetChannel()));
}

template <class I, class Co>
std::shared_ptr<I> LocalFirst(services::IROContext &context, bool forceRemote = false)
{
    if (context.IsLocalDataMode() && !forceRemote)
        return NewLocalService<I>();
    return Remote<I, Co>(context);
}

//! The card services' rule: as LocalFirst, except that a card service forced to the server in
//! local-data mode talks on the echo channel (its 20-second time-out), not the normal one.
template <class I, class Co>
std::shared_ptr<I> CardLocalFirst(services::IROContext &context, bool forceRemote)
{
    if (!context.IsLocalDataMode())
        return Remote<I, Co>(context);
    if (!forceRemote)
        return NewLocalService<I>();
    return Co::Create(
        Borrow(context.GetMessage()),
        Borrow(context.GetChannelOfKind(static_cast<int>(services::TChannelKind::Echo))));
}

} // namespace detail

using services::IROContext;

// --- Retail services -------------------------------------------------------------------
std::shared_ptr<services::IPOSItemService> GetPOSItemService();
std::shared_ptr<services::IPOSItemCategoryService> GetPOSItemCategoryService();
std::shared_ptr<services::IPOSClientService> GetPOSClientService(bool forceRemote);
std::shared_ptr<services::IPOSOrderService> GetPOSOrderService(bool forceRemote);
std::shared_ptr<services::IPOSOrderService> GetPOSOrderServiceForContext(IROContext &context);
//! Always the server's: stock is not kept on the till.
std::shared_ptr<services::IInventoryService> GetInventoryService();
std::shared_ptr<services::IStoreItemSerialService> GetStoreItemSerialService();
std::shared_ptr<services::IStoreItemClientService> GetStoreItemClientService();
std::shared_ptr<services::IPaymentService> GetPaymentService(bool forceRemote);
std::shared_ptr<services::IRetailParamService> GetRetailParamService(bool forceRemote);
std::shared_ptr<services::IStoreMatrixService> GetStoreMatrixService();
std::shared_ptr<services::IPosMachineService> GetPosMachineService(bool forceRemote);
std::shared_ptr<services::IOtherInoutService> GetOtherInoutService(bool forceRemote);
std::shared_ptr<services::IPolicyPromotionService> GetPolicyPromotionService();
std::shared_ptr<services::IPolicyPromotionQuantityService> GetPolicyPromotionQuantityService();
std::shared_ptr<services::IPolicyPromotionMoneyService> GetPolicyPromotionMoneyService();
std::shared_ptr<services::IPolicyPresentService> GetPolicyPresentService();
std::shared_ptr<services::IPolicyPackageService> GetPolicyPackageService();
std::shared_ptr<services::IRetailShiftTableService> GetRetailShiftTableService();
std::shared_ptr<services::ITicketSendService> GetTicketSendService(bool forceRemote);
std::shared_ptr<services::IPointPolicyService> GetPointPolicyService();
std::shared_ptr<services::IDiscountCodeService> GetDiscountCodeService();
std::shared_ptr<services::IPolicyDiscountService> GetPolicyDiscountService();
//! Always the till's own: the service has no remote proxy maker.
std::shared_ptr<services::IPolicyTimeslotService> GetPolicyTimeslotService();
std::shared_ptr<services::IPointOrderService> GetPointOrderService();
std::shared_ptr<services::ISaleModeService> GetSaleModeService();

// --- Organisation, rights, settings and master data -------------------------------------
std::shared_ptr<services::ILoginService> GetLoginServiceForContext(IROContext &context);
std::shared_ptr<services::ILoginService> GetLoginService(bool forceRemote);
std::shared_ptr<services::IBranchService> GetBranchServiceForContext(IROContext &context);
std::shared_ptr<services::IBranchService> GetBranchService();
std::shared_ptr<services::IAppUserService> GetAppUserService();
std::shared_ptr<services::IEmployeeService> GetEmployeeService();
std::shared_ptr<services::IBookResourceService> GetBookResourceService(bool forceRemote);
std::shared_ptr<services::IBranchResourceService> GetBranchResourceService();
std::shared_ptr<services::IPrivilegeResourceService> GetPrivilegeResourceService();
std::shared_ptr<services::IReportService> GetReportService();
std::shared_ptr<services::IShiftTableService> GetShiftTableService();
std::shared_ptr<services::IPrivilegeResourceService>
GetPrivilegeResourceServiceForContext(IROContext &context);
std::shared_ptr<services::IAccountBankService> GetAccountBankService();
//! Always the server's: grid layouts are kept centrally.
std::shared_ptr<services::IGridCustomSettingService> GetGridCustomSettingService();
std::shared_ptr<services::IBranchRegionService> GetBranchRegionService();
std::shared_ptr<services::IStorehouseService> GetStorehouseService(bool forceRemote);
std::shared_ptr<services::IPosMachineService> GetAppPosMachineService(bool forceRemote);
std::shared_ptr<services::IPOSItemService> GetAppPOSItemService(bool forceRemote);
std::shared_ptr<services::IStoreMatrixService> GetAppStoreMatrixService(bool forceRemote);
std::shared_ptr<services::IManagementTemplateService> GetManagementTemplateService();
//! The same as CreateCardParameterService.
std::shared_ptr<services::ICardParameterService> GetCardParameterService();
std::shared_ptr<services::IRetailParamService> GetAppRetailParamService(bool forceRemote);

// --- Card services: a new object per call; forced to the server in local-data mode, a proxy on
// the echo channel -------------------------------------------------------------------------
std::shared_ptr<services::ICardUserService> CreateCardUserService(bool forceRemote);
std::shared_ptr<services::ICardUserQueryService> CreateCardUserQueryService(bool forceRemote);
std::shared_ptr<services::ICardDepositService> CreateCardDepositService(bool forceRemote);
std::shared_ptr<services::ICardConsumeService> CreateCardConsumeService(bool forceRemote);
std::shared_ptr<services::IConsumePointService> CreateConsumePointService(bool forceRemote);
//! Never forced: local in local-data mode, else a proxy on the normal channel.
std::shared_ptr<services::ICardParameterService> CreateCardParameterService();

} // namespace localdb
