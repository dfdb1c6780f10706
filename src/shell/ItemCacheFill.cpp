#include "shell/ItemCacheFill.h"

#include "core/Logging.h"
#include "localdb/ShopDBPool.h"
#include "localdb/items/StoreMatrixFBDao.h"
#include "params/items/ItemCache.h"
#include "sale/BarcodeSearch.h"

#include <QCoreApplication>
#include <QObject>

#include <exception>
#include <string>

namespace shell {

TItemCacheFill::TItemCacheFill(localdb::TShopDBPool &pool, std::function<void()> done)
    : m_pool(pool), m_done(std::move(done)), m_receiver(std::make_unique<QObject>())
{
    // While a fill runs the sale reads an item's row of the branch's attributes from the local
    // table, on the thread's own connection.
    params::SetFillMatrixReader([&pool](const std::string &book, int branch, int itemNum) {
        model::TPosItem item;
        item.ItemNum = itemNum;
        std::unique_ptr<model::TStoreMatrixArray> rows =
            localdb::CoStoreMatrixFBDao::Create(pool.GetConnection(), pool.GetDBType())->FindByItem(item);
        if (rows)
            for (int i = 0; i < rows->Count(); ++i)
                if (std::unique_ptr<model::TStoreMatrix> row = rows->ReleaseItem(i);
                    row && row->BranchNum == branch && row->SystemBookCode == book)
                    return row;
        return std::unique_ptr<model::TStoreMatrix>();
    });
}

TItemCacheFill::~TItemCacheFill()
{
    if (m_worker.joinable())
        m_worker.join();
    params::SetFillMatrixReader(nullptr);
}

void TItemCacheFill::Start()
{
    if (m_mark)
        return;
    // Marked before the worker runs: from now on the sale reads the database, never a list
    // of this fill before all of them are in.
    m_mark = std::make_unique<params::TItemCacheFillMark>();
    m_worker = std::thread([this] {
        try {
            localdb::TThreadConnection own(m_pool);
            const params::TItemCacheFillerThread filler;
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
    if (m_mark) {
        m_again = true;
        return;
    }
    params::DropItemCacheLists();
    Start();
}

void TItemCacheFill::Wait()
{
    if (!m_mark)
        return;
    if (m_worker.joinable())
        m_worker.join();
    // The queued end would find nothing left to do.
    QCoreApplication::removePostedEvents(m_receiver.get());
    Finish();
}

void TItemCacheFill::Finish()
{
    if (!m_mark)
        return;
    if (m_worker.joinable())
        m_worker.join();
    m_mark.reset();
    if (m_again) {
        // What changed during the fill may not be in its lists: the next one reads it.
        m_again = false;
        Refresh();
        return;
    }
    if (m_done)
        m_done();
}

} // namespace shell
