/*
 * Builds the fields, captions and buttons of the card query screen, carries out its button
 * actions, and decides which card the screen opens for. ShowCustomerQueryForm fills in default
 * functions and loops over an opener, which reads the card by number or from the reader, looks up
 * its member, constructs the model and passes it to the caller's run function. The model's
 * constructor does all the filling, in an order where later steps override what earlier ones
 * showed or hid. Button actions then work on the held card and member and may set an outcome,
 * which the opener translates into the result.
 */
#include "cards/query/CustomerQueryModel.h"

#include "core/DisplayDate.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/SecretMask.h"
#include "core/TextUtils.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/CrmMemberParam.h"
#include "params/members/MemberReads.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "platform/cards/CardCodecs.h"
#include "platform/display/CustomerScreen.h"

#include <exception>

namespace cards {

namespace {

namespace querytexts = customerquerytexts;

// These texts are compared as well as displayed: the requested medium and the card's
// CardUserStorage are matched against them, so changing one changes which path a card takes.
constexpr const char *kMagnetic = "磁条卡";
constexpr const char *kElectronic = "电子卡";
constexpr const char *kIc = "IC卡";

std::string MemberDate(core::TDateTime value)
{
    return core::DisplayDateTime("yyyy-mm-dd", value);
}

std::string MemberMoney(double value)
{
    return core::FormatFloat("#,##0.00", value);
}

std::string Trimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

} // namespace

// Works on a copy and sets only functions that are still empty. It runs twice on the normal path,
// in ShowCustomerQueryForm and again in the model's constructor; the second pass keeps what the
// first one set.
CustomerQueryParts CustomerQueryParts::Filled() const
{
    CustomerQueryParts p = *this;
    // Has to come before the wallet default below, which captures p.Card.Prompt from the filled
    // card parts.
    p.Card = Card.Filled();
    if (!p.ReadMemberByCardUserNum)
        p.ReadMemberByCardUserNum = [](int num) { return params::ReadMemberByCardUserNum(num, querytexts::kCaption); };
    if (!p.ReadMemberByPhone)
        p.ReadMemberByPhone = [](const std::string &phone) { return params::ReadMemberByPhone(phone); };
    if (!p.CheckPrivilege)
        p.CheckPrivilege = [](const std::string &resource, const std::string &action) {
            // Receives the authoriser from the check and is then dropped; the caller learns only
            // whether the action is allowed.
            std::string authoriser;
            return params::CheckPrivilege(resource, authoriser, action);
        };
    if (!p.CoinWalletAllowed)
        p.CoinWalletAllowed = [prompt = p.Card.Prompt] {
            // Missing CRM parameters count as not allowed. The prompt is captured as a pointer, so
            // it has to outlive these parts.
            const auto crm = params::GetCrmMemberParam(*prompt);
            return crm && crm->EnableCoinWallet;
        };
    if (!p.SetCoinWallet)
        p.SetCoinWallet = [](const std::string &customerId, bool enable) {
            params::RemoteSetCustomerEnableCoinWallet(customerId, enable);
        };
    return p;
}

// The names in these three lists are the keys under which values, captions and visibility are
// stored, so a renamed field has to change in the Fill methods and in m_captions as well.
const std::vector<const char *> &CustomerQueryModel::CardFields()
{
    static const std::vector<const char *> fields = {"flPrintNum", "flCardType", "flStorge",
                                                     "flCardDate", "flEntrolShop", "flCardState"};
    return fields;
}

const std::vector<const char *> &CustomerQueryModel::MemberFields()
{
    static const std::vector<const char *> fields = {"flCustomerId", "flCustomerName", "flCustomerLevel",
                                                     "flBirth",      "flSex",          "flPhone",
                                                     "flDeadDate",   "flPoint",        "flCreate",
                                                     "flChangeMoney"};
    return fields;
}

// flCardChange here and flChangeMoney among the member fields carry the same caption. FillWallet
// shows at most one of them, depending on whether the wallet belongs to the card or to the member.
const std::vector<const char *> &CustomerQueryModel::WalletFields()
{
    static const std::vector<const char *> fields = {"flBalance",      "flTotalDeposit", "flTotalConsume",
                                                     "flCardChange",   "flConsumeCount", "flTotalInvoice",
                                                     "flDepositCount", "flCardUserTotalPayment",
                                                     "flInvoiceCount"};
    return fields;
}

CustomerQueryModel::CustomerQueryModel(std::string medium, std::optional<platform::TCardData> icCard,
                                       std::unique_ptr<model::TCardUser> card,
                                       std::unique_ptr<model::TCustomerDTO> member, bool reissueOffered,
                                       CustomerQueryParts parts)
    : m_medium(std::move(medium))
    , m_icCard(std::move(icCard))
    , m_card(std::move(card))
    , m_member(std::move(member))
    , m_parts(parts.Filled())
{
    // These are starting captions: FillMagnetic replaces the one of flInvoiceCount.
    m_captions = {{"flPrintNum", "表面卡号"},     {"flCardType", "卡类型"},         {"flStorge", "卡介质"},
                  {"flCardDate", "发卡时间"},     {"flEntrolShop", "发卡门店"},     {"flCardState", "卡状态"},
                  {"flCustomerId", "会员编号"},   {"flCustomerName", "名称"},       {"flCustomerLevel", "会员等级"},
                  {"flBirth", "生日"},            {"flSex", "性别"},                {"flPhone", "手机号码"},
                  {"flDeadDate", "有效期至"},     {"flPoint", "当前积分"},          {"flCreate", "创建日期"},
                  {"flChangeMoney", "零钱包余额"}, {"flBalance", "当前余额"},        {"flTotalDeposit", "累计存款"},
                  {"flTotalConsume", "累计消费"}, {"flCardChange", "零钱包余额"},   {"flConsumeCount", "卡消费次数"},
                  {"flTotalInvoice", "累计发票"}, {"flDepositCount", "卡存款次数"}, {"flCardUserTotalPayment", "累计付款"},
                  {"flInvoiceCount", "卡发票次数"}};
    // the total payment stays hidden; the password and reissue buttons show where their rules say
    Hide("flCardUserTotalPayment");
    // Password is shown again only by Fill, when the card parameters demand a password for
    // consumption. Reissue depends on the flag from the opener, and Fill hides it again for a
    // member without a card.
    m_hiddenButtons = {Button::Password, Button::Reissue};
    if (reissueOffered)
        m_hiddenButtons.erase(Button::Reissue);
    if (!m_parts.Card.ShowCardUserDetailForm)
        m_hiddenButtons.insert(Button::Detail);
    // Runs last because it changes the captions and the hidden buttons set up above.
    Fill();
}

// The number on the card in the reader wins, so it is available even when reading the card user
// failed and m_card is null. With neither source the result is 0.
int CustomerQueryModel::CardUserNum() const
{
    if (m_icCard)
        return m_icCard->CenterData.CardUserNum;
    return m_card ? m_card->CardUserNum : 0;
}

std::string CustomerQueryModel::Field(const std::string &name) const
{
    // Looks up with find because the method is const, and an unset field has to read as empty
    // without being added to the map.
    const auto found = m_fields.find(name);
    return found == m_fields.end() ? std::string() : found->second;
}

std::string CustomerQueryModel::Caption(const std::string &name) const
{
    const auto found = m_captions.find(name);
    return found == m_captions.end() ? std::string() : found->second;
}

std::vector<CustomerQueryModel::Button> CustomerQueryModel::ButtonRow() const
{
    std::vector<Button> row;
    // The order on screen comes from this list, not from the set of hidden buttons. With Password,
    // Switch and Reissue hidden, the row is Detail, Wallet.
    for (Button button : {Button::Password, Button::Switch, Button::Reissue, Button::Detail, Button::Wallet})
        if (ButtonVisible(button))
            row.push_back(button);
    return row;
}

void CustomerQueryModel::Log(const std::string &line, bool error) const
{
    if (error)
        params::Session().Log().LogError(line);
    else
        params::Session().Log().LogInfo(line);
}

// Hides first, then fills the member block, then the card block, then the wallet. The order
// matters because each step may show or hide again what an earlier one decided.
void CustomerQueryModel::Fill()
{
    const auto parameter = params::GetCardParameter();
    // Missing parameters count as a disabled wallet. This is only the starting point, as
    // FillWallet runs later and can show the field and the button again.
    if (!parameter || !parameter->EnableCardChange) {
        Hide("flCardChange");
        m_hiddenButtons.insert(Button::Wallet);
    }
    Hide("flChangeMoney");
    if (m_member)
        FillMember();
    // A card from the reader takes precedence: m_card may be set as well, but the card block is
    // then filled from the reader's data.
    if (m_icCard) {
        FillIc();
    } else if (m_card && m_card->CardUserNum != 0) {
        // Switching to an electronic card needs the physical card on the reader, which is absent
        // on this path.
        m_hiddenButtons.insert(Button::Switch);
        FillMagnetic();
    } else {
        // a member without a card: only the member block
        for (Button button : {Button::Detail, Button::Password, Button::Reissue, Button::Switch, Button::Wallet})
            m_hiddenButtons.insert(button);
        Hide("flCardChange");
        // Leaving here skips FillWallet, which could bring the wallet button back for the member,
        // and also the customer screen.
        return;
    }
    FillWallet();
    if (parameter && parameter->ConsumeNeedPassword)
        m_hiddenButtons.erase(Button::Password);
    // Comes after the filling because it sends the printed number as it stands in the fields.
    ShowOnCustomerScreen();
}

void CustomerQueryModel::FillMember()
{
    const model::TCustomerDTO &m = *m_member;
    Set("flCustomerId", std::to_string(m.CustomerId));
    Set("flCustomerName", m.Name);
    // Stays in place both when the level is not found and when the look-up throws, so a failed
    // level read does not keep the screen from opening.
    std::string level = querytexts::kUnknown;
    try {
        if (const auto found = params::FindCustomerLevel(std::to_string(m.Level)))
            level = found->CustomerLevelName;
    } catch (const std::exception &e) {
        Log(std::string("读取会员等级失败：") + e.what(), true);
    }
    Set("flCustomerLevel", level);
    Set("flSex", m.Sex == "MALE" ? "男" : m.Sex == "FEMALE" ? "女" : querytexts::kUnknown);
    // A zero date means no birthday is known; the field is then left unset and reads as empty.
    if (m.Birth.Value() != 0) {
        // the member centre keeps a birth date two hours before the day it means
        core::TDateTime birth = m.Birth;
        // Date values count in days, so 2.0 / 24 is two hours: a stored 4 May 22:00 becomes 5 May
        // 00:00 and shows as 5 May.
        birth += 2.0 / 24;
        Set("flBirth", MemberDate(birth));
    }
    Set("flPhone", m.Phone);
    Set("flCreate", MemberDate(m.CreateTime));
    // A zero deadline stands for a level that does not expire, so it gets the permanent text
    // instead of a date.
    Set("flDeadDate", m.LevelDeadline.Value() == 0 ? std::string(querytexts::kPermanent) : MemberDate(m.LevelDeadline));
    Set("flPoint", MemberMoney(m.Point));
}

// Fills the card block from the card user record. Its state and balance may both be missing: the
// state then reads as code 0 with a blank name, and the amounts as zero.
void CustomerQueryModel::FillMagnetic()
{
    const model::TCardUser &c = *m_card;
    Set("flPrintNum", Trimmed(c.CardUserPrintedNum));
    Set("flCardType", params::GetCardTypeName(c.CardUserCardType));
    Set("flStorge", c.CardUserStorage);
    Set("flCardDate", c.CardUserDate.Value() != 0 ? MemberDate(c.CardUserDate) : std::string());
    Set("flEntrolShop", m_parts.Card.BranchName(c.CardUserEnrollShop));
    const model::TState *state = c.PeekCardUserState();
    const int code = state ? state->Code : 0;
    // Bits are tested in order of precedence, and the state's own name is used only when neither
    // is set. Code 12 has both bits 8 and 4 and shows as 回收, code 4 shows as 挂失, code 1 shows its
    // name.
    Set("flCardState", (code & 8) ? std::string("回收") : (code & 4) ? std::string("挂失")
                                                                    : (state ? state->Name : std::string()));
    const model::TCardBalance *balance = c.PeekCardBalance();
    Set("flBalance", MemberMoney(balance ? balance->CardBalanceMoney : 0));
    Set("flTotalDeposit", MemberMoney(balance ? balance->CardBalanceTotalDeposit : 0));
    Set("flTotalConsume", MemberMoney(balance ? balance->CardBalanceTotalConsume : 0));
    Set("flCardUserTotalPayment", MemberMoney(c.CardUserTotalCash));
    Set("flDepositCount", std::to_string(c.CardUserDepositCount));
    Set("flConsumeCount", std::to_string(c.CardUserConsumeCount));
    Set("flTotalInvoice", MemberMoney(c.CardUserTotalInvoice));
    // The invoice count slot is reused here for the present amount, so caption and value have to
    // change together. FillIc keeps the original caption and puts a count there.
    m_captions["flInvoiceCount"] = "赠送金额";
    Set("flInvoiceCount", MemberMoney(balance ? balance->CardBalancePresentMoney : 0));
}

// Fills the card block from what was read off the card itself. The member and the card user record
// serve only to detect a replaced card and to decide on the electronic marking.
void CustomerQueryModel::FillIc()
{
    const platform::TCardData &card = *m_icCard;
    Set("flPrintNum", Trimmed(card.CenterData.PrintedNum));
    Set("flCardType", params::GetCardTypeName(card.CenterData.CardType));
    Set("flStorge", kIc);
    if (card.IssueData.IssueTime.Value() != 0)
        Set("flCardDate", MemberDate(card.IssueData.IssueTime));
    Set("flEntrolShop", m_parts.Card.BranchName(card.IssueData.BranchNum));
    Set("flCardState", platform::CardStateName(card.IssueData.State));
    Set("flBalance", MemberMoney(card.PurseData.Balance));
    Set("flTotalDeposit", MemberMoney(card.PurseData.TotalDeposit));
    Set("flTotalConsume", MemberMoney(card.PurseData.TotalConsume));
    Set("flCardUserTotalPayment", MemberMoney(card.TotalData.TotalCash));
    Set("flDepositCount", std::to_string(card.TotalData.DepositCount));
    Set("flConsumeCount", std::to_string(card.TotalData.ConsumeCount));
    Set("flTotalInvoice", MemberMoney(card.TotalData.TotalInvoice));
    Set("flInvoiceCount", std::to_string(card.TotalData.InvoiceCount));
    const model::TCardUser *own = m_member ? m_member->PeekCardUser() : nullptr;
    const std::string serial = std::to_string(card.SerialNo);
    // The member's record names the physical card it belongs to. A different serial on the reader,
    // say 1001 recorded and 2002 read, marks this card as replaced; an empty record proves nothing
    // and is ignored.
    if (own && !own->CardUserPhysicalNum.empty() && own->CardUserPhysicalNum != serial) {
        m_replaced = true;
        Log(core::Format(querytexts::kReplacedLog, card.CenterData.CardUserNum,
                         core::MaskPaymentCode(card.CenterData.PrintedNum),
                         core::MaskPaymentCode(own->CardUserPhysicalNum), core::MaskPaymentCode(serial)));
    }
    // Marking needs the card user record to say electronic while the card itself is still in the
    // issued state. If that record could not be read, m_card is null and nothing is marked.
    if (m_parts.AutoMarkElectronic && m_card && m_card->CardUserStorage == kElectronic &&
        card.IssueData.State == platform::cardstate::Issued)
        MarkElectronic();
}

void CustomerQueryModel::MarkElectronic()
{
    // the card user is electronic already: the physical card on the reader becomes its carrier
    Log(querytexts::kMarkStart);
    Set("flPrintNum", "");
    try {
        // Thrown inside the try so that a missing reader ends in the same log entry as a failed
        // switch. Nothing derived from std::exception leaves this method, which matters because it
        // runs within the constructor.
        if (!m_parts.Card.Ic.CardService)
            throw std::runtime_error("读卡器未配置");
        m_parts.Card.Ic.CardService()->SwitchToECard(*m_icCard);
        Log(querytexts::kMarkDone);
    } catch (const std::exception &e) {
        Log(std::string(querytexts::kMarkFailed) + e.what(), true);
    }
}

// The wallet belongs either to the card or to the member. The first block prepares the card's
// wallet; when wallets have moved to the member, the second part replaces its field, button state
// and caption.
void CustomerQueryModel::FillWallet()
{
    if (m_card && m_card->CardUserNum != 0) {
        const model::TCardBalance *balance = m_card->PeekCardBalance();
        Set("flCardChange", MemberMoney(balance ? balance->CardChangeMoney : 0));
        if (m_card->CardUserChangeEnabled) {
            // The caption names what the button will do, not the present state: an enabled wallet
            // offers to be switched off.
            m_walletCaption = cardquerytexts::kWalletOff;
            Show("flCardChange");
            m_hiddenButtons.erase(Button::Wallet);
        } else {
            m_walletCaption = cardquerytexts::kWalletOn;
        }
    } else {
        Hide("flCardChange");
        m_hiddenButtons.insert(Button::Wallet);
    }
    m_walletOfMember = params::IsCardChangeMigrateToCustomer();
    // ToggleWallet tests the same flag, so a wallet kept on the card cannot be switched from this
    // screen even if the button were shown.
    if (!m_walletOfMember) {
        // the card's own wallet is switched elsewhere: this screen only shows it
        m_hiddenButtons.insert(Button::Wallet);
        return;
    }
    if (m_member) {
        Set("flChangeMoney", MemberMoney(m_member->CoinWalletBalance));
        Show("flChangeMoney");
        Hide("flCardChange");
        m_hiddenButtons.erase(Button::Wallet);
        m_walletCaption = m_member->CustomerEnableCoinWallet ? cardquerytexts::kWalletOff : cardquerytexts::kWalletOn;
    } else {
        // The wallet sits with the member but no member is known, so neither balance applies and
        // there is nothing to switch.
        Hide("flChangeMoney");
        Hide("flCardChange");
        m_hiddenButtons.insert(Button::Wallet);
    }
    // Has to stay last: it withdraws the button that the member branch has just shown. The balance
    // stays visible, as only the switching depends on this permission.
    if (!m_parts.CoinWalletAllowed())
        m_hiddenButtons.insert(Button::Wallet);
}

void CustomerQueryModel::ShowOnCustomerScreen()
{
    platform::display::ICustomerScreenOperations *screen = m_parts.Card.CustomerScreen;
    if (!screen)
        return;
    double balance = 0;
    double present = 0;
    if (m_icCard) {
        // A card from the reader supplies only its purse balance, so the present amount sent for
        // it stays 0.
        balance = m_icCard->PurseData.Balance;
    } else if (const model::TCardBalance *own = m_card ? m_card->PeekCardBalance() : nullptr) {
        balance = own->CardBalanceMoney;
        present = own->CardBalancePresentMoney;
    }
    // Without a member the phone goes out empty and the points as 0; the card user number follows
    // the same precedence as CardUserNum.
    screen->CustomerScreenShowCard(Field("flPrintNum"), m_member ? m_member->Phone : std::string(),
                                   std::to_string(CardUserNum()), balance, m_member ? m_member->Point : 0, present);
}

void CustomerQueryModel::ChangePassword()
{
    // The right is checked before any password input starts; a refusal leaves the outcome
    // unchanged.
    if (!m_parts.CheckPrivilege(querytexts::kPasswordRight, "查询"))
        return;
    // Only a completed change sets Ok, which Run passes on to the caller as
    // CustomerQueryResult::Ok. The first argument tells the helper whether the screen was opened
    // for an IC card.
    if (ChangeQueriedCardPassword(m_medium == kIc, m_card.get(), m_parts.Card))
        m_outcome = Outcome::Ok;
}

// The checks run from local to remote: a card from the reader, then the online state, then a
// member to attach the card to. Only the missing member is reported by this method itself.
void CustomerQueryModel::SwitchToElectronic()
{
    if (!m_icCard)
        return;
    if (!m_parts.Card.CheckOnlineState())
        return;
    if (!m_member) {
        m_parts.Card.Prompt->message(querytexts::kNeedsMember);
        return;
    }
    if (SwitchQueriedCardToElectronic(std::to_string(m_member->CustomerId), m_member->Openid, m_busy, m_parts.Card))
        m_outcome = Outcome::Cancelled;
}

// Takes the fee from the card type and restricts the reissue to mobile through the rules. As with
// the switch, success ends in Cancelled and not in Ok.
void CustomerQueryModel::Reissue()
{
    ReissueRules rules;
    rules.FeeOfCardType = true;
    rules.MobileOnly = true;
    if (ReissueQueriedCard(m_card.get(), rules, m_busy, m_parts.Card))
        m_outcome = Outcome::Cancelled;
}

void CustomerQueryModel::ShowDetail()
{
    if (!m_parts.Card.ShowCardUserDetailForm) {
        m_parts.Card.Prompt->message("ShowCardUserDetailForm接口尚未实现！");
        return;
    }
    try {
        // Passes on the number from CardUserNum, so a card on the reader opens its details even
        // without a card user record. A failure becomes a message and the query screen stays
        // usable.
        m_parts.Card.ShowCardUserDetailForm(CardUserNum());
    } catch (const std::exception &e) {
        m_parts.Card.Prompt->message(e.what());
    }
}

void CustomerQueryModel::ToggleWallet()
{
    // Applies only to a wallet held by a member with a positive id, since the remote call
    // identifies the wallet by that id alone.
    if (!m_walletOfMember || !m_member || m_member->CustomerId <= 0)
        return;
    // Derived from the flag held in memory, which is why that flag must change only after the
    // remote call has succeeded.
    const bool enable = !m_member->CustomerEnableCoinWallet;
    try {
        m_parts.SetCoinWallet(std::to_string(m_member->CustomerId), enable);
    } catch (const std::exception &e) {
        // the member centre kept the wallet as it was: so does the screen
        m_parts.Card.Prompt->message(e.what());
        return;
    }
    m_member->CustomerEnableCoinWallet = enable;
    m_walletCaption = enable ? cardquerytexts::kWalletOff : cardquerytexts::kWalletOn;
    m_parts.Card.Prompt->message(enable ? querytexts::kWalletOpened : querytexts::kWalletClosed);
}

// --- opening -------------------------------------------------------------------------------

namespace {

//! The card to open the screen for instead of the one asked for.
struct QueryReopening
{
    // Filled by OpenIc and read by the loop in ShowCustomerQueryForm, which uses both values as
    // the arguments of its next turn.
    std::string PrintedNum;
    int CardUserNum = 0;
};

// Opens the screen for one request. It keeps references to the parts and the run function, so both
// have to outlive it, and it expects parts that already went through Filled, because it calls
// several of the functions without testing them.
class CustomerQueryOpener
{
public:
    CustomerQueryOpener(const CustomerQueryParts &parts, const std::function<void(CustomerQueryModel &)> &run)
        : p(parts)
        , prompt(*parts.Card.Prompt)
        , m_run(run)
    {}

    //! The result, or nothing with `next` set to the electronic card to open instead.
    std::optional<CustomerQueryResult> Open(const std::string &printedNum, int cardUserNum, const std::string &medium,
                                            QueryReopening &next);

private:
    std::optional<CustomerQueryResult> OpenByNumber(const std::string &printedNum, int cardUserNum);
    std::optional<CustomerQueryResult> OpenIc(QueryReopening &next);
    // The screen lives on the stack of the opening method, so the run function must not keep a
    // reference to it after returning. Every outcome other than Ok counts as cancelled.
    CustomerQueryResult Run(CustomerQueryModel &screen)
    {
        m_run(screen);
        return screen.State() == CustomerQueryModel::Outcome::Ok ? CustomerQueryResult::Ok
                                                                 : CustomerQueryResult::Cancelled;
    }
    //! The member of a card user; a failed read is logged and the card shown without it.
    std::unique_ptr<model::TCustomerDTO> MemberOf(int cardUserNum)
    {
        try {
            return p.ReadMemberByCardUserNum(cardUserNum);
        } catch (const std::exception &e) {
            params::Session().Log().LogError(std::string("读取会员失败：") + e.what());
            return nullptr;
        }
    }
    // Gives -1 when no source is configured, the same value that ForgetLastMedium writes.
    int LastMedium() const { return p.Card.LastMemberInputMedium ? p.Card.LastMemberInputMedium() : -1; }
    void ForgetLastMedium() const
    {
        if (p.Card.SetLastMemberInputMedium)
            p.Card.SetLastMemberInputMedium(-1);
    }

    const CustomerQueryParts &p;
    core::IPrompt &prompt;
    const std::function<void(CustomerQueryModel &)> &m_run;
};

std::optional<CustomerQueryResult> CustomerQueryOpener::Open(const std::string &printedNum, int cardUserNum,
                                                             const std::string &medium, QueryReopening &next)
{
    std::string screenMedium = medium.empty() ? p.DefaultMedium : medium;
    // An electronic card has nothing to put on a reader, so it shares the look-up by number. The
    // screen it opens is therefore created with the magnetic medium.
    if (screenMedium == kElectronic)
        screenMedium = kMagnetic;
    if (screenMedium == kMagnetic)
        return OpenByNumber(printedNum, cardUserNum);
    if (screenMedium == kIc)
        return OpenIc(next);
    // Any other medium opens nothing and shows no message.
    return CustomerQueryResult::NotShown;
}

// Has two ways in: a known card user number is read directly and checked against the printed
// number, while 0 asks the cashier for a card. It returns a result on every path, which is what
// ends the reopening loop.
std::optional<CustomerQueryResult> CustomerQueryOpener::OpenByNumber(const std::string &printedNum, int cardUserNum)
{
    std::unique_ptr<model::TCardUser> card;
    std::unique_ptr<model::TCustomerDTO> member;
    if (cardUserNum != 0) {
        try {
            card = p.Card.ReadCardUser(cardUserNum);
        } catch (const std::exception &e) {
            // Without the card there is nothing to show, so this failure stops the opening; a
            // failed member read in MemberOf is only logged.
            prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
            return CustomerQueryResult::NotShown;
        }
        std::string reason;
        if (card && !params::CheckCardPrintedNum(card.get(), printedNum, reason, prompt)) {
            // The check can fail without giving a reason; the test avoids an empty message box.
            if (!reason.empty())
                prompt.message(reason);
            return CustomerQueryResult::NotShown;
        }
        if (card)
            member = MemberOf(card->CardUserNum);
    } else {
        if (!p.Card.InputCardUser || !p.Card.InputCardUser(card, querytexts::kOperation))
            return CustomerQueryResult::NotShown;
        // A card user number of 0 or -1 together with a phone stands for a member without a card.
        // The member is then found by phone, and here a failed or empty look-up stops the opening
        // because there is no card to show instead.
        if (card && (card->CardUserNum == 0 || card->CardUserNum == -1) && !card->CardUserPhone.empty()) {
            try {
                member = p.ReadMemberByPhone(card->CardUserPhone);
            } catch (const std::exception &e) {
                prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
                return CustomerQueryResult::NotShown;
            }
            if (!member) {
                prompt.message(querytexts::kNoMember);
                return CustomerQueryResult::NotShown;
            }
        } else if (card) {
            member = MemberOf(card->CardUserNum);
        }
    }
    // Reached from both ways in: the read by number and the cashier's input may each leave the
    // card null without throwing.
    if (!card) {
        prompt.message(core::Format(cardquerytexts::kNoCard, printedNum));
        return CustomerQueryResult::NotShown;
    }
    // With IC cards enabled, only electronic cards may be opened by number. The test needs the
    // loaded record, so it can only follow the null check.
    if (p.Card.IcCardEnabled && card->CardUserStorage != kElectronic) {
        // physical cards are queried on the reader only
        prompt.message(cardquerytexts::kMustUseCard);
        return CustomerQueryResult::NotShown;
    }
    const int last = LastMedium();
    // Reissue is offered only when the last input medium was 1 or 2; with -1, the value for none,
    // it is not. The card and the member pass to the screen here and are empty afterwards.
    CustomerQueryModel screen(kMagnetic, std::nullopt, std::move(card), std::move(member), last == 1 || last == 2, p);
    return Run(screen);
}

// Reads the card on the reader, lets the common steps resolve it, and either shows it or names an
// electronic card to open instead. Returning nullopt is the signal for the second case, so next
// has to be filled before each such return.
std::optional<CustomerQueryResult> CustomerQueryOpener::OpenIc(QueryReopening &next)
{
    platform::TCardData card;
    try {
        // Thrown inside the try so that a missing reader gives the cashier the same message as an
        // unreadable card.
        if (!p.Card.Ic.CardService)
            throw std::runtime_error("读卡器未配置");
        card = p.Card.Ic.CardService()->ReadCardData(false);
    } catch (const std::exception &) {
        prompt.message(cardquerytexts::kIcReadFailed);
        return CustomerQueryResult::NotShown;
    }
    // the screen's own online switch comes after the common steps, and a failed one still
    // shows the card
    IcReadSteps steps = p.IcSteps;
    steps.EnableIcOnline = false;
    const IcReadResolution resolved = ResolveReadIcCard(card, steps, p.Card.Ic);
    switch (resolved.What) {
    case IcReadResolution::Next::Stop:
        return CustomerQueryResult::NotShown;
    case IcReadResolution::Next::ReopenElectronic:
        // Resets the medium to -1 before the card is opened by number, since OpenByNumber offers a
        // reissue on the strength of that value.
        ForgetLastMedium();
        next = QueryReopening{resolved.PrintedNum, resolved.CardUserNum};
        return std::nullopt;
    case IcReadResolution::Next::Proceed:
        break;
    }
    // The order of the tests matters: the switch acts on the card, so it is attempted only when
    // enabled and when the card is in the issued state. If it fails, control falls through and the
    // card is shown as an IC card.
    if (p.IcSteps.EnableIcOnline && card.IssueData.State == platform::cardstate::Issued &&
        SwitchIcCardToElectronicCard(true, "", "", p.Card.Ic)) {
        ForgetLastMedium();
        next = QueryReopening{resolved.PrintedNum, card.CenterData.CardUserNum};
        return std::nullopt;
    }
    // The resolved number replaces the one read from the card, so the screen's field, its log
    // entry and the customer screen all use it.
    card.CenterData.PrintedNum = resolved.PrintedNum;
    const int num = card.CenterData.CardUserNum;
    std::unique_ptr<model::TCardUser> user;
    try {
        user = p.Card.ReadCardUser(num);
    } catch (const std::exception &e) {
        // Logged only: the reader's data is enough to fill the card block, so the screen opens
        // with a null card user.
        params::Session().Log().LogError(core::Format(cardquerytexts::kRemoteReadFailed, e.what()));
    }
    std::unique_ptr<model::TCustomerDTO> member = MemberOf(num);
    // The reissue flag is false, so an IC screen does not offer that button.
    CustomerQueryModel screen(kIc, card, std::move(user), std::move(member), false, p);
    return Run(screen);
}

} // namespace

CustomerQueryResult ShowCustomerQueryForm(const std::string &printedNum, int cardUserNum, const std::string &medium,
                                          const CustomerQueryParts &parts,
                                          const std::function<void(CustomerQueryModel &)> &run)
{
    // Kept in a local variable because the opener stores references into it; it has to live until
    // the loop returns.
    const CustomerQueryParts filled = parts.Filled();
    CustomerQueryOpener opener(filled, run);
    std::string number = printedNum;
    int num = cardUserNum;
    std::string kind = medium;
    // an IC card that turns out to be an electronic card opens again as that card, and that
    // one is looked up by number: the loop ends at the latest on its second turn
    for (;;) {
        QueryReopening next;
        // An empty result means that next was filled; any value, NotShown included, ends the call.
        if (const std::optional<CustomerQueryResult> result = opener.Open(number, num, kind, next))
            return *result;
        number = next.PrintedNum;
        num = next.CardUserNum;
        // Sends the next turn to OpenByNumber, so the reader is not asked again.
        kind = kElectronic;
    }
}

} // namespace cards
