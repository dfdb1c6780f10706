// allinpay_log: one row per bank-card terminal call (sale, void, refund, query), the till's
// own evidence of a card charge; uploaded later and marked.
#pragma once

#include "localdb/TableObject.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace localdb {

class IAllinpayLogDao
    : public ITableObject<model::TAllinpayLog, model::TAllinpayLogArray, TKey<std::string>>
{
public:
    //! Update when a row has the record's id, else Insert.
    void Save(model::TAllinpayLog &log) { SaveOrUpdate(log); }
    //! Writes the record's upload flag alone.
    virtual void UpdateSynchFlag(const model::TAllinpayLog &log) = 0;
    //! The rows of the tenant and branch not uploaded yet, in the order they come.
    virtual std::unique_ptr<model::TAllinpayLogArray> FindUnsynchronized(const std::string &bookCode,
                                                                        int branchNum) = 0;
    //! The rows of the tenant and branch whose answer is `rejCode` (a call's "PENDING" row), in
    //! the order they come.
    virtual std::unique_ptr<model::TAllinpayLogArray> FindByRejCode(const std::string &bookCode,
                                                                   int branchNum,
                                                                   const std::string &rejCode) = 0;
    //! The rows of the tenant and branch of the calls made for one order (its number in the
    //! memo), in the order they come.
    virtual std::unique_ptr<model::TAllinpayLogArray> FindByMemo(const std::string &bookCode,
                                                                int branchNum,
                                                                const std::string &memo) = 0;
};

//! Texts trimmed; a text wider than its column is cut to the column's width in GBK bytes on a
//! whole character, in the record, with a WARN line naming the column (a terminal message that
//! does not fit must not cost the row). `Insert` gives a record without id a new one.
class TAllinpayLogFBDao final : public TTableObjectOf<IAllinpayLogDao, TAllinpayLogFBDao>
{
public:
    using Base = TTableObjectOf<IAllinpayLogDao, TAllinpayLogFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    void UpdateSynchFlag(const model::TAllinpayLog &log) override;
    std::unique_ptr<model::TAllinpayLogArray> FindUnsynchronized(const std::string &bookCode,
                                                                int branchNum) override;
    std::unique_ptr<model::TAllinpayLogArray> FindByRejCode(const std::string &bookCode,
                                                           int branchNum,
                                                           const std::string &rejCode) override;
    std::unique_ptr<model::TAllinpayLogArray> FindByMemo(const std::string &bookCode,
                                                        int branchNum,
                                                        const std::string &memo) override;

protected:
    void BeforeWrite(model::TAllinpayLog &log, TWriteOp op) override;
};

//! The DAO on the connection for "Firebird", else null.
using CoAllinpayLogDao = TDaoFactory<IAllinpayLogDao, TAllinpayLogFBDao>;

} // namespace localdb
