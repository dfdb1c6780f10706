#include "cards/issue/CardDeliverModel.h"

#include "cards/ports/IPosClientPicker.h"

#include "cards/common/DepositPaymentTypes.h"
#include "cards/debit/CardDebitModel.h"
#include "cards/deposit/DepositChecks.h"
#include "cards/ports/IPosClientPicker.h"
#include "config/TenantLists.h"
#include "core/DateUtils.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "model/runtime/CloneOf.h"
#include "params/money/FindingChecks.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CrmMemberParam.h"
#include "params/members/DepositPresents.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "platform/cards/CardCodecs.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstdlib>

namespace cards {
namespace {

constexpr int kKeyMoney[deliverkey::Count] = {100, 200, 300, 400, 500, 50, 150, 250, 350, 450, 0};

double ParseAmount(const std::string &text)
{
    std::string plain;
    for (char c : text)
        if (c != ',' && c != ' ')
            plain += c;
    if (plain.empty() || plain == "-" || plain == ".")
        return 0;
    char *end = nullptr;
    const double value = std::strtod(plain.c_str(), &end);
    return end && *end == '\0' ? value : 0;
}

std::vector<std::string> SplitFields(const std::string &text)
{
    std::vector<std::string> fields;
    std::string field;
    for (char c : text) {
        if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

std::string DeliverTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

//! The card type checks of an opening; false with the message shown.
bool CardTypeDeliverable(int cardType, core::IPrompt &prompt)
{
    if (!params::IsCardTypeEnabled(cardType)) {
        prompt.message("当前会员卡类型未启用！");
        return false;
    }
    if (!params::IsCardTypePosDeliverEnabled(cardType)) {
        prompt.message("当前会员卡类型不能发卡！");
        return false;
    }
    if (!params::IsCardTypeAppliedToBranch(cardType)) {
        prompt.message("当前会员卡类型无法发卡！");
        return false;
    }
    return true;
}

//! An IC card that may be issued: initialised and empty; false with the message shown.
bool BlankForIssue(const platform::TCardData &card, core::IPrompt &prompt)
{
    if (card.IssueData.State != platform::cardstate::Initialised) {
        prompt.message(core::Format("消费卡处于[%s]状态，不能[发卡]", platform::CardStateName(card.IssueData.State)),
                       true);
        return false;
    }
    if (std::fabs(card.PurseData.Balance) > 0.0001) {
        prompt.message(delivertexts::kBalanceAboveZero, true);
        return false;
    }
    return true;
}

} // namespace

std::string GetIssueCardMediumType(bool cardDeliver)
{
    return cardDeliver ? kMediumMagnetic : kMediumIc;
}

DeliverMemberText ParseDeliverMemberText(const std::string &text, core::TDateTime now, const std::string &bookCode)
{
    DeliverMemberText read;
    const std::vector<std::string> fields = SplitFields(text);
    if (fields.size() < 4) {
        core::LogWarn("二维码： " + core::MaskPaymentCode(text));
        read.Error = delivertexts::kAccountFailed;
        return read;
    }
    const std::string id = DeliverTrimmed(fields[3]);
    if (!id.empty() && id.size() < 10) {
        read.Error = delivertexts::kRegisterFailed;
        return read;
    }
    auto card = std::make_unique<model::TCardUser>();
    const std::string phone = DeliverTrimmed(fields[0]);
    card->CardUserPrintedNum = phone;
    card->CardUserPhysicalNum = phone;
    card->CardUserPhone = phone.size() >= 16 ? phone.substr(0, 15) : phone;
    card->CardUserCustName = DeliverTrimmed(fields[1]);
    try {
        card->CardUserBirth = core::IsoStrToDateTime(DeliverTrimmed(fields[2]) + " 00:00:00");
    } catch (const std::exception &) {
        card->CardUserBirth = core::TDateTime();
    }
    read.QrIdentified = true;
    const std::string kind = fields.size() > 4 ? DeliverTrimmed(fields[4]) : std::string();
    if (kind == "ALIPAY") {
        card->CardUserAlipayNo = id;
        read.QrIdentified = false;
    } else {
        card->CardUserOpenId = id;
    }
    if (kind == "PHONE") {
        card->CardUserPrintedNum.clear();
        card->CardUserPhysicalNum.clear();
        read.QrIdentified = false;
    }
    card->CardUserCardType = 99;
    card->CardUserInitTime = now;
    card->SystemBookCode = bookCode;
    card->CardUserStorage = kMediumElectronic;
    read.Card = std::move(card);
    return read;
}

// --- the opening ---------------------------------------------------------------------------------

namespace {

//! A card on the reader whose issue stopped half-way: when the member centre holds its card
//! user, the card is written now and true is answered (the card is never issued twice); an
//! issue the centre never took is forgotten and the card opens as a blank one.
bool CompletePendingIssue(const platform::TCardData &card, const CardDeliverParts &p)
{
    if (!p.Journal)
        return false;
    for (const std::filesystem::path &file : p.Journal->Files()) {
        params::TMoneyEntry entry;
        try {
            entry = params::TMoneyJournal::Read(file);
        } catch (const std::exception &) {
            continue;
        }
        // an entry whose card is written has only its follow-ups left: the login's resolver sends them
        if (entry.Kind != kIssueJournalKind || entry.CardSerial != std::to_string(card.SerialNo)
            || entry.Stage == params::TMoneyStage::Card)
            continue;
        const model::TCardUser *sent = entry.RecordAs<model::TCardUser>();
        core::IPrompt &prompt = *p.Prompt;
        std::unique_ptr<model::TCardUser> held;
        if (entry.Stage == params::TMoneyStage::Numbered || params::MayHaveMoved(entry.Stage)) {
            try {
                held = p.ReadCardUser ? p.ReadCardUser(entry.CardUserNum) : nullptr;
            } catch (const std::exception &e) {
                prompt.message(core::Format("远程读取会员卡失败[%s]", e.what()), true);
                return true;
            }
            if (!held || held->GetCardUserState()->Code == 1) {
                p.Journal->Remove(entry);
                return false;
            }
        }
        if (!sent)
            return false;
        platform::TCustData holder;
        holder.CustName = sent->CardUserCustName;
        holder.Phone = sent->CardUserPhone;
        holder.Birth = sent->CardUserBirth;
        holder.IsFemale = sent->CardUserCustSex == "女";
        holder.IdCardType = sent->CardUserIdCardType;
        holder.IdCardNum = sent->CardUserIdCardNum;
        try {
            p.CardService()->IssueCard(holder, false, sent->CardUserDeadline);
        } catch (const std::exception &e) {
            core::LogError(std::string("补写发卡卡片失败：") + e.what());
            prompt.message(delivertexts::kWriteFailed);
            return true;
        }
        core::LogInfo("补写发卡卡片成功" + MaskedCardNo(sent->CardUserPrintedNum));
        const std::string printed = sent->CardUserPrintedNum;
        // the card is written: what follows the issue goes now, once, the entry marking each step
        try {
            p.Journal->Mark(entry, params::TMoneyStage::Card);
        } catch (const std::exception &e) {
            core::LogError(std::string("发卡记录写卡完成失败：") + e.what());
        }
        const std::string failed = RunIssueFollowUps(entry, p.Journal, held ? *held : *sent, p.FollowUps());
        p.Journal->Remove(entry);
        prompt.message(core::Format("会员卡[%s]已在中心发卡，卡片已补写完成！", printed), true);
        if (!failed.empty())
            prompt.message(failed, true);
        return true;
    }
    return false;
}

} // namespace

std::string RunIssueFollowUps(params::TMoneyEntry &entry, const params::TMoneyJournal *journal,
                              const model::TCardUser &card, const IssueFollowUps &steps)
{
    std::vector<params::TMoneyFollowUp> run;
    if (steps.SendOpenCardMarketTickets)
        run.push_back({"openCardCoupons", "营销活动开卡赠券错误", [&] { steps.SendOpenCardMarketTickets(card); }});
    // a card that counts as issued only at its first deposit is logged by that deposit
    const auto parameter = params::GetCardParameter();
    if (steps.WriteCardUserLog && !(parameter && parameter->DeliverTimeNeedDeposit))
        run.push_back({"issueLog", "发卡日志保存失败", [&] { steps.WriteCardUserLog(card); }});
    return params::RunMoneyFollowUps(entry, journal, run);
}

services::EHeld IssuedCardOf(const model::TCardUser &sent, const std::string &issueNo, const IssueReadBack &reads,
                             std::unique_ptr<model::TCardUser> &found, std::string &why)
{
    found.reset();
    if (issueNo.empty() || sent.CardUserPhone.empty() || !reads.FindCardsByPhone || !reads.FindCardUserRegisters) {
        why = "发卡单号或手机号为空，无法核实";
        return services::EHeld::CannotTell;
    }
    return services::ReadBack(
        [&]() -> std::optional<bool> {
            const std::unique_ptr<model::TCardUserArray> cards = reads.FindCardsByPhone(sent.CardUserPhone);
            for (int i = 0; cards && i < cards->Count(); ++i) {
                const model::TCardUser &card = *cards->GetItems(i);
                const model::TState *state = card.PeekCardUserState();
                if ((sent.CardUserNum != 0 && card.CardUserNum != sent.CardUserNum) || (state && state->Code == 1))
                    continue;
                const std::unique_ptr<model::TCardUserRegisterArray> registers =
                    reads.FindCardUserRegisters(card.CardUserNum);
                for (int r = 0; registers && r < registers->Count(); ++r)
                    if (registers->GetItems(r)->CardUserRegisterFid == issueNo) {
                        found = model::CloneOf(card);
                        return true;
                    }
            }
            return false;
        },
        &why);
}

namespace {

//! An open issue is named with the phone it was made for: the till's number means nothing to the
//! customer, and an electronic card has no other number before the centre gives it one.
const bool kIssueNamerRegistered = [] {
    params::RegisterMoneyOpenNamer(kIssueJournalKind, [](const params::TMoneyEntry &entry) {
        params::TOpenMoneyOp op = params::MoneyOpOf(entry);
        if (const auto *sent = entry.RecordAs<model::TCardUser>(); sent && !sent->CardUserPhone.empty())
            op.Note += core::Format("（手机号[%s]）", sent->CardUserPhone);
        return std::vector<params::TOpenMoneyOp>{op};
    });
    return true;
}();

} // namespace

namespace {

constexpr const char *kIssueSeller = "seller";
//! The issue is to go to the centre again under its number (recorded issued, never made).
constexpr const char *kIssueSentAgain = "issueSentAgain";

//! The issue record as it went under the entry's number: the card's shop and operator, the seller
//! kept with the entry, the shift open now.
std::unique_ptr<model::TCardUserRegister> IssueOf(const params::TMoneyEntry &entry, const model::TCardUser &sent)
{
    auto made = std::make_unique<model::TCardUserRegister>();
    model::TCardUserRegister &issue = *made;
    issue.SystemBookCode = sent.SystemBookCode.empty() ? params::Session().BookCode() : sent.SystemBookCode;
    issue.BranchNum = sent.CardUserEnrollShop != 0 ? sent.CardUserEnrollShop : params::Session().BranchNum();
    if (const auto shift = params::Session().ActiveShift()) {
        issue.ShiftTableBizday = shift->ShiftTableBizday;
        issue.ShiftTableNum = shift->ShiftTableNum;
    }
    issue.CardUserRegisterOperator = sent.CardUserOperator;
    issue.CardUserRegisterType = "发卡";
    issue.CardUserRegisterSeller = params::MoneyDetailsOf(entry).value(kIssueSeller, std::string());
    issue.CardUserRegisterFid = entry.DocumentNum;
    return made;
}

//! An issue recorded at the till on a person's word that the centre answers it never made: it
//! goes under its number again (marked on the entry before it goes, so that a later resolve reads
//! that number back before it sends it again), and what the till recorded of it stands (its log,
//! its coupons: nothing is recorded twice). A refusal, or no way to send it, leaves the card for a
//! person, named in the entry's error with its phone and number.
params::TMoneyResolution IssueAgain(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                    const model::TCardUser &sent, const IssueFollowUps &followUps)
{
    core::LogInfo(core::Format("发卡[%s]会员中心未发卡，按此单号补发", entry.DocumentNum));
    params::TSendAgain again;
    again.Mark = kIssueSentAgain;
    if (followUps.IssueAgain)
        again.Send = [&] { (void)followUps.IssueAgain(sent, *IssueOf(entry, sent)); };
    again.LeftForAPerson = [&](const std::string &why) {
        return core::Format("手机号[%s]的发卡[%s]会员中心未发卡（%s），请核实后为顾客重新发卡", sent.CardUserPhone,
                            entry.DocumentNum, why);
    };
    again.NoWay = "无法向会员中心补发";
    again.NotLearnt = "补发卡失败：";
    again.Done = core::Format("手机号[%s]的会员卡已按发卡单号[%s]在会员中心发卡", sent.CardUserPhone, entry.DocumentNum);
    return params::SendAgainUnderItsNumber(entry, journal, again);
}

} // namespace

void KeepIssueSeller(params::TMoneyEntry &entry, const std::string &seller)
{
    if (seller.empty())
        return;
    services::TJsonValue details = params::MoneyDetailsOf(entry);
    details[kIssueSeller] = seller;
    params::KeepMoneyDetails(entry, details);
}

params::TMoneyResolution ResolveIssueEntry(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                           const std::function<std::unique_ptr<model::TCardUser>(int)> &readCardUser,
                                           const IssueFollowUps &followUps, const IssueReadBack &reads)
{
    if (!entry.CardSerial.empty() && entry.Stage != params::TMoneyStage::Card) {
        journal.Note(entry, delivertexts::kIssueWaitsForCard);
        return params::TMoneyResolution::Pending;
    }
    std::unique_ptr<model::TCardUser> held;
    bool byFinding = false;
    const bool findingToAnswer = services::TStandInAnswer::Answering();
    const model::TCardUser *sent = entry.RecordAs<model::TCardUser>();
    if (entry.CardUserNum == 0 && sent) {
        // the centre numbered the card: only its phone and the till's number find it
        std::string why;
        const services::EHeld seen = IssuedCardOf(*sent, entry.DocumentNum, reads, held, why);
        if (seen == services::EHeld::CannotTell) {
            journal.Note(entry, "发卡结果待核实：" + why);
            return params::TMoneyResolution::Pending;
        }
        // held by a person's finding in place of the read that failed (the closing by hand): the
        // centre holds the card as it was sent
        byFinding = seen == services::EHeld::Held && !held;
        if (byFinding)
            held = model::CloneOf(*sent);
    } else {
        try {
            held = services::ReadBackRecord(
                [&] { return readCardUser ? readCardUser(entry.CardUserNum) : nullptr; }, [&] {
                    byFinding = sent != nullptr;
                    return sent ? model::CloneOf(*sent) : nullptr;
                });
        } catch (const std::exception &e) {
            journal.Note(entry, e.what());
            return params::TMoneyResolution::Pending;
        }
    }
    const bool issued =
        held && (byFinding || (held->GetCardUserState() && held->GetCardUserState()->Code != 1));
    const bool sentAgain = params::MarkedToSendAgain(entry, kIssueSentAgain);
    // recorded issued on a person's word (a check of his finding, or the issue sent again since):
    // the centre not holding it gets it under its number; holding it, the till's record stands
    if (!issued && sent && (services::TFindingCheck::Living() || sentAgain))
        return IssueAgain(entry, journal, *sent, followUps);
    if (issued && sentAgain) {
        core::LogInfo(core::Format("发卡[%s]补发会员中心已发卡", entry.DocumentNum));
        return params::TMoneyResolution::Done;
    }
    if (!issued && findingToAnswer && !services::TStandInAnswer::Answering()) {
        // "not issued" is a manager's word: the centre keeps no undoing of an issue under the
        // till's number, so only its own read of the card makes his word true; until it answers,
        // the issue stays open with his finding (a card the centre holds is never forgotten)
        journal.Note(entry, delivertexts::kIssueFoundNotIssued);
        return params::TMoneyResolution::Pending;
    }
    core::LogInfo(core::Format(issued ? "发卡[%s]会员[%d]中心已发卡" : "发卡[%s]会员[%d]中心未发卡，已取消",
                               MaskedCardNo(entry.DocumentNum), entry.CardUserNum));
    if (!issued)
        return params::TMoneyResolution::Done;
    // the card the till stopped inside exists at the centre: what the screen had still to send
    // after the issue goes now (a failure named with it), and the cashier is told so, with the
    // card as the customer knows it: the number the centre gave it and the phone it was made for
    std::string holder;
    if ((!sent || sent->CardUserPrintedNum.empty()) && !held->CardUserPrintedNum.empty())
        holder = core::Format("会员卡[%s]", held->CardUserPrintedNum);
    if (sent && !sent->CardUserPhone.empty())
        holder += (holder.empty() ? "" : "，") + core::Format("手机号[%s]", sent->CardUserPhone);
    if (!holder.empty())
        params::AddCompletedNote(entry, holder);
    (void)RunIssueFollowUps(entry, &journal, *held, followUps);
    return params::TMoneyResolution::Completed;
}

namespace {

//! One opening of the screen; `next` names the opening an electronic card asks for instead.
struct DeliverOpening
{
    std::string Medium;
    std::string Text;
    bool RegisterOnly = false;
    bool LookUp = true;
};

class DeliverOpener
{
public:
    explicit DeliverOpener(const CardDeliverParts &parts)
        : p(parts)
        , prompt(*parts.Prompt)
    {}

    //! The modal result of one opening; `next` set when it reopens for an electronic card.
    int Open(const DeliverOpening &opening, std::optional<DeliverOpening> &next);

private:
    int ShowScreen(CardDeliverModel &screen)
    {
        screen.Show();
        const int result = p.RunScreen ? p.RunScreen(screen) : 2;
        screen.Close();
        return result == 1 ? 1 : 2;
    }
    //! The card dialog of a card that is not on the reader. A card number names a card the
    //! centre already holds, issued by its number as a card without a chip is; a QR code or a
    //! phone opens the screen again for an electronic card (`next`).
    int AskCard(std::optional<DeliverOpening> &next)
    {
        std::string text;
        int kind = 0;
        if (!p.InputCrmOnlineCard || !p.InputCrmOnlineCard(text, kind))
            return 2;
        if (text.empty()) {
            prompt.message(delivertexts::kNoMember);
            return 2;
        }
        if (kind == 2)
            return OpenByCardNumber(text);
        next = DeliverOpening{kMediumElectronic, text, kind == 1, true};
        return 2;
    }
    //! A card typed, swiped or read by its number: the card user the centre holds for it.
    int OpenByCardNumber(const std::string &text);

    const CardDeliverParts &p;
    core::IPrompt &prompt;
};

int DeliverOpener::Open(const DeliverOpening &opening, std::optional<DeliverOpening> &next)
{
    params::ISessionState &session = params::Session();
    const std::string medium = opening.Medium.empty() ? p.DefaultMedium : opening.Medium;
    if (medium == kMediumIc) {
        platform::TCardData card;
        try {
            if (!p.CardService)
                throw platform::ECardServiceError("no reader");
            card = p.CardService()->ReadCardData(true);
        } catch (const std::exception &e) {
            // no card (or a foreign one) on the reader: the card is asked for by its number,
            // a phone or a QR code
            core::LogInfo(std::string("读取IC卡失败，转电子卡发卡：") + e.what());
            return AskCard(next);
        }
        if (CompletePendingIssue(card, p))
            return 2;
        if (!BlankForIssue(card, prompt) || !CardTypeDeliverable(card.CenterData.CardType, prompt))
            return 2;
        CardDeliverModel screen(p, kMediumIc, card, nullptr);
        return ShowScreen(screen);
    }
    if (medium == kMediumElectronic) {
        std::string text = opening.Text;
        bool registerOnly = opening.RegisterOnly;
        if (text.empty()) {
            int kind = 0;
            if (!p.InputOnlineCard || !p.InputOnlineCard(text, kind))
                return 2;
            if (kind == 1)
                registerOnly = true;
        }
        DeliverMemberText read = ParseDeliverMemberText(text, p.Clock->Now(), session.BookCode());
        if (!read.Error.empty()) {
            prompt.message(read.Error, true);
            return 2;
        }
        std::unique_ptr<model::TCardUser> card = std::move(read.Card);
        bool found = false;
        if (opening.LookUp && p.ReadMemberByPhone && !card->CardUserPhone.empty()) {
            std::unique_ptr<model::TCustomerDTO> member = p.ReadMemberByPhone(card->CardUserPhone);
            if (member && !member->Phone.empty()) {
                found = true;
                card->CardUserPhone = member->Phone;
                card->CardUserCustName = member->Name;
                if (member->Birth.Value() != 0)
                    card->CardUserBirth = core::TDateTime(member->Birth.Value() + 2.0 / 24);
                card->CardUserCustSex = member->Sex == "MALE" ? "男" : member->Sex == "FEMALE" ? "女" : "";
                card->CardUserIdCardNum = member->CertificateId;
                card->CardUserIdCardType = member->CertificateType;
            }
        }
        CardDeliverModel screen(p, kMediumElectronic, std::nullopt, std::move(card));
        screen.SetQrIdentified(read.QrIdentified);
        screen.SetRegisterOnly(registerOnly);
        screen.SetMemberFound(found);
        return ShowScreen(screen);
    }
    // a magnetic card: its number, or an electronic card after all
    return AskCard(next);
}

int DeliverOpener::OpenByCardNumber(const std::string &text)
{
    std::unique_ptr<model::TCardUser> card;
    try {
        card = p.ReadCardUserByPrintedNum(text, "");
    } catch (const std::exception &e) {
        prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
        return 2;
    }
    if (!card) {
        prompt.systemBox("错误", core::Format("无法查询到%s的会员卡，请核对您的输入是否正确！", text),
                         core::SystemIcon::Error);
        return 2;
    }
    std::string refusal;
    if (!params::CheckCardUserState(card.get(), "发卡", refusal)) {
        prompt.message(refusal, true);
        return 2;
    }
    if (!CardTypeDeliverable(card->CardUserCardType, prompt))
        return 2;
    CardDeliverModel screen(p, kMediumMagnetic, std::nullopt, std::move(card));
    screen.SetCardNumberEntered(true);
    return ShowScreen(screen);
}

} // namespace

int ShowCardDeliverForm(const std::string &medium,
                        const std::string &cardText,
                        bool registerOnly,
                        bool memberLookUp,
                        const CardDeliverParts &parts)
{
    DeliverOpener opener(parts);
    std::optional<DeliverOpening> opening = DeliverOpening{medium, cardText, registerOnly, memberLookUp};
    int result = 2;
    // an electronic card found while identifying the card opens the screen again for it
    while (opening) {
        std::optional<DeliverOpening> next;
        result = opener.Open(*opening, next);
        opening = std::move(next);
    }
    return result;
}

// --- the screen ----------------------------------------------------------------------------------

namespace {

//! The first deposit of the card goes through the parts the deposit screen itself runs with
//! (its clock, sleeper, drawer, centre calls and journal), never through ones left unset.
CardDeliverParts WithDepositPartsFilled(const CardDeliverParts &parts)
{
    CardDeliverParts filled = parts;
    filled.Deposit = parts.Deposit.Filled();
    return filled;
}

} // namespace

CardDeliverModel::CardDeliverModel(const CardDeliverParts &parts,
                                   std::string medium,
                                   std::optional<platform::TCardData> cardData,
                                   std::unique_ptr<model::TCardUser> cardUser)
    : m_parts(WithDepositPartsFilled(parts))
    , m_medium(std::move(medium))
    , m_cardData(std::move(cardData))
    , m_cardUser(std::move(cardUser))
{}

CardDeliverModel::~CardDeliverModel()
{
    if (m_readTimerId && m_parts.Scheduler)
        m_parts.Scheduler->Cancel(m_readTimerId);
}

void CardDeliverModel::Close()
{
    m_readTimer = false;
    m_enableTimer = false;
    if (m_readTimerId && m_parts.Scheduler) {
        m_parts.Scheduler->Cancel(m_readTimerId);
        m_readTimerId = 0;
    }
    if (m_parts.ClearMemberOnCustomerScreen)
        m_parts.ClearMemberOnCustomerScreen();
}

std::string CardDeliverModel::KeyLabel(int index) const
{
    if (index == deliverkey::Clear)
        return "CE";
    return index >= 0 && index < deliverkey::Count ? "￥" + std::to_string(kKeyMoney[index]) : std::string();
}

void CardDeliverModel::Show()
{
    params::ISessionState &session = params::Session();
    const auto &lists = session.TenantLists();
    const std::string &book = session.BookCode();
    m_delivering = false;
    m_autoReading = false;
    m_presentCode.clear();
    const auto parameter = params::GetCardParameter();
    const bool passwords = parameter && parameter->ConsumeNeedPassword;
    m_setPasswordShown = passwords;
    m_changeShown = params::IsCardChangeEnabled();
    m_keepCardInfoShown = static_cast<bool>(m_parts.CardService);
    FillPaymentTypes();
    FillAccounts();
    FillBranches();
    m_creditedEditable = session.HasPrivilege("修改存款金额", "查询");
    m_depositMoneyButtonShown = m_creditedEditable;
    m_oriCard.reset();
    if (m_medium == kMediumElectronic) {
        m_continueShown = false;
        m_cardTypeShown = !(parameter && parameter->DelieveNotAllowChangeCardType)
                          || lists.Contains(config::tenantlist::ECardTypeChoice, book);
    }
    ShowCardInfo();
    if (m_memberFound)
        m_memberFieldsEnabled = false;
    if (m_cardUser && m_cardUser->CardPreDepositMoney > 0.0001) {
        m_paymentText = m_creditedText = core::FormatFloat("0.##", m_cardUser->CardPreDepositMoney);
        m_creditedEnabled = false;
    }
    if (!session.HasPrivilege("消费卡存款", "查询")) {
        m_paymentText = m_creditedText = "0";
        m_amountsEnabled = false;
        m_creditedEnabled = false;
        m_keypadEnabled = false;
    }
    if (passwords && lists.Contains(config::tenantlist::SetPasswordDefault, book))
        m_setPassword = true;
    m_customerId.clear();
    m_customerLevel.clear();
    if (const auto sale = params::GetPosSaleParam(); sale && sale->DefaultUserAsSeller)
        if (const auto user = session.ActiveUser())
            m_seller = user->AppUserName;
    ShowMemberOnCustomerScreen();
    if (!(parameter && parameter->PosRegCustomerDeliverCard) && m_registerOnly) {
        m_depositEnabled = false;
        m_continueShown = false;
        m_setPasswordShown = false;
    }
    m_keypadShown = !lists.Contains(config::tenantlist::KeyboardHidden, book);
    if (const auto crm = params::GetCrmMemberParam(*m_parts.Prompt);
        crm && !crm->EmployeeOutreaches.empty() && crm->EmployeeOutreaches.find("OFFLINE") == std::string::npos) {
        m_seller.clear();
        m_sellerShown = false;
    }
}

void CardDeliverModel::FillPaymentTypes()
{
    const DepositPaymentTypeList list =
        BuildDepositPaymentTypes(m_parts.Deposit.ClientPicker != nullptr,
                                 m_parts.Deposit.CouponEntry && m_parts.Deposit.RedeemPlatformCoupons);
    m_paymentTypes = list.Names;
    m_paymentType = m_paymentTypes.empty() ? -1 : static_cast<int>(list.Selected);
}

void CardDeliverModel::FillAccounts()
{
    m_accounts.clear();
    m_accountNames.clear();
    m_account = -1;
    params::TCachedLists *lists = params::Session().CachedLists();
    if (!lists)
        return;
    params::TRecordView<model::TAccountBank> view = lists->GetBranchAccountBanks();
    m_keepAccounts = view.Keep;
    for (const model::TAccountBank *a : view) {
        m_accounts.push_back(a);
        m_accountNames.push_back(a->AccountBankName);
    }
    for (std::size_t i = 0; i < m_accounts.size(); ++i)
        if (m_accounts[i]->AccountBankCashFlag) {
            m_account = static_cast<int>(i);
            break;
        }
}

void CardDeliverModel::FillBranches()
{
    params::ISessionState &session = params::Session();
    m_branchShown = session.TenantLists().Contains(config::tenantlist::DepositBranch, session.BookCode());
    m_branches.clear();
    m_branchNames.clear();
    m_branch = -1;
    if (!m_branchShown)
        return;
    m_branchEditable = session.BranchNum() == 99;
    params::TCachedLists *lists = session.CachedLists();
    if (!lists)
        return;
    params::TRecordView<model::TBranch> view = lists->GetActiveBranchList();
    m_keepBranches = view.Keep;
    for (const model::TBranch *b : view) {
        // another branch only at the head office
        if (!m_branchEditable && b->BranchNum != session.BranchNum())
            continue;
        if (b->BranchNum == session.BranchNum())
            m_branch = static_cast<int>(m_branches.size());
        m_branches.push_back(b);
        m_branchNames.push_back(b->BranchName);
    }
}

void CardDeliverModel::ChooseBranch()
{
    if (!m_branchEditable)
        return;
    if (const std::optional<std::size_t> chosen = m_parts.Prompt->selectCombo(m_branchNames))
        SelectBranch(static_cast<int>(*chosen));
}

void CardDeliverModel::SelectBranch(int index)
{
    if (m_branchEditable && index >= 0 && index < static_cast<int>(m_branches.size()))
        m_branch = index;
}

std::string CardDeliverModel::PaymentType() const
{
    return m_paymentType >= 0 && m_paymentType < static_cast<int>(m_paymentTypes.size()) ? m_paymentTypes[m_paymentType]
                                                                                        : std::string();
}

void CardDeliverModel::SelectPaymentType(const std::string &name)
{
    for (std::size_t i = 0; i < m_paymentTypes.size(); ++i)
        if (m_paymentTypes[i] == name) {
            m_paymentType = static_cast<int>(i);
            PaymentTypeChanged();
            return;
        }
}

void CardDeliverModel::PaymentTypeChanged()
{
    const bool cash = PaymentType() == deposittype::Cash;
    for (std::size_t i = 0; i < m_accounts.size(); ++i)
        if (m_accounts[i]->AccountBankCashFlag == cash) {
            m_account = static_cast<int>(i);
            break;
        }
    Recompute("存款赠金编号1_after:", "存款赠金编号_Change1:", "存款赠金编号_Change2:");
}

void CardDeliverModel::ShowCardInfo()
{
    if (m_medium != kMediumIc && m_cardUser) {
        const model::TCardUser &c = *m_cardUser;
        m_printedNum = c.CardUserPrintedNum;
        m_cardType = c.CardUserCardType;
        m_initTime = core::FormatDateTime("yyyy-mm-dd", c.CardUserInitTime);
        UserName = c.CardUserCustName;
        Phone = c.CardUserPhone;
        Birth = c.CardUserBirth;
        m_male = c.CardUserCustSex != "女";
        if (!c.CardUserIdCardType.empty())
            IdType = c.CardUserIdCardType;
        IdNum = c.CardUserIdCardNum;
    } else if (m_cardData) {
        const platform::TCardData &d = *m_cardData;
        m_printedNum = d.CenterData.PrintedNum;
        m_cardType = d.CenterData.CardType;
        m_initTime = core::FormatDateTime("yyyy-mm-dd", d.CenterData.InitTime);
        // "记住生日性别证件信息": continuous issue for one family keeps what was entered
        if (!m_keepCardInfo) {
            Birth = core::TDateTime();
            IdNum = d.CustData.IdCardNum;
            IdType = d.CustData.IdCardType.empty() ? "身份证" : d.CustData.IdCardType;
            m_male = !d.CustData.IsFemale;
        }
    }
    m_cardTypeName = params::GetCardTypeName(m_cardType);
    Deadline = params::GetCardDefaultDate(m_cardType, m_parts.Clock->Now());
    m_focus = "edtUserName";
    if (m_medium == kMediumElectronic)
        m_phoneEnabled = false;
    m_deadlineEnabled = params::IsCardTypeWithDeadline(m_cardType);
    if (!m_deadlineEnabled)
        Deadline = core::EncodeDateTime(2100, 1, 1, 0, 0, 1, 0);
}

void CardDeliverModel::ChooseSex(bool male)
{
    m_male = male;
    ShowMemberOnCustomerScreen();
}

void CardDeliverModel::MemberChanged()
{
    ShowMemberOnCustomerScreen();
}

void CardDeliverModel::ShowMemberOnCustomerScreen()
{
    if (m_parts.ShowMemberOnCustomerScreen)
        m_parts.ShowMemberOnCustomerScreen(DeliverTrimmed(UserName), DeliverTrimmed(Phone), m_male ? "男" : "女", Birth);
}

double CardDeliverModel::Payment() const
{
    return ParseAmount(m_paymentText);
}

double CardDeliverModel::Credited() const
{
    return ParseAmount(m_creditedText);
}

int CardDeliverModel::DepositCount() const
{
    if (m_medium == kMediumIc && m_cardData)
        return m_cardData->TotalData.DepositCount;
    return m_cardUser ? m_cardUser->CardUserDepositCount : 0;
}

void CardDeliverModel::Recompute(const char *before, const char *found, const char *none)
{
    if (m_delivering) {
        core::LogInfo("发卡过程中不允许调整金额");
        return;
    }
    m_amountsReady = false;
    m_presentCode.clear();
    core::LogDebug(before + m_presentCode + " 付款金额:" + m_paymentText + " 存款金额:" + m_creditedText);
    std::string code;
    if (m_creditedEnabled) {
        const double credited =
            params::GetDepositPresentMoney(m_cardType, PaymentType(), DepositCount(), code, m_customerId, Payment());
        m_creditedText = core::FormatFloat("0.##", credited);
    }
    m_presentCode = code;
    m_amountsReady = true;
    core::LogDebug((code.empty() ? none : found) + m_presentCode + " 付款金额:" + m_paymentText + " 存款金额:"
                   + m_creditedText);
}

void CardDeliverModel::SetPaymentText(const std::string &text)
{
    if (m_delivering) {
        core::LogInfo("发卡过程中不允许调整金额");
        return;
    }
    m_paymentText = text;
    Recompute("存款赠金编号1_after:", "存款赠金编号_Change1:", "存款赠金编号_Change2:");
}

void CardDeliverModel::SetCreditedText(const std::string &text)
{
    if (m_delivering) {
        core::LogInfo("发卡过程中不允许调整金额");
        return;
    }
    if (m_depositLocked)
        return;
    m_creditedText = text;
}

void CardDeliverModel::KeyClick(int index)
{
    if (index < 0 || index >= deliverkey::Count || !m_keypadEnabled || !m_amountsEnabled)
        return;
    if (m_delivering) {
        core::LogInfo("发卡过程中不允许调整金额");
        return;
    }
    m_paymentText = core::FormatFloat("0.##", kKeyMoney[index]);
    Recompute("存款赠金编号_after:", "存款赠金编号_key:", "存款赠金编号_key1:");
}

void CardDeliverModel::ChooseSeller()
{
    const bool wasEnabled = m_keypadEnabled;
    m_keypadEnabled = false;
    if (m_parts.SelectSeller)
        if (std::optional<std::string> seller = m_parts.SelectSeller())
            m_seller = *seller;
    ReenableKeypad(wasEnabled);
}

void CardDeliverModel::ChooseClient()
{
    if (!m_parts.Deposit.ClientPicker)
        return;
    const bool wasEnabled = m_keypadEnabled;
    m_keypadEnabled = false;
    if (std::unique_ptr<model::TPosClient> client = m_parts.Deposit.ClientPicker->SelectPosClient())
        m_client = std::move(client);
    ReenableKeypad(wasEnabled);
}

void CardDeliverModel::ReenableKeypad(bool wasEnabled)
{
    if (!m_parts.Scheduler) {
        m_keypadEnabled = wasEnabled || m_keypadEnabled;
        return;
    }
    // the list's closing click must not land on the keypad: it takes clicks again a second later
    m_enableTimer = true;
    m_parts.Scheduler->After(std::chrono::milliseconds(1000), [this, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.expired() || !m_enableTimer)
            return;
        m_enableTimer = false;
        m_keypadEnabled = true;
    });
}

void CardDeliverModel::EnterField(const std::string &button)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    const struct
    {
        const char *button;
        std::string *field;
        const char *caption;
        bool code;
    } texts[] = {{"btnName", &UserName, "请输入客户姓名：", false},  {"btnCard", &IdNum, "请输入证件编号：", true},
                 {"btnAddress", &Address, "请输入地址：", false},     {"btnCompany", &Firm, "请输入企业名称：", false},
                 {"btnInfo", &Info, "请输入卡操作信息：", false},     {"btnString", &Coupon, "请输入储值券号：", true},
                 {"btn1", &m_oriNumber, "请输入原始会员卡号：", false}};
    for (const auto &entry : texts)
        if (button == entry.button) {
            const std::optional<std::string> typed = entry.code ? prompt.inputCode(entry.caption, *entry.field, false)
                                                                : prompt.inputText(entry.caption, *entry.field, false);
            if (typed)
                *entry.field = *typed;
            if (typed && (button == "btnName"))
                MemberChanged();
            return;
        }
    if (button == "btnPhone") {
        if (const std::optional<std::string> typed = prompt.inputNumberString("", Phone, false)) {
            Phone = *typed;
            MemberChanged();
        }
    } else if (button == "btnBirthDate" || button == "btnValidDate") {
        core::TDateTime &date = button == "btnBirthDate" ? Birth : Deadline;
        if (const std::optional<core::TDateTime> typed = prompt.inputDate(date))
            date = *typed;
    } else if (button == "btnPay") {
        if (m_delivering) {
            core::LogInfo("发卡过程中不允许调整金额");
            return;
        }
        if (const std::optional<double> typed = prompt.inputNumeric("会员卡存款", "请输入付款金额", Payment())) {
            m_paymentText = core::FormatFloat("0.##", *typed);
            Recompute("存款赠金编号2_after:", "存款赠金编号_pay:", "存款赠金编号_key:");
        }
    } else if (button == "btnDepositMoney") {
        if (m_depositLocked)
            return;
        if (const std::optional<double> typed = prompt.inputNumeric("会员卡存款", "请输入存款金额", Credited()))
            SetCreditedText(core::FormatFloat("0.##", *typed));
    }
}

void CardDeliverModel::ChooseCardType()
{
    if (!m_cardUser || m_cardUser->CardUserStorage != kMediumElectronic)
        return;
    std::vector<std::string> names;
    std::vector<int> codes;
    if (const auto types = params::GetCardTypes())
        for (int i = 0; i < types->Count(); ++i) {
            const model::TCardType *type = types->GetItems(i);
            if (type && type->CardTypeEnabled && type->EnablePosDeliverCard
                && params::IsCardTypeAppliedToBranch(type->CardTypeCode)) {
                names.push_back(type->CardTypeName);
                codes.push_back(type->CardTypeCode);
            }
        }
    const std::optional<std::size_t> chosen = m_parts.Prompt->selectCombo(names);
    if (!chosen || *chosen >= codes.size())
        return;
    m_cardUser->CardUserCardType = codes[*chosen];
    m_cardType = codes[*chosen];
    m_cardTypeName = names[*chosen];
    Deadline = params::GetCardDefaultDate(m_cardType, m_parts.Clock->Now());
    m_deadlineEnabled = params::IsCardTypeWithDeadline(m_cardType);
    if (!m_deadlineEnabled)
        Deadline = core::EncodeDateTime(2100, 1, 1, 0, 0, 1, 0);
}

bool CardDeliverModel::StoreReadCard(const platform::TCardData &card)
{
    m_cardData = card;
    ShowCardInfo();
    m_deliverEnabled = true;
    return true;
}

void CardDeliverModel::ReadCard()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if (m_medium == kMediumMagnetic) {
        std::string printed;
        std::string physical;
        if (!m_parts.InputCardNo || !m_parts.InputCardNo(printed, physical))
            return;
        std::unique_ptr<model::TCardUser> card;
        try {
            card = m_parts.ReadCardUserByPrintedNum(printed, physical);
        } catch (const std::exception &e) {
            prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
            return;
        }
        std::string refusal;
        if (!card || !params::CheckCardUserState(card.get(), "发卡", refusal)) {
            prompt.message(card ? refusal : core::Format("无法查询到%s的会员卡，请核对您的输入是否正确！", printed), true);
            return;
        }
        m_cardUser = std::move(card);
        ShowCardInfo();
        m_deliverEnabled = true;
        return;
    }
    if (m_medium != kMediumIc)
        return;
    if (m_autoReading) {
        prompt.message("系统自动读取IC卡，请稍后操作！", true);
        return;
    }
    platform::TCardData card;
    try {
        card = m_parts.CardService()->ReadCardData(true);
    } catch (const std::exception &) {
        prompt.message("读卡失败，请检查卡片是否放置正确！", true);
        return;
    }
    if (!CompletePendingIssue(card, m_parts) && BlankForIssue(card, prompt))
        StoreReadCard(card);
}

void CardDeliverModel::ReadCardTick()
{
    if (!m_readTimer)
        return;
    m_readTimer = false;
    m_autoReading = true;
    platform::TCardData card;
    try {
        card = m_parts.CardService()->ReadCardData(false);
    } catch (const std::exception &) {
        // no card yet: no message, the next tick reads again
        m_readTimer = true;
        return;
    }
    m_autoReading = false;
    if (CompletePendingIssue(card, m_parts)) {
        m_readTimer = true;
        return;
    }
    if (card.IssueData.State != platform::cardstate::Initialised || std::fabs(card.PurseData.Balance) > 0.0001) {
        m_readTimer = true;
        BlankForIssue(card, *m_parts.Prompt);
        return;
    }
    StoreReadCard(card);
}

void CardDeliverModel::SetContinuous()
{
    m_continuous = true;
    m_setPassword = false;
    m_keepCardInfoEnabled = true;
}

} // namespace cards
