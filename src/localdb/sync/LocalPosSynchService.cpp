/*
 * Finds a shift's records for upload and sets or resets the sent marks on local records. Marking
 * takes two routes. Batches, order lists and the reset of a shift run on the pool's shared session
 * in one transaction, so they succeed or fail as a whole. Single records and ticket details go
 * through OnOwnConnection, which uses a kept connection with a short transaction and one retry. On
 * both marking routes the flag is set in the caller's record first, and the DAO then writes that
 * record.
 */
#include "localdb/sync/LocalPosSynchService.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/cards/CardConsumeFBDao.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/cards/ClientPointFBDao.h"
#include "localdb/coupons/TicketSendDetailFBDao.h"
#include "localdb/coupons/TicketSendFBDao.h"
#include "localdb/orders/InvoiceChangeFBDao.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderFBDao.h"
#include "model/cards.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "model/sync.h"

#include <soci/soci.h>

#include <functional>
#include <memory>
#include <string>

namespace localdb {

namespace {

// Turns a null DAO into an exception that names the table, such as "payment: no data-access object
// for this database", so callers can use the result at once. The DAO is passed through by value,
// which lets a temporary's ownership move to the caller.
template <class TDao>
TDao RequireDao(TDao dao, const char *table)
{
    if (!dao)
        throw core::Exception(std::string(table) + ": no data-access object for this database");
    return dao;
}

// The operation name opens the message: "OpenSynchFlag: no shift given". The reference returned is
// the caller's own shift and lives no longer than that.
const model::TShiftTable &ShiftOf(const model::TShiftTable *shift, const char *operation)
{
    if (!shift)
        throw core::Exception(std::string(operation) + ": no shift given");
    return *shift;
}

//! The record's sent mark set before it is written, so that the caller's record shows it (the
//! records come in through the service interface as const, yet they are the callers' own).
template <class TRecord>
TRecord &MarkedSent(const TRecord &record, bool TRecord::*flag)
{
    // Writing through the cast is defined only when the object itself was not declared const, so
    // callers must pass ordinary records behind the const reference.
    auto &own = const_cast<TRecord &>(record);
    own.*flag = true;
    return own;
}

// The flag is set on an element just before its write, not on the whole list up front, so an
// exception leaves later elements untouched. Callers spell out the template arguments, because the
// compiler cannot deduce TElement from a lambda given for a std::function.
template <class TArray, class TElement>
void MarkEach(const TArray *records, bool TElement::*flag, const std::function<void(TElement &)> &write)
{
    // The list is tested before Count is called, so a null list means no work; null elements are
    // passed over.
    for (int i = 0; records && i < records->Count(); ++i)
        if (const TElement *record = records->GetItems(i))
            write(MarkedSent(*record, flag));
}

// Recognises a conflict by the message text, since a plain std::exception carries no code.
// Firebird's "deadlock" and "update conflicts with concurrent update" both match. The search is
// case-sensitive, so "Deadlock" would not.
bool IsUpdateConflict(const std::exception &e)
{
    const std::string text = e.what();
    for (const char *mark : {"update conflict", "deadlock", "lock conflict"})
        if (text.find(mark) != std::string::npos)
            return true;
    return false;
}

//! A mark from a worker thread or a screen: outside the shared session, on the connection the
//! pool keeps for such marks (its statements prepared once, not an attachment a mark), a
//! transaction that waits ten seconds for a held row, once more on an update conflict.
void OnOwnConnection(TShopDBPool *pool, const std::function<void(soci::session &)> &work)
{
    TTransactionDesc desc = TShopDBPool::NewTransactionDesc();
    desc.LockWaitSeconds = 10;
    // At most two attempts: a conflict on the first is logged and tried again, and a failure on
    // the second goes to the caller. The work may therefore run twice and must be repeatable,
    // which setting a flag to true is.
    for (int attempt = 1;; ++attempt) {
        try {
            // The transaction lies inside the connection callback, so the work begins and ends
            // while the connection is lent. The session must not be kept beyond the work.
            PoolOrDefault(pool).WithKeptConnection(
                [&](soci::session &session) { WithTransaction(session, desc, [&] { work(session); }); });
            return;
        } catch (const std::exception &e) {
            // Errors other than conflicts leave on the first attempt. The bare throw passes on the
            // original exception with its type.
            if (attempt >= 2 || !IsUpdateConflict(e))
                throw;
            core::LogWarn(std::string("标记上传记录时发生更新冲突，重试：") + e.what());
        }
    }
}

//! The kinds a batch names and how its records are marked.
struct TBatchKind
{
    // Compared with the batch's SynchBizItem and kept as a plain pointer, so it must point to text
    // that lives as long as the list, such as a literal.
    const char *Name;
    // Gets the open session, the database type and the batch, and runs inside the caller's
    // transaction.
    std::function<void(soci::session &, const std::string &, const model::TSynchBiz &)> Mark;
};

//! A kind whose list is marked through its table's DAO.
template <class TFactory, class TArray, class TElement>
TBatchKind KindOf(const char *name,
                  const char *table,
                  TArray *(model::TSynchBiz::*list)() const,
                  bool TElement::*flag)
{
    // Captured by value because the static list calls this long after KindOf has returned;
    // references to its parameters would dangle. The inner lambda may capture by reference, as it
    // runs before this one ends.
    return {name, [=](soci::session &s, const std::string &db, const model::TSynchBiz &biz) {
                // One DAO serves the whole list. It is created even for an empty list, so a
                // database without one raises the error regardless of content.
                auto dao = RequireDao(TFactory::Create(s, db), table);
                MarkEach<TArray, TElement>((biz.*list)(), flag,
                                           [&](TElement &record) { dao->UpdateSynchFlag(record); });
            }};
}

// The supported kinds, built once on first use. A new kind needs one entry: its name, table, list
// accessor and sent flag. Tickets have no entry, since they are marked through methods of their
// own.
const std::vector<TBatchKind> &BatchKinds()
{
    using B = model::TSynchBiz;
    // The names are matching keys as well as labels, so they must equal the texts the batches
    // carry, character by character.
    static const std::vector<TBatchKind> kinds = {
        KindOf<CoPosOrderFBDao>("销售订单", "pos_order", &B::PeekPosOrderList,
                                &model::TPosOrder::OrderSynchFlag),
        KindOf<CoPaymentFBDao>("前台收款明细", "payment", &B::PeekPaymentList,
                               &model::TPayment::PaymentSynchFlag),
        KindOf<CoInvoiceChangeFBDao>("前台反结帐记录", "invoice_change", &B::PeekInvoiceChangeList,
                                     &model::TInvoiceChange::InvoiceChangeSynchFlag),
        KindOf<CoCardDepositDao>("IC卡存款", "card_deposit", &B::PeekCardDepositList,
                                 &model::TCardDeposit::DepositSynchFlag),
        KindOf<CoCardConsumeDao>("IC卡消费", "card_consume", &B::PeekCardConsumeList,
                                 &model::TCardConsume::ConsumeSynchFlag),
        KindOf<CoClientPointDao>("积分明细", "client_point", &B::PeekClientPointArray,
                                 &model::TClientPoint::ClientPointSync),
        KindOf<CoCardChangeDao>("零钱包", "card_change", &B::PeekCardChangeList,
                                &model::TCardChange::CardChangeSynchFlag),
    };
    return kinds;
}

//! The order and the payments it carries marked on the session given.
void MarkOrderAndPayments(IPosOrderFBDao &orders, IPaymentFBDao &payments, const model::TPosOrder &order)
{
    // Both DAOs come from the caller and share its session, so an order and its payments fall
    // under one transaction. An order without a payment list is marked alone.
    orders.UpdateSynchFlag(MarkedSent(order, &model::TPosOrder::OrderSynchFlag));
    MarkEach<model::TPaymentArray, model::TPayment>(
        order.PeekPaymentArray(), &model::TPayment::PaymentSynchFlag,
        [&](model::TPayment &payment) { payments.UpdateSynchFlag(payment); });
}

} // namespace

TLocalPosSynchService::TLocalPosSynchService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TPosOrderArray>
TLocalPosSynchService::FindUploadPosOrder(const model::TShiftTable *AShiftTable)
{
    // The shift is checked before the pool is asked for a connection, so a missing shift fails
    // early with the name of this operation.
    const model::TShiftTable &shift = ShiftOf(AShiftTable, "FindUploadPosOrder");
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    // The shift is identified by book, branch, business day and shift number together; the shift
    // number alone would not tell one day from another.
    return RequireDao(CoPosOrderFBDao::Create(session, TShopDBPool::GetDBType()), "pos_order")
        ->FindByShiftTable(shift.BookCode, shift.BranchNum, shift.ShiftTableBizday,
                           shift.ShiftTableNum, true);
}

std::unique_ptr<model::TPaymentArray>
TLocalPosSynchService::FindUploadPayment(const model::TShiftTable *AShiftTable)
{
    const model::TShiftTable &shift = ShiftOf(AShiftTable, "FindUploadPayment");
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    // Payments are found by the shift directly and not through their orders, so this result does
    // not depend on FindUploadPosOrder having run.
    return RequireDao(CoPaymentFBDao::Create(session, TShopDBPool::GetDBType()), "payment")
        ->FindByShiftTable(shift.BookCode, shift.BranchNum, shift.ShiftTableBizday,
                           shift.ShiftTableNum, true);
}

std::unique_ptr<model::TInvoiceChangeArray>
TLocalPosSynchService::FindUploadInvoiceChange(const model::TShiftTable *AShiftTable)
{
    const model::TShiftTable &shift = ShiftOf(AShiftTable, "FindUploadInvoiceChange");
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    // Looks the records up by the same four shift values as the order and payment finders, so the
    // results describe one shift.
    return RequireDao(CoInvoiceChangeFBDao::Create(session, TShopDBPool::GetDBType()),
                      "invoice_change")
        ->FindByShiftTable(shift.BookCode, shift.BranchNum, shift.ShiftTableBizday,
                           shift.ShiftTableNum, true);
}

std::unique_ptr<model::TCardDepositArray>
TLocalPosSynchService::FindUploadCardDeposit(const model::TShiftTable *AShiftTable)
{
    const model::TShiftTable &shift = ShiftOf(AShiftTable, "FindUploadCardDeposit");
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    // The temporary DAO lasts until the end of the statement; the array returned is the caller's.
    return RequireDao(CoCardDepositDao::Create(session, TShopDBPool::GetDBType()), "card_deposit")
        ->FindByShiftTable(shift.BookCode, shift.BranchNum, shift.ShiftTableBizday,
                           shift.ShiftTableNum, true);
}

std::unique_ptr<model::TCardConsumeArray>
TLocalPosSynchService::FindUploadCardConsume(const model::TShiftTable *AShiftTable)
{
    const model::TShiftTable &shift = ShiftOf(AShiftTable, "FindUploadCardConsume");
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    // As with deposits, the rows come from the card table itself, independent of the shift's
    // orders.
    return RequireDao(CoCardConsumeDao::Create(session, TShopDBPool::GetDBType()), "card_consume")
        ->FindByShiftTable(shift.BookCode, shift.BranchNum, shift.ShiftTableBizday,
                           shift.ShiftTableNum, true);
}

// Unlike the single-record methods, which ignore null, a missing batch is an error here.
void TLocalPosSynchService::UpdateSynchFlag(const model::TSynchBiz *ASynchBiz)
{
    if (!ASynchBiz)
        throw core::Exception("UpdateSynchFlag: no batch given");
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    const std::string db = TShopDBPool::GetDBType();
    // One transaction covers the batch: if the third of five records fails, the rows of the first
    // two are rolled back too.
    WithTransaction(session, [&] {
        // The first kind with the batch's name does the work and ends the search. A name outside
        // the list changes no row and raises no error, so the caller gets no sign of it.
        for (const TBatchKind &kind : BatchKinds())
            if (ASynchBiz->SynchBizItem == kind.Name) {
                kind.Mark(session, db, *ASynchBiz);
                break;
            }
    });
}

// Resets the sent marks of a whole shift across six tables, working by shift and not by record, so
// no record in memory is changed.
void TLocalPosSynchService::OpenSynchFlag(const model::TShiftTable *AShiftTable)
{
    const model::TShiftTable &shift = ShiftOf(AShiftTable, "OpenSynchFlag");
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    const std::string db = TShopDBPool::GetDBType();
    // All six resets share one transaction. If the fifth fails, the first four are undone and the
    // shift does not end up half reset.
    WithTransaction(session, [&] {
        RequireDao(CoPosOrderFBDao::Create(session, db), "pos_order")->ResetSynchFlagByShift(shift);
        RequireDao(CoPaymentFBDao::Create(session, db), "payment")->ResetSynchFlagByShift(shift);
        RequireDao(CoInvoiceChangeFBDao::Create(session, db), "invoice_change")
            ->ResetSynchFlagByShift(shift);
        RequireDao(CoCardDepositDao::Create(session, db), "card_deposit")
            ->ResetShiftSynchFlag(shift);
        RequireDao(CoCardConsumeDao::Create(session, db), "card_consume")
            ->ResetShiftSynchFlag(shift);
        RequireDao(CoCardChangeDao::Create(session, db), "card_change")->ResetShiftSynchFlag(shift);
    });
}

// Null is ignored, as in the other single-record methods; the rest is left to OnOwnConnection,
// whose exceptions reach the caller.
void TLocalPosSynchService::UpdateConsumeSynchFlag(const model::TCardConsume *ACardConsume)
{
    if (!ACardConsume)
        return;
    OnOwnConnection(m_pool, [&](soci::session &s) {
        // The DAO is created inside the work because it belongs to the session lent for this
        // attempt. A second attempt creates a new one and sets the flag to true again, which
        // changes nothing.
        RequireDao(CoCardConsumeDao::Create(s, TShopDBPool::GetDBType()), "card_consume")
            ->UpdateSynchFlag(MarkedSent(*ACardConsume, &model::TCardConsume::ConsumeSynchFlag));
    });
}

void TLocalPosSynchService::UpdateDepsoitSynchFlag(const model::TCardDeposit *ACardDeposit)
{
    if (!ACardDeposit)
        return;
    OnOwnConnection(m_pool, [&](soci::session &s) {
        // The type is asked for on each attempt, while the record stays the caller's, so its flag
        // is visible there after the call.
        RequireDao(CoCardDepositDao::Create(s, TShopDBPool::GetDBType()), "card_deposit")
            ->UpdateSynchFlag(MarkedSent(*ACardDeposit, &model::TCardDeposit::DepositSynchFlag));
    });
}

void TLocalPosSynchService::UpdateTicketSynchFlag(const model::TTicketSend *ATicketSend)
{
    if (!ATicketSend)
        return;
    OnOwnConnection(m_pool, [&](soci::session &s) {
        // The ticket DAO names its method UpdateSyncFlag, without the h used by the card and order
        // DAOs.
        RequireDao(CoTicketSendDao::Create(s, TShopDBPool::GetDBType()), "ticket_send")
            ->UpdateSyncFlag(MarkedSent(*ATicketSend, &model::TTicketSend::TicketSendSyncFlag));
    });
}

// Each detail gets a transaction of its own. With three details and a failure on the second, the
// first stays marked and the third is not tried. A null list or a null detail is passed over.
void TLocalPosSynchService::UpdateTicketSendDetailSynchFlag(
    const model::TTicketSendDetailArray *ATicketSendDetails)
{
    for (int i = 0; ATicketSendDetails && i < ATicketSendDetails->Count(); ++i) {
        const model::TTicketSendDetail *detail = ATicketSendDetails->GetItems(i);
        if (!detail)
            continue;
        OnOwnConnection(m_pool, [&](soci::session &s) {
            RequireDao(CoTicketSendDetailDao::Create(s, TShopDBPool::GetDBType()),
                       "ticket_send_detail")
                ->UpdateSyncFlag(
                    MarkedSent(*detail, &model::TTicketSendDetail::TicketSendDetailSyncFlag));
        });
    }
}

void TLocalPosSynchService::UpdatePosOrderSynchFlag(const model::TPosOrder *APosOrder)
{
    if (!APosOrder)
        return;
    // the order first, then each payment on a connection of its own: the payments written
    // before a failure stay marked, as the order does
    OnOwnConnection(m_pool, [&](soci::session &s) {
        // An order with two payments takes three transactions in all. If this first one fails, the
        // exception leaves the method before any payment is touched.
        RequireDao(CoPosOrderFBDao::Create(s, TShopDBPool::GetDBType()), "pos_order")
            ->UpdateSynchFlag(MarkedSent(*APosOrder, &model::TPosOrder::OrderSynchFlag));
    });
    MarkEach<model::TPaymentArray, model::TPayment>(
        APosOrder->PeekPaymentArray(), &model::TPayment::PaymentSynchFlag,
        [&](model::TPayment &payment) {
            // MarkEach has already set the payment's flag, so a retry repeats just the database
            // write.
            OnOwnConnection(m_pool, [&](soci::session &s) {
                RequireDao(CoPaymentFBDao::Create(s, TShopDBPool::GetDBType()), "payment")
                    ->UpdateSynchFlag(payment);
            });
        });
}

void TLocalPosSynchService::UpdateClientPointSynchFlag(const model::TClientPoint *AClientPoint)
{
    if (!AClientPoint)
        return;
    OnOwnConnection(m_pool, [&](soci::session &s) {
        // A client point can also be marked through a batch in UpdateSynchFlag; this route is for
        // one record, outside the shared session.
        RequireDao(CoClientPointDao::Create(s, TShopDBPool::GetDBType()), "client_point")
            ->UpdateSynchFlag(MarkedSent(*AClientPoint, &model::TClientPoint::ClientPointSync));
    });
}

// The list counterpart of UpdatePosOrderSynchFlag, with the opposite rule on failure: orders and
// payments share one transaction, so an error on any of them rolls back the rows of all.
void TLocalPosSynchService::UpdatePosOrderListSynchFlag(const model::TPosOrderArray *APosOrders)
{
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    const std::string db = TShopDBPool::GetDBType();
    WithTransaction(session, [&] {
        // Both DAOs are created once for the list and before the first order, so a missing payment
        // DAO is reported before anything is written.
        auto orders = RequireDao(CoPosOrderFBDao::Create(session, db), "pos_order");
        auto payments = RequireDao(CoPaymentFBDao::Create(session, db), "payment");
        // A null list leaves the transaction empty, and null orders are skipped.
        for (int i = 0; APosOrders && i < APosOrders->Count(); ++i)
            if (const model::TPosOrder *order = APosOrders->GetItems(i))
                MarkOrderAndPayments(*orders, *payments, *order);
    });
}

} // namespace localdb
