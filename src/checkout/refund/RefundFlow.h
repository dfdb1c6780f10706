// The refund of a paid order along its original route ("原单退款"): every tender of the original
// is paid back through the channel that took it (the online channels, the partner programmes,
// count cards, mall points, gold beans, stored-value cards), the rest in cash, and the refund
// order is stored once.
//
// Every check that can refuse runs before any money moves: the balance, the large-refund and
// points questions, the gift-card records, the refused channels, the refund-state queries and
// every channel's confirmation. Only then do the channels refund, each a step of the original
// order's refund entry in the money journal, marked in flight before it is sent and done after
// it went through; the stored refund order marks the entry "saved", and it goes once the steps
// after the save are done. A refund opened again for the same original order (also after a restart) reuses
// the journaled refund numbers: a channel done is skipped once the payment service confirms it,
// one sent is asked for before it is sent again under the same number, so a part refund is
// never booked twice.
//
// The model shows nothing itself: it asks through core::IPrompt; the retries wait on the
// scheduler while the till's messages keep running.
#pragma once

#include "checkout/ports/IPartnerRefunds.h"
#include "checkout/refund/RefundJournal.h"
#include "checkout/refund/RefundTenders.h"
#include "core/TDateTime.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/payment/TerminalAnswer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
class IScheduler;
} // namespace core
namespace model {
class TPayment;
class TPaymentArray;
class TPosOrder;
class TPosOrderDetail;
class TPosOrderDetailArray;
} // namespace model
namespace services {
class IPOSOrderService;
}

namespace checkout {

class ICheckoutDevices;
class IReceiptPrinting;

//! The wait before each repetition of an online refund the service called a repeat.
inline constexpr std::chrono::milliseconds kOnlineRefundRetryDelay{2000};

//! One row of the online channels, in the order they are refunded.
struct OnlineRefundChannel
{
    //! The tender's name; empty for the 触联 row (any of its tender names).
    const char *Tender;
    //! The failure text: "%s" the error text (the tender name first for "微信刷脸支付").
    const char *FailureText;
    //! A refund the service answers with its number booked already is read back and sent again
    //! under the same number (at most four more times) before it is left unknown.
    bool Retries;
};

//! The twelve rows.
const std::vector<OnlineRefundChannel> &OnlineRefundChannels();
//! The 触联 tender names; the first of the order's is the 触联 row's tender.
const std::vector<std::string> &ChulianPaymentTypes();
//! The order's first 触联 tender; null when none.
const model::TPayment *FindChulianPayment(const model::TPosOrder &order);

//! The tenant's switches the refund reads (the shell fills them from the parameters).
struct RefundSettings
{
    //! Ask "确实要打印单据么？" before the receipt.
    bool ShowPrintTips = false;
    //! The shop reports its Alipay refunds to TaoXianDa.
    bool TaoXianDa = false;
    //! The refund-state query with its status text (else the plain refund query).
    bool CardPayDiscountTenant = false;
    //! A part refund of a "积分抵扣" tender is converted to cash.
    bool PointDeductTenant = false;
    //! The tenant has no refund rules of its own (a whole refund returns the order's points).
    bool NotOwnRoundingTenant = true;
    //! A red-letter e-invoice is asked for on returns.
    bool RedFlushInvoice = false;
};

//! What the refund reaches outside its order; an empty row refuses an order that needs it
//! before any money moves ("[%s]退款失败[退款通道不可用]"), except where noted.
struct RefundFlowParts
{
    core::IPrompt &Prompt;
    services::IPOSOrderService &Orders;
    const RefundJournal &Journal;
    core::IScheduler &Scheduler;
    //! Keeps the till's messages going until `due()` is true.
    std::function<void(const std::function<bool()> &due)> RunUntil = {};
    //! The online-pay queries and channel of the running till; empty: no online refund.
    std::function<params::OnlinePayQueries()> Online = {};
    //! A new refund number of the pay number (the application's refund numbers).
    std::function<std::string(const std::string &payNo)> NewRefundNo = {};
    IPartnerRefunds *Partners = nullptr;
    //! The drawer and the customer display; null shows nothing.
    ICheckoutDevices *Devices = nullptr;
    //! Null prints nothing.
    IReceiptPrinting *Receipts = nullptr;
    RefundSettings Settings = {};
    //! The till's machine identifier.
    std::function<std::string()> MachineId = {};
    //! The refund order takes the numbers it lacks (empty: the local order table's counters).
    std::function<void(model::TPosOrder &order)> ReserveNumbers = {};

    // --- the checks -----------------------------------------------------------------------
    //! The original's gift-card consumptions are known (empty: a "礼品卡" tender is refused).
    std::function<bool(const model::TPosOrder &original)> HasGiftCardConsumeRecords = {};
    //! The 触联 refund input: paid when the terminal refunded, failed when it did not (`error`
    //! its text), unknown when its answer proved nothing (the cashier was told to check the slip).
    std::function<services::TPeerOutcome(model::TPosOrder &refund, std::string &error)> ChulianRefundInput = {};
    //! What the terminal's log holds of the 触联 refund of the refund order of that number (held,
    //! not held, cannot tell); empty: a refund sent before is asked of the cashier by the slip.
    std::function<services::EHeld(const std::string &refundOrderNo)> ChulianRefundHeld = {};

    // --- the channels besides the online ones: true when refunded, else false with `error`.
    //! The count-card exchange's return under the original's relation number (the same on every
    //! attempt): done (the centre's duplicate-number answer included), refused (nothing went
    //! back, its reason) or unknown (the units may be back: the step stays open, and the next
    //! refund of the original sends it again under that number, whose answer settles it);
    //! `returnedMoney` the split money given back.
    //! `sentBefore`: the refund's journal held the step from an earlier send that may have reached
    //! the centre.
    std::function<services::TPeerOutcome(const model::TPosOrder &original, const model::TPosOrder &refund,
                                         double &returnedMoney, bool sentBefore)>
        ReturnExchangeCardConsume = {};
    //! "Ostrand商城积分": the mall's refund of the order (tenant, original number): done, refused
    //! (the mall's own refusal, its reason) or unknown (the reply lost or proving nothing).
    std::function<services::TPeerOutcome(const std::string &bookCode, const std::string &originalNo)> MallRefund = {};
    //! "金豆": the original's gold-bean tender given back, as the mall's.
    std::function<services::TPeerOutcome(const model::TPosOrder &original, const model::TPayment &tender)>
        RefundGoldBeans = {};
    //! The TaoXianDa report of an Alipay refund; empty: not reported.
    std::function<void(const model::TPosOrder &refund)> ReportTaoXianDaRefund = {};

    // --- the save and after it (empty rows are skipped with one log line) -----------------------
    //! The card and wallet bookings of the stored refund order (gift-card debits, point payments,
    //! the coin wallet, the return log lines).
    std::function<void(model::TPosOrder &saved)> Bookings = {};
    //! The coupons of `couponLines` cancelled at their issuers for the stored refund.
    std::function<void(model::TPosOrder &original, const model::TPosOrderDetailArray &couponLines,
                       const std::string &savedNo)>
        CancelCoupons = {};
    //! The expiry of a used coupon (its ticket UUID); 0 when unknown.
    std::function<core::TDateTime(const std::string &bookCode, const std::string &ticketUuid)> CouponValidDate = {};
    //! The give-back of an expired coupon of the original at the coupon centre under the stored
    //! refund's number, journalled and read back (what the centre answered, told to the cashier
    //! there): true once the centre holds it given back.
    std::function<bool(const model::TPosOrder &original, const std::string &savedNo, const model::TPosOrderDetail &line)>
        GiveBackCoupon = {};
    //! The silent run gives the original's once-per-member promotion keys back.
    std::function<void(const model::TPosOrder &original)> ReleaseOncePromotionKeys = {};
    //! The stored-value card refunds of the stored order: false cancels the dialog; `state` in
    //! and out (above 1: a card refund failed). Empty: the card lines stay stored with their
    //! balance for the supplementary debit (state 2).
    //! `keep` as the card tender ports have it.
    std::function<bool(model::TPosOrder &saved, bool keep, int &state)> ShowCardConsumeRefundForm = {};
    //! The partner chain card's consumptions of the stored order cancelled.
    std::function<void(model::TPaymentArray &tenders)> CancelQzqzConsumes = {};
    //! The red-letter e-invoice of the original order number.
    std::function<void(const std::string &originalNo)> RedFlushEInvoice = {};
    //! The coupon reversal job (tenant, lines, stored number, original number, original branch).
    std::function<void(const model::TPosOrder &original, const model::TPosOrder &saved)> StartCouponReversal = {};
    //! The member's points of the stored refund; `whole` passes the reference.
    std::function<void(model::TPosOrder &saved, bool whole)> PostPoints = {};
    //! The upload of the stored refund order.
    std::function<void(const model::TPosOrder &saved)> StartUpload = {};
    //! Told "refund-done <channel>" once a channel's refund is journaled done, "refund-stored
    //! <number>" once the refund order is stored (its journal not yet marked), "refund-saved
    //! <number>" once the journal is marked saved and "refund-step <name>" once a
    //! step after the save is journaled begun (the crash tests stop there).
    std::function<void(const std::string &point)> Reached = {};
};

//! One refund: the original order, the refund order built by the sale screen, the coupon lines
//! reversed with it.
class RefundFlow
{
public:
    RefundFlow(RefundFlowParts parts,
               const model::TPosOrder &original,
               model::TPosOrder &refund,
               const model::TPosOrderDetailArray *couponLines,
               bool returnCoupons,
               bool interactive);
    ~RefundFlow();

    //! The dialog's show step: the refund order's tenders made from the original's.
    void ShowTenders(const RefundTenderRules &rules);
    const RefundTenderView &TenderView() const noexcept { return m_view; }
    //! "转全现金退款": with `allowed` (the cashier's right "转全现金退款"/"查询") the tenders become
    //! one cash tender; false when nothing changed (also while a channel's refund of the original
    //! went back or may have: the cashier is told why).
    bool TurnToCash(bool allowed);
    //! The grid rows of the tenders as they stand.
    std::vector<RefundGridRow> Rows() const;

    //! The confirm sequence ("确认退款(F2)"): true when the dialog closes with OK (the refund
    //! order stored and its card refunds not cancelled). False leaves the refund order unsaved
    //! unless Saved() says otherwise.
    bool Confirm();

    bool Saved() const noexcept { return m_saved; }
    int CardRefundState() const noexcept { return m_cardRefundState; }
    //! The OK and cancel keys are usable (off from the save on; cancel again when it failed).
    bool OkEnabled() const noexcept { return m_okEnabled; }
    bool CloseEnabled() const noexcept { return m_closeEnabled; }
    //! Ctrl+Alt+R: a replacement payment reference ("请输入同步周期校验码："); cancel keeps none.
    void AskReferenceNo();
    const std::string &ReferenceNo() const noexcept { return m_referenceNo; }
    void SetReferenceNo(std::string referenceNo) { m_referenceNo = std::move(referenceNo); }
    //! The refund was turned into one cash tender.
    bool ConvertedToCash() const noexcept { return m_convertedToCash; }

    //! The payment reference of the original: OrderNo, with a short OrderPayNo appended, or a
    //! long OrderPayNo alone.
    static std::string PaymentReference(const model::TPosOrder &original);

private:
    bool Checks();
    bool CheckOnlineRefundState(bool &skip);
    //! Gives the refund order its own number (the day's next), unless it has one.
    void ReserveRefundNumber();
    bool OnlineRefunds();
    //! A 触联 refund sent before whose outcome was not learnt: read back from the terminal's log
    //! under its refund order's number, else asked of the cashier by the slip. True when the
    //! refund may go on (the step then done, or in flight to be sent again).
    bool ChulianReadBack(RefundChannelStep &step);
    //! A refund sent before whose outcome no peer can show (the mall's, the gold beans'), asked
    //! of the cashier: true when the refund may go on (as above); false leaves it unknown.
    bool CashierChecked(RefundChannelStep &step, const std::string &question);
    //! The mall's refund (else the gold beans'), which no peer can read back: done, refused (the
    //! step goes: nothing moved) or unknown (the step stays, named; false).
    bool RefundWithoutReadBack(bool mall, const std::string &name, RefundChannelStep &step);
    //! False (the cashier told) when the refund gives back part of a tender on a service that can
    //! only give back the whole payment.
    bool RefusePartOfAWholeCancel();
    bool RefundOnline(const OnlineRefundChannel &row, const model::TPayment &tender, params::OnlinePayQueries &queries);
    bool OtherRefunds();
    bool RefundPartner(const std::string &tenderName);
    //! A partner refund sent before whose outcome was not learnt, asked of the programme's pay
    //! log: true when it may go on (the step then done, or to be sent again because the
    //! programme holds no such refund); false (the step unknown, the cashier told) when the
    //! programme cannot tell.
    bool PartnerReadBack(PartnerProgramme programme, const model::TPayment &tender, RefundChannelStep &step);
    bool Save();
    //! The journal marked "saved" with what the steps after the save need.
    void MarkSaved();
    //! The order (this refund's, stored under the journaled number) is stored settled.
    static bool IsStoredCompleted(const model::TPosOrder &stored);
    void ReverseExpiredCoupons();
    //! The steps after the save, each journaled when it starts and when it ends, each once:
    //! one the journal has done is skipped, one a stop cut short runs again when `repeatable`
    //! (running it twice gives and takes nothing twice), else the cashier is asked to check it.
    bool AfterSave();
    bool Step(const char *name, const char *label, bool repeatable, const std::function<void()> &run);
    //! The card refunds leave the stored refund order settled even when they fail: the silent
    //! run, or another channel gave money back before the save.
    bool KeepsOrderThroughCardRefunds() const;
    friend bool FinishSavedRefund(RefundFlowParts parts, const RefundJournalEntry &entry);
    bool Resume(const RefundJournalEntry &entry, std::unique_ptr<model::TPosOrder> stored);
    void FinishJournal();
    bool CouponDeduction() const;
    //! False (the cashier told why) while a channel's refund of the original went back or may
    //! have: the refund's tenders are not turned into another tender then.
    bool MayChangeTenders();
    //! The step of the channel, journaled in flight before its money moves (raises when the
    //! journal cannot be written: nothing is sent then).
    //! `settledBySendingAgain`: its service answers the same refund sent again as the first.
    RefundChannelStep &Journaled(const std::string &channel, const std::string &tender, double amount,
                                 const std::string &refundNo, bool settledBySendingAgain = false);
    //! After money moved: a failure is logged, the refund goes on.
    void WriteJournal();
    //! Whether the step is held given back on a manager's finding alone, no answer of the service
    //! proving it.
    bool GivenBackOnAPersonsWord(const RefundChannelStep &step) const;
    //! The same while the programme has not answered it since (neither its pay log nor a refund
    //! sent again under the order reference proved it): the refund's entry is its check, kept
    //! past the save until the programme answers.
    bool UnconfirmedOnAPersonsWord(const RefundChannelStep &step) const;
    //! The programme answered a step held given back on a person's word: kept in the entry, so that
    //! nothing asks it again.
    void KeepConfirmed(const RefundChannelStep &step);
    //! The programme's refund of the tender sent (its pay log asked between tries): true when it
    //! took it; `error` its words otherwise.
    bool SendPartnerRefund(PartnerProgramme programme, model::TPayment &tender, std::string &error);
    //! Once the refund order is stored: each partner refund held given back on a person's word
    //! whose programme has not answered is asked of its pay log (unless it could not tell in this
    //! run), and one the programme does not hold is sent again under its order reference (the
    //! difference named). True when none is left unanswered; false keeps the journal's entry for
    //! the next login, which asks again.
    bool PartnerRefundsAnswered(model::TPosOrder &saved);
    void Wait(std::chrono::milliseconds delay);
    void Refuse(const std::string &text);
    //! The cashier is told a refund whose outcome is unknown, with its number and amount.
    void TellUnknownRefund(const RefundChannelStep &step);

    RefundFlowParts m_parts;
    const model::TPosOrder &m_original;
    model::TPosOrder &m_refund;
    const model::TPosOrderDetailArray *m_couponLines;
    bool m_returnCoupons;
    bool m_interactive;
    std::string m_refundOrderNo;
    std::string m_referenceNo;
    std::string m_payNo;
    bool m_whole = false;
    bool m_saved = false;
    bool m_convertedToCash = false;
    bool m_okEnabled = true;
    bool m_closeEnabled = true;
    bool m_skipOnline = false;
    int m_cardRefundState = 0;
    RefundJournalEntry m_journal;
    RefundTenderRules m_rules;
    RefundTenderView m_view;
    std::unique_ptr<model::TPosOrder> m_stored;
    //! The steps held given back on a person's word whose programme's pay log could not tell in
    //! this run (not asked again before the save's end).
    std::vector<std::string> m_unansweredNow;
};

//! The refund dialog over its flow: the show step, then `runDialog` until it closes. True when
//! it closed with OK.
bool ShowRefund(RefundFlowParts parts,
                const model::TPosOrder &original,
                model::TPosOrder &refund,
                const model::TPosOrderDetailArray *couponLines,
                bool returnCoupons,
                const RefundTenderRules &rules,
                const std::function<bool(RefundFlow &flow)> &runDialog);
//! After a restart: the steps after the save of a refund the journal holds "saved" that were
//! not done (the original and the coupon lines as the journal kept them, the refund order as
//! stored). True when they ran to the end; the journal entry goes either way once they ran.
bool FinishSavedRefund(RefundFlowParts parts, const RefundJournalEntry &entry);
//! The silent refund of a reversal (no show step, nothing printed); true when stored.
bool RunRefund(RefundFlowParts parts,
               const model::TPosOrder &original,
               model::TPosOrder &refund,
               const model::TPosOrderDetailArray *couponLines,
               int &cardRefundState,
               bool returnCoupons);

} // namespace checkout
