// The coupon number store (ticket_store): coupon numbers the head office reserved for this
// till in advance, so that coupons issued while it works offline get numbers nobody else uses.
// The table has no book or branch: it belongs to the till's database as a whole.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace localdb {

class ITicketStoreDao
    : public ITableObject<model::TTicketStore, model::TTicketStoreArray, TKey<std::string /*TicketPrintNum*/>>
{
public:
    //! Every unused number.
    virtual std::unique_ptr<model::TTicketStoreArray> FindUnused() = 0;
    //! The `pageSize` oldest unused numbers (by create time); empty for a size below 1.
    virtual std::unique_ptr<model::TTicketStoreArray> FindUnusedPage(int pageSize) = 0;
    //! Removes the unused numbers of that business day and earlier (yyyymmdd text order).
    virtual void DeleteUnusedByBizday(const std::string &bizday) = 0;
    //! The number becomes used now; a number not stored changes nothing.
    virtual void MarkUsed(const std::string &printNum) = 0;
    //! Fewer than 100 unused numbers remain.
    virtual bool IsRunningLow() = 0;
};

//! Insert stores the clock's now as the create time (the record's is not used, and the record
//! gets it); Update writes the create time, operator time and used flag only (the business day
//! is the one the number arrived with).
class TTicketStoreFBDao final : public TTableObjectOf<ITicketStoreDao, TTicketStoreFBDao>
{
public:
    using Base = TTableObjectOf<ITicketStoreDao, TTicketStoreFBDao>;
    TTicketStoreFBDao(soci::session &connection,
                      std::string dbType,
                      std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();
    //! A store holding fewer unused numbers than this is running low.
    static constexpr int kLowMark = 100;

    std::unique_ptr<model::TTicketStoreArray> FindUnused() override;
    std::unique_ptr<model::TTicketStoreArray> FindUnusedPage(int pageSize) override;
    void DeleteUnusedByBizday(const std::string &bizday) override;
    void MarkUsed(const std::string &printNum) override;
    bool IsRunningLow() override;

protected:
    void BeforeWrite(model::TTicketStore &store, TWriteOp op) override;

private:
    std::shared_ptr<const core::IClock> m_clock;
};

using CoTicketStoreDao = TDaoFactory<ITicketStoreDao, TTicketStoreFBDao>;

} // namespace localdb
