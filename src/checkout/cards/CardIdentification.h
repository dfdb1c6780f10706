// Which member card pays a stored-value tender, and whether it may pay. Three tenders start with
// it: the card settlement of the sale screen, the stored-value card payment dialog and the card
// change-wallet dialog. They run one routine; where they differ is a row of policy data (which
// checks, in which order, which texts, which switches), not a copy of the routine.
//
// The routine decides the medium, obtains the card user (from the server by number, from the
// card-number input dialog or from the chip card on the reader), switches old chip cards to
// electronic cards when the card asks for it, and refuses a card with its message. It ends
// identified (the caller goes on with the card), stopped (a message was shown or the cashier
// cancelled) or handed over (the caller was restarted with the switched card, or a gift-card
// payment code went to the gift-card tender; the handed-over result is the caller's answer).
// It never writes to the order.
#pragma once

#include "checkout/ports/ICardTenderPorts.h"
#include "core/TDateTime.h"
#include "platform/cards/ISmartCardService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace model {
class TCardUser;
class TPosOrder;
} // namespace model

namespace checkout {

inline constexpr const char *kMediumMagnetic = "磁条卡";
inline constexpr const char *kMediumChip = "IC卡";
inline constexpr const char *kMediumElectronic = "电子卡";
inline constexpr const char *kMediumNone = "NONE";

enum class CardIdentifyCaller {
    //! The card settlement of the sale screen (PayByCard).
    Settlement,
    //! The stored-value card payment dialog.
    PaymentDialog,
    //! The card change-wallet dialog.
    ChangeWallet,
};

//! One check or step of the identification after the card user was obtained.
enum class IdentifyCheck {
    UserState,        //!< the card user's state allows "消费"
    Storage,          //!< a chip card typed by number goes back to the reader (or is refused)
    TypeEnabled,      //!< "当前会员卡类型未启用！"
    OncePerOrder,     //!< "卡号[%s]支付只能输入一次！"
    PrintedNum,       //!< the chip card's printed number (asking the centre when missing)
    SameBook,         //!< the chip card was sold by this tenant
    LoadCardUser,     //!< the chip card's card user, the card overriding its holder fields
    CardDeadline,     //!< a deadline card type past the card's deadline day
    UserDeadline,     //!< as CardDeadline on the card user's deadline
    ResetInputKind,   //!< the input kind is used up
    Memcache,         //!< the card user's open id from the memcache copy
    CloudCheck,       //!< the server's record of the chip card against the card
    RemoteCloudCheck, //!< the card user read again from the server, then the cloud check
    ChipState2,       //!< the chip card must be issued (state 2)
    NoUser,           //!< there is a card user
    Branch,           //!< the card may be used in this branch
    StateInitEnabled, //!< the card user's state code is that of "初始化|启用"
    StateExactly3,    //!< the card user's state code is exactly 3 (the dialogs' text)
    Locked,           //!< the centre locked the card
    SameCard,         //!< the card was replaced by a new one
    Totals,           //!< the chip card's deposit and consumption totals agree with its balance
    EntryCard,        //!< the card entered on the order is the card that pays
};

//! Where the three callers differ.
struct CardIdentifyPolicy
{
    CardIdentifyCaller Caller = CardIdentifyCaller::Settlement;
    //! An order that has a card already: that card is read from the server, without checks.
    bool OrderCardFirst = false;
    //! The local-data till must be online before the server is asked.
    bool OnlineCheck = true;
    //! A number handed in is looked up by printed number (no number check, no log line).
    bool ReadByPrintedNum = false;
    //! The typed number is checked against the card user, and the inputs are logged.
    bool CheckNumberAndLog = true;
    //! A cancelled card input sends the payment box back to the order.
    bool PaymentBoxOnCancel = true;
    //! A payment code that names no card user is a gift-card code.
    bool GiftCardCodes = true;
    //! The text of NoUser.
    std::string NoUserText;
    //! Reader failures: the settlement's text, else the tip with the error's class and text.
    bool ReaderErrorAsTip = false;
    //! The reader beeps (the dialogs) or reads silently with two attempts (the settlement).
    bool ReaderBeeps = false;
    //! The reader path's log lines.
    bool ReaderLogs = true;
    //! State 8: restart at once with the card's own numbers (no switch calls).
    bool State8CardNumbers = false;
    //! State 2: the former-system, completed and online switches.
    bool State2Switches = true;
    //! The medium the former-system switch of an issued card passes.
    std::string State2FormerMedium;
    //! After the online switch the printed number comes from GetCardPrintedNum, else from the
    //! card.
    bool OnlineSwitchAsksPrintedNum = true;
    //! The log lines of the switches.
    bool SwitchLogs = true;
    std::vector<IdentifyCheck> ServerChecks;
    std::vector<IdentifyCheck> ReaderChecks;
};

//! The policy row of the caller.
const CardIdentifyPolicy &CardIdentifyPolicyOf(CardIdentifyCaller caller);

enum class IdentifyOutcome { Identified, Stopped, HandedOver };

struct CardIdentified
{
    IdentifyOutcome Outcome = IdentifyOutcome::Stopped;
    //! The handed-over run's answer.
    int HandedOverResult = 0;
    std::unique_ptr<model::TCardUser> CardUser;
    //! The balance: the card user's, or the one read from the chip card.
    double Balance = 0;
    //! No deposit and no consumption yet.
    bool NeverUsed = false;
    std::string PhysicalNum;
    std::string PrintedNum;
    //! Kept for the password step; never logged.
    std::string Password;
    //! The chip card as read (chip cards only).
    std::optional<platform::TCardData> CardData;
    //! The medium that decides the way of reading, and the one the payment records.
    std::string WorkMedium;
    std::string RecordedMedium;
    //! How the card came in (the payment's CardReadFrom).
    CardInputKind InputKind = CardInputKind::None;

    bool IsIdentified() const noexcept { return Outcome == IdentifyOutcome::Identified; }
};

//! What the identification reads; an empty member takes the till's own.
struct CardIdentifyReads
{
    //! The configured medium ("IC卡", or "磁条卡" for reader settings "0000").
    std::function<std::string()> ConfiguredMedium;
    //! Local-data mode while offline refuses (and says so).
    std::function<bool(core::IPrompt &prompt)> CheckOnlineState;
    //! The card user from the server by number.
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum)> ReadCardUser;
    //! The card user by printed and physical number.
    std::function<std::unique_ptr<model::TCardUser>(const std::string &printedNum,
                                                    const std::string &physicalNum)>
        ReadByPrintedNum;
    //! The chip card's card user (local or remote by the usual rule).
    std::function<std::unique_ptr<model::TCardUser>(
        int cardUserNum, const std::string &printedNum, const std::string &physicalNum)>
        LoadCardUser;
    //! The memcache copy of a card user; null when none.
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum)> ReadMemcache;
    //! The card service over the reader.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    //! Chip cards may be switched online ("BRANCH_PARAM_ENABLE_ICCARD_ONLINE").
    std::function<bool()> EnableIcOnline;
    //! The cloud check of a chip card's server record against the card.
    std::function<bool(std::unique_ptr<model::TCardUser> card,
                       const platform::TCardData &onCard,
                       core::IPrompt &prompt)>
        CloudCheck;
    //! The till's tenant code and the time (deadlines).
    std::function<std::string()> BookCode;
    std::function<core::TDateTime()> Now;
    //! Every empty member filled with the till's own.
    CardIdentifyReads Filled() const;
};

struct CardIdentifyParts
{
    const TCardTenderPorts &Ports;
    core::IPrompt &Prompt;
    CardIdentifyReads Reads = {};
    //! The caller run again with the switched card: "电子卡", its printed and card user numbers.
    std::function<int(const std::string &medium, const std::string &printedNum, int cardUserNum)>
        Restart = {};
    //! The gift-card tender of a payment code that named no card user (`version2` for the
    //! "33…" and "GiftCard…" codes); nullopt when it did not settle.
    std::function<std::optional<int>(
        model::TPosOrder &order, const std::string &code, bool version2)>
        GiftCardCode = {};
    //! The payment box shows the order again after a cancelled card input; empty: no box.
    std::function<void(const model::TPosOrder &order)> ReturnPaymentBox = {};
};

//! The identification of the caller's policy for `order` (read only, except by the gift-card
//! tender). `medium` may be empty (the configured one); a restart passes "电子卡" with the
//! numbers.
CardIdentified IdentifyCard(const CardIdentifyPolicy &policy,
                            const CardIdentifyParts &parts,
                            model::TPosOrder &order,
                            const std::string &medium,
                            const std::string &printedNum = {},
                            int cardUserNum = 0);

//! The order has a "储值卡" payment of that printed number.
bool OrderHasCardPayment(const model::TPosOrder &order, const std::string &printedNum);

} // namespace checkout
