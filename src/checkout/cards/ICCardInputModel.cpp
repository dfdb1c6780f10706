/*
 * Takes payment by stored-value card through a dialog model that reprices the order for the card.
 * Prepare identifies the card, reads its member, writes both on an order that has no card yet and
 * applies promotions and card prices; Show then derives the suggested amount, Ok validates the
 * typed one and fills the tender, and Cancel undoes the card's entry. The model edits the caller's
 * order directly, so m_orderCopy, cloned in the constructor, serves as the state to go back to,
 * and trial amounts are priced on further clones. ShowICCardInputDlg runs these steps in order and
 * follows restarts and gift-card codes.
 */
#include "checkout/cards/ICCardInputModel.h"

#include "calc/MemberPredicates.h"
#include "calc/OrderTotals.h"
#include "calc/Predicates.h"
#include "calc/coupons/CouponRules.h"
#include "calc/members/CardPayDiscount.h"
#include "calc/members/MemberRepricing.h"
#include "calc/promotions/OrderDiscounts.h"
#include "calc/promotions/Packages.h"
#include "calc/promotions/QuantityPrices.h"
#include "checkout/cards/GiftCardInputModel.h"
#include "checkout/tender/TenderGate.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/MoneyRound.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "params/members/CardItemScope.h"
#include "params/members/CardLookups.h"
#include "params/members/MemberPoints.h"
#include "params/members/MemberReads.h"
#include "params/payment/PaymentRules.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/session/Privileges.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"
#include "platform/MachineIdentity.h"
#include "services/jsonrpc/HttpPost.h"

#include <cmath>

namespace checkout {

namespace {

constexpr const char *kRevokeRight = "退卡消费";

// Principal and present money together; a card without a balance record counts as 0.
double CardBalanceOf(const model::TCardUser &card)
{
    const model::TCardBalance *balance = card.PeekCardBalance();
    return balance ? balance->CardBalanceMoney : 0;
}

double CardChangeOf(const model::TCardUser &card)
{
    const model::TCardBalance *balance = card.PeekCardBalance();
    return balance ? balance->CardChangeMoney : 0;
}

// The card's own flag is enough; the general parameter can only add the permission, and a missing
// parameter adds nothing.
bool CardChangeEnabledFor(const model::TCardUser &card)
{
    auto parameter = params::GetCardParameter();
    return card.CardUserChangeEnabled || (parameter && parameter->EnableCardChange);
}

// Without a session no tenant counts as listed, so the special rules tied to these lists stay off.
bool TenantListed(const char *list)
{
    return params::HasSession()
           && params::Session().TenantLists().Contains(list, params::Session().BookCode());
}

bool HasRevokeRight()
{
    return params::HasSession() && params::Session().HasPrivilege(kRevokeRight, "查询");
}

std::string NewUuid()
{
    return platform::NewGuidText();
}

} // namespace

// The clone has to be taken here, before Prepare writes the card and prices on the order, because
// Cancel restores lines, client and points from it. Order and payment are held by reference and
// must outlive the dialog.
TICCardInputDlg::TICCardInputDlg(const CardTenderParts &parts,
                                 model::TPosOrder &order,
                                 model::TPayment &payment,
                                 RemoteCardCheck remoteCheck)
    : m_parts(parts)
    , m_order(order)
    , m_orderCopy(model::CloneOf(order))
    , m_payment(payment)
    , m_remoteCheck(std::move(remoteCheck))
{}

TICCardInputDlg::~TICCardInputDlg() = default;

// Has to return Ready before the other steps are used: Principal, Present, ApplyCardAmount and Ok
// dereference the card user without a check. HandedOver is returned before this method writes
// anything to the order, so the caller can start over with another card.
TICCardInputDlg::Prepared
TICCardInputDlg::Prepare(const std::string &medium, const std::string &printedNum, int cardUserNum)
{
    core::IPrompt &prompt = m_parts.Prompt;
    if (!m_parts.Identify)
        return Prepared::Refused;
    CardIdentifyRequest request;
    request.Caller = CardIdentifyCaller::PaymentDialog;
    request.Order = &m_order;
    request.Medium = medium;
    request.PrintedNum = printedNum;
    request.CardUserNum = cardUserNum;
    m_card = m_parts.Identify(request);
    switch (m_card.Result) {
    case IdentifiedCard::Outcome::Identified:
        break;
    case IdentifiedCard::Outcome::Stopped:
        return Prepared::Refused;
    case IdentifiedCard::Outcome::Restart:
    case IdentifiedCard::Outcome::GiftCardCode:
        return Prepared::HandedOver;
    }
    if (!m_card.CardUser)
        return Prepared::Refused;
    model::TCardUser &card = *m_card.CardUser;
    m_cardUserNum = card.CardUserNum;
    m_cardType = card.CardUserCardType;
    // The number from the identification wins over the one in the card record; it goes on the
    // order, the tender and the log.
    m_printedNum = m_card.PrintedNum.empty() ? card.CardUserPrintedNum : m_card.PrintedNum;
    m_physicalNum = m_card.PhysicalNum;
    m_cardBalance = m_card.Balance;

    // the holder's birthday raises the point multiple of the order
    if (params::IsPointBirthdayActive(m_cardType) && card.CardUserBirth.Value() > 0) {
        // Date values count in days, so 2.0 / 86400000.0 adds two milliseconds. A birth date
        // stored a hair before midnight through floating-point error then still formats as the
        // right day. Only month and day are compared, so the year plays no part.
        const std::string born =
            core::FormatDateTime("mmdd", card.CardUserBirth + 2.0 / 86400000.0);
        if (born == core::FormatDateTime("mmdd", CardTenderNow()))
            m_order.DefaultPointMultiple = params::GetPointBirthdayProp(m_cardType);
    }

    try {
        // The number -2 marks a card whose member is found by phone; Ok also gives it a tender
        // name of its own. With an empty phone it falls back to the read by number.
        if (m_cardUserNum == -2 && !card.CardUserPhone.empty())
            m_member = params::ReadMemberByPhone(card.CardUserPhone);
        else
            m_member = params::ReadMemberByCardUserNum(m_cardUserNum, "储值卡消费");
    } catch (const std::exception &e) {
        core::LogError(std::string("读取会员失败：") + e.what());
        prompt.message(services::CashierFailureText(e));
        return Prepared::Refused;
    }
    // A card without a member passes this check and can still pay; later steps test m_member
    // before using it.
    if (m_member && m_member->BlackFlag == 1) {
        prompt.message("该会员账号已被限制使用，不能使用！");
        return Prepared::Refused;
    }

    m_memberEntered = false;
    // A card already on the order stays there. The flag records that this dialog wrote the card,
    // which decides whether ApplyPayDiscount applies member prices and whether Cancel has anything
    // to undo.
    if (m_order.OrderPrintedNum.empty())
        m_memberEntered = WriteCardOnOrder();

    // The card pricing in ApplyPayDiscount comes last so that it works on lines which already
    // carry quantity prices, packages and policy discounts. It also reads m_memberEntered, so it
    // must follow the card's entry.
    calc::ApplyPolicyQuantity(m_order);
    calc::ApplyPackagePromotions(m_order);
    calc::ApplyPolicyDiscount(m_order);
    ApplyPayDiscount();
    if (m_card.CardData && m_parts.Ports.ResetLastCardInputKind)
        m_parts.Ports.ResetLastCardInputKind();

    std::string names;
    if (!params::CheckCardTypeItemScope(m_order, m_cardType, names)) {
        prompt.message(
            core::Format("以下商品[%s]不支持使用此储值卡，请选择其他支付方式支付！", names));
        return Prepared::Refused;
    }

    m_cardTypeText = params::GetCardTypeName(m_cardType);
    m_nameText = m_member && !m_member->Name.empty() ? m_member->Name : card.CardUserCustName;
    // A chip card keeps the balance that came with its identification; for other cards the balance
    // of the card record replaces it.
    if (!m_card.CardData)
        m_cardBalance = CardBalanceOf(card);
    return Prepared::Ready;
}

bool TICCardInputDlg::WriteCardOnOrder()
{
    const model::TCardUser &card = *m_card.CardUser;
    m_order.OrderCardTypeDesc = params::GetCardTypeName(m_cardType);
    m_order.OrderPrintedNum = m_printedNum;
    m_order.OrderCardUserNum = m_cardUserNum;
    m_order.CardChangeBalance = CardChangeOf(card);
    m_order.EnableCardChange = CardChangeEnabledFor(card);
    m_order.CardUserChangeEnabled = card.CardUserChangeEnabled;
    m_order.OrderCardType = m_cardType;
    m_order.OrderCardAlipayNo = card.CardUserAlipayNo;
    core::LogInfo(core::Format(
        "结算录入会员卡[%s][%d]", m_order.OrderCardTypeDesc, m_order.OrderCardUserNum));
    // A customer already on the order is kept. A member with neither phone nor level is not
    // written here: empty phone with level 0 is skipped, empty phone with level 2 is taken. Ok
    // later sets the id of a skipped member if the order still has none.
    if (m_member && m_order.CustomerId.empty()
        && !(m_member->Phone.empty() && m_member->Level == 0)) {
        core::LogInfo(
            core::Format("dlg_iccard会员%s 储值卡%d 微信OpenId为[%s], 积分值为[%d] 倍数[%.2f]",
                         std::to_string(m_member->CustomerId),
                         m_cardUserNum,
                         CardNumberForLog(m_member->Openid),
                         m_member->Point,
                         m_member->PointMultiple));
        m_order.CustomerId = std::to_string(m_member->CustomerId);
        m_order.CustomerLevel = m_member->Level;
        m_order.CardPoint = m_member->Point;
        m_order.DefaultPointMultiple = m_member->PointMultiple;
        m_order.OrderCardOpenId = m_member->Openid;
        m_order.OrderCardUser = m_member->Name;
        m_order.OrderCardPhone = m_member->Phone;
        // With the change wallet moved to the customer, the member's values replace the card's
        // change balance and flags set above, so this has to come after them.
        if (params::IsCardChangeMigrateToCustomer()) {
            m_order.CardChangeBalance = m_member->CoinWalletBalance;
            m_order.CardUserChangeEnabled = m_member->CustomerEnableCoinWallet;
            m_order.EnableCardChange = m_member->CustomerEnableCoinWallet;
        }
        m_order.FirstConsumeTime = m_member->NeverConsumed;
        try {
            if (auto level = params::FindCustomerLevel(std::to_string(m_member->Level)))
                m_order.CustomerLevelName = level->CustomerLevelName;
        } catch (const std::exception &e) {
            // the level's name only labels the order; the member still pays
            core::LogError(std::string("读取会员等级失败：") + e.what());
        }
    }
    // Coupons above 0.01 switch the order to its no-discount mark for such card types, unless the
    // card type has a pay discount.
    if (calc::IsCardTypeUsedTicketNoDiscount(m_cardType) && m_order.OrderCouponTotalMoney > 0.01
        && !calc::IsEnableCardPayDiscount(m_cardType))
        m_order.UsedTicketNoDiscount = true;
    return true;
}

// Orders with a card pay discount get it calculated once and summed; for other orders member
// prices are applied, but only when this dialog entered the card. In the remaining case the order
// is left alone and the discount shown is 0.
void TICCardInputDlg::ApplyPayDiscount()
{
    const model::TCardUser &card = *m_card.CardUser;
    double discount = 0;
    // Fills blanks only, so names and numbers from an earlier entry survive; card type and Alipay
    // number are the exceptions and are overwritten.
    const auto fillEmpty = [&] {
        if (m_order.OrderCardUser.empty())
            m_order.OrderCardUser =
                m_member && !m_member->Name.empty() ? m_member->Name : card.CardUserCustName;
        if (m_order.OrderCardTypeDesc.empty())
            m_order.OrderCardTypeDesc = params::GetCardTypeName(m_cardType);
        if (m_order.OrderPrintedNum.empty())
            m_order.OrderPrintedNum = m_printedNum;
        if (m_order.OrderCardUserNum == 0)
            m_order.OrderCardUserNum = m_cardUserNum;
        if (m_order.OrderCardOpenId.empty())
            m_order.OrderCardOpenId = m_member ? m_member->Openid : card.CardUserOpenId;
        m_order.OrderCardType = m_cardType;
        m_order.OrderCardAlipayNo = card.CardUserAlipayNo;
    };
    if (calc::IsOrderCardPayDiscount(m_order)) {
        // The flag on the order prevents a second calculation on lines already discounted when
        // another card dialog opens for the same order. Cancel clears it when it undoes the card.
        if (!m_order.HasCalcPayDiscount) {
            fillEmpty();
            AttachCardClient(m_order, card, m_parts.FindClient);
            // ApplyCardAmount chooses by the same switch, so the discount is calculated and
            // applied by the same generation of rules.
            if (calc::UseCardPriceGeneration())
                calc::CalcOrderPayDiscount(m_order, card);
            else
                calc::CalcOrderPayDiscountByMemberPrice(m_order, card);
            m_order.HasCalcPayDiscount = true;
        }
        discount = calc::SumApplicablePayDiscount(m_order, m_order.OrderBalance);
    } else if (m_memberEntered) {
        fillEmpty();
        AttachCardClient(m_order, card, m_parts.FindClient);
        if (m_member && m_order.OrderCardPhone.empty())
            m_order.OrderCardPhone = m_member->Phone;
        calc::ApplyMemberPricesAtIdentification(m_order, m_member.get(), &card);
        calc::RecalcPosOrder(m_order, true, 0);
    }
    m_payDiscount = discount;
}

// Both the switch and a non-zero rate are needed; without sale parameters the split into principal
// and present money is off.
bool TICCardInputDlg::PresentRule() const
{
    auto sale = params::GetPosSaleParam();
    return sale && sale->EnablePresentMoneyPayRate && std::fabs(sale->PresentMoneyPayRate) > 0.0001;
}

double TICCardInputDlg::Principal(const model::TPosOrder &order, double amount) const
{
    return calc::CalcDepositMoneyPayable(order, *m_card.CardUser, amount);
}

double TICCardInputDlg::Present(const model::TPosOrder &order) const
{
    return calc::CalcPresentMoneyPayable(order, *m_card.CardUser);
}

// Changes the order it is given, so trials must pass a clone. Ok is the place where it runs on the
// real order, once the amount is accepted.
void TICCardInputDlg::ApplyCardAmount(model::TPosOrder &order, double amount) const
{
    if (calc::UseCardPriceGeneration())
        calc::ApplyPayDiscounts(order, *m_card.CardUser, amount);
    else
        calc::ApplyPayDiscountsByMemberPrice(order, *m_card.CardUser, amount);
    calc::RecalcPosOrder(order, true, 0);
}

double TICCardInputDlg::ApplyOnCopy(double amount) const
{
    auto copy = model::CloneOf(m_order);
    ApplyCardAmount(*copy, amount);
    return copy->OrderBalance;
}

// Needs the order as Prepare left it. With a pay discount the suggestion depends on the amount
// paid, so it is found by pricing clones; without one it is simply the order's balance.
void TICCardInputDlg::Show()
{
    m_presentVisible = false;
    const bool present = PresentRule();
    if (calc::IsOrderCardPayDiscount(m_order)) {
        auto sale = params::GetPosSaleParam();
        const bool cashRound = sale && sale->EnableCashRound;
        // the tenants with their own cash rounding round by the sale's rule
        const bool ownRounding = params::HasSession() && params::IsTenantOwnCashRounding();
        const auto round = [&](double value) {
            return ownRounding ? core::RoundMoney(sale ? sale->RoundType : std::string(),
                                                  sale ? sale->RoundTo : std::string(),
                                                  value)
                               : params::RoundPaymentMoney(cashRound, value);
        };
        const double b = m_order.OrderBalance;
        const double r = m_order.OrderRound;
        // Adding OrderRound takes the order's earlier rounding back before the discount is
        // applied, so the result is rounded once. For a balance of 100.00, rounding of 0.30 and a
        // discount of 10.00, round receives 90.30. At a zero or negative balance the discount is
        // added instead: -50.00 with 5.00 gives -45.00.
        if (b <= 0.0001) {
            m_editText = FenText(-round(std::fabs(b + r - m_payDiscount)));
            m_suggested = round(b + r + m_payDiscount);
        } else {
            m_suggested = round(b + r - m_payDiscount);
            m_editText = FenText(m_suggested);
        }
        const double before = m_suggested;
        // Replaces the suggestion with the balance the order would have after paying it, and takes
        // the principal and present shares from the same clone so that the three figures agree.
        const auto applyOnCopy = [&] {
            auto copy = model::CloneOf(m_order);
            ApplyCardAmount(*copy, m_suggested);
            m_suggested = copy->OrderBalance;
            if (present) {
                m_presentVisible = true;
                m_presentUsable = Present(*copy);
                m_principalUsable = Principal(*copy, m_suggested);
                m_principalText = FenText(m_principalUsable);
                m_presentText = FenText(m_presentUsable);
            }
        };
        const bool weighRound = params::IsWeighItemRound();
        if (m_order.OrderMgrDiscountMoney < 0.001 && !weighRound)
            applyOnCopy();
        // With weighed-item rounding the suggestion is the balance the order had when the dialog
        // was created, before the card repriced it.
        if (weighRound)
            m_suggested = m_orderCopy->OrderBalance;
        // True when the trial raised the suggestion, as from 90.00 to 90.50. For listed tenants
        // the new figure is then priced again on a fresh clone by the member-price rules.
        if (before - m_suggested < -0.0001
            && TenantListed(config::tenantlist::CardSuggestionRecheckTenants)) {
            auto copy = model::CloneOf(m_order);
            calc::ApplyPayDiscountsByMemberPrice(*copy, *m_card.CardUser, m_suggested);
            calc::RecalcPosOrder(*copy, true, 0);
            m_suggested = copy->OrderBalance;
        }
        // With a manager discount the trial waits until here, so it starts from the figure left by
        // the steps above and runs once.
        if (m_order.OrderMgrDiscountMoney > 0.001)
            applyOnCopy();
        m_editText = FenText(m_suggested);
    } else {
        m_suggested = m_order.OrderBalance;
        m_editText = FenText(m_suggested);
        if (present) {
            m_presentVisible = true;
            m_principalUsable = Principal(m_order, m_order.OrderBalance);
            m_presentUsable = Present(m_order);
            m_principalText = FenText(m_principalUsable);
            m_presentText = FenText(m_presentUsable);
        }
    }
    m_revokeVisible = HasRevokeRight();
    // Without the right a mark left from before is dropped, since the cashier could no longer see
    // or clear it.
    if (!m_revokeVisible)
        m_revoke = false;
}

// Updates the displayed split while typing and leaves the usable amounts from Show alone, which Ok
// relies on for its limit. Text that is not a number is kept, but the figures stay as they were.
void TICCardInputDlg::EditChanged(const std::string &text)
{
    m_editText = text;
    const std::optional<double> amount = ParseAmount(text);
    if (!amount)
        return;
    if (PresentRule()) {
        m_principalText = FenText(Principal(m_order, *amount));
        const double present = Present(m_order);
        // The present share cannot exceed the amount: typing 5.00 with 8.00 of present money shows
        // 5.00.
        m_presentText = FenText(*amount - present <= 0.0001 ? *amount : present);
    }
    // For orders with a pay discount the figure from ApplyPayDiscount stays; for the others it
    // follows the typed amount.
    if (!calc::IsOrderCardPayDiscount(m_order))
        m_payDiscount = calc::SumApplicablePayDiscount(m_order, *amount);
}

void TICCardInputDlg::SetRevoke(bool checked)
{
    m_revoke = checked && m_revokeVisible;
    if (m_revoke)
        m_editText = FenText(m_suggested - m_cardBalance <= -0.01 ? m_suggested : m_cardBalance);
}

// Called by Ok when the typed amount exceeds the maximum. FocusBack puts the usable amount in the
// edit and the reason in the title; Closed does not close the dialog here but lets Ok go on with
// its remaining steps.
AmountOk TICCardInputDlg::TooHigh(double max)
{
    m_titleRed = true;
    const bool present = PresentRule();
    const auto sale = params::GetPosSaleParam();
    // Rounds towards the smaller unit unless cash rounding is on, so the proposed amount does not
    // exceed what the card can pay.
    const auto roundDown = [&](double value) {
        return sale && sale->EnableCashRound
                   ? value
                   : core::RoundMoney("舍零", sale ? sale->RoundTo : "分", value);
    };
    if (calc::IsOrderCardPayDiscount(m_order)) {
        auto copy = model::CloneOf(m_order);
        ApplyCardAmount(*copy, max);
        const double b = copy->OrderBalance;
        if (present) {
            m_presentUsable = Present(*copy);
            m_principalUsable = Principal(*copy, b);
            // The maximum is tried on a clone, because the discount lowers what is due. If that
            // leaves 90.00 while the card can give 60.00 principal and 20.00 present, 80.00 is
            // proposed; if the two shares cover it, the payment may go on.
            if (m_presentUsable + m_principalUsable < b - 0.001) {
                const double usable = roundDown(m_presentUsable + m_principalUsable);
                m_editText = FenText(usable);
                m_principalText = FenText(usable - m_presentUsable);
                m_presentText = FenText(m_presentUsable);
                m_title = core::Format("卡最多消费本金[%.2f]赠金[%.2f]元！",
                                       usable - m_presentUsable,
                                       m_presentUsable);
                return AmountOk::FocusBack;
            }
            m_titleRed = false;
            return AmountOk::Closed;
        }
        m_title = core::Format("当前卡最多只能消费[%.2f]元！", max);
        m_editText = FenText(max);
        return AmountOk::FocusBack;
    }
    m_editText = FenText(max);
    if (present) {
        m_presentUsable = Present(m_order);
        m_principalUsable = Principal(m_order, m_order.OrderBalance);
        const double usable = roundDown(m_presentUsable + m_principalUsable);
        m_title = core::Format(
            "卡最多消费本金[%.2f]赠金[%.2f]元！", usable - m_presentUsable, m_presentUsable);
    } else {
        m_title = core::Format("当前卡最多只能消费[%.2f]元！", max);
    }
    return AmountOk::FocusBack;
}

// Checks run from plain input rules to the chip check, the limit, the confirmations and the
// password, so the cashier is asked nothing about an amount that is already refused by an earlier
// step. The order and then the tender are written after the password has been accepted.
AmountOk TICCardInputDlg::Ok(const std::string &text)
{
    core::IPrompt &prompt = m_parts.Prompt;
    m_editText = text;
    const std::optional<double> typed = ParseAmount(text);
    if (!typed)
        return AmountOk::FocusBack;
    double amount = *typed;
    if (params::HasSession()
        && params::Session().TenantLists().Contains(config::tenantlist::AnyCardType,
                                                    params::Session().BookCode())
        && params::OrderHasPartnerStoredCardPayment(m_order) && m_cardUserNum == -2) {
        prompt.message("当前账单已录入Zinnow会员卡，无法再次录入卡！");
        return AmountOk::FocusBack;
    }
    if (!HasAtMostTwoDecimals(amount)) {
        prompt.message("扣款金额只允许输入两位小数！");
        return AmountOk::FocusBack;
    }
    // A non-positive amount is refused only when something is to be paid, which leaves room for
    // negative amounts on returns. Listed tenants refuse it in either case below.
    if (amount < 0.001 && m_suggested > 0.001) {
        prompt.message("扣款金额输入不合法！");
        return AmountOk::FocusBack;
    }
    if (amount < 0.001 && TenantListed(config::tenantlist::CardAmountPositiveTenants)) {
        prompt.message("扣款金额输入不合法，请重新输入！");
        return AmountOk::FocusBack;
    }
    const bool present = PresentRule();
    auto parameter = params::GetCardParameter();
    const double limit = params::GetCardConsumeLimit(m_cardType);
    // Returning a card gives up what is left on it, so at most 10 may remain: 35.00 on the card
    // with 20.00 paid leaves 15.00 and is refused, with 30.00 paid it leaves 5.00 and goes on.
    if (m_revoke) {
        const double left = m_cardBalance - amount;
        if (left > 10) {
            prompt.message(
                "退卡后会员卡将不能使用，当前消费后卡内余额超过10元，请确认退卡操作是否正确！");
            return AmountOk::FocusBack;
        }
        // With a limit of 5.00, a remainder of 5.00 is refused and 4.99 passes. With no limit only
        // an empty card passes: 0.01 left is refused.
        if (parameter && parameter->RevokeNeedNoMoney
            && ((limit > 0 && left - limit > -0.0001) || (limit <= 0 && left - limit > 0.0001))) {
            prompt.message(core::Format("当前会员卡消费后余额[%f]，不能回收", left));
            return AmountOk::FocusBack;
        }
        // With the present-money rule the question is put further down, where the principal and
        // present money to be lost can be named.
        if (!present && !prompt.confirm("退卡后，会员卡将不能使用，是否继续？"))
            return AmountOk::FocusBack;
    }
    if (m_card.NeverUsed && amount < -0.0001) {
        prompt.message("当前会员卡无余额，不能反消费！");
        return AmountOk::FocusBack;
    }
    if (amount == 0)
        return AmountOk::FocusBack;
    if (m_card.CardData) {
        const ChipCardCheckParts check{prompt, m_remoteCheck};
        if (!CheckChipCardRemotely(
                check, *m_card.CardUser, &*m_card.CardData, m_printedNum, m_physicalNum, amount))
            return AmountOk::FocusBack;
    }

    // The limit is the amount that must stay on the card, so it lowers the maximum except when the
    // card is being returned and may be emptied.
    double max = m_cardBalance - (m_revoke ? 0 : limit);
    if (max < 0.001)
        max = 0;
    if (present && max - m_principalUsable + m_presentUsable > 0.0001)
        max = std::min(max, m_principalUsable + m_presentUsable);
    auto sale = params::GetPosSaleParam();
    // Cutting the maximum to the rounding unit is skipped when a returned card is emptied;
    // otherwise a balance with a smaller remainder would make its own full amount too high.
    if (!(sale && sale->EnableCashRound) && !(m_revoke && max - amount < 0.001))
        max = core::RoundMoney("舍零", sale ? sale->RoundTo : "分", max);
    if (amount - max > 0.001 && TooHigh(max) == AmountOk::FocusBack)
        return AmountOk::FocusBack;

    if (present && m_revoke) {
        const model::TCardBalance *balance = m_card.CardUser->PeekCardBalance();
        const double money = balance ? balance->CardBalanceMoney : 0;
        const double presentMoney = balance ? balance->CardBalancePresentMoney : 0;
        // What the card loses after this payment: 100.00 in total with 20.00 present, of which
        // 75.00 principal and 15.00 present are usable, leaves 5.00 of each and selects the first
        // question. Values under 0.0001 become 0 so that rounding noise is not announced as a
        // loss.
        double principalLeft = money - presentMoney - m_principalUsable;
        double presentLeft = presentMoney - m_presentUsable;
        if (principalLeft < 0.0001)
            principalLeft = 0;
        if (presentLeft < 0.0001)
            presentLeft = 0;
        std::string question;
        if (principalLeft > 0 && presentLeft > 0)
            question = core::Format("退卡后，会员卡本金[%.2f]赠金[%.2f]将不能使用，是否继续？",
                                    principalLeft,
                                    presentLeft);
        else if (presentLeft > 0)
            question = core::Format("退卡后，会员卡赠金[%.2f]将不能使用，是否继续？", presentLeft);
        else if (principalLeft > 0)
            question =
                core::Format("退卡后，会员卡本金[%.2f]将不能使用，是否继续？", principalLeft);
        else
            question = "退卡后，会员卡将不能使用，是否继续";
        if (!prompt.confirm(question))
            return AmountOk::FocusBack;
    }
    if (!ConfirmCardPassword(
            m_parts.Ports, m_card.Password, parameter && parameter->ConsumeNeedPassword))
        return AmountOk::FocusBack;
    // First change to the order itself in this method. The coupon check and the payment amounts
    // below have to see the balance after the card's discount.
    if (calc::IsOrderCardPayDiscount(m_order))
        ApplyCardAmount(m_order, amount);
    if (!calc::CheckOrderCoupons(m_order, true, prompt))
        return AmountOk::FocusBack;
    if (m_member && m_order.CustomerId.empty())
        m_order.CustomerId = std::to_string(m_member->CustomerId);
    // Set only while still 0, so an earlier value stays. A rate of 0.2 on 100.00 with a manager
    // discount of 10.00 gives 18.00.
    if (m_order.OrderCardMaxPresentMoney == 0 && sale)
        m_order.OrderCardMaxPresentMoney =
            sale->PresentMoneyPayRate * (m_order.OrderPaymentMoney - m_order.OrderMgrDiscountMoney);

    m_payment.PaymentTime = CardTenderNow();
    m_payment.PaymentPayBy = m_cardUserNum == -2 ? "Zinnow储值卡" : "储值卡";
    m_payment.PaymentReceive = amount;
    // Compared by magnitude so that returns are capped too: 100.00 typed against a discounted
    // balance of 90.00 pays 90.00 while PaymentReceive keeps 100.00, and -50.00 against -45.00
    // pays -45.00.
    m_payment.PaymentMoney =
        std::fabs(amount) > std::fabs(m_order.OrderBalance) ? m_order.OrderBalance : amount;
    m_payment.PaymentChange = 0;
    m_payment.PaymentPaid = 0;
    m_payment.PaymentBalance = m_payment.PaymentMoney;
    m_payment.PaymentMachine = CardTenderMachine(m_parts.MachineId);
    m_payment.PaymentCustNum = m_cardUserNum;
    m_payment.PaymentBillNo = m_printedNum;
    m_payment.PaymentMemo = m_physicalNum;
    m_payment.ConsumeRevokeFlag = m_revoke;
    m_payment.PaymentAcctNO = m_card.AcctMedium;
    m_payment.CardReadFrom = m_card.InputKind;
    m_payment.PaymentUuid = NewUuid();
    m_payment.PaymentPaycode = m_card.CardUser->CardUserPaycode;
    if (present) {
        // Computed again on the repriced order, since the figure from Show came from a trial, and
        // capped at the money paid.
        const double presentMoney = Present(m_order);
        m_payment.PaymentPresentMoney =
            m_payment.PaymentMoney - presentMoney < 0.0001 ? m_payment.PaymentMoney : presentMoney;
    }
    if (m_member)
        m_payment.CustomerId = std::to_string(m_member->CustomerId);
    core::LogInfo(core::Format("dlg_iccard储值卡:%d; 卡号: %s; 付款金额[%.2f]",
                               m_cardUserNum,
                               CardNumberForLog(m_printedNum),
                               m_payment.PaymentMoney));
    return AmountOk::Closed;
}

// Does nothing when the card was on the order before this dialog, because that entry is not its
// own to remove.
void TICCardInputDlg::Cancel()
{
    if (!m_memberEntered || m_order.OrderPrintedNum.empty())
        return;
    ClearOrderCard(m_order);
    m_order.CustomerLevelName.clear();
    m_order.CustomerId.clear();
    m_order.ClientFid.clear();
    m_order.CustomerLevel = 0;
    m_order.FirstConsumeTime = false;
    // Cleared together with the restored lines, so the next card is priced afresh by
    // ApplyPayDiscount.
    m_order.HasCalcPayDiscount = false;
    // the lines go back to what they were before the card priced them
    const model::TPosOrderDetailArray *lines = m_orderCopy->PeekPosOrderDetailArray();
    // Cloned again so that the order owns its lines and the snapshot stays whole. The
    // recalculation at the end has to follow, as the totals still reflect the card's prices.
    m_order.SetPosOrderDetailArray(lines ? model::CloneOf(*lines) : nullptr);
    m_order.SetPosClient(m_orderCopy->PeekPosClient() ? model::CloneOf(*m_orderCopy->PeekPosClient())
                                                      : nullptr);
    m_order.OrderCardPhone = m_orderCopy->OrderCardPhone;
    m_order.CardPoint = m_orderCopy->CardPoint;
    m_order.DefaultPointMultiple = m_orderCopy->DefaultPointMultiple;
    calc::RecalcPosOrder(m_order, true, 0);
}

std::string TICCardInputDlg::DueText() const
{
    return FenText(m_order.OrderBalance);
}

std::string TICCardInputDlg::CardBalanceText() const
{
    return FenText(m_cardBalance);
}

std::string TICCardInputDlg::DiscountText() const
{
    return FenText(m_payDiscount);
}

std::string TICCardInputDlg::LimitText() const
{
    return FenText(params::GetCardConsumeLimit(m_cardType));
}

bool ShowICCardInputDlg(const CardTenderParts &parts,
                        ICardTenderDialogs &dialogs,
                        model::TPosOrder &order,
                        model::TPayment &payment,
                        const std::string &medium,
                        const std::string &printedNum,
                        int cardUserNum,
                        const RemoteCardCheck &remoteCheck)
{
    TICCardInputDlg dialog(parts, order, payment, remoteCheck);
    switch (dialog.Prepare(medium, printedNum, cardUserNum)) {
    case TICCardInputDlg::Prepared::Refused:
        return false;
    case TICCardInputDlg::Prepared::HandedOver: {
        const IdentifiedCard &card = dialog.Identified();
        if (card.Result == IdentifiedCard::Outcome::GiftCardCode)
            return InputGiftCardPaymentOfCode(parts, dialogs, order, payment, card.GiftCardCode);
        // Starts again with the card named by the identification, in a new dialog with its own
        // snapshot. The strings passed on belong to the outer dialog, which stays alive until the
        // inner call returns.
        return ShowICCardInputDlg(parts,
                                  dialogs,
                                  order,
                                  payment,
                                  card.RestartMedium,
                                  card.RestartPrintedNum,
                                  card.RestartCardUserNum,
                                  remoteCheck);
    }
    case TICCardInputDlg::Prepared::Ready:
        break;
    }
    dialog.Show();
    if (dialogs.ShowICCardInput(dialog))
        return true;
    // Needed on each exit without payment after Ready, or the order would keep the card and the
    // prices it brought.
    dialog.Cancel();
    return false;
}

} // namespace checkout
