// The prize-exchange record dialog ("兑奖活动") without its widgets: one exchange of an offer of
// a prize activity. The cashier enters the shares and the tender; OK checks the activity's
// remaining pieces (kept in the retail POS server's cache) and the item's stock, takes the
// added money (online payments included), sends the exchange record to the retail POS server,
// books the money as an other-income record, raises the activity's used pieces in the cache
// and opens the drawer.
//
// Money taken is never taken twice: once paid, the exchange is kept in the model and in the
// card journal with its bill and pay numbers; a save that fails leaves it pending, and the next
// OK only completes the steps still missing (a record the server took is not sent again).
#pragma once

#include "model/memberdto.h"
#include "model/sales.h"
#include "params/payment/TerminalAnswer.h"
#include "services/json/item/PosExchangeJson.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IClock;
class IDispatcher;
class IPrompt;
class IScheduler;
} // namespace core
namespace model {
class TPosItem;
class TPosOrder;
} // namespace model
namespace params {
class TMoneyJournal;
struct TMoneyEntry;
enum class TMoneyResolution;
} // namespace params

namespace cards {

class ICardDrawer;
class ICardOnlinePayments;
class PrizeExchangeRecordModel;

using TPrizeOffer = services::json::TPosExchangeActivityPosDetailDTO;
using TPrizeActivity = services::json::TPosExchangeActivityPosDTO;
using TPrizeRecord = services::json::TPosExchangeRecordPagePosDTO;

inline constexpr const char *kPrizeExchangeJournalKind = "prizeExchange";
inline constexpr const char *kPrizeRefundJournalKind = "prizeRefund";
//! Why a refund through the channel waits: it went out and its result is not known yet.
inline constexpr const char *kPrizeRefundUnconfirmed = "兑奖退款结果未确认，待核实";
//! The pending-document kind of an exchange's or refund's other-income record while it is posted.
inline constexpr const char *kPrizeIncomeDocumentKind = "prizeIncome";

//! The till facts the records are written with.
struct PrizeExchangeTill
{
    std::string BookCode;
    int BranchNum = 0;
    std::string Operator;
    std::string MachineId;
    int ShiftTableNum = 0;
    std::string ShiftTableBizday;
    //! The storehouse of the till's POS machine record.
    int StorehouseNum = 0;
    //! The other-income record is kept at the till too.
    bool LocalDataMode = false;
};

//! What the prize screens run on; each function may raise unless told otherwise.
struct PrizeExchangePorts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! Null: no journal (a pending exchange then lives only as long as the dialog).
    const params::TMoneyJournal *Journal = nullptr;
    ICardDrawer *Drawer = nullptr;
    //! Null: online tenders are refused.
    ICardOnlinePayments *OnlinePayments = nullptr;
    core::IScheduler *Scheduler = nullptr;
    core::IDispatcher *Dispatcher = nullptr;
    std::function<void(const std::function<bool()> &done)> RunUntil;
    //! Empties the order on the customer's second screen after an online payment's wait.
    std::function<void()> ClearCustomerScreen;
    PrizeExchangeTill Till;

    // --- items ---------------------------------------------------------------------------------
    std::function<std::shared_ptr<const model::TPosItem>(int itemNum)> FindItem;
    //! The name of the item's grade; empty when the grade is unknown.
    std::function<std::string(int itemNum, int gradeNum)> GradeName;
    //! The sale of the item (of its grade when not 0) is stopped at this branch.
    std::function<bool(const model::TPosItem &item, int gradeNum)> SaleCeased;
    //! The item's level-1 price.
    std::function<double(const model::TPosItem &item)> LevelPrice;
    //! No saleable stock while the item needs stock to sell; `readInventory` reads the
    //! storehouse's inventory first.
    std::function<bool(const model::TPosItem &item, bool readInventory)> OutOfStock;

    // --- tenders and the money -----------------------------------------------------------------
    //! The tenders in their order, the online one as "线上结算".
    std::vector<std::string> Tenders;
    std::function<bool(const std::string &tender)> IsOnlineTender;
    std::function<int(const std::string &tender)> AccountBankNum;
    //! The next other-income bill number of the business day.
    std::function<std::string(const std::string &bizday)> NextBillNo;
    //! The pseudo order of the online payment; its number becomes the pay number.
    std::function<std::unique_ptr<model::TPosOrder>(const model::TOtherInout &doc, const std::string &payCode,
                                                    const std::string &bankReference)>
        BuildPayOrder;
    std::function<void(const std::string &memo, const std::string &orderNo, double money)> WritePayAdjustLog;

    // --- the servers ---------------------------------------------------------------------------
    std::function<bool()> IsOnline;
    //! The cache's value of the key; empty when it has none or cannot be read.
    std::function<std::string(const std::string &key)> ReadCache;
    std::function<void(const std::string &key, const std::string &value, int minutes)> WriteCache;
    std::function<void(const model::TPosExchangeRecordPosDTO &record)> UploadRecord;
    //! The record the server holds under the till's own number; nothing when it holds none.
    //! Raises when the server cannot tell (a resend then waits).
    std::function<std::optional<TPrizeRecord>(const std::string &tillRecordNo)> ReadRecord;
    //! The business server's saved and audited copy.
    std::function<std::unique_ptr<model::TOtherInout>(const model::TOtherInout &doc)> SaveAndAudit;
    //! The other-income record the business server holds under the bill number; null when it
    //! holds none. Raises when it cannot tell. Empty: a post whose reply was lost is never sent
    //! again by itself.
    std::function<std::unique_ptr<model::TOtherInout>(const std::string &billNo)> ReadIncome;
    //! Keeps the record at the till; empty: not kept.
    std::function<void(const model::TOtherInout &doc)> SaveLocal;

    // --- the screen ----------------------------------------------------------------------------
    std::function<std::vector<TPrizeActivity>()> FindActivities;
    std::function<std::vector<TPrizeRecord>(core::TDateTime dateFrom, core::TDateTime dateTo)> PageRecords;
    //! The pseudo order of a channel refund, numbered with the exchange's transaction number.
    std::function<std::unique_ptr<model::TPosOrder>(const model::TOtherInout &doc, const std::string &orderNo)>
        BuildRefundOrder;
    //! A new refund number of the pay number (the application's refund numbers), drawn before the
    //! refund is sent and kept in the journal entry with it.
    std::function<std::string(const std::string &payNo)> NewRefundNo;
    //! The channel's refund (operation 50) of the order under the refund number given: refunded,
    //! refused (nothing went back) or unknown (the money may have gone back). May raise.
    std::function<params::TTerminalAnswer(model::TPosOrder &order, const std::string &paymentType,
                                          const std::string &refundNo)>
        RefundOnline;
    //! The payment service's read-back of a refund by its pay and refund numbers: done (refunded),
    //! refused (the service holds no such refund) or unknown (cannot tell). Null: cannot tell.
    std::function<services::TPeerOutcome(const std::string &payNo, const std::string &refundNo)> ReadBackRefund;
    //! The payment service's read-back of an exchange's online payment by its pay number: done
    //! (paid; the proof's amount, when it has one, what was taken), refused (the service proves
    //! nothing was taken) or unknown (cannot tell). May raise (cannot tell). Null: cannot tell.
    std::function<services::TPeerOutcome(const std::string &payNo)> ReadBackPayment;
    //! The same of a payment made in the mode its entry keeps (nothing: none kept), closing a code
    //! the customer may still pay before "not paid" is believed; without it "not paid" of such a
    //! code is never believed.
    std::function<services::TPeerOutcome(const std::string &payNo, const std::optional<std::string> &mode)>
        ReadBackPaymentMadeIn;
    //! The payment service's reversal of an exchange's online payment under its pay number (a
    //! payment taken given back with it, a code the customer may still pay closed): refused once
    //! the service holds it closed, unknown otherwise. What makes a manager's finding that nothing
    //! was paid true before the exchange is given up. May raise (unknown). Null: none is reversed,
    //! and such a finding waits for a read-back that answers.
    std::function<services::TPeerOutcome(const std::string &payNo)> ReversePayment;
    //! The touch layout's item picture (the bytes of the image file) the tiles show; empty: none.
    std::function<std::string()> TilePicture;
    //! Shows the record dialog and answers its modal result (1 OK, 2 cancel).
    std::function<int(PrizeExchangeRecordModel &model)> RunRecordDialog;
};

//! The cache key of an offer's used pieces.
std::string PrizeUsedKey(const TPrizeOffer &offer);
//! The minutes from `now` to the end (23:59:59.999) of the day of `lastDay`; at least 1.
int MinutesToEndOfDay(core::TDateTime lastDay, core::TDateTime now);

//! The other-income record of an exchange or a refund ("兑奖"), booked now by the till's user in
//! its shift and made, not yet numbered; its memo says which of the two it is.
std::unique_ptr<model::TOtherInout> PrizeOtherIncome(const PrizeExchangePorts &ports, const std::string &tender,
                                                     double money, const std::string &memo);
//! At most that many characters of the UTF-8 text.
std::string PrizeTextHead(const std::string &text, std::size_t chars);

//! An exchange or refund between its payment and its last save, with its journal entry (also
//! when the till keeps no journal: the entry's stage is what is done).
struct PrizeBooking
{
    std::unique_ptr<model::TOtherInout> Doc;
    std::unique_ptr<model::TPosExchangeRecordPosDTO> Record;
    std::unique_ptr<params::TMoneyEntry> Entry;
    //! The exchange record may have reached the server already (an earlier attempt, a booking
    //! taken up from the journal): it is read back by its number before it is sent again.
    bool RecordMayBeSent = false;
    //! The same for the other-income record once it is no longer pending: it is read back by its
    //! bill number before it is posted.
    bool IncomeMayBeSent = false;
    ~PrizeBooking();
};

//! Keeps why a save stopped on the entry (and in the journal when there is one): the centre's
//! own refusal marks it refused, which nothing sends again before the cashier's retry.
void NotePrizeFailure(params::TMoneyEntry &entry, const params::TMoneyJournal *journal, const std::exception &e);
//! "兑奖单据[<number>]金额[<amount>]被中心拒绝" (of a refund "兑奖退款单据…").
std::string PrizeRefusedText(const params::TMoneyEntry &entry);
//! What the screen does once an exchange's or a refund's money moved and its saves are done, each
//! step once and marked in the entry: a limited offer's used pieces raised in the cache (as the
//! exchange's details keep them) and the drawer opened for its tender. Run by the screen before
//! the entry goes, and by the resolver that completes it; a failure is logged and named after the
//! completed operation's line, and never reopens its money.
void RunPrizeFollowUps(params::TMoneyEntry &entry, const params::TMoneyJournal *journal, const PrizeExchangePorts &ports);

//! Whether the entry's channel payment or refund may have moved money without the till knowing
//! it (in flight or unknown, or numbered by an older till that numbered before the call).
bool PrizeChannelOpen(const params::TMoneyEntry &entry);

class PrizeExchangeRecordModel
{
public:
    enum class Outcome { Stay, Ok, Cancel };
    enum class Focus { None, Tender, Shares, Ok };

    PrizeExchangeRecordModel(const PrizeExchangePorts &ports, TPrizeOffer offer);
    ~PrizeExchangeRecordModel();

    const TPrizeOffer &Offer() const { return m_offer; }
    const std::string &ItemText() const { return m_itemText; }
    const std::string &ExchangeText() const { return m_exchangeText; }
    int Shares() const { return m_shares; }
    //! Pieces: shares × pieces per share.
    double Pieces() const;
    double Money() const;
    //! "0.00".
    std::string MoneyText() const;
    const std::vector<std::string> &Tenders() const { return m_tenders; }
    int SelectedTender() const { return m_tender; }
    const std::string &Memo() const { return m_memo; }
    //! Where the last refusal put the focus.
    Focus FocusWanted() const { return m_focus; }
    //! OK is disabled while an exchange runs.
    bool Busy() const { return m_busy; }
    //! A paid exchange whose saves are not all done: OK completes it without a new payment.
    bool Pending() const { return m_pending != nullptr; }

    //! Whole shares.
    void SetShares(double shares);
    //! The number pad ("..."); false when cancelled.
    bool InputShares();
    void SelectTender(int index);
    //! The touch list beside the tender box ("..."); false when nothing was chosen.
    bool PickTender();
    //! At most 100 characters; the stored records keep "兑奖".
    void SetMemo(const std::string &memo);

    //! OK (F2).
    Outcome Confirm();

private:
    bool Check(double &newUsed);
    bool BuildBooking(PrizeBooking &booking, const std::string &tender);
    //! Ok when paid; Stay before any payment started, Cancel when it did not go through.
    Outcome PayOnline(PrizeBooking &booking);
    bool Save(PrizeBooking &booking);
    void Finish(PrizeBooking &booking);

    const PrizeExchangePorts &m_ports;
    TPrizeOffer m_offer;
    std::shared_ptr<const model::TPosItem> m_item;
    std::string m_itemText;
    std::string m_exchangeText;
    int m_shares = 1;
    std::vector<std::string> m_tenders;
    int m_tender = -1;
    std::string m_memo;
    Focus m_focus = Focus::None;
    bool m_busy = false;
    double m_newUsed = 0;
    std::unique_ptr<PrizeBooking> m_pending;
};

//! The record dialog for the offer; true when the exchange was recorded.
bool ShowPosExchangeRecordForm(const TPrizeOffer &offer, const PrizeExchangePorts &ports);

//! The saves of a booking from its journal stage on: the exchange record sent (when it may have
//! been sent before, only once the server's read-back by its number holds none), the other
//! income saved and audited once (when its money is not within ±0.001 of 0: kept in the pending
//! documents of the journal's program folder while it is posted, and read back by its bill
//! number before it is posted again) and kept at the till.
//! Raises what a save or the read-back raised; the entry then stays at the stage reached.
void CompletePrizeSaves(PrizeBooking &booking, const PrizeExchangePorts &ports);

//! Completes an exchange or refund a failure or a crash left after its money moved; one the
//! centre refused stays for the cashier (nothing of a refused one is sent again here); one only
//! numbered is dropped (nothing left the till). An exchange whose online payment is in flight or
//! unknown is first read back by its pay number: paid with its amount, its saves follow; proven
//! not paid, it is closed (Done: nothing was taken); paid with another amount or while the
//! service cannot tell, it stays open (never paid again). A refund through the channel in flight
//! or unknown is read back under its refund number the same way. What completes is booked into
//! the till's open shift when its own was closed meanwhile (the cashier told so after its line),
//! and what the screen does after the money moved follows (RunPrizeFollowUps).
params::TMoneyResolution ResolvePrizeEntry(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                            const PrizeExchangePorts &ports);
//! The same on the cashier's key: a refused entry is sent again under its own number (what the
//! servers may hold read back first).
params::TMoneyResolution RetryPrizeEntry(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                          const PrizeExchangePorts &ports);

} // namespace cards
