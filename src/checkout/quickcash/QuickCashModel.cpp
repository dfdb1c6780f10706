/*
 * Takes an order from the typed cash amount to a stored sale. Show and Refresh fill the state from
 * the order, and AmountChanged and Press update it while the cashier types. Settle then raises the
 * paying and busy flags and calls RunSettle, which runs its checks, adds a cash payment,
 * recalculates and hands the order to SettlementCommit. Failures between adding the payment and
 * the commit take that payment off again, so the order can be tried once more. Leave turns the
 * settle state into the screen's result, which TakeOrder requires to be Ok.
 */
#include "checkout/quickcash/QuickCashModel.h"

#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "calc/coupons/CouponRules.h"
#include "calc/members/CoinWallet.h"
#include "checkout/ports/ICheckoutDevices.h"
#include "checkout/ports/IPendingAppealCheck.h"
#include "checkout/ports/ISpeechPrompt.h"
#include "checkout/settle/PaymentSettle.h"
#include "checkout/tender/AmountInputModels.h"
#include "checkout/tender/ManagerDiscountLimit.h"
#include "checkout/tender/TenderGate.h"
#include "config/TenantLists.h"
#include "core/AtomicFile.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/ERemoteException.h"
#include "model/sales.h"
#include "params/members/CardLookups.h"
#include "params/payment/PaymentRules.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "services/LocalServiceTexts.h"
#include "services/json/JsonLogMask.h"
#include "services/json/order/PosOrderJson.h"

#include <cmath>
#include <system_error>
#include <utility>

namespace checkout {

namespace {

constexpr const char *kCashPayBy = "现金";

// Payment times follow the session's clock; core::Now() serves only when no session exists.
core::TDateTime SessionNow()
{
    return params::HasSession() ? params::Session().Now() : core::Now();
}

std::string MoneyText(double value)
{
    return core::FormatFloat("0.00", value);
}

//! The amount edit's display: "#.##", "0.##" below 1.
std::string AmountDisplay(double value)
{
    return core::FormatFloat(std::fabs(value) < 1 ? "0.##" : "#.##", value);
}

// Used for the log and for the diagnostic file, so both get the masked form of the order.
std::string OrderJsonForLog(model::TPosOrder &order)
{
    return services::json::MaskedForLog(services::json::TPosOrderJson::ToJson(order, false)).dump();
}

// Missing sale parameters count as rounding switched off.
bool EnableCashRound()
{
    auto sale = params::GetPosSaleParam();
    return sale && sale->EnableCashRound;
}

// RunSettle refuses an order holding such a payment before it adds its own. An order without a
// payment array has none.
bool HasUnnumberedPayment(const model::TPosOrder &order)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    if (!payments)
        return false;
    for (int i = 0; i < payments->Count(); ++i)
        if ((*payments)[i]->PaymentNo.empty())
            return true;
    return false;
}

// Both switches must be on: the till's parameter and the flag of the order's card user.
bool WalletOn(const model::TPosOrder &order)
{
    return params::IsCardChangeEnabled() && order.CardUserChangeEnabled;
}

} // namespace

// Takes over the order, which must not be null, and computes nothing yet: the state is filled by
// Show.
QuickCashModel::QuickCashModel(QuickCashParts parts, std::unique_ptr<model::TPosOrder> order)
    : m_parts(std::move(parts))
    , m_order(std::move(order))
{}

QuickCashModel::~QuickCashModel() = default;

// Static, so it can be asked before a model is built for the order.
bool QuickCashModel::MayPayInCash(const model::TPosOrder &order, core::IPrompt &prompt)
{
    return calc::CheckCouponPaymentType(order, kCashPayBy, prompt);
}

// Must run before the keys are used: it decides whether the zero-out keys work and resets the
// rounding remainder. Settle state 2 means open and not yet settled; 1 means settled.
void QuickCashModel::Show()
{
    auto sale = params::GetPosSaleParam();
    m_zeroOutEnabled = sale && sale->CashPaymentNeedDiscount;
    m_state.ZeroOutVisible = m_zeroOutEnabled;
    m_busy = false;
    m_roundRemainder = 0;
    m_settleState = 2;
    m_state.Tips = "按ESC退出，按ENTER确认结帐";
    Refresh();
    m_parts.Devices.ShowTotal(m_order->OrderPaymentMoney);
}

// Rebuilds the whole display from the order, so an amount already typed is replaced by the amount
// due. It has to follow each change to the order's totals, as ApplyZeroOut does.
void QuickCashModel::Refresh()
{
    const model::TPosOrderDetailArray *lines = m_order->PeekPosOrderDetailArray();
    m_state.LineCount = std::to_string(lines ? lines->Count() : 0);
    m_state.DiscountMoney = MoneyText(m_order->OrderDiscountMoney);
    m_state.MgrDiscount = MoneyText(m_order->OrderMgrDiscountMoney);
    m_roundedDue = false;
    if (EnableCashRound()) {
        CashRounding();
    } else {
        m_state.AmountText = AmountDisplay(m_order->OrderBalance);
        m_state.Due = MoneyText(m_order->OrderBalance);
        m_amount = m_order->OrderBalance;
    }
    m_state.Paid = "0.00";
    m_state.Change = "0.00";
    m_state.ChangeIsRed = false;
    m_parts.Devices.CustomerScreenShowOrder(*m_order);
}

void QuickCashModel::CashRounding()
{
    const double due = m_order->OrderPaymentMoney - calc::SumPaymentMoney(*m_order) - m_order->OrderMgrDiscountMoney;
    const double rounded = params::RoundPaymentMoney(false, due);
    m_roundRemainder = params::PaymentRoundingRemainder(false, due);
    m_state.AmountText = AmountDisplay(rounded);
    m_state.Due = MoneyText(rounded);
    // Needs m_roundRemainder set above, since the change is worked out from it.
    AmountChanged(m_state.AmountText);
    // True when the whole balance is rounding remainder, for example a balance of 0.04 with a
    // remainder of 0.04. The balance itself is then rounded, and RunSettle refuses any cash typed
    // against the zero that results.
    if (std::fabs(m_order->OrderBalance - m_roundRemainder) < 0.001) {
        m_roundedDue = true;
        m_order->OrderBalance = params::RoundPaymentMoney(false, m_order->OrderBalance);
    }
}

// With the wallet on, the part of the change that goes to the coin wallet is left out, as the
// cashier does not hand it over. The result never falls below 0.
double QuickCashModel::ShownChange(double change) const
{
    if (!WalletOn(*m_order))
        return change;
    const double shown = change - calc::CalcCoinWalletMoney(change, m_parts.Prompt);
    return shown > 0 ? shown : 0;
}

// Text that cannot be parsed counts as 0. With 20 typed, 12.34 to pay, no manager discount, a
// remainder of 0.04 and the wallet off, the due is 12.30 and the change 7.70.
void QuickCashModel::AmountChanged(const std::string &text)
{
    m_state.AmountText = text;
    const std::optional<double> amount = ParseAmount(text);
    m_amount = amount.value_or(0);
    double due = m_order->OrderPaymentMoney - m_order->OrderMgrDiscountMoney;
    if (EnableCashRound())
        due -= m_roundRemainder;
    m_state.Paid = MoneyText(m_amount);
    double change = m_amount > due ? m_amount - due : 0;
    change = ShownChange(change);
    m_state.Change = MoneyText(change);
    m_state.ChangeIsRed = change > 0.001;
}

// Does nothing while a settle runs, because a zero-out would change the totals under it.
void QuickCashModel::Press(QuickCashKey key)
{
    if (!m_zeroOutEnabled || m_paying)
        return;
    switch (key) {
    case QuickCashKey::ZeroOut1:
        ApplyZeroOut(0.1);
        return;
    case QuickCashKey::ZeroOut2:
        ApplyZeroOut(0.2);
        return;
    case QuickCashKey::ZeroOut3:
        ApplyZeroOut(0.3);
        return;
    case QuickCashKey::ZeroOut4:
        ApplyZeroOut(0.4);
        return;
    case QuickCashKey::ZeroOutCustom: {
        // The prompt starts from the present discount; leaving it without a number keeps that
        // discount.
        const std::optional<double> typed = m_parts.Prompt.inputNumber(m_order->OrderMgrDiscountMoney, "抹零金额");
        if (!typed)
            return;
        ApplyZeroOut(*typed);
        return;
    }
    case QuickCashKey::ZeroOutClear:
        // Clearing takes the same path with 0, so it needs the discount right too.
        ApplyZeroOut(0);
        return;
    }
}

// Checks the right, then the bounds, then the limit, and touches the order only when all three
// pass.
void QuickCashModel::ApplyZeroOut(double amount)
{
    ManagerDiscountLimit limit(m_parts.Prompt, m_parts.Authorizer);
    if (!limit.CheckRight())
        return;
    const double due = m_order->OrderPaymentMoney;
    const bool refund = due <= 0.0001;
    // The discount may not exceed the amount to pay, in either direction. A sale of 10 refuses 12,
    // as 12 - 10 is above 0.0001; a refund of -10 refuses -12, as -10 + 12 is too.
    if ((refund && due - amount > 0.0001) || (!refund && amount - due > 0.0001)) {
        m_parts.Prompt.message("折扣金额不能超过支付金额！");
        return;
    }
    if (!limit.AcceptMoney(amount, due))
        return;
    ApplyManagerDiscount(*m_order, amount, limit.AuthorName());
    // Has to come before Refresh, which reads the recalculated balance and discount fields.
    calc::RecalcPosOrder(*m_order, true, 0);
    Refresh();
}

// Leaves the result Open and the settle state untouched, so Settle may be called again.
void QuickCashModel::StopSettle()
{
    m_state.Tips = kTipsIdle;
    m_paying = false;
    m_busy = false;
    m_state.CancelEnabled = true;
}

// The guard drops repeated presses: while one settle is paying, after the screen has a result, and
// once the order is settled.
void QuickCashModel::Settle()
{
    if (m_paying || m_result != QuickCashResult::Open || m_settleState == 1)
        return;
    m_paying = true;
    m_busy = true;
    m_state.CancelEnabled = false;
    m_state.Tips = kTipsBusy;
    const std::optional<double> typed = ParseAmount(m_state.AmountText);
    bool settled = false;
    try {
        settled = RunSettle(typed.value_or(0));
    } catch (const std::exception &e) {
        // a check itself failed: nothing of the sale is stored
        core::LogError(std::string("现金结算错误：") + e.what());
        m_parts.Prompt.message(SettleFailureReason(e));
    }
    // RunSettle returns true when it has set the flags and tip itself, which includes a failed or
    // reversed commit. Only false needs the clean-up here.
    if (!settled)
        StopSettle();
}

// Up to the point where the payment is added, a refusal can simply return: the payment array is
// still as it was. After that, each path that gives up before a commit must delete the last
// payment.
bool QuickCashModel::RunSettle(double amount)
{
    model::TPosOrder &order = *m_order;
    core::IPrompt &prompt = m_parts.Prompt;
    if (IsSettledAlready(m_parts.Orders, order)) {
        core::LogError(core::Format("[现金结账]单据[%s]已结账", order.OrderNo));
        prompt.message(services::kOrderAlreadySettled);
        return false;
    }
    // an earlier online payment of this order may have gone through: never paid twice
    std::unique_ptr<model::TPosOrder> paidOnline;
    switch (RunPendingAppealStep(m_parts.PendingAppeal, order, prompt, paidOnline)) {
    case PendingAppealStep::Settled:
        // The order paid online takes the place of a committed one. No cash payment is built and
        // no commit runs, so LastCommit() stays null on this path.
        m_settled = std::move(paidOnline);
        m_settleState = 1;
        FinishSettled();
        return true;
    case PendingAppealStep::Stop:
        return false;
    case PendingAppealStep::GoOn:
        break;
    }
    if (amount > kMaxTenderAmount) {
        prompt.message(core::Format("请检查现金支付金额%.2f是否有误。", amount));
        return false;
    }
    if (!HasAtMostTwoDecimals(amount)) {
        prompt.message("扣款金额只允许输入两位小数！");
        return false;
    }
    // Catches cash typed for a balance that CashRounding has rounded down to zero.
    if (m_roundedDue && std::fabs(order.OrderBalance) < 0.0001 && amount > 0.001) {
        prompt.message(core::Format("账单金额0元，请检查现金支付金额%.2f是否有误。", amount));
        return false;
    }
    // The remainder counts as paid: with a balance of 12.34 and a remainder of 0.04, 12.30 is
    // enough and 12.20 is refused. The 0.0001 absorbs floating-point error.
    if (amount + m_roundRemainder - order.OrderBalance < -0.0001) {
        prompt.message(core::Format("如果用现金支付，还需%.2f元。", order.OrderBalance - amount));
        return false;
    }
    m_state.Paid = MoneyText(amount);
    double change = amount > order.OrderBalance ? amount - order.OrderBalance : 0;
    change = ShownChange(change);
    m_state.Change = MoneyText(change);
    if (std::fabs(order.OrderBalance) < 0.0001 && amount > 0.001) {
        core::LogError("order_porder：" + OrderJsonForLog(order));
        prompt.message(core::Format("账单金额0元，请检查现金支付金额%.2f是否有误, 请关闭窗体重试。", amount));
        return false;
    }
    // Change of 100 or more is taken for a typing mistake, such as 200 typed for a balance of 100.
    // The 1e-9 keeps a value a hair under 100 from slipping through. The wallet's part is already
    // taken off.
    if (change >= 100 - 1e-9) {
        core::LogError("change_porder：" + OrderJsonForLog(order));
        prompt.message(core::Format("请检查找零金额%.2f，付款金额%.2f是否有误。", change, amount));
        return false;
    }
    if (HasUnnumberedPayment(order)) {
        core::LogError("[现金结账]触发两次事件");
        return false;
    }
    if (params::OrderHasOnlinePaymentWithoutTransaction(order)) {
        core::LogError("[现金结账]触发线上结算");
        prompt.message("单据存在[线上结算]支付方式，请检查输入是否正确！");
        return false;
    }
    // The remote coupon check is optional: when none is registered, only the local check below
    // decides.
    if (const PreCommitCheck *remote = m_parts.Services.FindCheck(precheck::CheckOrderCouponsRemote))
        if (!(*remote)(order, prompt))
            return false;
    if (!calc::CheckOrderCoupons(order, false, prompt))
        return false;
    // Asked before the payment is built, so an order that needs an unsupported service is turned
    // away unchanged.
    const std::string missing = m_parts.Services.MissingServiceFor(order);
    if (!missing.empty()) {
        prompt.message(core::Format("单据包含[%s]，当前版本暂不支持结算！", missing));
        return false;
    }

    // the payment, then the totals: the drawer opens only once the sale is in the journal
    core::LogInfo("开始构建支付明细");
    std::unique_ptr<model::TPayment> payment = PreparePayment();
    if (auto account = params::FindBranchCashAccount())
        payment->AccountBankNum = account->AccountBankNum;
    payment->PaymentTime = SessionNow();
    payment->PaymentPayBy = kCashPayBy;
    payment->PaymentRound = m_roundRemainder;
    // With a balance of 12.34, a remainder of 0.04 and 20 received, the due is 12.30: PaymentMoney
    // becomes 12.30 and PaymentChange 7.70. Exactly 12.30 received gives no change. Magnitudes are
    // compared, so negative amounts follow the same rule.
    const double due = order.OrderBalance - m_roundRemainder;
    payment->PaymentReceive = amount;
    if (std::fabs(amount) > std::fabs(due)) {
        payment->PaymentMoney = due;
        payment->PaymentChange = amount - due;
    } else {
        payment->PaymentMoney = amount;
        payment->PaymentChange = 0;
    }
    payment->PaymentPaid = payment->PaymentMoney;
    payment->PaymentBalance = 0;
    payment->PaymentMachine = m_parts.MachineId ? m_parts.MachineId() : platform::MachineId();
    std::string route;
    params::GetSameRoutePaymentName(kCashPayBy, route);
    // Without a route name for cash the order keeps the source it came with.
    if (!route.empty())
        order.OrderSource = route;
    order.GetPaymentArray()->Add(std::move(payment));
    core::LogInfo("完成构建支付明细");
    if (m_parts.Observer)
        m_parts.Observer->Reached(SettlePoint::PaymentBuilt, order.OrderNo, {});

    try {
        if (m_parts.Recalculate)
            m_parts.Recalculate(order);
        else
            calc::RecalcPosOrder(order, true, 0);
        core::LogInfo("完成单据明细计算");
    } catch (const std::exception &e) {
        // totals that may not match the lines are never stored
        core::LogError(std::string("单据明细异常：") + e.what());
        // Written before the payment is deleted, so the file shows the order as it was when the
        // calculation failed.
        WriteDiagnostic(OrderJsonForLog(order));
        order.GetPaymentArray()->Delete(order.GetPaymentArray()->Count() - 1);
        prompt.message(core::Format("支付失败：%s", e.what()));
        return false;
    }

    // Chooses the log wording only; the change is split the same way in both cases.
    const bool memberWallet = params::IsCardChangeMigrateToCustomer();
    core::LogInfo(memberWallet ? "计算找零金额" : "计算找零金额1");
    const bool storeToWallet = SplitChangeToWallet(order, prompt, m_parts.Services);
    core::LogInfo(memberWallet ? "完成找零金额" : "完成找零金额1");

    if (!calc::ArePaymentSignsConsistent(order)) {
        core::LogInfo("多次触发[确定]按钮。请退出后重试！");
        // Tenants on this list get the refusal in the log without a message; the payment is taken
        // off for them as well.
        const bool silent = params::HasSession()
                            && params::Session().TenantLists().Contains(config::tenantlist::SettleTraceTenants,
                                                                        order.SystemBookCode);
        if (!silent)
            prompt.message("多次触发[确定]按钮。请退出后重试！");
        order.GetPaymentArray()->Delete(order.GetPaymentArray()->Count() - 1);
        return false;
    }

    m_state.SettleEnabled = false;
    m_state.AmountEnabled = false;
    m_state.CancelEnabled = false;
    core::LogInfo("开始变更PosOrder");
    core::LogInfo("完成变更PosOrder");
    core::LogInfo("开始结账");

    const double shownChange = order.OrderChange;
    auto sale = params::GetPosSaleParam();
    SettleRequest request;
    // An order that takes only empty cash leaves the drawer shut. Otherwise it opens, unless some
    // payment type controls the drawer and cash is not set to open it.
    request.OpenDrawer = !params::OrderTakesOnlyEmptyCash(order)
                         && (!params::AnyPaymentTypeControlsCashDrawer() || params::ShouldOpenCashDrawerForPayment(kCashPayBy));
    request.ShownChange = shownChange;
    request.Received = amount;
    request.ChangeLastOnA280 = true;
    request.StoreChangeToWallet = storeToWallet;
    request.AskBeforePrinting = sale && sale->ShowPrintTips;
    request.CheckoutOrder = &order;

    SettlementParts parts{m_parts.Orders,   m_parts.Journal, m_parts.Devices,  m_parts.Receipts,
                          m_parts.Services, prompt,          m_parts.Observer, &m_parts.Registry,
                          m_parts.ReserveNumbers, m_parts.MachineId};
    SettlementCommit commit(std::move(parts));
    // Kept in a member so that LastCommit() can still report the outcome after the settle has
    // returned.
    m_lastCommit = std::make_unique<CommitResult>(commit.Run(order, request));
    switch (m_lastCommit->Status) {
    case CommitStatus::Refused:
        // nothing happened: the payment built for it goes again
        order.GetPaymentArray()->Delete(order.GetPaymentArray()->Count() - 1);
        return false;
    case CommitStatus::FailedRemote:
    case CommitStatus::Failed:
        // the commit showed its error; only cancel is left
        m_failedOrderNo = order.OrderNo;
        core::LogError("现金支付失败：" + order.OrderNo);
        m_paying = false;
        m_busy = false;
        m_state.CancelEnabled = true;
        m_state.Tips = kTipsIdle;
        return true;
    case CommitStatus::Reversed:
        m_paying = false;
        m_busy = false;
        m_state.CancelEnabled = true;
        // Closes the screen as cancelled, and the result also keeps Settle from running again.
        m_result = QuickCashResult::Cancel;
        return true;
    case CommitStatus::Settled:
    case CommitStatus::SettledWithWarning:
        break;
    }
    core::LogInfo("完成结账");
    m_busy = false;
    m_settleState = 1;
    // Moves the saved order out of the commit result, so LastCommit() no longer holds it.
    m_settled = std::move(m_lastCommit->Saved);

    core::LogInfo("开始整理小票信息");
    // The sale is already stored, so a speech error is only logged and cannot turn it into a
    // failure. The points are spoken as a whole number: 12.6 becomes 13.
    try {
        const double points = m_settled ? m_settled->OrderPoint : order.OrderPoint;
        if (m_parts.VoiceSpeak && m_parts.Speech.IsSpeechAvailable() && std::fabs(points) > 0.001)
            m_parts.Speech.Speak(core::Format("本次积分%.f分", points));
    } catch (const std::exception &e) {
        core::LogError(std::string("现金结算错误：") + e.what());
    }
    core::LogInfo("完成整理小票信息");
    FinishSettled();
    return true;
}

// Shared by the cash and the paid-online paths. Both set m_settleState to 1 first, which Leave
// relies on to keep the result Ok.
void QuickCashModel::FinishSettled()
{
    m_result = QuickCashResult::Ok;
    m_paying = false;
    m_busy = false;
    m_state.CancelEnabled = true;
    m_state.Tips = kTipsDone;
}

// Runs while a calculation error is being handled, so a failed write is logged and not raised; the
// caller can still take its payment off. The name is a timestamp down to the millisecond, and only
// the file's owner may read or write it.
void QuickCashModel::WriteDiagnostic(const std::string &json)
{
    const std::filesystem::path folder = m_parts.ProgramDir / "Cash";
    try {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::string name = core::FormatDateTime("yyyymmddhhnnsszzz", core::Now());
        core::WriteFileAtomically(folder / name, json,
                                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    } catch (const std::exception &e) {
        core::LogError(std::string("单据明细异常文件写入失败：") + e.what());
    }
}

void QuickCashModel::Cancel()
{
    Leave(true);
}

void QuickCashModel::Close()
{
    Leave(false);
}

// Ignored while a settle is busy. A settled sale ends as Ok even through the cancel key, so
// leaving cannot undo it.
void QuickCashModel::Leave(bool cancelKey)
{
    if (m_busy) {
        core::LogDebug(cancelKey ? "控制重复点击！" : "关闭控制重复点击！");
        return;
    }
    core::LogInfo(cancelKey ? "用户取消现金结算窗体" : "用户关闭现金结算窗体");
    if (m_settleState == 1) {
        core::LogInfo(cancelKey ? "现金结算完成，使用取消按钮退出现金结算页面！"
                                : "现金结算完成，使用关闭按钮退出现金结算页面！");
        m_result = QuickCashResult::Ok;
        return;
    }
    // A failed commit may have left a journal entry, which goes when the cashier gives up. If the
    // removal fails, that is logged and the screen still closes.
    if (!m_failedOrderNo.empty()) {
        try {
            m_parts.Journal.Remove(m_failedOrderNo);
        } catch (const std::exception &e) {
            core::LogError(std::string("结账日志删除失败：") + e.what());
        }
        m_failedOrderNo.clear();
    }
    m_result = QuickCashResult::Cancel;
}

// Frees the flags only; the result, the settle state and the order stay as they are.
void QuickCashModel::Reset()
{
    // receipt exports are made per print job: there is no cached exporter to drop
    m_paying = false;
    m_busy = false;
    m_state.CancelEnabled = true;
}

// Hands the order over once: a second call finds m_settled empty and returns null.
std::unique_ptr<model::TPosOrder> QuickCashModel::TakeOrder()
{
    if (m_result != QuickCashResult::Ok || !m_settled)
        return nullptr;
    return std::move(m_settled);
}

} // namespace checkout
