// The bank terminal's part of a settle under the settlement journal. Before the first terminal
// call the journal holds the order as it stands (stage "terminal"), and every charged line
// reaches it before the next call: a till stopped at any moment of the charge still knows what
// the cards were charged, and the recovery settles or voids exactly that. A sale given up voids
// those lines first; its journal goes only once every void went through. Every call is journaled
// before it goes out and until it answers: a call whose answer never proved anything (the till
// stopped inside it, or the answer proved nothing) stays in the journal and is asked of the
// cashier, by the terminal's slip, before anything charges the sale again.
#pragma once

#include "checkout/settle/SettleJournal.h"
#include "core/TDateTime.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/TerminalAnswer.h"

#include <filesystem>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace localdb {
class TShopDBPool;
}
namespace model {
class TPosOrder;
}
namespace services {
class IPOSOrderService;
}

namespace checkout {

class IBankTerminalDispatch;

//! The "terminal" journal of one sale, written by the terminal run through the hook.
class TerminalJournal final : public params::ITerminalRunHook
{
public:
    //! The journal is kept under `journalNo`, the order's own number (the CCB terminal gets it
    //! with a letter appended). Lines a "terminal" entry of that number already names (an
    //! earlier settle of the same screen) count as charged by this sale.
    TerminalJournal(const SettleJournal &journal, std::string journalNo, std::string payType, bool preSaved);

    void BeforeFirstCall(const model::TPosOrder &order) override;
    void CallStarting(const model::TPosOrder &order, const params::TTerminalLine &line) override;
    void CallRefused(const model::TPosOrder &order, const params::TTerminalLine &line) override;
    void LineCharged(const model::TPosOrder &order, const params::TTerminalLine &line) override;
    //! The cashier read from the slip that the line's call charged nothing.
    void LineUncharged(const model::TPosOrder &order, int paymentIndex);

    //! Rewrites the entry with the order as it stands; charged lines whose trace number the
    //! order no longer holds (voided) are dropped from it.
    void Write(const model::TPosOrder &order);
    //! Deletes the entry (nothing when none was written).
    void Remove();

    const std::vector<JournalChargedLine> &Charged() const { return m_charged; }
    const std::vector<JournalUnansweredLine> &Unanswered() const { return m_unanswered; }
    //! The order was stored unsettled for the terminal, by this settle or an earlier one.
    bool PreSaved() const { return m_preSaved; }
    std::set<std::string> ChargedTraces() const;

private:
    const SettleJournal &m_journal;
    std::string m_journalNo;
    std::string m_payType;
    bool m_preSaved;
    std::vector<JournalChargedLine> m_charged;
    std::vector<JournalUnansweredLine> m_unanswered;
};

//! What the cashier made of the unanswered calls by the terminal's slip.
enum class SlipAnswer {
    Resolved, //!< every call is now charged (its trace number typed) or declared uncharged
    Later,    //!< left open: nothing may charge the sale until it is answered
};

//! Asks the cashier about each unanswered call of `journal`, with the order's number and the
//! line's amount: charged (the slip's trace number goes on the line, into the journal and the
//! log row), uncharged (the log row says so) or later. Nothing is sent to the terminal.
SlipAnswer AskUnansweredLines(core::IPrompt &prompt,
                              model::TPosOrder &order,
                              const std::string &orderNo,
                              TerminalJournal &journal,
                              localdb::TShopDBPool *pool = nullptr);

//! The trace numbers of the charged lines.
std::set<std::string> TracesOf(const std::vector<JournalChargedLine> &lines);

//! Voids (kind 3) the order's lines that hold one of `traces`; lines holding other trace
//! numbers are not sent. A voided line's trace number is emptied on the order. Paid when every
//! such line was voided (also when there was none: then no call is made).
params::TTerminalAnswer VoidChargedLines(IBankTerminalDispatch &terminal,
                                         model::TPosOrder &order,
                                         const std::string &payType,
                                         const std::set<std::string> &traces);

//! True when a line of one of the charged lines' tenders holds no trace number yet: the sale
//! still has card lines to charge.
bool HasUnchargedLines(const model::TPosOrder &order, const std::vector<JournalChargedLine> &charged);

//! The cashier read the trace number of an unknown call from the terminal's slip: its log row
//! (by id) is marked "CASHIER" with that trace number and goes up again. A missing row is logged.
void MarkTerminalLogByCashier(const std::string &logId, const std::string &traceNo, localdb::TShopDBPool *pool = nullptr);

//! The cashier read from the slip that the call of the log row (by id) charged nothing: it is
//! marked "CASHIER" without trace number and goes up again. A missing row is logged.
void MarkTerminalLogUnchargedByCashier(const std::string &logId, localdb::TShopDBPool *pool = nullptr);

//! Terminal calls whose answer never came (the till stopped during them): their "PENDING" rows
//! become "UNKNOWN" with "交易结果未知，请核对终端签购单" and are uploaded. The count.
int MarkPendingTerminalCallsUnknown(localdb::TShopDBPool *pool = nullptr);

//! How long a terminal call of unknown outcome is named at every login: the slip and the
//! bank's statement of those days tell the cashier whether the card was charged.
inline constexpr double kUnknownTerminalCallNamedDays = 7;

//! The bank terminal's log as a road of the one resolve: Resolve turns the calls whose answer
//! never came "UNKNOWN" and, with the cashier there (`prompt` gives one), asks of each call of
//! unknown outcome of the last kUnknownTerminalCallNamedDays what the terminal's slip says:
//! charged (the slip's trace number), uncharged, or later. Open names every such call still
//! unanswered (by its order number, else its log id, with its amount). The calls of a settle the
//! settlement journal of `programDir` still holds are left to their sale: asked and named once,
//! with it; those of a 触联 refund its refund journal holds open to the refund's read-back
//! (TerminalRefundHeldBySlip), named once, as the refund; those of a card operation the money
//! journal holds open to its read-back (CardOpTerminalPaymentHeldBySlip), named once, as the
//! operation. `pool` gives the till's database
//! (null: the default one), `now` the till's clock.
params::TMoneyRoad AllinpayLogRoad(std::function<localdb::TShopDBPool *()> pool,
                                   std::function<core::TDateTime()> now,
                                   std::filesystem::path programDir,
                                   std::function<core::IPrompt *()> prompt = {});

//! The answer code of a terminal call a manager found to have moved money without its slip's
//! trace number (the closing by hand): no longer of unknown outcome, and no trace to match.
inline constexpr const char *kFoundByHandRejCode = "HAND";

//! What the terminal's log holds of the refund calls (kind `refundKind`) made for the refund
//! order of that number: held once the cashier read a trace number of one from its slip, or a
//! manager found one refunded (kFoundByHandRejCode: read the same at every later read); not
//! held when the cashier read from the slip that none of them refunded; cannot tell without a
//! row (a stop before it, or a terminal pay type that is an online channel and keeps none), while
//! a call's answer never came or came back without the till keeping what it said (a stop between
//! the answer and the refund's journal), or when the log cannot be read.
services::EHeld TerminalRefundHeld(localdb::TShopDBPool *pool, const std::string &refundOrderNo, int refundKind);
//! The login's read-back of a 触联 refund: as TerminalRefundHeld, and while a call of it has not
//! been answered (its row "PENDING" or "UNKNOWN") the cashier, when there is one, is asked what
//! the terminal's slip says (the terminal log's question) before the log is read again. The
//! refund is then named by that question, not again in the one resolve's message; the terminal
//! log's road leaves the calls of an open 触联 refund to this.
//! A manager's finding (the closing by hand) standing in for a slip that could not tell answers
//! it too: the calls still unanswered are marked as he found (kFoundByHandRejCode, no trace
//! number, for money found to have moved; as the slip's "未扣款" for money that did not).
services::EHeld TerminalRefundHeldBySlip(localdb::TShopDBPool *pool,
                                         const std::string &refundOrderNo,
                                         int refundKind,
                                         core::IPrompt *prompt);

//! What the terminal's log holds of the calls a card operation paid at the terminal made (the
//! log ids its entry names, params::TerminalCallsOf): held once one of them charged the card (the
//! terminal's own answer with its trace number, or the cashier's reading of the slip), the trace
//! number in `traceNo`; not held when every call of it the log holds was declined by the
//! terminal or read from the slip as charging nothing; cannot tell without a row, while a call's
//! answer never came or proves nothing, or when the log cannot be read.
services::EHeld TerminalCallsHeld(localdb::TShopDBPool *pool, const std::vector<std::string> &logIds,
                                  std::string &traceNo);
//! The login's read-back of a card operation's payment at the terminal: as TerminalCallsHeld, and
//! while a call of it has not been answered (its row "PENDING" or "UNKNOWN") the cashier, when
//! there is one, is asked what the terminal's slip says (the terminal log's question, under the
//! operation's number) before the log is read again. The operation is then named by that
//! question, not again in the one resolve's message; the terminal log's road leaves the calls of
//! an open card operation to this. Held sets the slip's trace number as the entry's PaymentRef;
//! `why` says what kept it open.
services::EHeld CardOpTerminalPaymentHeldBySlip(localdb::TShopDBPool *pool,
                                                params::TMoneyEntry &entry,
                                                core::IPrompt *prompt,
                                                std::string &why);

//! The order stored unsettled for the CCB terminal is voided when the sale is given up: its
//! payments cleared, the payee and the memo set, the operation log "整单取消" written.
void VoidPreSavedOrder(services::IPOSOrderService &orders, model::TPosOrder &order, const std::string &orderNo);

} // namespace checkout
