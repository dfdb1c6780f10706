/*
 * Stores and reads the invoice_change records through one column map, which the insert and the
 * finders share. Inserts go through the common numbering helper, while the synch flag is changed
 * by statements of its own, for one record or for a whole shift. The finders select by order
 * number, by a set of orders or by shift, and pass their rows to Rows to become records.
 * FindByOrderNo and Complete also move the shared OrderReadStep marker forward.
 */
#include "localdb/orders/InvoiceChangeFBDao.h"

#include "localdb/orders/OrdersCommon.h"

namespace localdb {

using K = TParamKind;

using orders::OrderReadStep;

const TDaoTable &TInvoiceChangeFBDao::Table()
{
    // Built once, on the first call. The order number is not part of the key, so one order can
    // have several records.
    static const TDaoTable table(
        "invoice_change",
        model::TInvoiceChange::kClassInfo,
        {
            {"invoice_change_no", "InvoiceChangeNo", K::String, col::Key},
            {"order_no", "OrderNo", K::String},
            {"system_book_code", "SystemBookCode", K::String, col::Key},
            {"branch_num", "BranchNum", K::Integer, col::Key},
            {"shift_table_num", "ShiftTableNum", K::Integer, col::Key},
            {"shift_table_bizday", "ShiftTableBizday", K::String, col::Key},
            {"invoice_change_content", "InvoiceChangeContent", K::Memo},
            {"invoice_change_date", "InvoiceChangeDate", K::DateTime},
            {"invoice_change_auditor", "InvoiceChangeAuditor", K::String},
            {"invoice_change_machine", "InvoiceChangeMachine", K::String},
            {"invoice_change_synch_flag", "InvoiceChangeSynchFlag", K::Boolean},
            {"invoice_change_money", "InvoiceChangeMoney", K::Bcd},
        });
    return table;
}

model::TInvoiceChange &TInvoiceChangeFBDao::Insert(model::TInvoiceChange &record)
{
    // The lambda holds the record by reference, so each attempt saves the number the record has at
    // that moment, including one given after a clash. The shift number belongs to the row's key
    // but is not passed to the numbering.
    orders::InsertNumbered(Connection(),
                           record.InvoiceChangeNo,
                           {"INVOICE_CHANGE",
                            "PK_INVOICE_CHANGE",
                            record.SystemBookCode,
                            record.BranchNum,
                            record.ShiftTableBizday},
                           [&] { Table().Save(Connection(), record); });
    // This is the caller's own object, which now carries the number it was stored under.
    return record;
}

void TInvoiceChangeFBDao::UpdateSynchFlag(const model::TInvoiceChange &record)
{
    // The condition names all five key columns: the record number alone does not identify a row,
    // and leaving one out could flag records of another shift or branch.
    RunWrite(Connection(),
             "UPDATE invoice_change SET   invoice_change_synch_flag = :invoice_change_synch_flag "
             "WHERE invoice_change_no = :invoice_change_no AND system_book_code = :system_book_code "
             "AND branch_num = :branch_num AND shift_table_num = :shift_table_num AND "
             "shift_table_bizday = :shift_table_bizday",
             {orders::FlagParam("invoice_change_synch_flag", record.InvoiceChangeSynchFlag),
              TextParam("invoice_change_no", record.InvoiceChangeNo),
              TextParam("system_book_code", record.SystemBookCode),
              IntegerParam("branch_num", record.BranchNum),
              IntegerParam("shift_table_num", record.ShiftTableNum),
              TextParam("shift_table_bizday", record.ShiftTableBizday)});
}

void TInvoiceChangeFBDao::ResetSynchFlagByShift(const model::TShiftTable &shift)
{
    orders::ResetShiftSynchFlag(Connection(), "invoice_change", "invoice_change_synch_flag", shift);
}

void TInvoiceChangeFBDao::Complete(model::TInvoiceChange &)
{
    // the engine has built the record from its row
    OrderReadStep() = 23;
    // The record itself is not touched. The marker stays at 24 after a finished row, whereas a
    // FindByOrderNo without rows leaves it at 22.
    OrderReadStep() = 24;
}

std::unique_ptr<model::TInvoiceChangeArray>
TInvoiceChangeFBDao::FindByOrderNo(const std::string &orderNo)
{
    // The rows are kept in a local so that the marker can be set between the query and their
    // conversion; false binds the order number untrimmed.
    TRecordList rows = Table().FindWhere(
        Connection(), "ORDER_NO = :ORDER_NO", {TextParam("ORDER_NO", orderNo, false)});
    OrderReadStep() = 22;
    return Rows(std::move(rows));
}

std::unique_ptr<model::TInvoiceChangeArray>
TInvoiceChangeFBDao::FindByOrderNos(const TOrderNoSelection &selection)
{
    return Rows(FindByOrderNoChunks(Table(), Connection(), selection));
}

std::unique_ptr<model::TInvoiceChangeArray>
TInvoiceChangeFBDao::FindByShiftTable(const std::string &book,
                                      int branchNum,
                                      const std::string &bizday,
                                      int shiftNum,
                                      bool unsynchronisedOnly)
{
    // The condition and its parameters are built as a pair and must be passed on together.
    const orders::TShiftRows rows = orders::ShiftRows(
        book, branchNum, bizday, shiftNum, "invoice_change_synch_flag", unsynchronisedOnly);
    return Rows(Table().FindWhere(Connection(), rows.Where, rows.Params));
}

} // namespace localdb
