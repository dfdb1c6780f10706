/*
 * Lets a cashier pay part or all of an order from a change wallet held by a card or by a member. A
 * show function builds a model, whose Prepare finds the owner and its balance; Show then proposes
 * an amount, and Ok checks the typed amount and fills the payment. The amount checks are shared,
 * while each subclass supplies the owner test and owner fields, and the card one also a password
 * check. m_memberEntered links Prepare to Cancel: it is set only when the dialog wrote the owner
 * onto the order, so Cancel never removes an owner that was there before.
 */
#include "checkout/cards/WalletInputModels.h"

#include "calc/OrderTotals.h"
#include "checkout/tender/TenderGate.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "model/sales.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/CrmMemberParam.h"
#include "params/members/MemberReads.h"
#include "platform/cards/CardCodecs.h"

#include <cmath>

namespace checkout {

namespace {

// A card without a loaded balance counts as an empty wallet, so the dialog proposes 0 and Ok
// refuses it until another amount fits.
double ChangeOf(const model::TCardUser &card)
{
    const model::TCardBalance *balance = card.PeekCardBalance();
    return balance ? balance->CardChangeMoney : 0;
}

} // namespace

// --- the shared amount ------------------------------------------------------------------------

WalletInputBase::WalletInputBase(const CardTenderParts &parts,
                                 model::TPosOrder &order,
                                 model::TPayment &payment,
                                 const std::string &medium)
    : m_parts(parts)
    , m_order(order)
    , m_payment(payment)
    , m_workMedium(WorkMediumOf(parts, medium))
    , m_acctMedium(medium.empty() ? m_workMedium : medium)
{}

// Takes the smaller of wallet and amount due: a wallet of 30 against 45.50 due proposes 30,
// against 12 due it proposes 12. Needs the balance that Prepare took.
void WalletInputBase::Show()
{
    m_editText =
        FenText(m_changeBalance > m_order.OrderBalance ? m_order.OrderBalance : m_changeBalance);
}

// Checks run from cheap to intrusive, and the payment is written only after the last one passes,
// so a FocusBack answer leaves it untouched.
AmountOk WalletInputBase::Ok(const std::string &text)
{
    core::IPrompt &prompt = m_parts.Prompt;
    // Keeps what was typed, so a refused amount stays in the edit unless the balance check below
    // replaces it.
    m_editText = text;
    if (NoOwner()) {
        prompt.message("未指定会员卡！");
        return AmountOk::FocusBack;
    }
    const std::optional<double> amount = ParseAmount(text);
    if (!amount)
        return AmountOk::FocusBack;
    // The margin stands in for a comparison with zero on doubles: 0 and negative amounts are
    // refused, 0.01 passes.
    if (*amount < 0.001) {
        prompt.message("零钱包使用金额必须大于0！");
        return AmountOk::FocusBack;
    }
    if (!HasAtMostTwoDecimals(*amount)) {
        prompt.message("零钱包金额只允许输入两位小数！");
        return AmountOk::FocusBack;
    }
    // Allows for rounding in the doubles. With 20 in the wallet, 20.00 passes even if the
    // difference comes out slightly below zero, while 20.01 leaves -0.01 and is refused.
    if (m_changeBalance - *amount < -0.001) {
        // This refusal shows in the dialog's title instead of a prompt, and the edit is set to the
        // whole balance so that the next OK can use it.
        m_title = core::Format("当前卡最多只能消费[%.2f]元！", m_changeBalance);
        m_titleRed = true;
        m_editText = FenText(m_changeBalance);
        return AmountOk::FocusBack;
    }
    // Asked last, so the customer does not enter a password for an amount that would be refused
    // anyway.
    if (!PasswordConfirmed())
        return AmountOk::FocusBack;
    m_payment.PaymentTime = CardTenderNow();
    m_payment.PaymentPayBy = "零钱包";
    FillPaidTender(m_payment, *amount, m_order.OrderBalance);
    m_payment.PaymentMachine = CardTenderMachine(m_parts.MachineId);
    m_payment.ConsumeRevokeFlag = false;
    // The account medium is the one the caller named, or the one identification reported; the work
    // medium is only the fallback for an empty name.
    m_payment.PaymentAcctNO = m_acctMedium;
    // Runs after the common fields, so the subclass has the last word on the owner fields of the
    // payment.
    FillOwner(m_payment);
    return AmountOk::Closed;
}

std::string WalletInputBase::DueText() const
{
    return FenText(m_order.OrderBalance);
}

std::string WalletInputBase::WalletText() const
{
    return FenText(m_changeBalance);
}

// --- the card's wallet --------------------------------------------------------------------------

CardChangeInputModel::CardChangeInputModel(const CardTenderParts &parts,
                                           model::TPosOrder &order,
                                           model::TPayment &payment,
                                           const std::string &medium)
    : WalletInputBase(parts, order, payment, medium)
{}

// Copies the wallet and identity out of the record without touching the order. Both paths of
// Prepare use it; for a card with chip data, Prepare then replaces the printed number and type.
void CardChangeInputModel::Take(const model::TCardUser &card)
{
    m_changeBalance = ChangeOf(card);
    m_cardUserNum = card.CardUserNum;
    m_printedNum = card.CardUserPrintedNum;
    m_cardType = card.CardUserCardType;
    m_nameText = params::GetCardTypeName(m_cardType);
    m_numberText = m_printedNum;
}

// Reads the number and type from the members, not from the card argument, so Take and any chip
// values must be in place first. Holder and phone are passed in because they come from the record
// or from the chip.
void CardChangeInputModel::WriteOnOrder(const model::TCardUser &card,
                                        const std::string &holder,
                                        const std::string &phone)
{
    m_memberEntered = false;
    // An order that already shows a printed number keeps its card data, and the flag stays false
    // so Cancel leaves that data alone.
    if (!m_order.OrderPrintedNum.empty())
        return;
    auto parameter = params::GetCardParameter();
    m_order.OrderCardUser = holder;
    m_order.OrderCardTypeDesc = params::GetCardTypeName(m_cardType);
    m_order.OrderPrintedNum = m_printedNum;
    m_order.OrderCardUserNum = m_cardUserNum;
    m_order.CardChangeBalance = ChangeOf(card);
    // The wallet is enabled by the card itself or by the general parameter. With the card's flag
    // off and the parameter on, EnableCardChange is true while CardUserChangeEnabled stays false.
    m_order.EnableCardChange =
        card.CardUserChangeEnabled || (parameter && parameter->EnableCardChange);
    m_order.CardUserChangeEnabled = card.CardUserChangeEnabled;
    m_order.OrderCardType = m_cardType;
    m_order.OrderCardPhone = phone;
    m_order.OrderCardOpenId = card.CardUserOpenId;
    m_order.OrderCardAlipayNo = card.CardUserAlipayNo;
    m_memberEntered = true;
}

// Ready means balance, owner and password are set and Show may follow. HandedOver means the
// restart values in m_card must be used for a new run.
CardChangeInputModel::Prepared CardChangeInputModel::Prepare(const std::string &printedNum,
                                                             const std::string &physicalNum)
{
    core::IPrompt &prompt = m_parts.Prompt;
    m_password.clear();
    // Nothing is written onto the order on this path, so m_memberEntered stays false and Cancel
    // keeps the order's card.
    if (m_order.OrderCardUserNum != 0) {
        // the order's own card: its wallet, without checks
        std::unique_ptr<model::TCardUser> card;
        if (!ReadShowingError(prompt, [&] {
                card = params::RemoteReadCardUser(m_order.OrderCardUserNum, "零钱包");
            }))
            return Prepared::Refused;
        // The read can succeed and still find no card, so this is tested apart from a failed read
        // and before the record is used.
        if (!card) {
            prompt.message("当前消费卡用户不存在，请确认是否为合法消费卡用户！");
            return Prepared::Refused;
        }
        Take(*card);
        // Only identification is skipped here; the password is still kept for the check in Ok.
        m_password = card->CardUserPassword;
        return Prepared::Ready;
    }
    if (!m_parts.Identify)
        return Prepared::Refused;
    CardIdentifyRequest request;
    request.Caller = CardIdentifyCaller::ChangeWallet;
    request.Order = &m_order;
    request.Medium = m_acctMedium;
    request.PrintedNum = printedNum;
    request.PhysicalNum = physicalNum;
    m_card = m_parts.Identify(request);
    // Must come before the next test, which would turn a restart into a refusal.
    if (m_card.Result == IdentifiedCard::Outcome::Restart)
        return Prepared::HandedOver;
    if (m_card.Result != IdentifiedCard::Outcome::Identified || !m_card.CardUser)
        return Prepared::Refused;
    // Ends up in PaymentAcctNO, so the payment names the medium actually used.
    if (!m_card.AcctMedium.empty())
        m_acctMedium = m_card.AcctMedium;
    const model::TCardUser &card = *m_card.CardUser;
    Take(card);
    m_password = m_card.Password;
    // Without chip data the record is the only source, so holder and phone come from it and the
    // physical number stays empty.
    if (!m_card.CardData) {
        WriteOnOrder(card, card.CardUserCustName, card.CardUserPhone);
        return Prepared::Ready;
    }
    const platform::TCardData &data = *m_card.CardData;
    // State 2 is the only one accepted. The test stands before WriteOnOrder, so a refused card is
    // not put on the order here.
    if (data.IssueData.State != 2) {
        prompt.message(core::Format("当前消费卡处于[%s]状态，不能消费。",
                                    platform::CardStateName(data.IssueData.State)));
        return Prepared::Refused;
    }
    m_physicalNum = std::to_string(data.SerialNo);
    // What the chip says replaces the values Take copied from the record. WriteOnOrder and
    // FillOwner both use these members, so order and payment show the same number.
    m_printedNum = data.CenterData.PrintedNum;
    m_cardType = data.CenterData.CardType;
    m_nameText = params::GetCardTypeName(m_cardType);
    m_numberText = m_printedNum;
    WriteOnOrder(card, data.CustData.CustName, data.CustData.Phone);
    return Prepared::Ready;
}

// A missing card parameter counts as no password required.
bool CardChangeInputModel::PasswordConfirmed()
{
    auto parameter = params::GetCardParameter();
    return ConfirmCardPassword(
        m_parts.Ports, m_password, parameter && parameter->ConsumeNeedPassword);
}

// The memo carries the chip's serial number and is empty when the card was identified without chip
// data.
void CardChangeInputModel::FillOwner(model::TPayment &payment) const
{
    payment.PaymentCustNum = m_cardUserNum;
    payment.PaymentBillNo = m_printedNum;
    payment.PaymentMemo = m_physicalNum;
}

// Does nothing unless WriteOnOrder filled the order. The card is cleared first and the totals are
// computed afterwards, so they no longer rest on it.
void CardChangeInputModel::Cancel()
{
    if (!m_memberEntered || m_order.OrderPrintedNum.empty())
        return;
    ClearOrderCard(m_order);
    calc::RecalcPosOrder(m_order, true, 0);
}

// --- the member's wallet ------------------------------------------------------------------------

CustomerChangeInputModel::CustomerChangeInputModel(const CardTenderParts &parts,
                                                   model::TPosOrder &order,
                                                   model::TPayment &payment,
                                                   const std::string &medium)
    : WalletInputBase(parts, order, payment, medium)
{}

// Also turns the id into text, which is what NoOwner tests: until a member is taken the text is
// empty and Ok refuses.
void CustomerChangeInputModel::Take(const model::TCustomerDTO &member)
{
    m_changeBalance = member.CoinWalletBalance;
    m_nameText = member.Name;
    m_numberText = member.Phone;
    m_customerIdText = std::to_string(member.CustomerId);
}

// Looks for the member by the order's own id first, and otherwise by a way that depends on the
// work medium. A medium other than the two handled below is refused without a message.
CustomerChangeInputModel::Prepared CustomerChangeInputModel::Prepare(int cardUserNum)
{
    core::IPrompt &prompt = m_parts.Prompt;
    const auto readByCard = [&](int number, std::unique_ptr<model::TCustomerDTO> &member) {
        return ReadShowingError(
            prompt, [&] { member = params::ReadMemberByCardUserNum(number, "零钱包"); });
    };
    std::unique_ptr<model::TCustomerDTO> member;
    if (!m_order.CustomerId.empty()) {
        if (!ReadShowingError(prompt, [&] { member = params::ReadMemberById(m_order.CustomerId); }))
            return Prepared::Refused;
        if (!member) {
            prompt.message("当前会员不存在，请确认是否为合法会员！");
            return Prepared::Refused;
        }
        Take(*member);
        return Prepared::Ready;
    }
    // A known card user number is looked up directly; with 0 the member input dialog asks for the
    // member, and a missing dialog port refuses.
    if (m_workMedium == "磁条卡") {
        if (cardUserNum != 0) {
            if (!readByCard(cardUserNum, member))
                return Prepared::Refused;
        } else {
            std::unique_ptr<model::TCardUser> card;
            if (!m_parts.Ports.InputVipCustomer
                || !m_parts.Ports.InputVipCustomer(card, member, "会员卡折扣"))
                return Prepared::Refused;
        }
    } else if (m_workMedium == "IC卡") {
        platform::TCardData data;
        // A missing reader is thrown as an error inside the try, so it ends in the same tip and
        // refusal as a failing read.
        try {
            if (!m_parts.ReadCardData)
                throw std::runtime_error("读卡器不可用");
            data = m_parts.ReadCardData(true);
        } catch (const std::exception &e) {
            prompt.tip(ReaderFailureText(e));
            return Prepared::Refused;
        }
        // State 8 has to be caught before the general state test, which would refuse it. The
        // number kept here goes into the second run.
        if (data.IssueData.State == 8) {
            m_restartCardUserNum = data.CenterData.CardUserNum;
            return Prepared::HandedOver;
        }
        if (data.IssueData.State != 2) {
            prompt.message(core::Format("消费卡处于[%s]状态，不能继续操作",
                                        platform::CardStateName(data.IssueData.State)));
            return Prepared::Refused;
        }
        if (!readByCard(data.CenterData.CardUserNum, member))
            return Prepared::Refused;
    } else {
        return Prepared::Refused;
    }
    // One test for all the ways above, since a lookup may succeed without finding a member; Take
    // dereferences it next.
    if (!member) {
        prompt.message("当前会员不存在，请确认是否为合法会员！");
        return Prepared::Refused;
    }
    Take(*member);
    m_memberEntered = false;
    if (m_order.CustomerId.empty()) {
        auto crm = params::GetCrmMemberParam(prompt);
        m_order.CustomerId = m_customerIdText;
        m_order.CustomerLevel = member->Level;
        m_order.CardPoint = member->Point;
        m_order.BirthDate = member->Birth;
        m_order.DefaultPointMultiple = member->PointMultiple;
        m_order.OrderCardPhone = member->Phone;
        m_order.CardChangeBalance = member->CoinWalletBalance;
        // The member's own flag or the CRM parameter enables the wallet; without a CRM parameter
        // only the member's flag counts.
        m_order.EnableCardChange =
            member->CustomerEnableCoinWallet || (crm && crm->EnableCoinWallet);
        m_order.CardUserChangeEnabled = member->CustomerEnableCoinWallet;
        m_order.OrderCardUser = member->Name;
        m_memberEntered = true;
    }
    return Prepared::Ready;
}

// The owner is the member id alone. The card fields are emptied so the payment object cannot keep
// values from an earlier use.
void CustomerChangeInputModel::FillOwner(model::TPayment &payment) const
{
    payment.PaymentCustNum = 0;
    payment.PaymentBillNo.clear();
    payment.PaymentMemo.clear();
    payment.CustomerId = m_customerIdText;
}

// Resets by hand the fields Prepare wrote, so a field added there needs its counterpart here. The
// totals are computed last, from the order without the member.
void CustomerChangeInputModel::Cancel()
{
    if (!m_memberEntered || m_order.CustomerId.empty())
        return;
    m_order.CardChangeBalance = 0;
    m_order.CustomerLevel = 0;
    m_order.CardPoint = 0;
    m_order.DefaultPointMultiple = 0;
    m_order.BirthDate = core::TDateTime();
    m_order.EnableCardChange = false;
    m_order.CardUserChangeEnabled = false;
    m_order.UsedTicketNoDiscount = false;
    m_order.CustomerId.clear();
    m_order.OrderCardPhone.clear();
    m_order.OrderCardUser.clear();
    calc::RecalcPosOrder(m_order, true, 0);
}

// --- the show functions -------------------------------------------------------------------------

bool ShowCardChangeInput(const CardTenderParts &parts,
                         ICardTenderDialogs &dialogs,
                         model::TPosOrder &order,
                         model::TPayment &payment,
                         const std::string &medium,
                         const std::string &printedNum,
                         const std::string &physicalNum)
{
    CardChangeInputModel dialog(parts, order, payment, medium);
    switch (dialog.Prepare(printedNum, physicalNum)) {
    case WalletInputBase::Prepared::Refused:
        return false;
    case WalletInputBase::Prepared::HandedOver: {
        // The reference points into this call's dialog, which stays alive until the nested call
        // returns.
        const IdentifiedCard &card = dialog.Identified();
        return ShowCardChangeInput(parts,
                                   dialogs,
                                   order,
                                   payment,
                                   card.RestartMedium,
                                   card.RestartPrintedNum,
                                   card.RestartPhysicalNum);
    }
    case WalletInputBase::Prepared::Ready:
        break;
    }
    // Needs Ready, because the proposal is computed from the balance Prepare took.
    dialog.Show();
    if (dialogs.ShowCardChangeInput(dialog))
        return true;
    // Reached only after Ready, when the user left the dialog without paying; a refusal returns
    // earlier without Cancel.
    dialog.Cancel();
    return false;
}

bool ShowCustomerChangeInput(const CardTenderParts &parts,
                             ICardTenderDialogs &dialogs,
                             model::TPosOrder &order,
                             model::TPayment &payment,
                             const std::string &medium,
                             int cardUserNum)
{
    CustomerChangeInputModel dialog(parts, order, payment, medium);
    switch (dialog.Prepare(cardUserNum)) {
    case WalletInputBase::Prepared::Refused:
        return false;
    case WalletInputBase::Prepared::HandedOver:
        // The second run starts with a fresh model on the same order and payment, and the card
        // user number replaces another read of the card.
        return ShowCustomerChangeInput(
            parts, dialogs, order, payment, "电子卡", dialog.RestartCardUserNum());
    case WalletInputBase::Prepared::Ready:
        break;
    }
    dialog.Show();
    if (dialogs.ShowCustomerChangeInput(dialog))
        return true;
    dialog.Cancel();
    return false;
}

} // namespace checkout
