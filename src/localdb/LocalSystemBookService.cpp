/*
 * Stores the tenants of a download in one transaction, looking each up by its book code to choose
 * between update and insert.
 */
#include "localdb/LocalSystemBookService.h"

#include "localdb/LocalService.h"
#include "localdb/SystemBookFBDao.h"

namespace localdb {

TLocalSystemBookService::TLocalSystemBookService(TShopDBPool *pool)
    : m_pool(pool)
{}

void TLocalSystemBookService::Synchronize(const model::TSynchBasic *ASynchBasic)
{
    // Resolved before the list is examined, so a missing pool raises even for an empty download.
    TShopDBPool &pool = PoolOrDefault(m_pool);
    const model::TSystemBookArray *books =
        ASynchBasic ? ASynchBasic->PeekSystemBookList() : nullptr;
    if (!books)
        return;
    soci::session &connection = pool.GetConnection();
    std::shared_ptr<ISystemBookFBDao> dao = CoSystemBookFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] {
        for (int i = 0; i < books->Count(); ++i) {
            const model::TSystemBook *book = books->GetItems(i);
            // A null entry is skipped and does not stop the rest.
            if (!book)
                continue;
            if (dao->Read(book->BookCode))
                dao->Update(*book);
            else
                dao->Save(*book);
        }
    });
}

} // namespace localdb
