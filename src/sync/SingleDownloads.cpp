// The downloads of one kind of data that the main window and the data-sync screen ask for one
// at a time: yesterday's business summary, the single master-data sets, the item data in one
// go and the three stock downloads.
#include "sync/LocalRetailDataProcess.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/LocalService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/stock/LocalInventoryService.h"
#include "localdb/sync/LocalSynchLogService.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "model/settings.h"
#include "model/sync.h"
#include "paramdocs/retail/POSShowCollectXMLSerializable.h"
#include "services/organisation.h"
#include "services/positem.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/retailparam.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/SynchRpcService.h"
#include "sync/DownloadErrors.h"
#include "sync/LocalSyncDataProcess.h"

#include <exception>

namespace synch {

namespace {

//! The same day and time `months` months away; a day the month lacks becomes its last day.
core::TDateTime AddMonths(core::TDateTime value, int months)
{
    const core::DateParts d = core::DecodeDate(value);
    const int index = d.year * 12 + (d.month - 1) + months;
    const int year = index / 12;
    const int month = index % 12 + 1;
    const int day = std::min<int>(d.day, core::DaysInMonth(year, month));
    return core::TDateTime(core::EncodeDate(year, month, day).Value() + core::TimeOf(value).Value());
}

core::TDateTime FirstOfMonth(core::TDateTime value)
{
    const core::DateParts d = core::DecodeDate(value);
    return core::EncodeDate(d.year, d.month, 1);
}

//! Marks the cached answers stale on every way out of a download.
struct TStaleAnswers
{
    ISyncHost &Host;
    TCachedAnswers Which;
    ~TStaleAnswers() { Host.MarkCachedAnswersUnread(Which); }
};

//! Runs `step`; a failure is raised in the cashier's words.
template <class Step>
void Translated(Step &&step)
{
    try {
        step();
    } catch (const std::exception &error) {
        throw core::Exception(TranslateDownloadError(error.what()));
    }
}

} // namespace

// ---- yesterday's business summary ----------------------------------------------------------

void TLocalRetailDataProcess::DownloadPosCollect()
{
    const TSyncTill &t = m_host.Till();
    const core::TDateTime yesterday = core::IncDay(m_host.Clock().Now(), -1);
    const core::TDateTime monthAgo = AddMonths(yesterday, -1);
    const std::string name = "POSCOLLECT" + core::FormatDateTime("yyyymmdd", yesterday);
    if (BookResources().Read(t.BookCode, name))
        return;
    try {
        core::LogInfo("开始下载营业汇总数据");
        auto sum = [&](core::TDateTime from, core::TDateTime to) {
            core::LogInfo("开始RPC下载营业额");
            const double money = Remote([&] {
                return m_services.Synch->SumPOSCollectMoney(t.BookCode, t.BranchNum, from, to);
            });
            core::LogInfo("完成RPC下载营业额");
            return money;
        };
        model::TPOSShowCollect collect;
        collect.CurrentMoney = sum(yesterday, yesterday);
        collect.LastMoney = sum(monthAgo, monthAgo);
        collect.CurrentMonthMoney = sum(FirstOfMonth(yesterday), yesterday);
        collect.LastMonthMoney = sum(FirstOfMonth(monthAgo), monthAgo);
        model::TBookResource resource;
        resource.BookCode = t.BookCode;
        resource.BookResourceName = name;
        resource.BookResourceParam = paramdocs::TPOSShowCollectXMLSerializable::Serialize(collect);
        BookResources().SaveOrUpdate(&resource);
        core::LogInfo("下载营业汇总数据完成");
    } catch (const std::exception &error) {
        const std::string message = error.what();
        core::LogError("下载营业汇总数据错误" + message);
        throw core::Exception(core::Format("下载营业汇总数据错误[%s]！", message));
    }
}

// ---- the single downloads ------------------------------------------------------------------

//! One single download: its texts, which cached answers it makes stale, and its fetch and save.
struct TLocalRetailDataProcess::TSingleDownload
{
    const char *FirstText;
    const char *SecondText;
    const char *EndText;
    TCachedAnswers Stale;
    void (*FetchAndSave)(TLocalRetailDataProcess &);
};

void TLocalRetailDataProcess::RunSingleDownload(const TSingleDownload &download)
{
    const TStaleAnswers stale{m_host, download.Stale};
    m_host.Progress(50, download.FirstText);
    const core::TDateTime start = m_host.Clock().Now();
    m_host.Progress(50, download.SecondText);
    Translated([&] { download.FetchAndSave(*this); });
    m_host.Progress(100, download.EndText);
    SaveSynchLogRow(start);
}

std::unique_ptr<model::TBranchItemGradeArray>
TLocalRetailDataProcess::FetchAndSaveGrades(core::TDateTime time, int backupAt)
{
    const TSyncTill &t = m_host.Till();
    auto list = Remote([&] { return m_services.Retail->FindBranchItemGrade(t.BookCode, t.BranchNum, 0, time); });
    if (!list)
        return nullptr;
    auto set = NewSynchBasic("分级码价格");
    set->SetBranchItemGradeList(std::move(list));
    m_host.Progress(backupAt, "正在备份分级码价格");
    SaveSynchBasic(*set);
    return set->SetBranchItemGradeList(nullptr);
}

void TLocalRetailDataProcess::DownloadCouponTypes()
{
    static const TSingleDownload download{
        "正在下载消费券类型...", "正在下载消费券类型...", "消费券类型备份完毕", TCachedAnswers::UpToF,
        [](TLocalRetailDataProcess &e) {
            const TSyncTill &t = e.m_host.Till();
            auto list = e.Remote([&] { return e.Member().DownloadCouponTypes(t.BookCode, core::TDateTime()); });
            if (!list)
                throw core::Exception("服务器未返回消费券类型");
            e.m_host.Progress(70, "正在备份消费券类型");
            localdb::NewLocalService<services::IRetailParamService>()->SaveOrUpdateCouponTypeTicket(t.BookCode,
                                                                                                   list.get());
        }};
    RunSingleDownload(download);
}

void TLocalRetailDataProcess::DownloadAllBranches()
{
    static const TSingleDownload download{
        "正在下载全部门店信息...", "正在下载全部门店信息...", "全部门店信息备份完毕", TCachedAnswers::UpToF,
        [](TLocalRetailDataProcess &e) {
            const TSyncTill &t = e.m_host.Till();
            auto list = e.Remote([&] { return e.m_services.Retail->QueryBranches(t.BookCode, core::TDateTime()); });
            e.m_host.Progress(70, "正在备份分店");
            auto set = e.NewSynchBasic("分店");
            set->SetBranchList(std::move(list));
            e.SaveSynchBasic(*set);
        }};
    RunSingleDownload(download);
}

void TLocalRetailDataProcess::DownloadAllManagementTemplates()
{
    static const TSingleDownload download{
        "正在下载全部经营范围...", "正在下载全部经营范围...", "经营范围备份完毕", TCachedAnswers::UpToF,
        [](TLocalRetailDataProcess &e) {
            const TSyncTill &t = e.m_host.Till();
            auto list = e.Remote([&] {
                return e.m_services.Retail->FindManagementTemplate(t.BookCode, t.BranchNum, core::TDateTime());
            });
            e.m_host.Progress(70, "正在备份商品经营范围");
            auto set = e.NewSynchBasic("商品经营范围");
            set->SetManagementTemplateList(std::move(list));
            e.SaveSynchBasic(*set);
        }};
    RunSingleDownload(download);
}

void TLocalRetailDataProcess::DownloadAllItems()
{
    static const TSingleDownload download{
        "正在下载商品数据资料...", "正在下载商品数据资料...", "商品数据备份完毕", TCachedAnswers::UpToH,
        [](TLocalRetailDataProcess &e) { e.FetchPosItemPages(50, core::TDateTime()); }};
    RunSingleDownload(download);
}

void TLocalRetailDataProcess::DownloadAllStorePrices()
{
    static const TSingleDownload download{
        "正在下载商品价格资料...", "正在下载商品价格...", "门店价格备份完毕", TCachedAnswers::UpToH,
        [](TLocalRetailDataProcess &e) {
            e.FetchStoreMatrixPages(50, core::TDateTime());
            Translated([&] {
                e.m_host.Progress(80, "正在下载分级码价格");
                e.FetchAndSaveGrades(core::TDateTime(), 90);
            });
        }};
    RunSingleDownload(download);
}

void TLocalRetailDataProcess::ReplaceAllStorePrices()
{
    static const TSingleDownload download{
        "正在下载商品价格资料...", "正在下载商品价格...", "门店价格备份完毕", TCachedAnswers::UpToH,
        [](TLocalRetailDataProcess &e) {
            e.FetchStoreMatrixPages(50, core::TDateTime(), true);
            Translated([&] {
                e.m_host.Progress(80, "正在下载分级码价格");
                e.FetchAndSaveGrades(core::TDateTime(), 90);
            });
        }};
    RunSingleDownload(download);
}

std::unique_ptr<model::TSynchBasic> TLocalRetailDataProcess::DownloadItemData()
{
    const TStaleAnswers stale{m_host, TCachedAnswers::UpToF};
    const TSyncTill &t = m_host.Till();
    auto result = std::make_unique<model::TSynchBasic>();
    m_host.Progress(20, "正在下载商品资料...");
    const core::TDateTime start = m_host.Clock().Now();
    localdb::TLocalSynchLogService marks(nullptr, &m_host.Clock());
    const core::TDateTime lastDownload = marks.FindLastDownloadDate(t.BookCode, t.BranchNum, t.MachineId);
    const core::TDateTime itemMark = marks.FindLastDownloadDate(t.BookCode, t.BranchNum, "POS_ITEM");
    const core::TDateTime matrixMark = marks.FindLastDownloadDate(t.BookCode, t.BranchNum, "STORE_MATRIX");

    // the item and price pages may fail: what the till holds stays, and the grades still come
    m_host.Progress(60, "正在下载商品记录...");
    try {
        result->SetPosItemList(FetchPosItemPages(40, itemMark));
    } catch (const std::exception &error) {
        core::LogError(std::string("下载商品记录错误") + error.what());
    }
    m_host.Progress(80, "正在下载商品记录...");
    try {
        result->SetStoreMatrixs(FetchStoreMatrixPages(80, matrixMark));
    } catch (const std::exception &error) {
        core::LogError(std::string("下载分店价格错误") + error.what());
    }
    m_host.Progress(90, "正在下载分级码价格");
    result->SetBranchItemGradeList(FetchAndSaveGrades(matrixMark.Value() != 0 ? matrixMark : lastDownload, 95));
    m_host.Progress(100, "商品资料备份完毕");
    SaveSynchLogRow(start);
    return result;
}

void TLocalRetailDataProcess::DownloadCardData()
{
    TLocalSyncDataProcess cards(m_host, TSyncDataServices{m_services.Retail, m_services.Synch, nullptr});
    cards.DownloadCardData();
}

// ---- the stock downloads -------------------------------------------------------------------

void TLocalRetailDataProcess::StoreInventories(std::unique_ptr<model::TInventoryArray> list)
{
    localdb::TLocalInventoryService stock;
    if (!list) {
        // An answer without rows that does not say the set is empty replaces nothing.
        if (stock.CountInventories() > 0)
            throw core::Exception("服务器未返回库存数据，本机库存保持不变");
        return;
    }
    auto set = NewSynchBasic("库存");
    set->SetInventoryList(std::move(list));
    stock.Synchronize(set.get());
}

namespace {

//! One stock download: its log lines and the failure's log label.
template <class Body>
void RunStockDownload(const char *startLine, const char *endLine, const char *errorLabel, Body &&body)
{
    try {
        core::LogInfo(startLine);
        if (!body())
            return;
        core::LogInfo(endLine);
    } catch (const std::exception &error) {
        const std::string message = error.what();
        core::LogError(errorLabel + message);
        throw core::Exception(core::Format("下载零库存错误[%s]！", message));
    }
}

} // namespace

void TLocalRetailDataProcess::DownloadValidInventories()
{
    const TSyncTill &t = m_host.Till();
    RunStockDownload("开始下载有效库存", "下载有效库存完成", "下载零库存错误all", [&] {
        StoreInventories(Remote([&] { return m_services.Synch->FindValidItemInventories(t.BookCode, t.BranchNum); }));
        return true;
    });
}

void TLocalRetailDataProcess::DownloadPartValidInventories()
{
    const TSyncTill &t = m_host.Till();
    RunStockDownload("开始下载部分有效库存", "下载有效部分库存完成", "下载零库存错误part", [&] {
        const std::string items =
            localdb::NewLocalService<services::IPOSItemService>()->FindInventoryItemNums(t.BookCode, t.BranchNum);
        if (items.empty()) {
            core::LogInfo("未找到有效商品！");
            return false;
        }
        StoreInventories(Remote([&] {
            return m_services.Synch->FindValidItemInventoriesV2(t.BookCode, t.BranchNum, items);
        }));
        return true;
    });
}

void TLocalRetailDataProcess::DownloadNegativeInventories()
{
    const TSyncTill &t = m_host.Till();
    RunStockDownload("开始下载负库存商品库存", "完成下载负库存商品库存", "下载负库存错误part", [&] {
        const int storehouse = m_host.TillMachine().StorehouseNum;
        StoreInventories(Remote([&] {
            return m_services.Synch->FindSaleNoStoreInventies(t.BookCode, t.BranchNum, storehouse);
        }));
        return true;
    });
}

} // namespace synch
