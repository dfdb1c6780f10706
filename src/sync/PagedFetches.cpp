// The downloads too large for one call: items, branch prices, item specifications and the
// details of the special-price promotions, in pages of a keyset key. A page that fails (an
// error reply of any code, a reply that is not JSON, a page without its list) fails its whole
// data set, and so does a download longer than the page limit: a set is stored whole or not at
// all, since a cut list would carry the newest edit time of its part and hide the rest from
// every later download.
#include "sync/LocalRetailDataProcess.h"
#include "sync/PagedDownload.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "services/itemcatalog.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/sync.h"
#include "services/retail/RetailPosRpcService.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace synch {

using paging::RaiseMissingPage;
using paging::SortArray;
using paging::StampText;
using paging::TPageTexts;

// Supplies the till's page limit and the setting name for the refusal text. It raises only when
// the page lies past the limit and still holds records, so a caller passes the count without the
// repeated boundary record.
void TLocalRetailDataProcess::CheckPageLimit(int page, std::size_t records) const
{
    paging::CheckPageLimit(page, m_host.Till().DownloadPageLimit, "DownloadPageLimit", records);
}

namespace {

// Binds the shared page loop to the till's limit setting and reports progress at `base` plus the
// page number: with base 40, page 3 shows 43. Errors from the loop pass through, so a caller gets
// the complete merged list or no list.
template <class TArray, class Fetch>
std::unique_ptr<TArray> FetchPages(ISyncHost &host,
                                   int pageSize,
                                   int pageLimit,
                                   int base,
                                   core::TDateTime time,
                                   const TPageTexts &texts,
                                   Fetch fetch)
{
    return paging::FetchPages<TArray>(
        paging::TPageRun{host, pageSize, pageLimit, "DownloadPageLimit",
                         [base](int page) { return base + page; }, time},
        texts, fetch);
}

} // namespace

// Downloads the items changed since `time`, sorts them, saves them as one set and hands the list
// back to the caller. Saving starts only after the last page has arrived, so an exception in the
// loop leaves nothing of this set stored.
std::unique_ptr<model::TPosItemArray> TLocalRetailDataProcess::FetchPosItemPages(int base,
                                                                                 core::TDateTime time)
{
    const TSyncTill &t = m_host.Till();
    static const TPageTexts texts{"正在下载第%d批 时间[%s]商品档案...",
                                  "完成下载第%d批 时间[%s]商品档案...",
                                  "正在RPC下载第%d批下载商品数据, 最大商品[%d], 时间[%s]",
                                  "完成RPC下载第%d批下载商品数据, 最大商品[%d] 数量[%d] 时间[%s]",
                                  "完成RPC下载第%d批下载商品数据"};
    auto merged = FetchPages<model::TPosItemArray>(
        m_host, m_pageSize, t.DownloadPageLimit, base, time, texts,
        [&](std::int64_t key) {
            return Remote([&] { return m_services.Retail->FindPosItem(t.BookCode, key, m_pageSize, time); });
        });
    // Pages arrive by item number, so the merged list is reordered by edit time, with the item
    // number breaking ties. Items 3 and 7 edited at 10:00 and item 9 edited at 09:00 come out as
    // 9, 3, 7.
    SortArray<model::TPosItemArray, model::TPosItem>(*merged, [](const model::TPosItem &a, const model::TPosItem &b) {
        return std::make_tuple(a.ItemLastEditTime, a.ItemNum) < std::make_tuple(b.ItemLastEditTime, b.ItemNum);
    });
    auto set = NewSynchBasic("商品项目");
    set->SetPosItemList(std::move(merged));
    m_host.Progress(base + 5, "正在备份商品项目");
    SaveSynchBasic(*set);
    // Setting null takes the list back out of the set, so it outlives the set and belongs to the
    // caller.
    return set->SetPosItemList(nullptr);
}

std::unique_ptr<model::TStoreMatrixArray>
TLocalRetailDataProcess::FetchStoreMatrixPages(int base, core::TDateTime time, bool replace)
{
    const TSyncTill &t = m_host.Till();
    static const TPageTexts texts{"正在下载第%d批分店价格 时间[%s]...",
                                  "完成下载第%d批分店价格 时间[%s]...",
                                  "正在RPC下载第%d批下载分店价格, 最大商品[%d], 时间[%s]",
                                  "完成RPC下载第%d批下载分店价格, 最大商品[%d] 数量[%d] 时间[%s]",
                                  "完成RPC下载第%d批下载分店价格数据"};
    auto merged = FetchPages<model::TStoreMatrixArray>(
        m_host, m_pageSize, t.DownloadPageLimit, base, time, texts,
        [&](std::int64_t key) {
            // This call carries no page size, yet the loop stops at the first page with fewer than
            // `m_pageSize` rows. The server's full pages must therefore hold at least that many,
            // or the download ends early.
            return Remote([&] { return m_services.Retail->FindStoreMatrix(t.BookCode, t.BranchNum, key, time); });
        });
    SortArray<model::TStoreMatrixArray, model::TStoreMatrix>(
        *merged, [](const model::TStoreMatrix &a, const model::TStoreMatrix &b) {
            return std::make_tuple(a.StoreMatrixLastEditTime, a.ItemNum)
                   < std::make_tuple(b.StoreMatrixLastEditTime, b.ItemNum);
        });
    auto set = NewSynchBasic("分店分类属性");
    set->SetStoreMatrixs(std::move(merged));
    m_host.Progress(base + 2, "正在备份分店分类属性");
    // With `replace`, the branch's old prices are deleted and the new ones saved inside one
    // transaction. The deletion comes after the whole download, so a failed page never reaches it.
    if (replace)
        localdb::WithTransaction(localdb::PoolOrDefault(nullptr).GetConnection(), [&] {
            localdb::NewLocalService<services::IStoreMatrixService>()->DeleteAllStoreMatrix(t.BookCode, t.BranchNum);
            SaveSynchBasic(*set);
        });
    else
        SaveSynchBasic(*set);
    return set->SetStoreMatrixs(nullptr);
}

// Only downloads and merges: unlike the item and price fetches, it neither sorts nor saves, which
// is left to the caller.
std::unique_ptr<model::TItemSpecArray> TLocalRetailDataProcess::FetchItemSpecPages(int base,
                                                                                   core::TDateTime time)
{
    const TSyncTill &t = m_host.Till();
    static const TPageTexts texts{"正在下载第%d批商品规格 时间[%s]...",
                                  "完成下载第%d批商品规格 时间[%s]...", nullptr, nullptr, nullptr};
    return FetchPages<model::TItemSpecArray>(
        m_host, m_pageSize, t.DownloadPageLimit, base, time, texts,
        [&](std::int64_t key) {
            auto page = Remote([&] { return m_services.Retail->FindItemSpec(t.BookCode, m_pageSize, key, time); });
            // A null page is passed on unlogged; the page loop turns it into a failure of the
            // whole set.
            if (page)
                core::LogInfo("商品规格:" + std::to_string(page->Count()));
            return page;
        });
}

// Fetches the promotion headers first, then the details of all of them in pages, and hangs each
// detail on its header. `time` appears only in the log texts and does not narrow either request.
// Nothing is saved here.
std::unique_ptr<model::TPolicyPromotionArray>
TLocalRetailDataProcess::FetchPolicyPromotions(core::TDateTime time)
{
    const TSyncTill &t = m_host.Till();
    const std::string when = StampText(time);
    core::LogInfo(core::Format("正在RPC下载促销特价时间[%s]", when));
    // Logs the end from its destructor, so the line is written on every return and also when an
    // exception leaves the method.
    struct Done
    {
        std::string When;
        ~Done() { core::LogInfo(core::Format("完成RPC下载促销特价时间[%s]", When)); }
    } done{when};

    auto headers = Remote([&] { return m_services.Retail->FindPolicyPromotionWithoutDetail(t.BookCode); });
    // A missing header list counts as no promotions, whereas a missing detail page below raises.
    if (!headers)
        return std::make_unique<model::TPolicyPromotionArray>();
    core::LogInfo("促销特价主单：" + std::to_string(headers->Count()));
    std::string numbers;
    // The pointers are borrowed from `headers`, which must stay alive and keep its records while
    // details are attached. If a number occurs twice, `emplace` keeps the first header and the
    // details go there.
    std::map<std::string, model::TPolicyPromotion *> byNo;
    for (int i = 0; i < headers->Count(); ++i) {
        model::TPolicyPromotion *header = (*headers)[i];
        numbers += (i ? "," : "") + header->PolicyPromotionNo;
        byNo.emplace(header->PolicyPromotionNo, header);
    }
    core::LogInfo("PolicyNoDetails:" + numbers);

    // The paging key is a pair, since one promotion's details can run across a page boundary.
    std::string lastNo;
    int lastDetail = 0;
    for (int page = 1;; ++page) {
        const std::string texts = core::Format("第%d批促销明细 时间[%s] 单号[%s] 明细[%d]...", page, when, lastNo, lastDetail);
        core::LogInfo("开始下载" + texts);
        auto details = Remote([&] {
            return m_services.Retail->FindDetailByPos(t.BookCode, numbers, lastNo, lastDetail, m_pageSize);
        });
        if (!details)
            RaiseMissingPage(page);
        // the server repeats the detail the page starts from
        auto repeated = [&](const model::TPolicyPromotionDetail &d) {
            return page > 1 && d.PolicyPromotionNo == lastNo && d.PolicyPromotionDetailNum == lastDetail;
        };
        // The page after the limit is requested only to see whether anything is left. With a limit
        // of 3 and pages of 100, page 4 holding just the boundary record ends the download
        // normally; one new record makes the check raise. The `break` is thus reached only with
        // nothing new to attach.
        if (page > t.DownloadPageLimit) {
            std::size_t fresh = 0;
            for (int i = 0; i < details->Count(); ++i)
                fresh += repeated(*(*details)[i]) ? 0 : 1;
            CheckPageLimit(page, fresh);
            break;
        }
        core::LogInfo("完成下载" + texts);
        for (int i = 0; i < headers->Count(); ++i)
            (*headers)[i]->GetPolicyPromotionDetailArray();
        const int count = details->Count();
        std::string nextNo;
        int nextDetail = 0;
        // The next key is read before the loop below releases records from the page. It waits in
        // separate variables because `repeated` captures `lastNo` and `lastDetail` by reference
        // and must still compare with the old key.
        if (count >= m_pageSize) {
            nextNo = (*details)[m_pageSize - 1]->PolicyPromotionNo;
            nextDetail = (*details)[m_pageSize - 1]->PolicyPromotionDetailNum;
        }
        for (int i = 0; i < count; ++i) {
            if (repeated(*(*details)[i]))
                continue;
            const auto header = byNo.find((*details)[i]->PolicyPromotionNo);
            // Details whose number matches no header stay in `details` and are dropped with it.
            if (header != byNo.end())
                header->second->GetPolicyPromotionDetailArray()->Add(details->ReleaseItem(i));
        }
        // A short page is the last one. When the final page is exactly full, one more request
        // follows and brings at most the repeated record.
        if (count < m_pageSize)
            break;
        lastNo = nextNo;
        lastDetail = nextDetail;
    }
    return headers;
}

} // namespace synch
