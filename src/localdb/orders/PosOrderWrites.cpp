// The order service's smaller writes: an unpaid order saved for suspending and recalling a
// sale, one line, an order with its payments, one corrected payment, the temporary payments
// that guard an online payment in progress, and the coupon lines' check marks. Each write runs
// in one transaction.
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/OrderServiceKit.h"

#include "core/Codec.h"
#include "core/ErrorTexts.h"
#include "core/Gbk.h"
#include "localdb/coupons/TicketSendDetailFBDao.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "localdb/orders/PosOrderFBDao.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "model/ERemoteException.h"
#include "services/LocalServiceTexts.h"

#include <soci/soci.h>

#include <cmath>

namespace localdb {

namespace {

// Every DAO created directly in this file is given this one name, so they all work for the same
// kind of database.
constexpr const char *kWriteDbType = "Firebird";

// A temporary payment keeps the tail of a long bill number, as many bytes as its column holds.
constexpr std::size_t kTempBillNoBytes = 50;

// Payments by points count no points of their own.
bool EarnsPoints(const model::TPayment &payment)
{
    // UpdatePayment uses this to keep such payments out of the order's points; their paid amounts
    // still count towards the balance. The names are compared exactly.
    return payment.PaymentPayBy != "积分消费" && payment.PaymentPayBy != "积分抵扣";
}

} // namespace

// Saves the order without touching its payment list here; SaveOrUpdateAndPayment is the variant
// that stores it. SaveOrder gets the session of the transaction, so its statements commit or roll
// back together.
std::unique_ptr<model::TPosOrder> TLocalPosOrderService::SaveOrUpdate(const model::TPosOrder *APosOrder)
{
    model::TPosOrder &order = orders::CallersRecord(APosOrder);
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    return orders::InOrderTransaction(session, [&] { return SaveOrder(session, order, true); });
}

std::unique_ptr<model::TPosOrderDetail>
TLocalPosOrderService::SaveOrUpdateDetail(const model::TPosOrderDetail *AOrderDetail)
{
    model::TPosOrderDetail &line = orders::CallersRecord(AOrderDetail);
    // Checked before a connection is taken. A number that is empty once TrimControl has run is
    // refused with an exception, because a line is numbered and read back within its order.
    if (core::TrimControl(line.OrderNo).empty())
        throw model::ERemoteException(services::kOrderDetailWithoutOrderNo, "");
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    return orders::InOrderTransaction(session, [&] {
        auto lines = CoPosOrderDetailFBDao::Create(session, kWriteDbType);
        // Set on every save, so a quantity the caller put in this field is overwritten by the
        // line's amount.
        line.OrderDetailOnlineQty = line.OrderDetailAmount;
        // Zero means the line has no number yet; any other number is treated as a stored line and
        // updated.
        if (line.OrderDetailNum == 0)
            lines->Insert(line); // numbered next within its order, the number left in the record
        else
            lines->Update(line);
        // Read back inside the transaction under the number Insert left in the record, so the
        // caller gets the line as stored.
        return lines->Read(line.OrderNo, line.OrderDetailNum);
    });
}

std::unique_ptr<model::TPosOrder>
TLocalPosOrderService::SaveOrUpdateAndPayment(const model::TPosOrder *APosOrder)
{
    model::TPosOrder &order = orders::CallersRecord(APosOrder);
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    return orders::InOrderTransaction(session, [&] {
        // The order is saved first, because a payment refers to its order by a foreign key and the
        // loop below copies the order's number into each payment.
        std::unique_ptr<model::TPosOrder> saved = SaveOrder(session, order, true);
        auto payments = CoPaymentFBDao::Create(session, kWriteDbType);
        if (model::TPaymentArray *list = order.PeekPaymentArray())
            for (int i = 0; i < list->Count(); ++i) {
                model::TPayment &payment = *list->GetItems(i);
                // Replaces whatever number the payment carried, so the whole list ends up under
                // this order.
                payment.OrderNo = order.OrderNo;
                payment.PaymentSynchFlag = false;
                // Applied before the store, so that the written row already carries its result.
                orders::ApplyBuyerMoneyRule(payment);
                orders::StorePayment(*payments, payment);
            }
        return saved;
    });
}

// Stores the corrected payment, then works out the order's balance and points again from all its
// stored payments. The shift's mark, the payment and the order change in one transaction, so a
// failure in a later step does not leave the earlier ones applied alone.
void TLocalPosOrderService::UpdatePayment(const model::TPayment *APayment)
{
    model::TPayment &payment = orders::CallersRecord(APayment);
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    orders::InOrderTransaction(session, [&] {
        CoShiftTableFBDao::Create(session, kWriteDbType)
            ->ClearSynchronized(payment.SystemBookCode, payment.BranchNum, payment.ShiftTableNum,
                                payment.ShiftTableBizday);
        auto payments = CoPaymentFBDao::Create(session, kWriteDbType);
        payment.PaymentSynchFlag = false;
        // a payment whose order is not stored fails on the foreign key here
        orders::StorePayment(*payments, payment);

        auto orderDao = CoPosOrderFBDao::Create(session, kWriteDbType);
        std::unique_ptr<model::TPosOrder> order = orderDao->Read(payment.OrderNo);
        // Leaves the lambda normally, without an error, so the work done above is not undone.
        if (!order)
            return;
        double paid = 0;
        double points = 0;
        // Read after the payment was stored, so the sums include the corrected amounts rather than
        // the old ones.
        const auto stored = payments->FindByOrderNo(order->OrderNo);
        for (int i = 0; i < stored->Count(); ++i) {
            const model::TPayment &p = *stored->GetItems(i);
            paid += p.PaymentPaid;
            if (EarnsPoints(p))
                points += p.PaymentPoint;
        }
        // With 100 to pay, payments of 60 and 30 and a manager discount of 5, the balance is 100 -
        // 90 - 5 = 5.
        order->OrderBalance = order->OrderPaymentMoney - paid - order->OrderMgrDiscountMoney;
        order->OrderSynchFlag = false;
        // A sum within 0.01 of zero leaves the order's points as they were; payments of 5 and -5
        // points, for example, change nothing.
        if (std::fabs(points) > 0.01)
            order->OrderPoint = points;
        orderDao->Update(*order);
    });
}

// Replaces the order's temporary payments as a whole. Deleting first keeps a repeated call from
// piling up rows, and a null list simply clears them.
void TLocalPosOrderService::SaveTempPayment(const model::TPaymentArray *APayments,
                                            const std::string &AOrderNos)
{
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    orders::InOrderTransaction(session, [&] {
        auto payments = CoPaymentFBDao::Create(session, kWriteDbType);
        payments->DeleteTempByOrderNo(AOrderNos);
        if (!APayments)
            return;
        for (int i = 0; i < APayments->Count(); ++i) {
            model::TPayment *payment = APayments->GetItems(i);
            // only an online tender can be left half-done by an interrupted sale
            if (!payment || !core::IsOnlinePaymentType(payment->PaymentPayBy))
                continue;
            // The array is const but its payments are not: the number set here and the shortened
            // bill number below remain in the caller's records.
            payment->OrderNo = AOrderNos;
            payment->PaymentBillNo = core::GbkTail(payment->PaymentBillNo, kTempBillNoBytes, kTempBillNoBytes);
            payments->InsertTemp(*payment);
        }
    });
}

// A single read, so unlike the writes around it this opens no transaction here.
std::unique_ptr<model::TPaymentArray> TLocalPosOrderService::GetTempPayment(const std::string &AOrderNo)
{
    return CoPaymentFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kWriteDbType)->FindTempByOrderNo(AOrderNo);
}

void TLocalPosOrderService::UpdateTempPayment(const std::string &APaymentNo,
                                              const std::string &APosOrderJson)
{
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    orders::InOrderTransaction(session, [&] {
        CoPaymentFBDao::Create(session, kWriteDbType)
            ->UpdateTempPosOrder(APaymentNo, APosOrderJson);
    });
}

// A null line or one of another type is ignored without an error, before a connection is taken, so
// callers may pass any line of a sale.
void TLocalPosOrderService::UpdateCouponDetail(const model::TPosOrderDetail *APosOrderDetail)
{
    if (!APosOrderDetail || APosOrderDetail->OrderDetailType != services::kCouponLineType)
        return;
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    orders::InOrderTransaction(session, [&] {
        CoPosOrderDetailFBDao::Create(session, kWriteDbType)->UpdateCouponChecked(*APosOrderDetail);
    });
}

// The reverse of UpdateCouponDetail, with the same test on the line; the two guards should stay
// alike so that whatever can be checked can also be unchecked.
void TLocalPosOrderService::UnUpdateCouponDetail(const model::TPosOrderDetail *APosOrderDetail)
{
    if (!APosOrderDetail || APosOrderDetail->OrderDetailType != services::kCouponLineType)
        return;
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    orders::InOrderTransaction(session, [&] {
        CoPosOrderDetailFBDao::Create(session, kWriteDbType)
            ->UpdateCouponUnchecked(*APosOrderDetail);
    });
}

// Works from the order number alone, so there is no line type to test here; which lines are marked
// is left to the DAO.
void TLocalPosOrderService::UpdateAllUnCouponDetail(const std::string &AOrderNo)
{
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    orders::InOrderTransaction(session, [&] {
        CoPosOrderDetailFBDao::Create(session, kWriteDbType)->UpdateOrderCouponsChecked(AOrderNo);
    });
}

// Only the order's number is used, passed on as the pre-order number of the tickets to void. The
// unnamed flag has no effect, and a null order is ignored.
void TLocalPosOrderService::DoPosTicket(const model::TPosOrder *APosOrder, bool)
{
    if (!APosOrder)
        return;
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    orders::InOrderTransaction(session, [&] {
        CoTicketSendDetailDao::Create(session, kWriteDbType)->UpdateVoidedByPreOrderNo(APosOrder->OrderNo);
    });
}

} // namespace localdb
