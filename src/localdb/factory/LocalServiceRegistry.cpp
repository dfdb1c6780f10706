/*
 * Ties service interfaces to the classes that serve them from the till's database.
 * RegisterLocalDbServices puts creators into the static TLocalSlot of their interfaces; the
 * factories reach them through NewLocalService, which runs the creator and so builds a fresh
 * object on each call. When a slot is empty, NewLocalService asks LocalClassOf for the name to put
 * in its refusal. The slots are process-wide and carry no lock, so registration has to be finished
 * before factories run, and UnregisterLocalDbServices belongs after the last factory call.
 */
#include "localdb/factory/LocalServiceRegistry.h"

#include "localdb/basedata/LocalAppUserService.h"
#include "localdb/basedata/LocalBranchRegionService.h"
#include "localdb/basedata/LocalBranchResourceService.h"
#include "localdb/basedata/LocalBranchService.h"
#include "localdb/basedata/LocalEmployeeService.h"
#include "localdb/basedata/LocalManagementTemplateService.h"
#include "localdb/basedata/LocalPrivilegeService.h"
#include "localdb/basedata/LocalSystemRoleService.h"
#include "localdb/cards/LocalCardConsumeService.h"
#include "localdb/cards/LocalCardParameterService.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "localdb/cards/LocalCardUserService.h"
#include "localdb/cards/LocalClientPointService.h"
#include "localdb/cards/LocalConsumePointService.h"
#include "localdb/cards/LocalPointOrderService.h"
#include "localdb/cards/LocalVipLevelOfflineService.h"
#include "localdb/cards/LocalVipPointRuleService.h"
#include "localdb/inout/LocalOtherInoutService.h"
#include "localdb/payments/LocalPaymentService.h"
#include "localdb/retail/LocalAccountBankService.h"
#include "localdb/retail/LocalBookResourceService.h"
#include "localdb/retail/LocalLoginService.h"
#include "localdb/retail/LocalPosMachineService.h"
#include "localdb/retail/LocalReportService.h"
#include "localdb/retail/LocalShiftTableService.h"
#include "localdb/retail/RetailParamReaders.h"
#include "localdb/salemodes/LocalSaleModeService.h"
#include "localdb/shift/LocalPosDeleteDataService.h"
#include "localdb/shift/LocalRetailShiftTableService.h"
#include "localdb/sync/LocalSynchLogService.h"
#include "localdb/sync/LocalPosSynchService.h"
#include "services/ro/ServiceCatalogue.h"

namespace localdb {

namespace detail {

// Finds the GUID by a linear walk of the catalogue; NewLocalService needs it just on its refusal
// path. The pointer returned is the catalogue entry's own text or a literal, so the caller must
// not free it.
const char *LocalClassOf(const services::TGuid &guid)
{
    for (const services::TServiceInfo *s : services::ServiceCatalogue()) {
        // The first match wins. An entry whose LocalClass is an empty string yields its interface
        // name, so the refusal still names something. The test reads the first character, so
        // LocalClass must point at a string and may not be null.
        if (s->Guid == guid)
            return *s->LocalClass ? s->LocalClass : s->InterfaceName;
    }
    // Reached when no entry carries the GUID; a generic name keeps the result non-null for the
    // message built from it.
    return "TLocalService";
}

} // namespace detail

// RegisterLocalClass only stores a lambda, so no service object of these classes is built until a
// factory asks for one. Running this again replaces those creators with equal ones.
void RegisterLocalDbServices()
{
    // The creator calls make_shared without arguments, so a class listed here needs a default
    // constructor and must derive from the interface it is paired with. TLocalOtherInoutService,
    // for example, gets a null pool this way and so works on the process-wide one.
    RegisterLocalClass<services::IAppUserService, TLocalAppUserService>();
    RegisterLocalClass<services::IBranchService, TLocalBranchService>();
    RegisterLocalClass<services::IBranchRegionService, TLocalBranchRegionService>();
    RegisterLocalClass<services::IPrivilegeResourceService, TLocalPrivilegeService>();
    RegisterLocalClass<services::IAccountBankService, TLocalAccountBankService>();
    RegisterLocalClass<services::IBookResourceService, TLocalBookResourceService>();
    RegisterLocalClass<services::IPosMachineService, TLocalPosMachineService>();
    RegisterLocalClass<services::IReportService, TLocalReportService>();
    RegisterLocalClass<services::ILoginService, TLocalLoginService>();
    // Has its own registration function instead of a class pairing, yet is cleared through the
    // ordinary IRetailParamService slot.
    RegisterLocalRetailParamService();
    RegisterLocalClass<services::IRetailShiftTableService, TLocalRetailShiftTableService>();
    RegisterLocalClass<services::IPosDeleteDataService, TLocalPosDeleteDataService>();
    RegisterLocalClass<services::ICardConsumeService, TLocalCardConsumeService>();
    RegisterLocalClass<services::ICardParameterService, TLocalCardParameterService>();
    RegisterLocalClass<services::IVipLevelOfflineService, TLocalVipLevelOfflineService>();
    // Paired with UnregisterLocalShiftTableService; a change to what one of them sets must be
    // matched in the other.
    RegisterLocalShiftTableService();
    RegisterLocalClass<services::ISaleModeService, TLocalSaleModeService>();
    RegisterLocalClass<services::ICardUserService, TLocalCardUserService>();
    // The query interface has its own slot: with ICardUserService alone registered,
    // CreateCardUserQueryService would be refused in local-data mode.
    RegisterLocalClass<services::ICardUserQueryService, TLocalCardUserQueryService>();
    RegisterLocalClass<services::ICardDepositService, TLocalCardDepositService>();
    RegisterLocalClass<services::IPointOrderService, TLocalPointOrderService>();
    RegisterLocalClass<services::IClientPointService, TLocalClientPointService>();
    RegisterLocalClass<services::IConsumePointService, TLocalConsumePointService>();
    RegisterLocalClass<services::IVipPointRuleService, TLocalVipPointRuleService>();
    RegisterLocalClass<services::ISynchLogService, TLocalSynchLogService>();
    RegisterLocalClass<services::IPosSynchService, TLocalPosSynchService>();
    RegisterLocalClass<services::ISystemRoleService, TLocalSystemRoleService>();
    RegisterLocalClass<services::IBranchResourceService, TLocalBranchResourceService>();
    RegisterLocalClass<services::IOtherInoutService, TLocalOtherInoutService>();
    RegisterLocalClass<services::IPaymentService, TLocalPaymentService>();
    RegisterLocalClass<services::IEmployeeService, TLocalEmployeeService>();
    RegisterLocalClass<services::IManagementTemplateService, TLocalManagementTemplateService>();
}

// Sets creators to nullptr, after which NewLocalService for such an interface tests a false
// std::function and raises the refusal. Services handed out earlier live on, because their
// shared_ptr holds the object and not the slot. Clearing an empty slot changes nothing.
void UnregisterLocalDbServices()
{
    UnregisterLocalService<services::IAppUserService>();
    UnregisterLocalService<services::IBranchService>();
    UnregisterLocalService<services::IBranchRegionService>();
    UnregisterLocalService<services::IPrivilegeResourceService>();
    UnregisterLocalService<services::IAccountBankService>();
    UnregisterLocalService<services::IBookResourceService>();
    UnregisterLocalService<services::IPosMachineService>();
    UnregisterLocalService<services::IReportService>();
    UnregisterLocalService<services::ILoginService>();
    UnregisterLocalService<services::IRetailParamService>();
    UnregisterLocalService<services::IRetailShiftTableService>();
    UnregisterLocalService<services::IPosDeleteDataService>();
    UnregisterLocalService<services::ICardConsumeService>();
    UnregisterLocalService<services::ICardParameterService>();
    UnregisterLocalService<services::IVipLevelOfflineService>();
    UnregisterLocalShiftTableService();
    UnregisterLocalService<services::ISaleModeService>();
    UnregisterLocalService<services::ICardUserService>();
    UnregisterLocalService<services::ICardUserQueryService>();
    UnregisterLocalService<services::ICardDepositService>();
    UnregisterLocalService<services::IClientPointService>();
    UnregisterLocalService<services::IConsumePointService>();
    UnregisterLocalService<services::IVipPointRuleService>();
    UnregisterLocalService<services::ISynchLogService>();
    UnregisterLocalService<services::IPosSynchService>();
    UnregisterLocalService<services::ISystemRoleService>();
    UnregisterLocalService<services::IBranchResourceService>();
    UnregisterLocalService<services::IOtherInoutService>();
    UnregisterLocalService<services::IPaymentService>();
    UnregisterLocalService<services::IEmployeeService>();
    UnregisterLocalService<services::IManagementTemplateService>();
}

} // namespace localdb
