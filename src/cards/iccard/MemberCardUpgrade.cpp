/*
 * Upgrades a member card in two stages, first the replace-card document at the member centre and
 * then the card itself, with the journal carrying unfinished work from one call to the next.
 * UpgradeMemberCard first looks for a card write left over for this serial and, if there is one,
 * does just that write. Otherwise it finds the card user, asks the cashier, numbers the document,
 * has RecordReplaceDocument post it, and only then lets WriteUpgradeBounded touch the card.
 * RewriteUpgradedCard takes up the same leftover entry without prompts, from card data its caller
 * has already read.
 */
#include "cards/iccard/MemberCardUpgrade.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/StoredValueSave.h"
#include "params/session/SessionState.h"

#include <exception>
#include <filesystem>

namespace cards {

namespace {

//! The state code of a card user that may be upgraded: initialised and enabled.
constexpr int kUpgradableState = 3;

// Copies the trimmed text into a string of its own, so the result does not depend on how long the
// argument lives.
std::string UpgradeTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

services::ILogContext &UpgradeLog()
{
    return params::Session().Log();
}

// A clock given in the parts wins over the session's time; the journal entries take their times
// from here.
core::TDateTime UpgradeNow(const IcCardParts &parts)
{
    return parts.Clock ? parts.Clock() : params::Session().Now();
}

const char *UpgradeErrorClass(const std::exception &e)
{
    // A dynamic_cast on a pointer gives null for an exception of another kind instead of throwing,
    // so those fall through to the plain word.
    if (const auto *own = dynamic_cast<const core::Exception *>(&e))
        return own->ClassName();
    return "Exception";
}

//! Puts the centre's data of the card user on the card, issued at this branch.
void WriteUpgradedCard(platform::ISmartCardService &service, const model::TCardUser &user)
{
    const std::string shown = core::MaskPaymentCode(user.CardUserPrintedNum);
    UpgradeLog().LogInfo(core::Format("正在加密会员卡[%s]", shown));
    // EncryptCard has to return before DeliveryCard runs, and a failure of either leaves as an
    // exception, so the finishing log line stands for a card on which both went through. A retry
    // by WriteUpgradeBounded starts again from EncryptCard.
    service.EncryptCard();
    UpgradeLog().LogInfo(core::Format("正在写入会员卡[%s]", shown));
    const platform::TCenterData centre = CentreDataOf(user, user.CardUserCardType);
    platform::TIssueData issue;
    issue.Deadline = user.CardUserDeadline;
    issue.BranchNum = params::Session().BranchNum();
    issue.State = platform::cardstate::Issued;
    // The customer part goes along empty: the upgrade sets the centre's data and the issue data,
    // but no name, phone or identity number.
    service.DeliveryCard(centre, issue, platform::TCustData{});
    UpgradeLog().LogInfo(core::Format("完成升级会员卡[%s]", shown));
}

//! Whether the card on the reader is the one of that serial; a reader that cannot tell
//! answers no.
bool SameCardOnReader(platform::ISmartCardService &service, const std::string &physicalNum)
{
    try {
        // The serial is compared as unpadded decimal text: serial 4660 matches "4660", but neither
        // "04660" nor its hexadecimal form "1234".
        return std::to_string(service.GetSerialNo()) == physicalNum;
    } catch (const std::exception &) {
        return false;
    }
}

//! The card writes: at most three attempts a round with the cashier's OK between, never onto
//! another card. False when the cashier gave up.
bool WriteUpgradeBounded(const model::TCardUser &user, const std::string &physicalNum, const UpgradeParts &parts)
{
    core::IPrompt &prompt = *parts.Card.Prompt;
    for (;;) {
        // Every pass uses up an attempt, whatever went wrong in it. With three attempts, one
        // failure to get the service, one wrong card and one failed write together end the round
        // and bring up the question below.
        for (int attempt = 0; attempt < kCardWriteAttempts; ++attempt) {
            // Declared outside the try blocks so that the handler of a failed write can still ask
            // the same service for the serial. Each attempt gets a new service.
            std::unique_ptr<platform::ISmartCardService> service;
            try {
                service = parts.Card.CardService();
            } catch (const std::exception &e) {
                UpgradeLog().LogError(std::string("会员卡升级写卡失败：") + e.what());
                prompt.message(upgradetexts::kWriteFailed);
                continue;
            }
            // Checked anew before each write, because the cashier may have swapped the card while
            // a message was on the screen.
            if (!SameCardOnReader(*service, physicalNum)) {
                UpgradeLog().LogWarn(upgradetexts::kCardChanged);
                prompt.message(upgradetexts::kCardChanged);
                continue;
            }
            try {
                WriteUpgradedCard(*service, user);
                return true;
            } catch (const std::exception &e) {
                UpgradeLog().LogError(std::string("会员卡升级写卡失败：") + e.what());
                prompt.message(upgradetexts::kWriteFailed);
                try {
                    // The serial is read again to tell a swapped card from a plain write failure.
                    // This only adds a message; the next attempt makes its own check before
                    // writing.
                    const std::uint32_t now = service->GetSerialNo();
                    if (std::to_string(now) != physicalNum)
                        prompt.message(upgradetexts::kChangedAfterFailure);
                } catch (const std::exception &) { // no card, or none readable: nothing to say
                }
            }
        }
        // Yes ends with false, and the caller keeps or journals the write; no starts a new round
        // with the attempts counted from 0.
        if (prompt.confirm(iccardtexts::kGiveUp))
            return false;
    }
}

//! The number of an earlier upgrade document of the card user whose outcome stayed unknown:
//! posting it again under that number lets the read-back find it. Empty when none waits.
std::string PendingDocumentNumber(const IcCardParts &parts, int cardUserNum)
{
    // Without a journal nothing is known of earlier attempts, so the caller gives the document a
    // new number.
    if (!parts.Journal)
        return {};
    for (const std::filesystem::path &file : parts.Journal->Files()) {
        try {
            // Read sits inside the try of its own file, so one bad file does not hide a matching
            // one after it. Kind and card user must both match, since the same journal also takes
            // the card writes; the first match in the order of Files() is used.
            const params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
            if (entry.Kind == kUpgradeDocumentJournalKind && entry.CardUserNum == cardUserNum)
                return entry.DocumentNum;
        } catch (const std::exception &) { // another screen's unreadable entry is not ours
        }
    }
    return {};
}

//! The centre's copy of the document (by its number), or null when it holds none.
std::unique_ptr<model::TReplaceCard> HeldReplaceDocument(const model::TReplaceCard &replace)
{
    // (a reply without its list raises: it cannot tell)
    const auto held = params::RemoteReadBackReplaceCards(replace.ReplaceCardCustNum);
    // The centre is asked by card user and may answer several documents, so the number picks the
    // one meant. The match is cloned because the answered list is gone once this returns; release
    // and the cast hand the clone over under its real type.
    if (held)
        for (int i = 0; i < held->Count(); ++i)
            if (const model::TReplaceCard *one = held->GetItems(i); one && one->ReplaceCardFid == replace.ReplaceCardFid)
                return std::unique_ptr<model::TReplaceCard>(static_cast<model::TReplaceCard *>(one->Clone().release()));
    return nullptr;
}

//! Records the document at the centre under its one number; false when it is surely not
//! recorded or its outcome is unknown (both shown).
bool RecordReplaceDocument(const model::TReplaceCard &replace, const std::string &physicalNum, bool earlier,
                           const UpgradeParts &parts)
{
    core::IPrompt &prompt = *parts.Card.Prompt;
    const std::string shown = core::MaskPaymentCode(replace.ReplaceCardOldPrintedNum);
    // An earlier number has three ways to go. If the centre holds the document, its entry is
    // removed and nothing is posted. If the question itself fails, nothing is posted either and
    // the entry stays for the next try. If the centre answers that it holds none, the code goes on
    // and posts under the same number.
    if (earlier) {
        // the number of an earlier attempt whose answer was lost: the centre may hold it
        try {
            if (HeldReplaceDocument(replace)) {
                UpgradeLog().LogInfo("远程校验会员卡升级单据成功");
                if (parts.Card.Journal) {
                    // Only the kind and the document number are filled in here; they name the
                    // entry to be removed.
                    params::TMoneyEntry done;
                    done.Kind = kUpgradeDocumentJournalKind;
                    done.DocumentNum = replace.ReplaceCardFid;
                    parts.Card.Journal->Remove(done);
                }
                return true;
            }
        } catch (const std::exception &e) {
            const std::string text = core::Format(upgradetexts::kRemoteFailed, e.what());
            UpgradeLog().LogError(text);
            prompt.message(text);
            return false;
        }
    }
    params::TMoneyEntry entry;
    entry.Kind = kUpgradeDocumentJournalKind;
    entry.DocumentNum = replace.ReplaceCardFid;
    entry.CardUserNum = replace.ReplaceCardCustNum;
    entry.CardSerial = physicalNum;
    // the post may reach the centre: what was sent is kept until the centre's answer is known
    entry.Stage = params::TMoneyStage::Done;
    // In this pattern nn stands for the minutes, as mm is already the month.
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", UpgradeNow(parts.Card));
    entry.Records.push_back(params::WithoutSecrets(replace));
    // Written before the first post: if the program stopped during the post with no entry kept,
    // PendingDocumentNumber would find nothing and the next upgrade would record a second
    // document.
    if (parts.Card.Journal)
        parts.Card.Journal->Write(entry);
    params::TStoredValueTexts texts;
    texts.FirstFailure = "会员卡升级单据远程保存失败";
    texts.Verified = "远程校验会员卡升级单据成功";
    texts.Retry = "开始第[%d]次会员卡升级单据远程保存";
    texts.RetryFailure = "第[%d]次会员卡升级单据远程保存失败：";
    texts.ReadBackFailure = "第[%d]次远程校验会员卡升级单据失败：";
    platform::RealSleeper realSleeper;
    UpgradeLog().LogInfo(core::Format("RPC远程开始更换会员卡[%s]", shown));
    params::TStoredValueResult<model::TReplaceCard> saved;
    try {
        // The first callable posts and the second reads back. The third accepts whatever was read
        // back, because HeldReplaceDocument has already matched it by number.
        saved = params::SaveWithReadBack<model::TReplaceCard>(
            [&] { return params::RemoteReplaceCard(replace); },
            [&] { return HeldReplaceDocument(replace); },
            [](const model::TReplaceCard &) { return true; },
            parts.Sleeper ? *parts.Sleeper : static_cast<platform::ISleeper &>(realSleeper), texts);
    } catch (const std::exception &e) {
        // refused: nothing was recorded
        if (parts.Card.Journal)
            parts.Card.Journal->Remove(entry);
        const std::string text = core::Format(upgradetexts::kRemoteFailed, e.what());
        UpgradeLog().LogError(text);
        prompt.message(text);
        return false;
    }
    // An unknown outcome differs from the refusal above: the entry stays, with the reason noted,
    // so that the next upgrade of this card user picks the number up again and asks the centre
    // first.
    if (!saved.Outcome.IsDone()) {
        if (parts.Card.Journal)
            parts.Card.Journal->Note(entry, saved.Outcome.Reason);
        const std::string text = core::Format(upgradetexts::kRemoteFailed, saved.Outcome.Reason);
        UpgradeLog().LogError(text);
        prompt.message(text);
        return false;
    }
    UpgradeLog().LogInfo(core::Format("RPC远程完成更换会员卡[%s]", shown));
    // The document is settled from here on. A card write that fails later is journalled under its
    // own kind and does not need this entry.
    if (parts.Card.Journal)
        parts.Card.Journal->Remove(entry);
    return true;
}

} // namespace

std::unique_ptr<model::TReplaceCard> BuildUpgradeReplaceCard(const model::TCardUser &card)
{
    // The document number is not set here; the caller must fill ReplaceCardFid before posting, as
    // both the read-back and the journal go by it.
    params::ISessionState &session = params::Session();
    auto replace = std::make_unique<model::TReplaceCard>();
    model::TReplaceCard &r = *replace;
    r.ReplaceInitCardNum = 0;
    // This field takes the card user's number, and HeldReplaceDocument later asks the centre by
    // it.
    r.ReplaceCardCustNum = card.CardUserNum;
    r.SystemBookCode = session.BookCode();
    r.BranchNum = session.BranchNum();
    r.ReplaceCardCustName = card.CardUserCustName;
    r.ReplaceCardBranchName = session.BranchName();
    r.ReplaceCardCardType = card.CardUserCardType;
    r.ReplaceCardOldPrintedNum = card.CardUserPrintedNum;
    r.ReplaceCardNewPrintedNum = card.CardUserPrintedNum;
    r.ReplaceCardOldPhysicalNum = card.CardUserPhysicalNum;
    r.ReplaceCardNewPhysicalNum = card.CardUserPhysicalNum;
    r.ReplaceCardOldDeadline = card.CardUserDeadline;
    r.ReplaceCardNewDeadline = card.CardUserDeadline;
    r.ReplaceCardMachine = session.TerminalId();
    if (const auto user = session.ActiveUser())
        r.ReplaceCardOperator = user->AppUserName;
    // No money changes hands, yet the document still names a payment type, cash.
    r.ReplaceCardMoney = 0;
    r.ReplaceCardPaymentType = 1;
    r.ReplaceCardPaymentTypeName = "现金";
    r.ReplaceCardBillref.clear();
    // Without an open shift both shift fields keep their initial values; the business day is also
    // what the order service numbers the document by.
    if (const auto shift = session.ActiveShift()) {
        r.ShiftTableBizday = shift->ShiftTableBizday;
        r.ShiftTableNum = shift->ShiftTableNum;
    }
    r.ReplaceCardMemo = upgradetexts::kMemo;
    return replace;
}

int UpgradeMemberCard(const std::string &printedNum, const std::string &physicalNum, const UpgradeParts &parts)
{
    params::ISessionState &session = params::Session();
    core::IPrompt &prompt = *parts.Card.Prompt;
    const std::string shown = core::MaskPaymentCode(printedNum);
    try {
        // a write given up on earlier: the centre holds the document already
        params::TMoneyEntry pending;
        // A write left over for this serial is finished before anything else, and either way the
        // call ends here, so no second document is posted. If the cashier gives up again, the
        // entry simply stays.
        if (auto user = WaitingCardWrite(parts.Card.Journal, kIcUpgradeJournalKind, physicalNum, pending)) {
            if (WriteUpgradeBounded(*user, physicalNum, parts)) {
                parts.Card.Journal->Remove(pending);
                prompt.message(upgradetexts::kDone);
            }
            return 2;
        }
        UpgradeLog().LogInfo(core::Format("开始升级会员卡[%s]", shown));
        std::unique_ptr<model::TCardUser> user = params::FindCardUserByPrintedNum(printedNum, "");
        UpgradeLog().LogInfo(core::Format("远程读取会员卡[%s]", shown));
        if (!user) {
            UpgradeLog().LogWarn(core::Format(upgradetexts::kNoCardUser, shown));
            prompt.message(core::Format(upgradetexts::kNoCardUser, UpgradeTrimmed(printedNum)));
            return 2;
        }
        // Just this one state passes; the cashier is shown the name of the state found instead.
        if (params::CardUserStateCode(*user) != kUpgradableState) {
            prompt.message(core::Format(upgradetexts::kWrongState, params::CardUserStateName(*user)));
            return 2;
        }
        // A card user without a loaded balance is shown to the cashier with 0.00.
        const model::TCardBalance *balance = user->PeekCardBalance();
        const double money = balance ? balance->CardBalanceMoney : 0;
        // Up to this question the centre has only been read, so a no leaves nothing to undo.
        if (!prompt.confirm(core::Format(upgradetexts::kAsk, user->CardUserPrintedNum, money)))
            return 2;
        UpgradeLog().LogInfo(core::Format("确认升级会员卡[%s]余额[%.2f]", shown, money));

        std::unique_ptr<model::TReplaceCard> replace = BuildUpgradeReplaceCard(*user);
        // Must come before a new number is made: an earlier number is reused, and the flag makes
        // RecordReplaceDocument ask the centre before it posts.
        replace->ReplaceCardFid = PendingDocumentNumber(parts.Card, user->CardUserNum);
        const bool earlier = !replace->ReplaceCardFid.empty();
        try {
            // A new number is made only when none is waiting. If that fails, nothing has been
            // posted yet and the upgrade can be started again.
            if (replace->ReplaceCardFid.empty())
                replace->ReplaceCardFid = parts.NextReplaceKey
                                          ? parts.NextReplaceKey()
                                          : localdb::GetPOSOrderService(false)->GenerateBizdayKey(
                                                "REPLACE_CARD", "REPLACE_CARD_FID", session.BookCode(),
                                                session.BranchNum(), replace->ShiftTableBizday);
        } catch (const std::exception &e) {
            UpgradeLog().LogError(std::string("生成会员卡升级单据号失败") + UpgradeErrorClass(e) + ":" + e.what());
            prompt.systemBox("错误", core::Format(upgradetexts::kNumberFailed, e.what()), core::SystemIcon::Error);
            return 2;
        }
        if (!RecordReplaceDocument(*replace, physicalNum, earlier, parts))
            return 2;
        // The centre already holds the document, so giving up does not cancel the upgrade. The
        // card user's data is journalled under the serial, where the next upgrade call or
        // RewriteUpgradedCard finds it.
        if (!WriteUpgradeBounded(*user, physicalNum, parts)) {
            if (parts.Card.Journal)
                parts.Card.Journal->Write(
                    CardWriteEntry(kIcUpgradeJournalKind, physicalNum, *user, UpgradeNow(parts.Card)));
            return 2;
        }
        prompt.message(upgradetexts::kDone);
    } catch (const std::exception &e) {
        // Failures not handled further up end here as a log line and a message, so the caller gets
        // the same 2 as after a success.
        UpgradeLog().LogError(std::string("会员卡升级失败：") + e.what());
        prompt.message(e.what());
    }
    return 2;
}

bool RewriteUpgradedCard(const platform::TCardData &card, const IcCardParts &parts, std::string &printedNum,
                         int &cardUserNum)
{
    params::TMoneyEntry entry;
    // The serial is turned into decimal text because entries are filed under that form; no entry
    // means the card is not waiting for a write.
    const std::unique_ptr<model::TCardUser> user =
        WaitingCardWrite(parts.Journal, kIcUpgradeJournalKind, std::to_string(card.SerialNo), entry);
    if (!user)
        return false;
    try {
        auto service = parts.CardService();
        // The entry is left as it is, without a note, so the right card can still be written
        // later.
        if (service->GetSerialNo() != card.SerialNo)
            return false; // another card now lies on the reader: it is never written
        WriteUpgradedCard(*service, *user);
        // Removed only after the write returned. The two output values are set after that, so a
        // false result leaves them as the caller passed them.
        parts.Journal->Remove(entry);
        printedNum = user->CardUserPrintedNum;
        cardUserNum = user->CardUserNum;
        return true;
    } catch (const std::exception &e) {
        // The entry stays with the reason noted, and the write can be tried again at a later call.
        parts.Journal->Note(entry, e.what());
        return false;
    }
}

} // namespace cards
