// The order service's reads and queries, which open no transaction, and its business-day
// document keys, each drawn in one transaction.
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/OrderServiceKit.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/LocalService.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/orders/InvoiceChangeFBDao.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "localdb/orders/PosOrderFBDao.h"
#include "model/StateOps.h"
#include "services/LocalServiceTexts.h"
#include "services/ro/ROErrors.h"

#include <soci/soci.h>

namespace localdb {

namespace {

// Handed to each DAO factory call below, so that they all ask for the same kind of database.
constexpr const char *kDbType = "Firebird";

// The key item of the coupon numbers a till keeps per business day.
constexpr const char *kTicketSendDetailKey = "TICKET_SEND_DETAIL";

// Lines of the open card payments, joined by a line feed.
template <typename Line>
std::string CardLines(const model::TPaymentArray &payments, Line &&line)
{
    std::string text;
    for (int i = 0; i < payments.Count(); ++i) {
        // The separator goes in front of a line once there is text before it, so the result
        // neither starts nor ends with one. Two payments giving A and B become A, line feed, B; no
        // payments give an empty string.
        if (!text.empty())
            text += '\n';
        text += line(*payments.GetItems(i));
    }
    return text;
}

} // namespace

// Reads the order anew by its number and returns a separate object; the caller's record is not
// changed. Apart from the values copied over below, whatever the caller altered without saving is
// absent from the result. AntiPay ends with this call to return the order as it stands after the
// reversal.
std::unique_ptr<model::TPosOrder> TLocalPosOrderService::Refresh(const model::TPosOrder *APosOrder)
{
    const model::TPosOrder &given = orders::CallersRecord(APosOrder);
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    std::unique_ptr<model::TPosOrder> order =
        CoPosOrderFBDao::Create(session, kDbType)->Read(given.OrderNo);
    if (!order) {
        // A missing order is logged and answered with null, not with an exception, so a caller has
        // to test the result before using it.
        core::LogError(core::Format("数据库单据[%s]为空!", given.OrderNo));
        return nullptr;
    }
    // what the caller worked out for the order and the database does not keep
    order->EnableCardChange = given.EnableCardChange;
    // These assignments come after the read because they replace what the DAO put in the new
    // object. A further value that lives only in memory has to be added here, or it is lost on
    // each refresh.
    order->CardUserChangeEnabled = given.CardUserChangeEnabled;
    order->FirstConsumeTime = given.FirstConsumeTime;
    order->OrderStep = given.OrderStep;
    return order;
}

std::unique_ptr<model::TPaymentArray>
TLocalPosOrderService::RefreshPayments(const model::TPosOrder *APosOrder)
{
    const model::TPosOrder &given = orders::CallersRecord(APosOrder);
    // The payments come from the payment table and not from the list the given order carries, so
    // payments the caller added only in memory do not appear.
    return CoPaymentFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)->FindByOrderNo(given.OrderNo);
}

std::unique_ptr<model::TPosOrder> TLocalPosOrderService::Read(const std::string &OrderNo)
{
    // An unknown number gives null here as well, but without the log entry Refresh writes, and
    // nothing is carried over from an object the caller already holds.
    return CoPosOrderFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)->Read(OrderNo);
}

std::unique_ptr<model::TPosOrderArray>
TLocalPosOrderService::FindUnpaid(const std::string &SystemBookCode,
                                  std::int32_t BranchNum,
                                  bool AWithOrderDetail,
                                  std::int32_t ShiftTableNum,
                                  const std::string &ShiftTableBizday)
{
    // The query filters by the book and branch that StoredTenant returns, not by the arguments
    // themselves. CheckShiftOpen and AntiPay convert their pair in the same way, while many of the
    // queries below pass the caller's values on unchanged.
    const orders::TOrderTenant tenant = orders::StoredTenant(SystemBookCode, BranchNum);
    return CoPosOrderFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
        ->FindUnpaid(tenant.Book, tenant.Branch, AWithOrderDetail, ShiftTableNum, ShiftTableBizday);
}

std::unique_ptr<model::TPosOrderArray>
TLocalPosOrderService::FindByShiftTable(const std::string &SystemBookCode,
                                        std::int32_t BranchNum,
                                        const std::string &ShiftTableBizday,
                                        std::int32_t ShiftTableNum,
                                        bool)
{
    return CoPosOrderFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
        ->FindByShiftTable(SystemBookCode, BranchNum, ShiftTableBizday, ShiftTableNum, false);
}

std::unique_ptr<model::TPosOrderArray>
TLocalPosOrderService::FindPartOrderByShiftTable(const std::string &SystemBookCode,
                                                 std::int32_t BranchNum,
                                                 const std::string &ShiftTableBizday,
                                                 std::int32_t ShiftTableNum,
                                                 bool AWithOrderDetail)
{
    return CoPosOrderFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
        ->FindPartByShiftTable(SystemBookCode, BranchNum, ShiftTableBizday, ShiftTableNum,
                               AWithOrderDetail);
}

// The orders looked for here are those in the state PosOrderStateMade, which is also one of the
// two states from which VoidOrder lets an order be cancelled.
std::unique_ptr<model::TPosOrderArray>
TLocalPosOrderService::FindInitOrderOfShiftTable(const std::string &SystemBookCode,
                                                 std::int32_t BranchNum,
                                                 const std::string &BizDay,
                                                 std::int32_t ShiftTableNum,
                                                 bool HasPosItem)
{
    return CoPosOrderFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
        ->FindByShiftTableAndState(SystemBookCode, BranchNum, BizDay, ShiftTableNum,
                                   model::PosOrderStateMade(), HasPosItem);
}

std::unique_ptr<model::TPosOrderArray>
TLocalPosOrderService::FindByShiftTableNoDetail(const std::string &SystemBookCode,
                                                std::int32_t BranchNum,
                                                const std::string &ShiftTableBizday,
                                                std::int32_t ShiftTableNum)
{
    // Book and branch are converted as in FindUnpaid; the business day and shift number go to the
    // query as given.
    const orders::TOrderTenant tenant = orders::StoredTenant(SystemBookCode, BranchNum);
    return CoPosOrderFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
        ->FindByShiftTableNoDetail(tenant.Book, tenant.Branch, ShiftTableBizday, ShiftTableNum);
}

// No branch is passed, so the search cannot be narrowed to one: a caller that wants a single
// branch has to filter the result.
std::unique_ptr<model::TPosOrderArray>
TLocalPosOrderService::FindClientOrderWithPayment(const std::string &SystemBookCode,
                                                  const std::string &ClientNum)
{
    return CoPosOrderFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
        ->FindByClient(SystemBookCode, ClientNum);
}

// Returns anti-settlement records, the kind AntiPay inserts, and not the orders they belong to.
std::unique_ptr<model::TInvoiceChangeArray>
TLocalPosOrderService::FindByInvoiceChangeShiftTable(const std::string &SystemBookCode,
                                                     std::int32_t BranchNum,
                                                     const std::string &ShiftTableBizday,
                                                     std::int32_t ShiftTableNum)
{
    return CoInvoiceChangeFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
        ->FindByShiftTable(SystemBookCode, BranchNum, ShiftTableBizday, ShiftTableNum, false);
}

// The client is identified by its fid here, whereas FindClientOrderWithPayment takes a client
// number; both are strings, so the compiler does not notice when one is passed for the other.
std::unique_ptr<model::TClientItemHistoryArray>
TLocalPosOrderService::FindClientItemHistory(const std::string &SystemBookCode,
                                             std::int32_t BranchNum,
                                             const std::string &ClientFid,
                                             std::int32_t ItemNum)
{
    return CoPosOrderFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
        ->FindClientItemHistory(SystemBookCode, BranchNum, ClientFid, ItemNum);
}

// The result is ready-made text with one line per open card payment of the card user. An empty
// string means that none was found, so a caller can test for that without parsing.
std::string TLocalPosOrderService::FindCardUnPaid(const std::string &ASystemBookCode,
                                                  std::int32_t ABranchNum,
                                                  std::int32_t ACardUserNum)
{
    const auto payments = CoPaymentFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
                              ->FindCardUnpaid(ASystemBookCode, ABranchNum, ACardUserNum);
    return CardLines(*payments, [](const model::TPayment &p) {
        // The arguments have to stay in the order of the placeholders in the format text, which is
        // kept with the other service texts: order number first, then the open balance.
        return core::Format(services::kCardUnPaidLineFormat, p.OrderNo, p.PaymentBalance);
    });
}

// Works like FindCardUnPaid but is limited to one shift instead of one card user, and each line
// also names the payment's bill number, between the order number and the balance.
std::string TLocalPosOrderService::FindShiftCardUnPaid(const std::string &ASystemBookCode,
                                                       std::int32_t ABranchNum,
                                                       const std::string &AShiftTableBizday,
                                                       std::int32_t AShiftTableNum)
{
    const auto payments =
        CoPaymentFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
            ->FindShiftCardUnpaid(ASystemBookCode, ABranchNum, AShiftTableBizday, AShiftTableNum);
    return CardLines(*payments, [](const model::TPayment &p) {
        return core::Format(services::kShiftCardUnPaidLineFormat, p.OrderNo, p.PaymentBillNo,
                            p.PaymentBalance);
    });
}

std::unique_ptr<model::TPaymentArray>
TLocalPosOrderService::FindShiftUnPaidPayments(const std::string &ASystemBookCode,
                                               std::int32_t ABranchNum,
                                               const std::string &AShiftTableBizday,
                                               std::int32_t AShiftTableNum)
{
    // The same query as in FindShiftCardUnPaid, returned as records instead of text. A change to
    // that DAO method therefore affects both the list and the message built from it.
    return CoPaymentFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
        ->FindShiftCardUnpaid(ASystemBookCode, ABranchNum, AShiftTableBizday, AShiftTableNum);
}

// The result is an array because one external number may match several orders; a caller expecting
// a single order has to look at the count.
std::unique_ptr<model::TPosOrderArray>
TLocalPosOrderService::FindByExternalNo(const std::string &ASystemBookCode,
                                        std::int32_t ABranchNum,
                                        const std::string &AOrderExternalNo)
{
    return CoPosOrderFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
        ->FindByExternalNo(ASystemBookCode, ABranchNum, AOrderExternalNo);
}

// Answers only for settled orders. CheckInitByRefBill puts the same question for orders that are
// made, so a caller interested in both states has to ask both.
bool TLocalPosOrderService::CheckByRefBill(const std::string &ASystemBookCode,
                                           std::int32_t ABranchNum,
                                           const std::string &ARefBillNo)
{
    return CoPosOrderFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
        ->ExistsSettledByRefBill(ASystemBookCode, ABranchNum, ARefBillNo);
}

bool TLocalPosOrderService::CheckInitByRefBill(const std::string &ASystemBookCode,
                                               std::int32_t ABranchNum,
                                               const std::string &ARefBillNo)
{
    // Only whether such an order exists comes back; its number has to be found by another query.
    return CoPosOrderFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
        ->ExistsMadeByRefBill(ASystemBookCode, ABranchNum, ARefBillNo);
}

std::unique_ptr<model::TPosOrderArray>
TLocalPosOrderService::FindCheckPayOrder(const std::string &ASystemBookCode,
                                         std::int32_t ABranchNum,
                                         const std::string &AShiftTableBizday,
                                         std::int32_t AShiftTableNum)
{
    // Asks for the shift's unpaid orders that have a temporary payment.
    return CoPosOrderFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
        ->FindUnpaidWithTempPaymentByShiftTable(ASystemBookCode, ABranchNum, AShiftTableBizday,
                                                AShiftTableNum);
}

// Not a drop-in replacement for FindCheckPayOrder: it calls the DAO's plain query for the shift's
// unpaid orders, without the condition on temporary payments, so its result can hold orders the
// other leaves out.
std::unique_ptr<model::TPosOrderArray>
TLocalPosOrderService::FindCheckPayOrderV2(const std::string &ASystemBookCode,
                                           std::int32_t ABranchNum,
                                           const std::string &AShiftTableBizday,
                                           std::int32_t AShiftTableNum)
{
    return CoPosOrderFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
        ->FindUnpaidByShiftTable(ASystemBookCode, ABranchNum, AShiftTableBizday, AShiftTableNum);
}

std::unique_ptr<model::TPosOrder> TLocalPosOrderService::ReadTransferNo(const std::string &TransferNo)
{
    // What the service calls a transfer number is matched against the order's transaction number.
    // One order comes back, not a list.
    return CoPosOrderFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)->ReadByTransactionNo(TransferNo);
}

// Returns order lines, not orders: the shift's coupon lines that are still unchecked. A caller
// that needs the order itself has to read it through the line's OrderNo.
std::unique_ptr<model::TPosOrderDetailArray>
TLocalPosOrderService::FindCouponCheckPayOrder(const std::string &ASystemBookCode,
                                               std::int32_t ABranchNum,
                                               const std::string &AShiftTableBizday,
                                               std::int32_t AShiftTableNum)
{
    return CoPosOrderDetailFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
        ->FindUncheckedCouponLines(ASystemBookCode, ABranchNum, AShiftTableBizday, AShiftTableNum);
}

// True means that the shift has at least one settled order. It says nothing about whether the
// shift is open, which is what CheckShiftOpen tests.
bool TLocalPosOrderService::CheckShiftTableOrder(const std::string &SystemBookCode,
                                                 std::int32_t BranchNum,
                                                 const std::string &BizDay,
                                                 std::int32_t ShiftTableNum)
{
    return CoPosOrderFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kDbType)
        ->ExistsSettledByShiftTable(SystemBookCode, BranchNum, BizDay, ShiftTableNum);
}

// --- document keys -----------------------------------------------------------------------------

std::string TLocalPosOrderService::GenerateBizdayKey(const std::string &ATableName,
                                                     const std::string &AFieldName,
                                                     const std::string &ASystemBookCode,
                                                     std::int32_t ABranchNum,
                                                     const std::string &ABizDay)
{
    // the table name becomes a counter's key item: only the document kinds the till numbers
    if (!services::IsBizdayKeyColumn(ATableName, AFieldName))
        services::RaiseNotImplemented(ClassName());
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    // The counter is read or advanced on the session that carries the transaction, so both belong
    // to the same unit of work. The two return statements must keep the same type, because the
    // lambda's return type is deduced from them.
    return orders::InOrderTransaction(session, [&] {
        // the number the next order of the day will get, not counted
        if (ATableName == "PRE_POS_ORDER")
            return TPKFBGenerator::PeekBizdayNo(session, "POS_ORDER", ASystemBookCode, ABranchNum,
                                                ABizDay);
        // This call uses a number up, unlike the peek above. If the next order number of the day
        // is the 8th, PRE_POS_ORDER shows the 8th however often it is asked, POS_ORDER then takes
        // the 8th, and only after that does the peek show the 9th. A peeked number is therefore a
        // preview and reserves nothing.
        return TPKFBGenerator::NextBizdayNo(session, ATableName, ASystemBookCode, ABranchNum,
                                            ABizDay);
    });
}

// Returns the value last kept for the day, branch and book under the coupon key item. Nothing is
// counted up here: the caller works out the next value and hands it to
// SaveOrUpdateTicketSendDetailBizdayKey.
std::string TLocalPosOrderService::GetTicketSendDetailBizdayKey(const std::string &ASystemBookCode,
                                                                std::int32_t ABranchNum,
                                                                const std::string &ABizDay)
{
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    return orders::InOrderTransaction(session, [&] {
        // The order of the arguments is key item, day, branch, book, which differs from
        // SetBizdayKey below.
        return TPKFBGenerator::GetBizdayKey(session, kTicketSendDetailKey, ABizDay, ABranchNum,
                                            ASystemBookCode);
    });
}

// Stores the caller's value as it is, without comparing it with the one already kept, so a smaller
// value would set the key back.
void TLocalPosOrderService::SaveOrUpdateTicketSendDetailBizdayKey(const std::string &ASystemBookCode,
                                                                  std::int32_t ABranchNum,
                                                                  const std::string &ABizDay,
                                                                  const std::string &AKeyVaule)
{
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    orders::InOrderTransaction(session, [&] {
        // Book, value, key item and day are all passed as text, so two of them swapped would still
        // compile and would write under a wrong key. The key item, day, branch and book must be
        // the same as in GetTicketSendDetailBizdayKey, or the value is not found again.
        TPKFBGenerator::SetBizdayKey(session, ASystemBookCode, AKeyVaule, kTicketSendDetailKey,
                                     ABizDay, ABranchNum);
    });
}

} // namespace localdb
