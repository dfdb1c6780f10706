// retail_pos_log: one row per noteworthy cashier operation (a price changed by hand, a line
// deleted, a whole order cancelled, the drawer opened, ...), uploaded later and counted per
// shift for the shift report.
#pragma once

#include "localdb/DaoEngine.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

class IRetailPosLogDao
{
public:
    virtual ~IRetailPosLogDao() = default;
    //! Inserts the row; an empty id first becomes a new 32-hex-digit text, left in the record.
    virtual model::TRetailPosLog &Insert(model::TRetailPosLog &log) = 0;
    //! The count (in RetailPosLogItemNum) and money sum (RetailPosLogMoney) of the shift's rows
    //! of the type; of all its rows when the type is empty. A new record, other fields empty.
    virtual std::unique_ptr<model::TRetailPosLog> SumShift(const model::TShiftTable &shift,
                                                           const std::string &logType) = 0;
};

//! Texts trimmed, except machine, order number and terminal id (bound as they are).
class TRetailPosLogFBDao final : public IRetailPosLogDao
{
public:
    TRetailPosLogFBDao(soci::session &connection, std::string dbType);

    static const TDaoTable &Table();

    model::TRetailPosLog &Insert(model::TRetailPosLog &log) override;
    std::unique_ptr<model::TRetailPosLog> SumShift(const model::TShiftTable &shift,
                                                   const std::string &logType) override;

private:
    soci::session &m_connection;
    std::string m_dbType;
};

//! The DAO on the connection for "Firebird", else null.
class CoRetailPosLogDao
{
public:
    static std::shared_ptr<IRetailPosLogDao> Create(soci::session &connection, const std::string &dbType);
};

} // namespace localdb
