/*
 * Backs the lost-card screen: it finds a member's cards by phone or printed number, steps through
 * them, and reports or cancels a loss. The calls it makes come in as functions in LostCardParts,
 * and Filled supplies the till's defaults for those left empty. A query stores the list, and
 * ShowCardUser derives the displayed values, the fee and the loss days from one card of it.
 * Reporting and cancelling act on that shown card, first at the centre and then in the till's own
 * copy.
 */
#include "cards/replace/LostCardModel.h"

#include "cards/common/TillOperator.h"
#include "cards/input/SmsCodeCheck.h"
#include "cards/query/CardQueryModel.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TextUtils.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/MemberPoints.h"
#include "params/members/MemberReads.h"
#include "params/payment/PaymentRules.h"
#include "params/rights/RightsChecks.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "services/cardusers.h"

#include <utility>

namespace cards {
namespace {

constexpr const char *kPrintedNumLookupTenants = "ReplaceCardPrintedNumLookupTenants";
constexpr int kStateIssued = 3;
// State codes are read as bits: 7 is the issued code 3 plus bit 4, the bit ShowCardUser tests
// before it asks for the loss days.
constexpr int kStateLost = 7;

double CardBalanceOf(const model::TCardUser &card)
{
    const model::TCardBalance *balance = card.PeekCardBalance();
    return balance ? balance->CardBalanceMoney : 0;
}

// Strips spaces and tabs at both ends. For " 138 " first is 1 and the last kept position is 3, so
// substr(1, 3) gives "138"; blank text gives an empty string.
std::string TrimmedPhone(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

//! The till's mark follows the centre's record; the centre holds it already, so a failed mark
//! is logged and the loss stands.
void KeepLocally(const std::function<void(const model::TCardLoss &)> &keep, const model::TCardLoss &loss)
{
    // The function is empty when the till keeps no local data and the caller supplied none.
    if (!keep)
        return;
    try {
        keep(loss);
    } catch (const std::exception &e) {
        core::LogError(std::string("本地挂失记录保存失败：") + e.what());
    }
}

} // namespace

// The returned function holds the bare prompt pointer, so the prompt must outlive it.
std::function<bool(int cardUserNum, const std::string &phone)> TillCardSmsCheck(core::IPrompt *prompt)
{
    return [prompt](int num, const std::string &phone) {
        SmsCodeCheckParts sms;
        sms.Prompt = prompt;
        return CheckCardSmsCode(num, phone, sms);
    };
}

std::function<bool()> TillCardRightCheck(const std::string &resource)
{
    return [resource] {
        std::string authoriser;
        return params::CheckPrivilege(resource, authoriser, "查询");
    };
}

// Works on a copy and fills only empty members, so functions a caller has set are kept.
// LocalDataMode has to be settled before the local loss functions are chosen, because they are set
// only in that mode.
LostCardParts LostCardParts::Filled() const
{
    LostCardParts p = *this;
    params::ISessionState &session = params::Session();
    FillTillOperator(p, session);
    if (!p.LocalDataMode)
        p.LocalDataMode = session.IsLocalDataMode();
    if (!p.FindByPhone)
        p.FindByPhone = [](const std::string &phone) { return params::RemoteFindCardUsersByPhone(phone); };
    // The book code is copied into the function at this moment; a later change to the parts does
    // not reach it.
    if (!p.FindByPrintedNum)
        p.FindByPrintedNum = [book = p.BookCode](const std::string &printed) {
            return params::RemoteFindCardUsersByPrintedNum(book, printed);
        };
    // The session is asked at each lookup instead of being captured, so the tenant list in force
    // at that time decides.
    if (!p.PrintedNumLookup)
        p.PrintedNumLookup = [] {
            return params::Session().TenantLists().Contains(kPrintedNumLookupTenants, params::Session().BookCode());
        };
    if (!p.ReadPoint)
        p.ReadPoint = [](int num, int type) { return params::ReadCardPoint(num, type); };
    if (!p.ReadMember)
        p.ReadMember = [](int num) { return params::ReadMemberByCardUserNum(num, "换卡"); };
    if (!p.ReplacementCount)
        p.ReplacementCount = [](int num) {
            const auto found = params::RemoteFindReplaceCards(num);
            return found ? found->Count() : 0;
        };
    if (!p.LossDays)
        p.LossDays = [](int num) { return params::RemoteGetCardLossDays(num); };
    if (!p.Loss)
        p.Loss = [](const model::TCardLoss &loss) { return params::RemoteCardLoss(loss); };
    if (!p.Unloss)
        p.Unloss = [](const model::TCardLoss &loss) { return params::RemoteCardUnloss(loss); };
    if (p.LocalDataMode && !p.LossLocally)
        p.LossLocally = [](const model::TCardLoss &loss) {
            (void)localdb::CreateCardUserService(false)->LossCard(&loss);
        };
    if (p.LocalDataMode && !p.UnlossLocally)
        p.UnlossLocally = [](const model::TCardLoss &loss) {
            (void)localdb::CreateCardUserService(false)->CancelLossCard(&loss);
        };
    if (!p.CheckLossRight)
        p.CheckLossRight = TillCardRightCheck("POS挂失/解挂");
    // Takes the prompt as it stands now, so Prompt must be set before Filled is called.
    if (!p.VerifySms)
        p.VerifySms = TillCardSmsCheck(p.Prompt);
    if (!p.OnlinePaymentEnabled)
        p.OnlinePaymentEnabled = [] { return params::IsOnlinePaymentEnabledFor("CARD"); };
    return p;
}

// Expects filled parts, since OnlinePaymentEnabled is called here without a check. The fee set
// here is only a starting value: showing a card replaces it with the fee of that card's type.
LostCardModel::LostCardModel(LostCardParts parts)
    : m_parts(std::move(parts))
{
    m_paymentTypes = {"现金", "银联卡"};
    if (m_parts.OnlinePaymentEnabled())
        m_paymentTypes.push_back("线上结算");
    const auto parameter = params::GetCardParameter();
    m_fee = parameter ? parameter->DefaultReplaceMoney : 0;
    m_feeEditable = parameter && parameter->IsReplaceMoneyModify;
}

// Keeps copies of the cards that can be worked on, so the result does not depend on the array
// passed in. Code 1 and codes with bit 8 are dropped: 3 and 7 stay, 11 (8 + 3) goes. A null input
// gives an empty array, never null, which lets callers use Count() directly.
std::unique_ptr<model::TCardUserArray> LostCardModel::Usable(std::unique_ptr<model::TCardUserArray> found) const
{
    auto kept = std::make_unique<model::TCardUserArray>();
    for (int i = 0; found && i < found->Count(); ++i) {
        const model::TCardUser *card = found->GetItems(i);
        const int code = card ? params::CardUserStateCode(*card) : 0;
        if (card && code != 1 && (code & 8) == 0)
            kept->Add(model::CloneOf(*card));
    }
    return kept;
}

// The phone search wins whenever it yields a usable card; the printed number is tried only for
// tenants with that lookup. Filtering comes before taking the first card, so an unusable first
// record does not hide a usable one behind it.
std::unique_ptr<model::TCardUserArray> LostCardModel::Found(const std::string &text) const
{
    auto cards = Usable(m_parts.FindByPhone(text));
    if (cards->Count() > 0 || !m_parts.PrintedNumLookup())
        return cards;
    // a printed number names one card: the first the centre lists of it
    auto byPrinted = Usable(m_parts.FindByPrintedNum(text));
    auto first = std::make_unique<model::TCardUserArray>();
    if (byPrinted->Count() > 0)
        first->Add(model::CloneOf(*byPrinted->GetItems(0)));
    return first;
}

void LostCardModel::Query(const std::string &phone)
{
    const std::string text = TrimmedPhone(phone);
    if (text.empty())
        return;
    core::IPrompt &prompt = *m_parts.Prompt;
    m_queried = text;
    m_querying = true;
    struct Done
    {
        // Clears the querying flag on every way out, including a lookup that throws.
        bool &Querying;
        ~Done() { Querying = false; }
    } done{m_querying};
    auto progress = prompt.progress("正在查询", 100);
    // Replacing the list frees the cards m_shown may point into, so both branches below call
    // ShowCardUser to repoint it before it is read again.
    m_cards = Found(text);
    if (progress)
        progress->close();
    if (m_cards->Count() == 0) {
        m_index = -1;
        ShowCardUser(nullptr);
        prompt.message("无此会员卡记录！");
        return;
    }
    m_index = 0;
    ShowCardUser(m_cards->GetItems(0));
    if (m_cards->Count() > 1)
        prompt.message(core::Format("当前联系电话存在[%d]张会员卡，点击[下一张]可查看下一条记录！", m_cards->Count()));
}

// Reads the shown card afresh by repeating the last query and finding the same card user number,
// whose position may have changed. The old list is given up only once the card is found, so a
// failed or empty lookup leaves the screen as it was.
void LostCardModel::ShowAgain()
{
    if (!m_shown || m_queried.empty())
        return;
    const int num = m_shown->CardUserNum;
    try {
        auto cards = Found(m_queried);
        for (int i = 0; i < cards->Count(); ++i)
            if (cards->GetItems(i)->CardUserNum == num) {
                m_cards = std::move(cards);
                m_index = i;
                ShowCardUser(m_cards->GetItems(i));
                return;
            }
    } catch (const std::exception &e) {
        core::LogError(std::string("重新读取会员卡失败：") + e.what());
    }
}

void LostCardModel::Previous()
{
    if (!m_cards || m_index <= 0) {
        m_parts.Prompt->message("无上一张卡记录！");
        return;
    }
    ShowCardUser(m_cards->GetItems(--m_index));
}

// Stops at the end of the list without wrapping. After an empty query the index is -1 and the
// count 0, so 0 >= 0 leads to the message too.
void LostCardModel::Next()
{
    if (!m_cards || m_index + 1 >= m_cards->Count()) {
        m_parts.Prompt->message("无下一张卡记录！");
        return;
    }
    ShowCardUser(m_cards->GetItems(++m_index));
}

// The dialog starts from the date currently held, at first the card's own deadline; cancelling
// leaves it unchanged.
bool LostCardModel::AskNewDeadline()
{
    const std::optional<core::TDateTime> date = m_parts.Prompt->inputDate(m_newDeadline);
    if (!date)
        return false;
    m_newDeadline = *date;
    return true;
}

// m_shown points into m_cards, so it is valid only while that list is kept. The loss days and the
// new deadline are reset first, so nothing chosen for the previous card carries over.
void LostCardModel::ShowCardUser(const model::TCardUser *card)
{
    m_shown = card;
    m_lossDays = -1;
    m_newDeadline = card ? card->CardUserDeadline : core::TDateTime();
    if (!card) {
        m_printedNum.clear();
        m_typeName.clear();
        m_holderName.clear();
        m_stateName.clear();
        m_balance = m_cardPoint = m_shownPoint = 0;
        return;
    }
    m_printedNum = card->CardUserPrintedNum;
    m_typeName = params::GetCardTypeName(card->CardUserCardType);
    m_balance = CardBalanceOf(*card);
    m_stateName = params::CardUserStateName(*card);
    m_holderName = card->CardUserCustName;
    // The card's own points are kept apart in m_cardPoint, because the member's points may replace
    // the shown figure below.
    m_cardPoint = m_parts.ReadPoint(card->CardUserNum, card->CardUserCardType);
    m_shownPoint = m_cardPoint;
    const auto type = params::FindCardType(card->CardUserCardType);
    m_fee = type ? type->DefaultReplaceMoney : 0;
    if (const auto member = m_parts.ReadMember(card->CardUserNum)) {
        m_holderName = member->Name;
        m_shownPoint = member->Point;
    }
    const auto parameter = params::GetCardParameter();
    // The count is asked last, so the lookup runs only for electronic cards while the free first
    // card is enabled. With a type fee of 10, a count of 0 makes the fee 0, and a count of 1
    // leaves it at 10.
    if (parameter && parameter->FirstDeliverCardNoPay && card->CardUserStorage == "电子卡"
        && m_parts.ReplacementCount(card->CardUserNum) == 0)
        m_fee = 0;
    // For state 7, 7 & 4 is 4 and the days are read; for state 3 the result is 0 and m_lossDays
    // stays -1, shown as not lost.
    if ((params::CardUserStateCode(*card) & 4) != 0)
        m_lossDays = m_parts.LossDays(card->CardUserNum);
}

std::string LostCardModel::ShownPointText() const
{
    if (m_shownPoint <= params::kCardPointUnreadable)
        return cardquerytexts::kNoPoints;
    return core::FormatFloat("#,##0.00", m_shownPoint);
}

std::string LostCardModel::LossDaysText() const
{
    return m_lossDays < 0 ? std::string("未挂失") : std::to_string(m_lossDays);
}

// Conditions shared by reporting and cancelling a loss. It must pass before LossRecord or the
// state checks run, as they use m_shown without testing it.
bool LostCardModel::CommonChecks()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if (!m_shown || !m_parts.CheckLossRight())
        return false;
    if (!params::IsCardUsableInBranch(m_shown->CardUserEnrollShop, m_shown->CardUserCardType)) {
        prompt.message("当前消费卡不允许在本店操作！");
        return false;
    }
    if (!params::IsCardTypeEnabled(m_shown->CardUserCardType)) {
        prompt.message("当前会员卡类型未启用！");
        return false;
    }
    return true;
}

// Leaves CardLossBranchNum unset; ReportLoss fills it in itself, CancelLoss does not.
std::unique_ptr<model::TCardLoss> LostCardModel::LossRecord(const char *operation) const
{
    auto loss = std::make_unique<model::TCardLoss>();
    loss->SystemBookCode = m_shown->SystemBookCode;
    loss->CardUserNum = m_shown->CardUserNum;
    loss->CardLossOperator = m_parts.OperatorName;
    loss->CardLossBranchName = m_parts.BranchName;
    loss->CardLossPrintedNum = m_shown->CardUserPrintedNum;
    loss->CardLossPhysicalNum = m_shown->CardUserPhysicalNum;
    loss->CardLossCustName = m_shown->CardUserCustName;
    loss->CardLossCardType = m_shown->CardUserCardType;
    loss->CardLossOperateName = operation;
    loss->ShiftTableBizday = m_parts.ShiftBizday;
    return loss;
}

bool LostCardModel::ReportLoss()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if (!CommonChecks())
        return false;
    // Compared as a whole code, not by bits, so any extra bit refuses the report: a card already
    // lost has 7, not 3.
    if (params::CardUserStateCode(*m_shown) != kStateIssued) {
        prompt.message(core::Format("此卡为[%s]状态，不能挂失！\r\n", params::CardUserStateName(*m_shown)));
        return false;
    }
    if (!prompt.confirm("确定要挂失该消费卡吗? 挂失后此卡不能消费使用！"))
        return false;
    auto loss = LossRecord("挂失");
    loss->CardLossBranchNum = m_parts.BranchNum;
    try {
        // The centre is told first; if it throws, the till's copy is left untouched and no success
        // is shown. The card object in memory keeps its old state until it is read again.
        m_parts.Loss(*loss);
    } catch (const std::exception &e) {
        prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
        return false;
    }
    KeepLocally(m_parts.LossLocally, *loss);
    prompt.message(core::Format("会员卡[%s]挂失成功！", m_shown->CardUserPrintedNum));
    return true;
}

bool LostCardModel::CancelLoss()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if (!CommonChecks())
        return false;
    if (params::CardUserStateCode(*m_shown) != kStateLost) {
        prompt.message(core::Format("此卡为[%s]状态，不能解挂！\r\n", params::CardUserStateName(*m_shown)));
        return false;
    }
    const auto parameter = params::GetCardParameter();
    if (parameter && parameter->UnLossCardNeedSmsCheck && core::IsPhoneNumber(m_shown->CardUserPhone)) {
        if (!prompt.confirm("会员卡解挂将发生验证码到顾客登记手机，是否继续？"))
            return false;
        // A missing check function counts as a failed check, so the cancellation ends here.
        if (!m_parts.VerifySms || !m_parts.VerifySms(m_shown->CardUserNum, m_shown->CardUserPhone))
            return false;
    }
    if (!prompt.confirm("确定要解挂该消费卡吗?"))
        return false;
    auto loss = LossRecord("解挂");
    try {
        m_parts.Unloss(*loss);
    } catch (const std::exception &e) {
        prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
        return false;
    }
    KeepLocally(m_parts.UnlossLocally, *loss);
    prompt.message(core::Format("会员卡[%s]解挂成功！", m_shown->CardUserPrintedNum));
    return true;
}

} // namespace cards
