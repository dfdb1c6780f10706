#include "shell/ItemCacheFill.h"

#include "core/Logging.h"
#include "localdb/ShopDBPool.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/items/StoreMatrixFBDao.h"
#include "model/items.h"
#include "model/organisation.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemCache.h"
#include "platform/BackgroundThread.h"
#include "platform/FreeHeap.h"
#include "params/session/SessionState.h"
#include "sale/BarcodeSearch.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <exception>
#include <string>

namespace shell {

struct TItemCacheFill::TCodes
{
    localdb::TBarcodeItemNums Nums;
};

//! One broadcast's changes, as they came.
struct TItemCacheFill::TChange
{
    std::unique_ptr<model::TPosItemArray> Items;
    std::unique_ptr<model::TStoreMatrixArray> Matrices;
};

struct TItemCacheFill::TPrepared
{
    params::TPreparedItemLists Lists;
    std::shared_ptr<sale::TPreparedItemLookups> Lookups;
};

namespace {

//! What a swap took out of the sale's reach, let go together.
struct TReplaced
{
    params::TReplacedItemLists Lists;
    std::shared_ptr<const sale::TPreparedItemLookups> Lookups;
    //! What showed the new lists, with the screen's old view in it.
    std::function<void()> Shown;
    //! The screen thread's remembered indexes of the lists before.
    std::shared_ptr<const void> Remembered;
    //! What served the scans during the fill.
    std::shared_ptr<const void> Codes;
};

} // namespace

TItemCacheFill::TItemCacheFill(localdb::TShopDBPool &pool, std::function<void()> done, TShow show)
    : m_pool(pool), m_done(std::move(done)), m_show(std::move(show)), m_receiver(std::make_unique<QObject>())
{
    // While a fill runs the sale reads an item's row of the branch's attributes from the local
    // table, on the thread's own connection.
    params::SetFillMatrixReader([&pool](const std::string &book, int branch, int itemNum) {
        return localdb::TStoreMatrixFBDao(pool.GetConnection(), pool.GetDBType())
            .FindByBranchAndItem(book, branch, itemNum);
    });
    // A scanned code's items by their numbers, once the worker has read the barcodes; until
    // then (the first moments) the item service searches the barcode rows.
    params::SetFillItemReader([this](const std::string &code) -> std::shared_ptr<const model::TPosItemArray> {
        std::shared_ptr<const TCodes> codes;
        {
            const std::lock_guard<std::mutex> guard(m_codesLock);
            codes = m_codes;
        }
        if (!codes)
            return nullptr;
        const auto found = codes->Nums.find(code);
        if (found == codes->Nums.end())
            return std::make_shared<const model::TPosItemArray>();
        const auto dao = localdb::CoPosItemFBDao::Create(m_pool.GetConnection(), m_pool.GetDBType());
        return localdb::ReadValidItems(*dao, params::Session().BookCode(), found->second);
    });
}

TItemCacheFill::~TItemCacheFill()
{
    if (m_worker.joinable())
        m_worker.join();
    if (m_releaser.joinable())
        m_releaser.join();
    params::SetFillMatrixReader(nullptr);
    params::SetFillItemReader(nullptr);
}

void TItemCacheFill::Start()
{
    if (m_busy)
        return;
    // Marked before the worker runs: from now on the sale reads the database, never a list
    // of this fill before all of them are in.
    m_mark = std::make_unique<params::TItemCacheFillMark>();
    m_busy = true;
    m_worker = std::thread([this, after = m_startAfter] {
        platform::RunThisThreadInTheBackground();
        try {
            if (after)
                after();
            // a sale screen opening as the login ends is painted before this worker starts
            platform::GiveWayToTheScreen();
            localdb::TThreadConnection own(m_pool);
            const params::TItemCacheFillerThread filler;
            auto codes = std::make_shared<TCodes>();
            codes->Nums = localdb::ReadBarcodeItemNums(own.Session(), params::Session().BookCode());
            platform::GiveWayToTheScreen();
            for (auto &entry : codes->Nums)
                std::sort(entry.second.begin(), entry.second.end());
            {
                const std::lock_guard<std::mutex> guard(m_codesLock);
                m_codes = std::move(codes);
            }
            platform::GiveWayToTheScreen();
            sale::PrepareItemLookups(params::FillItemCacheLists());
        } catch (const std::exception &e) {
            // The lists stay out; the sale's next read loads them as it did without a fill.
            core::LogWarn(std::string("item cache: ") + e.what());
        }
        QMetaObject::invokeMethod(m_receiver.get(), [this] { Finish(); }, Qt::QueuedConnection);
    });
}

void TItemCacheFill::Refresh()
{
    m_whole = true;
    // The changes queued so far are in what the whole lists read anew.
    m_changes.clear();
    if (!m_busy)
        StartPass();
}

void TItemCacheFill::Merge(std::unique_ptr<model::TPosItemArray> items,
                           std::unique_ptr<model::TStoreMatrixArray> matrices)
{
    auto change = std::make_shared<TChange>();
    change->Items = std::move(items);
    change->Matrices = std::move(matrices);
    m_changes.push_back(std::move(change));
    if (!m_busy)
        StartPass();
}

void TItemCacheFill::StartPass()
{
    const bool whole = std::exchange(m_whole, false);
    auto changes = std::exchange(m_changes, {});
    m_busy = true;
    m_worker = std::thread([this, whole, changes = std::move(changes)] {
        platform::RunThisThreadInTheBackground();
        try {
            localdb::TThreadConnection own(m_pool);
            const params::TItemCacheFillerThread filler;
            auto prepared = std::make_unique<TPrepared>();
            if (whole)
                prepared->Lists = params::ReadItemCacheListsAnew();
            for (const auto &change : changes)
                params::MergeIntoItemCacheLists(prepared->Lists, change->Items.get(), change->Matrices.get());
            // the attributes' copy and indexes first: the item list's look-ups work its sale
            // stops out over them
            params::PrepareItemCacheIndex(prepared->Lists);
            if (prepared->Lists.Items)
                prepared->Lookups = sale::BuildItemLookups(*prepared->Lists.Items, prepared->Lists.SaleMatrices.get());
            m_prepared = std::move(prepared);
        } catch (const std::exception &e) {
            // The cached lists stay the sale's.
            core::LogWarn(std::string("item cache: ") + e.what());
        }
        QMetaObject::invokeMethod(m_receiver.get(), [this] { Finish(); }, Qt::QueuedConnection);
    });
}

void TItemCacheFill::Wait()
{
    while (m_busy) {
        JoinWorker();
        // The queued end would find nothing left to do.
        QCoreApplication::removePostedEvents(m_receiver.get());
        Finish();
    }
    if (m_releaser.joinable())
        m_releaser.join();
}

void TItemCacheFill::JoinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

void TItemCacheFill::Finish()
{
    if (!m_busy)
        return;
    JoinWorker();
    m_busy = false;
    if (std::exchange(m_showing, false)) {
        auto replaced = std::static_pointer_cast<TReplaced>(std::exchange(m_replaced, nullptr));
        std::function<void()> shown = std::move(m_shown);
        // the first fill's lists become the sale's as the screen shows them
        if (m_mark)
            EndFillMark(replaced);
        try {
            if (shown)
                shown();
            else if (m_done)
                m_done();
        } catch (const std::exception &e) {
            // the lists are in whatever the screen made of them
            core::LogWarn(std::string("item cache: ") + e.what());
        }
        if (replaced)
            replaced->Shown = std::move(shown);
        else if (shown)
            replaced = std::make_shared<TReplaced>(TReplaced{{}, nullptr, std::move(shown), nullptr, nullptr});
        Release(std::move(replaced));
        if (HasQueued())
            StartPass();
        return;
    }
    std::shared_ptr<TReplaced> replaced;
    bool changed = false;
    if (m_mark) {
        // The mark stays while the screen's view of the lists is built (a screen opened
        // meanwhile waits for it as during the fill, and does not build its own on this thread).
        replaced = std::make_shared<TReplaced>();
        changed = true;
    } else if (m_prepared) {
        const std::unique_ptr<TPrepared> prepared = std::move(m_prepared);
        replaced = std::make_shared<TReplaced>();
        const bool items = static_cast<bool>(prepared->Lists.Items);
        replaced->Lists = params::InstallItemCacheLists(std::move(prepared->Lists));
        if (items)
            replaced->Lookups = sale::AdoptItemLookups(params::PeekCacheFilterPosItems(), prepared->Lookups);
        changed = true;
    }
    if (changed) {
        Show(std::move(replaced));
        return;
    }
    if (HasQueued())
        StartPass();
}

void TItemCacheFill::EndFillMark(const std::shared_ptr<void> &replaced)
{
    m_mark.reset();
    auto *lists = static_cast<TReplaced *>(replaced.get());
    {
        // the barcodes' item numbers of a whole catalogue: freed with the rest, off this thread
        const std::lock_guard<std::mutex> guard(m_codesLock);
        lists->Codes = std::exchange(m_codes, nullptr);
    }
    lists->Remembered = params::TakeBranchAttributeIndexesHere();
    // and the look-ups this thread held of a list before the fill's
    if (!lists->Lookups)
        lists->Lookups = sale::TakeItemLookupsHere(params::PeekCacheFilterPosItems());
}

void TItemCacheFill::Show(std::shared_ptr<void> replaced)
{
    TShow::result_type work;
    try {
        if (m_show)
            work = m_show();
    } catch (const std::exception &e) {
        // shown as without a view built off the thread
        core::LogWarn(std::string("item cache: ") + e.what());
    }
    if (!work && m_mark)
        EndFillMark(replaced);
    if (work) {
        // the screen's view of the new lists is built off the thread; the old lists stay held
        // until it is shown
        m_replaced = std::move(replaced);
        m_showing = true;
        m_busy = true;
        m_worker = std::thread([this, work = std::move(work)] {
            platform::RunThisThreadInTheBackground();
            try {
                // what the view reads of the database, on a session of its own; the first
                // fill's lists, whose mark lasts until they are shown, are this thread's to read
                localdb::TThreadConnection own(m_pool);
                const params::TItemCacheFillerThread filler;
                m_shown = work();
            } catch (const std::exception &e) {
                core::LogWarn(std::string("item cache: ") + e.what());
            }
            QMetaObject::invokeMethod(m_receiver.get(), [this] { Finish(); }, Qt::QueuedConnection);
        });
        return;
    }
    // the screen shows the new lists and so lets go of its share of the old ones
    if (m_done)
        m_done();
    Release(std::move(replaced));
    if (HasQueued())
        StartPass();
}

void TItemCacheFill::Release(std::shared_ptr<const void> replaced)
{
    if (m_releaser.joinable())
        m_releaser.join();
    // Off the screen thread: the replaced lists are freed, then what the allocator keeps of them
    // and of the pass's rows and working lists is given back, which a till holding it all day
    // would show as resident memory it does not use.
    m_releaser = std::thread([replaced = std::move(replaced)]() mutable {
        platform::RunThisThreadInTheBackground();
        replaced.reset();
        platform::ReturnFreeHeap();
    });
}

} // namespace shell
