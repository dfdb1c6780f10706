// The till's synchronisation engine: the master data down from the central services into the
// local database, and the single checks and downloads around it. One engine per run, on the
// user-interface thread; after every remote call the host's message pump runs once.
#pragma once

#include "core/TDateTime.h"
#include "sync/SynchRouting.h"
#include "sync/SyncHost.h"

#include <functional>
#include <memory>
#include <string>

namespace model {
class TPosItemArray;
class TStoreMatrixArray;
class TItemSpecArray;
class TPolicyPromotionArray;
class TSynchBasic;
} // namespace model

namespace services {
class IRetailPosRpcService;
class IBizJsonRpcService;
class IPosMachineService;
class IBookResourceService;
namespace rpc {
class ISynchRpcService;
class IMemberRpcService;
} // namespace rpc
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
    //! The member centre and the business server; the base-data download needs both.
    services::rpc::IMemberRpcService *Member = nullptr;
    services::IBizJsonRpcService *Biz = nullptr;
    //! The text behind an address (the sales report formats); null: UrlToText.
    std::function<std::string(const std::string &url)> UrlText;
};

class TLocalRetailDataProcess
{
public:
    //! Records in one page of the paged downloads.
    static constexpr int kPageSize = 5000;

    //! The host and the clients must outlive the engine.
    TLocalRetailDataProcess(ISyncHost &host, TRetailDataServices services);
    ~TLocalRetailDataProcess();
    TLocalRetailDataProcess(TLocalRetailDataProcess &&) noexcept;

    //! The master data of the tenant and branch, every data set in its fixed order, each in
    //! its own transaction. A failed first set (帐套) raises in the cashier's words; other
    //! failures are logged and counted, and a run with too many of them is given up:
    //! "数据下载失败，请重试！" is raised after the caches are reset and the last keys are
    //! restored, and no synch-log row says it succeeded. Not re-entered (a logic error).
    //! `firstDownloadOfDay`: the last successful download started before today.
    void DownloadBaseData(bool firstDownloadOfDay);
    //! Raises "数据下载失败，请重试！" when more than two data sets failed.
    static void CheckErrorCount(int count);
    //! The cached answers a to h are read again.
    void ResetCachedAnswers();

    //! Gives the set its digest and hands it to the store of its name; a name without a store
    //! only logs "同步数据项[name]没有处理".
    void SaveSynchBasic(model::TSynchBasic &set);
    //! The data sets' stores, as the engine routes them (tests put recording stores here).
    TSynchRoutes &Routes() { return m_routes; }

    //! The items changed since `time`, in pages; saved as 商品项目 and handed back.
    std::unique_ptr<model::TPosItemArray> FetchPosItemPages(int base, core::TDateTime time);
    //! The branch's prices changed since `time`; saved as 分店分类属性 and handed back.
    std::unique_ptr<model::TStoreMatrixArray> FetchStoreMatrixPages(int base,
                                                                     core::TDateTime time);
    //! The item specifications changed since `time`; the caller saves them.
    std::unique_ptr<model::TItemSpecArray> FetchItemSpecPages(int base, core::TDateTime time);
    //! The special-price promotions with their details (empty without headers).
    std::unique_ptr<model::TPolicyPromotionArray> FetchPolicyPromotions(core::TDateTime time);
    //! Test seam: the records of a page (kPageSize by default).
    void SetPageSize(int size) { m_pageSize = size; }

    //! The branch may log in on this terminal: true when it returns. A server that does not
    //! know this POS machine (its answer holds "POS机不存在") also answers true, after the
    //! till's own record of the machine is removed so that it registers again. An outdated
    //! client raises the server's or the version text; any other failure raises
    //! "链接错误[sync address][message]，请稍候再试！".
    bool CheckBranchLogin();

    //! Restores the newest keys of this terminal's documents from both servers, so that the
    //! till numbers its documents after them; nothing when `skipWhenShiftsExist` and the till
    //! holds shifts, or when the terminal has no sequence yet. A failure raises
    //! "下载同步最新班次数据错误[message]！".
    void DownloadMaxShiftKeys(bool skipWhenShiftsExist);

    //! Stores the branch's unsettled card-deposit amount as the book resource
    //! "UN_SETTLEMENT_DEPOSIT", unless the branch sets no limit for it (below 0.001: no call).
    //! A failure raises "下载卡存款未结算额度错误[message]！".
    void DownloadUnSettlementDeposit();

private:
    struct TRun;
    struct TStep;
    static const std::vector<TStep> &Steps();

    services::IPosMachineService &PosMachines();
    services::IBookResourceService &BookResources();
    services::rpc::IMemberRpcService &Member();
    services::IBizJsonRpcService &Biz();
    std::unique_ptr<model::TSynchBasic> NewSynchBasic(const std::string &name);
    //! Reports the backup text and saves the set.
    void SaveAs(TRun &run, const std::string &name, std::unique_ptr<model::TSynchBasic> set);
    //! One remote call: the pump runs after it, also on failure.
    template <class Call>
    decltype(auto) Remote(Call &&call)
    {
        struct Pump
        {
            ISyncHost &Host;
            ~Pump() { Host.PumpMessages(); }
        } pump{m_host};
        return call();
    }
    void Report(TRun &run, const std::string &text);
    void RunBaseData(TRun &run, bool firstDownloadOfDay);
    bool RunOptional(TRun &run, const std::string &name, const std::function<void()> &step);
    void DownloadBookResources(TRun &run);
    void DownloadSalesReports(TRun &run);
    void DownloadCouponNumbers(TRun &run);
    void DownloadMemberParams();
    void DownloadBranchExtension();
    void ReportSkipped(const std::string &name);
    //! The page limit's safety stop: raises naming the setting when the page after the last
    //! allowed one still holds records.
    void CheckPageLimit(int page, std::size_t records) const;

    ISyncHost &m_host;
    TRetailDataServices m_services;
    TSynchRoutes m_routes;
    int m_pageSize = kPageSize;
    bool m_running = false;
};

} // namespace synch
