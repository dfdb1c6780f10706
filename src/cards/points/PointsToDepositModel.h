// Points into stored value ("积分转储值"): the member centre's rule (points of one step, money
// of one step), the card and member it works on, the amount offered (the largest convertible
// multiple), the checks of the points and the day's limit, and the conversion: a typed card's
// point record and deposit go to the centre together, an IC card's are saved by the point
// service and then written on the card. A negative amount reverses an earlier conversion.
//
// The conversion is one journal entry from its number to the card: a reply the centre lost is
// settled by reading the deposit back under its own number, never by sending it again, and an
// IC card the reader would not take is written at most three times before the cashier may leave
// the write to the card's next read.
#pragma once

#include "cards/iccard/IcCardRoutines.h"
#include "cards/points/PointCardChecks.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "params/money/MoneyJournal.h"
#include "platform/cards/ISmartCardService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class ISleeper;
}

namespace cards {

//! The journal kind of a conversion under way.
inline constexpr const char *kPointToDepositJournal = "pointToDeposit";
inline constexpr const char *kPointToDepositType = "积分转储值";
//! A conversion whose booking is not known: its deposit's number and money.
inline constexpr const char *kPointToDepositUnknown =
    "积分转储值单号[%s]金额[%.2f]结果未知，系统将自动核实，请勿重复操作！";

//! The journal kind of an IC card's conversion's point movement sent to the member centre on a
//! till working on its own database, under the deposit's number: the centre's points of the
//! member move by it, and the card holds the money already, so the movement stays open under its
//! number until the centre holds it. The centre answers no read of a movement and keeps no check
//! of its number: one that never left the till (proven by the transport) is sent by the login
//! under the same number; one whose outcome was not learnt, or that the centre refused (a refusal
//! nothing can read back may hide a booking), is kept open for a person, never sent again.
inline constexpr const char *kPointToDepositPointsJournal = "pointToDepositPoints";
inline constexpr const char *kPointToDepositPointsKindText = "积分转储值积分变动";
//! A point movement whose outcome at the centre is not known: the deposit's number and the points.
inline constexpr const char *kPointToDepositPointsUnknown =
    "积分转储值单号[%s]积分[%.0f]会员中心积分变动结果未知，系统无法自动核实，请核实会员积分后处理！";
//! A point movement the centre refused: the deposit's number, the points and the centre's words.
inline constexpr const char *kPointToDepositPointsRefused =
    "积分转储值单号[%s]积分[%.0f]会员中心拒绝积分变动[%s]，卡内已存入，请核实会员积分后处理！";
//! A point movement that never left the till: the deposit's number and the points.
inline constexpr const char *kPointToDepositPointsNotSent =
    "积分转储值单号[%s]积分[%.0f]会员中心积分变动未发出（无法连接服务器），系统将按此单号自动补发！";

//! The card, member and rule the screen opened with.
struct PointToDepositCard
{
    //! "IC卡" or "磁条卡".
    std::string Medium;
    //! A typed card's card user.
    std::unique_ptr<model::TCardUser> CardUser;
    //! An IC card as it was read.
    std::optional<platform::TCardData> CardData;
    std::unique_ptr<model::TCustomerDTO> Member;
    std::unique_ptr<model::TPointDepositRule> Rule;

    bool Ic() const { return CardData.has_value(); }
    std::string PrintedNum() const;
};

struct PointToDepositOpenPorts
{
    core::IPrompt *Prompt = nullptr;
    //! The medium an empty one stands for.
    std::string DefaultMedium;
    std::string BookCode;
    //! The last member input was a customer payment code (never asked for a password).
    bool LastInputWasPayCode = false;
    //! The member centre's rule; null when it has none.
    std::function<std::unique_ptr<model::TPointDepositRule>()> ReadRule;
    //! The card user of the numbers passed; raises what the look-up raised.
    std::function<std::unique_ptr<model::TCardUser>(const std::string &printedNum, const std::string &physicalNum)>
        ReadCardUser;
    //! The card-user input ("会员卡积分兑换", checked); false on cancel.
    std::function<bool(std::unique_ptr<model::TCardUser> &card)> InputCardUser;
    //! The refusal of the card user's state for "积分兑换" ("" when it passes).
    std::function<std::string(const model::TCardUser &card)> CheckState;
    std::function<bool(int cardType)> CardTypeEnabled;
    std::function<bool(const std::string &password)> VerifyPassword;
    std::function<std::unique_ptr<model::TCustomerDTO>(int cardUserNum)> ReadMember;
    //! The card on the reader; raises when it cannot be read.
    std::function<platform::TCardData()> ReadIcCard;
    //! The writes left earlier for the card just read; none: nothing waits.
    std::function<std::optional<IcReadResolution>(const platform::TCardData &card)> WritePending;
    //! The password of the card on the reader ("" or "0" for none).
    std::function<std::string(const platform::TCardData &card)> IcCardPassword;
};

//! The card, member and rule, or null when the opening refused (its text shown) or was cancelled.
//! An IC card switched to an electronic card opens as the electronic card of its printed number.
std::unique_ptr<PointToDepositCard> OpenPointToDeposit(std::string medium, const std::string &printedNum,
                                                       const std::string &physicalNum,
                                                       const PointToDepositOpenPorts &ports);

//! The till facts the two records carry.
struct PointToDepositTill
{
    std::string BookCode;
    int BranchNum = 0;
    std::string BranchName;
    std::string Operator;
    int ShiftTableNum = 0;
    std::string ShiftTableBizday;
    std::string MachineId;
    std::string DepositOpenId;
    //! The till works on its own database.
    bool LocalDataMode = false;
};

struct PointToDepositPorts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! The card operations' journal; none keeps the conversion in memory only.
    const params::TMoneyJournal *Journal = nullptr;
    //! Waits between a lost reply and its read-back.
    platform::ISleeper *Sleeper = nullptr;
    //! The online-state check before anything happens; none passes.
    std::function<bool()> CheckOnline;
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum, const std::string &printedNum,
                                                    const std::string &physicalNum)>
        LoadCardUser;
    //! Whether the member may still turn this much into stored value today; raises on failure.
    std::function<bool(const std::string &customerId, double money)> CheckDayLimit;
    //! The next "CARD_DEPOSIT" number (without its "A").
    std::function<std::string()> NextDepositFid;
    //! The IC card's serial read again now, as decimal text.
    std::function<std::string()> ReadPhysicalNum;
    //! A typed card: both records to the centre, and the deposit read back by its number (null
    //! when the centre has none).
    std::function<void(const model::TConsumePoint &point, const model::TCardDeposit &deposit)> SendToCentre;
    std::function<std::unique_ptr<model::TCardDeposit>(const std::string &depositFid)> ReadDeposit;
    //! The deposit in the till's own database (local-data mode).
    std::function<void(const model::TCardDeposit &deposit)> SaveLocalDeposit;
    //! An IC card: both records through the point service, the point movement to the centre.
    std::function<std::unique_ptr<model::TClientPoint>(const model::TConsumePoint &point,
                                                       const model::TCardDeposit &deposit)>
        SaveThroughPointService;
    std::function<void(const model::TClientPoint &point)> SaveClientPoint;
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    //! The IC card's deposit uploaded in the background.
    std::function<void(const model::TCardDeposit &deposit)> UploadDeposit;
    std::function<void(const model::TConsumePoint &point)> Print;
    //! The print of the voucher is asked first; none prints at once.
    std::function<bool()> AskBeforePrint;
};

class PointsToDepositModel
{
public:
    PointsToDepositModel(PointToDepositCard card, PointToDepositTill till, PointToDepositPorts ports);

    const PointToDepositCard &Card() const { return m_card; }
    std::string PrintedNum() const { return m_card.PrintedNum(); }
    std::string HolderName() const;
    std::string IdType() const;
    std::string IdNumber() const;
    int Available() const { return m_available; }
    //! "积分每%d分，换储值金额%s元".
    std::string RuleText() const;

    double Points() const { return m_points; }
    //! The stored value of the points entered ("0.##").
    double Deposit() const { return m_deposit; }
    std::string DepositText() const;
    void SetPoints(double points);
    //! The number pad on the points; false when cancelled.
    bool InputPoints();

    //! The action may still be used (not after a save began).
    bool ExchangeEnabled() const { return m_enabled; }
    //! F2: true when the conversion was done and the screen closes with OK.
    bool Exchange();

private:
    bool Checks();
    //! The card as the records name it, read from the chip or the typed card user.
    PointCardFacts CardFacts() const;
    std::unique_ptr<model::TConsumePoint> PointRecord() const;
    std::unique_ptr<model::TCardDeposit> DepositRecord() const;
    bool RunTyped(model::TConsumePoint &point, model::TCardDeposit &deposit);
    bool RunIc(model::TConsumePoint &point, model::TCardDeposit &deposit);
    bool WriteCard(const model::TCardDeposit &deposit);
    //! The IC card's point movement to the member centre, journaled in flight before it goes.
    void SendPointMovement(const model::TClientPoint &movement, const model::TConsumePoint &point,
                           const model::TCardDeposit &deposit);
    void OpenEntry(const model::TConsumePoint &point, const model::TCardDeposit &deposit);
    void Mark(params::TMoneyStage stage);
    void Note(const std::string &why);
    void CloseEntry();
    void ShowSaveFailure(const std::exception &e);
    void PrintVoucher(const model::TConsumePoint &point);

    PointToDepositCard m_card;
    PointToDepositTill m_till;
    PointToDepositPorts m_ports;
    int m_available = 0;
    double m_points = 0;
    double m_deposit = 0;
    bool m_enabled = true;
    bool m_busy = false;
    std::unique_ptr<params::TMoneyEntry> m_entry;
};

//! What a conversion the till left behind (a crash, a reply the centre lost) comes to: a deposit
//! the centre holds is finished (stored locally in local-data mode), one it does not hold was
//! never booked. Pending while the centre cannot be read.
params::TMoneyResolution ResolvePointToDeposit(
    params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
    const std::function<std::unique_ptr<model::TCardDeposit>(const model::TCardDeposit &sent)> &readBack,
    const std::function<void(const model::TCardDeposit &deposit)> &saveLocally);

//! The login's part in an IC conversion's point movement: one that never left the till (stage
//! Numbered) is sent now under its number with `send` (the member centre's save of the movement;
//! done: completed; never sent again: it stays; refused or unknown: kept for a person); one that
//! may have reached the centre, or that the centre refused, stays open, marked for a person; one
//! settled has nothing left.
params::TMoneyResolution ResolvePointToDepositPoints(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                     const std::function<void(const model::TClientPoint &)> &send);

} // namespace cards
