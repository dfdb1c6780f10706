/*
 * Runs the payment screen for one order: it decides which keys can be pressed, runs a tender for
 * each key and keeps the texts shown. Show puts back earlier partner charges, recalculates, then
 * applies the key rules; after that Press sends each key to its handler. A tender handler checks
 * whether the tender is allowed, fills a separate payment in a dialog, adds it to the order when
 * accepted and recalculates. The session holds the order, the busy flag and the flags for settling
 * and cancelling, which the handlers share. Settling, an accepted price quotation, a paid online
 * settlement or a cancel sets the result, after which Press ignores keys and TakeOrder or
 * ReleaseOrder hands the order over.
 */
#include "checkout/payment/PaymentScreenModel.h"

#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "checkout/cards/ICCardInputModel.h"
#include "checkout/cards/PointInputModel.h"
#include "checkout/cards/WalletInputModels.h"
#include "checkout/online/OnlinePaymentFlow.h"
#include "checkout/partners/ConfiguredPaymentKeys.h"
#include "checkout/payment/PriceQuote.h"
#include "checkout/ports/ICheckoutDevices.h"
#include "checkout/ports/IPartnerRefunds.h"
#include "checkout/settle/RefreshOrderForPayment.h"
#include "checkout/tender/OtherPayInputModel.h"
#include "checkout/tender/SignInputModel.h"
#include "checkout/tender/TenderGate.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/sales.h"
#include "params/members/CardLookups.h"
#include "params/payment/PaymentRules.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/Guards.h"
#include "params/session/SessionState.h"

#include <cmath>
#include <utility>

namespace checkout {

namespace {

// These names are data as well as captions: they are compared with PaymentPayBy on the order's
// payments, looked up in SupportPaymentTypes and written into new payments. Changing one breaks
// the match with orders already stored under the old text.
constexpr const char *kCash = "现金";
constexpr const char *kBankCard = "银联卡";
constexpr const char *kSign = "签单";
constexpr const char *kICCard = "储值卡";
constexpr const char *kPoints = "积分消费";
constexpr const char *kWallet = "零钱包";
constexpr const char *kOnline = "第三方在线支付";
constexpr const char *kMealCard = "餐卡";
constexpr const char *kPartnerPay = "第三方支付";
constexpr const char *kDouyinCard = "抖音惠享卡";

struct KeyRow
{
    PaymentKey key;
    const char *caption;
    // The starting value for Built; the constructor overrides it for keys whose dialogs or ports
    // depend on the parts passed in.
    bool built;
};

// The keys whose tenders come with their channels are not built yet: they stay hidden.
constexpr KeyRow kKeys[] = {
    {PaymentKey::Pay, "确认支付(F8)", true},
    {PaymentKey::Close, "取消(F12)", true},
    {PaymentKey::Cash, "现金(Home)", true},
    {PaymentKey::BankCard, "银联卡(PgUp)", true},
    {PaymentKey::Sign, "签单(PgDn)", true},
    {PaymentKey::ICCard, "储值卡(End)", false},
    {PaymentKey::OtherPaymentType, "其它\r\n(F11)", true},
    {PaymentKey::QueryIcCard, "储值卡查询(F2)", false},
    {PaymentKey::MgrDiscount, "经理折扣\r\n(F3)", true},
    {PaymentKey::OnlinePay, "线上结算(F4)", true},
    {PaymentKey::OtherPayment1, "", false},
    {PaymentKey::OtherPayment2, "", false},
    {PaymentKey::Point, "积分消费\r\n(F7)", false},
    {PaymentKey::CardChange, "零钱包(F9)", false},
    {PaymentKey::PriceQuote, "询价(F9)", true},
};

// Groups thousands and keeps two decimals, so 1234.5 shows as "1,234.50".
std::string Money(double value)
{
    return core::FormatFloat("#,##0.00", value);
}

// Two decimals without thousands separators, so 1234.5 shows as "1234.50".
std::string Plain(double value)
{
    return core::FormatFloat("0.00", value);
}

// Adds up the lines whose state contains present or return. A line in both states counts once, a
// line without a state is skipped, and an order without lines gives 0.
double SumPresentAndReturnMoney(const model::TPosOrder &order)
{
    double sum = 0;
    if (const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray())
        for (int i = 0; i < lines->Count(); ++i) {
            const model::TPosOrderDetail &line = *lines->GetItems(i);
            const model::TState *state = line.PeekOrderDetailState();
            if (state
                && (model::StateContains(*state, model::PosOrderDetailStatePresent())
                    || model::StateContains(*state, model::PosOrderDetailStateReturn())))
                sum += line.OrderDetailMoney;
        }
    return sum;
}

//! "12" and "40" of "12.40".
void SplitDecimals(const std::string &text, std::string &whole, std::string &decimals)
{
    const std::size_t point = text.find('.');
    whole = text.substr(0, point);
    // Without a point the whole text stays in `whole`, because substr up to npos takes everything,
    // and the decimals become empty.
    decimals = point == std::string::npos ? std::string() : text.substr(point + 1);
}

void Hide(PaymentKeyState &key)
{
    key.Visible = false;
    key.Enabled = false;
}

} // namespace

// m_settle is built from m_parts.Settle because the `parts` argument has already been moved from.
// Members are initialised in declaration order, so m_parts has to stay declared before m_settle.
PaymentScreenModel::PaymentScreenModel(PaymentScreenParts parts,
                                       std::unique_ptr<model::TPosOrder> order,
                                       std::string startTender)
    : m_parts(std::move(parts))
    , m_session(std::move(order), std::move(startTender))
    , m_settle(m_parts.Settle)
{
    // The table's defaults go in first; the checks below then correct Built for the keys that
    // depend on optional parts, so this loop must stay ahead of them.
    for (const KeyRow &row : kKeys) {
        PaymentKeyState &key = m_state.Key(row.key);
        key.Caption = row.caption;
        key.Built = row.built;
    }
    // SignKey dereferences both pointers without testing them, so this flag is what keeps it from
    // running when one is missing.
    if (!m_parts.Clients || !m_parts.Scheduler)
        m_state.Key(PaymentKey::Sign).Built = false;
    if (!m_parts.InputDiscountNumber)
        m_state.Key(PaymentKey::MgrDiscount).Built = false;
    // OnlinePayKey calls both functions in turn, and calling an empty std::function throws, so the
    // key needs the two together.
    m_state.Key(PaymentKey::OnlinePay).Built = static_cast<bool>(m_parts.Online.InputPayCode)
                                               && static_cast<bool>(m_parts.Online.PayOnline);
    // the member-card keys stay hidden until the card rows they need are filled
    const CardTenderParts *cards = m_parts.Cards.Parts;
    // The card handlers dereference Cards.Parts and Cards.Dialogs unchecked. When either is
    // missing, the four card keys keep the false from the table.
    if (cards && m_parts.Cards.Dialogs) {
        const TCardTenderPorts &ports = cards->Ports;
        // The stored-value, points and query handlers start by calling ChooseCardStorage, so they
        // require it. The wallet handler never asks for a medium, which is why its condition below
        // leaves this out.
        const bool medium = static_cast<bool>(ports.ChooseCardStorage);
        const bool member =
            static_cast<bool>(ports.InputVipCustomer) || static_cast<bool>(cards->ReadCardData);
        m_state.Key(PaymentKey::ICCard).Built = medium && static_cast<bool>(cards->Identify);
        m_state.Key(PaymentKey::Point).Built = medium && member;
        m_state.Key(PaymentKey::CardChange).Built = static_cast<bool>(cards->Identify) || member;
        m_state.Key(PaymentKey::QueryIcCard).Built =
            medium && static_cast<bool>(ports.ShowCustomerQueryForm);
    }
}

PaymentScreenModel::~PaymentScreenModel() = default;

// Without sale parameters the answer is false, so cash is then taken without rounding.
bool PaymentScreenModel::CashRound() const
{
    auto sale = params::GetPosSaleParam();
    return sale && sale->EnableCashRound;
}

void PaymentScreenModel::Show()
{
    core::LogDebug("开始显示窗体信息");
    // Failed refunds are counted per showing of the screen; Cancel stops offering refunds once the
    // count reaches 3.
    m_refundAttempts = 0;
    m_state.SplitDecimals = false;
    const std::string &hide = m_parts.Options.PayHide;
    const std::string &branches = m_parts.Options.PayBranchs;
    const std::string branch =
        params::HasSession() ? std::to_string(params::Session().BranchNum()) : std::string();
    // The decimals get their own fields when PayHide contains HIDE and PayBranchs is either empty,
    // which means no restriction by branch, or contains this branch number.
    if (hide.find("HIDE") != std::string::npos
        && (branches.empty() || branches.find(branch) != std::string::npos))
        m_state.SplitDecimals = true;

    // partner charges taken at an earlier checkout of this order come back instead of being
    // charged again
    if (m_parts.ConfiguredKeys)
        for (auto &kept : m_parts.ConfiguredKeys->KeptCharges(m_session.Order())) {
            // Logged before the move below, because `kept` is empty once AppendPayment has taken
            // it.
            core::LogInfo(core::Format("单据[%s]带回已扣款的%s[%.2f]", m_session.Order().OrderNo, kept->PaymentPayBy,
                                       kept->PaymentMoney));
            AppendPayment(std::move(kept));
        }
    // Runs after the kept charges are back in the order, so that the balance and the payment rows
    // already include them.
    Refresh();
    ApplyKeyRules();

    model::TPosOrder &order = m_session.Order();
    m_session.PointValue = order.OrderPoint;
    m_state.Point = Money(order.OrderPoint);
    auto sale = params::GetPosSaleParam();
    m_state.PointEditable = sale && sale->ModifyPointActive;

    // A failing customer display is logged and nothing more; the screen still opens and the order
    // can be paid.
    try {
        m_parts.Settle.Devices.ShowTotal(order.OrderPaymentMoney);
    } catch (const std::exception &e) {
        core::LogError(std::string("客显显示失败：") + e.what());
    }
    // Cleared before the wallet start below, since settling, cancelling and several key handlers
    // return silently while this flag is set.
    m_session.FBusy = false;
    // Opened on the wallet (the sale screen's wallet key): its key runs at once.
    if (m_session.FStartTender == kWallet) {
        PaymentKeyState &wallet = m_state.Key(PaymentKey::CardChange);
        if (wallet.Built) {
            // Press ignores a key that is not Usable(), so the wallet key is enabled here first,
            // even if the key rules had disabled it.
            wallet.Enabled = true;
            Press(PaymentKey::CardChange);
        } else {
            core::LogWarn("本收银机没有零钱包收款，未打开零钱包收款");
        }
    }
    core::LogDebug("完成结算窗体显示");
}

// Narrows the keys for this order: client, payment type parameters, the order's supported types
// and the online settings each take keys away and none gives one back. The exception is F5 and F6,
// which are hidden first and then left to the configured keys.
void PaymentScreenModel::ApplyKeyRules()
{
    const model::TPosOrder &order = m_session.Order();
    const model::TPosClient *client = order.PeekPosClient();
    // Without a client the sign key is disabled but not hidden, so the cashier still sees it.
    if (!client || client->ClientFid.empty())
        m_state.Key(PaymentKey::Sign).Enabled = false;

    const bool walletEnabled = params::IsCardChangeEnabled();
    // Purpose 1 means sale orders. When the payment type parameters are not available, this step
    // hides nothing.
    if (auto types = params::GetPosPaymentTypeParams()) {
        const std::pair<const char *, PaymentKey> usable[] = {
            {kCash, PaymentKey::Cash},
            {kBankCard, PaymentKey::BankCard},
            {kSign, PaymentKey::Sign},
            {kICCard, PaymentKey::ICCard},
            {kPoints, PaymentKey::Point},
            {kWallet, PaymentKey::CardChange},
        };
        for (const auto &[name, key] : usable)
            if (!params::IsPaymentTypeUsable(*types, name, 1))
                Hide(m_state.Key(key));
    }
    if (!walletEnabled)
        m_state.Key(PaymentKey::CardChange).Visible = false;

    // An empty list means no restriction. A list that names just 现金 keeps the cash key and hides
    // stored-value card, bank card, sign, online and wallet.
    if (!order.SupportPaymentTypes.empty()) {
        const std::pair<const char *, PaymentKey> supported[] = {
            {kICCard, PaymentKey::ICCard},
            {kCash, PaymentKey::Cash},
            {kBankCard, PaymentKey::BankCard},
            {kSign, PaymentKey::Sign},
            {kOnline, PaymentKey::OnlinePay},
        };
        for (const auto &[name, key] : supported)
            if (order.SupportPaymentTypes.find(name) == std::string::npos)
                Hide(m_state.Key(key));
        if (walletEnabled && order.SupportPaymentTypes.find(kWallet) == std::string::npos)
            Hide(m_state.Key(PaymentKey::CardChange));
    }
    if (!params::IsOnlinePaymentEnabledFor("POS") || !params::IsOnlinePaymentTypeAvailable())
        Hide(m_state.Key(PaymentKey::OnlinePay));
    // the configured keys F5 and F6 show what the tenant configured for them
    Hide(m_state.Key(PaymentKey::OtherPayment1));
    // Both are hidden before SetUp runs, so they stay hidden when there are no configured keys,
    // and no state from an earlier call survives.
    Hide(m_state.Key(PaymentKey::OtherPayment2));
    if (m_parts.ConfiguredKeys)
        m_parts.ConfiguredKeys->SetUp(
            order, m_state.Key(PaymentKey::OtherPayment1), m_state.Key(PaymentKey::OtherPayment2));
}

// Call this after each change to the payments or the discount: it recalculates the order first and
// then copies the new figures to the view. ShowTotals alone would show the old balance.
void PaymentScreenModel::Refresh()
{
    RefreshOrderForPayment(m_session, m_parts.Settle.Devices, m_parts.Settle.Prompt);
    ShowTotals();
}

// Copies the order and session into the view state without recalculating amounts, so it also
// serves the paths where the order was left as it was.
void PaymentScreenModel::ShowTotals()
{
    const model::TPosOrder &order = m_session.Order();
    m_state.TotalMoney = Plain(order.OrderTotalMoney);
    m_state.PayMoney = Plain(order.OrderPaymentMoney);
    // Emptied each time because they are filled again only in split mode; otherwise old decimals
    // could stay on the screen.
    m_state.TotalMoneyRound.clear();
    m_state.PayMoneyRound.clear();
    if (m_state.SplitDecimals) {
        // With the split on, 12.40 becomes "12" in TotalMoney and "40" in TotalMoneyRound; the
        // point itself is dropped, so the view has to supply it.
        SplitDecimals(Plain(order.OrderTotalMoney), m_state.TotalMoney, m_state.TotalMoneyRound);
        SplitDecimals(Plain(order.OrderPaymentMoney), m_state.PayMoney, m_state.PayMoneyRound);
    }
    m_state.CancelMoney = Money(SumPresentAndReturnMoney(order));
    m_state.DiscountMoney = Money(order.OrderDiscountMoney);
    m_state.Round = Money(order.OrderRound);
    m_state.Change = Money(m_session.ShownChange);
    m_state.MgrDiscount = Plain(order.OrderMgrDiscountMoney);
    const model::TPosClient *client = order.PeekPosClient();
    m_state.ClientName = client ? client->ClientName : std::string();

    m_state.Rows.clear();
    // a tender removed takes its card with it (another may come to stand at its address)
    std::erase_if(m_pointCards, [&order](const auto &card) {
        // Cards are matched to payments by address. If the order has no payment array the loop
        // does not run and the card is removed. This has to happen before the rows are built,
        // because ShownReference looks the card up by that same address.
        const model::TPaymentArray *payments = order.PeekPaymentArray();
        for (int i = 0; payments && i < payments->Count(); ++i)
            if (payments->GetItems(i) == card.first)
                return false;
        return true;
    });
    if (const model::TPaymentArray *payments = order.PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i) {
            const model::TPayment &p = *payments->GetItems(i);
            m_state.Rows.push_back({std::to_string(i + 1),
                                    p.PaymentPayBy,
                                    core::Format("%.2f", p.PaymentReceive),
                                    core::Format("%.2f", p.PaymentMoney),
                                    core::Format("%.2f", p.PaymentRound),
                                    ShownReference(p),
                                    p.PaymentMemo});
        }
    // The Pay and Close keys follow the session flags at this moment, so code that changes
    // SettleEnabled or CancelEnabled must do so before calling ShowTotals.
    m_state.Key(PaymentKey::Pay).Enabled = m_session.SettleEnabled;
    m_state.Key(PaymentKey::Close).Enabled = m_session.CancelEnabled;
}

void PaymentScreenModel::Press(PaymentKey key)
{
    // Once a result is set the screen counts as closed, and late key presses must not touch an
    // order that is about to be handed over.
    if (m_result != PaymentScreenResult::Open)
        return;
    const PaymentKeyState &state = m_state.Key(key);
    if (!state.Usable())
        return;
    switch (key) {
    case PaymentKey::Pay:
        SettleNow();
        break;
    case PaymentKey::Close:
        Cancel();
        break;
    case PaymentKey::Cash:
        CashKey();
        break;
    case PaymentKey::BankCard:
        BankCardKey();
        break;
    case PaymentKey::OtherPaymentType:
        OtherPaymentKey();
        break;
    case PaymentKey::Sign:
        SignKey();
        break;
    case PaymentKey::OnlinePay:
        OnlinePayKey();
        break;
    case PaymentKey::ICCard:
        ICCardKey();
        break;
    case PaymentKey::Point:
        PointKey();
        break;
    case PaymentKey::CardChange:
        CardChangeKey();
        break;
    case PaymentKey::QueryIcCard:
        QueryIcCardKey();
        break;
    case PaymentKey::OtherPayment1:
    case PaymentKey::OtherPayment2:
        // Both configured keys share one handler; true stands for F5 and false for F6.
        ConfiguredKey(key == PaymentKey::OtherPayment1);
        break;
    case PaymentKey::MgrDiscount:
        MgrDiscountKey();
        break;
    case PaymentKey::PriceQuote:
        PriceQuote();
        break;
    default:
        break;
    }
}

void PaymentScreenModel::MgrDiscountKey()
{
    // The order is recalculated only when the discount step returns true; a refused or abandoned
    // discount leaves the figures alone.
    if (RunManagerDiscount(m_session.Order(), m_parts.Settle.Prompt, m_parts.Authorizer, m_parts.InputDiscountNumber))
        Refresh();
}

void PaymentScreenModel::PriceQuote()
{
    if (m_result != PaymentScreenResult::Open || m_session.FBusy)
        return;
    const auto paymentCount = [this] {
        const model::TPaymentArray *payments = m_session.Order().PeekPaymentArray();
        return payments ? payments->Count() : 0;
    };
    // Taken before the quotation so that a failed run can be told apart: if the count differs
    // afterwards, the balance on screen is out of date and has to be refreshed.
    const int before = paymentCount();
    if (!RunPriceQuote(m_session, m_parts.Settle)) {
        // a quotation the service refused has taken the payments off all the same
        if (paymentCount() != before)
            Refresh();
        return;
    }
    // An accepted quotation closes the screen as Ok without going through SettleNow, so TakeOrder
    // will hand this order over.
    m_result = PaymentScreenResult::Ok;
    ShowTotals();
}

void PaymentScreenModel::CheckPoint(bool checked)
{
    if (!m_state.PointEditable)
        return;
    // Set before the number is asked for, so the box stays checked with the previous value when
    // the cashier cancels the input.
    m_state.PointChecked = checked;
    if (checked)
        AskPointValue();
}

void PaymentScreenModel::ClickPointValue()
{
    if (m_state.PointEditable && m_state.PointChecked)
        AskPointValue();
}

void PaymentScreenModel::AskPointValue()
{
    // A cancelled input gives no value and leaves both the session and the shown points unchanged.
    // The new value goes to the session here, not to the order.
    if (const std::optional<double> value = m_parts.Settle.Prompt.inputNumber(m_session.PointValue, "")) {
        m_session.PointValue = *value;
        m_state.Point = Money(*value);
    }
}

void PaymentScreenModel::SettleNow()
{
    if (m_session.FBusy || !m_session.SettleEnabled)
        return;
    // A settlement with a warning still closes the screen as Ok. Stay leaves the result open, so
    // the cashier can correct something and try again; the totals are shown anew in each case.
    switch (m_settle.Run(m_session)) {
    case SettleOutcome::Settled:
    case SettleOutcome::SettledWithWarning:
        m_result = PaymentScreenResult::Ok;
        break;
    case SettleOutcome::ClosedWithCancel:
        m_result = PaymentScreenResult::Cancel;
        break;
    case SettleOutcome::Stay:
        break;
    }
    ShowTotals();
}

// Leaves the screen without settling. A 抖音惠享卡 payment blocks this outright; a meal card or partner
// payment is offered for refund first; then a failed commit has to be discarded. The result
// becomes Cancel only when all of that passes.
void PaymentScreenModel::Cancel()
{
    if (m_session.FBusy || !m_session.CancelEnabled)
        return;
    core::IPrompt &prompt = m_parts.Settle.Prompt;
    model::TPosOrder &order = m_session.Order();
    if (calc::FindPayment(order, kDouyinCard)) {
        prompt.message("当前单据存在抖音惠享卡，无法退出，请继续结账处理！");
        return;
    }
    // Three failed refunds raise the count to 3, and the next press skips the offer and goes on to
    // leave. Declining the question does not count as an attempt.
    if (m_refundAttempts < 3 && calc::FindPayment(order, kMealCard)) {
        if (!OfferRefund(kMealCard, false))
            return;
    } else if (m_refundAttempts < 3
               && calc::FindPayment(order, order.OrderSource + "-" + kPartnerPay)) {
        if (!OfferRefund(kPartnerPay, true))
            return;
    }
    // False keeps the screen open, with the order still in the session.
    if (!m_settle.DiscardFailedCommit(order))
        return;
    m_result = PaymentScreenResult::Cancel;
}

// Returns true when Cancel may go on, either because the refund succeeded or because there was
// nothing to refund. False means the cashier declined or the refund failed, and the screen stays.
bool PaymentScreenModel::OfferRefund(const std::string &tender, bool partner)
{
    core::IPrompt &prompt = m_parts.Settle.Prompt;
    model::TPosOrder &order = m_session.Order();
    if (!prompt.confirm(core::Format("当前单据存在%s，是否要退款处理？", tender)))
        return false;
    // Makes Cancel return at once while a refund is running, so a second press cannot start
    // another one. Each way out below must set it back to true.
    m_session.CancelEnabled = false;
    // Partner payments are stored under the order source, a hyphen and 第三方支付, so the name has to
    // be built from this order. The meal card is stored under its plain name.
    const std::string payBy = partner ? order.OrderSource + "-" + kPartnerPay : tender;
    model::TPayment *payment = calc::FindPayment(order, payBy);
    if (!payment) {
        m_session.CancelEnabled = true;
        return true;
    }
    core::LogInfo(core::Format("支付窗体退出，开始退款%s", partner ? "第三方支付" : "餐卡支付"));
    try {
        std::string message;
        const bool refunded =
            partner ? m_parts.Refunds.RefundQelPayment(payment->PaymentBillNo, *payment, message)
                    : m_parts.Refunds.RefundQxnMealCardPayment(*payment, message);
        if (refunded) {
            core::LogInfo(
                core::Format("支付窗体退出，完成退款%s", partner ? "第三方支付" : "餐卡支付"));
            m_session.CancelEnabled = true;
            return true;
        }
        // a refused refund counts as an attempt and leaves cancel usable, so the cashier is
        // never locked in the screen
        ++m_refundAttempts;
        // The refund service's own message is preferred; the general text is used when it gave
        // none.
        prompt.message(message.empty() ? core::Format("%s退款失败", tender) : message);
    } catch (const std::exception &e) {
        ++m_refundAttempts;
        // The cashier sees the translated text, while the log keeps the original exception text
        // for diagnosis.
        const std::string text = core::TranslateDbErrorText(e.what());
        if (partner) {
            core::LogError(std::string("第三方支付 退款失败：") + e.what());
            prompt.systemBox(
                "错误", core::Format("%s退款失败：%s", kPartnerPay, text), core::SystemIcon::Error);
        } else {
            core::LogError(std::string("餐卡退款失败：") + e.what());
            prompt.systemBox(
                "错误", core::Format("餐卡退款失败：%s", text), core::SystemIcon::Error);
        }
    }
    // Restored before ShowTotals, which copies this flag into the Close key; the other way round
    // the key would stay disabled.
    m_session.CancelEnabled = true;
    ShowTotals();
    return false;
}

std::string PaymentScreenModel::ShownReference(const model::TPayment &payment) const
{
    // A card number is found only for a points payment entered on this screen; for others an empty
    // string is passed on.
    const auto added = m_pointCards.find(&payment);
    return ShownTenderReference(payment, m_session.Order(),
                                added != m_pointCards.end() ? added->second : std::string());
}

void PaymentScreenModel::AppendPayment(std::unique_ptr<model::TPayment> payment)
{
    // Adds the payment and nothing else. The caller must run Refresh afterwards, or the balance
    // and rows will not show it.
    m_session.Order().GetPaymentArray()->Add(std::move(payment));
}

// Adds a cash payment, or settles directly when nothing is due and no payment has been entered.
// With cash rounding on, a balance that consists of just the rounding remainder counts as its
// rounded value, so leftover cents need not be collected.
void PaymentScreenModel::CashKey()
{
    core::IPrompt &prompt = m_parts.Settle.Prompt;
    model::TPosOrder &order = m_session.Order();
    if (auto refusal =
            CheckTenderGate(order, kCash, TenderChecks{false, true, true, false}, prompt)) {
        ShowTenderRefusal(*refusal, prompt);
        return;
    }
    const bool cashRound = CashRound();
    double due = order.OrderBalance;
    if (cashRound) {
        const double remainder = params::PaymentRoundingRemainder(
            false,
            order.OrderPaymentMoney - calc::SumPaymentMoney(order) - order.OrderMgrDiscountMoney);
        // Compares what is left to pay with the remainder that rounding would produce: a balance
        // of 0.03 and a remainder of 0.03 match, so the balance is rounded; 5.03 against 0.03 does
        // not match and stays fully due.
        if (std::fabs(order.OrderBalance - remainder) < 0.001) {
            m_session.FCashRounded = true;
            due = params::RoundPaymentMoney(false, order.OrderBalance);
        }
    }
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    // Amounts are doubles, so zero is tested with a tolerance. An order that already has payments
    // goes on to the cash dialog even when nothing is due.
    if (std::fabs(due) < 0.0001 && !(payments && payments->Count() > 0)) {
        if (!prompt.confirm(
                "0元账单确定现金结算吗？\r\n点击【确定】继续结算，点击【取消】取消本次结算。"))
            return;
        // the settle step gives an order with nothing due and no tender its cash payment of 0
        SettleNow();
        return;
    }
    std::unique_ptr<model::TPayment> payment = PreparePayment();
    payment->PaymentPayBy = kCash;
    if (auto account = params::FindBranchCashAccount())
        payment->AccountBankNum = account->AccountBankNum;
    // Remembered before the dialog, which works on the same order, so the comparison below uses
    // the balance the cashier started from.
    const double balanceBefore = order.OrderBalance;
    CashInputModel dialog(order, *payment, prompt, m_parts.Settle.MachineId);
    // Until the dialog is accepted the payment belongs to this method alone; returning here
    // destroys it and the order never sees it. The other tender handlers rely on the same pattern.
    if (!m_parts.Dialogs.ShowCashInput(dialog))
        return;
    // Rounding is kept only when the cash covers the balance to within 0.1. For a balance of
    // 20.03, paying 20.00 keeps PaymentRound, while a part payment of 10.00 sets it to 0.
    if (cashRound && std::fabs(payment->PaymentMoney - balanceBefore) > 0.1)
        payment->PaymentRound = 0;
    AppendPayment(std::move(payment));
    Refresh();
}

void PaymentScreenModel::BankCardKey()
{
    core::IPrompt &prompt = m_parts.Settle.Prompt;
    model::TPosOrder &order = m_session.Order();
    if (auto refusal =
            CheckTenderGate(order, kBankCard, TenderChecks{false, true, false, true}, prompt)) {
        ShowTenderRefusal(*refusal, prompt);
        return;
    }
    std::unique_ptr<model::TPayment> payment = PreparePayment();
    BankCardInputModel dialog(order, *payment, prompt, m_parts.Settle.MachineId);
    if (!m_parts.Dialogs.ShowBankCardInput(dialog))
        return;
    AppendPayment(std::move(payment));
    Refresh();
}

// The gate is asked with an empty tender name because the type is chosen inside the dialog. The
// coupon rules are therefore checked afterwards, and a refusal there discards the payment.
void PaymentScreenModel::OtherPaymentKey()
{
    core::IPrompt &prompt = m_parts.Settle.Prompt;
    model::TPosOrder &order = m_session.Order();
    if (auto refusal =
            CheckTenderGate(order, {}, TenderChecks{false, false, false, true}, prompt)) {
        ShowTenderRefusal(*refusal, prompt);
        return;
    }
    std::unique_ptr<model::TPayment> payment = PreparePayment();
    OtherPayInputModel dialog(order, *payment, prompt, {}, m_parts.Settle.MachineId);
    if (!m_parts.Dialogs.ShowOtherPayInput(dialog))
        return;
    // the coupons of the order may refuse the type only now that it is chosen
    if (!OtherPaymentAllowedByCoupons(order, *payment, prompt))
        return;
    AppendPayment(std::move(payment));
    Refresh();
}

void PaymentScreenModel::ConfiguredKey(bool f5)
{
    if (m_session.FBusy || !m_parts.ConfiguredKeys)
        return;
    std::unique_ptr<model::TPayment> payment;
    try {
        // If this throws, `payment` stays null, so after the message the method ends without
        // adding anything; a null answer from Press ends it the same way.
        payment = m_parts.ConfiguredKeys->Press(f5, m_session);
    } catch (const std::exception &e) {
        m_parts.Settle.Prompt.message(e.what());
    }
    if (!payment)
        return;
    AppendPayment(std::move(payment));
    Refresh();
}

void PaymentScreenModel::SignKey()
{
    core::IPrompt &prompt = m_parts.Settle.Prompt;
    model::TPosOrder &order = m_session.Order();
    if (auto refusal =
            CheckTenderGate(order, kSign, TenderChecks{true, true, true, true}, prompt)) {
        ShowTenderRefusal(*refusal, prompt);
        return;
    }
    if (order.ClientFid.empty())
        return;
    std::unique_ptr<model::TPayment> payment = PreparePayment();
    payment->PaymentPayBy = kSign;
    payment->AccountBankNum = 0;
    payment->ClientFid = order.ClientFid;
    // Clients and Scheduler are dereferenced here; the constructor marks the key as not built when
    // either is null, and Press lets only usable keys through.
    SignInputModel dialog(
        order, *payment, prompt, *m_parts.Clients, *m_parts.Scheduler, m_parts.Settle.MachineId);
    if (!m_parts.Dialogs.ShowSignInput(dialog))
        return;
    AppendPayment(std::move(payment));
    Refresh();
}

// Pays the order online through the pay-code dialog. The gate is asked in two parts so that the
// clash with a bank card payment is reported between them. A paid result replaces the session's
// order and closes the screen; every other outcome leaves the order for another tender.
void PaymentScreenModel::OnlinePayKey()
{
    if (m_session.FBusy)
        return;
    core::IPrompt &prompt = m_parts.Settle.Prompt;
    model::TPosOrder &order = m_session.Order();
    if (auto refusal =
            CheckTenderGate(order, kOnline, TenderChecks{true, false, false, false}, prompt)) {
        ShowTenderRefusal(*refusal, prompt);
        return;
    }
    const auto pos = params::HasSession() ? params::Session().PosConfig() : nullptr;
    if (pos && pos->MisAllinPay.Enabled && calc::FindPayment(order, kBankCard)) {
        prompt.message("【银联卡】和【线上结算】不能同时使用！");
        return;
    }
    if (auto refusal =
            CheckTenderGate(order, kOnline, TenderChecks{false, true, false, false}, prompt)) {
        ShowTenderRefusal(*refusal, prompt);
        return;
    }
    if (!order.SupportPaymentTypes.empty()
        && order.SupportPaymentTypes.find(kOnline) == std::string::npos) {
        prompt.message("该身份权益不支持此支付方式！");
        return;
    }
    // Set after the refusals above, which return without a guard. From here the guard clears the
    // flag on each way out, including exceptions.
    m_session.FBusy = true;
    struct OnlineBusyGuard
    {
        CheckoutSession &Session;
        ~OnlineBusyGuard() { Session.FBusy = false; }
    } guard{m_session};
    std::string code;
    std::string payType;
    // the online settlement works on a copy: the screen's order stays as it was unless paid
    std::unique_ptr<model::TPosOrder> copy;
    int step = 0;
    // Starts as cancelled, so nothing counts as paid until PayOnline has returned its own result.
    int result = kOnlinePayCancelled;
    try {
        if (!m_parts.Online.InputPayCode(order, code, payType))
            return;
        // Clone returns a pointer to a base type, so ownership is released and taken over again as
        // TPosOrder. The cast relies on the clone of an order being an order.
        copy.reset(static_cast<model::TPosOrder *>(order.Clone().release()));
        result = m_parts.Online.PayOnline(copy, step, payType, code);
    } catch (const std::exception &e) {
        core::LogError(std::string("线上支付失败：") + e.what());
        prompt.message(core::Format("线上支付失败：%s", core::TranslateDbErrorText(e.what())));
        return;
    }
    core::LogInfo(core::Format("线上结算结果：%d, AStep:%d", result, step));
    // `copy` is tested again because PayOnline receives the owning pointer itself and could leave
    // it empty.
    if (result == kOnlinePayPaid && copy) {
        // The local `order` still refers to the order replaced here, so it must not be used after
        // this line.
        m_session.ReplaceOrder(std::move(copy));
        m_result = PaymentScreenResult::Ok;
        return;
    }
    // not paid (or to stay): the cashier takes another tender on the order as it was
    ShowTotals();
}

namespace {

//! Keeps the screen busy while a card dialog runs.
struct CardDialogBusy
{
    explicit CardDialogBusy(CheckoutSession &session)
        : Session(session)
    {
        Session.FBusy = true;
    }
    ~CardDialogBusy() { Session.FBusy = false; }
    // A copy's destructor would clear FBusy while the dialog is still running, so copying is ruled
    // out.
    CardDialogBusy(const CardDialogBusy &) = delete;
    CardDialogBusy &operator=(const CardDialogBusy &) = delete;
    CheckoutSession &Session;
};

} // namespace

void PaymentScreenModel::AppendCardPayment(std::unique_ptr<model::TPayment> payment)
{
    const model::TPosOrder &order = m_session.Order();
    // an order fully paid by coupons gets no card payment of nothing
    if (std::fabs(order.OrderTotalMoney - order.OrderCouponPaymentMoney) < 0.001
        && payment->PaymentMoney < 0.001)
        return;
    AppendPayment(std::move(payment));
}

// Called after Refresh, because the recalculation may change the order's points. It replaces a
// value the cashier typed earlier with the order's own.
void PaymentScreenModel::ShowOrderPoint()
{
    const model::TPosOrder &order = m_session.Order();
    m_session.PointValue = order.OrderPoint;
    m_state.Point = Money(order.OrderPoint);
}

// Takes a stored-value card payment. Checks come before dialogs: the tender gate, the rule against
// cards on client orders, and the cashier's privilege; the medium is chosen next, and then the
// remaining gate check and the order of tenders are tested.
void PaymentScreenModel::ICCardKey()
{
    core::IPrompt &prompt = m_parts.Settle.Prompt;
    model::TPosOrder &order = m_session.Order();
    if (auto refusal =
            CheckTenderGate(order, kICCard, TenderChecks{true, true, false, false}, prompt)) {
        ShowTenderRefusal(*refusal, prompt);
        return;
    }
    auto sale = params::GetPosSaleParam();
    if (params::HasSession()
        && params::Session().TenantLists().Contains(config::tenantlist::ThirdPartyPayment,
                                                    params::Session().BookCode())
        && sale && sale->EnableCardOrPosClient && !order.ClientFid.empty()) {
        prompt.message("当前单据已有客户关联，不允许使用卡结算功能！");
        return;
    }
    std::string authoriser;
    if (!params::CheckPrivilege("消费卡消费", authoriser, "查询"))
        return;
    const CardTenderParts &cards = *m_parts.Cards.Parts;
    const std::optional<std::string> medium = cards.Ports.ChooseCardStorage();
    // The busy flag is tested after the choice, since this method does not set it until the card
    // dialog is about to open.
    if (!medium || m_session.FBusy)
        return;
    if (auto refusal =
            CheckTenderGate(order, kICCard, TenderChecks{false, false, false, true}, prompt)) {
        ShowTenderRefusal(*refusal, prompt);
        return;
    }
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    if (sale && sale->EnableCardPayDiscount && payments && payments->Count() > 0) {
        // When card payments can carry a discount, cash and online payments have to come last.
        // Cash followed by a card is refused here, while a card followed by cash passes.
        for (const char *last : {kCash, "线上结算"})
            if (calc::HasPaymentType(order, last)) {
                prompt.message(core::Format("[%s]支付方式必须最后录入！", last));
                return;
            }
    }
    // Lives until the method returns, so the screen stays busy through the dialog, the new payment
    // and the recalculation.
    CardDialogBusy busy(m_session);
    std::unique_ptr<model::TPayment> payment = PreparePayment();
    payment->PaymentPayBy = kICCard;
    payment->AccountBankNum = 0;
    if (!ShowICCardInputDlg(cards,
                            *m_parts.Cards.Dialogs,
                            order,
                            *payment,
                            *medium,
                            {},
                            0,
                            m_parts.Cards.RemoteCheck))
        return;
    AppendCardPayment(std::move(payment));
    Refresh();
    ShowOrderPoint();
}

void PaymentScreenModel::PointKey()
{
    if (m_session.FBusy)
        return;
    core::IPrompt &prompt = m_parts.Settle.Prompt;
    model::TPosOrder &order = m_session.Order();
    if (auto refusal =
            CheckTenderGate(order, kPoints, TenderChecks{false, true, false, false}, prompt)) {
        ShowTenderRefusal(*refusal, prompt);
        return;
    }
    // Set before the medium is chosen, so unlike in ICCardKey the choice itself is also covered by
    // the busy flag.
    CardDialogBusy busy(m_session);
    if (auto refusal =
            CheckTenderGate(order, kPoints, TenderChecks{false, false, true, true}, prompt)) {
        ShowTenderRefusal(*refusal, prompt);
        return;
    }
    const CardTenderParts &cards = *m_parts.Cards.Parts;
    const std::optional<std::string> medium = cards.Ports.ChooseCardStorage();
    if (!medium)
        return;
    std::unique_ptr<model::TPayment> payment = PreparePayment();
    payment->PaymentPayBy = kPoints;
    std::string card;
    if (!ShowPointInput(cards, *m_parts.Cards.Dialogs, order, *payment, *medium, {}, {}, &card))
        return;
    // Must come before the move below, after which payment.get() would be null. The payment object
    // itself does not move, so its address remains a valid key. It must also be in the order
    // before Refresh, which drops cards whose payment is not found there.
    if (!card.empty())
        m_pointCards[payment.get()] = card;
    AppendPayment(std::move(payment));
    Refresh();
    ShowOrderPoint();
}

void PaymentScreenModel::CardChangeKey()
{
    core::IPrompt &prompt = m_parts.Settle.Prompt;
    model::TPosOrder &order = m_session.Order();
    if (auto refusal =
            CheckTenderGate(order, kWallet, TenderChecks{true, false, false, false}, prompt)) {
        ShowTenderRefusal(*refusal, prompt);
        return;
    }
    // one wallet payment per order, entered now or earlier
    if (calc::HasPaymentType(order, kWallet)) {
        prompt.tip(core::Format("收款方式[%s]只能输入一次。", kWallet));
        return;
    }
    if (auto refusal =
            CheckTenderGate(order, kWallet, TenderChecks{false, true, false, true}, prompt)) {
        ShowTenderRefusal(*refusal, prompt);
        return;
    }
    const CardTenderParts &cards = *m_parts.Cards.Parts;
    std::unique_ptr<model::TPayment> payment = PreparePayment();
    payment->PaymentPayBy = kWallet;
    payment->AccountBankNum = 0;
    // The wallet belongs either to the customer or to the card, depending on this setting, and
    // each has its own dialog. The customer path logs the text CustomerId, the card path the
    // number PaymentCustNum.
    if (params::IsCardChangeMigrateToCustomer()) {
        if (!ShowCustomerChangeInput(cards, *m_parts.Cards.Dialogs, order, *payment, {}, 0))
            return;
        core::LogInfo(core::Format(
            "录入会员%s, 零钱包金额%.2f元", payment->CustomerId, payment->PaymentMoney));
    } else {
        if (!ShowCardChangeInput(cards, *m_parts.Cards.Dialogs, order, *payment, {}, {}, {}))
            return;
        core::LogInfo(core::Format(
            "录入会员%d, 零钱包金额%.2f元", payment->PaymentCustNum, payment->PaymentMoney));
    }
    // Goes through the card variant, so a wallet payment of nothing is not added to an order
    // already covered by coupons.
    AppendCardPayment(std::move(payment));
    Refresh();
}

// Shows customer data for the chosen medium and leaves the order alone, so there is no tender gate
// and no recalculation. It is refused in practice mode.
void PaymentScreenModel::QueryIcCardKey()
{
    core::IPrompt &prompt = m_parts.Settle.Prompt;
    if (!params::CheckNotPracticeMode(prompt))
        return;
    const TCardTenderPorts &ports = m_parts.Cards.Parts->Ports;
    if (const std::optional<std::string> medium = ports.ChooseCardStorage())
        ports.ShowCustomerQueryForm(*medium);
}

// Hands over ownership of the order only after an Ok result; while the screen is open or after a
// cancel the caller gets null and the order stays in the session.
std::unique_ptr<model::TPosOrder> PaymentScreenModel::TakeOrder()
{
    if (m_result != PaymentScreenResult::Ok || !m_session.HasOrder())
        return nullptr;
    return m_session.TakeOrder();
}

// Hands the order over whatever the result, so a caller can get it back after a cancel; null when
// the session no longer holds one.
std::unique_ptr<model::TPosOrder> PaymentScreenModel::ReleaseOrder()
{
    return m_session.HasOrder() ? m_session.TakeOrder() : nullptr;
}

} // namespace checkout
