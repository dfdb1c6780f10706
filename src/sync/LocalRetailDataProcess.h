// The till's synchronisation engine: the master data down from the central services into the
// local database, and the single checks and downloads around it. One engine per run, on the
// user-interface thread; after every remote call the host's message pump runs once.
#pragma once

#include "core/TDateTime.h"
#include "platform/fetch/Fetch.h"
#include "sync/SynchRouting.h"
#include "sync/SyncHost.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace model {
class TPosItemArray;
class TStoreMatrixArray;
class TItemSpecArray;
class TPolicyPromotionArray;
class TSynchBasic;
class TBranchItemGradeArray;
class TInventoryArray;
class TShiftTable;
class TPosOrderArray;
class TPaymentArray;
class TInvoiceChangeArray;
class TShiftTableSummaryArray;
class TShiftTablePaymentArray;
class TCardDepositArray;
class TCardConsumeArray;
class TConsumePointArray;
class TTicketSendArray;
class TTicketSendDetailArray;
class TVipCardUserLogArray;
class TSynchBiz;
} // namespace model

namespace services {
class IRetailPosRpcService;
class IBizJsonRpcService;
class IPosMachineService;
class IBookResourceService;
class IPosSynchService;
class IPaymentService;
class IRetailShiftTableService;
class IShiftTableService;
class ITicketSendService;
class ICardUserService;
class IConsumePointService;
namespace rpc {
class ISynchRpcService;
class IMemberRpcService;
class IKivRetailRpcService;
} // namespace rpc
} // namespace services

namespace synch {

//! The member centre's uploads of a shift's coupons, coupon details and paid-member records.
//! Each raises when the centre did not accept the records; accepted records are marked sent
//! by the engine.
class IShiftMemberUploads
{
public:
    virtual ~IShiftMemberUploads() = default;
    virtual void TicketSend(const std::string &bookCode, int branchNum, const std::string &machineId,
                            const std::string &userCode, const model::TTicketSendArray &sends) = 0;
    virtual void TicketSendDetail(const std::string &bookCode, int branchNum,
                                  const std::string &machineId, const std::string &userCode,
                                  const model::TTicketSendDetailArray &details) = 0;
    virtual void VipCardUserLog(const std::string &bookCode, int branchNum,
                                const std::string &machineId, const std::string &userCode,
                                const model::TVipCardUserLogArray &logs) = 0;
};

//! The member-centre uploads over its client: the coupon sends, their details and the
//! paid-member card logs.
class TMemberCentreUploads final : public IShiftMemberUploads
{
public:
    //! The client must outlive this.
    explicit TMemberCentreUploads(services::rpc::IMemberRpcService &member)
        : m_member(member)
    {}
    void TicketSend(const std::string &bookCode, int branchNum, const std::string &machineId,
                    const std::string &userCode, const model::TTicketSendArray &sends) override;
    void TicketSendDetail(const std::string &bookCode, int branchNum, const std::string &machineId,
                          const std::string &userCode,
                          const model::TTicketSendDetailArray &details) override;
    void VipCardUserLog(const std::string &bookCode, int branchNum, const std::string &machineId,
                        const std::string &userCode, const model::TVipCardUserLogArray &logs) override;

private:
    services::rpc::IMemberRpcService &m_member;
};

//! The local services the shift upload reads and marks; null ones are the factories' local
//! services.
struct TShiftUploadSources
{
    std::shared_ptr<services::IPosSynchService> PosSynch;
    std::shared_ptr<services::IPaymentService> Payments;
    std::shared_ptr<services::IRetailShiftTableService> RetailShifts;
    std::shared_ptr<services::IShiftTableService> Shifts;
    std::shared_ptr<services::ITicketSendService> TicketSends;
    std::shared_ptr<services::ICardUserService> CardUsers;
    std::shared_ptr<services::IConsumePointService> ConsumePoints;
};

//! The remote clients and local services the engine works with; a null local service is the
//! factory's local one.
struct TRetailDataServices
{
    services::IRetailPosRpcService *Retail = nullptr;
    services::rpc::ISynchRpcService *Synch = nullptr;
    std::shared_ptr<services::IPosMachineService> PosMachines;
    std::shared_ptr<services::IBookResourceService> BookResources;
    //! The member centre; null when the till names none (its Config.xml gives no address):
    //! the download then skips the member centre's sets and keys.
    services::rpc::IMemberRpcService *Member = nullptr;
    //! The business server; the base-data download needs it.
    services::IBizJsonRpcService *Biz = nullptr;
    //! The text behind an address (the sales report formats); null: UrlToText.
    std::function<std::string(const std::string &url)> UrlText;
    //! The retail server's upload client; the shift upload needs it.
    services::rpc::IKivRetailRpcService *Upload = nullptr;
    //! Null: a shift's coupons, coupon details and paid-member records stay unsent (logged).
    IShiftMemberUploads *MemberUploads = nullptr;
    TShiftUploadSources Local;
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
    //! restored, and no synch-log row says it succeeded. However it ends, the session's
    //! parameter caches are dropped (params::cache::DropParamCaches). Not re-entered (a logic
    //! error). `firstDownloadOfDay`: the last successful download started before today.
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
    //! The branch's prices changed since `time`; saved as 分店分类属性 and handed back. When
    //! replacing, every page is fetched first and the stored prices are then emptied and the
    //! fetched ones stored in one transaction.
    std::unique_ptr<model::TStoreMatrixArray> FetchStoreMatrixPages(int base,
                                                                     core::TDateTime time,
                                                                     bool replace = false);
    //! The item specifications changed since `time`; the caller saves them.
    std::unique_ptr<model::TItemSpecArray> FetchItemSpecPages(int base, core::TDateTime time);
    //! The special-price promotions with their details (empty without headers).
    std::unique_ptr<model::TPolicyPromotionArray> FetchPolicyPromotions(core::TDateTime time);
    //! Test seam: the records of a page (kPageSize by default).
    void SetPageSize(int size) { m_pageSize = size; }

    //! The day's packaged download: the package's address from the retail server, its file
    //! downloaded and unpacked into the day's package folder and its sets saved (items, branch
    //! prices, book resources). True when it was applied (the folder's files are then removed,
    //! the packed file stays for the day); never raises: any failure answers false and the sets
    //! are downloaded one by one. Sets saved before a failure stay saved.
    bool DownloadOssPackage();
    //! The package at `url` downloaded, unpacked and its sets saved; false when it could not be
    //! had or held no files.
    bool ApplyOssPackage(const std::string &url);
    //! The set `name` of the package's files (names in the package folder): the items and the
    //! branch prices joined over every file named for them, the book resources of the file
    //! named for them alone; null when no such file holds a set.
    std::unique_ptr<model::TSynchBasic> LoadPackageSynchBasic(const std::vector<std::string> &files,
                                                              const std::string &name);
    //! "Datas/yyyymmdd" of today beside the program; empty without a program folder.
    std::filesystem::path PackageFolder() const;

    //! The branch may log in on this terminal: true when it returns. A server that does not
    //! know this POS machine (its answer holds "POS机不存在") also answers true, after the
    //! till's own record of the machine is removed so that it registers again. An outdated
    //! client raises the server's or the version text; any other failure raises
    //! "链接错误[sync address][message]，请稍候再试！".
    bool CheckBranchLogin();

    //! Restores the newest keys of this terminal's documents from both servers (the member
    //! centre's only on a till that has one), so that the
    //! till numbers its documents after them; nothing when `skipWhenShiftsExist` and the till
    //! holds shifts, or when the terminal has no sequence yet. A failure raises
    //! "下载同步最新班次数据错误[message]！".
    void DownloadMaxShiftKeys(bool skipWhenShiftsExist);

    //! Stores the branch's unsettled card-deposit amount as the book resource
    //! "UN_SETTLEMENT_DEPOSIT", unless the branch sets no limit for it (below 0.001: no call).
    //! A failure raises "下载卡存款未结算额度错误[message]！".
    void DownloadUnSettlementDeposit();

    //! Yesterday's business summary for the main window: yesterday's turnover, that of the same
    //! day a month earlier, and both months from their first day up to those days, stored as the
    //! book resource "POSCOLLECT" + yesterday ("yyyymmdd"). Nothing is asked when that resource
    //! is already there. A failure raises "下载营业汇总数据错误[message]！".
    void DownloadPosCollect();

    // --- the single downloads of the data-sync screen -----------------------------------------
    // Each reports its texts, stores its data in one piece (a failed page stores nothing, so the
    // local rows stay as they were), raises failures in the cashier's words, writes the
    // synch-log row of a completed download, and leaves the main window's cached answers stale
    // however it ends.
    void DownloadCouponTypes();
    void DownloadAllBranches();
    void DownloadAllManagementTemplates();
    void DownloadAllItems();
    //! The branch's prices, then its grade prices (a second guard of its own).
    void DownloadAllStorePrices();
    //! As DownloadAllStorePrices, but the branch's prices take the place of every stored price
    //! (prices the server no longer has go); a failed page leaves the stored prices as they were.
    void ReplaceAllStorePrices();
    //! The items, branch prices and grade prices changed since their marks; the item and price
    //! fetches may fail (ignored), the grade prices may not. The result holds the three lists.
    std::unique_ptr<model::TSynchBasic> DownloadItemData();
    //! The data for offline IC-card work: the exception card users and the replaced cards since
    //! their mark, as the sync data process downloads them; nothing on a till of ID cards or
    //! with IC cards switched online.
    void DownloadCardData();

    // --- the stock downloads ------------------------------------------------------------------
    // Each stores the server's list through the inventory service; a failure raises
    // "下载零库存错误[message]！".
    void DownloadValidInventories();
    //! Only for the items the till knows; none known: "未找到有效商品！" is logged, nothing asked.
    void DownloadPartValidInventories();
    //! The stock of the items sold without stock, for the till's storehouse.
    void DownloadNegativeInventories();

    // --- the second screen's pictures -----------------------------------------------------------
    //! The second screen's pictures for this branch: the server's list of pictures and of the
    //! pictures of the second-screen templates (each with its template's schedule, every day
    //! when the template names none) stored in place of the old list; the files of "photo"
    //! beside the program kept in step with it (files no picture names deleted, present files
    //! not fetched again, no more plain pictures fetched after a read time-out); "LOGO.bmp" with
    //! the logo. A branch with pictures of its own shows only those, unless
    //! `showBranchImages`: then they join the pictures of all branches and of the branch's
    //! region and the regions above it. A picture whose id or type cannot name a file is left
    //! out. The host hears of the stored set. Raises "下载辅屏图片数据错误[message]！".
    void DownloadAssistScreenImages(bool showBranchImages);
    //! Test seam: the options of the picture fetches (the picture defaults).
    void SetPictureOptions(const platform::fetch::TFetchOptions &options) { m_pictureOptions = options; }

    // --- the shift upload ---------------------------------------------------------------------
    //! Sends the shift record; failures raised in the cashier's words.
    const model::TShiftTable &SendShiftTable(const model::TShiftTable &shift);
    //! The shift's unsent business data in its fixed order, orders in batches of at most 30,
    //! each batch marked sent once the server took it. True when every step went through; a
    //! failure is raised as "上传营业日数据时发生错误" + message (the batches before it stay
    //! marked).
    bool UploadShiftBizData(const model::TShiftTable &shift, bool closed);
    //! The server's figures of the shift against the till's own.
    bool CheckShiftUploadComplete(const model::TShiftTable &shift);
    //! The shift's data counts as unsent again, unless `checkAge` and it ended more than 24
    //! whole hours ago (then only logged).
    void ReopenShiftUpload(const model::TShiftTable &shift, bool checkAge);
    //! Stamps the current shift into records read for an upload and, with a resend suffix,
    //! renames them so that the server takes them as new documents.
    void PrepareUploadRecords(model::TPosOrderArray &records) const;
    void PrepareUploadRecords(model::TPaymentArray &records) const;
    void PrepareUploadRecords(model::TInvoiceChangeArray &records) const;
    void PrepareUploadRecords(model::TShiftTableSummaryArray &records) const;
    void PrepareUploadRecords(model::TShiftTablePaymentArray &records) const;
    void PrepareUploadRecords(model::TCardDepositArray &records) const;
    void PrepareUploadRecords(model::TCardConsumeArray &records) const;
    void PrepareUploadRecords(model::TConsumePointArray &records) const;
    //! "U" or "V" for the repair uploads of the data-sync screen; empty by default.
    void SetResendSuffix(std::string suffix) { m_resendSuffix = std::move(suffix); }
    const std::string &ResendSuffix() const { return m_resendSuffix; }
    //! The shift the last upload or check worked on; null before the first.
    const model::TShiftTable *CurrentShift() const { return m_currentShift.get(); }

private:
    struct TRun;
    struct TStep;
    static const std::vector<TStep> &Steps();

    services::IPosMachineService &PosMachines();
    services::IBookResourceService &BookResources();
    services::rpc::IMemberRpcService &Member();
    //! Whether the till has a member centre to ask.
    bool HasMemberCentre() const { return m_services.Member != nullptr; }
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
    //! The synch-log row of a completed download that started at `start`.
    void SaveSynchLogRow(core::TDateTime start);
    struct TSingleDownload;
    void RunSingleDownload(const TSingleDownload &download);
    //! The grade prices changed since `time`, saved as 分级码价格 with the backup report at
    //! `backupAt`; null when the server has none.
    std::unique_ptr<model::TBranchItemGradeArray> FetchAndSaveGrades(core::TDateTime time, int backupAt);
    void StoreInventories(std::unique_ptr<model::TInventoryArray> list);
    void RunBaseData(TRun &run, bool firstDownloadOfDay);
    bool RunOptional(TRun &run, const std::string &name, const std::function<void()> &step);
    void DownloadBookResources(TRun &run);
    void DownloadSalesReports(TRun &run);
    void DownloadCouponNumbers(TRun &run);
    void DownloadMemberParams();
    void DownloadBranchExtension();
    void ReportSkipped(const std::string &name);
    //! The packed file of the day (downloaded unless it is there) unpacked into the folder.
    bool DownloadAndUnpackOss(const std::string &url);
    //! The names of the files in the package folder, sorted.
    std::vector<std::string> PackageFiles() const;

    //! The page limit's safety stop: raises naming the setting when the page after the last
    //! allowed one still holds records.
    void CheckPageLimit(int page, std::size_t records) const;

    services::rpc::IKivRetailRpcService &Upload();
    std::unique_ptr<model::TSynchBiz> NewSynchBiz(const std::string &item) const;
    void UploadOrders(const model::TShiftTable &shift, bool closed, const std::string &userCode);
    void UploadMemberRecords(const model::TShiftTable &shift, const std::string &userCode);
    void SetCurrentShift(const model::TShiftTable &shift);

    ISyncHost &m_host;
    TRetailDataServices m_services;
    //! A copy: the caller's shift may go before the engine does.
    std::shared_ptr<const model::TShiftTable> m_currentShift;
    std::string m_resendSuffix;
    TSynchRoutes m_routes;
    int m_pageSize = kPageSize;
    bool m_running = false;
    platform::fetch::TFetchOptions m_pictureOptions = platform::fetch::PictureOptions();
};

} // namespace synch
