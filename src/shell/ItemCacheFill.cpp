#include "shell/ItemCacheFill.h"

#include "core/Logging.h"
#include "localdb/ShopDBPool.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/items/StoreMatrixFBDao.h"
#include "params/items/ItemCache.h"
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

TItemCacheFill::TItemCacheFill(localdb::TShopDBPool &pool, std::function<void()> done)
    : m_pool(pool), m_done(std::move(done)), m_receiver(std::make_unique<QObject>())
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
    params::SetFillMatrixReader(nullptr);
    params::SetFillItemReader(nullptr);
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
            auto codes = std::make_shared<TCodes>();
            codes->Nums = localdb::ReadBarcodeItemNums(own.Session(), params::Session().BookCode());
            for (auto &entry : codes->Nums)
                std::sort(entry.second.begin(), entry.second.end());
            {
                const std::lock_guard<std::mutex> guard(m_codesLock);
                m_codes = std::move(codes);
            }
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
    {
        const std::lock_guard<std::mutex> guard(m_codesLock);
        m_codes.reset();
    }
    // The fill's rows, its barcode numbers and the lists it replaced are freed by now; what the
    // allocator keeps of them would stay resident all day.
    platform::ReturnFreeHeap();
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
