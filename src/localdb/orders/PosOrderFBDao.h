// The data-access object of pos_order: one row per sale order, keyed by its order number. An
// order read whole carries its lines (with items and kit lines), its anti-settlement records,
// its payments and, when it is stored, its client; the order's own queries answer the shift
// close, the client history and the refund checks.
#pragma once

#include "localdb/TableObject.h"
#include "localdb/orders/OrdersCommon.h"
#include "model/sales.h"

#include <cstdint>
#include <memory>
#include <string>

namespace localdb {

//! Write rules: texts trimmed except the source, user group, card phone, external number, card
//! open id, Alipay number, pay number, Alipay user, open id, customer id, transaction number and
//! customer level name (bound as they are; Update also binds the payee as it is); an empty
//! client or layaway number is NULL; a zero change time is NULL; an empty external number is
//! generated (by Insert and by Update) and an empty order number drawn from the day's order
//! counter by Insert, both left in the record. A taken order number is drawn again, six times
//! at most.
//! Reads: texts trimmed; a NULL cancle_no_policy reads false, a NULL customer_level 0.
class IPosOrderFBDao
    : public ITableObject<model::TPosOrder, model::TPosOrderArray, TKey<std::string /*OrderNo*/>>
{
public:
    //! As Read, each line's item read from pos_item instead of the cached list.
    virtual std::unique_ptr<model::TPosOrder> ReadUncached(const std::string &orderNo) = 0;
    //! Number, state and the brief lines (five fields each) only; null when not stored.
    virtual std::unique_ptr<model::TPosOrder> ReadState(const std::string &orderNo) = 0;
    //! Sets only order_synch_flag of the order's row.
    virtual void UpdateSynchFlag(const model::TPosOrder &order) = 0;

    //! The made (unpaid, state 1) orders of the branch held in the given shift of the given
    //! business day (of every shift when no shift is given: number 0 or no day), lowest number
    //! first; whole orders when withDetails, else the rows alone. An order held in another shift
    //! is that shift's: recalled here it would be paid into figures already closed.
    virtual std::unique_ptr<model::TPosOrderArray> FindUnpaid(const std::string &book,
                                                              int branchNum,
                                                              bool withDetails,
                                                              int shiftTableNum,
                                                              const std::string &bizday) = 0;
    //! The prices at which the client bought the item in settled orders (5 or 7), by order time.
    virtual std::unique_ptr<model::TClientItemHistoryArray>
    FindClientItemHistory(const std::string &book,
                          int branchNum,
                          const std::string &clientFid,
                          int itemNum) = 0;
    //! The client's orders of the book, whole, by number.
    virtual std::unique_ptr<model::TPosOrderArray> FindByClient(const std::string &book,
                                                                const std::string &clientFid) = 0;
    //! The earliest operate time of the branch's settled orders (5 or 7); zero when none.
    virtual core::TDateTime FindFirstSettledOperateTime(const std::string &book, int branchNum) = 0;
    //! Deletes the branch's orders operated before the deadline, of another business day than
    //! keptBizday, whose shift row is uploaded; only an order that itself reached the server
    //! (order_synch_flag set) and none of whose payments and reversal records is still unsent.
    //! Lines, kit lines, payments and client orders go by the schema's cascades, the reversal
    //! records by a statement of their own.
    virtual void DeleteSynchronized(const std::string &book,
                                    int branchNum,
                                    core::TDateTime deadline,
                                    const std::string &keptBizday) = 0;
    //! The shift holds a settled order (state 5).
    virtual bool ExistsSettledByShiftTable(const std::string &book,
                                           int branchNum,
                                           const std::string &bizday,
                                           int shiftTableNum) = 0;
    //! The shift's orders of every state.
    virtual int CountByShiftTable(const std::string &book,
                                  int branchNum,
                                  const std::string &bizday,
                                  int shiftTableNum) = 0;
    //! The branch's orders whose external number is the upper-cased argument, whole, by number.
    virtual std::unique_ptr<model::TPosOrderArray> FindByExternalNo(const std::string &book,
                                                                    int branchNum,
                                                                    const std::string &externalNo) = 0;
    //! A settled (5) order of the branch refers to the bill.
    virtual bool ExistsSettledByRefBill(const std::string &book,
                                        int branchNum,
                                        const std::string &refBillNo) = 0;
    //! A made (1) order of the branch refers to the bill.
    virtual bool ExistsMadeByRefBill(const std::string &book,
                                     int branchNum,
                                     const std::string &refBillNo) = 0;
    //! The shift's unpaid or voided orders (1 or 17) that hold temporary payments, whole.
    virtual std::unique_ptr<model::TPosOrderArray>
    FindUnpaidWithTempPaymentByShiftTable(const std::string &book,
                                          int branchNum,
                                          const std::string &bizday,
                                          int shiftTableNum) = 0;
    //! The shift's unpaid or voided orders (1 or 17), whole.
    virtual std::unique_ptr<model::TPosOrderArray> FindUnpaidByShiftTable(const std::string &book,
                                                                          int branchNum,
                                                                          const std::string &bizday,
                                                                          int shiftTableNum) = 0;

    //! The whole order of the first row with that transaction number; null when none.
    virtual std::unique_ptr<model::TPosOrder> ReadByTransactionNo(const std::string &transactionNo) = 0;

    // --- a shift's orders at once: one statement per chunk of numbers for the numbers, lines
    // (kit lines inside), anti-settlement records, payments and orders, joined in memory ---
    //! The shift's own orders and the orders paid in it, by number, each with its lines (no
    //! items), anti-settlement records and payments (none for voided or anti-settled orders).
    //! With unsynchronisedOnly: the orders whose own or whose payments' flag is not set.
    virtual std::unique_ptr<model::TPosOrderArray> FindByShiftTable(const std::string &book,
                                                                    int branchNum,
                                                                    const std::string &bizday,
                                                                    int shiftTableNum,
                                                                    bool unsynchronisedOnly) = 0;
    //! The same orders, each row as its part record (number, state, the money the totals read),
    //! the lines with their items when withItems.
    virtual std::unique_ptr<model::TPosOrderArray> FindPartByShiftTable(const std::string &book,
                                                                        int branchNum,
                                                                        const std::string &bizday,
                                                                        int shiftTableNum,
                                                                        bool withItems) = 0;
    //! Whole orders of the numbers the shift's payments carry, by number.
    virtual std::unique_ptr<model::TPosOrderArray> FindByPaymentShiftTable(const std::string &book,
                                                                           int branchNum,
                                                                           const std::string &bizday,
                                                                           int shiftTableNum) = 0;
    //! The shift's own orders of exactly that state code, with their lines only.
    virtual std::unique_ptr<model::TPosOrderArray>
    FindByShiftTableAndState(const std::string &book,
                             int branchNum,
                             const std::string &bizday,
                             int shiftTableNum,
                             const model::TState &state,
                             bool withItems) = 0;
    //! Settled and anti-settled orders (5, 9) of the shift count as not uploaded again.
    virtual void ResetSynchFlagByShift(const model::TShiftTable &shift) = 0;
    //! The orders of FindByShiftTable as rows alone.
    virtual std::unique_ptr<model::TPosOrderArray> FindByShiftTableNoDetail(const std::string &book,
                                                                            int branchNum,
                                                                            const std::string &bizday,
                                                                            int shiftTableNum) = 0;
};

//! Reads set OrderReadStep: 1 before the query of Read, ReadUncached and ReadState and 2 after
//! it; 51 and 52 while a row is mapped; 3, 10, 20, 30, 40, 41, 45 and 46 along the assembly of a
//! whole order (ReadState: 3, 10, 46).
class TPosOrderFBDao final : public TTableObjectOf<IPosOrderFBDao, TPosOrderFBDao>
{
public:
    using Base = TTableObjectOf<IPosOrderFBDao, TPosOrderFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    model::TPosOrder &Insert(model::TPosOrder &order) override;
    std::unique_ptr<model::TPosOrderArray> FindAll() override;
    std::unique_ptr<model::TPosOrder> ReadUncached(const std::string &orderNo) override;
    std::unique_ptr<model::TPosOrder> ReadState(const std::string &orderNo) override;
    void UpdateSynchFlag(const model::TPosOrder &order) override;

    std::unique_ptr<model::TPosOrderArray> FindUnpaid(const std::string &book,
                                                      int branchNum,
                                                      bool withDetails,
                                                      int shiftTableNum,
                                                      const std::string &bizday) override;
    std::unique_ptr<model::TClientItemHistoryArray> FindClientItemHistory(const std::string &book,
                                                                          int branchNum,
                                                                          const std::string &clientFid,
                                                                          int itemNum) override;
    std::unique_ptr<model::TPosOrderArray> FindByClient(const std::string &book,
                                                        const std::string &clientFid) override;
    core::TDateTime FindFirstSettledOperateTime(const std::string &book, int branchNum) override;
    void DeleteSynchronized(const std::string &book,
                            int branchNum,
                            core::TDateTime deadline,
                            const std::string &keptBizday) override;
    bool ExistsSettledByShiftTable(const std::string &book,
                                   int branchNum,
                                   const std::string &bizday,
                                   int shiftTableNum) override;
    int CountByShiftTable(const std::string &book,
                          int branchNum,
                          const std::string &bizday,
                          int shiftTableNum) override;
    std::unique_ptr<model::TPosOrderArray> FindByExternalNo(const std::string &book,
                                                            int branchNum,
                                                            const std::string &externalNo) override;
    bool ExistsSettledByRefBill(const std::string &book,
                                int branchNum,
                                const std::string &refBillNo) override;
    bool ExistsMadeByRefBill(const std::string &book,
                             int branchNum,
                             const std::string &refBillNo) override;
    std::unique_ptr<model::TPosOrderArray>
    FindUnpaidWithTempPaymentByShiftTable(const std::string &book,
                                          int branchNum,
                                          const std::string &bizday,
                                          int shiftTableNum) override;
    std::unique_ptr<model::TPosOrderArray> FindUnpaidByShiftTable(const std::string &book,
                                                                  int branchNum,
                                                                  const std::string &bizday,
                                                                  int shiftTableNum) override;
    std::unique_ptr<model::TPosOrder> ReadByTransactionNo(const std::string &transactionNo) override;

    std::unique_ptr<model::TPosOrderArray> FindByShiftTable(const std::string &book,
                                                            int branchNum,
                                                            const std::string &bizday,
                                                            int shiftTableNum,
                                                            bool unsynchronisedOnly) override;
    std::unique_ptr<model::TPosOrderArray> FindPartByShiftTable(const std::string &book,
                                                                int branchNum,
                                                                const std::string &bizday,
                                                                int shiftTableNum,
                                                                bool withItems) override;
    std::unique_ptr<model::TPosOrderArray> FindByPaymentShiftTable(const std::string &book,
                                                                   int branchNum,
                                                                   const std::string &bizday,
                                                                   int shiftTableNum) override;
    std::unique_ptr<model::TPosOrderArray> FindByShiftTableAndState(const std::string &book,
                                                                    int branchNum,
                                                                    const std::string &bizday,
                                                                    int shiftTableNum,
                                                                    const model::TState &state,
                                                                    bool withItems) override;
    void ResetSynchFlagByShift(const model::TShiftTable &shift) override;
    std::unique_ptr<model::TPosOrderArray> FindByShiftTableNoDetail(const std::string &book,
                                                                    int branchNum,
                                                                    const std::string &bizday,
                                                                    int shiftTableNum) override;

protected:
    std::unique_ptr<model::TPosOrder> ReadKey(const std::vector<TSqlValue> &key) override;
    void BeforeWrite(model::TPosOrder &order, TWriteOp op) override;
    void Complete(model::TPosOrder &order) override;

private:
    //! How a whole order's lines are read.
    enum class TLines { Cached, Uncached };
    //! Lines, anti-settlement records, payments and client into an order read as a row.
    void Assemble(model::TPosOrder &order, TLines lines);
    //! The row of the key assembled whole; null when not stored.
    std::unique_ptr<model::TPosOrder> ReadWhole(const std::vector<TSqlValue> &key, TLines lines);
    void AttachLines(model::TPosOrder &order, bool cachedItems);
    void AttachBriefLines(model::TPosOrder &order);
    void AttachInvoiceChanges(model::TPosOrder &order);
    void AttachPayments(model::TPosOrder &order);
    //! Rows of a condition on pos_order, each assembled when whole.
    std::unique_ptr<model::TPosOrderArray> FindOrders(const std::string &where,
                                                      const std::vector<TSqlParam> &params,
                                                      bool whole);
    bool CountAbove0(const std::string &where, const std::vector<TSqlParam> &params);

    //! How a batch read maps its order rows and what it attaches.
    struct TBatchRead;
    //! The shift's own order numbers, then those of the payments booked to it, each once.
    std::vector<std::string> ShiftOrderNos(const std::string &book,
                                           int branchNum,
                                           const std::string &bizday,
                                           int shiftTableNum,
                                           bool unsynchronisedOnly);
    std::unique_ptr<model::TPosOrderArray> ReadBatch(const std::string &book,
                                                     const TOrderNoSelection &selection,
                                                     const TBatchRead &how);
};

using CoPosOrderFBDao = TDaoFactory<IPosOrderFBDao, TPosOrderFBDao>;

} // namespace localdb
