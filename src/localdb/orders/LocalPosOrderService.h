// The local order service: settles a sale on the till's own database. In one transaction a
// settlement stores the order with its lines and kit lines, writes every tender as a payment,
// marks the shifts the order and its payments belong to as carrying business (which refuses a
// closed shift), marks the order completed, drops its temporary payments after an online
// tender and takes the sold quantities off the storehouse's stock. The operations without
// local meaning keep the refusal of the generated base.
#pragma once

#include "localdb/orders/OrderLineRecalc.h"
#include "model/sales.h"
#include "services/posorder.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

class TShopDBPool;
namespace orders {
struct TPosOrderServiceSettings;
}

class TLocalPosOrderService : public services::TLocalPosOrderServiceBase
{
public:
    //! The refusal of an order with more orders in its old shift than this.
    static constexpr int kShiftOrderLimit = 2000;
    //! The branch practice orders are stored under.
    static constexpr int kPracticeBranch = 99;

    //! The pool given, else the process-wide one; the line recalculation anti-settlement
    //! needs (the registered creator hands over the registered one).
    explicit TLocalPosOrderService(TShopDBPool *pool = nullptr,
                                   std::shared_ptr<IOrderLineRecalc> recalc = nullptr);

    static const char *ClassName() { return "TLocalPosOrderService"; }

    //! Settles the order. The caller's order is completed in place (order, line and payment
    //! numbers, times, flags, kit-line prices), also when the settlement fails and nothing of
    //! it is stored; the order returned is a new copy as stored, with its stored payments.
    std::unique_ptr<model::TPosOrder> DoPayment(const model::TPosOrder *APosOrder) override;

    // --- saving orders, payments and coupon lines, each in one transaction ---
    //! Stores the order unpaid (refused once it is settled); the copy has no payments.
    std::unique_ptr<model::TPosOrder> SaveOrUpdate(const model::TPosOrder *APosOrder) override;
    //! Inserts a line numbered 0 as the next of its order, else updates it; the line read back.
    std::unique_ptr<model::TPosOrderDetail>
    SaveOrUpdateDetail(const model::TPosOrderDetail *AOrderDetail) override;
    //! Stores the order unpaid and its payments, neither settling it nor marking a shift.
    std::unique_ptr<model::TPosOrder> SaveOrUpdateAndPayment(const model::TPosOrder *APosOrder) override;
    //! Stores the corrected payment, marks its shift not synchronised, and recomputes its
    //! order's balance and points.
    void UpdatePayment(const model::TPayment *APayment) override;
    //! Replaces the order's temporary payments by the online tenders among these.
    void SaveTempPayment(const model::TPaymentArray *APayments, const std::string &AOrderNos) override;
    std::unique_ptr<model::TPaymentArray> GetTempPayment(const std::string &AOrderNo) override;
    void UpdateTempPayment(const std::string &APaymentNo, const std::string &APosOrderJson) override;
    //! Coupon lines only: checked (state 0) or pending (state 1); other lines are ignored.
    void UpdateCouponDetail(const model::TPosOrderDetail *APosOrderDetail) override;
    void UnUpdateCouponDetail(const model::TPosOrderDetail *APosOrderDetail) override;
    void UpdateAllUnCouponDetail(const std::string &AOrderNo) override;
    //! Voids the coupons issued with the order (code 5, due for upload again); AUsed is not used.
    void DoPosTicket(const model::TPosOrder *APosOrder, bool AUsed) override;

    // --- reads and queries, without a transaction; results belong to the caller ---
    //! The stored order with what only the caller knows copied in; nothing (and an error in the
    //! log) when it is not stored.
    std::unique_ptr<model::TPosOrder> Refresh(const model::TPosOrder *APosOrder) override;
    std::unique_ptr<model::TPaymentArray> RefreshPayments(const model::TPosOrder *APosOrder) override;
    std::unique_ptr<model::TPosOrder> Read(const std::string &OrderNo) override;
    //! In practice mode the practice tenant's orders of branch 99, whatever is passed.
    std::unique_ptr<model::TPosOrderArray> FindUnpaid(const std::string &SystemBookCode,
                                                      std::int32_t BranchNum,
                                                      bool AWithOrderDetail,
                                                      std::int32_t ShiftTableNum,
                                                      const std::string &ShiftTableBizday) override;
    //! The shift's own orders and those paid in it, whole but without items; the flag is not used.
    std::unique_ptr<model::TPosOrderArray> FindByShiftTable(const std::string &SystemBookCode,
                                                            std::int32_t BranchNum,
                                                            const std::string &ShiftTableBizday,
                                                            std::int32_t ShiftTableNum,
                                                            bool AWithOrderDetail) override;
    //! The same orders as part records; the lines carry their items when AWithOrderDetail.
    std::unique_ptr<model::TPosOrderArray>
    FindPartOrderByShiftTable(const std::string &SystemBookCode,
                              std::int32_t BranchNum,
                              const std::string &ShiftTableBizday,
                              std::int32_t ShiftTableNum,
                              bool AWithOrderDetail) override;
    //! The shift's made (unpaid) orders with their lines.
    std::unique_ptr<model::TPosOrderArray> FindInitOrderOfShiftTable(const std::string &SystemBookCode,
                                                                     std::int32_t BranchNum,
                                                                     const std::string &BizDay,
                                                                     std::int32_t ShiftTableNum,
                                                                     bool HasPosItem) override;
    //! The orders of FindByShiftTable as rows alone; in practice mode the practice tenant's.
    std::unique_ptr<model::TPosOrderArray>
    FindByShiftTableNoDetail(const std::string &SystemBookCode,
                             std::int32_t BranchNum,
                             const std::string &ShiftTableBizday,
                             std::int32_t ShiftTableNum) override;
    std::unique_ptr<model::TPosOrderArray>
    FindClientOrderWithPayment(const std::string &SystemBookCode, const std::string &ClientNum) override;
    std::unique_ptr<model::TInvoiceChangeArray>
    FindByInvoiceChangeShiftTable(const std::string &SystemBookCode,
                                  std::int32_t BranchNum,
                                  const std::string &ShiftTableBizday,
                                  std::int32_t ShiftTableNum) override;
    std::unique_ptr<model::TClientItemHistoryArray>
    FindClientItemHistory(const std::string &SystemBookCode,
                          std::int32_t BranchNum,
                          const std::string &ClientFid,
                          std::int32_t ItemNum) override;
    //! One line per open card payment of the card user, joined by a line feed.
    std::string FindCardUnPaid(const std::string &ASystemBookCode,
                               std::int32_t ABranchNum,
                               std::int32_t ACardUserNum) override;
    //! One line per open card payment of the shift, with its card number.
    std::string FindShiftCardUnPaid(const std::string &ASystemBookCode,
                                    std::int32_t ABranchNum,
                                    const std::string &AShiftTableBizday,
                                    std::int32_t AShiftTableNum) override;
    std::unique_ptr<model::TPaymentArray>
    FindShiftUnPaidPayments(const std::string &ASystemBookCode,
                            std::int32_t ABranchNum,
                            const std::string &AShiftTableBizday,
                            std::int32_t AShiftTableNum) override;
    std::unique_ptr<model::TPosOrderArray> FindByExternalNo(const std::string &ASystemBookCode,
                                                            std::int32_t ABranchNum,
                                                            const std::string &AOrderExternalNo) override;
    bool CheckByRefBill(const std::string &ASystemBookCode,
                        std::int32_t ABranchNum,
                        const std::string &ARefBillNo) override;
    bool CheckInitByRefBill(const std::string &ASystemBookCode,
                            std::int32_t ABranchNum,
                            const std::string &ARefBillNo) override;
    std::unique_ptr<model::TPosOrderArray> FindCheckPayOrder(const std::string &ASystemBookCode,
                                                             std::int32_t ABranchNum,
                                                             const std::string &AShiftTableBizday,
                                                             std::int32_t AShiftTableNum) override;
    std::unique_ptr<model::TPosOrderArray> FindCheckPayOrderV2(const std::string &ASystemBookCode,
                                                               std::int32_t ABranchNum,
                                                               const std::string &AShiftTableBizday,
                                                               std::int32_t AShiftTableNum) override;
    std::unique_ptr<model::TPosOrder> ReadTransferNo(const std::string &TransferNo) override;
    std::unique_ptr<model::TPosOrderDetailArray>
    FindCouponCheckPayOrder(const std::string &ASystemBookCode,
                            std::int32_t ABranchNum,
                            const std::string &AShiftTableBizday,
                            std::int32_t AShiftTableNum) override;
    bool CheckShiftTableOrder(const std::string &SystemBookCode,
                              std::int32_t BranchNum,
                              const std::string &BizDay,
                              std::int32_t ShiftTableNum) override;

    // --- business-day document keys, each in one transaction ---
    //! "PRE_POS_ORDER": the number the day's next order will get, not counted; another of the
    //! fixed document kinds: its next number, counted; any other table is refused.
    std::string GenerateBizdayKey(const std::string &ATableName,
                                  const std::string &AFieldName,
                                  const std::string &ASystemBookCode,
                                  std::int32_t ABranchNum,
                                  const std::string &ABizDay) override;
    std::string GetTicketSendDetailBizdayKey(const std::string &ASystemBookCode,
                                             std::int32_t ABranchNum,
                                             const std::string &ABizDay) override;
    void SaveOrUpdateTicketSendDetailBizdayKey(const std::string &ASystemBookCode,
                                               std::int32_t ABranchNum,
                                               const std::string &ABizDay,
                                               const std::string &AKeyVaule) override;

    // --- anti-settlement and voiding, each in one transaction ---
    //! Takes the settled order back: its payments deleted, its prices restored, its stock given
    //! back, stored reversed; the caller's anti-settlement record is completed, stored and
    //! listed once in the order read back.
    std::unique_ptr<model::TPosOrder> AntiPay(const model::TPosOrder *APosOrder,
                                              const model::TInvoiceChange *AInvoiceChange) override;
    //! Cancels an order that was never paid; the copy returned shows its state before.
    std::unique_ptr<model::TPosOrder> DoVoid(const model::TPosOrder *APosOrder) override;
    //! As DoVoid, with the refusal also in the error log.
    std::unique_ptr<model::TPosOrder> DoVoidV2(const model::TPosOrder *APosOrder) override;

private:
    //! One attempt of DoPayment in one transaction whose statements wait at most `lockWaitSeconds`
    //! for a row another connection holds.
    std::unique_ptr<model::TPosOrder> SettleOnce(model::TPosOrder &order,
                                                 const orders::TPosOrderServiceSettings &settings,
                                                 int lockWaitSeconds);
    //! Refuses a shift that is not stored or is closed (practice orders: the practice tenant's
    //! branch 99), before anything starts.
    void CheckShiftOpen(const std::string &book, int branchNum, const std::string &bizday, int shiftNum);
    //! The lines of a reversed order back at their prices from before the promotions.
    void RestoreLinePrices(soci::session &connection, model::TPosOrder &order);
    //! Voids the order unless it carries payments or its state forbids it; the refusal is
    //! raised (and logged when asked) and nothing of the call is stored.
    std::unique_ptr<model::TPosOrder> VoidOrder(model::TPosOrder &order, bool logRefusal);

    //! Stores the order and its lines (no transaction of its own) and hands back a copy of it
    //! with the transient fields reset (and, when paying, without payments). Refuses to store
    //! again, when paying, an order stored as completed and not reversed.
    std::unique_ptr<model::TPosOrder> SaveOrder(soci::session &connection,
                                                model::TPosOrder &order,
                                                bool paying);
    //! Inserts the lines of a new order, numbered 1, 2, 3 ... in array order.
    void InsertOrderLines(soci::session &connection,
                          const std::string &book,
                          model::TPosOrderDetailArray *lines,
                          const std::string &orderNo);
    //! The line's quantity in base units (its amount times the grade's rate) into
    //! OrderDetailOnlineQty.
    void BaseUnitQuantity(soci::session &connection,
                          const std::string &book,
                          model::TPosOrderDetail &line);
    //! Shares a merchandise line's discount over its kit lines by their payment money.
    void ApportionKitLines(model::TPosOrderDetail &line);
    //! Moves the stock of the order's storehouse by its lines (settle: sold quantities go out,
    //! returns come in; otherwise the reverse). Inside a savepoint: an error puts every stock
    //! row back, is logged with the step, and is not raised.
    void UpdateInventoryForOrder(soci::session &connection,
                                 model::TPosOrder &order,
                                 bool settle,
                                 int &step);

    TShopDBPool *m_pool;
    std::shared_ptr<IOrderLineRecalc> m_recalc;
};

//! Registers the local order service with the factories (and withdraws it).
void RegisterLocalOrderServices();
void UnregisterLocalOrderServices();

} // namespace localdb
