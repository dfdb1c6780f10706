// The settle step of every checkout screen ("确认支付(F8)"): the checks of the tenders, the
// zero cash payment, the change wallet, the bank terminal, and then the settlement through
// SettlementCommit. Every question and message goes through the prompt; the screen shows the
// outcome.
#pragma once

#include "checkout/settle/SettlementCommit.h"

#include <functional>
#include <memory>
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
class IReceiptPrinting;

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

    //! The cashier leaves after a failed commit: the failed journal goes.
    void DiscardFailedCommit();

    //! The last commit's result (null before one ran).
    const CommitResult *LastCommit() const { return m_lastCommit.get(); }

private:
    bool RunChecks(CheckoutSession &session);
    void AddZeroCashPayment(model::TPosOrder &order);
    //! Step 13: true when the cashier chose to switch the wallet on.
    bool SplitChangeToWallet(model::TPosOrder &order);
    //! Step 14: false when the screen closes with cancel.
    bool RunBankTerminal(CheckoutSession &session);
    SettleOutcome Settle(CheckoutSession &session);
    void Stop(const std::string &message, const std::string &logLine = {});

    PaymentSettleParts m_parts;
    std::unique_ptr<CommitResult> m_lastCommit;
    std::string m_failedOrderNo;
};

//! The change wallet before the commit: the part of the order's change the member's wallet takes,
//! as the wallet settings and the cashier's answers decide (OrderCardChange and OrderChange
//! adjusted). True when the cashier chose to switch the wallet on.
bool SplitChangeToWallet(model::TPosOrder &order, core::IPrompt &prompt, const AfterCommitServices &services);

//! The points value check (shared with the price quotation): false (with the message shown)
//! when the cashier's points value leaves the allowed range around the order's points.
bool CheckPointValue(const CheckoutSession &session, core::IPrompt &prompt);

} // namespace checkout
