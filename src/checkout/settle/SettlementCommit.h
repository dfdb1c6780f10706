// The one road by which a checked sale becomes a stored, settled sale; every settling screen
// and the recovery use it. In order, each point reported to the observer once it is reached:
//
//   1. the order completed in memory (time, machine, payee, states, memo, shares, shift);
//   2. its order and external numbers reserved (the counters are on disk);
//   3. the journal "intent" written with the whole order as it will be committed;
//   4. the drawer opened and the change shown (the journal is on disk before any cash moves);
//   5. DoPayment: order, lines, payments, shift mark and stock in one transaction;
//   6. each service after the commit marked begun, run, marked done (in the journal);
//   7. the receipt printed, then marked printed;
//   8. the journal deleted.
//
// An order that is settled already (completed and not reversed, in memory or as stored under its
// number) is refused before step 1: nothing is changed, opened, stored or printed. So a journal
// "intent" is only ever written for a sale that was not settled when this settle began, and only
// such a commit may finish a stored sale. A commit that raised is checked first: an order stored
// completed under its number counts as committed, unless the order service refused the commit
// (its refusal is an answer: nothing of this commit was stored). A commit that failed leaves the
// journal "failed" (never to be committed by the recovery) until the cashier cancels, unless the
// customer's money was taken before it: then the journal stays "intent" and the retry stores
// the sale (SettleRecovery::RetryTakenPayments). A failure after the commit never makes the stored
// sale unsettled: the settlement ends "settled with warning".
#pragma once

#include "checkout/settle/AfterCommitServices.h"
#include "checkout/settle/SettleJournal.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace model {
class TPosOrder;
}
namespace services {
class IPOSOrderService;
}

namespace checkout {

class CheckoutRegistry;
class ICheckoutDevices;
class IReceiptPrinting;

enum class SettlePoint {
    //! The quick cash screen built its cash payment (before anything is stored).
    PaymentBuilt,
    NumbersReserved,
    JournalWritten,
    DrawerOpened,
    Committed,
    ServiceBegun,
    ServiceDone,
    Printed,
    JournalDeleted,
};

const char *SettlePointName(SettlePoint point);

//! The text cut to its first `count` characters (UTF-8, not bytes): the memo limits.
std::string FirstCharacters(const std::string &text, std::size_t count);

//! Told of every point a settlement reaches (the crash test stops the till there).
class ISettleObserver
{
public:
    virtual ~ISettleObserver() = default;
    //! `detail`: the service's name at ServiceBegun and ServiceDone, else empty.
    virtual void Reached(SettlePoint point, const std::string &orderNo, const std::string &detail) = 0;
};

struct SettlementParts
{
    services::IPOSOrderService &Orders;
    const SettleJournal &Journal;
    ICheckoutDevices &Devices;
    IReceiptPrinting &Receipts;
    const AfterCommitServices &Services;
    core::IPrompt &Prompt;
    ISettleObserver *Observer = nullptr;
    //! Its pending appeal is cleared once a sale is stored.
    CheckoutRegistry *Registry = nullptr;
    //! Draws what the order lacks of its numbers; empty: the local order table's counters.
    std::function<void(model::TPosOrder &order)> ReserveNumbers = {};
    //! The till's machine identifier; empty: the machine's own.
    std::function<std::string()> MachineId = {};
};

//! What the settle step decided before the commit.
struct SettleRequest
{
    //! Open the drawer before the commit (step 16's rule).
    bool OpenDrawer = false;
    //! The change shown to the customer and what the customer handed over.
    double ShownChange = 0;
    double Received = 0;
    //! The change goes to an ACS-A280 display once more after the paid amount: its one LED row
    //! shows what came last, and the customer is to read the change (the cash window's rule).
    bool ChangeLastOnA280 = false;
    bool StoreChangeToWallet = false;
    //! Ask "确实要打印单据么？" before printing.
    bool AskBeforePrinting = false;
    //! The checkout's own order (null in the recovery).
    model::TPosOrder *CheckoutOrder = nullptr;
    //! The order keeps its own shift instead of moving to the active one (a recovered order
    //! of an earlier shift, settled without the cashier).
    bool KeepOrderShift = false;
    //! The receipt is printed (when the coupon write-off allows it), as a reprint when set.
    bool Print = true;
    bool Reprint = false;
    //! A receipt that fails to print is logged and shown in a warning box "警告" that stays
    //! until the cashier closes it (the coupon redemption's rule), not in the payment screen's
    //! self-closing message.
    bool PrintFailureInWarningBox = false;
    //! The customer paid before the commit (an online payment): a commit that fails keeps
    //! the journal "intent" for the retry and shows nothing (the caller tells the cashier).
    bool MoneyTaken = false;
    //! The card settlement's card, with which the card-debit service debits its payment.
    std::shared_ptr<const SettleCardDebit> CardDebit;
    //! What the commit's own failure is logged and shown after ("卡支付失败：" for the card
    //! settlement).
    std::string FailureText = "支付失败：";
    //! Runs with the stored order once its services are done, before the receipt (the card
    //! settlement's voice); its failure is logged only.
    std::function<void(const model::TPosOrder &saved)> BeforeReceipt;
};

enum class CommitStatus {
    //! The order was settled already: refused with "账单已结账，不允许重复结账！" before anything
    //! happened (no journal, no drawer, nothing stored or printed).
    Refused,
    Settled,
    SettledWithWarning,
    //! The service reversed the stored order (a failed card debit): the checkout closes with
    //! cancel.
    Reversed,
    //! A server error of the commit: its text shown, only cancel left.
    FailedRemote,
    //! Any other error of the commit: "支付失败：%s" (or the request's own text) shown, only cancel left.
    Failed,
};

struct CommitResult
{
    CommitStatus Status = CommitStatus::Failed;
    //! The order as stored (Settled, SettledWithWarning, Reversed).
    std::unique_ptr<model::TPosOrder> Saved;
    //! What the cashier was shown of the failures.
    std::vector<std::string> Warnings;
    bool Printed = false;
    //! A failed commit of a sale whose money was taken: its journal stays "intent", so the
    //! retry stores it (Warnings holds the reason).
    bool KeptForRetry = false;
};

class SettlementCommit
{
public:
    explicit SettlementCommit(SettlementParts parts);

    //! Settles the checked order: the points above in order; shows the messages of the commit's
    //! failure and of the services and printer. The order is completed in place.
    CommitResult Run(model::TPosOrder &order, const SettleRequest &request);

    //! The cashier left a checkout whose commit failed: its "failed" journal goes.
    void DiscardFailed(const std::string &orderNo);

    //! Steps 6 to 8 for an order already stored: the services the entry has not done (a
    //! service begun and not done runs again only when its slot allows it; else it is named
    //! in the warnings), the receipt unless printed, and the journal's deletion.
    CommitResult FinishStored(SettleJournalEntry &entry,
                              std::unique_ptr<model::TPosOrder> saved,
                              const SettleRequest &request);

    //! The order as the journal holds it before the commit: completed and numbered.
    void CompleteInMemory(model::TPosOrder &order);

private:
    void Reach(SettlePoint point, const std::string &orderNo, const std::string &detail = {});
    void WriteJournal(const SettleJournalEntry &entry);
    //! The stored order when it is stored completed, else null.
    std::unique_ptr<model::TPosOrder> StoredCompleted(const std::string &orderNo);
    void OpenDrawerAndShowChange(const SettleRequest &request);

    SettlementParts m_parts;
};

} // namespace checkout

namespace checkout {

//! The order is settled: its state holds completed and not reversed (a reversed sale may be
//! settled again).
bool IsSettledOrder(const model::TPosOrder &order);
//! The order is voided: its state holds cancelled.
bool IsVoidedOrder(const model::TPosOrder &order);
//! The order holds an online payment (settled with it, it settles its pending payment).
bool HoldsConfirmedOnlinePayment(const model::TPosOrder &order);
//! The order is settled in memory, or stored settled under its number.
bool IsSettledAlready(services::IPOSOrderService &orders, const model::TPosOrder &order);

//! What the cashier is shown after "支付失败：" for an error of a settle: a database failure as a
//! short reason in the till's own words (the engine's text, with its statement and values, goes
//! to the log only), any other error as its text.
std::string SettleFailureReason(const std::exception &error);

//! The order as a log line shows it: masked, and bytes that are not UTF-8 (a text the engine
//! refused for them) replaced, so that logging a failure never fails itself.
std::string OrderLogText(model::TPosOrder &order);

//! The drawer before the commit: with payment-type drawer control only when the order's
//! EnableOpenCashBox is set; otherwise unless a stored-value card pays (those open after the
//! card debit).
bool OpensDrawerBeforeCommit(const model::TPosOrder &order);
//! The drawer after a card debit: with payment-type drawer control only when EnableOpenCashBox
//! is set; otherwise unless every payment is a stored-value card.
bool OpensDrawerAfterCardDebit(const model::TPosOrder &order);

} // namespace checkout
