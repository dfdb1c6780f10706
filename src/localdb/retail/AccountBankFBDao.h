// The data-access object of account_bank: the tenant's cash and bank accounts, into
// which the branches' takings are booked.
#pragma once

#include "localdb/DaoEngine.h"
#include "model/settings.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

class IAccountBankFBDao
{
public:
    virtual ~IAccountBankFBDao() = default;
    virtual std::unique_ptr<model::TAccountBank> Read(int accountNum) = 0;
    virtual const model::TAccountBank &Save(const model::TAccountBank &record) = 0;
    virtual void Update(const model::TAccountBank &record) = 0;
    virtual void SaveOrUpdate(const model::TAccountBank &record) = 0;
    virtual void Delete(const model::TAccountBank &record) = 0;
    virtual void Refresh(std::unique_ptr<model::TAccountBank> &record) = 0;
    virtual std::unique_ptr<model::TAccountBankArray> FindAll() = 0;
    virtual bool Exists(int accountNum) = 0;
    virtual std::unique_ptr<model::TAccountBankArray>
    FindBySystemBook(const std::string &bookCode) = 0;
    //! Adds the amount to the balance alone; account 0 or an absent account: nothing.
    virtual void AddBalance(int accountNum, double amount) = 0;
};

class TAccountBankFBDao final : public IAccountBankFBDao
{
public:
    TAccountBankFBDao(soci::session &connection, std::string dbType);

    std::unique_ptr<model::TAccountBank> Read(int accountNum) override;
    const model::TAccountBank &Save(const model::TAccountBank &record) override;
    void Update(const model::TAccountBank &record) override;
    void SaveOrUpdate(const model::TAccountBank &record) override;
    void Delete(const model::TAccountBank &record) override;
    void Refresh(std::unique_ptr<model::TAccountBank> &record) override;
    std::unique_ptr<model::TAccountBankArray> FindAll() override;
    bool Exists(int accountNum) override;
    std::unique_ptr<model::TAccountBankArray>
    FindBySystemBook(const std::string &bookCode) override;
    void AddBalance(int accountNum, double amount) override;

    static const TDaoTable &Table();

private:
    soci::session &m_connection;
    std::string m_dbType;
};

class CoAccountBankFBDao
{
public:
    //! A DAO on the connection when dbType is exactly "Firebird", else null.
    static std::shared_ptr<IAccountBankFBDao> Create(soci::session &connection,
                                                     const std::string &dbType);
};

} // namespace localdb
