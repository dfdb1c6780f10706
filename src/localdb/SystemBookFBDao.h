// The data-access object of the tenant table system_book.
#pragma once

#include "localdb/DaoEngine.h"
#include "model/organisation.h"

#include <memory>
#include <string>
#include <vector>

namespace soci {
class session;
}

namespace localdb {

class ISystemBookFBDao
{
public:
    virtual ~ISystemBookFBDao() = default;
    //! The tenant of that code (trimmed), or null.
    virtual std::unique_ptr<model::TSystemBook> Read(const std::string &bookCode) = 0;
    //! Inserts the record; returns the very record it was given.
    virtual const model::TSystemBook &Save(const model::TSystemBook &record) = 0;
    virtual void Update(const model::TSystemBook &record) = 0;
    virtual void SaveOrUpdate(const model::TSystemBook &record) = 0;
    //! Deleting an absent row is no error.
    virtual void Delete(const model::TSystemBook &record) = 0;
    //! Reads the row again; the record becomes null when the row is gone.
    virtual void Refresh(std::unique_ptr<model::TSystemBook> &record) = 0;
    //! Every tenant, in the database's order (a plain list).
    virtual std::vector<std::unique_ptr<model::TSystemBook>> FindAll() = 0;
    virtual bool Exists(const std::string &bookCode) = 0;
};

class TSystemBookFBDao final : public ISystemBookFBDao
{
public:
    TSystemBookFBDao(soci::session &connection, std::string dbType);

    std::unique_ptr<model::TSystemBook> Read(const std::string &bookCode) override;
    const model::TSystemBook &Save(const model::TSystemBook &record) override;
    void Update(const model::TSystemBook &record) override;
    void SaveOrUpdate(const model::TSystemBook &record) override;
    void Delete(const model::TSystemBook &record) override;
    void Refresh(std::unique_ptr<model::TSystemBook> &record) override;
    std::vector<std::unique_ptr<model::TSystemBook>> FindAll() override;
    bool Exists(const std::string &bookCode) override;

    //! The column map of system_book (BranchList and BookJiraUrl are not stored).
    static const TDaoTable &Table();

private:
    soci::session &m_connection;
    std::string m_dbType;
};

class CoSystemBookFBDao
{
public:
    //! A DAO on the connection when dbType is exactly "Firebird", else null.
    static std::shared_ptr<ISystemBookFBDao> Create(soci::session &connection,
                                                    const std::string &dbType);
};

//! The records of a list, cast to their class (the engine hands out base records).
template <class TRecord>
std::vector<std::unique_ptr<TRecord>> CastRecords(TRecordList rows)
{
    std::vector<std::unique_ptr<TRecord>> out;
    out.reserve(rows.size());
    for (auto &row : rows)
        out.emplace_back(static_cast<TRecord *>(row.release()));
    return out;
}

template <class TRecord>
std::unique_ptr<TRecord> CastRecord(std::unique_ptr<model::TROComplexType> row)
{
    return std::unique_ptr<TRecord>(static_cast<TRecord *>(row.release()));
}

} // namespace localdb
