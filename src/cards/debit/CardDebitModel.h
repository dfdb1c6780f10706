// The debit of one stored-value card payment of a settled order ("消费卡消费"): the card is
// checked, a consumption record is booked (at the member centre for magnetic and electronic
// cards, in the local table and on the card for IC cards), the payment line is marked debited
// and stored, the voucher printed. A negative amount gives money back to the card ("反消费").
//
// The order of the steps is fixed so that a card is never charged twice for one line: before
// anything is booked the centre (or, for an IC card, the local table) is asked whether the
// line's consumption is already there, and then the line is only completed from it; a journal
// entry covers the time from before the booking until the line is stored, so a till stopped in
// between completes the line at the next start and never debits again.
#pragma once

#include "cards/debit/CardDebitJournal.h"
#include "core/Exception.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "model/sales.h"
#include "platform/cards/ISmartCardService.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
class IClock;
class IPrompt;
} // namespace core
namespace platform {
class ISleeper;
}
namespace services {
class IPOSOrderService;
class ICardConsumeService;
class ICardUserService;
class IBizJsonRpcService;
namespace rpc {
class IMemberRpcService;
class ICardRemoteRpcService;
} // namespace rpc
} // namespace services

namespace params {
class TMoneyJournal;
}

namespace cards {

inline constexpr const char *kMediumIc = "IC卡";
inline constexpr const char *kMediumMagnetic = "磁条卡";
inline constexpr const char *kMediumElectronic = "电子卡";
inline constexpr const char *kStoredValueCard = "储值卡";
//! What the debit with a card read by the caller answers after a remote time-out.
inline constexpr const char *kCardFail = "Card_Fail";

//! The tenant lists of the debit's variants.
namespace debittenants {
//! Kept for the tenant settings; a debit whose outcome is unknown is never a plain failure, so
//! the order it belongs to is never anti-settled for it.
inline constexpr const char *TimeoutCountsAsFailure = "TimeoutCountsAsFailureTenants";
//! The card holder's name stays off the IC card's consumption record.
inline constexpr const char *NoCustNameOnCard = "NoCustNameOnCardTenants";
//! A negative amount is given back without the cashier's confirmation.
inline constexpr const char *ReversalConfirmExempt = "ReversalConfirmExemptTenants";
} // namespace debittenants

//! How the dialog closed: OK (debited), Cancel (nothing done), Abort (the debit broke off after
//! the booking may have started).
enum class DebitResult : int { OK = 1, Cancel = 2, Abort = 3 };

class CardDebitModel;

//! What the debit works with. Empty functions take the till's own (the session's services,
//! the member centre, the host's callers).
struct CardDebitParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! The waits between the remote retries.
    platform::ISleeper *Sleeper = nullptr;
    services::IPOSOrderService *Orders = nullptr;
    services::ICardConsumeService *Consumes = nullptr;
    services::ICardUserService *CardUsers = nullptr;
    services::rpc::IMemberRpcService *Member = nullptr;
    services::rpc::ICardRemoteRpcService *CardRemote = nullptr;
    services::IBizJsonRpcService *Biz = nullptr;
    //! The IC card reader's card service; null: the till has no reader.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    //! Null: no journal (a till without a program folder).
    CardDebitJournal *Journal = nullptr;
    //! The card operations' journal, which keeps an IC write of unknown result for the card's
    //! next read; null: the journal of the program folder.
    const params::TMoneyJournal *CardOps = nullptr;
    //! The central card user of a card user number.
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum)> ReadCardUser;
    //! The member of a card user and a member by its id (null when none; may raise).
    std::function<std::unique_ptr<model::TCustomerDTO>(int cardUserNum)> ReadMemberByCardUserNum;
    std::function<std::unique_ptr<model::TCustomerDTO>(const std::string &id)> ReadMemberById;
    //! Whether the card may be worked without the IC card on the reader.
    std::function<bool(const model::TCardUser &card)> CanDebitWithoutIcCard;
    //! The background upload of an IC card's consumption.
    std::function<void(const model::TCardConsume &consume)> StartIcUpload;
    //! The consumption voucher; empty: nothing printed.
    std::function<void(const model::TCardConsume &consume)> PrintConsumeReceipt;
    //! The pending-debit offer's debit of an order (re-read, keep-order, tip); empty: no offer.
    std::function<bool(model::TPosOrder &order)> DebitPendingOrder;
    //! Repairs the deposit and consumption totals written on an IC card; empty: the till's own
    //! repair over these parts' card reads and reader.
    std::function<void(const platform::TCardData &card)> RepairIcCardTotals;
    //! The holder-data screen for a card with incomplete data; empty: told as not built.
    std::function<void(const model::TCardUser &card)> ShowModifyCustInfoForm;
    //! The member query screen; empty: the query key stays hidden.
    std::function<void(const std::string &medium)> ShowCustomerQueryForm;
    //! The lucky-customer draw on a consumption.
    std::function<void(model::TCardConsume &consume)> DrawLuckyCustomer;
    //! A new uuid text.
    std::function<std::string()> NewUuid;
    //! Shows the prepared dialog and answers how it closed; empty: DebitResult::Cancel.
    std::function<DebitResult(CardDebitModel &model)> RunDialog;

    //! These parts with every empty member filled with the till's own.
    CardDebitParts Filled() const;

    //! The services Filled made, kept for the parts' life.
    std::shared_ptr<void> OwnedServices;
};

//! Whether a card held on this medium may be debited without reading an IC card: electronic
//! and magnetic cards may, IC cards may not; a medium of another name follows the till's card
//! hardware (magnetic cards: it may).
bool CanDebitWithoutIcCard(const std::string &medium, bool magneticCardEnabled);

//! Whether two consumptions are the same booking: number, card user, bill and amount.
bool SameCardConsume(const model::TCardConsume &a, const model::TCardConsume &b);

//! The amount points are counted on: the point-earning sale lines less the returned ones, less
//! (unless reversing) the order's stored-value payments already debited, never past 0.
double PointBaseMoney(const model::TPosOrder &order, bool reversal, services::IPOSOrderService &orders);

//! The text a log line shows of a card number: only its last four characters.
std::string MaskedCardNo(const std::string &number);

//! Completes a payment line from the consumption already booked for it (the line's card is not
//! touched again); a refund line only gets its amounts.
void CompletePaymentFromConsume(model::TPayment &payment, const model::TCardConsume &booked, bool magnetic);
//! Stores a payment line: locally when it belongs to the active shift, else at the business
//! server ("BizJsonRPC.updatePaymentV2"). Raises what the store raised.
void StorePaymentLine(const CardDebitParts &parts, model::TPayment &payment);
//! The consumption booked for a payment line and card user: the member centre's for a magnetic
//! card, the local table's (of the line's shift) for an IC card; null when none of that amount.
std::unique_ptr<model::TCardConsume> BookedConsumeOf(const CardDebitParts &parts,
                                                     const model::TPayment &payment,
                                                     int cardUserNum,
                                                     bool ic);
//! A booking found under a payment number that does not prove this one: the number names another
//! booking too (a sale and its reversal), of another sign or amount. The debit cannot tell.
class ECardConsumeCannotTell : public core::Exception
{
public:
    ECardConsumeCannotTell(const std::string &paymentNo, double held, double money);
};
//! The reversal booked for an order's payment line (the order's reversal read,
//! "CardJsonRPC.readUnCardConsumeByOrderNo", which answers the reversal the centre holds, else the
//! order's own consumption): null when none is held; raises ECardConsumeCannotTell for a reversal
//! of another amount.
std::unique_ptr<model::TCardConsume> BookedReversalOf(const CardDebitParts &parts, const std::string &paymentNo,
                                                      int cardUserNum, double money);
//! The journal's debits left by a till that stopped: each line whose consumption was booked is
//! completed and stored, every other entry dropped (the line stays for the supplementary
//! debit); an entry whose booking cannot be asked now stays for the next start. The count of
//! lines completed.
int ResolvePendingCardDebits(const CardDebitParts &parts);
//! The money journal's resolver of one debit entry (kind kCardDebitJournalKind), the same way:
//! Done when the line is completed or nothing is booked, Pending (the reason noted) while the
//! booking cannot be asked.
params::TMoneyResolution ResolveCardDebitEntry(const CardDebitParts &parts, params::TMoneyEntry &entry,
                                               const params::TMoneyJournal &journal);

class CardDebitModel
{
public:
    CardDebitModel(const CardDebitParts &parts,
                   model::TPayment *payment,
                   model::TPosOrder *order,
                   std::string medium,
                   bool reversal);
    ~CardDebitModel();

    //! Preparation of the shown dialog (steps of the medium, the card, the member); nullopt when
    //! ready to show, else the result the dialog ends with without showing.
    std::optional<DebitResult> PrepareShown();
    //! Preparation of the automatic debit; false when nothing can be debited.
    bool PrepareAutomatic();
    //! Preparation with the card data (IC) or card user (magnetic) the caller read.
    bool PrepareWithCard(const platform::TCardData *cardData, const model::TCardUser *cardUser);

    // --- what the dialog shows ---------------------------------------------------------------
    const std::string &Medium() const { return m_medium; }
    std::string PrintedNum() const;
    std::string HolderName() const;
    std::string CardTypeName() const;
    std::string StateName() const;
    double Balance() const;
    double ConsumeMoney() const { return m_consumeMoney; }
    double Invoice() const { return m_invoice; }
    bool AmountLocked() const { return m_payment != nullptr; }
    bool ConsumeEnabled() const { return m_consumeEnabled; }
    bool QueryAvailable() const;
    void SetConsumeMoney(double money);
    //! The invoice amount: whole numbers of at most six characters.
    void SetInvoiceText(const std::string &text);
    std::string InvoiceText() const;
    //! Which box the dialog focuses after the last refusal ("money" or "invoice").
    const std::string &FocusBox() const { return m_focus; }

    // --- actions -----------------------------------------------------------------------------
    //! F2: one debit; the result the dialog closes with, nullopt when it stays open.
    std::optional<DebitResult> Consume();
    //! F5: the member query screen.
    void Query();
    //! F12.
    DebitResult Cancel();

    //! The last debit's outcome: done (with its consumption's number and money), refused (nothing
    //! was debited: a check, the cashier or the centre stopped it) or unknown (the centre may hold
    //! it: never given up, read back first).
    const services::TPeerOutcome &Outcome() const { return m_outcome; }

    // --- the rules, reachable for the tests --------------------------------------------------
    std::unique_ptr<model::TCardConsume> BuildCardConsume() const;
    bool CheckCardConsume();

private:
    struct Done
    {
        std::optional<DebitResult> Result;
    };
    bool PrepareMagnetic(bool shown, const model::TCardUser *given);
    bool ReadMembers();
    //! Reads the members and takes the line's money as the debit's; false when the read stops it.
    bool FinishPrepare();
    bool SaveMagnetic(model::TCardConsume &record, std::unique_ptr<model::TCardConsume> &saved);
    //! The record the centre holds, or null: `unknown` then tells whether it may hold it.
    std::unique_ptr<model::TCardConsume> SaveWithReadBack(model::TCardConsume &record, bool &unknown);
    //! Whether the journal holds an earlier debit of this line that may be booked.
    bool EarlierDebitOpen() const;
    bool WriteIcCard(model::TCardConsume &saved);
    //! Journals an IC debit whose write cannot be read back, for the card's next read.
    void KeepIcConsumeForNextRead(const model::TCardConsume &saved, double before) const;
    std::unique_ptr<model::TCardConsume> BookedBefore() const;
    void CompleteFromBooked(const model::TCardConsume &booked);
    bool StoreLine(const char *failLog);
    void AfterDebit(const model::TCardConsume &saved);
    void OfferPendingCardDebit(int cardUserNum);
    bool IsIc() const;
    int CardUserNum() const;
    std::string PhysicalNum() const;
    int CardType() const;
    int ConsumeCount() const;
    double PresentBalance() const;
    std::string JournalKey() const;

    CardDebitParts m_parts;
    model::TPayment *m_payment;
    model::TPosOrder *m_order;
    std::string m_medium;
    bool m_reversal;
    std::optional<platform::TCardData> m_cardData;
    std::unique_ptr<model::TCardUser> m_cardUser;
    std::string m_readPrintedNum;
    std::unique_ptr<model::TCustomerDTO> m_cardMember;
    std::unique_ptr<model::TCustomerDTO> m_orderMember;
    double m_consumeMoney = 0;
    double m_invoice = 0;
    bool m_consumeEnabled = true;
    services::TPeerOutcome m_outcome = services::TPeerOutcome::Refused("");
    std::string m_focus;
};

//! The shown dialog for one payment line; `outcome`, when given, takes the last debit's outcome.
DebitResult ShowCardConsumeDialog(const CardDebitParts &parts,
                                  model::TPayment *payment,
                                  model::TPosOrder *order,
                                  const std::string &medium,
                                  bool reversal,
                                  services::TPeerOutcome *outcome = nullptr);
//! One debit without the dialog; the line's PaymentBalance 0 tells it went through.
void DebitPaymentAutomatically(const CardDebitParts &parts,
                               model::TPayment &payment,
                               model::TPosOrder *order,
                               const std::string &medium,
                               bool reversal);
//! One debit with the card the caller read; kCardFail after a remote time-out, else "".
std::string DebitPaymentWithReadCard(const CardDebitParts &parts,
                                     model::TPayment &payment,
                                     const platform::TCardData *cardData,
                                     const model::TCardUser *cardUser,
                                     bool reversal,
                                     const std::string &medium,
                                     model::TPosOrder *order);

} // namespace cards
