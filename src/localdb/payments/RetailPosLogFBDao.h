// retail_pos_log: one row per noteworthy cashier operation (a price changed by hand, a line
// deleted, a whole order cancelled, the drawer opened, ...), uploaded later and counted per
// shift for the shift report.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

class IRetailPosLogDao
    : public ITableObject<model::TRetailPosLog, model::TRetailPosLogArray, TKey<std::string>>
{
public:
    //! Update when a row has the record's id, else Insert.
    void Save(model::TRetailPosLog &log) { SaveOrUpdate(log); }
    //! Writes the record's upload flag alone.
    virtual void UpdateSynchFlag(const model::TRetailPosLog &log) = 0;
    //! The rows of the tenant and branch not uploaded yet, in the order they come.
    virtual std::unique_ptr<model::TRetailPosLogArray> FindUnsynchronized(const std::string &bookCode,
                                                                         int branchNum) = 0;
    //! The count (in RetailPosLogItemNum) and money sum (RetailPosLogMoney) of the shift's rows
    //! of the type; of all its rows when the type is empty. A new record, other fields empty.
    virtual std::unique_ptr<model::TRetailPosLog> SumShift(const model::TShiftTable &shift,
                                                           const std::string &logType) = 0;
    //! Deletes the tenant's and branch's rows older than the deadline of any other business
    //! day whose shift of that day is uploaded.
    virtual void PurgeSynchronized(const std::string &bookCode,
                                   int branchNum,
                                   const std::string &bizday,
                                   core::TDateTime deadline) = 0;
    //! Exactly one row of the shift has the type.
    virtual bool ExistsInShift(const std::string &bookCode,
                               int branchNum,
                               const std::string &bizday,
                               int shiftNum,
                               const std::string &logType) = 0;
};

//! Texts trimmed, except machine, order number and terminal id (bound as they are, and the
//! terminal id read as it is); `Insert` gives a record without id a new 32-hex-digit one,
//! left in the record.
class TRetailPosLogFBDao final : public TTableObjectOf<IRetailPosLogDao, TRetailPosLogFBDao>
{
public:
    using Base = TTableObjectOf<IRetailPosLogDao, TRetailPosLogFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    void UpdateSynchFlag(const model::TRetailPosLog &log) override;
    std::unique_ptr<model::TRetailPosLogArray> FindUnsynchronized(const std::string &bookCode,
                                                                 int branchNum) override;
    std::unique_ptr<model::TRetailPosLog> SumShift(const model::TShiftTable &shift,
                                                   const std::string &logType) override;
    void PurgeSynchronized(const std::string &bookCode,
                           int branchNum,
                           const std::string &bizday,
                           core::TDateTime deadline) override;
    bool ExistsInShift(const std::string &bookCode,
                       int branchNum,
                       const std::string &bizday,
                       int shiftNum,
                       const std::string &logType) override;

protected:
    void BeforeWrite(model::TRetailPosLog &log, TWriteOp op) override;
};

//! The DAO on the connection for "Firebird", else null.
using CoRetailPosLogDao = TDaoFactory<IRetailPosLogDao, TRetailPosLogFBDao>;

} // namespace localdb
