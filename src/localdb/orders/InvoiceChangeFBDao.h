// The anti-settlement records in invoice_change: what a reversed order was, the money, who
// reversed it, when and on which till, in which shift. Keyed by record number and the shift
// (book, branch, shift number, business day); no foreign key, so a record outlives its order.
#pragma once

#include "localdb/TableObject.h"
#include "localdb/orders/OrdersCommon.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace localdb {

class IInvoiceChangeFBDao
    : public ITableObject<model::TInvoiceChange,
                          model::TInvoiceChangeArray,
                          TKey<std::string /*InvoiceChangeNo*/,
                               std::string /*SystemBookCode*/,
                               int /*BranchNum*/,
                               int /*ShiftTableNum*/,
                               std::string /*ShiftTableBizday*/>>
{
public:
    //! Writes the record's synch flag to its row.
    virtual void UpdateSynchFlag(const model::TInvoiceChange &record) = 0;
    //! The order's records (the number bound untrimmed). OrderReadStep 22 after the query, 23
    //! and 24 around each row.
    virtual std::unique_ptr<model::TInvoiceChangeArray> FindByOrderNo(const std::string &orderNo) = 0;
    //! The rows of every selected order.
    virtual std::unique_ptr<model::TInvoiceChangeArray> FindByOrderNos(const TOrderNoSelection &selection) = 0;
    //! The shift's records (values untrimmed); with `unsynchronisedOnly` those not uploaded.
    virtual std::unique_ptr<model::TInvoiceChangeArray> FindByShiftTable(const std::string &book,
                                                                         int branchNum,
                                                                         const std::string &bizday,
                                                                         int shiftNum,
                                                                         bool unsynchronisedOnly) = 0;
    //! Every record of the shift counts as not uploaded again (book and day trimmed).
    virtual void ResetSynchFlagByShift(const model::TShiftTable &shift) = 0;
};

//! The content is a trimmed memo; the date always written. `Insert` numbers a record without
//! number from "INVOICE_CHANGE" and renumbers on a clash (orders::InsertNumbered).
class TInvoiceChangeFBDao final : public TTableObjectOf<IInvoiceChangeFBDao, TInvoiceChangeFBDao>
{
public:
    using Base = TTableObjectOf<IInvoiceChangeFBDao, TInvoiceChangeFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    model::TInvoiceChange &Insert(model::TInvoiceChange &record) override;
    void UpdateSynchFlag(const model::TInvoiceChange &record) override;
    std::unique_ptr<model::TInvoiceChangeArray> FindByOrderNo(const std::string &orderNo) override;
    std::unique_ptr<model::TInvoiceChangeArray> FindByOrderNos(const TOrderNoSelection &selection) override;
    std::unique_ptr<model::TInvoiceChangeArray> FindByShiftTable(const std::string &book,
                                                                 int branchNum,
                                                                 const std::string &bizday,
                                                                 int shiftNum,
                                                                 bool unsynchronisedOnly) override;
    void ResetSynchFlagByShift(const model::TShiftTable &shift) override;

protected:
    void Complete(model::TInvoiceChange &record) override;
};

using CoInvoiceChangeFBDao = TDaoFactory<IInvoiceChangeFBDao, TInvoiceChangeFBDao>;

} // namespace localdb
