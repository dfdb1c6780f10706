/*
 * Takes over a member card of a former system: the card user is issued at the member centre, the
 * card is converted and written, the former balance is carried over as a deposit, and the card is
 * marked electronic at the end. SwitchOriginalMemberCard runs these steps in that order, with the
 * card type and number prefix that FindFormerCardBook reads from the tenant list. Its checks come
 * before the issue, because later failures do not take the issue back. An unfinished card write
 * and an unconfirmed deposit go to the journal as separate entries, and RewriteTakenOverCard later
 * finishes the write without moving any balance.
 */
#include "cards/iccard/OriginalCardTakeover.h"

#include "config/TenantLists.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/ERemoteException.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardOpResolvers.h"
#include "params/members/CardRemote.h"
#include "params/members/MemberPoints.h"
#include "params/members/MemberReads.h"
#include "params/members/StoredValueSave.h"
#include "params/payment/PaymentTypes.h"
#include "params/session/SessionState.h"
#include "services/cards.h"
#include "services/jsonrpc/HttpPost.h"

#include <cmath>
#include <exception>

namespace cards {

namespace {

// Used both as the deposit's payment name and as the key for its bank account, so the two cannot
// drift apart.
constexpr const char *kTakeoverPayment = "老会员转卡";
// Replaces the card's own type when the tenant's entry for the former book asks for the electronic
// type.
constexpr int kElectronicCardType = 99;
//! Former deadlines on or before this are no deadlines.
const core::TDateTime kNoFormerDeadline = core::EncodeDateTime(2001, 1, 1, 12, 0, 0, 0);

std::string TakeoverTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

services::ILogContext &TakeoverLog()
{
    return params::Session().Log();
}

std::string UserName()
{
    // With nobody logged on the operator is an empty text, not an error.
    const auto user = params::Session().ActiveUser();
    return user ? user->AppUserName : std::string();
}

// Empty pieces are kept, so positions stay fixed: "a:b::d" gives "a", "b", "" and "d". A text
// without a colon gives one piece, and an empty text gives one empty piece.
std::vector<std::string> SplitColons(const std::string &text)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(':', from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        // After a colon at the very end this equals the text's length; find then finds nothing and
        // substr gives an empty last piece, so "a:" yields "a" and "".
        from = at + 1;
    }
}

core::TDateTime TakeoverNow(const TakeoverParts &parts)
{
    // A clock given in the parts goes before the session's time, for journal times, the issue date
    // and the default deadline alike.
    return parts.Card.Clock ? parts.Card.Clock() : params::Session().Now();
}

//! Converts the card from the former system's structure to this system's.
void ConvertTakenOverCard(platform::ISmartCardService &service)
{
    TakeoverLog().LogInfo("开始原卡加密");
    // If this throws, the finishing line is not logged and the caller must not treat the card as
    // converted.
    service.RecycleCard();
    TakeoverLog().LogInfo("完成原卡加密");
}

//! Writes the card user on a card of this system's structure.
void WriteTakenOverCardUser(platform::ISmartCardService &service, const model::TCardUser &user, int cardType)
{
    TakeoverLog().LogInfo("开始写入IC卡");
    // The type comes as an argument of its own because the takeover may have decided on the
    // electronic type, whatever the card user's record says.
    const platform::TCenterData centre = CentreDataOf(user, cardType);
    platform::TIssueData issue;
    issue.Deadline = user.CardUserDeadline;
    issue.BranchNum = params::Session().BranchNum();
    issue.State = platform::cardstate::Issued;
    platform::TCustData cust;
    // Unlike the upgrade, the takeover writes the customer's own data too, with name and phone
    // trimmed.
    cust.CustName = TakeoverTrimmed(user.CardUserCustName);
    cust.Phone = TakeoverTrimmed(user.CardUserPhone);
    cust.Birth = user.CardUserBirth;
    // Every text other than "男", an empty one included, is written as female.
    cust.IsFemale = user.CardUserCustSex != "男";
    cust.IdCardType = user.CardUserIdCardType;
    cust.IdCardNum = user.CardUserIdCardNum;
    service.DeliveryCard(centre, issue, cust);
    TakeoverLog().LogInfo("完成写入IC卡");
}

//! Converts the card to this system's structure and writes the card user on it.
void WriteTakenOverCard(platform::ISmartCardService &service, const model::TCardUser &user, int cardType)
{
    // The conversion must come first, as the write expects a card of this system's structure.
    // WriteBounded calls the two halves separately instead, so that it can remember a conversion
    // already done.
    ConvertTakenOverCard(service);
    WriteTakenOverCardUser(service, user, cardType);
}

//! The card's conversion and then its write, each repeated after a failure, at most three
//! attempts a round with the cashier's OK between; a card of another serial is never written.
//! False when the cashier gave up.
bool WriteBounded(const platform::TCardData &card, const model::TCardUser &user, int cardType,
                  const TakeoverParts &parts)
{
    core::IPrompt &prompt = *parts.Card.Prompt;
    // Kept outside both loops, so a conversion that succeeded is not run again when only the write
    // fails, not even in a later round. For example, if attempt 1 converts but fails to write,
    // attempt 2 goes straight to the write.
    bool converted = false;
    for (;;) {
        for (int attempt = 0; attempt < kCardWriteAttempts; ++attempt) {
            try {
                auto service = parts.Card.CardService();
                // Compared before the conversion as well as before the write, since both change
                // the card. A wrong card costs an attempt.
                if (service->GetSerialNo() != card.SerialNo) {
                    prompt.message("发卡过程中，不允许更换卡片！");
                    continue;
                }
                if (!converted) {
                    // The conversion has its own handler so that the cashier sees a different
                    // message from that of a failed write; the flag stays false and the next
                    // attempt converts again.
                    try {
                        ConvertTakenOverCard(*service);
                    } catch (const std::exception &e) {
                        TakeoverLog().LogError(std::string("切换卡结构失败：") + e.what());
                        prompt.systemBox("错误", core::Format("切换卡结构失败！：%s", e.what()), core::SystemIcon::Error);
                        continue;
                    }
                    converted = true;
                }
                WriteTakenOverCardUser(*service, user, cardType);
                return true;
            } catch (const std::exception &e) {
                TakeoverLog().LogError(std::string("前台发卡写卡失败：") + e.what());
                prompt.message("数据库发卡成功，但卡片写入失败，点击确定后重新写卡");
            }
        }
        // Yes gives up and leaves the journalling to the caller; no begins a new round of
        // attempts.
        if (prompt.confirm(iccardtexts::kGiveUp))
            return false;
    }
}

//! Issues the card user in the member centre; null when that failed (the reason shown).
std::unique_ptr<model::TCardUser> IssueCardUser(model::TCardUser &made, const std::string &physical,
                                                const TakeoverParts &parts)
{
    // Three kinds of failure are told apart here. An error the centre answered, or an outcome
    // classed as refused, ends with null at once. Any other failure leaves it open whether the
    // card user was issued, so the centre is asked for it by printed and physical number before
    // the issue is called failed.
    params::ISessionState &session = params::Session();
    core::IPrompt &prompt = *parts.Card.Prompt;
    model::TCardUserRegister issue;
    issue.SystemBookCode = session.BookCode();
    issue.BranchNum = session.BranchNum();
    // Without an open shift the register record keeps its initial shift values.
    if (const auto shift = session.ActiveShift()) {
        issue.ShiftTableBizday = shift->ShiftTableBizday;
        issue.ShiftTableNum = shift->ShiftTableNum;
    }
    issue.CardUserRegisterOperator = UserName();
    issue.CardUserRegisterType = "发卡";
    const std::string shown = core::MaskPaymentCode(made.CardUserPrintedNum);
    const auto failed = [&](const std::string &text) {
        TakeoverLog().LogError(core::Format("门店%s|%d发卡失败%d|%s|%s", session.BranchName(), session.BranchNum(),
                                            made.CardUserNum, shown, text));
    };
    try {
        // the member centre answers the member, its level and the card user it issued
        const auto member = params::RemoteDeliverCardToMember(made, issue);
        const model::TCardUser *answered = member ? member->PeekCardUser() : nullptr;
        if (!answered)
            throw core::Exception("发卡数据库保存失败，请重新发卡！");
        // The card user belongs to the answered member, which goes away at return, so the caller
        // is given a clone.
        std::unique_ptr<model::TCardUser> issued = model::CloneOf(*answered);
        // An answer without a number takes over the one held in made, so later steps work with the
        // same card user.
        if (issued->CardUserNum == 0)
            issued->CardUserNum = made.CardUserNum;
        TakeoverLog().LogInfo(core::Format("门店%s|%d CRM会员%d 等级%d 发卡成功%d|%s", session.BranchName(),
                                           session.BranchNum(), member->CustomerId, member->Level,
                                           issued->CardUserNum, shown));
        return issued;
    } catch (const model::ERemoteException &e) {
        failed(e.what());
        // The centre's additional message is preferred for the cashier; the log gets the
        // exception's own text.
        prompt.timedMessage(e.AddonMessage().empty() ? e.what() : e.AddonMessage());
        return nullptr;
    } catch (const std::exception &e) {
        const std::string text = e.what();
        failed(text);
        // Only a sure refusal stops here; every other outcome goes on to the read-back below.
        if (services::FailureOutcome(e) == services::EPeerOutcome::Refused) {
            prompt.message("发卡数据库保存失败，请重新发卡！");
            return nullptr;
        }
    }
    // the reply was lost: the centre may have issued the card user
    try {
        auto found = params::FindCardUserByPrintedNumPhysical(made.CardUserPrintedNum, physical);
        // A matching number is not enough: the profile must also agree with what was sent, or the
        // card user found could be somebody else's and not the result of this issue.
        if (found && params::SameCardUserProfile(found.get(), &made)) {
            TakeoverLog().LogInfo("远程校验前台发卡成功");
            (void)params::ReadMemberByCardUserNum(found->CardUserNum, "发卡校验");
            TakeoverLog().LogInfo(core::Format("门店%s|%d CRM发卡成功%d|%s", session.BranchName(), session.BranchNum(),
                                               found->CardUserNum, shown));
            return found;
        }
    } catch (const std::exception &e) {
        failed(e.what());
    }
    prompt.message("发卡数据库保存失败，请重新发卡！");
    return nullptr;
}

//! A carried-over balance whose booking the centre has not confirmed: its number and amount.
constexpr const char *kTakeoverDepositUnknown =
    "会员卡切换成功， 会员卡远程存款异常，请核实卡内余额是否正确！\r\n"
    "存款单[%s]金额[%.2f]会员中心尚未确认是否入账：系统将按此单号向会员中心核实，请勿重复存款！";

//! Carries the former balance over; false when the deposit could not be made or its outcome
//! is unknown (the journal then holds it for the next login).
bool CarryBalance(const model::TCardUser &user, double money, const TakeoverParts &parts)
{
    params::ISessionState &session = params::Session();
    core::IPrompt &prompt = *parts.Card.Prompt;
    TakeoverLog().LogInfo("开始卡存款");
    // The deposit is built without a number. The number must exist before the journal entry and
    // the post, because the read-back finds the booking by it.
    std::unique_ptr<model::TCardDeposit> deposit = BuildOriginalCardDeposit(user, money);
    if (deposit->DepositFid.empty()) {
        try {
            // The letter A goes in front of whichever key is used: a key of "1001" becomes
            // "A1001".
            deposit->DepositFid =
                "A" + (parts.NextDepositKey ? parts.NextDepositKey()
                                            : localdb::GetPOSOrderService(false)->GenerateBizdayKey(
                                                  "CARD_DEPOSIT", "DEPOSIT_FID", session.BookCode(),
                                                  session.BranchNum(), deposit->ShiftTableBizday));
        } catch (const std::exception &e) {
            TakeoverLog().LogError(std::string("生成存款单据号失败") + e.what());
            prompt.systemBox("错误", core::Format("会员卡切换成功，卡存款失败！:%s", e.what()), core::SystemIcon::Error);
            return false;
        }
    }
    params::TMoneyEntry entry;
    entry.Kind = params::cardop::kDeposit;
    entry.DocumentNum = deposit->DepositFid;
    entry.CardUserNum = user.CardUserNum;
    // the post itself moves the balance: in flight from before its first byte, so a stop or a
    // lost reply leaves an entry the login reads back under this number before any post again
    entry.Peer = params::cardpeer::kMemberCentre;
    entry.Stage = params::TMoneyStage::InFlight;
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", TakeoverNow(parts));
    entry.Records.push_back(params::WithoutSecrets(*deposit));
    // Written before the post, so that a stop in between leaves a trace of the deposit under its
    // number.
    if (parts.Card.Journal)
        parts.Card.Journal->Write(entry);
    params::TStoredValueTexts texts;
    texts.FirstFailure = "卡存款远程保存失败";
    texts.Verified = "远程校验卡存款成功";
    texts.Retry = "开始第[%d]次卡存款远程保存";
    texts.RetryFailure = "第[%d]次卡存款远程保存失败：";
    texts.ReadBackFailure = "第[%d]次远程校验卡存款失败：";
    platform::RealSleeper realSleeper;
    params::TStoredValueResult<model::TCardDeposit> saved;
    try {
        // SaveWithReadBack gets three callables: one posts, one reads the booking back by its
        // number, and one decides whether what the centre holds is this deposit.
        saved = params::SaveWithReadBack<model::TCardDeposit>(
            [&] {
                // Each post sends a fresh clone, so whatever the call does to its argument, the
                // deposit stays as built for a repeated post and for the comparison with the
                // centre's copy.
                auto sent = std::unique_ptr<model::TCardDeposit>(
                    static_cast<model::TCardDeposit *>(deposit->Clone().release()));
                return params::RemoteCardDeposit(*sent);
            },
            [&] { return params::RemoteReadCardDeposit(session.BookCode(), deposit->DepositFid); },
            [&](const model::TCardDeposit &held) { return params::SameCardDeposit(&held, deposit.get()); },
            parts.Sleeper ? *parts.Sleeper : static_cast<platform::ISleeper &>(realSleeper), texts);
    } catch (const std::exception &e) {
        // refused: nothing was booked
        if (parts.Card.Journal)
            parts.Card.Journal->Remove(entry);
        prompt.systemBox("错误", core::Format("会员卡切换成功，卡存款失败！:%s", e.what()), core::SystemIcon::Error);
        return false;
    }
    // Neither booked nor refused for sure: the entry is kept as Unknown, and the message gives the
    // number and amount so that the cashier does not deposit the money a second time.
    if (!saved.Outcome.IsDone()) {
        // the journal keeps it under its number: the cashier is told which deposit and how much
        TakeoverLog().LogError(core::Format("卡存款[%s]结果未知：%s", deposit->DepositFid, saved.Outcome.Reason));
        if (parts.Card.Journal) {
            entry.Stage = params::TMoneyStage::Unknown;
            parts.Card.Journal->Note(entry, saved.Outcome.Reason);
        }
        prompt.systemBox("提示", core::Format(kTakeoverDepositUnknown, deposit->DepositFid, deposit->DepositMoney),
                         core::SystemIcon::Information);
        return false;
    }
    if (parts.Card.Journal && parts.Card.LocalDataMode && saved.Record) {
        // the centre's booking is the proof: a stop from here on only keeps the till's copy
        entry.Records[0] = params::WithoutSecrets(*saved.Record);
        // The entry moves to Central before the local copy is stored. If that storing throws, the
        // removal below is not reached, and the entry still says that the centre has the booking
        // and only the local copy is open.
        parts.Card.Journal->Mark(entry, params::TMoneyStage::Central);
    }
    if (parts.Card.LocalDataMode && saved.Record) {
        // the centre holds it already: the upload must not send it again
        saved.Record->DepositSynchFlag = true;
        if (parts.StoreDepositLocally)
            parts.StoreDepositLocally(*saved.Record);
        else
            localdb::CreateCardDepositService(false)->DepositCenter(saved.Record.get());
    }
    // Last step on purpose: the entry goes once the centre's booking and, in local data mode, the
    // local copy are both done.
    if (parts.Card.Journal)
        parts.Card.Journal->Remove(entry);
    return true;
}

//! The final marking, at most four attempts; false leaves the card for a later switch.
bool MarkElectronic(const model::TCardUser &user, int cardType, const TakeoverParts &parts)
{
    for (int attempt = 0; attempt < kElectronicMarkAttempts; ++attempt) {
        try {
            // Each attempt fetches the service anew, so a failure to get the service counts and is
            // retried like a failed marking. Failures are only logged, and the caller tells the
            // cashier.
            parts.Card.CardService()->SwitchToECard(user.CardUserNum, cardType);
            return true;
        } catch (const std::exception &e) {
            TakeoverLog().LogError(std::string("切换电子失败，清除卡内数据失败") + e.what());
        }
    }
    return false;
}

} // namespace

// An entry reads tenant, book, electronic flag and prefix, split by colons, the last two optional.
// For tenant T1 and book 25, "T1:25:1:88" gives the electronic type and prefix "88", while "T1:25"
// gives neither. The first matching entry wins, and without a match the output is left untouched.
bool FindFormerCardBook(int book, TFormerCardBook &found)
{
    const params::ISessionState &session = params::Session();
    for (const std::string &entry : session.TenantLists().Codes(config::tenantlist::FormerSystemCardBooks)) {
        const std::vector<std::string> parts = SplitColons(entry);
        // Entries that are too short or belong to another tenant are passed over, so the index 1
        // below is within range.
        if (parts.size() < 2 || parts[0] != session.BookCode())
            continue;
        try {
            // stoi throws for text that is no number or is out of range; such an entry is skipped
            // and the search goes on.
            if (std::stoi(parts[1]) != book)
                continue;
        } catch (const std::exception &) {
            continue;
        }
        found.Tenant = parts[0];
        found.Book = book;
        found.ElectronicType = parts.size() > 2 && parts[2] == "1";
        found.Prefix = parts.size() > 3 ? parts[3] : std::string();
        return true;
    }
    return false;
}

bool IsOriginalSystemCard(int book)
{
    // Just the yes or no is wanted, so the details found are dropped.
    TFormerCardBook found;
    return FindFormerCardBook(book, found);
}

// Fills in everything but the document number, which CarryBalance adds. The former balance is
// booked as an ordinary deposit under its own payment name, with no cash, invoice or present
// money.
std::unique_ptr<model::TCardDeposit> BuildOriginalCardDeposit(const model::TCardUser &card, double money)
{
    params::ISessionState &session = params::Session();
    auto deposit = std::make_unique<model::TCardDeposit>();
    model::TCardDeposit &d = *deposit;
    d.SystemBookCode = session.BookCode();
    d.BranchNum = session.BranchNum();
    d.DepositOperator = UserName();
    // The business day set here is also used to make the document number, so it has to be filled
    // before CarryBalance asks for one.
    if (const auto shift = session.ActiveShift()) {
        d.ShiftTableNum = shift->ShiftTableNum;
        d.ShiftTableBizday = shift->ShiftTableBizday;
    }
    d.DepositBranchName = session.BranchName();
    d.DepositCustName = TakeoverTrimmed(card.CardUserCustName);
    d.DepositCustNum = card.CardUserNum;
    d.DepositCardType = card.CardUserCardType;
    d.DepositPrintedNum = card.CardUserPrintedNum;
    d.DepositPhysicalNum = card.CardUserPrintedNum;
    // Counts this deposit in: a card user with 4 deposits so far gets 5.
    d.DepositCount = card.CardUserDepositCount + 1;
    // These are the balances before the deposit, so the carried-over money is not in them. Without
    // a loaded balance both keep their initial values.
    if (const model::TCardBalance *balance = card.PeekCardBalance()) {
        d.DepositBalance = balance->CardBalanceMoney;
        d.DepositPresentBalance = balance->CardBalancePresentMoney;
    }
    d.DepositMachine = session.TerminalId();
    d.DepositOpenId = params::GetDepositWxMark();
    d.DepositType = "存款";
    // CarryBalance turns this to true on the centre's copy before it stores that copy locally.
    d.DepositSynchFlag = false;
    d.DepositMoney = money;
    d.DepositInvoice = 0;
    d.DepositCategory = 1;
    d.DepositCash = 0;
    d.CustomerId = card.CustomerId;
    d.DepositPoint = params::GetDepositProp(card.CardUserCardType, "", 1, 0, card.CardUserBirth);
    d.DepositPaymentTypeName = kTakeoverPayment;
    d.DepositBillref = card.CardUserPrintedNum;
    d.DepositSettlementFlag = true;
    d.CardUserPhone = TakeoverTrimmed(card.CardUserPhone);
    d.AccountBankNum = params::GetPaymentAccountBankNum(kTakeoverPayment);
    d.DepositPresentMoney = 0;
    d.AccountBranchNum = session.BranchNum();
    return deposit;
}

// The two output values are set along the way, not just on success: the printed number once the
// number is settled, the card user's number once there is a card user. A caller may therefore find
// them filled after a false result.
bool SwitchOriginalMemberCard(const platform::TCardData &card, std::string &printedNum, int &cardUserNum,
                              const std::string &medium, const TakeoverParts &parts)
{
    params::ISessionState &session = params::Session();
    core::IPrompt &prompt = *parts.Card.Prompt;
    try {
        TFormerCardBook book;
        FindFormerCardBook(card.CenterData.BookCode, book);
        // The electronic type replaces the one stored on the card; the enabled check, the issue
        // and the write all use this result.
        const int cardType = book.ElectronicType ? kElectronicCardType : card.CenterData.CardType;
        if (!params::IsCardTypeEnabled(cardType)) {
            prompt.message(iccardtexts::kTypeDisabled);
            return false;
        }
        std::string printed = TakeoverTrimmed(card.CenterData.PrintedNum);
        std::unique_ptr<model::TCardUser> user;
        // For this medium the member may already be at the centre under the prefixed number:
        // prefix "88" and card "1234" are looked up as "881234". A member with a usable card user
        // skips the issue. A member without one ends the takeover, and no member at all leads on
        // to the former data, still under the prefixed number.
        if (medium == "电子卡") {
            printed = book.Prefix + printed;
            if (auto member = params::ReadMemberByCardNo(printed)) {
                const model::TCardUser *held = params::SelectUsableCardUser(*member);
                if (!held) {
                    prompt.message(core::Format("会员卡[%s]不存在，请检查您的输入是否正确！", printed));
                    return false;
                }
                // Cloned because the member that owns the card user is gone after this block.
                user.reset(static_cast<model::TCardUser *>(held->Clone().release()));
            }
        }
        printedNum = printed;
        std::unique_ptr<model::TOriCardUser> former;
        // Read only when no card user was found above, so former stays null in that case and no
        // balance is carried over later.
        if (!user) {
            try {
                former = params::RemoteReadOriginalCardUser(session.BookCode(), printed);
            } catch (const std::exception &e) {
                prompt.timedMessage(core::Format("远程读取原始会员卡失败[%s]", e.what()));
                return false;
            }
            if (!former) {
                prompt.message(core::Format("不存在会员卡[%s]，请检查您的输入是否正确！", printed));
                return false;
            }
            // Tests one bit of the state code: code 1 passes, since 1 & 2 is 0, while 2 and 3 are
            // turned away as already issued. A record without a state passes too.
            if (const model::TState *state = former->PeekCardUserState(); state && (state->Code & 2) != 0) {
                prompt.message(core::Format("此会员卡[%s]已发卡，无法使用！", printed));
                return false;
            }
        }
        std::string physical;
        try {
            // The remote reads above take time, so the serial is read again before anything is
            // issued. Issuing first could bind the card user to a card that has since been
            // swapped.
            const std::uint32_t serial = parts.Card.CardService()->GetSerialNo();
            if (serial != card.SerialNo) {
                TakeoverLog().LogWarn(core::Format("切换电子卡过程中，请勿换卡[原卡=%d][新卡=%d]！",
                                                   static_cast<long long>(card.SerialNo),
                                                   static_cast<long long>(serial)));
                prompt.message(iccardtexts::kCardChanged);
                return false;
            }
            physical = std::to_string(serial);
        } catch (const std::exception &) {
            prompt.message(iccardtexts::kReReadFailed);
            return false;
        }
        if (!user) {
            model::TCardUser made;
            made.CardUserFirm = former->CardUserFirm;
            made.CardUserCustName = former->CardUserCustName;
            made.CardUserPhone = former->CardUserPhone;
            made.CardUserBirth = former->CardUserBirth;
            made.CardUserIdCardType = former->CardUserIdCardType;
            made.CardUserIdCardNum = former->CardUserIdCardNum;
            made.CardUserAddress = former->CardUserAddress;
            // Brought down to two values: whatever is not "男" becomes "女", an empty text included.
            made.CardUserCustSex = former->CardUserCustSex == "男" ? "男" : "女";
            made.SystemBookCode = session.BookCode();
            made.CardUserPrintedNum = printed;
            made.CardUserPhysicalNum = physical;
            made.CardUserEnrollShop = session.BranchNum();
            made.CardUserOperator = UserName();
            // The limit is noon, and equal counts as none: a deadline of 2001-01-01 00:00 gets the
            // default date of the card type, while 2001-01-02 is kept.
            made.CardUserDeadline = former->CardUserDeadline.Value() <= kNoFormerDeadline.Value()
                                        ? params::GetCardDefaultDate(cardType, TakeoverNow(parts))
                                        : former->CardUserDeadline;
            // Points travel with the issue itself; the deposit made later carries just the money.
            made.CardUserTempPoint = former->CardBalancePoint;
            made.CardUserChangeEnabled = false;
            const auto parameter = params::GetCardParameter();
            // The date is left unset only when the card parameter exists and asks for a deposit
            // first; a missing parameter counts as not asking.
            if (!(parameter && parameter->DeliverTimeNeedDeposit))
                made.CardUserDate = TakeoverNow(parts);
            made.CardUserStorage = "IC卡";
            made.CardUserCardType = cardType;
            user = IssueCardUser(made, physical, parts);
            if (!user)
                return false;
        }
        cardUserNum = user->CardUserNum;
        TakeoverLog().LogInfo("开始切换卡结构");
        // The card user exists at the centre by now, so giving up on the write does not end the
        // takeover here: the write is journalled and the steps at the centre still go ahead.
        const bool written = WriteBounded(card, *user, cardType, parts);
        if (!written && parts.Card.Journal)
            parts.Card.Journal->Write(
                CardWriteEntry(kIcTakeoverJournalKind, std::to_string(card.SerialNo), *user, TakeoverNow(parts)));
        // A failed change of storage is logged and the takeover goes on, as the card and the
        // balance do not depend on it.
        if (user->CardUserStorage == "IC卡") {
            try {
                params::RemoteChangeCardStorage(user->CardUserNum, "电子卡", UserName());
            } catch (const std::exception &e) {
                TakeoverLog().LogError(std::string("远程切换为电子卡卡失败") + e.what());
            }
        }
        // Comes before the check of the write, because RewriteTakenOverCard makes no deposit and
        // the balance would otherwise be left behind. Amounts within 0.001 of zero count as none,
        // so 0.01 is carried and 0.0005 is not; fabs lets a negative balance through as well.
        if (former && std::fabs(former->CardBalanceMoney) > 0.001 && !CarryBalance(*user, former->CardBalanceMoney, parts))
            return false;
        if (!written)
            return false;
        // A failed marking does not undo the takeover: the card user's number is kept in the
        // session for a later switch, the cashier is told, and the result is still true.
        if (!MarkElectronic(*user, cardType, parts)) {
            session.Memos().Cards.SetPendingSwitchCardUserNum(user->CardUserNum);
            TakeoverLog().LogWarn("切换实体电子失败，让客户在卡查询切换");
            prompt.message("会员卡切换成功, 实体卡切换电子卡失败,请卡查询下修复处理！");
        } else
            prompt.message("会员卡切换成功");
        return true;
    } catch (const std::exception &e) {
        TakeoverLog().LogError(std::string("失败:") + e.what());
        return false;
    }
}

bool RewriteTakenOverCard(const platform::TCardData &card, const IcCardParts &parts, std::string &printedNum,
                          int &cardUserNum)
{
    // The lookup fills this entry, which is then needed to remove the write or to note why it
    // failed.
    params::TMoneyEntry entry;
    const std::unique_ptr<model::TCardUser> user =
        WaitingCardWrite(parts.Journal, kIcTakeoverJournalKind, std::to_string(card.SerialNo), entry);
    if (!user)
        return false;
    try {
        auto service = parts.CardService();
        WriteTakenOverCard(*service, *user, user->CardUserCardType);
        service->SwitchToECard(user->CardUserNum, user->CardUserCardType);
        // Reached only when conversion, write and electronic marking have all returned. If the
        // marking fails, the entry stays and the next call repeats the whole sequence.
        parts.Journal->Remove(entry);
        printedNum = user->CardUserPrintedNum;
        cardUserNum = user->CardUserNum;
        return true;
    } catch (const std::exception &e) {
        // The outputs are untouched on this path, and the noted entry keeps the write waiting.
        parts.Journal->Note(entry, e.what());
        return false;
    }
}

} // namespace cards
