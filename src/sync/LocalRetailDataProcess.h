// The till's synchronisation engine: the master data down from the central services into the
// local database, and the single checks and downloads around it. One engine per run, on the
// user-interface thread; after every remote call the host's message pump runs once.
#pragma once

#include "sync/SyncHost.h"

#include <memory>
#include <string>

namespace services {
class IRetailPosRpcService;
class IPosMachineService;
class IBookResourceService;
namespace rpc {
class ISynchRpcService;
}
} // namespace services

namespace synch {

//! The remote clients and local services the engine works with; a null local service is the
//! factory's local one.
struct TRetailDataServices
{
    services::IRetailPosRpcService *Retail = nullptr;
    services::rpc::ISynchRpcService *Synch = nullptr;
    std::shared_ptr<services::IPosMachineService> PosMachines;
    std::shared_ptr<services::IBookResourceService> BookResources;
};

class TLocalRetailDataProcess
{
public:
    //! The host and the clients must outlive the engine.
    TLocalRetailDataProcess(ISyncHost &host, TRetailDataServices services);
    ~TLocalRetailDataProcess();

    //! The branch may log in on this terminal: true when it returns. A server that does not
    //! know this POS machine (its answer holds "POS机不存在") also answers true, after the
    //! till's own record of the machine is removed so that it registers again. An outdated
    //! client raises the server's or the version text; any other failure raises
    //! "链接错误[sync address][message]，请稍候再试！".
    bool CheckBranchLogin();

    //! Stores the branch's unsettled card-deposit amount as the book resource
    //! "UN_SETTLEMENT_DEPOSIT", unless the branch sets no limit for it (below 0.001: no call).
    //! A failure raises "下载卡存款未结算额度错误[message]！".
    void DownloadUnSettlementDeposit();

private:
    services::IPosMachineService &PosMachines();
    services::IBookResourceService &BookResources();

    ISyncHost &m_host;
    TRetailDataServices m_services;
};

} // namespace synch
