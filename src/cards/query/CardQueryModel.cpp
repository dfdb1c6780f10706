/*
 * Shows a member card as labelled texts, pictures and sets of hidden labels, buttons and pages,
 * and runs the actions offered on it. ShowCardQueryForm is the way in: it reads or asks for a card
 * user, or passes an IC card to OpenIcCardQuery, which reads the card and may come back with an
 * electronic one. Either way a CardQueryModel fills itself on construction, and RunCardQuery hands
 * it to the caller's screen. Actions leave their result in m_outcome, which becomes the query's
 * result. CardQueryParts carries the replaceable outside calls; some get a default in Filled(),
 * the others are tested before use.
 */
#include "cards/query/CardQueryModel.h"

#include "cards/input/SmsCodeCheck.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/TextUtils.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/promotions.h"
#include "model/state.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/MemberPoints.h"
#include "params/session/CachedLists.h"
#include "params/session/Guards.h"
#include "services/context/HostContext.h"
#include "params/session/SessionState.h"
#include "platform/cards/CardCodecs.h"
#include "platform/display/CustomerScreen.h"
#include "services/cardusers.h"

#include <algorithm>
#include <exception>

namespace cards {

namespace {

// A value not above 0 counts as no date and gives an empty text.
std::string QueryDate(core::TDateTime value)
{
    return value.Value() > 0 ? core::FormatDateTime("yyyy-mm-dd", value) : std::string();
}

// Groups thousands and keeps two decimals: 1234.5 becomes "1,234.50".
std::string QueryMoney(double value)
{
    return core::FormatFloat("#,##0.00", value);
}

} // namespace

// Works on a copy and fills only the readers and checks that are empty, so a caller's own
// functions win. Entries without a default here, such as FindClient or SetCardUserPassword, stay
// empty and are tested where they are used. The defaults copy the Prompt pointer as it is now, so
// Prompt must be set before this call.
CardQueryParts CardQueryParts::Filled() const
{
    CardQueryParts p = *this;
    if (!p.ReadCardUser)
        p.ReadCardUser = [](int num) { return params::RemoteReadCardUser(num, cardquerytexts::kCaption); };
    if (!p.ReadCardPoint)
        p.ReadCardPoint = [](int num, int type) { return params::ReadCardPoint(num, type); };
    if (!p.LoadCardUser)
        p.LoadCardUser = [](int num, const std::string &printed, const std::string &physical) {
            return localdb::CreateCardUserService(false)->LoadCardUser(num, printed, physical);
        };
    if (!p.CheckOnlineState)
        p.CheckOnlineState = [prompt = p.Prompt] {
            return params::CheckOnlineState(services::Host().RoContext(), *prompt);
        };
    // A session without cached lists gives an empty branch name instead of an error.
    if (!p.BranchName)
        p.BranchName = [](int branch) {
            params::ISessionState &session = params::Session();
            params::TCachedLists *lists = session.CachedLists();
            return lists ? lists->GetBranchName(session.BookCode(), branch) : std::string();
        };
    if (!p.VerifySmsCode)
        p.VerifySmsCode = [prompt = p.Prompt](int cardUserNum, const std::string &phone) {
            SmsCodeCheckParts sms;
            sms.Prompt = prompt;
            return CheckCardSmsCode(cardUserNum, phone, sms);
        };
    // The IC card steps ask through the same prompt unless they were given one of their own.
    if (!p.Ic.Prompt)
        p.Ic.Prompt = p.Prompt;
    return p;
}

// Takes the IC card's data, the card user or both. Without IC data the card user must not be null,
// as FillMagnetic reads it unchecked.
CardQueryModel::CardQueryModel(std::string medium, std::optional<platform::TCardData> icCard,
                               std::unique_ptr<model::TCardUser> card, CardQueryParts parts)
    : m_medium(std::move(medium))
    , m_icCard(std::move(icCard))
    , m_card(std::move(card))
    , m_parts(parts.Filled())
{
    // The number on the IC card goes before that of the card user; 0 when there is neither.
    // Points, coupons, the detail form and the journal are looked up by this key.
    m_detailKey = m_icCard ? m_icCard->CenterData.CardUserNum : (m_card ? m_card->CardUserNum : 0);
    // the reissue and repair buttons show only where their rules say so
    m_hiddenButtons = {Button::Reissue, Button::Repair};
    // Comes after the set of hidden buttons is made, because FillIc may take Repair out of it
    // again.
    Fill();
}

// An unknown label gives an empty text and is not added to the fields.
std::string CardQueryModel::Field(const std::string &label) const
{
    const auto found = m_fields.find(label);
    return found == m_fields.end() ? std::string() : found->second;
}

// The branch reader already answers "<number>|<name>".
std::string CardQueryModel::BranchText(int branchNum) const
{
    return m_parts.BranchName(branchNum);
}

// Fills everything the screen shows, in one pass. An IC card that is not issued gets neither
// points nor a client page, and its balance on the customer screen is 0.
void CardQueryModel::Fill()
{
    const auto parameter = params::GetCardParameter();
    FillWallet();
    if (m_icCard)
        FillIc();
    else
        FillMagnetic();
    const bool issuedIc = m_icCard && m_icCard->IssueData.State == platform::cardstate::Issued;
    if (!m_icCard || issuedIc) {
        const int type = m_icCard ? m_icCard->CenterData.CardType : (m_card ? m_card->CardUserCardType : 0);
        FillPoints(m_detailKey, type);
    }
    if (m_parts.IcCardEnabled)
        Hide("赠送金额");
    // The customer screen gets the balance from the source that is shown: the purse of the IC
    // card, or the balance of the card user, where a missing balance counts as 0. Only the card
    // user has a present amount to pass.
    if (m_parts.CustomerScreen) {
        if (m_icCard)
            m_parts.CustomerScreen->CustomerScreenShowCard(m_icCard->CenterData.PrintedNum, m_icCard->CustData.Phone,
                                                          std::to_string(m_detailKey),
                                                          issuedIc ? m_icCard->PurseData.Balance : 0, 0, 0);
        else if (m_card) {
            const model::TCardBalance *balance = m_card->PeekCardBalance();
            m_parts.CustomerScreen->CustomerScreenShowCard(
                m_card->CardUserPrintedNum, m_card->CardUserPhone, std::to_string(m_card->CardUserNum),
                balance ? balance->CardBalanceMoney : 0, 0, balance ? balance->CardBalancePresentMoney : 0);
        }
    }
    if (!m_icCard || issuedIc)
        FillClient();
    else
        m_hiddenPages.insert(Page::Client);
    // Without a card parameter, or when paying needs no password, there is no password to change
    // and the button is hidden.
    if (!parameter || !parameter->ConsumeNeedPassword)
        m_hiddenButtons.insert(Button::Password);
    // The result is not needed here: when the centre cannot be read the cashier has been told, and
    // the fields filled from the card stay.
    if (m_icCard)
        FillCentralIcState();
    // Collects the money operations still open in the journal for this card. RunCardQuery tells
    // them before the screen runs.
    if (m_detailKey != 0 && m_parts.Ic.Journal)
        m_openOperations = params::OpenMoneyOpsText(params::OpenMoneyOps(*m_parts.Ic.Journal, m_detailKey));
}

// The wallet needs both the parameter and a card user. An IC card can come without one, when its
// card user was not read, and then the button is hidden even if the wallet is enabled.
void CardQueryModel::FillWallet()
{
    const auto parameter = params::GetCardParameter();
    const bool enabled = parameter && parameter->EnableCardChange;
    if (!enabled) {
        Hide("零钱包余额");
        m_hiddenButtons.insert(Button::Wallet);
    }
    if (!m_card) {
        m_hiddenButtons.insert(Button::Wallet);
        return;
    }
    // A card user without a loaded balance shows 0.00.
    const model::TCardBalance *balance = m_card->PeekCardBalance();
    Set("零钱包余额", QueryMoney(balance ? balance->CardChangeMoney : 0));
    // The caption goes against the present state: a card with the wallet enabled gets kWalletOff,
    // one without it kWalletOn.
    m_walletCaption = m_card->CardUserChangeEnabled ? cardquerytexts::kWalletOff : cardquerytexts::kWalletOn;
}

// Fills the fields from the card user alone; also used for electronic cards, which
// ShowCardQueryForm shows the same way.
void CardQueryModel::FillMagnetic()
{
    const model::TCardUser &c = *m_card;
    // Switching starts from an IC card, and SwitchToElectronic returns at once without one.
    m_hiddenButtons.insert(Button::Switch);
    Set("会员编号", std::to_string(c.CardUserNum));
    Set("表面卡号", c.CardUserPrintedNum);
    const model::TState *state = c.PeekCardUserState();
    // The code is a set of bits and 8 is tested before 4. Code 12 therefore shows as 回收 without
    // the lost picture, code 7 (4 + 2 + 1) as 挂失 with it, and code 3 by the name of the state. No
    // state counts as 0.
    const int code = state ? state->Code : 0;
    if (code & 8) {
        Set("卡状态", "回收");
    } else if (code & 4) {
        Set("卡状态", "挂失");
        m_pictures.insert(Picture::Lost);
    } else {
        Set("卡状态", state ? state->Name : std::string());
    }
    if (c.CardUserLocked)
        m_pictures.insert(Picture::Locked);
    Set("卡类型", params::GetCardTypeName(c.CardUserCardType));
    Set("分店", BranchText(c.CardUserEnrollShop));
    Set("登记时间", QueryDate(c.CardUserDate));
    Set("发卡时间", QueryDate(c.CardUserInitTime));
    Set("有效日期", QueryDate(c.CardUserDeadline));
    Set("姓名", c.CardUserCustName);
    Set("电话", c.CardUserPhone);
    // A missing birthday leaves the label unset, whereas the dates above are set to an empty text.
    if (c.CardUserBirth.Value() > 0)
        Set("生日", QueryDate(c.CardUserBirth));
    Set("证件", c.CardUserIdCardType);
    Set("证件号", c.CardUserIdCardNum);
    Set("性别", c.CardUserCustSex);
    Set("累计付款", QueryMoney(c.CardUserTotalCash));
    Set("累计发票", QueryMoney(c.CardUserTotalInvoice));
    Set("刷卡总次数", std::to_string(c.CardUserBalanceCount));
    Set("卡存款次数", std::to_string(c.CardUserDepositCount));
    Set("卡消费次数", std::to_string(c.CardUserConsumeCount));
    Set("卡发票次数", std::to_string(c.CardUserInvoiceCount));
    Set("卡介质", c.CardUserStorage);
    // The balance may not be loaded; the four amounts then show as 0.00.
    const model::TCardBalance *balance = c.PeekCardBalance();
    Set("赠送金额", QueryMoney(balance ? balance->CardBalancePresentMoney : 0));
    Set("累计存款", QueryMoney(balance ? balance->CardBalanceTotalDeposit : 0));
    Set("累计消费", QueryMoney(balance ? balance->CardBalanceTotalConsume : 0));
    Set("当前余额", QueryMoney(balance ? balance->CardBalanceMoney : 0));
}

// Fills the fields from what is stored on the IC card. Number, state and type are shown for any
// card; the issue, customer, total and purse data only for an issued one.
void CardQueryModel::FillIc()
{
    const platform::TCardData &card = *m_icCard;
    Set("会员编号", std::to_string(card.CenterData.CardUserNum));
    Set("表面卡号", card.CenterData.PrintedNum);
    Set("卡状态", platform::CardStateName(card.IssueData.State));
    Set("卡类型", params::GetCardTypeName(card.CenterData.CardType));
    Hide("赠送金额");
    if (card.CenterData.InitTime.Value() > 0)
        Set("登记时间", QueryDate(card.CenterData.InitTime));
    if (card.IssueData.State == platform::cardstate::Issued) {
        Set("分店", BranchText(card.IssueData.BranchNum));
        Set("发卡时间", QueryDate(card.IssueData.IssueTime));
        if (card.IssueData.Deadline.Value() > 0)
            Set("有效日期", QueryDate(card.IssueData.Deadline));
        Set("姓名", card.CustData.CustName);
        Set("电话", card.CustData.Phone);
        if (card.CustData.Birth.Value() > 0)
            Set("生日", QueryDate(card.CustData.Birth));
        Set("证件", card.CustData.IdCardType);
        Set("证件号", card.CustData.IdCardNum);
        Set("性别", card.CustData.IsFemale ? "女" : "男");
        Set("累计付款", QueryMoney(card.TotalData.TotalCash));
        Set("累计发票", QueryMoney(card.TotalData.TotalInvoice));
        Set("刷卡总次数", std::to_string(card.TotalData.BalanceCount));
        Set("卡存款次数", std::to_string(card.TotalData.DepositCount));
        Set("卡消费次数", std::to_string(card.TotalData.ConsumeCount));
        Set("卡发票次数", std::to_string(card.TotalData.InvoiceCount));
        Set("累计存款", QueryMoney(card.PurseData.TotalDeposit));
        Set("累计消费", QueryMoney(card.PurseData.TotalConsume));
        Set("当前余额", QueryMoney(card.PurseData.Balance));
        Set("卡介质", "IC卡");
    } else if (card.IssueData.State == platform::cardstate::Initialised &&
               std::find(m_parts.RepairBooks.begin(), m_parts.RepairBooks.end(), card.CenterData.BookCode) !=
                   m_parts.RepairBooks.end()) {
        // The constructor hid this button. It comes back only for a card that is initialised but
        // not issued and whose book code is listed in RepairBooks.
        m_hiddenButtons.erase(Button::Repair);
    }
}

void CardQueryModel::FillPoints(int cardUserNum, int cardType)
{
    // The start value stands for points that could not be read. Anything not above -9999, from a
    // failed read or from the reader itself, shows kNoPoints, while real negative points such as
    // -50 show as "-50.00".
    double points = -10000;
    try {
        points = m_parts.ReadCardPoint(cardUserNum, cardType);
    } catch (const std::exception &e) {
        core::LogError(e.what());
    }
    Set("当前积分", points > -9999 ? QueryMoney(points) : std::string(cardquerytexts::kNoPoints));
}

// Fills the client page from the reference number of the card user. Without a card user, a
// reference, a reader or a client found, the page is hidden; a failed read is logged and counts as
// not found.
void CardQueryModel::FillClient()
{
    if (!m_card || m_card->CardUserRefNum.empty() || !m_parts.FindClient) {
        m_hiddenPages.insert(Page::Client);
        return;
    }
    // FindClient writes the client's key here, and the order totals below are looked up by it.
    std::string fid;
    std::optional<std::pair<std::string, std::string>> client;
    try {
        client = m_parts.FindClient(m_card->CardUserRefNum, fid);
    } catch (const std::exception &e) {
        core::LogError(e.what());
    }
    if (!client) {
        m_hiddenPages.insert(Page::Client);
        return;
    }
    Set("客户代码", client->first);
    Set("客户姓名", client->second);
    // The order totals are left out in local data mode or without a reader for them; the page
    // itself stays with code and name.
    if (m_parts.LocalDataMode || !m_parts.FindClientOrderSum) {
        Hide("累计消费次数");
        Hide("累计消费金额");
        return;
    }
    // A failure here is only logged. The two totals stay unset and the client page remains
    // visible.
    try {
        const auto [count, amount] = m_parts.FindClientOrderSum(fid);
        Set("累计消费次数", std::to_string(count));
        Set("累计消费金额", QueryMoney(amount));
    } catch (const std::exception &e) {
        core::LogError(e.what());
    }
}

// Compares the IC card with what is known of it elsewhere and adds the lost, replaced and locked
// pictures. A failure of the first lookup is told to the cashier and ends the check with false; a
// failure of the second is only logged.
bool CardQueryModel::FillCentralIcState()
{
    const platform::TCardData &card = *m_icCard;
    const std::string physical = std::to_string(card.SerialNo);
    try {
        const std::unique_ptr<model::TCardUser> known =
            m_parts.LoadCardUser(card.CenterData.CardUserNum, card.CenterData.PrintedNum, physical);
        if (known) {
            // Code 7 has the bit 4 that FillMagnetic shows as 挂失.
            if (params::CardUserStateCode(*known) == 7)
                m_pictures.insert(Picture::Lost);
            // A different physical number means that another card now carries this card user.
            if (known->CardUserPhysicalNum != physical)
                m_pictures.insert(Picture::Replaced);
        }
    } catch (const std::exception &e) {
        m_parts.Prompt->message(core::Format(cardquerytexts::kCentreStateFailed, e.what()));
        return false;
    }
    // The second read is for online use, and is skipped when the card user was already read before
    // the screen was built.
    if (!m_parts.Online || m_card)
        return true;
    try {
        std::unique_ptr<model::TCardUser> user = m_parts.ReadCardUser(card.CenterData.CardUserNum);
        if (user) {
            if (params::CardUserStateCode(*user) == 7)
                m_pictures.insert(Picture::Lost);
            // This read compares the printed number, where the lookup above compared the physical
            // one.
            if (user->CardUserPrintedNum != card.CenterData.PrintedNum)
                m_pictures.insert(Picture::Replaced);
            if (user->CardUserLocked)
                m_pictures.insert(Picture::Locked);
        }
    } catch (const std::exception &e) {
        core::LogError(core::Format(cardquerytexts::kRemoteReadFailed, e.what()));
    }
    return true;
}

bool CardQueryModel::NotBuilt(const std::function<void()> &entry, const char *name)
{
    if (entry)
        return false;
    m_parts.Prompt->message(std::string(name) + "接口尚未实现！");
    return true;
}

// Puts the other number under the same label: the serial number for an IC card, the printed number
// for a card user.
void CardQueryModel::ShowOtherNumber()
{
    if (m_icCard)
        Set("表面卡号", std::to_string(m_icCard->SerialNo));
    else if (m_card)
        Set("表面卡号", m_card->CardUserPrintedNum);
}

// Ok is set only when the password was changed; a refusal leaves the outcome as it was, and the
// screen can go on.
void CardQueryModel::ChangePassword()
{
    if (ChangeQueriedCardPassword(m_icCard.has_value(), m_card.get(), m_parts))
        m_outcome = Outcome::Ok;
}

// Needs a card on the reader and a positive online check before the switch starts. A completed
// switch sets Cancelled; among the actions here only a changed password sets Ok.
void CardQueryModel::SwitchToElectronic()
{
    if (!m_icCard || m_busy)
        return;
    if (!m_parts.CheckOnlineState())
        return;
    if (SwitchQueriedCardToElectronic("", "", m_busy, m_parts))
        m_outcome = Outcome::Cancelled;
}

void CardQueryModel::Reissue()
{
    if (ReissueQueriedCard(m_card.get(), ReissueRules{}, m_busy, m_parts))
        m_outcome = Outcome::Cancelled;
}

// With onReader the password of the IC card is changed and the card user may be null; otherwise
// the card user is needed. An entry that was not supplied is named to the cashier and gives false.
bool ChangeQueriedCardPassword(bool onReader, model::TCardUser *card, const CardQueryParts &parts)
{
    if (!onReader && !card)
        return false;
    if (onReader ? !parts.SetIcCardPassword : !parts.SetCardUserPassword) {
        parts.Prompt->message(std::string(onReader ? "SetIcCardPassword" : "SetCardUserPassword") + "接口尚未实现！");
        return false;
    }
    try {
        return onReader ? parts.SetIcCardPassword() : parts.SetCardUserPassword(*card);
    } catch (const std::exception &e) {
        // the member centre's refusal: the password stays as it was
        parts.Prompt->message(e.what());
        return false;
    }
}

// busy belongs to the caller and is shared by reference, so a call that comes in while a switch is
// running returns false at once.
bool SwitchQueriedCardToElectronic(const std::string &memberKey, const std::string &openId, bool &busy,
                                   const CardQueryParts &parts)
{
    if (busy)
        return false;
    busy = true;
    bool switched = false;
    try {
        switched = SwitchIcCardToElectronicCard(false, memberKey, openId, parts.Ic);
    } catch (const std::exception &e) {
        parts.Prompt->message(e.what());
    }
    // Reached after an exception as well, since it is caught above; a failed switch does not leave
    // the caller busy.
    busy = false;
    return switched;
}

// Replaces an electronic card with a physical one. The checks and questions come first and each
// can end it with false; nothing is reissued before they have passed. The parts must have been
// through Filled(), as CheckOnlineState is called without a test.
bool ReissueQueriedCard(const model::TCardUser *card, const ReissueRules &rules, bool &busy,
                        const CardQueryParts &parts)
{
    core::IPrompt &prompt = *parts.Prompt;
    if (busy)
        return false;
    if (!parts.CheckOnlineState())
        return false;
    if (!card || card->CardUserStorage != "电子卡") {
        prompt.message(cardquerytexts::kNotElectronic);
        return false;
    }
    // The question is asked only when the printed number differs from the phone number; when they
    // are equal the reissue goes on without it.
    if (card->CardUserPrintedNum != card->CardUserPhone && !prompt.confirm(cardquerytexts::kReissueAsk))
        return false;
    if (!params::IsCardTypeEnabled(card->CardUserCardType)) {
        prompt.message(cardquerytexts::kTypeDisabled);
        return false;
    }
    const auto parameter = params::GetCardParameter();
    // -1 stands for an unknown medium, which asks for no SMS code below.
    const int lastMedium = parts.LastMemberInputMedium ? parts.LastMemberInputMedium() : -1;
    // MobileOnly narrows the test from phone numbers in general to mobile numbers.
    const bool phone = rules.MobileOnly ? core::IsMobileNumber(card->CardUserPhone) : core::IsPhoneNumber(card->CardUserPhone);
    // The SMS code is asked for when the last input medium was 1, the parameter demands it and the
    // card has a usable phone number. All three must hold.
    if (lastMedium == 1 && parameter && parameter->ReplaceCardNeedSmsCheck && phone) {
        if (!prompt.confirm(cardquerytexts::kReissueSmsAsk))
            return false;
        try {
            // A missing check counts like a wrong code: there is no reissue.
            if (!parts.VerifySmsCode || !parts.VerifySmsCode(card->CardUserNum, card->CardUserPhone))
                return false;
        } catch (const std::exception &e) {
            prompt.message(e.what());
            return false;
        }
    }
    // The fee comes from the card type or from the common parameter, as the rules say, and stays 0
    // when that source is not found. A fee of 10 leads to ShowReissueCardForm, a fee of 0 to
    // ReissuePhysicalCard.
    double fee = 0;
    if (rules.FeeOfCardType) {
        if (const auto type = params::FindCardType(card->CardUserCardType))
            fee = type->DefaultReplaceMoney;
    } else if (parameter) {
        fee = parameter->DefaultReplaceMoney;
    }
    const bool paid = fee != 0;
    // A reference to one of the two entries, not a copy; it is tested below so that the message
    // can name the missing one.
    const auto &reissue = paid ? parts.ShowReissueCardForm : parts.ReissuePhysicalCard;
    if (!reissue) {
        prompt.message(std::string(paid ? "ShowReissueCardForm" : "ReissuePhysicalCard") + "接口尚未实现！");
        return false;
    }
    // Set only around the reissue itself, so the early returns above need not reset it.
    busy = true;
    bool done = false;
    try {
        done = reissue(*card);
    } catch (const std::exception &e) {
        prompt.message(e.what());
    }
    busy = false;
    return done;
}

// Asks for an upgrade of the card type by the card's number, passed as text. When one was made the
// cashier is told and the outcome becomes Cancelled.
void CardQueryModel::CheckUpgrade()
{
    if (!m_parts.CheckCardTypeUpgrade) {
        m_parts.Prompt->message("CheckCardTypeUpgrade接口尚未实现！");
        return;
    }
    const int num = m_icCard ? m_icCard->CenterData.CardUserNum : (m_card ? m_card->CardUserNum : 0);
    if (m_parts.CheckCardTypeUpgrade(std::to_string(num))) {
        m_parts.Prompt->message(cardquerytexts::kUpgraded);
        m_outcome = Outcome::Cancelled;
    }
}

void CardQueryModel::ShowDetail()
{
    if (!m_parts.ShowCardUserDetailForm) {
        m_parts.Prompt->message("ShowCardUserDetailForm接口尚未实现！");
        return;
    }
    m_parts.ShowCardUserDetailForm(m_detailKey);
}

// Reads the coupons the first time the page is opened; later openings keep the rows already there.
void CardQueryModel::OpenCouponPage()
{
    if (!m_couponsShown)
        ShowCoupons();
}

void CardQueryModel::ShowCoupons()
{
    // Set before the read, so a failed read is not repeated each time the page is opened. Calling
    // ShowCoupons directly still reads again.
    m_couponsShown = true;
    // Row 0 holds the captions. The coupon rows and the blank row below must have the same six
    // cells.
    m_couponRows = {{"", "券号", "面值", "本店", "有效期", "生效日期"}};
    std::unique_ptr<model::TTicketSendDetailArray> coupons;
    try {
        if (m_parts.FindCoupons)
            coupons = m_parts.FindCoupons(m_detailKey);
    } catch (const std::exception &e) {
        core::LogError(std::string(cardquerytexts::kCouponsFailedLog) + e.what());
        m_parts.Prompt->systemBox("提示", core::Format(cardquerytexts::kCouponsFailed, e.what()),
                                  core::SystemIcon::Information);
    }
    // Without a reader, or after a failed read, coupons is null and the loop does not run. Missing
    // items are skipped.
    for (int i = 0; coupons && i < coupons->Count(); ++i) {
        const model::TTicketSendDetail *coupon = coupons->GetItems(i);
        if (!coupon)
            continue;
        // Without a branch test each coupon counts as valid for this branch.
        const bool here = !m_parts.IsForThisBranch || m_parts.IsForThisBranch(*coupon);
        m_couponRows.push_back({"", coupon->TicketSendDetailPrintNum, QueryMoney(coupon->TicketSendDetailValue),
                                here ? cardquerytexts::kThisBranch : cardquerytexts::kOtherBranch,
                                QueryDate(coupon->TicketSendDetailValidDate),
                                QueryDate(coupon->TicketSendDetailValidStart)});
    }
    // With no coupon listed, a blank row follows the captions, so the list has at least two rows.
    if (m_couponRows.size() < 2)
        m_couponRows.push_back(std::vector<std::string>(6));
}

// Writes the IC card anew from the card user the centre has under its printed number. Both checks
// come before the reader is opened, so a refusal leaves the card untouched.
void CardQueryModel::Repair()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if (!m_icCard)
        return;
    try {
        const std::unique_ptr<model::TCardUser> user =
            params::FindCardUserByPrintedNum(m_icCard->CenterData.PrintedNum, "");
        if (!user) {
            prompt.message(cardquerytexts::kNoCentreCard);
            return;
        }
        // Only code 3 is accepted; a lost card with code 7 is refused.
        if (params::CardUserStateCode(*user) != 3) {
            prompt.message(cardquerytexts::kCentreNotEnabled);
            return;
        }
        const std::unique_ptr<platform::ISmartCardService> reader = m_parts.Ic.CardService();
        platform::TIssueData issue;
        issue.IssueTime = user->CardUserInitTime;
        issue.BranchNum = user->CardUserEnrollShop;
        // The stored medium decides the new state: "IC卡" makes the card issued, anything else an
        // electronic card.
        issue.State = user->CardUserStorage == "IC卡" ? platform::cardstate::Issued : platform::cardstate::ECard;
        issue.Deadline = user->CardUserDeadline;
        reader->WriteIssueData(issue);
        // Starts from the data read off the card and changes only the number, so the other centre
        // data is written back as it was. The customer data below is handled the same way, with
        // birthday and phone replaced.
        platform::TCenterData centre = m_icCard->CenterData;
        centre.CardUserNum = user->CardUserNum;
        reader->WriteCenterData(centre);
        platform::TCustData cust = m_icCard->CustData;
        cust.Birth = user->CardUserBirth;
        cust.Phone = user->CardUserPhone;
        reader->WriteCustData(cust);
    } catch (const std::exception &e) {
        prompt.message(e.what());
        return;
    }
    // Reached only when the three writes went through; an exception shows its own text and returns
    // earlier.
    prompt.message(cardquerytexts::kRepaired);
    m_outcome = Outcome::Cancelled;
}

namespace {

// Runs the caller's screen on a finished model. Any outcome other than Ok is reported as
// Cancelled.
CardQueryResult RunCardQuery(CardQueryModel &screen, const CardQueryParts &parts,
                             const std::function<void(CardQueryModel &)> &run)
{
    // what is still open on this card is told before the card is worked on again
    if (!screen.OpenOperations().empty() && parts.Prompt)
        parts.Prompt->longMessage(screen.OpenOperations());
    run(screen);
    return screen.State() == CardQueryModel::Outcome::Ok ? CardQueryResult::Ok : CardQueryResult::Cancelled;
}

// Reads the card on the reader and decides how to show it: an electronic card, or one switched to
// electronic here, goes back through ShowCardQueryForm, and the others are shown from their own
// data. The parts may not be filled yet, so optional entries are tested here.
CardQueryResult OpenIcCardQuery(const CardQueryParts &parts, const std::function<void(CardQueryModel &)> &run)
{
    core::IPrompt &prompt = *parts.Prompt;
    platform::TCardData card;
    try {
        // Thrown into the handler below, so a missing reader gives the same message as a failed
        // read.
        if (!parts.Ic.CardService)
            throw std::runtime_error("no card reader");
        card = parts.Ic.CardService()->ReadCardData(false);
    } catch (const std::exception &) {
        prompt.message(cardquerytexts::kIcReadFailed);
        return CardQueryResult::NotShown;
    }
    std::string printed;
    if (card.IssueData.State == platform::cardstate::ECard) {
        // an electronic card keeps no data of its own: its card user is shown instead
        if (!GetCardPrintedNum(card.CenterData, printed, parts.Ic))
            return CardQueryResult::NotShown;
        // ShowCardQueryForm turns on the reissue in place for media 1 and 2; -1 keeps an earlier
        // input from doing that for this card.
        if (parts.SetLastMemberInputMedium)
            parts.SetLastMemberInputMedium(-1);
        // The medium passed on is "电子卡", which is shown like a magnetic card, so the call does not
        // come back here.
        return ShowCardQueryForm(printed, printed, card.CenterData.CardUserNum, "电子卡", parts, run);
    }
    std::unique_ptr<model::TCardUser> user;
    const auto parameter = params::GetCardParameter();
    // The card user is read only when the wallet is in use. A failure is logged and the screen
    // opens without it, with the wallet button hidden.
    if (parameter && parameter->EnableCardChange)
        try {
            user = parts.ReadCardUser ? parts.ReadCardUser(card.CenterData.CardUserNum)
                                      : params::RemoteReadCardUser(card.CenterData.CardUserNum, cardquerytexts::kCaption);
        } catch (const std::exception &e) {
            core::LogError(e.what());
        }
    // An issued card is first offered for the switch. When that succeeds its own data no longer
    // counts, and the card user is shown instead.
    if (parts.EnableIcOnline && card.IssueData.State == platform::cardstate::Issued &&
        SwitchIcCardToElectronicCard(true, "", "", parts.Ic))
        return ShowCardQueryForm(card.CenterData.PrintedNum, card.CenterData.PrintedNum,
                                 card.CenterData.CardUserNum, "电子卡", parts, run);
    // A card without a printed number gets one from GetCardPrintedNum; it is kept in the copy in
    // memory, which the screen and the lookup at the centre then use.
    if (card.CenterData.PrintedNum.empty()) {
        if (!GetCardPrintedNum(card.CenterData, printed, parts.Ic))
            return CardQueryResult::NotShown;
        card.CenterData.PrintedNum = printed;
    }
    CardQueryModel screen("IC卡", card, std::move(user), parts);
    return RunCardQuery(screen, parts, run);
}

} // namespace

// Opens the query by card number, or asks for a card when cardUserNum is not above 0. NotShown
// means that no screen ran; the second parameter is not used.
CardQueryResult ShowCardQueryForm(const std::string &cardNum, const std::string &, int cardUserNum,
                                  const std::string &medium, const CardQueryParts &parts,
                                  const std::function<void(CardQueryModel &)> &run)
{
    core::IPrompt &prompt = *parts.Prompt;
    // An electronic card has no screen of its own and is shown like a magnetic one.
    const std::string screenMedium = medium == "电子卡" ? "磁条卡" : medium;
    if (screenMedium == "IC卡")
        return OpenIcCardQuery(parts, run);
    std::unique_ptr<model::TCardUser> card;
    if (cardUserNum > 0) {
        try {
            card = parts.ReadCardUser ? parts.ReadCardUser(cardUserNum)
                                      : params::RemoteReadCardUser(cardUserNum, cardquerytexts::kCaption);
        } catch (const std::exception &e) {
            prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
            return CardQueryResult::NotShown;
        }
        std::string reason;
        // The card user found by number must also match the printed number. An empty reason adds
        // no message.
        if (card && !params::CheckCardPrintedNum(card.get(), cardNum, reason, prompt)) {
            if (!reason.empty())
                prompt.message(reason);
            return CardQueryResult::NotShown;
        }
    } else if (!parts.InputCardUser || !parts.InputCardUser(card, cardquerytexts::kOperation)) {
        return CardQueryResult::NotShown;
    }
    // The read can succeed and still find no card user.
    if (!card) {
        prompt.message(core::Format(cardquerytexts::kNoCard, cardNum));
        return CardQueryResult::NotShown;
    }
    // Where IC cards are in use, a member whose medium is not electronic has to be queried with
    // the card itself.
    if (parts.IcCardEnabled && card->CardUserStorage != "电子卡") {
        prompt.message(cardquerytexts::kMustUseCard);
        return CardQueryResult::NotShown;
    }
    const int lastMedium = parts.LastMemberInputMedium ? parts.LastMemberInputMedium() : -1;
    // Worked out before the card is moved into the model, after which this pointer is null. Medium
    // 1 or 2 together with an electronic card offers the reissue on the screen.
    const bool reissueInPlace = (lastMedium == 1 || lastMedium == 2) && card->CardUserStorage == "电子卡";
    CardQueryModel screen(screenMedium, std::nullopt, std::move(card), parts);
    if (reissueInPlace)
        screen.ShowReissueInPlace();
    return RunCardQuery(screen, parts, run);
}

} // namespace cards
