/*
 * Hands out service interfaces, choosing between a local object and a remote proxy at the moment
 * of the call. A factory typically fetches the host's context and lets LocalFirst or
 * CardLocalFirst weigh the local-data flag against forceRemote. The local branch runs the
 * registered creator; the remote branch gives the proxy the context's message and channel through
 * Borrow. Nothing is cached here, so a change of the flag affects later calls, while an object
 * already held keeps its kind. Creators must be registered before a local service is asked for.
 */
#include "localdb/factory/ServiceFactories.h"

#include "core/Exception.h"

namespace localdb {

namespace detail {

// Asks for the host on each call instead of keeping the reference, so a later call sees the host's
// current context. Factories evaluate this as an argument, so a host must be stored even when the
// outcome is a local service.
services::IROContext &HostRoContext()
{
    return services::Host().RoContext();
}

std::shared_ptr<services::IROMessage> Borrow(services::IROMessage &message)
{
    // The aliasing constructor with an empty owner gives a pointer that is non-null but has no
    // control block: use_count() is 0 and no deleter runs when the proxy lets go. A plain
    // shared_ptr on the address would delete the host's message together with the last copy. A
    // weak_ptr made from the result is expired from the start.
    return std::shared_ptr<services::IROMessage>(std::shared_ptr<void>(), &message);
}

std::shared_ptr<services::ITransportChannel> Borrow(services::ITransportChannel &channel)
{
    // The same non-owning pointer for the channel: several proxies can point at one channel and
    // none of them deletes it by letting go.
    return std::shared_ptr<services::ITransportChannel>(std::shared_ptr<void>(), &channel);
}

} // namespace detail

using namespace services;
using detail::HostRoContext;
using detail::CardLocalFirst;
using detail::LocalFirst;
using detail::Remote;

// --- Retail services ---

std::shared_ptr<IPOSItemService> GetPOSItemService()
{
    // With forceRemote left at its default of false, the local-data flag alone decides.
    // RegisterLocalDbServices has no line for this interface, so in local-data mode the call is
    // refused until another layer has registered a creator.
    return LocalFirst<IPOSItemService, CoPOSItemService>(HostRoContext());
}

std::shared_ptr<IPOSItemCategoryService> GetPOSItemCategoryService()
{
    return LocalFirst<IPOSItemCategoryService, CoPOSItemCategoryService>(HostRoContext());
}

std::shared_ptr<IPOSClientService> GetPOSClientService(bool forceRemote)
{
    // forceRemote matters only in local-data mode: flag on and false gives the local object, flag
    // on and true the proxy, flag off the proxy either way.
    return LocalFirst<IPOSClientService, CoPOSClientService>(HostRoContext(), forceRemote);
}

std::shared_ptr<IPOSOrderService> GetPOSOrderService(bool forceRemote)
{
    return LocalFirst<IPOSOrderService, CoPOSOrderService>(HostRoContext(), forceRemote);
}

std::shared_ptr<IPOSOrderService> GetPOSOrderServiceForContext(IROContext &context)
{
    // Flag, message and channel all come from the given context, not from the host: a context with
    // the flag off gets a proxy even while the host is in local-data mode. The proxy borrows from
    // that context, which must therefore outlive it.
    return LocalFirst<IPOSOrderService, CoPOSOrderService>(context);
}

std::shared_ptr<IInventoryService> GetInventoryService()
{
    // Skips the flag test, so a local creator registered for this interface would not be used
    // here.
    return Remote<IInventoryService, CoInventoryService>(HostRoContext());
}

std::shared_ptr<IStoreItemSerialService> GetStoreItemSerialService()
{
    return LocalFirst<IStoreItemSerialService, CoStoreItemSerialService>(HostRoContext());
}

std::shared_ptr<IStoreItemClientService> GetStoreItemClientService()
{
    return LocalFirst<IStoreItemClientService, CoStoreItemClientService>(HostRoContext());
}

std::shared_ptr<IPaymentService> GetPaymentService(bool forceRemote)
{
    return LocalFirst<IPaymentService, CoPaymentService>(HostRoContext(), forceRemote);
}

std::shared_ptr<IRetailParamService> GetRetailParamService(bool forceRemote)
{
    return LocalFirst<IRetailParamService, CoRetailParamService>(HostRoContext(), forceRemote);
}

std::shared_ptr<IStoreMatrixService> GetStoreMatrixService()
{
    return LocalFirst<IStoreMatrixService, CoStoreMatrixService>(HostRoContext());
}

std::shared_ptr<IPosMachineService> GetPosMachineService(bool forceRemote)
{
    return LocalFirst<IPosMachineService, CoPosMachineService>(HostRoContext(), forceRemote);
}

std::shared_ptr<IOtherInoutService> GetOtherInoutService(bool forceRemote)
{
    return LocalFirst<IOtherInoutService, CoOtherInoutService>(HostRoContext(), forceRemote);
}

std::shared_ptr<IPolicyPromotionService> GetPolicyPromotionService()
{
    return LocalFirst<IPolicyPromotionService, CoPolicyPromotionService>(HostRoContext());
}

std::shared_ptr<IPolicyPromotionQuantityService> GetPolicyPromotionQuantityService()
{
    return LocalFirst<IPolicyPromotionQuantityService, CoPolicyPromotionQuantityService>(
        HostRoContext());
}

std::shared_ptr<IPolicyPromotionMoneyService> GetPolicyPromotionMoneyService()
{
    return LocalFirst<IPolicyPromotionMoneyService, CoPolicyPromotionMoneyService>(HostRoContext());
}

std::shared_ptr<IPolicyPresentService> GetPolicyPresentService()
{
    return LocalFirst<IPolicyPresentService, CoPolicyPresentService>(HostRoContext());
}

std::shared_ptr<IPolicyPackageService> GetPolicyPackageService()
{
    return LocalFirst<IPolicyPackageService, CoPolicyPackageService>(HostRoContext());
}

std::shared_ptr<IRetailShiftTableService> GetRetailShiftTableService()
{
    // A different interface, and so a different creator slot, from the IShiftTableService that
    // GetShiftTableService hands out.
    return LocalFirst<IRetailShiftTableService, CoRetailShiftTableService>(HostRoContext());
}

std::shared_ptr<ITicketSendService> GetTicketSendService(bool forceRemote)
{
    return LocalFirst<ITicketSendService, CoTicketSendService>(HostRoContext(), forceRemote);
}

std::shared_ptr<IPointPolicyService> GetPointPolicyService()
{
    return LocalFirst<IPointPolicyService, CoPointPolicyService>(HostRoContext());
}

std::shared_ptr<IDiscountCodeService> GetDiscountCodeService()
{
    return LocalFirst<IDiscountCodeService, CoDiscountCodeService>(HostRoContext());
}

std::shared_ptr<IPolicyDiscountService> GetPolicyDiscountService()
{
    return LocalFirst<IPolicyDiscountService, CoPolicyDiscountService>(HostRoContext());
}

std::shared_ptr<IPolicyTimeslotService> GetPolicyTimeslotService()
{
    // Neither the flag nor the host is consulted here, but a creator must be registered, otherwise
    // NewLocalService raises.
    return NewLocalService<IPolicyTimeslotService>();
}

std::shared_ptr<IPointOrderService> GetPointOrderService()
{
    return LocalFirst<IPointOrderService, CoPointOrderService>(HostRoContext());
}

std::shared_ptr<ISaleModeService> GetSaleModeService()
{
    return LocalFirst<ISaleModeService, CoSaleModeService>(HostRoContext());
}

// --- Organisation, rights, settings and master data ---

std::shared_ptr<ILoginService> GetLoginServiceForContext(IROContext &context)
{
    return LocalFirst<ILoginService, CoLoginService>(context);
}

std::shared_ptr<ILoginService> GetLoginService(bool forceRemote)
{
    return LocalFirst<ILoginService, CoLoginService>(HostRoContext(), forceRemote);
}

std::shared_ptr<IBranchService> GetBranchServiceForContext(IROContext &context)
{
    return LocalFirst<IBranchService, CoBranchService>(context);
}

std::shared_ptr<IBranchService> GetBranchService()
{
    return LocalFirst<IBranchService, CoBranchService>(HostRoContext());
}

std::shared_ptr<IAppUserService> GetAppUserService()
{
    return LocalFirst<IAppUserService, CoAppUserService>(HostRoContext());
}

std::shared_ptr<IEmployeeService> GetEmployeeService()
{
    return LocalFirst<IEmployeeService, CoEmployeeService>(HostRoContext());
}

std::shared_ptr<IBookResourceService> GetBookResourceService(bool forceRemote)
{
    return LocalFirst<IBookResourceService, CoBookResourceService>(HostRoContext(), forceRemote);
}

std::shared_ptr<IBranchResourceService> GetBranchResourceService()
{
    return LocalFirst<IBranchResourceService, CoBranchResourceService>(HostRoContext());
}

std::shared_ptr<IPrivilegeResourceService> GetPrivilegeResourceService()
{
    return LocalFirst<IPrivilegeResourceService, CoPrivilegeResourceService>(HostRoContext());
}

std::shared_ptr<IReportService> GetReportService()
{
    return LocalFirst<IReportService, CoReportService>(HostRoContext());
}

std::shared_ptr<IShiftTableService> GetShiftTableService()
{
    return LocalFirst<IShiftTableService, CoShiftTableService>(HostRoContext());
}

std::shared_ptr<IPrivilegeResourceService>
GetPrivilegeResourceServiceForContext(IROContext &context)
{
    return LocalFirst<IPrivilegeResourceService, CoPrivilegeResourceService>(context);
}

std::shared_ptr<IAccountBankService> GetAccountBankService()
{
    return LocalFirst<IAccountBankService, CoAccountBankService>(HostRoContext());
}

std::shared_ptr<IGridCustomSettingService> GetGridCustomSettingService()
{
    return Remote<IGridCustomSettingService, CoGridCustomSettingService>(HostRoContext());
}

std::shared_ptr<IBranchRegionService> GetBranchRegionService()
{
    return LocalFirst<IBranchRegionService, CoBranchRegionService>(HostRoContext());
}

std::shared_ptr<IStorehouseService> GetStorehouseService(bool forceRemote)
{
    return LocalFirst<IStorehouseService, CoStorehouseService>(HostRoContext(), forceRemote);
}

std::shared_ptr<IPosMachineService> GetAppPosMachineService(bool forceRemote)
{
    // Makes the same choice as GetPosMachineService, so a change to the rule in one has to be
    // carried to the other to keep them alike.
    return LocalFirst<IPosMachineService, CoPosMachineService>(HostRoContext(), forceRemote);
}

std::shared_ptr<IPOSItemService> GetAppPOSItemService(bool forceRemote)
{
    // Unlike GetPOSItemService, this lets the caller insist on the server in local-data mode.
    return LocalFirst<IPOSItemService, CoPOSItemService>(HostRoContext(), forceRemote);
}

std::shared_ptr<IStoreMatrixService> GetAppStoreMatrixService(bool forceRemote)
{
    return LocalFirst<IStoreMatrixService, CoStoreMatrixService>(HostRoContext(), forceRemote);
}

std::shared_ptr<IManagementTemplateService> GetManagementTemplateService()
{
    return LocalFirst<IManagementTemplateService, CoManagementTemplateService>(HostRoContext());
}

std::shared_ptr<ICardParameterService> GetCardParameterService()
{
    // Forwards, so the choice for card parameters is made in one place.
    return CreateCardParameterService();
}

std::shared_ptr<IRetailParamService> GetAppRetailParamService(bool forceRemote)
{
    return LocalFirst<IRetailParamService, CoRetailParamService>(HostRoContext(), forceRemote);
}

std::shared_ptr<ICardUserService> CreateCardUserService(bool forceRemote)
{
    // Flag off gives a proxy on the normal channel whatever forceRemote says; flag on with false
    // gives the local object; flag on with true gives a proxy on the echo channel. LocalFirst
    // would put that last case on the normal channel, with a different time-out.
    return CardLocalFirst<ICardUserService, CoCardUserService>(HostRoContext(), forceRemote);
}

std::shared_ptr<ICardUserQueryService> CreateCardUserQueryService(bool forceRemote)
{
    // Chosen separately from CreateCardUserService, so callers that need both to work on the same
    // side must pass the same forceRemote to each.
    return CardLocalFirst<ICardUserQueryService, CoCardUserQueryService>(HostRoContext(),
                                                                         forceRemote);
}

std::shared_ptr<ICardDepositService> CreateCardDepositService(bool forceRemote)
{
    return CardLocalFirst<ICardDepositService, CoCardDepositService>(HostRoContext(), forceRemote);
}

std::shared_ptr<ICardConsumeService> CreateCardConsumeService(bool forceRemote)
{
    return CardLocalFirst<ICardConsumeService, CoCardConsumeService>(HostRoContext(), forceRemote);
}

std::shared_ptr<IConsumePointService> CreateConsumePointService(bool forceRemote)
{
    return CardLocalFirst<IConsumePointService, CoConsumePointService>(HostRoContext(),
                                                                       forceRemote);
}

std::shared_ptr<ICardParameterService> CreateCardParameterService()
{
    // Uses LocalFirst without forceRemote, so the echo channel is not reachable from here, unlike
    // in the other Create functions.
    return LocalFirst<ICardParameterService, CoCardParameterService>(HostRoContext());
}

} // namespace localdb
