// The undo of a point exchange once the cashier pressed F2 ("积分退货"): the reversing point
// record numbered, then for coupons the coupons checked, the points given back at the member
// centre and the coupons still unused invalidated; for goods bought with points and money the
// other-income record of the current shift found, its online payment refunded, a reversing
// other-income record stored and the points given back. The reversing record is printed.
//
// Every step that moves money or points runs under one card-journal entry opened before the
// first of them, with the numbers drawn beforehand (an online refund's number too, the entry in
// flight before the channel is called): a step that failed leaves the entry pending
// and the screen open, and the resolver completes the missing steps under the same numbers,
// never refunding twice. The screen closes with OK only when every step succeeded.
#pragma once

#include "cards/detail/UnConsumePointModel.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "params/money/MoneyJournal.h"
#include "params/money/RefundsFoundGiven.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/payment/TerminalAnswer.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IClock;
class IPrompt;
} // namespace core
namespace platform {
class ISleeper;
}

namespace cards {

inline constexpr const char *kUnConsumePointJournalKind = "unConsumePoint";

//! The member centre's and the business server's calls an undo and its resolver run on; each
//! may raise.
struct UnConsumePointCentre
{
    //! The coupons issued for a pre-order number (the exchange's number followed by "B").
    std::function<std::unique_ptr<model::TTicketSendDetailArray>(const std::string &preOrderNo)> FindExchangeCoupons;
    //! Saves a point record at the member centre for the member.
    std::function<void(const model::TConsumePoint &point, const std::string &customerId)> SaveConsumePoint;
    //! The point records the centre holds for the card user (the read-back of a lost reply).
    std::function<std::unique_ptr<model::TConsumePointArray>(int cardUserNum)> ReadConsumePoints;
    //! The point records of a member without a card, by the member's id (the read-back of a
    //! lost reply for card user 0).
    std::function<std::unique_ptr<model::TConsumePointArray>(const std::string &customerId)> ReadNoCardConsumePoints;
    //! Hands the coupons to the invalidation upload.
    std::function<void(const model::TTicketSendDetailArray &coupons)> InvalidateCoupons;
    //! The other in/out record of a bill number; null when the server has none.
    std::function<std::unique_ptr<model::TOtherInout>(const std::string &billNo)> ReadOtherInout;
    std::function<std::unique_ptr<model::TOtherInout>(const model::TOtherInout &doc)> SaveAndAuditOtherInout;
    //! Keeps the server's copy at the till (local-data tills); empty: not kept. Refused for a
    //! shift that is not open.
    std::function<void(const model::TOtherInout &doc)> StoreOtherInoutLocally;
    //! The payment channel's transaction query of a refund by its pay and refund numbers; empty:
    //! an unanswered refund waits for the cashier. Never raises.
    std::function<services::TPeerOutcome(const std::string &payNo, const std::string &refundNo)> ReadBackRefund;
    //! The channel's refund of an undo sent again under its own refund number, where a person
    //! found it given and the service answers later that it holds none (the income and the
    //! points booked on his word stand). Null: it cannot be sent again (named for a person).
    params::TRefundAgain RefundAgain;
};

struct UnConsumePointParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! The waits between the read-backs of a lost reply.
    platform::ISleeper *Sleeper = nullptr;
    //! Null: no journal (nothing is completed after a failure).
    const params::TMoneyJournal *Journal = nullptr;
    UnConsumePointCentre Centre;

    std::string BookCode;
    int BranchNum = 0;
    std::string OperatorName;
    std::string MachineId;
    //! The shift the till works in.
    int ShiftNum = 0;
    std::string ShiftBizday;

    //! The till is online (the refusal shown when not).
    std::function<bool()> CheckOnlineState;
    //! The per-business-day key of a table and column for the till's book and branch.
    std::function<std::string(const std::string &table, const std::string &column, const std::string &bizday)>
        NextBizdayKey;
    std::function<bool(const std::string &paymentType)> IsOnlinePaymentType;
    //! The pseudo order of the other-income record's online payment.
    std::function<std::unique_ptr<model::TPosOrder>(const model::TOtherInout &doc)> BuildRefundOrder;
    //! A new refund number of the pay number (the application's refund numbers), drawn and
    //! journaled before the refund is sent.
    std::function<std::string(const std::string &payNo)> NewRefundNo;
    //! The channel's refund (operation 50) under the refund number given: refunded, refused
    //! (nothing went back) or unknown (the refund was sent and its result is to be confirmed).
    std::function<params::TTerminalAnswer(model::TPosOrder &order, const std::string &paymentType,
                                          const std::string &refundNo)>
        RefundOnline;
    std::function<void(const model::TConsumePoint &reversal)> PrintReceipt;

    // --- the screen ------------------------------------------------------------------------------
    std::function<std::unique_ptr<model::TCustomerDTO>(const std::string &customerId)> ReadMemberById;
    std::function<std::unique_ptr<model::TCustomerDTO>(int cardUserNum)> ReadMemberByCardUserNum;
    //! Shows the prepared screen (F2 runs the undo) and answers its modal result (1 OK, 2 cancel).
    std::function<int(UnConsumePointModel &model, class UnConsumePointRun &run)> RunScreen;

    //! The parts with what was left empty taken from the till: the session's book, branch,
    //! operator, shift and mode, the system clock and pauses, the order service's keys, the
    //! centre's and the business server's clients, the online check, the member reads and the
    //! refund order. The prompt, the journal, the channel's refund, the receipt and the screen
    //! are the caller's.
    UnConsumePointParts Filled() const;
};

//! The member centre's and the business server's clients for the session's tenant; the other
//! income is kept at the till on a local-data till, the coupons are invalidated at once.
UnConsumePointCentre UnConsumePointCentreOfTill();

//! F2 of the undo screen on the model's current record for the member shown (null: none);
//! true when the screen closes with OK.
class UnConsumePointRun
{
public:
    UnConsumePointRun(const UnConsumePointParts &parts, const model::TCardUser &card,
                      const model::TCustomerDTO *member);

    bool Undo(const UnConsumePointModel &model);
    //! The action is disabled while an undo runs.
    bool Busy() const { return m_busy; }

private:
    const UnConsumePointParts &m_parts;
    const model::TCardUser &m_card;
    const model::TCustomerDTO *m_member;
    bool m_busy = false;
};

//! The undo screen ("积分退货") on `record` of the card's `records`, for the member of that id
//! (empty: the card user's member, read when the record is first shown); true when it closed
//! with OK (the caller then reads the records again).
bool ShowUnConsumePointForm(const model::TConsumePoint &record, const model::TCardUser &card,
                            const model::TConsumePointArray &records, const std::string &customerId,
                            const UnConsumePointParts &parts);

//! Completes an undo a failure or a crash left: the reversing other-income record and the
//! point record are read back by their numbers and stored only when missing, the coupons
//! still unused invalidated. An undo whose online refund was numbered and may have gone out
//! (numbered, in flight or unknown) is first settled by the payment service's read-back of its
//! refund number: refunded, the steps follow; no such refund, the entry is done with (Done:
//! nothing moved); while the service cannot tell, it stays.
params::TMoneyResolution ResolveUnConsumePointEntry(params::TMoneyEntry &entry,
                                                     const params::TMoneyJournal &journal,
                                                     const UnConsumePointCentre &centre);

} // namespace cards
