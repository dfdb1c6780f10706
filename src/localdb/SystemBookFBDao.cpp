#include "localdb/SystemBookFBDao.h"

namespace localdb {

const TDaoTable &TSystemBookFBDao::Table()
{
    static const TDaoTable table("system_book",
                                 model::TSystemBook::kClassInfo,
                                 {
                                     {"system_book_code", "BookCode", TParamKind::String, col::Key},
                                     {"book_name", "BookName", TParamKind::String},
                                     {"book_key", "BookKey", TParamKind::Memo},
                                     {"book_actived", "BookActived", TParamKind::Boolean},
                                 });
    return table;
}

TSystemBookFBDao::TSystemBookFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

std::unique_ptr<model::TSystemBook> TSystemBookFBDao::Read(const std::string &bookCode)
{
    return CastRecord<model::TSystemBook>(Table().Read(m_connection, {bookCode}));
}

const model::TSystemBook &TSystemBookFBDao::Save(const model::TSystemBook &record)
{
    Table().Save(m_connection, record);
    return record;
}

void TSystemBookFBDao::Update(const model::TSystemBook &record)
{
    Table().Update(m_connection, record);
}

void TSystemBookFBDao::SaveOrUpdate(const model::TSystemBook &record)
{
    Table().SaveOrUpdate(m_connection, record);
}

void TSystemBookFBDao::Delete(const model::TSystemBook &record)
{
    Table().Delete(m_connection, record);
}

void TSystemBookFBDao::Refresh(std::unique_ptr<model::TSystemBook> &record)
{
    if (!record)
        return;
    record = Read(record->BookCode);
}

std::vector<std::unique_ptr<model::TSystemBook>> TSystemBookFBDao::FindAll()
{
    return CastRecords<model::TSystemBook>(Table().FindAll(m_connection));
}

bool TSystemBookFBDao::Exists(const std::string &bookCode)
{
    return Table().Exists(m_connection, {bookCode});
}

std::shared_ptr<ISystemBookFBDao> CoSystemBookFBDao::Create(soci::session &connection,
                                                            const std::string &dbType)
{
    if (dbType == "MSSQL")
        return nullptr;
    if (dbType == "Firebird")
        return std::make_shared<TSystemBookFBDao>(connection, dbType);
    return nullptr;
}

} // namespace localdb
