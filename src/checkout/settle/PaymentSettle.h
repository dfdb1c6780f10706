// The settle step of every checkout screen ("确认支付(F8)"): the checks of the tenders, the
// zero cash payment, the change wallet, the bank terminal, and then the settlement through
// SettlementCommit. Every question and message goes through the prompt; the screen shows the
// outcome.
#pragma once

#include "checkout/settle/SettlementCommit.h"
#include "params/payment/TerminalAnswer.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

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
class CheckoutSession;
class IBankTerminalDispatch;
class ICheckoutDevices;
class IPendingAppealCheck;
class IReceiptPrinting;
class TerminalJournal;

enum class SettleOutcome {
    Settled,
    //! Stored and settled; a step after the commit failed and was shown.
    SettledWithWarning,
    //! Nothing settled: the screen stays (a check refused, or the commit failed: then only
    //! cancel is left).
    Stay,
    //! The screen closes with cancel (the bank retry declined, a card debit reversed the sale).
    ClosedWithCancel,
};

struct PaymentSettleParts
{
    core::IPrompt &Prompt;
    CheckoutRegistry &Registry;
    ICheckoutDevices &Devices;
    IReceiptPrinting &Receipts;
    IBankTerminalDispatch &BankTerminal;
    const AfterCommitServices &Services;
    const SettleJournal &Journal;
    services::IPOSOrderService &Orders;
    ISettleObserver *Observer = nullptr;
    //! The appeal of an order whose earlier online payment may have gone through, asked before
    //! any tender is taken; null: none.
    IPendingAppealCheck *PendingAppeal = nullptr;
    //! See SettlementParts.
    std::function<void(model::TPosOrder &order)> ReserveNumbers = {};
    std::function<std::string()> MachineId = {};
};

class PaymentSettle
{
public:
    explicit PaymentSettle(PaymentSettleParts parts);

    //! Runs the settle step on the session's order. Settled: the session's order is the settled
    //! order (with its stored payments), ready to be handed back.
    SettleOutcome Run(CheckoutSession &session);

    //! The cashier leaves the payment screen: the card lines the terminal charged in this screen
    //! and no commit settled are voided first; then a failed commit's journal goes. False (the
    //! message shown) when a void failed: the screen stays, nothing is dropped.
    bool DiscardFailedCommit(model::TPosOrder &order);

    //! The last commit's result (null before one ran).
    const CommitResult *LastCommit() const { return m_lastCommit.get(); }

private:
    bool RunChecks(CheckoutSession &session);
    void AddZeroCashPayment(model::TPosOrder &order);
    //! Step 13: true when the cashier chose to switch the wallet on.
    bool SplitChangeToWallet(model::TPosOrder &order);
    enum class TerminalStep {
        Go,     //!< paid (or no terminal): the settle goes on
        Cancel, //!< the sale was given up, its charged lines voided: the screen closes
        Stay,   //!< a void failed: the screen stays, the journal keeps the charged lines
    };
    //! Step 14 under the settlement journal.
    TerminalStep RunBankTerminal(CheckoutSession &session);
    //! The unknown answer's question: true to run the terminal again (a retry, or the slip's
    //! trace numbers entered), false to give the sale up.
    bool AskUnknownLines(model::TPosOrder &order, const params::TTerminalAnswer &answer, TerminalJournal &terminal);
    //! The unknown lines' trace numbers from the terminal's slip; false when the cashier
    //! cancelled one.
    bool EnterSlipTraceNumbers(model::TPosOrder &order, const params::TTerminalAnswer &answer, TerminalJournal &terminal);
    SettleOutcome Settle(CheckoutSession &session);
    void Stop(const std::string &message, const std::string &logLine = {});

    PaymentSettleParts m_parts;
    std::unique_ptr<CommitResult> m_lastCommit;
    std::string m_failedOrderNo;
    //! Trace numbers the terminal charged in this screen that no commit has settled yet.
    std::set<std::string> m_unsettledTraces;
    std::string m_terminalPayType;
};

//! The change wallet before the commit: the part of the order's change the member's wallet takes,
//! as the wallet settings and the cashier's answers decide (OrderCardChange and OrderChange
//! adjusted). True when the cashier chose to switch the wallet on.
bool SplitChangeToWallet(model::TPosOrder &order, core::IPrompt &prompt, const AfterCommitServices &services);

//! The points value check (shared with the price quotation): false (with the message shown)
//! when the cashier's points value leaves the allowed range around the order's points.
bool CheckPointValue(const CheckoutSession &session, core::IPrompt &prompt);

} // namespace checkout
