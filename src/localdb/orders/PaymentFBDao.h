// The tenders of orders: table payment (keyed by payment number, tied to its order by the
// order number) and table temp_payment, the temporary payments recorded while an order is
// still open, each with a snapshot of the order. One object serves both tables.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "localdb/orders/OrdersCommon.h"
#include "model/sales.h"

#include <cstdint>
#include <memory>
#include <string>

namespace localdb {

class IPaymentFBDao
    : public ITableObject<model::TPayment, model::TPaymentArray, TKey<std::string /*PaymentNo*/>>
{
public:
    //! Writes the record's synch flag to its row.
    virtual void UpdateSynchFlag(const model::TPayment &payment) = 0;
    //! The order's payments (the number bound untrimmed). OrderReadStep 31 after the query,
    //! 32 and 33 around each row.
    virtual std::unique_ptr<model::TPaymentArray> FindByOrderNo(const std::string &orderNo) = 0;
    //! The rows of every selected order.
    virtual std::unique_ptr<model::TPaymentArray> FindByOrderNos(const TOrderNoSelection &selection) = 0;
    //! The shift's payments; with `unsynchronisedOnly` those not uploaded yet.
    virtual std::unique_ptr<model::TPaymentArray> FindByShiftTable(const std::string &book,
                                                                   int branchNum,
                                                                   const std::string &bizday,
                                                                   int shiftNum,
                                                                   bool unsynchronisedOnly) = 0;
    //! The stored-value card payments of the card user still to be debited (balance above
    //! 0.0001): of type "Zinnow储值卡" for card user -2, "储值卡" for any other.
    virtual std::unique_ptr<model::TPaymentArray>
    FindCardUnpaid(const std::string &book, int branchNum, int cardUserNum) = 0;
    //! The shift's payments of both card types whose balance is not zero (either sign).
    virtual std::unique_ptr<model::TPaymentArray> FindShiftCardUnpaid(const std::string &book,
                                                                      int branchNum,
                                                                      const std::string &bizday,
                                                                      int shiftNum) = 0;
    //! Every payment of the shift counts as not uploaded again (book and day trimmed).
    virtual void ResetSynchFlagByShift(const model::TShiftTable &shift) = 0;
    //! The client's open sign bills ("签单" with a balance, not uploaded yet).
    virtual std::unique_ptr<model::TPaymentArray>
    FindUnsettledSignBills(const std::string &book, int branchNum, const model::TPosClient &client) = 0;
    //! Per business day of the date range (both days included) with settled orders (state 5
    //! or 7), in day order: a new payment holding the day in ShiftTableBizday and the day's
    //! payment money less manager discount in PaymentMoney. Reads pos_order.
    virtual std::unique_ptr<model::TPaymentArray> SumSaleMoneyByBizday(const std::string &book,
                                                                       int branchNum,
                                                                       core::TDateTime firstDay,
                                                                       core::TDateTime lastDay) = 0;
    //! Inserts a temporary payment, numbered from "TEMP_PAYMENT" when it has no number (never
    //! renumbered), its order snapshot untrimmed, its buyer money as it is.
    virtual model::TPayment &InsertTemp(model::TPayment &payment) = 0;
    virtual void DeleteTempByOrderNo(const std::string &orderNo) = 0;
    virtual std::unique_ptr<model::TPaymentArray> FindTempByOrderNo(const std::string &orderNo) = 0;
    //! Replaces the order snapshot of one temporary payment (both values trimmed).
    virtual void UpdateTempPosOrder(const std::string &paymentNo, const std::string &posOrder) = 0;
    //! Deletes the branch's temporary payments paid before the deadline whose shift is
    //! synchronised, except those of the current and of the kept business day.
    virtual void DeleteSynchronizedTemp(const std::string &book,
                                        int branchNum,
                                        core::TDateTime deadline,
                                        const std::string &currentBizday,
                                        const std::string &keptBizday) = 0;
};

//! Write rules beyond the engine's: a client fid empty after trimming is NULL, any other is
//! bound untrimmed; payment date and latest date NULL when zero, the payment time always
//! written; customer id untrimmed; the UUID cut to 60 GBK bytes (never inside a character).
//! In table payment a buyer money of (nearly) 0 is stored as the payment money (the record
//! keeps its own), the transaction number is written and the order snapshot is not; in
//! temp_payment the other way round. `Insert` numbers a payment without number from
//! "PAYMENT" and renumbers on a clash (orders::InsertNumbered); `Update` hands back the number
//! of rows it changed.
class TPaymentFBDao final : public TTableObjectOf<IPaymentFBDao, TPaymentFBDao>
{
public:
    using Base = TTableObjectOf<IPaymentFBDao, TPaymentFBDao>;
    using Base::Base;

    //! Table payment.
    static const TDaoTable &Table();
    //! Table temp_payment.
    static const TDaoTable &TempTable();

    model::TPayment &Insert(model::TPayment &payment) override;
    std::int64_t Update(model::TPayment &payment) override;

    void UpdateSynchFlag(const model::TPayment &payment) override;
    std::unique_ptr<model::TPaymentArray> FindByOrderNo(const std::string &orderNo) override;
    std::unique_ptr<model::TPaymentArray> FindByOrderNos(const TOrderNoSelection &selection) override;
    std::unique_ptr<model::TPaymentArray> FindByShiftTable(const std::string &book,
                                                           int branchNum,
                                                           const std::string &bizday,
                                                           int shiftNum,
                                                           bool unsynchronisedOnly) override;
    std::unique_ptr<model::TPaymentArray>
    FindCardUnpaid(const std::string &book, int branchNum, int cardUserNum) override;
    std::unique_ptr<model::TPaymentArray> FindShiftCardUnpaid(const std::string &book,
                                                              int branchNum,
                                                              const std::string &bizday,
                                                              int shiftNum) override;
    void ResetSynchFlagByShift(const model::TShiftTable &shift) override;
    std::unique_ptr<model::TPaymentArray> FindUnsettledSignBills(const std::string &book,
                                                                 int branchNum,
                                                                 const model::TPosClient &client) override;
    std::unique_ptr<model::TPaymentArray> SumSaleMoneyByBizday(const std::string &book,
                                                               int branchNum,
                                                               core::TDateTime firstDay,
                                                               core::TDateTime lastDay) override;
    model::TPayment &InsertTemp(model::TPayment &payment) override;
    void DeleteTempByOrderNo(const std::string &orderNo) override;
    std::unique_ptr<model::TPaymentArray> FindTempByOrderNo(const std::string &orderNo) override;
    void UpdateTempPosOrder(const std::string &paymentNo, const std::string &posOrder) override;
    void DeleteSynchronizedTemp(const std::string &book,
                                int branchNum,
                                core::TDateTime deadline,
                                const std::string &currentBizday,
                                const std::string &keptBizday) override;

protected:
    void Complete(model::TPayment &payment) override;
};

using CoPaymentFBDao = TDaoFactory<IPaymentFBDao, TPaymentFBDao>;

} // namespace localdb
