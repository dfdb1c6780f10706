// What the synchronisation benchmarks run the engine with: one caller for every service, and a
// host of tenant 1001, branch 7, terminal "BENCH" that reports nothing, and the local stores they
// reach.
#pragma once

#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/TDateTime.h"
#include "model/organisation.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/items/LocalPOSItemService.h"
#include "localdb/promotions/LocalPolicyPromotionService.h"
#include "localdb/stock/LocalStoreHouseService.h"
#include "localdb/storematrix/LocalStoreMatrixService.h"
#include "services/jsonrpc/RpcOperation.h"
#include "services/jsonrpc/TJsonCaller.h"
#include "sync/SyncHost.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace benchsupport {

class TCallers final : public services::IJsonCallerProvider
{
public:
    services::TJsonCaller &GetJsonCaller(services::TJsonCallerKind, int) override { return Caller; }
    services::TJsonCaller Caller;
};

class TBenchHost final : public synch::ISyncHost
{
public:
    TBenchHost()
    {
        till.BookCode = "1001";
        till.BranchNum = 7;
        till.MachineId = "BENCH";
    }
    void Progress(int, const std::string &) override {}
    void PumpMessages() override {}
    const core::IClock &Clock() const override { return *clock; }
    const synch::TSyncTill &Till() const override { return till; }
    const config::TTenantLists &TenantLists() const override { return lists; }
    double DepositUnSettlementLimit() override { return 0; }
    void SetNegativeStockMode(int) override {}
    void DropCurrentBranch() override {}
    std::shared_ptr<const model::TBranch> FindCachedBranch(int) override { return nullptr; }
    void MarkCachedAnswersUnread(synch::TCachedAnswers) override {}
    synch::TTillMachine TillMachine() override { return {}; }
    void SetTillMachine(const synch::TTillMachine &) override {}
    std::vector<std::string> LocalMachineIds() override { return {}; }

    synch::TSyncTill till;
    std::unique_ptr<core::IClock> clock = std::make_unique<core::SystemClock>();
    config::TTenantLists lists;
};

//! The stores a download or an upload of tenant 1001 reaches, and the device settings beside a
//! temporary program folder.
inline void RegisterSyncBenchStores()
{
    localdb::RegisterLocalDbServices();
    localdb::RegisterLocalItemServices();
    localdb::RegisterLocalStoreMatrixServices();
    localdb::RegisterLocalPromotionServices();
    localdb::RegisterLocalCouponServices();
    localdb::RegisterLocalStoreHouseService();
    auto device = std::make_shared<config::TDeviceSettingsContext>();
    device->ProgramDir = std::filesystem::temp_directory_path();
    device->BookCode = "1001";
    config::SetDeviceSettingsContext(device);
}

} // namespace benchsupport
