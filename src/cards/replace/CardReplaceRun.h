// The replacement of a lost card ("换卡(F2)" of the lost-card screen): the checks, the new card
// (an initialised IC card on the reader, or a typed number no issued card holds), the numbered
// document and its fee, the member centre's replacement with a read-back when its answer is
// lost, and the new IC card written with the member's whole card.
//
// The document is one entry of the card journal from its number on. A replacement whose central
// call fails after the fee was taken and that the read-back does not show keeps the entry with
// the payment reference; the journal's resolver replaces under the same number later and the
// fee is never taken again.
#pragma once

#include "cards/ports/ICardOnlinePayments.h"
#include "core/TDateTime.h"
#include "model/cards.h"
#include "platform/cards/ISmartCardService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace core {
class IClock;
class IDispatcher;
class IPrompt;
class IScheduler;
} // namespace core
namespace platform {
class ISleeper;
}
namespace params {
class TMoneyJournal;
struct TMoneyEntry;
} // namespace params
namespace model {
class TPosOrder;
}

namespace cards {

class ICardDrawer;

inline constexpr int kReplaceCardWriteAttempts = 3;

struct CardReplaceParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! The wait before the card user is read back.
    platform::ISleeper *Sleeper = nullptr;
    const params::TMoneyJournal *Journal = nullptr;
    bool IcCardEnabled = false;
    //! The main window runs in card mode (no loss-day minimum, no SMS).
    bool CardMode = false;
    //! The branch uses IC cards online (the new card carries an electronic card).
    bool IcOnline = false;
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    ICardDrawer *Drawer = nullptr;
    ICardOnlinePayments *OnlinePayments = nullptr;
    core::IScheduler *Scheduler = nullptr;
    core::IDispatcher *Dispatcher = nullptr;
    std::function<void(const std::function<bool()> &done)> RunUntil;

    std::function<bool()> CheckReplaceRight;
    std::function<bool(int cardUserNum, const std::string &phone)> VerifySms;
    //! The card-number dialog: the printed number and the second number; false on cancel.
    std::function<bool(std::string &printedNum, std::string &secondNum)> InputCardNo;
    std::function<std::unique_ptr<model::TCardUserArray>(const std::string &printedNum)> FindByPrintedNum;
    std::function<std::string(const std::string &bizday)> NextReplaceKey;
    std::function<int(const std::string &paymentType)> AccountBankNum;
    std::function<std::unique_ptr<model::TPosOrder>(const model::TReplaceCard &replacement,
                                                    const std::string &payCode, const std::string &oneCodeToken)>
        BuildPayOrder;
    std::function<std::unique_ptr<model::TReplaceCard>(const model::TReplaceCard &replacement)> RemoteReplace;
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum)> ReadCardUser;
    //! The till's copy (local-data tills); null: none.
    std::function<void(const model::TReplaceCard &replacement)> StoreLocally;
    std::function<void(const model::TReplaceCard &replacement)> PrintReceipt;
    std::function<void(int cardUserNum, const std::string &storage)> ChangeStorage;
    std::function<void(const std::string &memo, const std::string &orderNo, double money)> WritePayAdjustLog;

    std::string BookCode;
    int BranchNum = 0;
    std::string BranchName;
    std::string OperatorName;
    std::string MachineId;
    std::string ShiftBizday;
    int ShiftNum = 0;

    CardReplaceParts Filled() const;
};

//! What the lost-card screen hands the replacement.
struct TReplaceRequest
{
    const model::TCardUser *Card = nullptr;
    int LossDays = -1;
    double Fee = 0;
    std::string PaymentType;
    core::TDateTime NewDeadline;
    //! The points read for the card, for the success message.
    double Point = 0;
    //! A paid reissue of a physical card to an electronic card user: no loss is needed, the new
    //! card was taken when the screen opened, and the IC card is marked as the card user's.
    bool Reissue = false;
    //! The reissue's new card: the IC card read at opening, or the typed card's numbers and its
    //! initialised card user.
    std::string NewPrintedNum;
    std::uint32_t NewSerial = 0;
    int NewCardUserNum = 0;
};

enum class TReplaceOutcome {
    //! Refused before a document number was drawn: the replace action is offered again.
    Refused,
    //! Numbered but not completed: the action stays disabled; the screen stays open.
    Failed,
    //! Numbered and the payment failed: the screen closes with cancel.
    PaymentFailed,
    //! The card was replaced: the screen closes with OK.
    Replaced,
};

//! The medium of a card user without a card of their own, whose physical card only carries them.
inline constexpr const char *kElectronicStorage = "电子卡";

//! Marks the card of that serial on the reader as the carrier of the electronic card user and
//! puts back a printed number the marking lost (`shownNum` the masked number of the log lines);
//! raises what the card raised, or when another card lies on the reader.
void MarkElectronicCarrier(const std::function<std::unique_ptr<platform::ISmartCardService>()> &cardService,
                           std::uint32_t serial, int cardUserNum, int cardType, const std::string &printedNum,
                           const std::string &shownNum);

//! The whole card a new IC card gets for the card user, under its new printed number.
platform::TCardData ReplacementCardData(const model::TCardUser &card, int bookCode, const std::string &printedNum,
                                        core::TDateTime deadline);

TReplaceOutcome RunCardReplace(const TReplaceRequest &request, const CardReplaceParts &parts);

//! What the cashier is told of an earlier replacement (or reissue) its read-back completed
//! (`amount` as "金额[10.00]"): the new card, and the old one voided.
std::string ReplacementCompletedText(const params::TMoneyEntry &entry, const std::string &amount, bool reissue);

} // namespace cards
