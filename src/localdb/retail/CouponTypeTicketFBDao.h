// The data-access objects of coupon_type_ticket and pos_payment_type: the coupon types
// and POS payment types of the servers, each row one JSON definition kept as it came.
// Unlike the other tables, values are bound untrimmed (keys included); texts read back
// are trimmed.
#pragma once

#include "core/TDateTime.h"
#include "localdb/DaoEngine.h"
#include "model/promotions.h"
#include "model/settings.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

class ICouponTypeTicketDao
{
public:
    virtual ~ICouponTypeTicketDao() = default;
    virtual std::unique_ptr<model::TCouponTypeTicket> Read(const std::string &couponTypeId) = 0;
    virtual const model::TCouponTypeTicket &Save(const model::TCouponTypeTicket &record) = 0;
    virtual void Update(const model::TCouponTypeTicket &record) = 0;
    virtual void SaveOrUpdate(const model::TCouponTypeTicket &record) = 0;
    virtual void Delete(const model::TCouponTypeTicket &record) = 0;
    virtual void Refresh(std::unique_ptr<model::TCouponTypeTicket> &record) = 0;
    virtual bool Exists(const std::string &couponTypeId) = 0;
    //! Every row of every tenant (the tenant code is not read back).
    virtual std::unique_ptr<model::TCouponTypeTicketArray> FindAll() = 0;
    //! Every row: the local database belongs to one tenant, so the code is not used.
    virtual void DeleteAll(const std::string &bookCode = {}) = 0;
    //! The newest change time of the table; the zero date when empty.
    virtual core::TDateTime FindLastEditTime(const std::string &bookCode = {}) = 0;
};

class TCouponTypeTicketFBDao final : public ICouponTypeTicketDao
{
public:
    TCouponTypeTicketFBDao(soci::session &connection, std::string dbType);

    std::unique_ptr<model::TCouponTypeTicket> Read(const std::string &couponTypeId) override;
    const model::TCouponTypeTicket &Save(const model::TCouponTypeTicket &record) override;
    void Update(const model::TCouponTypeTicket &record) override;
    void SaveOrUpdate(const model::TCouponTypeTicket &record) override;
    void Delete(const model::TCouponTypeTicket &record) override;
    void Refresh(std::unique_ptr<model::TCouponTypeTicket> &record) override;
    bool Exists(const std::string &couponTypeId) override;
    std::unique_ptr<model::TCouponTypeTicketArray> FindAll() override;
    void DeleteAll(const std::string &bookCode = {}) override;
    core::TDateTime FindLastEditTime(const std::string &bookCode = {}) override;

    static const TDaoTable &Table();

private:
    soci::session &m_connection;
    std::string m_dbType;
};

class CoCouponTypeTicketDao
{
public:
    static std::shared_ptr<ICouponTypeTicketDao> Create(soci::session &connection,
                                                        const std::string &dbType);
};

class IPosPaymentTypeDao
{
public:
    virtual ~IPosPaymentTypeDao() = default;
    virtual std::unique_ptr<model::TPosPaymentType> Read(const std::string &code) = 0;
    virtual const model::TPosPaymentType &Save(const model::TPosPaymentType &record) = 0;
    virtual void Update(const model::TPosPaymentType &record) = 0;
    virtual void SaveOrUpdate(const model::TPosPaymentType &record) = 0;
    virtual void Delete(const model::TPosPaymentType &record) = 0;
    virtual void Refresh(std::unique_ptr<model::TPosPaymentType> &record) = 0;
    virtual bool Exists(const std::string &code) = 0;
    virtual std::unique_ptr<model::TPosPaymentTypeArray> FindAll() = 0;
    virtual void DeleteAll(const std::string &bookCode = {}) = 0;
};

class TPosPaymentTypeFBDao final : public IPosPaymentTypeDao
{
public:
    TPosPaymentTypeFBDao(soci::session &connection, std::string dbType);

    std::unique_ptr<model::TPosPaymentType> Read(const std::string &code) override;
    const model::TPosPaymentType &Save(const model::TPosPaymentType &record) override;
    void Update(const model::TPosPaymentType &record) override;
    void SaveOrUpdate(const model::TPosPaymentType &record) override;
    void Delete(const model::TPosPaymentType &record) override;
    void Refresh(std::unique_ptr<model::TPosPaymentType> &record) override;
    bool Exists(const std::string &code) override;
    std::unique_ptr<model::TPosPaymentTypeArray> FindAll() override;
    void DeleteAll(const std::string &bookCode = {}) override;

    static const TDaoTable &Table();

private:
    soci::session &m_connection;
    std::string m_dbType;
};

class CoPosPaymentTypeDao
{
public:
    static std::shared_ptr<IPosPaymentTypeDao> Create(soci::session &connection,
                                                      const std::string &dbType);
};

} // namespace localdb
