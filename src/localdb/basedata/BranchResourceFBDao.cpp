#include "localdb/basedata/BranchResourceFBDao.h"

#include "localdb/basedata/BaseDataCommon.h"

namespace localdb {

namespace {
const char kKeyWhere[] = "system_book_code = :system_book_code AND branch_num = :branch_num";
} // namespace

const TDaoTable &TBranchResourceFBDao::Table()
{
    static const TDaoTable table(
        "branch_resource",
        model::TBranchResource::kClassInfo,
        {
            {"system_book_code", "SystemBookCode", TParamKind::String, col::Key},
            {"branch_num", "BranchNum", TParamKind::Integer, col::Key},
            {"branch_resource_name", "BranchResourceName", TParamKind::String, col::Key},
            {"branch_resource_param", "BranchResourceParam", TParamKind::Memo},
        });
    return table;
}

TBranchResourceFBDao::TBranchResourceFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

std::unique_ptr<model::TBranchResource>
TBranchResourceFBDao::Read(const std::string &bookCode, int branchNum, const std::string &name)
{
    return CastRecord<model::TBranchResource>(
        Table().Read(m_connection, {bookCode, std::int64_t{branchNum}, name}));
}

const model::TBranchResource &TBranchResourceFBDao::Save(const model::TBranchResource &record)
{
    Table().Save(m_connection, record);
    return record;
}

void TBranchResourceFBDao::Update(const model::TBranchResource &record)
{
    Table().Update(m_connection, record);
}

void TBranchResourceFBDao::SaveOrUpdate(const model::TBranchResource &record)
{
    Table().SaveOrUpdate(m_connection, record);
}

void TBranchResourceFBDao::Delete(const model::TBranchResource &record)
{
    Table().Delete(m_connection, record);
}

void TBranchResourceFBDao::DeleteByKey(const std::string &bookCode,
                                       int branchNum,
                                       const std::string &name)
{
    Table().DeleteKey(m_connection, {bookCode, std::int64_t{branchNum}, name});
}

void TBranchResourceFBDao::DeleteDigests(const std::string &bookCode, int branchNum)
{
    // only names that end in "_DIGEST": a parameter document that merely contains the word stays
    Table().DeleteWhere(
        m_connection,
        std::string(kKeyWhere) + " AND branch_resource_name LIKE :branch_resource_name ESCAPE '\\'",
        {{"system_book_code", bookCode, TParamKind::String},
         {"branch_num", std::int64_t{branchNum}, TParamKind::Integer},
         {"branch_resource_name", std::string("%\\_DIGEST"), TParamKind::String, false}});
}

void TBranchResourceFBDao::Refresh(std::unique_ptr<model::TBranchResource> &record)
{
    if (!record)
        return;
    record = Read(record->SystemBookCode, record->BranchNum, record->BranchResourceName);
}

std::unique_ptr<model::TBranchResourceArray> TBranchResourceFBDao::FindAll()
{
    return ToArray<model::TBranchResourceArray, model::TBranchResource>(
        Table().FindAll(m_connection));
}

bool TBranchResourceFBDao::Exists(const std::string &bookCode,
                                  int branchNum,
                                  const std::string &name)
{
    return Table().Exists(m_connection, {bookCode, std::int64_t{branchNum}, name});
}

std::unique_ptr<model::TBranchResourceArray>
TBranchResourceFBDao::FindByBranch(const model::TBranch &branch)
{
    return ToArray<model::TBranchResourceArray, model::TBranchResource>(
        Table().FindWhere(m_connection,
                          kKeyWhere,
                          {{"system_book_code", branch.BookCode, TParamKind::String, false},
                           {"branch_num", std::int64_t{branch.BranchNum}, TParamKind::Integer}}));
}

std::shared_ptr<IBranchResourceFBDao> CoBranchResourceFBDao::Create(soci::session &connection,
                                                                    const std::string &dbType)
{
    if (dbType == "Firebird")
        return std::make_shared<TBranchResourceFBDao>(connection, dbType);
    return nullptr;
}

TSynchDigest::TSynchDigest(soci::session &connection,
                           const model::TSynchBasic &download,
                           const std::string &suffix)
    : m_connection(connection)
    , m_digest(download.SynchBasicDigest)
{
    TBranchResourceFBDao dao(connection, "Firebird");
    const std::string name = RowName(download.SynchBasicItemName, suffix);
    m_row = dao.Read(download.SystemBookCode, download.BranchNum, name);
    if (!m_row) {
        m_row = std::make_unique<model::TBranchResource>();
        m_row->SystemBookCode = download.SystemBookCode;
        m_row->BranchNum = download.BranchNum;
        m_row->BranchResourceName = name;
    }
}

std::string TSynchDigest::RowName(const std::string &itemName, const std::string &suffix)
{
    return itemName + suffix;
}

bool TSynchDigest::Unchanged() const
{
    return m_row->BranchResourceParam == m_digest;
}

void TSynchDigest::Store()
{
    m_row->BranchResourceParam = m_digest;
    TBranchResourceFBDao(m_connection, "Firebird").SaveOrUpdate(*m_row);
}

} // namespace localdb
