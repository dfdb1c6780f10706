// The data-sync screen's downloads of one kind of data, its conflict re-uploads by their table,
// and its service tools.
#include "sync/screens/DataSyncModel.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "params/retail/DayKeyRepair.h"
#include "services/organisation.h"
#include "sync/LocalRetailDataProcess.h"
#include "sync/LocalSyncDataProcess.h"

#include <exception>

namespace synch::screens {

struct DataSyncModel::TSingleDownload
{
    enum class TFollowUp { None, ImagesChanged, ShortRefresh, ShortRefreshWithReloads };

    TDataSyncAction Action;
    TEngineKind Engine;
    //! Shown in the status before the engine is made; empty: none.
    const char *Status;
    //! The step of the retail engine, or of the sync data process.
    void (*Retail)(IDataSyncHost &host, TLocalRetailDataProcess &engine);
    void (*Sync)(IDataSyncHost &host, TLocalSyncDataProcess &process);
    const char *ErrorText;
    bool Translated;
    TFollowUp FollowUp;
    const char *Completion;
    //! A failed login is shown with "远程登录失败[%s]！" (else the program's error box).
    bool LoginFailureBoxed = false;
};

namespace {

void AssistScreenImages(IDataSyncHost &host, TLocalRetailDataProcess &engine)
{
    host.DownloadAssistScreenImages(engine, host.AssistScreenShowBranchImage());
}

void ItemPictures(IDataSyncHost &host, TLocalSyncDataProcess &process)
{
    // a download that stopped early is a failure: the cashier must not read the completion
    if (!host.DownloadItemPictures(process))
        throw core::Exception("商品图片下载中断");
    process.EndSync();
}

} // namespace

void DataSyncModel::RunTableAction(TDataSyncAction action)
{
    using A = TDataSyncAction;
    using F = TSingleDownload::TFollowUp;
    static const TRepair repairs[] = {
        {10, "U", TEngineKind::Retail},
        {20, "V", TEngineKind::Retail},
        {30, "W", TEngineKind::Sync},
    };
    switch (action) {
    case A::UploadRepair:
        return UploadRepair(repairs[0]);
    case A::UploadOrder:
        return UploadRepair(repairs[1]);
    case A::RetailOrder:
        return UploadRepair(repairs[2]);
    default:
        break;
    }
    constexpr auto kNoRetail = nullptr;
    constexpr auto kNoSync = nullptr;
    static const TSingleDownload downloads[] = {
        {A::DownloadPic, TEngineKind::Retail, "", &AssistScreenImages, kNoSync, "下载图片错误[%s]！", false,
         F::ImagesChanged, "下载图片完成！"},
        {A::DownloadAllItem, TEngineKind::Retail, "正在下载商品资料",
         [](IDataSyncHost &, TLocalRetailDataProcess &e) { e.DownloadAllItems(); }, kNoSync,
         "下载基础资料错误[%s]！", true, F::None, "下载商品资料完成！"},
        // every page first, then the stored prices replaced in one transaction: a failed fetch
        // keeps the prices the till sells with
        {A::DownMatrix, TEngineKind::Retail, "",
         [](IDataSyncHost &, TLocalRetailDataProcess &e) { e.ReplaceAllStorePrices(); }, kNoSync,
         "下载基础资料错误[%s]！", true, F::ShortRefreshWithReloads, "下载门店价格完成！"},
        {A::DownCoupon, TEngineKind::Retail, "",
         [](IDataSyncHost &, TLocalRetailDataProcess &e) { e.DownloadCouponTypes(); }, kNoSync,
         "下载基础资料错误[%s]！", true, F::ShortRefresh, "下载消费券类型完成！"},
        {A::DownBranch, TEngineKind::Retail, "",
         [](IDataSyncHost &, TLocalRetailDataProcess &e) { e.DownloadAllBranches(); }, kNoSync,
         "下载基础资料错误[%s]！", true, F::ShortRefreshWithReloads, "下载门店完成！"},
        {A::DownManagement, TEngineKind::Retail, "",
         [](IDataSyncHost &, TLocalRetailDataProcess &e) { e.DownloadAllManagementTemplates(); }, kNoSync,
         "下载基础资料错误[%s]！", true, F::ShortRefreshWithReloads, "下载经营范围完成！"},
        {A::DownLoadAllReplace, TEngineKind::Sync, "正在下载商品资料", kNoRetail,
         [](IDataSyncHost &, TLocalSyncDataProcess &p) {
             p.DownloadAllCardData();
             p.EndSync();
         },
         "下载会员卡资料错误[%s]！", false, F::None, "下载换卡资料完成！", true},
        {A::DownloadImage, TEngineKind::Sync, "", kNoRetail, &ItemPictures, "下载图片错误[%s]！", false,
         F::None, "下载图片完成！"},
        {A::DownloadTest, TEngineKind::Sync, "", kNoRetail,
         [](IDataSyncHost &, TLocalSyncDataProcess &p) {
             p.RestoreMaxShiftKeys();
             p.EndSync();
         },
         "下载错误[%s]！", false, F::None, "下载完成！"},
    };
    for (const TSingleDownload &download : downloads)
        if (download.Action == action)
            return RunSingleDownload(download);
}

void DataSyncModel::RunSingleDownload(const TSingleDownload &download)
{
    using F = TSingleDownload::TFollowUp;
    if (!BeginDownload())
        return;
    const TBusyMark busy{m_state.Busy, nullptr};
    if (*download.Status) {
        m_state.StatusText = download.Status;
        Changed();
    }
    std::shared_ptr<TLocalRetailDataProcess> retail;
    std::shared_ptr<TLocalSyncDataProcess> sync;
    if (download.Engine == TEngineKind::Retail) {
        retail = NewRetailEngine();
        if (!retail->CheckBranchLogin())
            return;
    } else {
        sync = NewSyncDataProcess();
        try {
            if (!sync->RemoteLogin())
                return;
        } catch (const std::exception &error) {
            if (!download.LoginFailureBoxed)
                throw;
            ShowError("远程登录失败[%s]！", error.what(), false);
            return;
        }
    }
    try {
        if (retail)
            download.Retail(m_host, *retail);
        else
            download.Sync(m_host, *sync);
    } catch (const std::exception &error) {
        ShowError(download.ErrorText, error.what(), download.Translated);
        return;
    }
    switch (download.FollowUp) {
    case F::None:
        break;
    case F::ImagesChanged:
        m_host.SetAssistScreenImagesChanged();
        break;
    case F::ShortRefresh:
    case F::ShortRefreshWithReloads:
        ShortRefresh(download.FollowUp == F::ShortRefreshWithReloads);
        break;
    }
    m_prompt.message(download.Completion);
    Close();
}

void DataSyncModel::ShortRefresh(bool reloadItems)
{
    RefreshActiveUser();
    m_host.ResetCache();
    m_host.DropCurrentBranch();
    m_state.StatusText = "正在刷新商品档案缓存";
    Changed();
    if (reloadItems) {
        m_host.ReloadItemCache();
        m_host.ReloadStoreMatrix();
    }
    m_host.PumpMessages();
}

// ---- the tools ---------------------------------------------------------------------------------

void DataSyncModel::UploadDataBase()
{
    // The database goes to the service desk only through its own uploader, which this till does
    // not have: nothing is copied, no batch file is written and no credential leaves the settings.
    core::LogInfo("上传数据库：本机没有数据库上传程序，未上传");
}

void DataSyncModel::TestRpc()
{
    // the screen closes once the test screen is closed
    Close();
    m_host.ShowRpcPing();
}

void DataSyncModel::DownReport()
{
    const std::string failure = m_host.DownloadReportFormats();
    if (failure.empty())
        m_prompt.message("报表格式下载成功！");
    else
        m_prompt.message("报表格式下载失败：" + failure);
    Close();
}

void DataSyncModel::ClearBranchCache()
{
    localdb::NewLocalService<services::IBranchResourceService>()->RemoveBranchDigst(m_host.BookCode(),
                                                                                   m_host.BranchNum());
    m_prompt.message("已清空门店缓存，请重新下载门店数据");
}

void DataSyncModel::RepairCardCounters()
{
    const auto shift = m_host.ActiveShift();
    m_prompt.message(params::RepairDayKeys(shift.get(), params::TDayKeyRepair::CardDepositsAndConsumptions));
}

} // namespace synch::screens
