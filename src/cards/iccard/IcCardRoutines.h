// What a card screen settles about an IC card it has just read: whether the card still carries
// its printed number (the central one is written back through the repair dialog), whether a
// half-finished electronic switch must be completed, and the switch of the card on the reader
// to an electronic card. The member centre is changed before the card is written; a card the
// reader would not take is written again at most three times, then kept in the card journal
// and written first at its next read. The card's password reaches the centre only, never a log.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "params/money/MoneyJournal.h"
#include "platform/cards/ISmartCardService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cards {

namespace iccardtexts {
inline constexpr const char *kReadFailed = "查询卡内数据失败，请正确放置卡片！";
inline constexpr const char *kAlreadySwitched = "此卡已切换为电子卡！";
inline constexpr const char *kTypeDisabled = "当前会员卡类型未启用！";
inline constexpr const char *kNoCardUser = "当前会员卡不存在";
inline constexpr const char *kNoWechat = "当前会员卡未绑定微信帐号";
inline constexpr const char *kReplaced = "该用户已换新卡，旧卡不允许使用！";
inline constexpr const char *kException = "当前会员存在异常，请联系管理中心处理此异常卡。";
inline constexpr const char *kBalanceDiffers = "卡内余额和数据库不一致，请先核实(可能在其他终端的数据未同步)。";
inline constexpr const char *kAskSwitch = "确定要把当前会员卡转换为电子卡？";
inline constexpr const char *kReReadFailed = "读卡失败，请正确放置卡片！";
inline constexpr const char *kCardChanged = "切换电子卡过程中，请勿换卡！";
inline constexpr const char *kWriteFailed = "已切换为电子卡，但写卡失败，请把卡片重新放到读卡器上！";
inline constexpr const char *kGiveUp = "写卡已失败3次，是否放弃写卡？放弃后下次读取此卡时将自动补写。";
inline constexpr const char *kNoCentralData = "当前会员卡不存在中心数据库";
inline constexpr const char *kRepairOffer = "当前会员卡卡内数据异常，无法继续使用，点击【确认】修复卡数据！";
} // namespace iccardtexts

//! The journal kind of a card marking the cashier gave up on.
inline constexpr const char *kIcSwitchJournalKind = "icSwitch";
//! Attempts of one card write before the cashier may give up.
inline constexpr int kCardWriteAttempts = 3;

struct IcCardParts
{
    core::IPrompt *Prompt = nullptr;
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    //! Where given-up card writes wait for the card's next read; null: nowhere.
    const params::TMoneyJournal *Journal = nullptr;
    //! The repair dialog for the card user; null: no repair.
    std::function<bool(const model::TCardUser &card)> RepairCard;
    //! The till works on its own database (the balance rule of the switch applies).
    bool LocalDataMode = false;
    //! A shift is open (its card records are uploaded before the balances are compared again).
    bool ShiftActive = false;
    //! Null: the session's clock.
    std::function<core::TDateTime()> Clock;
    //! The card user number a former-system card waits to switch (exemption kind c).
    int PendingSwitchCardUserNum = 0;
    //! The kind of the tenant's exemption from the balance rule: 'a' to 'd', or 0 for none,
    //! and the cut-off date of kind a.
    char BalanceExemption = 0;
    core::TDateTime ExemptionCutOff;
};

//! The journal entry of a card write that waits for the card of that serial.
params::TMoneyEntry CardWriteEntry(const char *kind, const std::string &serial, const model::TCardUser &user,
                                    core::TDateTime time);
//! The journal's entries that can be read, oldest first; an unreadable file is left to the
//! journal's resolver, which sets it aside.
std::vector<params::TMoneyEntry> ReadableCardOps(const params::TMoneyJournal &journal);
//! The card user of a card write of that kind that waits for the card of that serial, with its
//! entry; null when none waits.
std::unique_ptr<model::TCardUser> WaitingCardWrite(const params::TMoneyJournal *journal, const char *kind,
                                                   const std::string &serial, params::TMoneyEntry &entry);
//! The centre data a card of the card user carries.
platform::TCenterData CentreDataOf(const model::TCardUser &user, int cardType);

//! The card's printed number, or the central one written back by the repair dialog.
bool GetCardPrintedNum(const platform::TCenterData &centre, std::string &printedNum, const IcCardParts &parts);

//! Switches the card on the reader to an electronic card; true when it was switched.
bool SwitchIcCardToElectronicCard(bool doNotAsk, const std::string &memberKey, const std::string &openId,
                                  const IcCardParts &parts);

//! Completes a switch the centre holds but the card does not (the tenants whose switch
//! repairs; `enabled` says whether the till's tenant is one).
bool CompleteElectronicCardSwitch(const platform::TCardData &card, std::string &printedNum, bool enabled,
                                  const IcCardParts &parts);

//! What a card screen does with an IC card it has just read.
struct IcReadResolution
{
    enum class Next { Proceed, ReopenElectronic, Stop };
    Next What = Next::Proceed;
    std::string PrintedNum;
    int CardUserNum = 0;
};

//! The steps every IC screen applies to a card just read, in their order; the former-system
//! takeover comes in through the two functions (null: the till has none).
struct IcReadSteps
{
    std::function<bool(const platform::TCardData &card)> IsOriginalSystemCard;
    std::function<bool(const platform::TCardData &card, std::string &printedNum, int &cardUserNum,
                       const std::string &medium)>
        SwitchOriginalMemberCard;
    //! The screen completes half-finished switches, and the tenant is one that does.
    bool UseCompleteSwitch = false;
    bool CompleteSwitchTenant = false;
    //! The branch parameter of IC cards used online.
    bool EnableIcOnline = false;
};

IcReadResolution ResolveReadIcCard(const platform::TCardData &card, const IcReadSteps &steps, const IcCardParts &parts);

//! The card writes left earlier for this card (a deposit the card lacks, then a takeover, an
//! upgrade, a reissue's or an electronic switch's marking), made first by every screen that
//! reads an IC card: nothing when none waited; ReopenElectronic with the numbers for a card now electronic; Proceed with the
//! numbers for a card rewritten as an IC card (read it again); Stop when the write failed again.
std::optional<IcReadResolution> WritePendingCardWrites(const platform::TCardData &card, const IcCardParts &parts);

} // namespace cards
