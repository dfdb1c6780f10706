// The resolvers of the card journal's deposits, reversed deposits and card payments: each
// reads the centre back by the record's own number and completes only the steps still
// missing, posting to the centre only when the read answered and holds no equal record. The
// IC card write is the card screen's (the card must be on the reader): an entry that still
// needs it stays pending for that screen.
#pragma once

#include "params/money/MoneyJournal.h"
#include "params/money/RefundsFoundGiven.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {
class ICardDepositService;
class ICardConsumeService;
class ITicketSendService;
} // namespace services
namespace model {
class TCardDeposit;
class TRelatCard;
class TReplaceCard;
}
namespace services::rpc {
class IMemberRpcService;
}

namespace params {

class OnlinePayQueries;

//! The peers a card operation's payment is taken through, as its journal entry names them.
namespace cardpeer {
inline constexpr const char *kOnlinePayment = "online payment";
inline constexpr const char *kTerminal = "terminal";
//! The operation's own post to the member centre is where the money moves (no payment before
//! it: a former card's balance carried over): an entry in flight is read back by that post.
inline constexpr const char *kMemberCentre = "member centre";
//! A deposit paid by a stored-value coupon: the coupon's write-off at the member programme's
//! coupon centre (the entry's PaymentRef the coupon's code) is where the money moves; an entry in
//! flight is read back by the coupon's state there.
inline constexpr const char *kStoredValueCoupon = "stored-value coupon";
//! A deposit's refund whose coupon, bought on an outside platform, is cancelled there (the
//! entry's PaymentRef the coupon's code): the cancel gives the buyer's money back at the
//! platform; an entry in flight is read back by the coupon's check there.
inline constexpr const char *kPlatformCoupon = "platform coupon";
} // namespace cardpeer

//! The steps after a deposit is stored (`TMoneyFollowUp` keys): the screen sends them with the
//! entry still open and marks each, the resolver that completes the deposit sends what is not
//! marked.
namespace depositfollowup {
//! The market actions' coupons of a stored deposit ("卡存款赠券").
inline constexpr const char *kMarketTickets = "depositTickets";
//! The card's issue log, when the card counts as issued only at its first deposit.
inline constexpr const char *kIssueLog = "issueLog";
inline constexpr const char *kMarketTicketsFailure = "卡存款赠券错误";
inline constexpr const char *kIssueLogFailure = "发卡日志保存失败";
//! The voucher the screen prints once the deposit (or its refund) is stored: owed by the screens
//! that print one, printed by the resolver that completes the deposit in their place.
inline constexpr const char *kVoucher = "depositVoucher";
inline constexpr const char *kVoucherFailure = "打印存款凭证失败";
} // namespace depositfollowup

struct TCardOpServices
{
    std::function<std::unique_ptr<services::rpc::IMemberRpcService>()> Members;
    std::function<std::shared_ptr<services::ICardDepositService>()> Deposits;
    std::function<std::shared_ptr<services::ICardConsumeService>()> Consumes;
    //! Stores the coupon an exchange deposit issued (its second record); null: none is kept.
    std::function<std::shared_ptr<services::ITicketSendService>()> TicketSends;
    //! Keeps the centre's copy of a renewal at the till (local-data tills); null: not kept.
    std::function<void(const model::TRelatCard &renewal)> StoreRenewal;
    //! Keeps the centre's copy of a replacement at the till (local-data tills); null: not kept.
    std::function<void(const model::TReplaceCard &replacement)> StoreReplacement;
    //! What a renewal (a replacement) this resolve completed gets as its screen gives it: the
    //! voucher (its question asked first, as the screen asks it), the receipt; null: none.
    std::function<void(const model::TRelatCard &renewal)> PrintRenewal;
    std::function<void(const model::TReplaceCard &replacement)> PrintReplacement;
    //! The voucher of a deposit this resolve completed whose screen owed one
    //! (depositfollowup::kVoucher), as the screen prints it; null: none.
    std::function<void(const model::TCardDeposit &deposit)> PrintDeposit;
    //! The till's issue log of a card that counts as issued only at its first deposit (the card
    //! programme's switch), written once that deposit is booked; null: not written.
    std::function<void(const model::TCardDeposit &deposit)> WriteIssueUserLog;
    //! Sends the market actions' coupons of a deposit this resolve completed, as the deposit
    //! screen does after a deposit it stored; null: none are sent.
    std::function<void(model::TCardDeposit &deposit)> SendDepositMarketTickets;
    //! Reads back, under the number the entry keeps (its PaymentRef, else its own number; a
    //! terminal's calls by the log ids its details name), the payment of an entry whose payment
    //! call may have taken money (stage InFlight or Unknown): held (taken: the operation is
    //! completed; a read-back that learnt the payment's own reference, the terminal slip's trace
    //! number, sets it as the entry's PaymentRef), not held (proven not taken: it is closed) or
    //! cannot tell (it stays open and named); `why` says what the read saw. Null: cannot tell.
    std::function<services::EHeld(TMoneyEntry &entry, std::string &why)> ReadBackPayment;
    //! The payment service's read-back of a channel refund under its pay and refund numbers, for
    //! an entry that gives money back through the channel (its RefundNo set): the card's side of
    //! such an entry is never booked before this read-back proves the refund. Null: cannot tell.
    std::function<services::TPeerOutcome(const std::string &payNo, const std::string &refundNo)> ReadBackRefund;
    //! Sends such an entry's channel refund again under its own refund number, where a person
    //! found it given and the payment service answers later that it holds none (the reversal
    //! booked on his word stands). Null: it cannot be sent again (named for a person).
    TRefundAgain RefundAgain;
};

using TPaymentReadBack = std::function<services::EHeld(TMoneyEntry &entry, std::string &why)>;

//! What a resolver does first with an entry whose payment call may have taken money (stage
//! InFlight or Unknown): the payment is read back under its number. Held: the entry is marked
//! Done and nullopt answered (the resolver goes on booking it); proven not held: Done (nothing
//! was taken, the entry is closed); cannot tell (or no read-back): Pending, the reason noted.
//! An entry that never left (Numbered or Refused) is Done at once (nothing was paid or sent);
//! nullopt at once for an entry at any other stage.
//! `again`: where the entry gives money back, how it is given back again when a person found it
//! given and the read-back then proves it was not (RefundFoundGivenAnswered); null: never.
std::optional<TMoneyResolution> ReadBackPaymentFirst(TMoneyEntry &entry, const TMoneyJournal &journal,
                                                     const TPaymentReadBack &readBack,
                                                     const TRefundAgain &again = {});

//! A deposit (its record a TCardDeposit); a reversed deposit is resolved the same way, the
//! reversal being a deposit of its own number. A reversal whose money went back through the
//! payment channel (the entry's RefundNo) is first read back as that refund: refunded, its
//! bookkeeping follows and its temporary deposit goes; proven not refunded, it is closed
//! (nothing went back); while the service cannot tell, it stays open and named. The till's own
//! copy is stored only where the till holds none of that number (the transaction query may have
//! stored it). A deposit completed here sends what its screen had still to send after it
//! (DepositFollowUps), each step once (a failure is named with the deposit, which stands).
TMoneyResolver CardDepositResolver(TCardOpServices services);

//! The read-back of an entry's channel refund as the journal's answer: held (refunded), not held
//! (the service holds no such refund) or cannot tell; `why` the reason when not held.
services::EHeld ReadBackEntryRefund(const TMoneyEntry &entry, const TCardOpServices &services, std::string &why);
//! A card payment (its record a TCardConsume), read back by its bill number.
TMoneyResolver CardConsumeResolver(TCardOpServices services);

//! A renewal (its record a TRelatCard), read back by its number among the card user's renewals.
TMoneyResolver CardRenewalResolver(TCardOpServices services);

//! A replacement or reissue (its record a TReplaceCard), read back by its number among the card
//! user's replacements.
TMoneyResolver CardReplaceResolver(TCardOpServices services);

//! Closes the journal's open entry of a reversal that was booked another way (the transaction
//! query settled its temporary deposit once its refund was read back there), so the login never
//! books it again; nothing when the journal holds none under that number.
void CloseDepositRefundBookedElsewhere(const TMoneyJournal &journal, const std::string &reversalFid);

//! The pay number the journal keeps with a reversal's channel refund of that refund number (the
//! number the refund went out against); empty when the journal holds no such entry. Raises when
//! the entry cannot be read.
std::string KeptDepositRefundPayNo(const TMoneyJournal &journal, const std::string &reversalFid,
                                   const std::string &refundNo);

//! What follows a stored deposit of the entry (kind deposit): its market actions' coupons, and
//! the card's issue log where the card counts as issued only at its first deposit (`issueLog`
//! says whether the caller's deposit is such a first one). Null steps are left out.
std::vector<TMoneyFollowUp> DepositFollowUps(model::TCardDeposit &deposit,
                                             bool issueLog,
                                             const std::function<void(model::TCardDeposit &)> &sendTickets,
                                             const std::function<void(const model::TCardDeposit &)> &writeIssueLog);

//! Registers the resolvers.
void RegisterCardOpResolvers(const TCardOpServices &services);
//! The till's read-back of a card operation's payment: an online payment is appealed under its
//! pay number (held only when the merchant's paid log shows it); a terminal's payment (a 触联
//! code's included) cannot be told from here (the terminal's log and the slip decide: the shell's wiring
//! reads a terminal's calls through the checkout's terminal log).
services::EHeld TillReadBackCardOpPayment(TMoneyEntry &entry, std::string &why);
//! The same read-back through the given payment queries (the till's own in
//! TillReadBackCardOpPayment). A manager's "资金未发生" closes the payment at the service first:
//! money the customer had paid that the closing gave back is noted on the entry, for him.
services::EHeld ReadBackCardOpPayment(OnlinePayQueries &queries, TMoneyEntry &entry, std::string &why);
//! The services of the till: the member centre's client, the local card services.
TCardOpServices TillCardOpServices();
//! A deposit refund's channel refund sent again under its own numbers over the running till's
//! payment services (TCardOpServices::RefundAgain).
services::TPeerOutcome TillDepositRefundAgain(const TMoneyEntry &entry);

} // namespace params
