// The bank-card terminal of the till: it routes every request to the integration PosConfig.xml
// names, runs the bank-card lines of an order through it one call per line (or one call for an
// amount), and keeps one allinpay_log row per call. The row is stored "PENDING" (held back from
// upload) before the terminal is called and completed with the answer after it, so a till that
// stops during a charge still knows of it. An answer that does not prove whether the card was
// charged (the library raised or timed out, the answer belongs to another request, success
// without a trace number) is unknown, never a failure: the caller asks the cashier to look at the
// terminal's slip instead of sending the line again.
#pragma once

#include "devices/bankterm/AllinpayIntegration.h"
#include "devices/bankterm/BankTerminalIntegration.h"
#include "devices/bankterm/ChulianIntegration.h"
#include "devices/bankterm/CcbLayout.h"
#include "devices/bankterm/UmsLayout.h"
#include "devices/bankterm/ZjRuralIntegration.h"
#include "params/payment/TerminalAnswer.h"
#include "services/jsonrpc/HttpPost.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}
namespace localdb {
class TShopDBPool;
}

namespace devices {
class VendorLibraryRegistry;
}

namespace devices::bankterm {

//! The order operation of the online channel: how it ended, with the reason in `message` when it
//! is not done.
using OnlineChannelPay = std::function<services::EPeerOutcome(model::TPosOrder &order,
                                                              int kind,
                                                              const std::string &payType,
                                                              std::string &message)>;

struct TBankTerminalParts
{
    VendorLibraryRegistry &Libraries;
    std::filesystem::path ProgramDir;
    //! The progress window; null shows none.
    core::IPrompt *Prompt = nullptr;
    //! The database of the transaction log; null: the process-wide one.
    localdb::TShopDBPool *Pool = nullptr;
    //! Online pay types named as the bank type; null: such a name is refused like any other.
    OnlineChannelPay OnlineChannel;
    //! A check number from 100 to 998; null: a random one.
    std::function<int()> CheckNumber;
};

//! Hears a call's log row id before the row is stored and the terminal is called.
using TCallStarting = std::function<void(const std::string &logId)>;

inline constexpr const char *kNoBankPayType = "未指定银行支付类型";
inline constexpr const char *kTerminalProgressTitle = "正在操作银联支付";

class TBankTerminalDispatch
{
public:
    explicit TBankTerminalDispatch(TBankTerminalParts parts);
    ~TBankTerminalDispatch();
    TBankTerminalDispatch(const TBankTerminalDispatch &) = delete;
    TBankTerminalDispatch &operator=(const TBankTerminalDispatch &) = delete;

    //! Runs the kind (2 pay, 3 void, 50 refund) for the order's bank-card lines through the
    //! integration `payType` names, or the online channel for an online pay type. `hook` (may be
    //! null) hears of the run before its first call and after each charged line. Never raises.
    params::TTerminalAnswer RunOrder(model::TPosOrder &order,
                                     int kind,
                                     const std::string &payType,
                                     params::ITerminalRunHook *hook);
    //! RunOrder without a hook: paid, failed (nothing charged) or unknown (the slip decides).
    services::TPeerOutcome
    PayOrderByBankTerminal(model::TPosOrder &order, int kind, std::string &message, const std::string &payType);

    //! One transaction for an amount (card deposits, the shift close's settlement): paid (with
    //! the terminal's trace number in `traceNumber`), failed (the terminal refused, or nothing
    //! reached it) or unknown (the call went out and its answer proves nothing, or belongs to
    //! another request: its log row says so and the terminal's slip must be checked before the
    //! amount is charged again). `traceNumber` is emptied unless paid. `starting` (may be null)
    //! hears the call's log row id before the row and the call go out; a raise there sends
    //! nothing. Never raises.
    services::TPeerOutcome PayAmountByBankTerminal(const std::string &cardType,
                                 int kind,
                                 const std::string &oldTraceNumber,
                                 std::string &traceNumber,
                                 const std::string &bankType,
                                 std::string &message,
                                 const std::string &transCheck,
                                 double amount,
                                 const TCallStarting &starting = {});
    //! The rural-credit terminal with a pay-type name of the card-deposit screen.
    services::TPeerOutcome PayAmountByZjRuralChannel(const std::string &cardType,
                                   int kind,
                                   const std::string &payTypeName,
                                   std::string &traceNumber,
                                   std::string &message,
                                   double amount,
                                   const TCallStarting &starting = {});
    //! The 触联 terminal with a pay-type name of the card screens.
    services::TPeerOutcome ChulianPayAmount(const std::string &cardType,
                          int kind,
                          const std::string &oldTraceNumber,
                          std::string &traceNumber,
                          std::string &message,
                          const std::string &payTypeName,
                          const std::string &transCheck,
                          double amount,
                          const TCallStarting &starting = {});

    //! A card deposit paid at the 触联 terminal with the customer's code (empty in customer-scan
    //! mode) through the channel of `payTypeName`, `depositFid` as its reference. Paid (with the
    //! trace number), failed (the terminal refused, or nothing reached it; its text in
    //! `message`) or unknown (the call raised or timed out after it reached the terminal: its
    //! log row says "UNKNOWN" and the terminal must be checked). `starting` (may be null) hears
    //! the call's log row id before the row and the call go out; a raise there sends nothing.
    //! Never raises.
    services::TPeerOutcome ChulianPayDepositCode(const std::string &payTypeName,
                                                  const std::string &payCode,
                                                  const std::string &depositFid,
                                                  double amount,
                                                  std::string &traceNumber,
                                                  std::string &message,
                                                  const TCallStarting &starting = {});

    //! The log row of the last amount-form call (a card screen's charge) that reached the
    //! terminal; empty when the last one never did. The row the cashier's reading of that call's
    //! slip is marked on.
    const std::string &LastAmountCallLogId() const { return m_lastAmountCallLogId; }
    //! The database of the transaction log; null: the process-wide one.
    localdb::TShopDBPool *LogPool() const { return m_parts.Pool; }

    //! Loads the library of the configured integration when the terminal is switched on (the
    //! sale screen's entry); false, after the loader's message, when it cannot be had.
    bool LoadBankTerminalLibrary();

    //! The integration of a pay type; null for any other name.
    IBankTerminalIntegration *Integration(const std::string &payType);

private:
    struct TCallResult
    {
        CallOutcome Outcome = CallOutcome::Declined;
        std::string Message;
        std::string TraceNo;
        std::string LogId;
        bool Called = false;
    };

    TTerminalTill Till() const;
    params::TTerminalAnswer RunOrderForm(IBankTerminalIntegration &integration,
                                         model::TPosOrder &order,
                                         int kind,
                                         params::ITerminalRunHook *hook);
    services::TPeerOutcome RunAmountForm(IBankTerminalIntegration &integration,
                       TTerminalCall call,
                       std::string &traceNumber,
                       std::string &message,
                       const TCallStarting &starting);
    TCallResult RunCall(IBankTerminalIntegration &integration,
                        const TTerminalCall &call,
                        const TTerminalTill &till,
                        const TCallStarting &beforeCall);

    TBankTerminalParts m_parts;
    std::string m_lastAmountCallLogId;
    TUmsVendorControl m_umsControl;
    TAllinpayVendorCom m_allinpayCom;
    AllinpayIntegration m_allinpay;
    UmsLayout m_ums;
    UmsLayout m_guiyang;
    CcbLayout m_ccb;
    CcbLayout m_ningbo;
    ZjRuralIntegration m_rural;
    ChulianIntegration m_chulian;
};

} // namespace devices::bankterm
