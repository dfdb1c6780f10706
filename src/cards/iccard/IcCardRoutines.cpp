/*
 * Decides what a screen does with an IC card it has read, and performs the card's switch to
 * electronic. ResolveReadIcCard first finishes writes left from earlier reads, then tries
 * takeover, switch completion and online switch before letting the card proceed as an IC card.
 * SwitchIcCardToElectronicCard checks card against centre, changes the centre, and writes the card
 * last. From then on a failed write is carried forward: MarkCardBounded keeps a journal entry
 * under the card's serial, and WritePendingMarks picks it up. IcCardParts must bring Prompt and
 * CardService; log, user and default clock come from the session.
 */
#include "cards/iccard/IcCardRoutines.h"
#include "cards/replace/LifeCycleCardSteps.h"

#include "cards/iccard/MemberCardUpgrade.h"
#include "cards/iccard/OriginalCardTakeover.h"
#include "cards/iccard/PendingDepositWrites.h"
#include "cards/input/CardUserInputModel.h"
#include "cards/services/PhysicalCardReissue.h"
#include "config/TenantLists.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRecordUpload.h"
#include "params/members/CardRemote.h"
#include "params/session/SessionState.h"

#include <cmath>
#include <exception>
#include <filesystem>

namespace cards {

namespace {

// Absorbs rounding of binary fractions when balances are compared; a real difference of 0.01 still
// counts.
constexpr double kBalanceTolerance = 0.001;
// This text is both compared with the centre's CardUserStorage and sent to it, so it must stay
// identical to the stored value.
constexpr const char *kElectronic = "电子卡";

std::string IcTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

services::ILogContext &IcLog()
{
    return params::Session().Log();
}

core::TDateTime IcNow(const IcCardParts &parts)
{
    return parts.Clock ? parts.Clock() : params::Session().Now();
}

std::string OperatorName()
{
    const auto user = params::Session().ActiveUser();
    return user ? user->AppUserName : std::string();
}

// A card user without a loaded balance counts as 0, so a purse of 20 would then differ by 20.
double CentralBalance(const model::TCardUser &card)
{
    const model::TCardBalance *balance = card.PeekCardBalance();
    return balance ? balance->CardBalanceMoney : 0;
}

// The decimal serial is the journal key of the switch and is also compared with
// CardUserPhysicalNum. Another format would break both the lookup of waiting writes and the check
// for replaced cards.
std::string SerialText(const platform::TCardData &card)
{
    return std::to_string(card.SerialNo);
}


//! Marks the card switched and puts a lost printed number back; raises what the card raised.
void MarkCard(platform::ISmartCardService &service, const platform::TCardData &card, const model::TCardUser &user)
{
    service.SwitchToECard(card);
    platform::TCenterData centre = service.ReadCenterData();
    // The number is restored only if the card lacks one and its CardUserNum is this user's, so
    // another holder's number is not written to it.
    if (IcTrimmed(centre.PrintedNum).empty() && centre.CardUserNum == user.CardUserNum) {
        const std::string shown = core::MaskPaymentCode(user.CardUserPrintedNum);
        IcLog().LogWarn(core::Format("卡片[%s]存在写入卡号异常，重新写入卡！", shown));
        centre.PrintedNum = user.CardUserPrintedNum;
        service.WriteCenterData(centre);
        IcLog().LogInfo(core::Format("卡片[%s]存在写入卡号异常，写卡成功！", shown));
    }
}

//! The marking after the centre switched: rounds of at most three attempts, the cashier's OK
//! between them; giving up leaves the journal entry for the card's next read.
bool MarkCardBounded(const platform::TCardData &card, const model::TCardUser &user, const IcCardParts &parts)
{
    core::IPrompt &prompt = *parts.Prompt;
    // The entry is written before the first attempt, so it is already there if the program ends in
    // the middle of a card write.
    params::TMoneyEntry entry = CardWriteEntry(kIcSwitchJournalKind, SerialText(card), user, IcNow(parts));
    if (parts.Journal)
        parts.Journal->Write(entry);
    // Leaves only on success or when the cashier agrees to give up. Declining starts the count
    // again: three failures, the question, then up to three more attempts.
    for (;;) {
        for (int attempt = 0; attempt < kCardWriteAttempts; ++attempt) {
            try {
                // Each attempt opens the reader anew and compares serials, because the cashier was
                // asked to put the card back and may put down another. A wrong card raises, which
                // counts as a failed attempt and leaves that card unmarked.
                auto service = parts.CardService();
                if (service->GetSerialNo() != card.SerialNo)
                    throw core::Exception(iccardtexts::kCardChanged);
                MarkCard(*service, card, user);
                if (parts.Journal)
                    parts.Journal->Remove(entry);
                return true;
            } catch (const std::exception &e) {
                IcLog().LogError(std::string("切换为电子卡，清除卡内数据失败") + e.what());
                if (parts.Journal)
                    parts.Journal->Note(entry, e.what());
                prompt.message(iccardtexts::kWriteFailed);
            }
        }
        if (prompt.confirm(iccardtexts::kGiveUp))
            return false;
    }
}

// Tells whether a card may switch although its balances differ, by the tenant's kind of exemption.
// Kinds a and b look at the card's issue time, c and d at the central card user, and the latter
// two log that the balance was ignored.
bool Exempt(const platform::TCardData &card, const model::TCardUser &user, const IcCardParts &parts)
{
    const std::string shown = core::MaskPaymentCode(user.CardUserPrintedNum);
    switch (parts.BalanceExemption) {
    case 'a':
        // A card without an issue time is refused explicitly; its zero would otherwise lie before
        // any real cut-off.
        return card.IssueData.IssueTime.Value() != 0 && card.IssueData.IssueTime.Value() <= parts.ExemptionCutOff.Value();
    case 'b':
        // Times count in days, so the limit is 10 / 1440, about 0.0069. A card issued at 12:00 is
        // exempt at 12:08 (0.0056) but not at 12:15 (0.0104).
        return IcNow(parts).Value() - card.IssueData.IssueTime.Value() <= 10.0 / (24 * 60);
    case 'c':
        // Zero means that no card is waiting; without this test a user number of 0 would match it.
        if (parts.PendingSwitchCardUserNum == 0 || user.CardUserNum != parts.PendingSwitchCardUserNum)
            return false;
        IcLog().LogInfo(core::Format("切换实体卡[%d][表面卡号%s] 云端卡介质为电子卡，忽略余额！", user.CardUserNum, shown));
        return true;
    case 'd':
        if (user.CardUserStorage != kElectronic)
            return false;
        IcLog().LogInfo(core::Format("实体卡[%d][表面卡号%s] 云端卡介质为电子卡，忽略余额！", user.CardUserNum, shown));
        return true;
    default:
        return false;
    }
}

} // namespace

// The serial given here must be the one WaitingCardWrite later searches for, together with the
// same kind.
params::TMoneyEntry CardWriteEntry(const char *kind, const std::string &serial, const model::TCardUser &user,
                                    core::TDateTime time)
{
    params::TMoneyEntry entry;
    entry.Kind = kind;
    entry.DocumentNum = serial;
    entry.CardSerial = serial;
    entry.CardUserNum = user.CardUserNum;
    entry.Stage = params::TMoneyStage::Central;
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", time);
    // The record is stored without its secrets, since the switch may have put the card password
    // into the user by now.
    entry.Records.push_back(params::WithoutSecrets(user));
    return entry;
}

// Each file has its own try, so one damaged entry does not hide the others.
std::vector<params::TMoneyEntry> ReadableCardOps(const params::TMoneyJournal &journal)
{
    std::vector<params::TMoneyEntry> entries;
    for (const std::filesystem::path &file : journal.Files()) {
        try {
            entries.push_back(params::TMoneyJournal::Read(file));
        } catch (const std::exception &) {
            // set aside by the resolver at its next run
        }
    }
    return entries;
}

// The returned user is a copy the caller owns, independent of the entry. `entry` may be filled
// even when null comes back, namely when it holds no card user. Unlike ReadableCardOps, an
// exception from Read goes on to the caller.
std::unique_ptr<model::TCardUser> WaitingCardWrite(const params::TMoneyJournal *journal, const char *kind,
                                                   const std::string &serial, params::TMoneyEntry &entry)
{
    if (!journal)
        return nullptr;
    const std::filesystem::path file = journal->FileOf(kind, serial);
    // With an error code the check does not throw; a path that cannot be examined counts as
    // nothing waiting.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return nullptr;
    entry = params::TMoneyJournal::Read(file);
    const auto *user = entry.RecordAs<model::TCardUser>();
    if (!user)
        return nullptr;
    // RecordAs has already established the type, which is what makes this downcast valid; release
    // hands the clone over to the new pointer.
    return std::unique_ptr<model::TCardUser>(static_cast<model::TCardUser *>(user->Clone().release()));
}

platform::TCenterData CentreDataOf(const model::TCardUser &user, int cardType)
{
    platform::TCenterData centre;
    try {
        // stoi takes leading digits, so "0123" gives 123. Text without a number, or one too large
        // for an int, raises and becomes 0.
        centre.BookCode = std::stoi(user.SystemBookCode);
    } catch (const std::exception &) {
        centre.BookCode = 0;
    }
    centre.CardUserNum = user.CardUserNum;
    centre.InitTime = user.CardUserInitTime;
    centre.PrintedNum = user.CardUserPrintedNum;
    centre.CardType = cardType;
    return centre;
}

// When the card has lost its number, the central one is handed out only after the repair
// succeeded. On each failure printedNum stays untouched, and lookup problems have already been
// shown to the cashier.
bool GetCardPrintedNum(const platform::TCenterData &centre, std::string &printedNum, const IcCardParts &parts)
{
    if (!IcTrimmed(centre.PrintedNum).empty()) {
        printedNum = centre.PrintedNum;
        return true;
    }
    core::IPrompt &prompt = *parts.Prompt;
    std::unique_ptr<model::TCardUser> user;
    try {
        user = params::RemoteReadCardUser(centre.CardUserNum, "");
    } catch (const std::exception &e) {
        prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
        return false;
    }
    if (!user) {
        prompt.message(iccardtexts::kNoCentralData);
        return false;
    }
    // Evaluated left to right: a refusal by the cashier or a missing repair function ends it
    // before any repair starts.
    if (!prompt.confirm(iccardtexts::kRepairOffer) || !parts.RepairCard || !parts.RepairCard(*user))
        return false;
    printedNum = user->CardUserPrintedNum;
    return true;
}

// Everything before RemoteChangeCardStorage only checks, apart from the upload of shift records,
// so a false up to there leaves the card's storage unchanged. New checks belong before that call.
bool SwitchIcCardToElectronicCard(bool doNotAsk, const std::string &, const std::string &openId,
                                  const IcCardParts &parts)
{
    core::IPrompt &prompt = *parts.Prompt;
    params::ISessionState &session = params::Session();
    platform::TCardData card;
    try {
        card = parts.CardService()->ReadCardData(false);
    } catch (const std::exception &) {
        prompt.message(iccardtexts::kReadFailed);
        return false;
    }
    if (card.IssueData.State == platform::cardstate::ECard) {
        prompt.message(iccardtexts::kAlreadySwitched);
        return false;
    }
    if (!params::IsCardTypeEnabled(card.CenterData.CardType)) {
        prompt.message(iccardtexts::kTypeDisabled);
        return false;
    }
    // Null means the cashier has already been told why, so callers just return. It is used again
    // after the upload to fetch the new balance.
    auto read = [&]() -> std::unique_ptr<model::TCardUser> {
        try {
            auto user = params::RemoteReadCardUser(card.CenterData.CardUserNum, "");
            if (!user)
                prompt.message(iccardtexts::kNoCardUser);
            return user;
        } catch (const std::exception &e) {
            prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
            return nullptr;
        }
    };
    std::unique_ptr<model::TCardUser> user = read();
    if (!user)
        return false;
    if (session.TenantLists().Contains(config::tenantlist::WechatBindingRequired, session.BookCode())
        && IcTrimmed(openId).empty()) {
        prompt.message(iccardtexts::kNoWechat);
        return false;
    }
    // The centre already says electronic while the card is still Issued: an interrupted switch.
    // Such a card skips the identity comparison so that the switch can be finished.
    const bool alreadyElectronic = user->CardUserStorage == kElectronic && card.IssueData.State == platform::cardstate::Issued;
    // For other cards both the printed number and the serial must agree with the centre; a
    // difference in either is treated as a replaced card.
    if (!alreadyElectronic
        && (card.CenterData.PrintedNum != user->CardUserPrintedNum || SerialText(card) != user->CardUserPhysicalNum)) {
        prompt.message(iccardtexts::kReplaced);
        return false;
    }
    if (!CheckCardUserUsable(user.get(), "", prompt))
        return false;
    if (user->CardUserExceptionFlag) {
        prompt.message(iccardtexts::kException);
        return false;
    }
    // Sales kept on the till may not have reached the centre yet. Example: the purse holds 70 and
    // the centre 100 because a sale of 30 is not uploaded; after the upload the centre reads 70
    // and the switch goes on.
    if (parts.LocalDataMode && std::fabs(CentralBalance(*user) - card.PurseData.Balance) > kBalanceTolerance) {
        if (parts.ShiftActive) {
            session.Log().LogInfo("开始转电子卡上传数据");
            try {
                params::UploadShiftCardRecords(user->CardUserNum);
            } catch (const std::exception &e) {
                // the centre may hold the records already, and an exempt card switches whatever
                // the balances say: the read-back below decides, not the upload
                session.Log().LogError(core::Format("数据同步出错[%s]", e.what()));
                prompt.systemBox("提示", core::Format("上传会员卡存款消费数据错误[%s]", e.what()), core::SystemIcon::Error);
            }
            session.Log().LogInfo("完成转电子卡上传数据");
        }
        user = read();
        if (!user)
            return false;
        // The balances are compared first, so Exempt is asked, and logs, only when they really
        // differ.
        if (std::fabs(CentralBalance(*user) - card.PurseData.Balance) > kBalanceTolerance && !Exempt(card, *user, parts)) {
            prompt.message(iccardtexts::kBalanceDiffers);
            return false;
        }
    }
    if (!doNotAsk && !prompt.confirm(iccardtexts::kAskSwitch))
        return false;
    try {
        // The card may have been exchanged during the upload or the question. This is the last
        // check before the centre changes, while refusing still costs nothing.
        const std::uint32_t serial = parts.CardService()->GetSerialNo();
        if (serial != card.SerialNo) {
            session.Log().LogWarn(core::Format("切换电子卡过程中，请勿换卡[原卡=%d][新卡=%d]！",
                                               static_cast<long long>(card.SerialNo), static_cast<long long>(serial)));
            prompt.message(iccardtexts::kCardChanged);
            return false;
        }
    } catch (const std::exception &) {
        prompt.message(iccardtexts::kReReadFailed);
        return false;
    }
    try {
        // If this call succeeds and the password call fails, the centre is electronic and the card
        // still Issued. The next run recognises that state through alreadyElectronic.
        params::RemoteChangeCardStorage(user->CardUserNum, kElectronic, OperatorName());
        // the holder part keeps the card password as a whole number; 0 is none
        if (card.CustData.Reserved != 0) {
            // From here `user` carries the password in plain form; CardWriteEntry strips it before
            // the user reaches the journal.
            user->CardUserPassword = std::to_string(card.CustData.Reserved);
            params::RemoteChangeCardPassword(user->CardUserNum, user->CardUserPassword, session.BranchNum(),
                                             OperatorName());
        }
    } catch (const std::exception &e) {
        session.Log().LogError(std::string("远程切换为异常卡失败") + e.what());
        prompt.message(std::string("远程切换为异常卡失败") + e.what());
        return false;
    }
    // False here does not mean nothing happened: the centre has switched, and only the card's
    // marking is outstanding.
    if (!MarkCardBounded(card, *user, parts))
        return false;
    // The cashier sees the full number, the log just the masked one.
    const std::string done = core::Format("卡片[%s]切换为电子卡成功！", user->CardUserPrintedNum);
    session.Log().LogInfo(core::Format("卡片[%s]切换为电子卡成功！", core::MaskPaymentCode(user->CardUserPrintedNum)));
    prompt.message(done);
    return true;
}

// False covers a disabled tenant, a card that needs no completion and a failed write alike. Errors
// are logged without a prompt, and the caller simply goes on with its next step.
bool CompleteElectronicCardSwitch(const platform::TCardData &card, std::string &printedNum, bool enabled,
                                  const IcCardParts &parts)
{
    if (!enabled)
        return false;
    try {
        const auto user = params::RemoteReadCardUser(card.CenterData.CardUserNum, "");
        // Completion applies just to a card still Issued whose central user is already electronic.
        if (!user || card.IssueData.State != platform::cardstate::Issued || user->CardUserStorage != kElectronic)
            return false;
        // Set before the card is written, so the caller may find a number here even when the
        // result is false.
        printedNum = IcTrimmed(card.CenterData.PrintedNum).empty() ? user->CardUserPrintedNum : card.CenterData.PrintedNum;
        auto service = parts.CardService();
        service->SwitchToECard(card);
        // The state is read back because a write can return without the mark having taken; it is
        // then written once more.
        if (service->ReadIssueData().State != platform::cardstate::ECard)
            service->SwitchToECard(card);
        IcLog().LogInfo(core::Format("修复电子卡切换[%s]成功", core::MaskPaymentCode(printedNum)));
        return true;
    } catch (const std::exception &e) {
        IcLog().LogError(std::string("修复电子卡切换失败") + e.what());
        return false;
    }
}

namespace {

//! The card writes of a takeover, an upgrade, a reissue or an electronic switch.
std::optional<IcReadResolution> WritePendingMarks(const platform::TCardData &card, const IcCardParts &parts)
{
    // The first kind of write that applies ends the function, so at most one resolution comes from
    // here.
    IcReadResolution result;
    if (RewriteTakenOverCard(card, parts, result.PrintedNum, result.CardUserNum)) {
        result.What = IcReadResolution::Next::ReopenElectronic;
        return result;
    }
    // an upgrade's card write: the card is written from the centre's data and read as the card
    // it now is
    if (RewriteUpgradedCard(card, parts, result.PrintedNum, result.CardUserNum))
        return result;
    // a reissued card's marking: the card becomes the electronic card user's physical card
    if (std::optional<IcReadResolution> reissued = RewriteReissuedCard(card, parts))
        return reissued;
    // a renewal's date, a replacement's whole card or its marking the card did not take
    if (std::optional<IcReadResolution> step = WritePendingLifeCycleSteps(card, parts))
        return step;
    // The electronic switch comes last and is found by the serial, under the kind MarkCardBounded
    // wrote it with.
    params::TMoneyEntry entry;
    const std::unique_ptr<model::TCardUser> user =
        WaitingCardWrite(parts.Journal, kIcSwitchJournalKind, SerialText(card), entry);
    if (!user)
        return std::nullopt;
    // One attempt per read, without the three-try loop. On failure the entry stays with the reason
    // noted, and Stop keeps the screen from using a half-switched card.
    try {
        auto service = parts.CardService();
        MarkCard(*service, card, *user);
        // Removed only after the card took the mark; the other order would lose the write if the
        // card failed.
        parts.Journal->Remove(entry);
        result.What = IcReadResolution::Next::ReopenElectronic;
        result.PrintedNum = user->CardUserPrintedNum;
        result.CardUserNum = user->CardUserNum;
    } catch (const std::exception &e) {
        parts.Journal->Note(entry, e.what());
        parts.Prompt->message(iccardtexts::kWriteFailed);
        result.What = IcReadResolution::Next::Stop;
    }
    return result;
}

} // namespace

// A Stop ends the chain at once, so debits are not settled while a deposit is still failing, and
// no marking happens before the money is settled.
std::optional<IcReadResolution> WritePendingCardWrites(const platform::TCardData &card, const IcCardParts &parts)
{
    // the money first: a deposit the card still lacks
    const std::optional<IcReadResolution> deposits = WritePendingDeposits(card, parts);
    if (deposits && deposits->What == IcReadResolution::Next::Stop)
        return deposits;
    // then a debit whose write could not be read back, settled from what the card shows
    const std::optional<IcReadResolution> consumes = WritePendingConsumes(card, parts);
    if (consumes && consumes->What == IcReadResolution::Next::Stop)
        return consumes;
    // A marking's result outranks those of deposit and debit, because it carries the numbers the
    // card has now.
    std::optional<IcReadResolution> marked = WritePendingMarks(card, parts);
    if (marked)
        return marked;
    return deposits ? deposits : consumes;
}

// The order of the branches decides the outcome: the first one that applies returns, and only a
// card none of them claims goes on as an IC card.
IcReadResolution ResolveReadIcCard(const platform::TCardData &card, const IcReadSteps &steps, const IcCardParts &parts)
{
    // a card write the cashier gave up on is made before anything else
    if (std::optional<IcReadResolution> pending = WritePendingCardWrites(card, parts))
        return *pending;
    IcReadResolution result;
    const bool original = steps.IsOriginalSystemCard && steps.IsOriginalSystemCard(card);
    if (card.IssueData.State == platform::cardstate::ECard) {
        bool done;
        // A former-system card goes through the takeover even when already marked electronic;
        // otherwise the printed number must be found or repaired, or the screen stops.
        if (original && steps.SwitchOriginalMemberCard)
            done = steps.SwitchOriginalMemberCard(card, result.PrintedNum, result.CardUserNum, kElectronic);
        else {
            done = GetCardPrintedNum(card.CenterData, result.PrintedNum, parts);
            result.CardUserNum = card.CenterData.CardUserNum;
        }
        result.What = done ? IcReadResolution::Next::ReopenElectronic : IcReadResolution::Next::Stop;
        return result;
    }
    // The same takeover for a card that is not electronic; only the medium passed on differs.
    if (original && steps.SwitchOriginalMemberCard) {
        const bool done = steps.SwitchOriginalMemberCard(card, result.PrintedNum, result.CardUserNum, "IC卡");
        result.What = done ? IcReadResolution::Next::ReopenElectronic : IcReadResolution::Next::Stop;
        return result;
    }
    // A false falls through to the online switch below, which can still pick up the same card.
    if (steps.UseCompleteSwitch && CompleteElectronicCardSwitch(card, result.PrintedNum, steps.CompleteSwitchTenant, parts)) {
        result.CardUserNum = card.CenterData.CardUserNum;
        result.What = IcReadResolution::Next::ReopenElectronic;
        return result;
    }
    // With online use enabled, an Issued card is switched without asking. If that fails the screen
    // stops instead of using it as an IC card.
    if (steps.EnableIcOnline && card.IssueData.State == platform::cardstate::Issued) {
        if (SwitchIcCardToElectronicCard(true, "", "", parts)) {
            result.CardUserNum = card.CenterData.CardUserNum;
            result.PrintedNum = card.CenterData.PrintedNum;
            result.What = IcReadResolution::Next::ReopenElectronic;
        } else
            result.What = IcReadResolution::Next::Stop;
        return result;
    }
    // A Blank card is exempt from the repair and proceeds with whatever number it carries; other
    // cards without a printed number need the central one first.
    if (IcTrimmed(card.CenterData.PrintedNum).empty() && card.IssueData.State != platform::cardstate::Blank) {
        std::string printed;
        if (!GetCardPrintedNum(card.CenterData, printed, parts)) {
            result.What = IcReadResolution::Next::Stop;
            return result;
        }
        result.PrintedNum = printed;
    } else
        result.PrintedNum = card.CenterData.PrintedNum;
    result.CardUserNum = card.CenterData.CardUserNum;
    return result;
}

} // namespace cards
