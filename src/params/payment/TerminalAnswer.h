// What a bank-card terminal run of an order tells its caller. The terminal libraries live with
// the devices and the settle with the checkout; both speak these types, so that the settle can
// journal what was charged without knowing any terminal.
#pragma once

#include "services/jsonrpc/PeerOutcome.h"

#include <string>
#include <vector>

namespace model {
class TPosOrder;
}

namespace params {

//! One bank-card line of the order as the terminal left it.
struct TTerminalLine
{
    int PaymentIndex = -1;   //!< index in the order's payment array
    std::string Tender;      //!< the payment type name of the line
    double Amount = 0;       //!< the line's money (negative for a return line)
    std::string TraceNo;     //!< the terminal's trace number; empty when not charged
    std::string LogId;       //!< the allinpay_log row written for the call
};

//! A terminal run's outcome is the one outcome of money through a peer: Done when every line the
//! run had to send was answered with success, Refused when the terminal refused (or never got) a
//! line and nothing more was charged by it, Unknown when a line's answer does not prove whether
//! the card was charged.
struct TTerminalAnswer
{
    services::TPeerOutcome Outcome = services::TPeerOutcome::Refused("");
    std::string Message;                   //!< the reason, in the terminal's or the till's words
    std::vector<TTerminalLine> UnknownLines; //!< lines whose outcome the cashier must check
    //! The lines the terminal answered with success, each with the trace number of this call (a
    //! void's own number, although the order's line loses its trace number by the void).
    std::vector<TTerminalLine> AnsweredLines;

    bool Paid() const { return Outcome.IsDone(); }
    bool Unknown() const { return Outcome.IsUnknown(); }
};

//! Told by the terminal run while it works, so that a till killed in the middle of it still knows
//! what the cards were charged: the settle writes its journal from these.
class ITerminalRunHook
{
public:
    virtual ~ITerminalRunHook() = default;
    //! Before the first terminal call of the run, with the order as it stands.
    virtual void BeforeFirstCall(const model::TPosOrder &order) = 0;
    //! Before the line's call goes out, with the number its log row will be stored under
    //! (`line.LogId`): from here until its answer the card may be charged without the till
    //! knowing. A raise stops the run before anything is sent.
    virtual void CallStarting(const model::TPosOrder &order, const TTerminalLine &line) = 0;
    //! The terminal refused the line's call: nothing was charged by it.
    virtual void CallRefused(const model::TPosOrder &order, const TTerminalLine &line) = 0;
    //! After a line was charged (its trace number is on the order), before the next call.
    virtual void LineCharged(const model::TPosOrder &order, const TTerminalLine &line) = 0;
};

} // namespace params
