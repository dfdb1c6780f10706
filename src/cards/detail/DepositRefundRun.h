// The refund of a card deposit from the member detail screen ("退款"): after the checks the
// reversal (a deposit of the opposite sign) is numbered and put in the card journal, the
// payment goes back through the channel that took it (the bank-card terminal, the online
// channel, or the platform coupon that paid it is cancelled), the reversal is stored at the
// centre and at the till, an IC card is written, the coupons given with the deposit are
// invalidated and the receipt printed.
//
// An online refund is numbered before it is sent: its refund number, pay number and amount are
// written into the journal entry, marked in flight, before the first byte, so a till stopped
// inside the call, or a refund whose result was not learnt, leaves an entry the login reads back
// under that number (and the transaction query may settle through its temporary deposit: the
// first to book it wins, the other finds it booked).
//
// The journal entry holds the payment's reference once the money went back, so a failure
// after it (the centre's store, the till's store, the card write) leaves a reversal the
// journal completes under its number, never a second payout. A card write the cashier gives
// up on waits for the card's next read.
#pragma once

#include "cards/detail/DepositCouponCancel.h"
#include "cards/detail/DepositRefundChecks.h"
#include "model/cards.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "params/payment/TerminalAnswer.h"
#include "platform/cards/ISmartCardService.h"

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
namespace params {
class TMoneyJournal;
}

namespace cards {

class ICardPaymentChannels;
struct DetailDepositSelection;

struct DepositRefundParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! The waits between the centre's read-backs.
    platform::ISleeper *Sleeper = nullptr;
    //! Null: no journal.
    const params::TMoneyJournal *Journal = nullptr;
    //! The checks before anything moves (prompt and clock taken from here).
    DepositRefundCheckParts Checks;
    //! The cancel of a platform coupon that paid the deposit (prompt, clock and sleeper too).
    DepositCouponCancelParts Coupons;

    std::string BookCode;
    int BranchNum = 0;
    std::string BranchName;
    std::string OperatorName;
    bool LocalDataMode = false;
    //! PosConfig's bank integration ("MisAllinPay").
    bool MisAllinPayEnabled = false;
    std::string MisAllinPayType;
    std::function<bool(const std::string &paymentType)> IsChulianPaymentType;
    std::function<bool(const std::string &paymentType)> IsOnlinePaymentType;

    //! The voucher number the 触联 terminal reverses ("请输入凭证号："); nullopt when cancelled.
    std::function<std::optional<std::string>(const std::string &caption)> InputVoucher;
    //! Null: the bank-card terminal is not there (a bank-card refund is refused).
    ICardPaymentChannels *Channels = nullptr;
    //! The pseudo order of the refunded deposit's online payment (numbered with its number).
    std::function<std::unique_ptr<model::TPosOrder>(const model::TCardDeposit &refunded)> BuildRefundOrder;
    //! A new refund number of the pay number (the application's refund numbers), drawn before the
    //! refund is sent and kept in the journal with it.
    std::function<std::string(const std::string &payNo)> NewRefundNo;
    //! The online channel's refund (operation 50) of the order for the payment type under the
    //! refund number given: refunded, refused (nothing went back) or unknown (the money may have
    //! gone back). May raise.
    std::function<params::TTerminalAnswer(model::TPosOrder &order, const std::string &paymentType,
                                          const std::string &refundNo)>
        RefundOnline;
    //! The payment service's read-back of a refund by its pay and refund numbers, asked before a
    //! refusal is taken (a refund booked behind a refusing answer went back all the same): only
    //! its proof that no such refund is held lets the refusal stand; one that cannot tell (or
    //! none) leaves the refund unknown. Never raises.
    std::function<services::TPeerOutcome(const std::string &payNo, const std::string &refundNo)> ReadBackRefund;

    //! The per-business-day key of the deposits.
    std::function<std::string(const std::string &bizday)> NextDepositKey;
    std::function<std::unique_ptr<model::TCardDeposit>(const model::TCardDeposit &deposit)> RemoteDeposit;
    std::function<std::unique_ptr<model::TCardDeposit>(const std::string &depositFid)> RemoteReadDeposit;
    //! The till's store of one deposit, in one transaction; the stored record.
    std::function<std::unique_ptr<model::TCardDeposit>(const model::TCardDeposit &deposit)> SaveLocal;
    //! Keeps a reversal whose refund result is not known.
    std::function<void(const model::TCardDeposit &deposit)> SaveTmpDeposit;
    //! The reader's card service; empty: the till reads no IC cards.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    //! The upload of an IC card's reversal.
    std::function<void(const model::TCardDeposit &deposit)> StartIcUpload;
    //! Hands the coupons to the invalidation upload.
    std::function<void(const model::TTicketSendDetailArray &coupons)> InvalidateCoupons;
    std::function<void(const model::TCardDeposit &deposit)> PrintReceipt;
    //! The deposits page read again.
    std::function<void()> ReloadDeposits;
    //! The card user read again at the centre once a refund ended (magnetic and electronic).
    std::function<void()> RereadCardUser;

    //! The parts with what was left empty taken from the till: the session's book, branch,
    //! operator and mode, PosConfig's bank integration, the system clock and pauses, the
    //! order service's keys, the centre's reads and stores, the till's deposit stores, the gift
    //! coupons' read and invalidation, the refund order and the payment service's read-back of a
    //! refund. The prompt, journal, card reader,
    //! channels, refund numbers, receipt and the screen's reloads are the caller's.
    DepositRefundParts Filled() const;
};

struct DepositRefundInput
{
    DepositRefundCheckInput Checks;
    //! The member's id when a member is shown.
    std::string CustomerId;
    //! The phone the screen shows (the receipt's when the card user has none).
    std::string ShownPhone;
};

//! The refund's input for the member detail screen's selection in the running till: the open
//! shift, the card type's deadline, the tenant's refundable amounts and the sale parameter on
//! used gift coupons.
DepositRefundInput DepositRefundInputOfTill(const DetailDepositSelection &selection);

//! "退款" on the deposits page; true when the deposit was refunded.
class DepositRefundRun
{
public:
    explicit DepositRefundRun(const DepositRefundParts &parts);

    bool Refund(const DepositRefundInput &input);
    //! The refund action is disabled while a refund runs.
    bool Busy() const { return m_busy; }

private:
    const DepositRefundParts &m_parts;
    bool m_busy = false;
};

} // namespace cards
