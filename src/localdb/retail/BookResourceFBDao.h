// The data-access object of book_resource: the named texts (parameter documents,
// report sets) of a whole tenant.
#pragma once

#include "localdb/DaoEngine.h"
#include "model/organisation.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

//! The sale-receipt report set, which a download never replaces.
inline constexpr const char *kSaleReceiptReport = "POS单据报表";

class IBookResourceFBDao
{
public:
    virtual ~IBookResourceFBDao() = default;
    virtual std::unique_ptr<model::TBookResource> Read(const std::string &bookCode,
                                                       const std::string &name) = 0;
    virtual const model::TBookResource &Save(const model::TBookResource &record) = 0;
    virtual void Update(const model::TBookResource &record) = 0;
    virtual void SaveOrUpdate(const model::TBookResource &record) = 0;
    virtual void Delete(const model::TBookResource &record) = 0;
    virtual void Refresh(std::unique_ptr<model::TBookResource> &record) = 0;
    virtual std::unique_ptr<model::TBookResourceArray> FindAll() = 0;
    virtual bool Exists(const std::string &bookCode, const std::string &name) = 0;
    virtual std::unique_ptr<model::TBookResourceArray>
    FindBySystemBook(const model::TSystemBook &book) = 0;
    //! Deletes the tenant's resources but the LOCALORDER ones and the sale-receipt report set.
    virtual void DeleteForSynchronize(const std::string &bookCode) = 0;
};

class TBookResourceFBDao final : public IBookResourceFBDao
{
public:
    TBookResourceFBDao(soci::session &connection, std::string dbType);

    std::unique_ptr<model::TBookResource> Read(const std::string &bookCode,
                                               const std::string &name) override;
    const model::TBookResource &Save(const model::TBookResource &record) override;
    void Update(const model::TBookResource &record) override;
    void SaveOrUpdate(const model::TBookResource &record) override;
    void Delete(const model::TBookResource &record) override;
    void Refresh(std::unique_ptr<model::TBookResource> &record) override;
    std::unique_ptr<model::TBookResourceArray> FindAll() override;
    bool Exists(const std::string &bookCode, const std::string &name) override;
    std::unique_ptr<model::TBookResourceArray>
    FindBySystemBook(const model::TSystemBook &book) override;
    void DeleteForSynchronize(const std::string &bookCode) override;

    static const TDaoTable &Table();

private:
    soci::session &m_connection;
    std::string m_dbType;
};

class CoBookResourceFBDao
{
public:
    //! A DAO on the connection when dbType is exactly "Firebird", else null.
    static std::shared_ptr<IBookResourceFBDao> Create(soci::session &connection,
                                                      const std::string &dbType);
};

} // namespace localdb
