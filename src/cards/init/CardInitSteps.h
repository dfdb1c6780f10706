// What happens to one card of an initialisation run, whatever its medium: its card user record
// built, created at the member centre (initialised only, or issued in the same step), the IC
// card written, and the initial deposit numbered, saved, verified, written to the card and
// followed up.
//
// The member centre is changed before the card. A card whose write fails is recycled at the
// centre again. A deposit is numbered before anything is saved and kept in the card journal
// until it is wholly stored, so that a lost reply or a timed-out save is read back under that
// number and never booked (or reversed) blindly.
#pragma once

#include "cards/init/CardInitRuns.h"
#include "model/cards.h"
#include "platform/cards/ISmartCardService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
class IClock;
class IPrompt;
} // namespace core
namespace params {
class TMoneyJournal;
}
namespace platform {
class ISleeper;
}

namespace cards {

class ICardDrawer;

//! The card medium of the run a card belongs to.
enum class InitMedium {
    IcCard,
    SingleMagnetic,
    MagneticRange,
};

//! What the screen gives for the cards of a run.
struct CardInitInput
{
    int CardType = 0;
    std::string CardTypeName;
    //! The card operation tip (at most 50 characters).
    std::string Tips;
    //! "初始化过程直接发卡".
    bool Issue = false;
    double DepositMoney = 0;
    double DepositCash = 0;
    std::string PaymentType;
    //! The sign-bill client's, when one was chosen.
    std::string ClientFid;
    //! The chosen cash/bank account's number; nothing: the payment type's account.
    std::optional<int> AccountBankNum;
    //! The dialog variant's holder (trimmed by the steps); empty on the touch screen.
    std::string HolderName;
    std::string HolderPhone;
    //! The deposit of an IC-loop card is uploaded in the background (the dialog variant).
    bool UploadIcDeposit = false;
};

//! What the steps work with; empty members take the till's own (Filled).
struct CardInitStepParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! The waits between the read-backs of a lost deposit reply.
    platform::ISleeper *Sleeper = nullptr;
    //! Null: no journal.
    const params::TMoneyJournal *Journal = nullptr;
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    ICardDrawer *Drawer = nullptr;
    //! The till is a front-end client (its drawer opens for cash deposits).
    bool PosClient = true;
    //! The branch's IC online use: issued IC cards become carriers of electronic cards.
    bool IcOnline = false;
    //! The local-data flag: magnetic deposits are kept at the till too.
    bool LocalData = true;
    //! The card parameter `DeliverTimeNeedDeposit`: the first deposit dates the card.
    bool DeliverTimeNeedDeposit = false;

    std::string BookCode;
    int BranchNum = 0;
    std::string BranchName;
    std::string OperatorName;
    //! The active shift's; an empty business day: none (today then, shift 0).
    std::string ShiftBizday;
    int ShiftNum = 0;
    std::string MachineId;

    // --- the member centre ----------------------------------------------------------------
    std::function<std::unique_ptr<model::TCardUser>(const model::TCardUser &card, const model::TCardUserRegister &issue)>
        DeliverCard;
    std::function<std::unique_ptr<model::TCardUser>(const model::TCardUser &card)> InitCard;
    std::function<std::unique_ptr<model::TCardUser>(const model::TCardUser &card)> RevokeCard;
    std::function<bool(int cardUserNum, const std::string &storage, const std::string &operatorName)> ChangeCardStorage;
    std::function<std::unique_ptr<model::TCardDeposit>(const model::TCardDeposit &deposit)> RemoteDeposit;
    std::function<std::unique_ptr<model::TCardDeposit>(const std::string &depositFid)> RemoteReadDeposit;

    // --- the till ---------------------------------------------------------------------------
    //! The per-business-day key of the deposits.
    std::function<std::string(const std::string &bizday)> NextDepositKey;
    //! The deposit service's save (the till's database, or the centre without local data).
    std::function<std::unique_ptr<model::TCardDeposit>(const model::TCardDeposit &deposit)> SaveLocal;
    //! Whether the deposit service holds the deposit of that number.
    std::function<bool(const std::string &depositFid)> LocalDepositExists;
    std::function<core::TDateTime(int cardType, core::TDateTime start)> CardDefaultDate;
    std::function<bool(int cardType)> TypeWithDeadline;
    std::function<std::string()> NewGuid;
    std::function<void(const model::TCardUser &card)> SendOpenCardMarketTickets;
    std::function<void(model::TCardDeposit &deposit)> SendDepositMarketTickets;
    //! The card-user log "发卡" of an issue, and of a first deposit that dates the card.
    std::function<void(const model::TCardUser &card)> WriteIssueLog;
    std::function<void(const model::TCardDeposit &deposit)> WriteDepositIssueLog;
    //! "修改存款金额": printed number, deposit number, deposit money, money paid.
    std::function<void(const std::string &printedNum, const std::string &fid, double money, double cash)>
        WriteDepositChangeLog;
    std::function<int(const std::string &paymentType)> PaymentAccountBankNum;
    std::function<void(const model::TCardDeposit &deposit)> StartIcUpload;
    //! The tip of the IC loop's panel.
    std::function<void(const std::string &text)> ShowTip;

    CardInitStepParts Filled() const;
};

//! How a card's initial deposit ended.
struct InitDepositResult
{
    //! Done (or saved with its card write left for the card's next read), or nothing to deposit.
    bool Saved = true;
    //! The failure's text (the IC loop's tip; the magnetic runs have shown it already); a saved
    //! deposit whose card write the cashier gave up carries it too.
    std::string Failure;
    //! The member centre answered nothing: a range ends, a single card keeps its dialog open.
    bool EndRun = false;
    //! The single card's dialog closes with OK after its message.
    bool CloseDialog = false;
};

class CardInitSteps
{
public:
    CardInitSteps(CardInitStepParts parts, InitRunState &state);

    CardInitInput Input;

    //! The card user of a new card of the run.
    std::unique_ptr<model::TCardUser> NewCardUser(const std::string &printedNum, const std::string &physicalNum,
                                                  const std::string &storage) const;
    //! Creates the card at the member centre: the centre's card user (raises with its reason).
    //! `medium` tells what the issue sends along (the range sends its register without operator
    //! and type; the IC loop sends the issue's coupons).
    std::unique_ptr<model::TCardUser> Create(const model::TCardUser &card, InitMedium medium) const;
    //! Writes the IC card on the reader: whether it became a carrier of an electronic card;
    //! nothing when the write failed (the card user recycled at the centre again).
    std::optional<bool> WriteIcCard(model::TCardUser &card) const;
    //! Whether the card takes an initial deposit.
    bool DepositDue() const;
    //! The initial deposit of the card, with the switch of the IC write.
    InitDepositResult Deposit(const model::TCardUser &card, InitMedium medium, bool switched);
    std::unique_ptr<model::TCardDeposit> BuildInitDeposit(const model::TCardUser &card) const;

private:
    std::string Bizday() const;
    void Tip(const std::string &text) const;
    InitDepositResult SaveCentrally(model::TCardDeposit &deposit, InitMedium medium);
    InitDepositResult SaveIcLocally(model::TCardDeposit &deposit, const model::TCardUser &card);
    bool WriteDepositOnIcCard(const model::TCardDeposit &deposit);
    //! The deposit's entry as it opens (not yet written): stage Done, owing the deposit's coupons
    //! when this screen sends them.
    params::TMoneyEntry OpenDepositEntry(const model::TCardDeposit &deposit, int cardUserNum) const;
    //! The deposit's coupons, marked in the deposit's entry (null: none left open) as they go, so
    //! that the resolver completing the entry later never sends them again.
    void SendDepositFollowUps(model::TCardDeposit &deposit, params::TMoneyEntry *entry);
    void FollowUp(model::TCardDeposit &deposit, InitMedium medium);

    CardInitStepParts m_parts;
    InitRunState &m_state;
};

} // namespace cards
