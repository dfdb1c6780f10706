/*
 * Holds the state behind the card deposit screen and turns the cashier's input into the amounts,
 * choices and checks that CardDepositExecutor reads back through the model. Show fills the lists
 * and balances once; after that a changed payment amount or payment type goes through Recompute,
 * which picks the account and derives the credited amount. Deposit and ExchangeToCoupon share
 * RunExecutor, whose running flag keeps a second run from starting inside the first. A newly
 * issued card takes another path: TakeIssueInput stands in for Show, then RunIssueDeposit runs the
 * executor. Amounts are kept as text and parsed on each read.
 */
#include "cards/deposit/CardDepositModel.h"

#include "cards/deposit/CardDepositExecutor.h"

#include "cards/common/DepositPaymentTypes.h"
#include "cards/debit/CardDebitModel.h"
#include "cards/ports/IPosClientPicker.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/Codec.h"
#include "core/FormatFloat.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/coupons/TicketParams.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CrmMemberParam.h"
#include "params/members/DepositPresents.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "platform/cards/CardCodecs.h"

#include <cmath>
#include <cstdlib>

namespace cards {
namespace {

// Once the session holds more remembered marks than this, ReadOnceMarks empties the whole set
// rather than trimming it: 500 marks stay, 501 are dropped.
constexpr std::size_t kOnceMarkLimit = 500;

// Reads an amount as typed, so half-finished input must not raise: empty text, a lone "-" or "."
// and anything with trailing characters count as 0. "1,200" gives 1200, while "1.2.3" and "12-"
// give 0.
double ParseMoney(const std::string &text)
{
    std::string plain;
    for (char c : text)
        if (c != ',' && c != ' ')
            plain += c;
    if (plain.empty() || plain == "-" || plain == ".")
        return 0;
    char *end = nullptr;
    const double value = std::strtod(plain.c_str(), &end);
    // strtod stops at the first character it can't use; only when it reached the terminator was
    // the whole text a number.
    return end && *end == '\0' ? value : 0;
}

std::string MoneyKeyText(int value)
{
    return "￥" + std::to_string(value);
}

} // namespace

// The parts are copied, but the services they point to are not owned here and must outlive the
// model. Card data, card user and member are taken over.
CardDepositModel::CardDepositModel(const CardDepositParts &parts,
                                   std::string medium,
                                   std::optional<platform::TCardData> cardData,
                                   std::unique_ptr<model::TCardUser> cardUser,
                                   std::unique_ptr<model::TCustomerDTO> member)
    : m_parts(parts)
    , m_medium(std::move(medium))
    , m_cardData(std::move(cardData))
    , m_cardUser(std::move(cardUser))
    , m_member(std::move(member))
{}

CardDepositModel::~CardDepositModel() = default;

// Needs both the IC medium and card data, so every branch guarded by it may dereference
// m_cardData. An IC medium without data is handled like a magnetic card.
bool CardDepositModel::IsIc() const
{
    return m_medium == kMediumIc && m_cardData.has_value();
}

// As in the getters below, the data read from the chip goes before the centre's card user, and
// with neither the answer is a neutral value (0 or empty).
int CardDepositModel::CardType() const
{
    if (IsIc())
        return m_cardData->CenterData.CardType;
    return m_cardUser ? m_cardUser->CardUserCardType : 0;
}

// 0 means that no card is known; ShowEarlierDepositBooked tests for it before reading the card
// again.
int CardDepositModel::CardUserNum() const
{
    if (IsIc())
        return m_cardData->CenterData.CardUserNum;
    return m_cardUser ? m_cardUser->CardUserNum : 0;
}

// Feeds the present calculation in ComputeCredited, so the count has to come from the same source
// as the card type.
int CardDepositModel::DepositCount() const
{
    if (IsIc())
        return m_cardData->TotalData.DepositCount;
    return m_cardUser ? m_cardUser->CardUserDepositCount : 0;
}

std::string CardDepositModel::PrintedNum() const
{
    if (IsIc())
        return m_cardData->CenterData.PrintedNum;
    return m_cardUser ? m_cardUser->CardUserPrintedNum : std::string();
}

// The member's name wins over the one on the chip or the card user, but an empty member name falls
// through to them.
std::string CardDepositModel::HolderName() const
{
    if (m_member && !m_member->Name.empty())
        return m_member->Name;
    if (IsIc())
        return m_cardData->CustData.CustName;
    return m_cardUser ? m_cardUser->CardUserCustName : std::string();
}

std::string CardDepositModel::Phone() const
{
    if (IsIc())
        return m_cardData->CustData.Phone;
    return m_cardUser ? m_cardUser->CardUserPhone : std::string();
}

std::string CardDepositModel::CardTypeName() const
{
    return params::GetCardTypeName(CardType());
}

std::string CardDepositModel::StateText() const
{
    if (IsIc())
        return platform::CardStateName(m_cardData->IssueData.State);
    return m_cardUser ? params::CardUserStateName(*m_cardUser) : std::string();
}

std::string CardDepositModel::KeyLabel(int index) const
{
    // The entries at the four money keys (0, 12, 13 and 15) are placeholders, since the switch
    // answers those from DepositValues. With the default values key 0 reads "￥300", not the "￥200"
    // listed here.
    static const char *const kLabels[depositkey::Count] = {"￥200", "7", "8", "9", "4", "5", "6", "1", "2", "3",
                                                          "0", ".", "￥50", "￥100", "-", "￥500", "Back", "CE",
                                                          "兑换充值券"};
    switch (index) {
    case depositkey::Money1:
        return MoneyKeyText(m_parts.DepositValues[0]);
    case depositkey::Money2:
        return MoneyKeyText(m_parts.DepositValues[1]);
    case depositkey::Money3:
        return MoneyKeyText(m_parts.DepositValues[2]);
    case depositkey::Money4:
        return MoneyKeyText(m_parts.DepositValues[3]);
    default:
        // An index outside 0 to Count - 1 gives an empty label instead of reading past the table.
        return index >= 0 && index < depositkey::Count ? kLabels[index] : std::string();
    }
}

// The order matters: the payment types are filled before ApplyAccountRule reads the selected one,
// and the customer id is set before ReadOnceMarks builds its keys from it.
void CardDepositModel::Show()
{
    params::ISessionState &session = params::Session();
    FillPaymentTypes();
    m_transferShown = session.TenantLists().Contains(config::tenantlist::OriCardTransfer, session.BookCode());
    m_presentComputed = true;
    m_invoiceText.clear();
    m_creditedEditable = session.HasPrivilege("修改存款金额", "查询");
    // The chip's purse is the balance of an IC card; other cards take it from the card user, where
    // a missing balance record counts as 0.
    if (IsIc()) {
        m_shownBalance = m_cardData->PurseData.Balance;
        m_presentBalance = 0;
    } else if (m_cardUser) {
        const model::TCardBalance *b = m_cardUser->PeekCardBalance();
        m_shownBalance = b ? b->CardBalanceMoney : 0;
        m_presentBalance = b ? b->CardBalancePresentMoney : 0;
    }
    // a chip card shows its state; the others (and ID cards) the principal and the present
    m_principalShown = !IsIc();
    // The present part is not taken from the chip, so for an IC card it comes from the centre's
    // card user and stays 0 without one.
    if (IsIc() && m_cardUser) {
        if (const model::TCardBalance *b = m_cardUser->PeekCardBalance())
            m_presentBalance = b->CardBalancePresentMoney;
    }
    if (m_member)
        m_customerId = std::to_string(m_member->CustomerId);
    FillBranches();
    m_focus = depositfield::Payment;
    FillAccounts();
    if (const auto sale = params::GetPosSaleParam(); sale && sale->DefaultUserAsSeller)
        if (const auto user = session.ActiveUser())
            m_seller = user->AppUserName;
    ReadOnceMarks();
    // Must follow the default seller above, because it takes that seller away again: when
    // outreaches are configured and "OFFLINE" is not among them, the seller is cleared and hidden.
    if (const auto crm = params::GetCrmMemberParam(*m_parts.Prompt);
        crm && !crm->EmployeeOutreaches.empty() && crm->EmployeeOutreaches.find("OFFLINE") == std::string::npos) {
        m_seller.clear();
        m_sellerShown = false;
    }
    // Replaces the cash account FillAccounts preselected when the selected payment type is not
    // cash.
    ApplyAccountRule();
}

// Sign-bill depends on the client picker, and platform coupons need both their entry and their
// redemption. With no types at all the selection is -1, which PaymentType answers with an empty
// string.
void CardDepositModel::FillPaymentTypes()
{
    const DepositPaymentTypeList list = BuildDepositPaymentTypes(m_parts.ClientPicker != nullptr,
                                                                m_parts.CouponEntry && m_parts.RedeemPlatformCoupons);
    m_paymentTypes = list.Names;
    m_paymentType = m_paymentTypes.empty() ? -1 : static_cast<int>(list.Selected);
}

// Rebuilds the accounts and their names in parallel, so one index serves both, and preselects the
// first cash account. Without cached lists both stay empty and the selection is -1.
void CardDepositModel::FillAccounts()
{
    m_accounts.clear();
    m_accountNames.clear();
    m_account = -1;
    params::TCachedLists *lists = params::Session().CachedLists();
    if (!lists)
        return;
    const int branch = params::Session().BranchNum();
    params::TRecordView<model::TAccountBank> view = lists->GetBranchAccountBanks();
    // The raw pointers collected below belong to the cached list; holding its Keep handle is what
    // lets them be stored in the model.
    m_keepAccounts = view.Keep;
    for (const model::TAccountBank *a : view) {
        // A cash account is offered at its own branch only; accounts without the cash flag are
        // offered whatever their branch.
        if (a->AccountBankCashFlag && a->AccountBankBranchNum != branch)
            continue;
        m_accounts.push_back(a);
        m_accountNames.push_back(a->AccountBankName);
    }
    for (std::size_t i = 0; i < m_accounts.size(); ++i)
        if (m_accounts[i]->AccountBankCashFlag) {
            m_account = static_cast<int>(i);
            break;
        }
}

// Fills the branches for tenants on the deposit branch list; for others the list stays hidden and
// DepositBranch answers null.
void CardDepositModel::FillBranches()
{
    params::ISessionState &session = params::Session();
    m_branchShown = session.TenantLists().Contains(config::tenantlist::DepositBranch, session.BookCode());
    if (!m_branchShown)
        return;
    if (params::TCachedLists *lists = session.CachedLists()) {
        params::TRecordView<model::TBranch> view = lists->GetActiveBranchList();
        m_keepBranches = view.Keep;
        for (const model::TBranch *b : view) {
            if (b->BranchVirtual)
                continue;
            // The index is taken before the push and counts only the branches kept. If the first
            // is skipped as virtual and the till's own comes third, m_branch becomes 1, not 2.
            if (b->BranchNum == session.BranchNum())
                m_branch = static_cast<int>(m_branches.size());
            m_branches.push_back(b);
            m_branchNames.push_back(b->BranchName);
        }
    }
    // At other branch numbers the list is shown with the preset branch, and SelectBranch ignores
    // calls.
    m_branchEditable = session.BranchNum() == 99;
}

// Copies the "once per customer" marks of this member from the shared cache into the session's own
// set, which is asked first so that a known key costs no further cache read.
void CardDepositModel::ReadOnceMarks()
{
    if (params::OnceDepositKeyCount() > kOnceMarkLimit)
        params::ClearOnceDepositKeys();
    // The size limit above is applied even when nothing can be read here: offline, without a
    // member or without a cache.
    if (!params::Session().IsOnline() || m_customerId.empty() || !m_parts.GetPosCache)
        return;
    const auto presents = params::GetDepositPresent();
    if (!presents)
        return;
    for (int i = 0; i < presents->Count(); ++i) {
        const model::TDepositPresent *p = presents->GetItems(i);
        if (!p->OnceCustomerDeposit)
            continue;
        const std::string key = params::OnceDepositKey(p->PresentCode, m_customerId);
        if (params::HasOnceDepositKey(key))
            continue;
        // The catch sits inside the loop, so one failed read is logged and the remaining presents
        // are still looked up.
        try {
            if (m_parts.GetPosCache(key) == "YES")
                params::AddOnceDepositKey(key);
        } catch (const std::exception &e) {
            core::LogError(std::string("读取存款赠金记录失败：") + e.what());
        }
    }
}

std::string CardDepositModel::PaymentType() const
{
    return m_paymentType >= 0 && m_paymentType < static_cast<int>(m_paymentTypes.size())
               ? m_paymentTypes[static_cast<std::size_t>(m_paymentType)]
               : std::string();
}

// A name not in the list changes nothing. Choosing the current type again still recomputes the
// amounts and, for a stored-value coupon, asks for the coupon again.
void CardDepositModel::SelectPaymentType(const std::string &name)
{
    for (std::size_t i = 0; i < m_paymentTypes.size(); ++i)
        if (m_paymentTypes[i] == name) {
            m_paymentType = static_cast<int>(i);
            PaymentTypeChanged();
            return;
        }
}

void CardDepositModel::SelectBranch(int index)
{
    if (!m_branchEditable || index < 0 || index >= static_cast<int>(m_branches.size()))
        return;
    m_branch = index;
    // Takes the same path as a new payment type, so a branch change also recomputes the credited
    // amount and reopens the coupon choice when that type is selected.
    PaymentTypeChanged();
}

const model::TBranch *CardDepositModel::DepositBranch() const
{
    return m_branchShown && m_branch >= 0 ? m_branches[static_cast<std::size_t>(m_branch)] : nullptr;
}

// m_account is either -1 or an index into m_accounts: FillAccounts, ApplyAccountRule and
// TakeIssueInput are the places that set it, and they keep to that.
const model::TAccountBank *CardDepositModel::Account() const
{
    return m_account >= 0 ? m_accounts[static_cast<std::size_t>(m_account)] : nullptr;
}

double CardDepositModel::Payment() const
{
    return ParseMoney(m_paymentText);
}

double CardDepositModel::Credited() const
{
    return ParseMoney(m_creditedText);
}

double CardDepositModel::Invoice() const
{
    return ParseMoney(m_invoiceText);
}

// Caps the text at nine characters, the limit KeyClick applies too. The recompute then overwrites
// a credited amount entered by hand.
void CardDepositModel::SetPaymentText(const std::string &text)
{
    m_paymentText = text.substr(0, 9);
    Recompute();
}

// Ignored without the privilege read in Show. A value set here holds until the next Recompute
// replaces it.
void CardDepositModel::SetCreditedText(const std::string &text)
{
    if (m_creditedEditable)
        m_creditedText = text.substr(0, 9);
}

void CardDepositModel::SetInvoiceText(const std::string &text)
{
    m_invoiceText = text.substr(0, 6);
}

// Selects the first account whose cash flag matches the payment type: a cash account for cash, a
// non-cash one for the rest. Without a match the earlier selection stays.
void CardDepositModel::ApplyAccountRule()
{
    const bool cash = PaymentType() == deposittype::Cash;
    for (std::size_t i = 0; i < m_accounts.size(); ++i)
        if (m_accounts[i]->AccountBankCashFlag == cash) {
            m_account = static_cast<int>(i);
            return;
        }
}

// Asks for the credited amount from the current card type, payment type, deposit count, customer
// and payment. It changes no state of the model, so the caller decides whether to keep the amount
// and the present code.
double CardDepositModel::ComputeCredited(std::string &presentCode) const
{
    return params::GetDepositPresentMoney(CardType(), PaymentType(), DepositCount(), presentCode, m_customerId,
                                          Payment());
}

// Derives the credited amount and its present code from the payment. Callers must have stored the
// new payment text or type first.
void CardDepositModel::Recompute()
{
    ApplyAccountRule();
    // A former-system card's credit is the balance set by QueryOriCard and earns no present, so it
    // must not be overwritten from a payment of 0.
    if (PaymentType() == deposittype::OriCardTransfer)
        return;
    // If the calculation raises, the flag stays false and Deposit refuses to run, so a stale
    // credited amount can't be booked.
    m_presentComputed = false;
    core::LogDebug("存款赠金编号1_after:" + m_presentCode + " 付款金额:" + m_paymentText + " 存款金额:" + m_creditedText);
    std::string code;
    const double credited = ComputeCredited(code);
    m_creditedText = core::FormatFloat("0.##", credited);
    m_presentComputed = true;
    m_presentCode = code;
    core::LogDebug("存款赠金编号:" + m_presentCode + " 付款金额:" + m_paymentText + " 存款金额:" + m_creditedText);
}

// The amounts are settled before the coupon choice opens, which may end in a cancel or an error.
void CardDepositModel::PaymentTypeChanged()
{
    Recompute();
    if (PaymentType() == deposittype::StoredValueCoupon)
        PickDepositCoupon();
}

// Offers the member's usable stored-value coupons and puts the chosen number into the reference. A
// cancel, an empty list or an error leaves the reference as it was.
void CardDepositModel::PickDepositCoupon()
{
    // Without the member's coupons or their choice the cashier types the number into the reference.
    if (!m_parts.FindUsableTickets || !m_parts.SelectSendTickets)
        return;
    try {
        std::unique_ptr<model::TTicketSendDetailArray> found = m_parts.FindUsableTickets(CardUserNum(), CustomerId());
        if (!found)
            return;
        const core::TDateTime now = m_parts.Clock->Now();
        model::TTicketSendDetailArray usable;
        for (int i = 0; i < found->Count(); ++i) {
            const model::TTicketSendDetail *coupon = found->GetItems(i);
            const params::TicketParamPtr type = params::FindTicketParamByName(coupon->TicketSendDetailType);
            const model::TState *state = coupon->PeekTicketSendDetailState();
            if (!type || type->TicketCategory != deposittype::StoredValueCoupon)
                continue;
            // A start or end date of 0 sets no limit. The start is compared with its time of day,
            // the end by whole days.
            if (coupon->TicketSendDetailValidStart.Value() > 0 && coupon->TicketSendDetailValidStart.Value() > now.Value())
                continue;
            // The last day counts in full: an end date of 45000 is still usable at 45000.75 and is
            // skipped from 45001 on.
            if (coupon->TicketSendDetailValidDate.Value() > 0
                && std::floor(coupon->TicketSendDetailValidDate.Value()) < std::floor(now.Value()))
                continue;
            if (!state || state->Code != 1)
                continue;
            usable.Add(model::CloneOf(*coupon));
        }
        // SelectSendTickets narrows the array in place, so after it returns true the loop below
        // sees the picked coupons only; with several picked, the last number stays.
        if (usable.Count() == 0 || !m_parts.SelectSendTickets(usable))
            return;
        for (int i = 0; i < usable.Count(); ++i)
            m_billRef = usable.GetItems(i)->TicketSendDetailPrintNum;
    } catch (const std::exception &e) {
        core::LogError(core::Format("远程自动读取消费券异常：%s", e.what()));
    }
}

// Gives the text the keypad edits. A credited field the cashier may not edit is not handed out;
// that focus, like any unknown one, gets the payment text.
std::string &CardDepositModel::FocusedText()
{
    if (m_focus == depositfield::Invoice)
        return m_invoiceText;
    if (m_focus == depositfield::Credited && m_creditedEditable)
        return m_creditedText;
    if (m_focus == depositfield::BillRef)
        return m_billRef;
    return m_paymentText;
}

// Money keys replace the payment, move the focus to it and recompute; the others edit the focused
// text. Nothing happens while a list has just closed or a transfer is open.
void CardDepositModel::KeyClick(int index)
{
    if (!m_keypadEnabled || !m_amountsEnabled)
        return;
    const auto putMoney = [&](int value) {
        m_paymentText = std::to_string(value);
        m_focus = depositfield::Payment;
        Recompute();
    };
    switch (index) {
    case depositkey::Money1:
        return putMoney(m_parts.DepositValues[0]);
    case depositkey::Money2:
        return putMoney(m_parts.DepositValues[1]);
    case depositkey::Money3:
        return putMoney(m_parts.DepositValues[2]);
    case depositkey::Money4:
        return putMoney(m_parts.DepositValues[3]);
    case depositkey::Clear:
        FocusedText().clear();
        if (m_focus == depositfield::Payment)
            Recompute();
        return;
    case depositkey::ToCoupon:
        (void)ExchangeToCoupon();
        return;
    default:
        break;
    }
    std::string &text = FocusedText();
    // Only digits, the point and the minus reach the append: key 0 returned above as Money3, and
    // keys past Minus do not append.
    if (index == depositkey::Back) {
        if (!text.empty())
            text.pop_back();
    } else if (index >= 1 && index <= depositkey::Minus && index != depositkey::Money1 && index != depositkey::Money2) {
        text += KeyLabel(index);
    }
    // The caps for invoice and amounts match those of the setters; the reference may grow to 20
    // here.
    const std::size_t limit = m_focus == depositfield::Invoice ? 6 : m_focus == depositfield::BillRef ? 20 : 9;
    if (text.size() > limit)
        text.resize(limit);
    if (m_focus == depositfield::Payment)
        Recompute();
}

// Cancelling the picker keeps the client chosen before. The keypad stays off until EnableTimerTick
// runs, so clicks meant for the closed list are not taken as amounts.
void CardDepositModel::ChooseClient()
{
    if (!m_parts.ClientPicker)
        return;
    m_keypadEnabled = false;
    if (auto client = m_parts.ClientPicker->SelectPosClient())
        m_client = std::move(client);
    m_enableTimer = true;
}

void CardDepositModel::ChooseSeller()
{
    if (!m_parts.SelectSeller)
        return;
    m_keypadEnabled = false;
    if (auto seller = m_parts.SelectSeller())
        m_seller = *seller;
    m_enableTimer = true;
}

// Runs once per closed list: the flag is dropped with the first tick, and later ticks do nothing.
void CardDepositModel::EnableTimerTick()
{
    if (!m_enableTimer)
        return;
    m_keypadEnabled = true;
    m_enableTimer = false;
}

void CardDepositModel::Query()
{
    if (!m_parts.ShowCustomerQueryForm)
        return;
    try {
        m_parts.ShowCustomerQueryForm("");
    } catch (const std::exception &e) {
        m_parts.Prompt->tip(std::string("查询失败\r\n") + e.what());
    }
}

// Opens or closes the transfer of a former-system card. Either way the card read before is dropped
// and both amounts return to "0", so nothing carries over between the two modes.
void CardDepositModel::ToggleTransfer()
{
    m_oriCard.reset();
    if (!m_transferOpen) {
        m_transferOpen = true;
        m_paymentText = "0";
        m_creditedText = "0";
        // The amounts come from the old card while the transfer is open, so typing is blocked.
        // KeyClick checks this flag as well as the keypad's, and a timer tick can't bring the keys
        // back.
        m_amountsEnabled = false;
        m_keypadEnabled = false;
        bool present = false;
        for (std::size_t i = 0; i < m_paymentTypes.size(); ++i)
            if (m_paymentTypes[i] == deposittype::OriCardTransfer) {
                m_paymentType = static_cast<int>(i);
                present = true;
            }
        // The transfer type is added on demand and selected directly, without PaymentTypeChanged,
        // so the zeroed amounts are not recomputed.
        if (!present) {
            m_paymentTypes.push_back(deposittype::OriCardTransfer);
            m_paymentType = static_cast<int>(m_paymentTypes.size() - 1);
        }
        // QueryOriCard enables the deposit again once it has found a card that may be transferred.
        m_depositEnabled = false;
        return;
    }
    m_transferOpen = false;
    for (std::size_t i = 0; i < m_paymentTypes.size(); ++i)
        if (m_paymentTypes[i] == deposittype::OriCardTransfer) {
            m_paymentTypes.erase(m_paymentTypes.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    // Erasing shifts the later entries, so the old index can't be kept; the first type is
    // selected, or none.
    m_paymentType = m_paymentTypes.empty() ? -1 : 0;
    m_paymentText = "0";
    m_creditedText = "0";
    m_amountsEnabled = true;
    m_keypadEnabled = true;
    m_depositEnabled = true;
}

// Reads the old card and offers its balance as the credit for a payment of 0. The card from an
// earlier query is dropped before the read, so a failure can't leave it behind for the deposit.
void CardDepositModel::QueryOriCard()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    const std::string number(core::TrimControl(m_oriNumber));
    if (number.empty()) {
        prompt.message("请输入原始会员卡号！", true);
        return;
    }
    m_oriCard.reset();
    if (!m_parts.ReadOriCardUser) {
        prompt.message("不存在会员卡[" + number + "]，请检查您的输入是否正确！");
        return;
    }
    try {
        m_oriCard = m_parts.ReadOriCardUser(number);
    } catch (const std::exception &e) {
        prompt.message(core::Format("远程读取原始会员卡失败[%s]", e.what()), true);
        m_depositEnabled = false;
        return;
    }
    if (!m_oriCard) {
        prompt.message(core::Format("不存在会员卡[%s]，请检查您的输入是否正确！", number));
        m_depositEnabled = false;
        return;
    }
    // Bit 2 of the state marks a card already replaced by a new one. Code 3 contains it and is
    // refused, code 1 does not. The card is dropped so its balance can't be transferred twice.
    if (m_oriCard->PeekCardUserState() && (m_oriCard->PeekCardUserState()->Code & 2) != 0) {
        prompt.message(core::Format("会员卡[%s]已发新卡，不能重复发卡！", number));
        m_oriCard.reset();
        m_depositEnabled = false;
        return;
    }
    m_paymentText = "0";
    m_creditedText = core::FormatFloat("0.##", m_oriCard->CardBalanceMoney);
    m_depositEnabled = true;
}

void CardDepositModel::SetCreditedFromComputed(double credited)
{
    m_creditedText = core::FormatFloat("0.##", credited);
}

// The amounts are cleared before anything is read, so they stay empty even when the read fails.
void CardDepositModel::ShowEarlierDepositBooked()
{
    m_paymentText.clear();
    m_creditedText.clear();
    m_invoiceText.clear();
    m_focus = depositfield::Payment;
    try {
        // The chip itself holds the IC card's current balance, so the reader is asked; other cards
        // are read again from the centre.
        if (IsIc()) {
            if (m_parts.CardService)
                if (auto reader = m_parts.CardService())
                    m_shownBalance = reader->GetBalance();
            return;
        }
        if (!m_parts.ReadCardUser || CardUserNum() == 0)
            return;
        if (std::unique_ptr<model::TCardUser> now = m_parts.ReadCardUser(CardUserNum())) {
            // Replaces the whole card user, not just the balance, so type, state and deposit count
            // are current for the next deposit. A null answer keeps the old one.
            m_cardUser = std::move(now);
            const model::TCardBalance *b = m_cardUser->PeekCardBalance();
            m_shownBalance = b ? b->CardBalanceMoney : 0;
            m_presentBalance = b ? b->CardBalancePresentMoney : 0;
        }
    } catch (const std::exception &e) {
        // the amounts are cleared all the same: only the balance shown is the older one
        core::LogWarn(std::string("存款后读取卡内余额失败：") + e.what());
    }
}

bool CardDepositModel::Deposit()
{
    // Needed because the screen's events may run while an online payment is awaited, so the key
    // can arrive again during a running deposit.
    if (m_running)
        return false;
    if (!m_presentComputed) {
        m_parts.Prompt->message("请稍等，系统计算赠金金额！", true);
        return false;
    }
    return RunExecutor(DepositPolicy::Screen);
}

bool CardDepositModel::ExchangeToCoupon()
{
    // Skips the present check of Deposit, since this exchanges existing balance and does not use
    // the computed credit.
    if (m_running)
        return false;
    return RunExecutor(DepositPolicy::BalanceToCoupon);
}

// Resets the result to 0 first, so an outcome from an earlier run can't close the screen; the
// executor sets it through Finish.
bool CardDepositModel::RunExecutor(DepositPolicy policy)
{
    m_result = 0;
    m_running = true;
    struct Running
    {
        bool &flag;
        // Clearing the flag in a destructor also covers an exception from Run; otherwise every
        // later deposit would be refused as already running.
        ~Running() { flag = false; }
    } running{m_running};
    return CardDepositExecutor(*this, policy).Run();
}

// Replaces the lists with the single choices made on the issue screen. Amounts are taken as given,
// without Recompute, so a credited amount changed by hand there survives.
void CardDepositModel::TakeIssueInput(IssueScreenInput input)
{
    m_paymentTypes = {input.PaymentType};
    m_paymentType = 0;
    m_paymentText = std::move(input.PaymentText);
    m_creditedText = std::move(input.CreditedText);
    m_invoiceText.clear();
    m_seller = std::move(input.Seller);
    // Copied first and moved second: both handles must keep the account and branch records alive,
    // and moving first would leave the other one empty.
    m_keepAccounts = input.Keep;
    m_keepBranches = std::move(input.Keep);
    m_accounts.clear();
    m_accountNames.clear();
    m_account = -1;
    if (input.Account) {
        m_accounts.push_back(input.Account);
        m_accountNames.push_back(input.Account->AccountBankName);
        m_account = 0;
    }
    m_branches.clear();
    m_branchNames.clear();
    m_branch = -1;
    if (input.Branch) {
        m_branches.push_back(input.Branch);
        m_branchNames.push_back(input.Branch->BranchName);
        m_branch = 0;
    }
    m_client = std::move(input.Client);
    m_oriCard = std::move(input.OriCard);
    m_creditedEditable = input.CreditedEditable;
    m_issueCoupon = std::move(input.StoredValueCoupon);
    // The reference is set only when a checked coupon came along; otherwise the existing one
    // stays.
    if (m_issueCoupon)
        m_billRef = input.CouponCode;
    // Show, which normally sets the customer id and the balance, is not run on this path, so both
    // are set here.
    m_customerId = m_member ? std::to_string(m_member->CustomerId) : std::string();
    if (IsIc())
        m_shownBalance = m_cardData->PurseData.Balance;
}

// Call after TakeIssueInput, which supplies the amounts, account and coupon the executor reads
// from the model.
IssueDepositOutcome CardDepositModel::RunIssueDeposit(const IssueDepositTerms &terms)
{
    m_result = 0;
    return CardDepositExecutor(*this, DepositPolicy::Issue).RunIssue(terms);
}

// Takes a snapshot for the deposit checks. Its pointers refer to records the model holds or keeps,
// so use it before the card user, client or branches are replaced.
DepositCheckInput CardDepositModel::CheckInput() const
{
    DepositCheckInput in;
    // Follows IsIc rather than m_medium, so an IC medium without card data is checked as a
    // magnetic card.
    in.Medium = IsIc() ? kMediumIc : kMediumMagnetic;
    in.CardData = CardData();
    in.CardUser = m_cardUser.get();
    in.Payment = Payment();
    in.Credited = Credited();
    in.Invoice = Invoice();
    if (m_paymentType >= 0)
        in.PaymentType = PaymentType();
    in.BillRef = m_billRef;
    in.Client = m_client.get();
    in.DepositBranch = DepositBranch();
    return in;
}

} // namespace cards
