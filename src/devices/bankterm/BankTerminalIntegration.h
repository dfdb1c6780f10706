// One bank-card terminal integration of the till, as the dispatch drives it: which tenders it
// sends, which lines a kind skips, whether its library is there, and one terminal call built from
// a line (order form) or an amount (amount form) with the answer read into the transaction log.
// The dispatch owns what is common: the loop over the lines, the log row stored before the call
// and completed after it, the progress window, the classification and the log lines.
#pragma once

#include "core/TDateTime.h"
#include "model/sales.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace devices::bankterm {

//! Transaction kinds of the callers.
inline constexpr int kKindPay = 2;
inline constexpr int kKindVoid = 3;
inline constexpr int kKindSettle = 14;
inline constexpr int kKindRefund = 50;

//! What a call needs of the till: identity, cashier, clock and check numbers.
struct TTerminalTill
{
    std::string MachineId;
    std::string BookCode;
    int BranchNum = 0;
    std::string UserCode;
    std::string UserName;
    //! The 银联商务 model or the 触联 port (AMachine).
    std::string Machine;
    //! The tenant sends the extended 银联商务 request.
    bool ExtendedUms = false;
    core::TDateTime Now;
    std::filesystem::path ProgramDir;
    //! A check number from 100 to 998.
    std::function<int()> CheckNumber;
};

//! One terminal call.
struct TTerminalCall
{
    int Kind = kKindPay;
    bool AmountForm = false;
    //! The order of the order form (the amount form has none).
    model::TPosOrder *Order = nullptr;
    //! Order form: the line's tender; amount form: the pay-type name (rural credit, 触联).
    std::string Tender;
    double Amount = 0;
    //! The line's trace number, or the amount form's old trace number.
    std::string OldTrace;
    //! Amount form: the caller's reference and card type.
    std::string TransCheck;
    std::string CardType;
    //! Amount form of a card deposit paid with the customer's code (触联): the code (empty in
    //! customer-scan mode) and the channel of the pay-type name are sent.
    bool DepositCode = false;
    std::string PayCode;
};

enum class CallOutcome {
    Success,
    Declined, //!< the terminal answered a refusal: nothing was charged
    Mismatch, //!< the answer does not belong to the request
    Unknown,  //!< the answer does not prove whether the card was charged
};

struct TCallReply
{
    CallOutcome Outcome = CallOutcome::Declined;
    std::string Message;
    //! The trace number as the answer holds it.
    std::string TraceNo;
    //! The response text and the kind's code, for the log lines.
    std::string ResponseText;
    std::string KindCode;
    double LogAmount = 0;
    //! When set, the integration's own log line replaces the common one.
    std::string OwnLogLine;
    bool OwnLogLineIsError = true;
};

class IBankTerminalIntegration
{
public:
    virtual ~IBankTerminalIntegration() = default;

    virtual bool TakesTender(const std::string &tender) const = 0;
    //! The common rule: a line without trace number for a void, a paid line for a pay.
    virtual bool Skips(bool hasTrace, int kind) const
    {
        return (!hasTrace && (kind == kKindVoid || kind == 19)) || (hasTrace && kind == kKindPay);
    }
    //! False (with the reason in `message`, or `message` left alone) when no call can be made.
    virtual bool Ready(std::string &message) const = 0;
    virtual bool ShowsProgress() const { return true; }
    virtual const char *LogSaveErrorText() const { return "[银联支付日志保存错误]"; }
    //! Kinds after whose success the line's trace number is emptied.
    virtual bool EmptiesTrace(int kind) const { return kind == kKindVoid; }

    //! Builds the request, fills the request side of `log`, runs `startCall` right before the
    //! terminal is called (it stores the row and may raise: then nothing is sent), calls it and
    //! reads the answer into `log`. Raises what the library raised.
    virtual TCallReply Run(const TTerminalCall &call,
                           const TTerminalTill &till,
                           model::TAllinpayLog &log,
                           const std::function<void()> &startCall) = 0;
};

} // namespace devices::bankterm
