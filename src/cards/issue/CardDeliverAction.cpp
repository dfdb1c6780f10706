// The confirm action of the issue screen: the card verified at the member centre, the card user
// completed from the screen, issued (or only registered), the IC card written, the wallet, the
// open-card coupons and the issue log, then the first deposit on the deposit executor, the
// password and the result.
#include "cards/issue/CardDeliverModel.h"

#include "cards/debit/CardDebitModel.h"
#include "cards/deposit/DepositChecks.h"
#include "config/TenantLists.h"
#include "core/ErrorTexts.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/ERemoteException.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/MemberPoints.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"
#include "platform/cards/CardCodecs.h"
#include "services/jsonrpc/HttpPost.h"

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <chrono>
#include <cmath>

namespace cards {
namespace {

// From this many failed tries on, each further failure asks the cashier whether to go on; the loop
// itself has no upper bound.
constexpr int kIcWriteAttempts = 3;

// Card numbers go into the log lines here in this masked form, while messages to the cashier show
// the printed number itself.
std::string Shown(const std::string &number)
{
    return MaskedCardNo(number);
}

// Tells an error answered by the remote side from other failures. The addon text is set only when
// the result is true, and falls back to the exception's own text when the answer carried no addon
// message.
bool IsRemoteRefusal(const std::exception &e, std::string &addon)
{
    if (const auto *remote = dynamic_cast<const model::ERemoteException *>(&e)) {
        addon = remote->AddonMessage().empty() ? remote->what() : remote->AddonMessage();
        return true;
    }
    return false;
}

//! What the cashier is told of a failed call: the peer's own words, never the transport's.
std::string FailureShown(const std::exception &e, bool mayHaveReached)
{
    const std::string text = e.what();
    // In UTF-8 the bytes of a Chinese character have the top bit set, so one such byte marks a
    // text written for the cashier. A plain ASCII text, such as a library's timeout message, is
    // replaced by one of the fixed texts below.
    const bool ownWords = std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
    if (ownWords && !mayHaveReached)
        return services::CashierFailureText(e); // the till's or the centre's words, never the transport's
    return mayHaveReached ? delivertexts::kIssueNoAnswer : delivertexts::kIssueNotReached;
}

} // namespace

// Entry point of the confirm key. It guards against re-entry, clears the last result and refused
// field, and turns an exception from RunDeliver into a log line and a message, so that a
// std::exception does not reach the caller.
void CardDeliverModel::Deliver()
{
    // a second F2 while the issue runs, or after the card was issued, issues nothing
    if (m_delivering || !m_deliverEnabled)
        return;
    if (!m_amountsReady) {
        m_parts.Prompt->message("请稍等，系统计算赠金金额！", true);
        return;
    }
    m_delivering = true;
    m_result = 0;
    m_refusedField.clear();
    // The destructor clears the flag on every way out, an exception included; a flag left set
    // would make each later confirm return at once.
    struct Clear
    {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{m_delivering};
    try {
        RunDeliver();
    } catch (const std::exception &e) {
        // an error no step caught: shown, nothing more is done
        core::LogError(std::string("发卡失败：") + e.what());
        m_parts.Prompt->message(e.what());
    }
    // an IC card switched to an electronic one for its deposit is an IC card again
    if (m_cardData)
        m_medium = kMediumIc;
}

// On true, card holds the record that the later steps complete and send. An electronic card is
// copied from the one in memory without a remote read; the other media are read again by number,
// so that a lock or state change since the first read is noticed.
bool CardDeliverModel::VerifyAtCentre(std::unique_ptr<model::TCardUser> &card)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if (m_medium == kMediumElectronic) {
        card = model::CloneOf(*m_cardUser);
        return true;
    }
    // An IC card is identified by what was read from the chip, the other media by the card user
    // already looked up.
    const int num = m_medium == kMediumIc ? m_cardData->CenterData.CardUserNum : m_cardUser->CardUserNum;
    try {
        card = m_parts.ReadCardUser(num);
    } catch (const std::exception &e) {
        prompt.message(core::Format("远程读取会员卡失败[%s]", e.what()), true);
        return false;
    }
    if (!card) {
        prompt.message("当前消费卡找不到中心登记记录，请确认是否合法的消费卡", true);
        return false;
    }
    if (m_medium == kMediumIc && card->GetCardUserState()->Code != 1) {
        prompt.message(core::Format("消费卡[%s]状态不正确:[%s]，请重新初始化！", card->CardUserPrintedNum,
                                    params::CardUserStateName(*card)),
                       true);
        return false;
    }
    if (card->CardUserLocked) {
        prompt.message(core::Format("消费卡[%s]存在异常意外:[此卡已被中心锁定]", card->CardUserPrintedNum), true);
        return false;
    }
    // A tip is information for the cashier and does not stop the issue.
    if (!card->CardUserTips.empty())
        prompt.message(core::Format("卡操作提示：\r\n[%s]", card->CardUserTips), true);
    // The remote read takes time in which the card on the reader can be changed, so the serial
    // number is compared once more at the end. A reader error counts as a different card.
    if (m_medium == kMediumIc) {
        bool same = false;
        try {
            same = m_parts.CardService()->GetSerialNo() == m_cardData->SerialNo;
        } catch (const std::exception &) {
            same = false;
        }
        if (!same) {
            prompt.message(delivertexts::kSwapped, true);
            return false;
        }
    }
    return true;
}

// Writes the screen's input over the record from VerifyAtCentre and leaves its numbers and card
// type as they were. Text fields are trimmed of control characters here, so the character check
// and the emptiness checks in RunDeliver see the trimmed text.
void CardDeliverModel::CompleteCardUser(model::TCardUser &card)
{
    params::ISessionState &session = params::Session();
    const auto parameter = params::GetCardParameter();
    card.CardUserFirm = std::string(core::TrimControl(Firm));
    card.CardUserCustName = std::string(core::TrimControl(UserName));
    card.CardUserCustSex = m_male ? "男" : "女";
    card.CardUserPhone = std::string(core::TrimControl(Phone));
    card.CardUserBirth = Birth;
    card.CardUserIdCardType = IdType;
    card.CardUserIdCardNum = std::string(core::TrimControl(IdNum));
    card.CardUserAddress = std::string(core::TrimControl(Address));
    card.CardUserEmail.clear();
    card.CardUserEnrollShop = session.BranchNum();
    if (const auto user = session.ActiveUser())
        card.CardUserOperator = user->AppUserName;
    card.CardUserDeadline = Deadline;
    // This assigns the points, and the old card's points are added further down, so the order
    // matters: 20 from here and 150 on the old card give 170.
    card.CardUserTempPoint =
        params::GetDepositProp(card.CardUserCardType, "", 0, card.CardUserTotalCash, card.CardUserBirth);
    card.CardUserChangeEnabled = m_change && m_changeShown;
    card.CardUserTips = std::string(core::TrimControl(Info));
    // Where the parameter ties the issue to a deposit, the date is left empty instead of being set
    // to now.
    card.CardUserDate = parameter && parameter->DeliverTimeNeedDeposit ? core::TDateTime() : m_parts.Clock->Now();
    if (m_oriCard) {
        card.CardUserTempPoint += m_oriCard->CardBalancePoint;
        m_oriCard->CardUserOperateBranch = session.BranchNum();
        if (const auto shift = session.ActiveShift()) {
            m_oriCard->CardUserOperateBizday = shift->ShiftTableBizday;
            m_oriCard->CardUserOperateShift = shift->ShiftTableNum;
        }
        // The branch and shift are stamped first so that this copy carries them. It is a copy
        // because RunIssueDeposit still needs m_oriCard afterwards.
        card.SetOriCardUser(model::CloneOf(*m_oriCard));
    }
}

//! Register only: the member made at the centre, the screen closed.
bool CardDeliverModel::Register(model::TCardUser &card)
{
    params::ISessionState &session = params::Session();
    core::IPrompt &prompt = *m_parts.Prompt;
    try {
        std::unique_ptr<model::TCustomerDTO> member = m_parts.RegisterMember(card);
        // A null member is not a failure here: the message then takes the phone from the record
        // that was sent.
        prompt.message(core::Format("手机号码[%s]注册成功！", member ? member->Phone : card.CardUserPhone), true);
        if (member && params::IsCardChangeMigrateToCustomer() && m_change && m_parts.SetCoinWallet)
            m_parts.SetCoinWallet(std::to_string(member->CustomerId), true);
    } catch (const std::exception &e) {
        core::LogError(core::Format("门店%s|%d注册失败%d|%s|%s", session.BookCode(), session.BranchNum(),
                                    card.CardUserNum, Shown(card.CardUserPrintedNum), e.what()));
        std::string addon;
        prompt.message(IsRemoteRefusal(e, addon) ? addon : "会员注册失败，请重新注册！", true);
        return false;
    }
    m_result = 1;
    return true;
}

// The number is built from the branch, the terminal and the clock down to the millisecond, unless
// the parts supply a generator of their own. It goes out with the request and names the journal
// entry, so one issue must use one number throughout.
std::string CardDeliverModel::NextIssueNo() const
{
    if (m_parts.NextIssueNo)
        return m_parts.NextIssueNo();
    params::ISessionState &session = params::Session();
    std::string machine;
    // Characters other than letters and digits are dropped and at most eight are kept: "POS-01/A"
    // becomes "POS01A", and a shorter id is used whole.
    for (const char c : session.TerminalId())
        if (std::isalnum(static_cast<unsigned char>(c)))
            machine += c;
    return core::Format("FK%d%s%s", session.BranchNum(), machine.substr(0, 8),
                        core::FormatDateTime("yymmddhhnnsszzz", m_parts.Clock->Now()));
}

//! The card issued at the member centre; a lost reply is read back by what the request carried.
services::EPeerOutcome CardDeliverModel::Issue(model::TCardUser &card, const model::TCardUserRegister &issue)
{
    params::ISessionState &session = params::Session();
    core::IPrompt &prompt = *m_parts.Prompt;
    std::unique_ptr<model::TCustomerDTO> member;
    try {
        // A normal return goes straight to the checks after the catch block. An exception does not
        // yet mean failure: the handler first finds out whether the card exists and leaves with
        // Unknown, with Refused, or with a member rebuilt from the read-back.
        member = m_parts.DeliverCard(card, issue);
    } catch (const std::exception &e) {
        const std::string text = e.what();
        std::string addon;
        // a refusal is read back too: a centre may answer an error after it made the card, and
        // only a read-back that finds none lets the refusal stand
        const bool ownRefusal = IsRemoteRefusal(e, addon);
        // Any outcome other than a plain refusal leaves open that the request arrived, and this
        // picks the wording for the cashier.
        const bool mayHaveReached = services::FailureOutcome(e) != services::EPeerOutcome::Refused;
        std::unique_ptr<model::TCardUser> held;
        services::EHeld seen = services::EHeld::NotHeld;
        std::string why;
        // The preset NotHeld stands in this branch, so the run goes on to the failure message
        // without a remote call.
        if (services::ProvenNotSent(e)) {
            // the request never left the till: no card was made, nothing to read back
        } else if (card.CardUserNum == 0) {
            // a card the centre numbers: found by its phone and the till's number only
            seen = IssuedCardOf(card, issue.CardUserRegisterFid, m_parts.IssueReads, held, why);
        } else if (m_parts.FindCardUser) {
            // a card of its own number: the centre's record of it, compared with what was sent
            try {
                // A record under this number is not enough, since the card user can have existed
                // before the issue. It counts as issued only when its profile equals the one just
                // sent.
                held = m_parts.FindCardUser(card.CardUserPrintedNum, card.CardUserPhysicalNum);
                seen = held && params::SameCardUserProfile(held.get(), &card) ? services::EHeld::Held
                                                                             : services::EHeld::NotHeld;
            } catch (const std::exception &again) {
                why = again.what();
                // A read-back that fails proves nothing. Reporting NotHeld here would let the
                // cashier issue again while the first card may exist.
                seen = services::EHeld::CannotTell;
            }
        } else {
            seen = IssuedCardOf(card, issue.CardUserRegisterFid, m_parts.IssueReads, held, why);
        }
        if (seen == services::EHeld::CannotTell) {
            core::LogError(core::Format("CRM门店%s|%d发卡结果未知%d|%s|%s，回查失败：%s", session.BookCode(),
                                        session.BranchNum(), card.CardUserNum, Shown(card.CardUserPrintedNum), text,
                                        why));
            // the cashier must read it: the customer waits for a card that may exist
            prompt.message(core::Format(delivertexts::kIssueUnknown, card.CardUserPhone, issue.CardUserRegisterFid));
            return services::EPeerOutcome::Unknown;
        }
        // Nothing was made, so RunDeliver drops the journal entry on this result and the cashier
        // can try again. A remote refusal is shown in its own words, other failures through
        // FailureShown.
        if (seen == services::EHeld::NotHeld) {
            core::LogError(core::Format(ownRefusal ? "门店%s|%d发卡失败%d|%s|%s" : "CRM门店%s|%d发卡失败%d|%s|%s",
                                        session.BookCode(), session.BranchNum(), card.CardUserNum,
                                        Shown(card.CardUserPrintedNum), text));
            prompt.message(ownRefusal ? addon : core::Format(delivertexts::kIssueFailed, FailureShown(e, mayHaveReached)),
                           true);
            return services::EPeerOutcome::Refused;
        }
        core::LogInfo("远程校验前台发卡成功");
        // The card is known to exist from here on, so trouble with reading the member is logged
        // and no longer fails the issue.
        try {
            member = m_parts.ReadMemberByCardUserNum ? m_parts.ReadMemberByCardUserNum(held->CardUserNum) : nullptr;
        } catch (const std::exception &again) {
            core::LogWarn(std::string("读取发卡会员失败：") + again.what());
        }
        if (!member) {
            // the card is issued; the run goes on without the member's data
            core::LogWarn(core::Format("发卡会员读取失败，按无会员继续%d", held->CardUserNum));
            // The member made here has no customer number, which later keeps the coin wallet step
            // from running for it. The multiple of 1.0 leaves points unscaled.
            member = std::make_unique<model::TCustomerDTO>();
            member->PointMultiple = 1.0;
        }
        // This moves the read-back card into the member, so held must not be used after it; the
        // code below reaches the card through the member.
        if (!member->PeekCardUser())
            member->SetCardUser(std::move(held));
        core::LogInfo(core::Format("门店%s|%d CRM发卡成功%d|%s", session.BookCode(), session.BranchNum(),
                                   member->PeekCardUser()->CardUserNum, Shown(card.CardUserPrintedNum)));
    }
    if (!member)
        throw core::Exception("发卡失败：会员中心未返回会员");
    model::TCardUser *returned = member->GetCardUser();
    // Missing numbers are filled in both directions. A request sent with 0 and answered with 5012
    // leaves 5012 in card too, which the later storage change uses; an answer without a number
    // takes the one that was sent.
    if (returned->CardUserNum == 0)
        returned->CardUserNum = card.CardUserNum;
    if (card.CardUserNum == 0)
        card.CardUserNum = returned->CardUserNum;
    if (returned->CardUserPrintedNum.empty())
        returned->CardUserPrintedNum = card.CardUserPrintedNum;
    core::LogInfo(core::Format("门店%s|%d CRM会员%d 等级%d 发卡成功%d|%s", session.BookCode(), session.BranchNum(),
                               static_cast<long long>(member->CustomerId), static_cast<long long>(member->Level),
                               returned->CardUserNum, Shown(returned->CardUserPrintedNum)));
    // For an electronic card the deposit works on m_cardUser, so it has to become the issued card
    // with the number the centre gave it.
    if (m_medium == kMediumElectronic)
        m_cardUser = model::CloneOf(*returned);
    // The copy is taken while the member is still at hand, and then the member itself is handed
    // over. Later steps rely on both being set whenever the outcome is Done.
    m_issuedCard = model::CloneOf(*returned);
    m_issuedMember = std::move(member);
    return services::EPeerOutcome::Done;
}

//! The IC card written after the issue: at most three tries, then the cashier may give up and
//! the card step stays in the journal for that card's next read.
bool CardDeliverModel::WriteIcCard(model::TCardUser &card)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    platform::TCustData holder;
    holder.CustName = std::string(core::TrimControl(UserName));
    holder.Phone = std::string(core::TrimControl(Phone));
    holder.Birth = Birth;
    holder.IsFemale = !m_male;
    holder.IdCardType = IdType;
    holder.IdCardNum = std::string(core::TrimControl(IdNum));
    // Without the cached lists the card is written as not online, and the storage change after the
    // loop is skipped.
    params::TCachedLists *lists = params::Session().CachedLists();
    const bool online = lists && lists->GetEnableIcOnline();
    for (int attempt = 1;; ++attempt) {
        try {
            auto reader = m_parts.CardService();
            core::LogInfo(core::Format("开始判断卡信息%u", m_cardData->SerialNo));
            const std::uint32_t serial = reader->GetSerialNo();
            // The serial is compared before the write, so a different card on the reader is not
            // written. The mismatch uses up a try like a failed write does.
            if (serial != m_cardData->SerialNo) {
                core::LogInfo(core::Format("判断卡信息不一致：%u;实际卡信息：%u", m_cardData->SerialNo, serial));
                prompt.message(delivertexts::kWriteSwapped);
            } else {
                core::LogInfo(core::Format("完成判断卡信息%u", serial));
                core::LogInfo("开始前台发卡写卡" + Shown(card.CardUserPrintedNum));
                reader->IssueCard(holder, online, Deadline);
                core::LogInfo("前台发卡写卡成功" + Shown(card.CardUserPrintedNum));
                // The mark comes after the write has returned, so an entry at this stage stands
                // for a card that has its data.
                if (m_entry && m_parts.Journal)
                    m_parts.Journal->Mark(*m_entry, params::TMoneyStage::Card);
                break;
            }
        } catch (const std::exception &e) {
            core::LogError(std::string("前台发卡写卡失败：") + e.what());
            prompt.message(delivertexts::kWriteFailed);
            try {
                // A second look at the serial tells the cashier when a swapped card explains the
                // failure. If the reader does not answer here either, the message above has to do.
                if (m_parts.CardService()->GetSerialNo() != m_cardData->SerialNo)
                    prompt.message("发卡过程中，不允许更换卡片！");
            } catch (const std::exception &) {
            }
        }
        if (attempt >= kIcWriteAttempts && !prompt.confirm("写卡已失败3次，是否继续重试？")) {
            // the centre holds the card user: the card is written at its next read
            core::LogError("发卡写卡放弃，待下次读卡补写" + Shown(card.CardUserPrintedNum));
            // This lets go of the entry in memory only; its file is not removed, so the unfinished
            // card step can still be found.
            m_entry.reset();
            return false;
        }
    }
    // On this exit the medium stays IC and the deposit goes to the chip. Beyond it, the card may
    // be switched so that its deposit is booked as an electronic one.
    if (!online || !m_parts.ChangeCardStorage)
        return true;
    try {
        std::string operatorName;
        if (const auto user = params::Session().ActiveUser())
            operatorName = user->AppUserName;
        // The medium changes only when the call says it did; a false answer or an exception leaves
        // the IC path in force, and the method still returns true because the card is written.
        if (m_parts.ChangeCardStorage(card.CardUserNum, kMediumElectronic, operatorName))
            m_medium = kMediumElectronic;
    } catch (const std::exception &e) {
        core::LogError(std::string("远程切换为电子卡卡失败") + e.what());
    }
    if (m_medium == kMediumElectronic && m_issuedCard) {
        m_cardUser = model::CloneOf(*m_issuedCard);
        // The deposit is handed an electronic card, which here carries its printed number as its
        // physical number as well.
        m_cardUser->CardUserPhysicalNum = m_cardUser->CardUserPrintedNum;
        m_cardUser->CardUserStorage = kMediumElectronic;
    }
    return true;
}

// Returns true when a new issue may go out. It runs for cards that have no number yet, where a
// repeated request could otherwise make a second card for the same phone. Without a journal or a
// phone there is nothing to look up.
bool CardDeliverModel::SettleEarlierIssue(const model::TCardUser &card)
{
    if (!m_parts.Journal || card.CardUserPhone.empty())
        return true;
    for (const std::filesystem::path &file : m_parts.Journal->Files()) {
        params::TMoneyEntry earlier;
        try {
            earlier = params::TMoneyJournal::Read(file);
        } catch (const std::exception &) {
            continue;
        }
        const auto *sent = earlier.RecordAs<model::TCardUser>();
        // An entry matters here when it is an issue, was sent without a card number and carries
        // the same phone; the others are passed over.
        if (earlier.Kind != kIssueJournalKind || earlier.CardUserNum != 0 || !sent
            || sent->CardUserPhone != card.CardUserPhone)
            continue;
        core::LogInfo(core::Format("发卡前核实此手机号未完成的发卡[%s]", earlier.DocumentNum));
        const params::TMoneyResolution resolved =
            ResolveIssueEntry(earlier, *m_parts.Journal, m_parts.ReadCardUser, m_parts.FollowUps(), m_parts.IssueReads);
        // As long as the earlier issue stays unclear, its entry is kept and the new one is held
        // back. The key stays enabled, so a later attempt asks again.
        if (resolved == params::TMoneyResolution::Pending) {
            m_parts.Prompt->message(core::Format(delivertexts::kIssueUnknown, card.CardUserPhone, earlier.DocumentNum));
            return false;
        }
        // Both settled results end the entry. If the earlier issue was completed, the customer has
        // the card and the key is switched off; if it was not, the search goes on through the
        // remaining files.
        m_parts.Journal->Remove(earlier);
        if (resolved == params::TMoneyResolution::Completed) {
            m_parts.Prompt->message(
                core::Format(delivertexts::kEarlierIssueDone, card.CardUserPhone, earlier.DocumentNum));
            m_deliverEnabled = false;
            return false;
        }
    }
    return true;
}

// Runs the issue from the first check to the deposit. Checks that need no change at the centre
// come first, then the journal entry, the request, the card write, the follow-ups and the deposit.
// Once Issue has returned Done the card exists, so nothing after that point takes it back.
bool CardDeliverModel::RunDeliver()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    params::ISessionState &session = params::Session();
    const auto &lists = session.TenantLists();
    const std::string &book = session.BookCode();
    const auto parameter = params::GetCardParameter();
    const DepositCheckParts checks = m_parts.Deposit.Checks.Filled();
    if (session.IsLocalDataMode() && checks.IsOnline && !checks.IsOnline()) {
        prompt.message("当前网络不通畅，请在联机情况下发卡！");
        return false;
    }
    // An open transfer promises the old card's balance to the new one, so it needs a found old
    // card.
    if (m_transferOpen && !m_oriCard) {
        prompt.message(delivertexts::kOriRequired, true);
        return false;
    }
    if (!CheckDeliverInput())
        return false;
    if (m_oriCard && lists.Contains(config::tenantlist::OriBalanceDeposit, book)) {
        core::LogDebug("存款卡号:" + Shown(m_oriCard->CardUserPrintedNum) + ", 付款金额:" + m_paymentText
                       + " 存款金额:" + m_creditedText);
        // What blocks is the paid part of the old balance: 100 with 30 of it a gift leaves 70, and
        // crediting nothing is refused. A balance of 30 that is all gift lets the issue through.
        if (std::fabs(Credited()) < 0.0001
            && m_oriCard->CardBalanceMoney - m_oriCard->CardBalancePresentMoney > 0.001) {
            prompt.message(core::Format("使用老会员卡有余额[%.2f], 必须要存款才能发卡]！", m_oriCard->CardBalanceMoney),
                           true);
            return false;
        }
    }
    // Coupons are checked while nothing has been issued, so a bad coupon costs no card.
    if (!CheckIssueCoupons())
        return false;
    m_keypadEnabled = false;
    std::unique_ptr<model::TCardUser> card;
    if (!VerifyAtCentre(card)) {
        m_keypadEnabled = true;
        return false;
    }
    CompleteCardUser(*card);
    std::string found;
    // This check follows CompleteCardUser because it has to see the screen's text, not the record
    // as the centre returned it.
    if (!params::CheckCardUserTextChars(*card, found)) {
        prompt.message("会员资料中包含特殊字符" + found + "，请去除！", true);
        m_keypadEnabled = true;
        return false;
    }
    // A limit of 0 means no limit. With a limit of 1000, a credit of 1000 passes without member
    // data and 1000.01 asks for it.
    if (parameter && parameter->RegisterInfoCardBalance != 0 && Credited() > parameter->RegisterInfoCardBalance) {
        const std::pair<const std::string *, const char *> required[] = {
            {&card->CardUserCustName, "edtUserName"}, {&card->CardUserPhone, "edtPhone"}, {&card->CardUserIdCardNum, "edtUserIdNum"}};
        // The first empty field in this order stops the issue and receives the focus, so the
        // cashier is led to one field at a time.
        for (const auto &[text, focus] : required)
            if (text->empty()) {
                m_keypadEnabled = true;
                prompt.message("存款金额超过设定限额，必须录入会员信息！");
                m_focus = focus;
                return false;
            }
    }
    // Amounts are compared with a tolerance of 0.001 because they are floating point. With both at
    // zero there is no deposit, and the payment type does not matter.
    if (std::fabs(Credited()) > 0.001 || std::fabs(Payment()) > 0.001) {
        const std::string type = PaymentType();
        const bool online = core::IsOnlinePaymentType(type) || type == deposittype::Online;
        const bool chulian = type.rfind("触联", 0) == 0;
        // the rural-credit code payment refuses these amounts too: refused before the card is issued
        const bool rural = type == "农信线上结算";
        // Payments through an outside service cannot be paid back or be zero here. Cash and bank
        // card pass both tests and meet the tenant's own rule below.
        if ((online || chulian || rural) && Payment() < -0.001) {
            prompt.message(online  ? "线上支付交易不允许反存款！"
                           : rural ? "农信线上支付交易不允许反存款！"
                                   : "触联支付交易不允许反存款！");
            return false;
        }
        if ((online || chulian || rural) && std::fabs(Payment()) <= 0.001) {
            prompt.message(online  ? "0元账单，无法支持线上支付！"
                           : rural ? "0元账单，无需线上支付！"
                                   : "0元账单，无需支付！");
            return false;
        }
        // The old card's balance may be credited without a payment, so a transfer is exempt from
        // this rule.
        if (!m_oriCard && std::fabs(Payment()) <= 0.001
            && lists.Contains(config::tenantlist::ZeroPaymentForbidden, book)) {
            prompt.message("发卡存款，付款金额不允许为0！");
            return false;
        }
    }
    model::TCardUserRegister issue;
    issue.SystemBookCode = book;
    issue.BranchNum = session.BranchNum();
    if (const auto shift = session.ActiveShift()) {
        issue.ShiftTableBizday = shift->ShiftTableBizday;
        issue.ShiftTableNum = shift->ShiftTableNum;
    }
    if (const auto user = session.ActiveUser())
        issue.CardUserRegisterOperator = user->AppUserName;
    issue.CardUserRegisterType = "发卡";
    issue.CardUserRegisterSeller = std::string(core::TrimControl(m_seller));
    core::LogInfo(core::Format("门店%s|%d开始发卡%d|%s", book, session.BranchNum(), card->CardUserNum,
                               Shown(card->CardUserPrintedNum)));
    // Registration leaves here before a number is drawn or an entry is written; the journal covers
    // card issues only. The parameter overrides the register-only choice and has a card issued.
    if (!(parameter && parameter->PosRegCustomerDeliverCard) && m_registerOnly)
        return Register(*card);
    // a card the centre numbers is known by its phone only: an open issue of that phone goes first
    if (card->CardUserNum == 0 && !SettleEarlierIssue(*card)) {
        m_keypadEnabled = true;
        return false;
    }
    // the issue goes out under the till's own number, journalled before the first byte: a reply
    // lost, or a till stopped half-way, is read back by it and never issues a second card
    issue.CardUserRegisterFid = NextIssueNo();
    if (m_parts.Journal) {
        m_entry.emplace();
        m_entry->Kind = kIssueJournalKind;
        m_entry->DocumentNum = issue.CardUserRegisterFid;
        m_entry->CardUserNum = card->CardUserNum;
        m_entry->Peer = "member centre";
        // The serial ties the entry to the physical card, so that an unfinished write can be
        // matched when the card is read again.
        if (m_cardData)
            m_entry->CardSerial = std::to_string(m_cardData->SerialNo);
        m_entry->Stage = params::TMoneyStage::InFlight;
        m_entry->Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_parts.Clock->Now());
        // The entry keeps a copy of the request's card, passed through WithoutSecrets first.
        // SettleEarlierIssue later finds the phone in this copy.
        m_entry->Records.push_back(params::WithoutSecrets(*card));
        KeepIssueSeller(*m_entry, issue.CardUserRegisterSeller);
        m_parts.Journal->Write(*m_entry);
    }
    const services::EPeerOutcome issued = Issue(*card, issue);
    if (issued == services::EPeerOutcome::Unknown) {
        // the centre may hold the card: the entry stays for the login's read-back and the key
        // issues nothing more here
        if (m_entry) {
            // The stage is written to the journal before the entry is released from memory; the
            // other order would have nothing left to mark.
            m_parts.Journal->Mark(*m_entry, params::TMoneyStage::Unknown);
            m_entry.reset();
        }
        m_deliverEnabled = false;
        return false;
    }
    // This leaves the refused issue: its entry would otherwise be taken for an open one at the
    // next attempt for that phone.
    if (issued != services::EPeerOutcome::Done) {
        if (m_entry) {
            m_parts.Journal->Remove(*m_entry);
            m_entry.reset();
        }
        m_keypadEnabled = true;
        return false;
    }
    if (m_entry)
        m_parts.Journal->Mark(*m_entry, params::TMoneyStage::Central);
    // Issue sets m_issuedCard before it returns Done, so the pointer is not null here. The
    // reference stays good as long as m_issuedCard is not replaced.
    model::TCardUser &returned = *m_issuedCard;
    // The activation message is a courtesy to the customer, so its failure is logged and the run
    // goes on.
    if (m_medium == kMediumElectronic && !returned.CardUserOpenId.empty() && m_parts.ActivateCard) {
        core::LogInfo(core::Format("激活电子卡[%s]消息推送", params::MaskMiddleThree(returned.CardUserPhone)));
        try {
            m_parts.ActivateCard(returned);
        } catch (const std::exception &e) {
            core::LogError(core::Format("激活电子卡微信跳转提醒出错%s", e.what()));
        }
    }
    // WriteIcCard may switch m_medium to electronic, so code after this line must not assume that
    // an IC card is still IC. On false it has already released the entry, and no deposit is made.
    if (m_medium == kMediumIc && !WriteIcCard(*card)) {
        // issued at the centre; the card and its deposit wait for the card's next read
        m_deliverEnabled = false;
        m_parts.Prompt->message(delivertexts::kDepositUnfinished, true);
        return false;
    }
    // The wallet is keyed by customer, so it needs a member with a real number; the member made up
    // after a failed read has 0 and is skipped.
    if (params::IsCardChangeMigrateToCustomer() && m_change && m_issuedMember && m_issuedMember->CustomerId != 0
        && m_parts.SetCoinWallet) {
        try {
            m_parts.SetCoinWallet(std::to_string(m_issuedMember->CustomerId), true);
        } catch (const std::exception &e) {
            core::LogError(std::string("开启零钱包失败：") + e.what());
        }
    }
    // What follows the issue, each step marked in the entry as it is sent: a till stopped between
    // them has the login's resolver send only what is left. A failure is told, the card stays
    // issued and its deposit goes on.
    params::TMoneyEntry unjournalled;
    // Without a journal the steps work on a plain local entry and a null journal, so one call
    // serves both cases.
    const std::string failed = RunIssueFollowUps(m_entry ? *m_entry : unjournalled, m_entry ? m_parts.Journal : nullptr,
                                                 returned, m_parts.FollowUps());
    if (m_entry) {
        m_parts.Journal->Remove(*m_entry);
        m_entry.reset();
    }
    if (!failed.empty())
        m_parts.Prompt->message(failed, true);
    // The key goes off before the deposit starts, because a failed deposit must not open the way
    // to a second issue of the same card.
    m_deliverEnabled = false;
    double shownMoney = 0;
    const int outcome = RunIssueDeposit(shownMoney);
    AfterDeposit(outcome, shownMoney);
    return outcome == 0;
}

// Reports the finished issue and offers the password step. An IC card has its balance read from
// the chip; for the others the amount comes from the deposit or the issued record. A card switched
// to electronic storage takes the second path.
void CardDeliverModel::ShowResult(double depositMoney, bool deposited)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    const auto parameter = params::GetCardParameter();
    const bool passwords = parameter && parameter->ConsumeNeedPassword;
    const model::TCardUser *card = m_issuedCard.get();
    if (m_medium != kMediumIc || !m_cardData) {
        // The cashier's own password setting goes first and skips the question; otherwise the
        // question appears only where the parameter asks for passwords.
        if (card && m_parts.SetCardUserPassword
            && (m_setPassword || (passwords && prompt.confirm("是否需要设置会员卡密码"))))
            m_parts.SetCardUserPassword(*card);
        if (card) {
            const model::TCardBalance *b = card->PeekCardBalance();
            // After a deposit the balance in the issued record is out of date, so the deposit's
            // amount is shown. Without one the record's balance is used, or 0 if it has none.
            const double balance = deposited ? depositMoney : (b ? b->CardBalanceMoney : 0);
            prompt.message(core::Format("[%s]发卡成功，卡内余额[%.2f]！", card->CardUserPrintedNum, balance), true);
        }
        return;
    }
    const std::string printed = card ? card->CardUserPrintedNum : m_cardData->CenterData.PrintedNum;
    try {
        const double balance = m_parts.CardService()->GetBalance();
        if (m_parts.ShowCardOnCustomerScreen)
            m_parts.ShowCardOnCustomerScreen(printed, std::string(core::TrimControl(Phone)),
                                             card ? card->CardUserNum : 0, 0, balance);
        prompt.message(core::Format("[%s]发卡成功，卡内余额[%.2f]！", printed, balance), true);
    } catch (const std::exception &) {
        // The card is issued whatever happens to this read, so the message reports success and the
        // missing balance together.
        prompt.message(core::Format("[%s]发卡成功，但卡内余额查询失败！", printed), true);
    }
    if (m_parts.SetIcCardPassword && (m_setPassword || (passwords && prompt.confirm("是否需要设置会员卡密码"))))
        m_parts.SetIcCardPassword();
}

void CardDeliverModel::AfterDeposit(int outcome, double depositMoney)
{
    // A deposit step that ended well with an amount of 0 does not count as a deposit, so the
    // issued card's own balance is shown.
    ShowResult(depositMoney, outcome == 0 && depositMoney != 0);
    if (outcome != 0)
        return;
    // In continuous mode the screen stays open for the next card: card fields are emptied,
    // m_result keeps its value and the confirm key waits for a new card.
    if (m_continuous) {
        m_printedNum.clear();
        m_cardTypeName.clear();
        m_initTime.clear();
        m_amountsEnabled = true;
        m_creditedEnabled = true;
        m_creditedEditable = params::Session().HasPrivilege("修改存款金额", "查询");
        m_depositMoneyButtonShown = m_creditedEditable;
        m_deliverEnabled = false;
        if (m_medium == kMediumIc && m_parts.Scheduler) {
            m_readTimer = true;
            // The previous timer is cancelled first, or two of them would poll the reader after
            // the second card.
            if (m_readTimerId)
                m_parts.Scheduler->Cancel(m_readTimerId);
            // The reader is polled every three seconds. The weak pointer is tested before this is
            // used, so a tick that comes after m_alive has gone does nothing.
            m_readTimerId = m_parts.Scheduler->Every(std::chrono::milliseconds(3000),
                                                     [this, alive = std::weak_ptr<int>(m_alive)] {
                                                         if (!alive.expired())
                                                             ReadCardTick();
                                                     });
        }
        return;
    }
    // Binding is offered for a member of level 0 and needs both the member and the card from the
    // issue; a declined question closes the screen just the same.
    if (m_issuedMember && m_issuedMember->Level == 0 && m_issuedCard && m_parts.BindCustomerCard
        && m_parts.Prompt->confirm(delivertexts::kBindAsk))
        m_parts.BindCustomerCard(*m_issuedMember, *m_issuedCard);
    m_result = 1;
}

// --- the deposit of the issue ----------------------------------------------------------------------

//! The coupon payment types checked before the card is issued.
bool CardDeliverModel::CheckIssueCoupons()
{
    const std::string type = PaymentType();
    // A coupon accepted in an earlier attempt is dropped, so that it cannot be written off with
    // another payment type or code.
    m_issueCoupon.reset();
    if (type == deposittype::StoredValueCoupon)
        return CheckStoredValueCoupon();
    if (type == deposittype::PlatformCoupon && Payment() < -0.001) {
        m_parts.Prompt->message("第三方电子券不允许反存款！");
        return false;
    }
    return true;
}

//! The stored-value coupon is read, checked and confirmed before the card is issued; the deposit
//! of the issue only writes it off.
bool CardDeliverModel::CheckStoredValueCoupon()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    // The parts are copied so that the prompt, clock and sleeper of this screen can be put in
    // without changing the shared deposit parts.
    StoredValueCouponParts coupons = m_parts.Deposit.StoredValueCoupons;
    coupons.Prompt = m_parts.Prompt;
    coupons.Clock = m_parts.Clock;
    coupons.Sleeper = m_parts.Deposit.Sleeper;
    if (!coupons.Filled()) {
        prompt.message("会员卡储值券接口尚未配置！");
        return false;
    }
    // Full-width digits and letters from an input method are turned into plain ones before the
    // code is compared or sent.
    std::string code = params::ToHalfWidth(std::string(core::TrimControl(Coupon)));
    if (code.empty()) {
        prompt.message("请在储值券号中输入消费券编号");
        m_focus = "edtCoupon";
        return false;
    }
    const params::ISessionState &session = params::Session();
    if (session.TenantLists().Contains(config::tenantlist::CouponPrefix, session.BookCode())) {
        // the scanned barcodes of these tenants carry a leading zero before the till's prefix
        const auto sale = params::GetPosSaleParam();
        // With a till prefix of "26", the scan "0261234" becomes "261234", and a code that starts
        // otherwise is left alone. The shortened code is put back into the screen's field too.
        if (sale && code.size() >= 3 && code[0] == '0' && code.substr(1, 2) == sale->PrefixOfBarCode) {
            code.erase(0, 1);
            Coupon = code;
        }
    }
    std::unique_ptr<model::TTicketSendDetail> coupon = ReadDepositCoupon(code, coupons);
    if (!coupon)
        return false;
    if (!prompt.confirm(core::Format("本券充值金额为%f，确定要充值？", coupon->TicketSendDetailValue)))
        return false;
    // The coupon is stored after the last question has been answered with yes, so a stored coupon
    // is one that was checked and confirmed.
    m_issueCoupon = std::move(coupon);
    m_couponCode = code;
    return true;
}

// Carries the screen's state into a deposit model of its own and runs it. It works on copies of
// the card, member and client, so the originals are still there for ShowResult and the binding.
// The caller's shownMoney changes only if a deposit was made.
int CardDeliverModel::RunIssueDeposit(double &shownMoney)
{
    params::ISessionState &session = params::Session();
    std::optional<platform::TCardData> read;
    if (m_medium == kMediumIc && m_cardData) {
        // the card as written: its deposit is checked against what it holds now
        try {
            read = m_parts.CardService()->ReadCardData(false);
        } catch (const std::exception &) {
            // If the fresh read fails, the data from before the write has to serve, and the
            // deposit is still attempted.
            read = m_cardData;
        }
    }
    // An IC deposit takes the issued card or none at all; the other media prefer m_cardUser, which
    // Issue or WriteIcCard has brought up to date for an electronic card.
    std::unique_ptr<model::TCardUser> card =
        m_medium == kMediumIc ? (m_issuedCard ? model::CloneOf(*m_issuedCard) : nullptr)
                              : model::CloneOf(m_cardUser ? *m_cardUser : *m_issuedCard);
    if (card)
        card->CardUserBirth = Birth;
    std::unique_ptr<model::TCustomerDTO> member;
    if (m_issuedMember) {
        member = model::CloneOf(*m_issuedMember);
        m_customerId = std::to_string(member->CustomerId);
        m_customerLevel = std::to_string(member->Level);
    }
    // The deposit model is told just two kinds here: a card that is not IC, electronic ones
    // included, goes in as magnetic.
    CardDepositModel deposit(m_parts.Deposit, m_medium == kMediumIc ? kMediumIc : kMediumMagnetic, read,
                             std::move(card), std::move(member));
    IssueScreenInput input;
    input.PaymentType = PaymentType();
    input.PaymentText = m_paymentText;
    input.CreditedText = m_creditedText;
    input.Seller = m_seller;
    input.Keep = m_keepAccounts;
    // An index of -1 means that nothing is chosen, so it is tested before the list is read.
    input.Account = m_account >= 0 ? m_accounts[m_account] : nullptr;
    if (m_branchShown && m_branch >= 0)
        input.Branch = m_branches[m_branch];
    if (m_client)
        input.Client = model::CloneOf(*m_client);
    if (m_oriCard)
        input.OriCard = model::CloneOf(*m_oriCard);
    input.CreditedEditable = m_creditedEditable;
    if (m_issueCoupon && input.PaymentType == deposittype::StoredValueCoupon) {
        // The coupon is moved out, which leaves m_issueCoupon empty; another issue has to go
        // through CheckStoredValueCoupon again.
        input.StoredValueCoupon = std::move(m_issueCoupon);
        input.CouponCode = m_couponCode;
    }
    deposit.TakeIssueInput(std::move(input));
    IssueDepositTerms terms;
    terms.CustName = UserName;
    terms.Phone = Phone;
    terms.CreditedReadOnly = !m_creditedEditable;
    terms.PresentCode = m_presentCode;
    terms.SystemAmount = m_systemAmount;
    terms.SettlementExempt = session.TenantLists().Contains(config::tenantlist::SettlementExempt, session.BookCode());
    // The deposit can change the amounts while it runs, and this brings them back to the screen.
    // The format drops trailing zeros, so 12.50 is shown as 12.5.
    terms.ShowAmounts = [this](double payment, double credited) {
        m_paymentText = core::FormatFloat("0.##", payment);
        m_creditedText = core::FormatFloat("0.##", credited);
    };
    IssueDepositOutcome outcome = deposit.RunIssueDeposit(terms);
    if (outcome.Deposit)
        shownMoney = outcome.Deposit->DepositMoney;
    if (outcome.CloseScreen)
        m_result = 2;
    return outcome.Outcome;
}

// --- the former system's card ------------------------------------------------------------------------

bool CardDeliverModel::KeypadShownByTenant() const
{
    params::ISessionState &session = params::Session();
    return !session.TenantLists().Contains(config::tenantlist::KeyboardHidden, session.BookCode());
}

// Unlocking does not open more than the cashier may use: the amount button still needs
// m_creditedEditable, and the keypad still depends on the tenant.
void CardDeliverModel::LockDeposit(bool locked)
{
    m_depositLocked = locked;
    m_creditedEnabled = !locked;
    m_depositMoneyButtonShown = !locked && m_creditedEditable;
    m_keypadShown = !locked && KeypadShownByTenant();
}

// Switches the screen between a normal issue and a transfer from an old card. Both ways start by
// forgetting the old card and zeroing the amounts, so a balance found earlier cannot slip into the
// other mode.
void CardDeliverModel::ToggleTransfer()
{
    if (!m_oriToggleEnabled)
        return;
    params::ISessionState &session = params::Session();
    const DepositCheckParts checks = m_parts.Deposit.Checks.Filled();
    if (checks.CheckPrivilege && !checks.CheckPrivilege("老会员转卡", "查询"))
        return;
    m_oriCard.reset();
    m_oriBalanceText = m_oriPointText = "0.00";
    m_paymentText = m_creditedText = "0";
    // no old card holds the deposit any more, whichever way the transfer goes
    LockDeposit(false);
    // On opening, amounts, keypad and confirm key go off and the transfer becomes the single
    // payment type. The confirm key returns when QueryOriCard has found a card.
    if (!m_transferOpen) {
        m_transferOpen = true;
        m_continueShown = false;
        m_focus = "edtPrintedNum";
        m_amountsEnabled = false;
        m_creditedEnabled = false;
        m_keypadEnabled = false;
        m_paymentTypes = {deposittype::OriCardTransfer};
        m_paymentType = 0;
        m_deliverEnabled = false;
        return;
    }
    m_transferOpen = false;
    m_focus = "edtUserName";
    m_amountsEnabled = true;
    m_creditedEnabled = true;
    m_keypadEnabled = true;
    m_continueShown = true;
    m_paymentTypes = {deposittype::Cash, deposittype::BankCard};
    m_paymentType = 0;
    m_deliverEnabled = true;
    // The privilege test comes last because the lines above have just switched the amounts on for
    // everyone.
    if (!session.HasPrivilege("消费卡存款", "查询")) {
        m_amountsEnabled = false;
        m_creditedEnabled = false;
        m_keypadEnabled = false;
    }
}

// Looks up the old card and fills the screen from it. A card is kept in m_oriCard only on the last
// line, so after each earlier return the transfer has no card and RunDeliver refuses it.
void CardDeliverModel::QueryOriCard()
{
    if (m_querying)
        return;
    core::IPrompt &prompt = *m_parts.Prompt;
    m_oriCard.reset();
    m_focus = "edtPrintedNum";
    const std::string number = std::string(core::TrimControl(m_oriNumber));
    if (number.empty()) {
        prompt.message("请输入原始会员卡号！", true);
        return;
    }
    // a found card holds the transfer on until a query finds none; a failed read leaves it held
    m_oriToggleEnabled = false;
    m_querying = true;
    std::unique_ptr<model::TOriCardUser> found;
    // Kept apart from a null result: a failed read and a card that does not exist lead to
    // different messages and to different states of the transfer switch.
    std::optional<std::string> failure;
    {
        // The inner scope ends the progress display before a message or the filled screen appears,
        // on the error path as well.
        std::unique_ptr<core::IProgress> progress = prompt.progress("正在查询", 100);
        try {
            found = m_parts.ReadOriCardUser ? m_parts.ReadOriCardUser(number) : nullptr;
        } catch (const std::exception &e) {
            failure = e.what();
        }
        if (progress)
            progress->close();
    }
    m_querying = false;
    if (failure) {
        prompt.message(core::Format("远程读取原始会员卡失败[%s]", *failure), true);
        FillOriCardUser(nullptr);
        return;
    }
    if (!found) {
        prompt.message(core::Format("不存在会员卡[%s]，请检查您的输入是否正确！", number));
        FillOriCardUser(nullptr);
        m_oriToggleEnabled = true;
        return;
    }
    // The state is tested as a bit, so codes 2 and 3 are both refused here while 1 and 4 pass.
    if ((found->GetCardUserState()->Code & 2) != 0) {
        prompt.message(core::Format("会员卡[%s]已发新卡，不能重复发卡！", number));
        FillOriCardUser(nullptr);
        m_oriToggleEnabled = true;
        return;
    }
    // The screen is filled while found still owns the card; after the move below that pointer is
    // empty.
    FillOriCardUser(found.get());
    m_oriCard = std::move(found);
}

// With null it puts the screen back to its defaults and turns the confirm key off; with a card it
// copies the holder's data and balance. The caller keeps ownership of the card.
void CardDeliverModel::FillOriCardUser(const model::TOriCardUser *card)
{
    params::ISessionState &session = params::Session();
    m_paymentText = m_creditedText = "0";
    // each fill starts from a deposit amount of the cashier's, whatever the last card locked
    LockDeposit(false);
    if (!card) {
        m_oriBalanceText = m_oriPointText = "0.00";
        UserName.clear();
        Phone.clear();
        Birth = core::TDateTime();
        Deadline = params::GetCardDefaultDate(m_cardType, m_parts.Clock->Now());
        m_male = true;
        IdType = "身份证";
        IdNum.clear();
        Address.clear();
        Firm.clear();
        m_deliverEnabled = false;
    } else {
        m_oriBalanceText = core::FormatFloat("#,##0.00", card->CardBalanceMoney);
        m_oriPointText = core::FormatFloat("#,##0.00", card->CardBalancePoint);
        UserName = card->CardUserCustName;
        Phone = card->CardUserPhone;
        const core::TDateTime birthFloor = core::EncodeDateTime(1900, 1, 1, 12, 0, 0, 0);
        // A birth date up to noon on the first day of 1900 is taken as not filled in and becomes
        // an empty date.
        Birth = card->CardUserBirth.Value() > birthFloor.Value() ? card->CardUserBirth : core::TDateTime();
        const core::TDateTime deadlineFloor = core::EncodeDateTime(2001, 1, 1, 12, 0, 0, 0);
        // The same idea for the deadline with a floor in 2001: a value at or below it is replaced
        // by the card type's default.
        Deadline = card->CardUserDeadline.Value() > deadlineFloor.Value()
                       ? card->CardUserDeadline
                       : params::GetCardDefaultDate(m_cardType, m_parts.Clock->Now());
        m_male = card->CardUserCustSex == "男";
        IdType = card->CardUserIdCardType.empty() ? "身份证" : card->CardUserIdCardType;
        IdNum = card->CardUserIdCardNum;
        Address = card->CardUserAddress;
        Firm = card->CardUserFirm;
        core::LogInfo(core::Format("老会员卡[%s]余额[%.2f]赠金[%.2f]", Shown(card->CardUserPrintedNum),
                                   card->CardBalanceMoney, card->CardBalancePresentMoney));
        // A balance of 100 with 30 of it a gift puts 100 into the credited amount. A balance of 20
        // with a gift part of 50 fails the test, and the amount stays 0.
        if (card->CardBalanceMoney - card->CardBalancePresentMoney > -0.001) {
            m_creditedText = core::FormatFloat("0.##", card->CardBalanceMoney);
            // For these tenants the old balance has to be credited as it stands, so the field and
            // keypad are locked after the amount is set.
            if (session.TenantLists().Contains(config::tenantlist::OriDepositLocked, session.BookCode()))
                LockDeposit(true);
        }
        m_deliverEnabled = true;
    }
    // This follows both branches because it overrides the deadline either of them chose: a card
    // type without one gets a fixed date in 2100, and the field is closed.
    if (!params::IsCardTypeWithDeadline(m_cardType)) {
        Deadline = core::EncodeDateTime(2100, 1, 1, 0, 0, 1, 0);
        m_deadlineEnabled = false;
    }
}

} // namespace cards
