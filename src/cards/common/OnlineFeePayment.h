// The online payment of a card screen's fee or deposit: the amount checked, the customer's pay
// code, the customer's QR code in customer-scan mode, the payment worker and the wait for its
// answer (a countdown of 60 seconds, then up to 71 more), and the cashier's confirmation of a
// payment whose outcome is unknown through the channel's appeal query.
//
// The worker answers on its own thread: the answer is handed to the screen's thread through the
// dispatcher and kept in one guarded state. A wait that ends without an answer is unknown, never
// a known failure: the appeal decides. An answer that arrives after the wait ended is handed to
// the caller's late handler only.
#pragma once

#include "cards/ports/ICardOnlinePayments.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace core {
class IDispatcher;
class IPrompt;
class IScheduler;
} // namespace core
namespace model {
class TPosOrder;
}

namespace cards {

inline constexpr int kOnlineFeeCountdownSeconds = 60;
inline constexpr int kOnlineFeeExtraSeconds = 71;

struct TOnlineFeeParts
{
    ICardOnlinePayments *Payments = nullptr;
    core::IPrompt *Prompt = nullptr;
    //! The wait's one-second ticks.
    core::IScheduler *Scheduler = nullptr;
    //! Hands the worker's answer to the screen's thread; null: handled on the worker's thread.
    core::IDispatcher *Dispatcher = nullptr;
    //! Lets the screen's events run until `done` holds (the screen's nested loop).
    std::function<void(const std::function<bool()> &done)> RunUntil;
    //! The countdown shown, then the further wait for the answer (a renewal waits 61 + 70).
    int CountdownSeconds = kOnlineFeeCountdownSeconds;
    int ExtraSeconds = kOnlineFeeExtraSeconds;
};

//! The payment's parts out of a screen's parts that carry the same members.
template <typename Parts>
TOnlineFeeParts OnlineFeePartsOf(const Parts &screen)
{
    TOnlineFeeParts parts;
    parts.Payments = screen.OnlinePayments;
    parts.Prompt = screen.Prompt;
    parts.Scheduler = screen.Scheduler;
    parts.Dispatcher = screen.Dispatcher;
    parts.RunUntil = screen.RunUntil;
    return parts;
}

//! The caller's words.
struct TOnlineFeeTexts
{
    std::string Reverse = "线上支付交易不允许反存款！";
    std::string Zero = "0元账单，无需线上支付！";
    //! Logged on every failure, with the worker's message.
    std::string FailedLog = "在线卡存款支付支付失败[%s]";
    //! Shown for a known failure, with the worker's message.
    std::string Failed = "在线卡存款支付失败[%s]";
    //! The operation as its journal entry and the login name it ("续卡单[R1]"): the question of a
    //! payment whose outcome is unknown, and what follows it, name it so, with the amount, so the
    //! cashier meets one number for one operation; empty: the pay order ("支付单[…]").
    std::string Operation;
    //! Told after the operation and its amount when the cashier leaves such a payment unconfirmed
    //! (【关闭】): its entry stays open under its number for the read-back; empty: nothing is told.
    std::string LeftOpen;
};

//! The pay type a paid online payment is recorded under: in "如意支付" mode the channel's name,
//! otherwise "建行龙支付" as it is and a name with "数字人民币" as "数字人民币".
std::string OnlinePaidTypeName(const std::string &mode, const std::string &payTypeName, const std::string &channel);

class OnlineFeePayment
{
public:
    OnlineFeePayment(TOnlineFeeParts parts, TOnlineFeeTexts texts = {});
    ~OnlineFeePayment();
    OnlineFeePayment(const OnlineFeePayment &) = delete;
    OnlineFeePayment &operator=(const OnlineFeePayment &) = delete;

    //! Refuses a negative or zero amount with the caller's words, then asks for the customer's
    //! code. False when refused or cancelled (a cancel closes the payment box's pages).
    bool AskPayCode(double amount);
    const std::string &Code() const { return m_code; }
    //! The code's pay type ("银联一码付" without its reference).
    const std::string &PayTypeName() const { return m_payType; }
    //! The bank reference of a "银联一码付" code.
    const std::string &BankReference() const { return m_bankReference; }

    //! Pays the pseudo order: Done (the proof's number is the order's, its amount what the
    //! channel says it received; a refusal the read-back finds paid included), Refused (nothing
    //! was taken: the channel said no and its read-back proves nothing taken, the request never
    //! left the till (its NotSent set, believed without a read-back), or the payment never
    //! started) or Unknown (the money may be taken: the caller keeps its journal
    //! entry and its number, and reads the payment back before anything is charged again).
    //! `late` (may be empty) gets an answer that arrives after the wait ended, on the screen's
    //! thread.
    services::TPeerOutcome Pay(std::unique_ptr<model::TPosOrder> order,
                               const std::string &operatorName,
                               std::function<void(const TCardOnlinePayAnswer &)> late = {});
    //! A payment is being waited for.
    bool Running() const { return m_running; }
    //! Of the last payment: the pay type to record (the channel's name where the rules take
    //! it), the channel's transaction number, and whether the cashier confirmed it after the
    //! appeal.
    const std::string &PaidTypeName() const { return m_paidType; }
    const std::string &TransactionNo() const { return m_transactionNo; }
    bool Confirmed() const { return m_confirmed; }

private:
    struct Shared;
    services::TPeerOutcome Outcome(const TCardOnlinePayAnswer &answer, bool answered, const model::TPosOrder &order,
                                   const std::string &operatorName);

    TOnlineFeeParts m_parts;
    TOnlineFeeTexts m_texts;
    std::string m_code;
    std::string m_payType;
    std::string m_bankReference;
    bool m_running = false;
    double m_amount = 0;
    std::string m_paidType;
    std::string m_transactionNo;
    bool m_confirmed = false;
    std::shared_ptr<Shared> m_shared;
};

} // namespace cards
