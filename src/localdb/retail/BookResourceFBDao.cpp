/*
 * Stores and finds a book's named texts in `book_resource`, where book code and resource name
 * together form the key. Single records go through the column table, and `SaveOrUpdate` picks
 * insert or update by the outcome of `Exists`. `DeleteForSynchronize` clears a book's texts in one
 * statement but spares those that belong to this installation.
 */
#include "localdb/retail/BookResourceFBDao.h"

#include "localdb/SystemBookFBDao.h"
#include "localdb/retail/RetailCommon.h"

namespace localdb {

namespace {

// Both key parts are needed, since different books may use the same resource name. The
// placeholders must stay equal to the names in `KeyParams`.
constexpr const char *kResourceKeyWhere =
    "system_book_code = :system_book_code AND book_resource_name = :book_resource_name";

// Serves two opposite purposes: in `Exists` the name is the one to find, in `DeleteForSynchronize`
// the one to keep.
std::vector<TSqlParam> KeyParams(const std::string &bookCode, const std::string &name)
{
    return {TSqlParam{"system_book_code", bookCode, TParamKind::String},
            TSqlParam{"book_resource_name", name, TParamKind::String}};
}

} // namespace

const TDaoTable &TBookResourceFBDao::Table()
{
    // The order of the two key columns matters: `Read` passes its key values as a plain list, book
    // code first and name second. The book column maps to the property `BookCode`, not
    // `SystemBookCode`.
    static const TDaoTable table(
        "book_resource",
        model::TBookResource::kClassInfo,
        {
            {"system_book_code", "BookCode", TParamKind::String, col::Key},
            {"book_resource_name", "BookResourceName", TParamKind::String, col::Key},
            {"book_resource_param", "BookResourceParam", TParamKind::Memo},
        });
    return table;
}

// The connection is held by reference and must outlive this object.
TBookResourceFBDao::TBookResourceFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

std::unique_ptr<model::TBookResource> TBookResourceFBDao::Read(const std::string &bookCode,
                                                               const std::string &name)
{
    return CastRecord<model::TBookResource>(Table().Read(m_connection, {bookCode, name}));
}

const model::TBookResource &TBookResourceFBDao::Save(const model::TBookResource &record)
{
    Table().Save(m_connection, record);
    // Hands back the caller's own object, so the reference lives no longer than that.
    return record;
}

void TBookResourceFBDao::Update(const model::TBookResource &record)
{
    Table().Update(m_connection, record);
}

void TBookResourceFBDao::SaveOrUpdate(const model::TBookResource &record)
{
    if (Exists(record.BookCode, record.BookResourceName)) {
        // In force until the branch ends, so it covers the `Update` that follows; a direct
        // `Update` has no such guard.
        TUpdateMustFindRow mustFind(m_connection);
        Update(record);
    } else {
        Save(record);
    }
}

void TBookResourceFBDao::Delete(const model::TBookResource &record)
{
    Table().Delete(m_connection, record);
}

void TBookResourceFBDao::Refresh(std::unique_ptr<model::TBookResource> &record)
{
    if (!record)
        return;
    // Both key parts are read from the old record before it is replaced. The pointer becomes null
    // if the row has gone.
    record = Read(record->BookCode, record->BookResourceName);
}

std::unique_ptr<model::TBookResourceArray> TBookResourceFBDao::FindAll()
{
    return retail::ToArray<model::TBookResourceArray, model::TBookResource>(
        Table().FindAll(m_connection));
}

bool TBookResourceFBDao::Exists(const std::string &bookCode, const std::string &name)
{
    return Table().CountWhere(m_connection, kResourceKeyWhere, KeyParams(bookCode, name)) == 1;
}

std::unique_ptr<model::TBookResourceArray>
TBookResourceFBDao::FindBySystemBook(const model::TSystemBook &book)
{
    // Only the code of the passed book is used, and it is bound untrimmed.
    return retail::ToArray<model::TBookResourceArray, model::TBookResource>(Table().FindWhere(
        m_connection,
        "system_book_code = :system_book_code",
        {TSqlParam{"system_book_code", book.BookCode, TParamKind::String, false}}));
}

void TBookResourceFBDao::DeleteForSynchronize(const std::string &bookCode)
{
    // A row must pass all three tests to be deleted. Of the names `LOCALORDER1`, the value of
    // `kSaleReceiptReport` and `ABC`, only `ABC` goes. The first test matches by prefix, so new
    // names starting with `LOCALORDER` are spared without a change here, while the second spares
    // one exact name.
    Table().DeleteWhere(m_connection,
                        "system_book_code = :system_book_code AND book_resource_name NOT LIKE "
                        "'LOCALORDER%' AND book_resource_name <> :book_resource_name",
                        KeyParams(bookCode, kSaleReceiptReport));
}

std::shared_ptr<IBookResourceFBDao> CoBookResourceFBDao::Create(soci::session &connection,
                                                                const std::string &dbType)
{
    // An exact, case-sensitive match; for other values callers get null and must check for it.
    if (dbType == "Firebird")
        return std::make_shared<TBookResourceFBDao>(connection, dbType);
    return nullptr;
}

} // namespace localdb
