// The till's client of the synchronisation service of the central servers: every download and
// upload step of synchronisation, and a few stock and deposit look-ups, is one operation here,
// one JSON-RPC request on the host's synchronisation caller. The client keeps no state; the
// 30-second operations put the caller's time-out back to 30 s after their call, the 180- and
// 300-second ones leave it at their value. Each call runs on its own settings snapshot, so the
// value one thread sets never reaches another thread's call.
//
// Every operation raises on failure (the server's "%d : %s", a transport text translated for
// the cashier, "服务器返回的数据不是有效的JSON" for a page that is not JSON) after logging its
// prefix and the text; nothing answers a silent empty result.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "model/settings.h"
#include "model/sync.h"
#include "services/jsonrpc/RpcOperation.h"

#include <cstdint>
#include <memory>
#include <string>

namespace services::rpc {

class ISynchRpcService
{
public:
    virtual ~ISynchRpcService() = default;

    virtual std::unique_ptr<model::TSynchBasicArray>
    DownloadBasicDataByCommand(const std::string &bookCode, int branchNum, const std::string &a,
                               const std::string &b, const std::string &c) = 0;
    virtual std::unique_ptr<model::TPosImageArray>
    DownloadPOSImage(const std::string &bookCode, int branchNum, const std::string &machineId,
                     core::TDateTime lastDownload, const std::string &userCode) = 0;
    virtual void LoginBranch(const std::string &bookCode, int branchNum,
                             const std::string &machineId, const std::string &version,
                             std::string &result) = 0;
    virtual std::unique_ptr<model::TSynchBasicArray>
    DownloadBasicData(const std::string &bookCode, int branchNum, const std::string &a,
                      core::TDateTime from, core::TDateTime to, const std::string &b) = 0;
    virtual std::unique_ptr<model::TSynchBasicArray>
    DownloadBasicDataV2(const std::string &bookCode, int branchNum, const std::string &machineId,
                        core::TDateTime lastDownload, core::TDateTime lastItemDownload,
                        const std::string &userCode, const std::string &dataSets) = 0;
    virtual std::unique_ptr<model::TSynchBasicArray>
    DownloadBasicDataV3(const std::string &bookCode, int branchNum, const std::string &machineId,
                        core::TDateTime lastDownload, core::TDateTime lastItemDownload,
                        const std::string &userCode, const std::string &dataSets, bool flag) = 0;
    virtual std::unique_ptr<model::TLocalMaxData>
    GetSynchMaxDataV2(const std::string &bookCode, int branchNum, const std::string &today,
                      const std::string &machineId, const std::string &userCode,
                      const std::string &shiftPrefix) = 0;
    virtual std::unique_ptr<model::TCardUserArray>
    DownloadExceptionCard(const std::string &bookCode, int branchNum, const std::string &a,
                          const std::string &b) = 0;
    virtual std::unique_ptr<model::TReplaceCardArray>
    DownloadReplaceCard(const std::string &bookCode, int branchNum, const std::string &a,
                        core::TDateTime lastDownload, const std::string &b) = 0;
    virtual std::unique_ptr<model::TReplaceCardArray>
    DownloadReplaceCardV2(const std::string &bookCode, int branchNum, const std::string &machineId,
                          core::TDateTime lastDownload, const std::string &userCode) = 0;
    virtual void UploadShiftTableBizData(const std::string &bookCode, int branchNum,
                                         model::TSynchBizArray &bundles,
                                         const std::string &machineId,
                                         const std::string &userCode) = 0;
    virtual bool CheckShiftTableComplete(const model::TShiftTable &shift,
                                         const model::TShiftTableSummary &totals) = 0;
    virtual std::unique_ptr<model::TSystemImageArray>
    DownloadPOSSystemImage(const std::string &bookCode, int branchNum, const std::string &machineId,
                           const std::string &userCode) = 0;
    virtual std::unique_ptr<model::TAssistScreenTemplateArray>
    FindAssistScreenTemplate(const std::string &bookCode, int branchNum) = 0;
    virtual double SumUnSettlementDeposit(const std::string &bookCode, int branchNum) = 0;
    virtual double SumPOSCollectMoney(const std::string &bookCode, int branchNum,
                                      core::TDateTime from, core::TDateTime to) = 0;
    virtual std::unique_ptr<model::TPosClientArray>
    DownloadPosClient(const std::string &bookCode, core::TDateTime lastDownload) = 0;
    //! The three stock lists: null when the answer holds no rows and does not say by its own
    //! count that the set is empty (a failing answer must not empty the till's stock).
    virtual std::unique_ptr<model::TInventoryArray>
    FindValidItemInventories(const std::string &bookCode, int branchNum) = 0;
    virtual std::unique_ptr<model::TInventoryArray>
    FindValidItemInventoriesV2(const std::string &bookCode, int branchNum,
                               const std::string &itemNums) = 0;
    virtual void SynchronizeAntiPosOrder(model::TPosOrder &order) = 0;
    virtual std::unique_ptr<model::TCustCouponActionArray>
    FindCustCouponActions(const std::string &bookCode, int branchNum) = 0;
    virtual void SynchCustCouponDeposit(const std::string &bookCode, int branchNum,
                                        model::TCustCouponDepositArray &deposits) = 0;
    virtual std::unique_ptr<model::TVipLevelOfflineArray>
    FindVipLevelOfflines(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TPosItemPackageArray>
    FindPosItemPackages(const std::string &bookCode) = 0;
    //! Null without a result.
    virtual std::unique_ptr<model::TBranchMatrix> FindBranchMatries(const std::string &bookCode,
                                                                    int branchNum) = 0;
    virtual std::unique_ptr<model::TSynchBasicArray>
    BatchDownloadCommandBaseDatas(const std::string &a, int b, const std::string &c,
                                  const std::string &d, std::int64_t maxItemNum) = 0;
    virtual std::unique_ptr<model::TPosItemArray>
    DownloadPosItems(const std::string &bookCode, std::int64_t itemNum,
                     core::TDateTime lastDownload) = 0;
    virtual std::unique_ptr<model::TStoreMatrixArray>
    DownloadStoreMatrixs(const std::string &bookCode, int branchNum, std::int64_t itemNum,
                         core::TDateTime lastDownload) = 0;
    virtual std::unique_ptr<model::TCardUserArray>
    PageDownloadExceptionCard(const std::string &bookCode, int branchNum,
                              const std::string &machineId, const std::string &userCode,
                              std::int64_t lastCardUserNum, int pageSize) = 0;
    virtual std::unique_ptr<model::TBranchItemKitArray>
    FindBranchItemKits(const std::string &bookCode, int branchNum) = 0;
    virtual void GetPosPersistenceParam(const std::string &bookCode, std::string &result) = 0;
    virtual void GetSmsRule(const std::string &bookCode, std::string &result) = 0;
    virtual void GetMinVersion(const std::string &bookCode, std::string &result) = 0;
    virtual std::unique_ptr<model::TInventoryArray>
    FindSaleNoStoreInventies(const std::string &bookCode, int branchNum, int storehouseNum) = 0;
    virtual std::unique_ptr<model::TPosItemArray>
    NegativeItemByCheckOrder(const std::string &bookCode, int branchNum, int storehouseNum) = 0;
};

namespace CoSynchRpcService {
//! A new client over the host's callers.
std::unique_ptr<ISynchRpcService> Create();
//! A new client over the given callers.
std::unique_ptr<ISynchRpcService> Create(IJsonCallerProvider &provider);
} // namespace CoSynchRpcService

} // namespace services::rpc
