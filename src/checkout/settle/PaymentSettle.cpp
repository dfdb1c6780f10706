/*
 * Takes the session's order from the confirm key to a stored sale, or hands control back to the
 * screen. Run goes through the pending appeal, RunChecks, RunBankTerminal and Settle in that
 * order, and a stage that does not go on ends the run with its own outcome. The stages share the
 * session's order, which may be replaced by another object on the way. Trace numbers of charged
 * cards wait in m_unsettledTraces until a commit settles the sale or a void is attempted, in
 * Settle after a reversal or in DiscardFailedCommit when the cashier leaves. A failed commit
 * leaves its order number in m_failedOrderNo, which tells DiscardFailedCommit whose journal to
 * drop.
 */
#include "checkout/settle/PaymentSettle.h"

#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "calc/coupons/CouponRules.h"
#include "calc/members/CoinWallet.h"
#include "checkout/ports/IBankTerminalDispatch.h"
#include "checkout/ports/ICheckoutDevices.h"
#include "checkout/ports/IPendingAppealCheck.h"
#include "checkout/session/CheckoutOperations.h"
#include "checkout/session/CheckoutRegistry.h"
#include "checkout/session/CheckoutSession.h"
#include "checkout/settle/RefreshOrderForPayment.h"
#include "checkout/settle/TerminalCharges.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "localdb/orders/OrderNumberReservation.h"
#include "model/StateOps.h"
#include "params/members/CardLookups.h"
#include "params/members/CrmMemberParam.h"
#include "params/payment/PaymentRules.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "services/LocalServiceTexts.h"
#include "services/json/JsonLogMask.h"
#include "services/json/JsonValueForms.h"
#include "services/json/order/PosOrderJson.h"
#include "services/posorder.h"

#include <cmath>
#include <utility>

namespace checkout {

namespace {

// These texts are matched against the payment types of the order, and the cash name is also
// written into the zero payment, so the spelling is data and not display text.
constexpr const char *kCashTender = "现金";
constexpr const char *kWalletTender = "零钱包";
constexpr const char *kCcb = "中国建行";

//! Resets the busy flag however the step ends.
struct BusyGuard
{
    CheckoutSession &Session;
    ~BusyGuard() { Session.FBusy = false; }
};

} // namespace

// Passes when there is no sale parameter or the range rule is switched off; the points value is
// then not limited here.
bool CheckPointValue(const CheckoutSession &session, core::IPrompt &prompt)
{
    auto sale = params::GetPosSaleParam();
    if (!sale || !sale->ModifyPointActive)
        return true;
    const double range = sale->ModifyPointRange;
    const double difference = session.PointValue - session.Order().OrderPoint;
    // The tolerance of 0.001 absorbs rounding at both ends. With 100 order points and a range of
    // 10, a value of 110 gives 10 - 10 = 0 and passes, 110.5 leaves 0.5 and is refused, and 89
    // gives -11 + 10 = -1 and is refused.
    if (difference - range <= 0.001 && difference + range >= -0.001)
        return true;
    prompt.message(core::Format("积分修改不能超过幅度[%f]", range));
    return false;
}

PaymentSettle::PaymentSettle(PaymentSettleParts parts)
    : m_parts(std::move(parts))
{}

// Only logs and shows the message; it does not end the step, so the caller must return false
// itself.
void PaymentSettle::Stop(const std::string &message, const std::string &logLine)
{
    if (!logLine.empty())
        core::LogError(logLine);
    m_parts.Prompt.message(message);
}

SettleOutcome PaymentSettle::Run(CheckoutSession &session)
{
    // Tested before the guard exists: a nested call that built its own guard would clear the flag
    // of the run still in progress.
    if (session.FBusy)
        return SettleOutcome::Stay;
    session.FBusy = true;
    BusyGuard guard{session};
    try {
        // an earlier online payment of this order may have gone through: never paid twice
        std::unique_ptr<model::TPosOrder> settled;
        switch (RunPendingAppealStep(m_parts.PendingAppeal, session.Order(), m_parts.Prompt, settled)) {
        case PendingAppealStep::Settled:
            // The session takes ownership of the order the appeal brought back. Checks, terminal
            // and commit are skipped, so LastCommit does not describe this settlement.
            session.ReplaceOrder(std::move(settled));
            return SettleOutcome::Settled;
        case PendingAppealStep::Stop:
            return SettleOutcome::Stay;
        case PendingAppealStep::GoOn:
            break;
        }
        // The checks stand before the terminal so that a sale they refuse has not charged a card
        // in this run.
        if (!RunChecks(session))
            return SettleOutcome::Stay;
        switch (RunBankTerminal(session)) {
        case TerminalStep::Cancel:
            return SettleOutcome::ClosedWithCancel;
        case TerminalStep::Stay:
            return SettleOutcome::Stay;
        case TerminalStep::Go:
            break;
        }
        return Settle(session);
    } catch (const std::exception &e) {
        // nothing of the sale is stored when a check itself fails
        core::LogError(std::string("结账检查失败：") + e.what());
        m_parts.Prompt.message(SettleFailureReason(e));
        return SettleOutcome::Stay;
    }
}

// Does more than check: it also refreshes the order and may add the zero cash line. The first
// refusal ends it, so the order of the tests decides which message the cashier sees.
bool PaymentSettle::RunChecks(CheckoutSession &session)
{
    model::TPosOrder &order = session.Order();
    // first of all: a settled sale (this checkout's, or one handed in again or copied) is
    // refused before anything of it is refreshed, opened, stored or printed
    if (IsSettledAlready(m_parts.Orders, order)) {
        Stop(services::kOrderAlreadySettled, core::Format("[普通结账]单据[%s]已结账", order.OrderNo));
        return false;
    }
    // Runs before the refresh, so the cashier's value is compared with the order's points as they
    // stood when the key was pressed.
    if (!CheckPointValue(session, m_parts.Prompt))
        return false;
    RefreshOrderForPayment(session, m_parts.Devices, m_parts.Prompt);

    // One open cash payment and one open wallet payment may stand side by side; two of the same
    // kind are refused.
    for (const char *tender : {kCashTender, kWalletTender})
        if (CountOpenPaymentsOfType(order, tender) >= 2) {
            Stop(core::Format("存在多次[%s]支付方式，请检查输入是否正确！", tender), "[普通结账]触发两次事件");
            return false;
        }
    if (params::OrderHasOnlinePaymentWithoutTransaction(order)) {
        Stop("单据存在[线上结算]支付方式，请检查输入是否正确！", "[普通结账]触发线上结算");
        return false;
    }
    // Less than one cent may stay open in either direction: 0.009 passes, while 0.01 and -0.01 are
    // refused. The extra 1e-9 keeps a floating-point 0.009 from falling on the wrong side.
    if (order.OrderBalance < -0.009 - 1e-9 || order.OrderBalance > 0.009 + 1e-9) {
        Stop(core::Format("如果用现金支付，还需%.2f元。", order.OrderBalance));
        return false;
    }
    if (!calc::ArePaymentSignsConsistent(order)) {
        // The cashier's message gives no detail, so the order itself goes to the log for the
        // diagnosis.
        core::LogError("check_porder：" + OrderLogText(order));
        Stop("支付方式输入不合法！");
        return false;
    }
    // Measures the whole change, since SplitChangeToWallet runs later; a part that would go to the
    // wallet does not bring the amount under the limit.
    if (order.OrderChange >= 100 - 1e-9) {
        Stop("找零金额不允许大于100");
        return false;
    }
    // a service the order needs and this till cannot run: refused before anything is stored
    const std::string missing = m_parts.Services.MissingServiceFor(order);
    if (!missing.empty()) {
        Stop(core::Format("单据包含[%s]，当前版本暂不支持结算！", missing));
        return false;
    }
    // Null means that nobody registered the check, and the order passes this point without it. On
    // a refusal no message is added here, unlike the point balance check below.
    if (const PreCommitCheck *remote = m_parts.Services.FindCheck(precheck::CheckOrderCouponsRemote))
        if (!(*remote)(order, m_parts.Prompt))
            return false;
    if (!calc::CheckOrderCoupons(order, false, m_parts.Prompt))
        return false;
    const bool pointTender = calc::HasPaymentType(order, "积分消费") || calc::HasPaymentType(order, "积分抵扣");
    // The offline refusal concerns only orders with a point tender, and without a session the
    // connection is not tested at all.
    if (pointTender && params::HasSession() && !params::Session().IsOnline()) {
        Stop("积分抵扣/积分消费必须联网使用");
        return false;
    }
    if (const PreCommitCheck *points = m_parts.Services.FindCheck(precheck::CheckOrderPointBalance))
        if (!(*points)(order, m_parts.Prompt)) {
            Stop("积分不足, 无法使用积分");
            return false;
        }
    // This one only writes a log line for the listed tenants; an inconsistent total does not stop
    // the sale.
    if (params::HasSession()
        && params::Session().TenantLists().Contains(config::tenantlist::SettleTraceTenants, order.SystemBookCode)
        && !calc::IsOrderTotalConsistent(order))
        core::LogError("check_porder：" + OrderLogText(order));
    // Comes last so that the tests above see only the tenders that were really entered, and a
    // refused order does not gain a line.
    AddZeroCashPayment(order);
    return true;
}

// Gives an order with nothing to pay and no tender, such as a sale of 0.00, one cash payment with
// zero amounts. An order that has a payment or still has a balance is left as it is.
void PaymentSettle::AddZeroCashPayment(model::TPosOrder &order)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    if (order.OrderBalance >= 0.0001 || (payments && payments->Count() > 0))
        return;
    model::TPayment *payment = order.GetPaymentArray()->Add();
    if (params::HasSession()) {
        params::ISessionState &session = params::Session();
        payment->SystemBookCode = session.BookCode();
        payment->BranchNum = session.BranchNum();
        if (auto shift = session.ActiveShift()) {
            // The active shift overrides the session's book code and branch, but an empty book
            // code in the shift keeps the session's. The business day and shift number are set
            // only when a shift is active.
            payment->SystemBookCode = shift->BookCode.empty() ? payment->SystemBookCode : shift->BookCode;
            payment->BranchNum = shift->BranchNum;
            payment->ShiftTableBizday = shift->ShiftTableBizday;
            payment->ShiftTableNum = shift->ShiftTableNum;
        }
        payment->PaymentTime = session.Now();
    } else {
        payment->PaymentTime = core::Now();
    }
    payment->PaymentPayBy = kCashTender;
    payment->PaymentRound = 0;
    payment->PaymentReceive = 0;
    payment->PaymentMoney = 0;
    payment->PaymentChange = 0;
    payment->PaymentPaid = 0;
    payment->PaymentBalance = 0;
    // The injected function wins over the platform's own machine number, here as in the commit,
    // which is handed the same function.
    payment->PaymentMachine = m_parts.MachineId ? m_parts.MachineId() : platform::MachineId();
}

// Keeps two decisions apart: `store` moves this sale's change to the wallet, while
// `storeToWallet`, the result, asks for the wallet to be switched on for later sales. False
// therefore does not mean that no change was stored.
bool SplitChangeToWallet(model::TPosOrder &order, core::IPrompt &prompt, const AfterCommitServices &services)
{
    bool storeToWallet = false;
    bool store = false;
    const std::string question = "是否开启会员零钱包功能？开启后每次找零金额少于【%.2f】零钱均会自动存入零钱包, "
                                 "本次存入零钱包金额 ￥%.2f元？";
    // Switching the wallet on needs a registered service; without one the cashier's answer 1 has
    // the effect of answer 3.
    const bool switchRegistered = services.IsRegistered(service::RemoteSetCustomerEnableCoinWallet);
    double wallet = 0;
    if (params::IsCardChangeMigrateToCustomer()) {
        // Without an identified member, or with card change disabled on the order, the change
        // stays in cash and no question is asked.
        if (!order.EnableCardChange || order.CustomerId.empty())
            return false;
        wallet = calc::CalcCoinWalletMoney(order.OrderChange, prompt);
        auto crm = params::GetCrmMemberParam(prompt);
        // The member's wallet is already on, so the change is stored without the switch-on
        // question. The hint setting can still ask for each sale, but only when there is an amount
        // to store.
        if (crm && crm->EnableCoinWallet && order.CardUserChangeEnabled) {
            store = true;
            if (wallet > 0.001 && crm->CoinWalletEveryHint)
                store = prompt.confirm(core::Format("是否将本次零钱【￥%.2f】存入零钱包？", wallet));
        } else if (crm && crm->EnableCoinWallet && wallet > 0.001) {
            const int answer = prompt.confirmThreeAnswers(
                core::Format(question, calc::GetCoinWalletUnit(prompt), wallet));
            // Answer 1 stores the change and switches the wallet on, answer 3 stores it this once,
            // and any other answer leaves it in cash.
            store = answer == 1 || answer == 3;
            // without the wallet switch the change is stored this time only
            storeToWallet = answer == 1 && switchRegistered;
        }
    } else {
        // The same decision by the card's own settings, where card user number 0 stands for no
        // card. An enabled wallet is used here without a per-sale hint.
        if (!order.EnableCardChange || order.OrderCardUserNum == 0)
            return false;
        wallet = calc::CalcCoinWalletMoney(order.OrderChange, prompt);
        auto card = params::GetCardParameter();
        if (card && card->EnableCardChange && order.CardUserChangeEnabled) {
            store = true;
        } else if (card && card->EnableCardChange && wallet > 0.001) {
            const int answer = prompt.confirmThreeAnswers(
                core::Format(question, calc::GetCoinWalletUnit(prompt), wallet));
            store = answer == 1 || answer == 3;
            storeToWallet = answer == 1 && switchRegistered;
        }
    }
    if (store) {
        // Cash and wallet parts must add up to the former change: when 0.47 of a change of 3.47
        // goes to the wallet, OrderCardChange becomes 0.47 and OrderChange 3.00.
        order.OrderCardChange = wallet;
        order.OrderChange -= order.OrderCardChange;
    }
    return storeToWallet;
}

bool PaymentSettle::SplitChangeToWallet(model::TPosOrder &order)
{
    return checkout::SplitChangeToWallet(order, m_parts.Prompt, m_parts.Services);
}

// Goes on at once when there is no session, no configuration or the terminal is disabled.
// Otherwise the journal is kept under FOrigOrderNo, even while the order carries a different
// number for the terminal, and the returns after the journal is opened put the original number
// back.
PaymentSettle::TerminalStep PaymentSettle::RunBankTerminal(CheckoutSession &session)
{
    std::shared_ptr<const config::TRetailPosConfig> config =
        params::HasSession() ? params::Session().PosConfig() : nullptr;
    if (!config || !config->MisAllinPay.Enabled)
        return TerminalStep::Go;
    const std::string payType = config->MisAllinPay.PayType;
    session.FOrigOrderNo = session.Order().OrderNo;
    bool preSaved = false;
    if (payType == kCcb) {
        model::TPosOrder &order = session.Order();
        if (!order.OrderNo.empty()) {
            order.OriOrderNo = order.OrderNo;
            if (!m_parts.Registry.IsOnlinePayOrderNoUsed(order.OrderNo)) {
                m_parts.Registry.AddUsedOnlinePayOrderNo(order.OrderNo);
            } else {
                // The plain number was already used for an online payment, for instance by an
                // earlier try of this sale. With number A100 and suffix 01 the terminal sees
                // A10001, OrderPayNo holds 01 and OriOrderNo keeps A100.
                const std::string suffix = m_parts.Registry.NextOrderNoSuffix();
                order.OrderNo += suffix;
                order.OrderPayNo = suffix;
            }
        } else {
            // The save hands back a different order object. The tenders are copied beforehand and
            // put on that object, so the terminal works on the payments the cashier entered.
            std::unique_ptr<model::TPaymentArray> payments;
            if (order.PeekPaymentArray())
                payments.reset(static_cast<model::TPaymentArray *>(order.PeekPaymentArray()->Clone().release()));
            std::unique_ptr<model::TPosOrder> saved = m_parts.Orders.SaveOrUpdate(&order);
            if (payments)
                saved->SetPaymentArray(std::move(payments));
            // From here the session holds another order, so the code below asks for
            // session.Order() again instead of keeping the earlier reference.
            session.ReplaceOrder(std::move(saved));
            session.FOrigOrderNo = session.Order().OrderNo;
            preSaved = true;
        }
    }
    if (session.Order().OrderNo.empty()) {
        // the journal of the charge is kept under the sale's number: drawn now, the commit
        // keeps it
        if (m_parts.ReserveNumbers)
            m_parts.ReserveNumbers(session.Order());
        else
            localdb::ReserveOrderNumbers(session.Order());
        session.FOrigOrderNo = session.Order().OrderNo;
    }
    TerminalJournal terminal(m_parts.Journal, session.FOrigOrderNo, payType, preSaved);
    // Only this pay type may have had a suffix added, so only its number needs restoring. A suffix
    // left on the order would carry over into the commit.
    auto restoreNumber = [&] {
        if (payType == kCcb)
            session.Order().OrderNo = session.FOrigOrderNo;
    };
    // an earlier settle of this sale left a call without answer: the slip decides first
    if (!terminal.Unanswered().empty()
        && AskUnansweredLines(m_parts.Prompt, session.Order(), session.FOrigOrderNo, terminal) == SlipAnswer::Later) {
        restoreNumber();
        return TerminalStep::Stay;
    }
    // One turn is one run of the terminal over the order. It repeats only after the cashier chose
    // a retry or entered the slip's trace numbers; every other path below returns.
    for (;;) {
        const params::TTerminalAnswer answer = m_parts.BankTerminal.RunOrder(session.Order(), 2, payType, &terminal);
        if (answer.Paid()) {
            restoreNumber();
            // Added to the set and not assigned, so that traces still unsettled from an earlier
            // run on this screen are kept and can be voided too.
            const std::set<std::string> charged = terminal.ChargedTraces();
            m_unsettledTraces.insert(charged.begin(), charged.end());
            m_terminalPayType = payType;
            return TerminalStep::Go;
        }
        // An unknown outcome must not be offered as a plain retry, because the card may already be
        // charged; the slip has to be read first. A definite failure needs just a yes or no.
        if (answer.Outcome.IsUnknown()) {
            if (AskUnknownLines(session.Order(), answer, terminal))
                continue;
        } else if (m_parts.Prompt.confirm(
                       core::Format("银行卡支付失败[%s]\r\n点击“是”将进行重试，点击“否”将自动退出。", answer.Message))) {
            continue;
        }
        // leaving: what this sale charged is voided first, and only then is anything dropped
        const params::TTerminalAnswer voided =
            VoidChargedLines(m_parts.BankTerminal, session.Order(), payType, terminal.ChargedTraces());
        // While a charge could not be given back, neither the journal nor the sale may be dropped,
        // so the screen stays open.
        if (!voided.Paid()) {
            try {
                // A failed write is only logged, since the cashier must still be told about the
                // failed void.
                terminal.Write(session.Order());
            } catch (const std::exception &e) {
                core::LogError(std::string("结账日志写入失败：") + e.what());
            }
            restoreNumber();
            core::LogError(core::Format("单据[%s]银行卡撤销失败：%s", session.FOrigOrderNo, voided.Message));
            m_parts.Prompt.message(core::Format("银行卡撤销失败[%s]，请在终端处理后再退出", voided.Message));
            return TerminalStep::Stay;
        }
        // The proven charges are voided by now, but a call without answer cannot be voided by a
        // trace number. The journal is written and not removed, although the screen closes.
        if (!terminal.Unanswered().empty()) {
            // a call whose answer proved nothing stays journaled, named, until the slip decides
            double unknown = 0;
            // The cashier gets one total: open lines of 30.00 and 20.50 are shown as 50.50.
            for (const JournalUnansweredLine &line : terminal.Unanswered())
                unknown += line.Amount;
            try {
                terminal.Write(session.Order());
            } catch (const std::exception &e) {
                core::LogError(std::string("结账日志写入失败：") + e.what());
            }
            restoreNumber();
            core::LogWarn(core::Format("单据[%s]银行卡交易结果未知[%.2f]，已保留结账日志", session.FOrigOrderNo, unknown));
            m_parts.Prompt.message(core::Format(
                "单据[%s]银行卡交易结果未知[%.2f]元，未结账。\r\n请核对终端签购单，再次结账或重新登录时按签购单处理。",
                session.FOrigOrderNo, unknown));
            return TerminalStep::Cancel;
        }
        // Reached only when the charged lines are voided and no call is unanswered; removing the
        // journal earlier would lose the trace of a charge.
        terminal.Remove();
        if (payType == kCcb && terminal.PreSaved())
            VoidPreSavedOrder(m_parts.Orders, session.Order(), session.FOrigOrderNo);
        restoreNumber();
        return TerminalStep::Cancel;
    }
}

// Answer 1 marks the lines uncharged and retries, answer 3 asks for the trace numbers, and any
// other answer gives the sale up. When the entry of a trace number is cancelled, the question is
// asked again.
bool PaymentSettle::AskUnknownLines(model::TPosOrder &order,
                                    const params::TTerminalAnswer &answer,
                                    TerminalJournal &terminal)
{
    double unknown = 0;
    for (const params::TTerminalLine &line : answer.UnknownLines)
        unknown += line.Amount;
    for (;;) {
        const int choice = m_parts.Prompt.confirmThreeAnswers(core::Format(
            "银行卡交易结果未知[%s]，金额[%.2f]元\r\n请核对终端签购单：未扣款按【确定】重试，按【取消】退出，"
            "已扣款按【-】录入签购单流水号。",
            answer.Message, unknown));
        if (choice == 1) {
            // the cashier read on the slip that nothing was charged: the call goes again
            for (const params::TTerminalLine &line : answer.UnknownLines) {
                terminal.LineUncharged(order, line.PaymentIndex);
                // The log row is secondary to the journal: when it cannot be updated, the error is
                // logged and the retry still goes ahead.
                try {
                    MarkTerminalLogUnchargedByCashier(line.LogId);
                } catch (const std::exception &e) {
                    core::LogError(core::Format("银联支付日志[%s]更新失败：%s", line.LogId, e.what()));
                }
            }
            return true;
        }
        if (choice != 3)
            return false;
        if (EnterSlipTraceNumbers(order, answer, terminal))
            return true;
    }
}

// Can be called again after a cancelled entry. If the first of two lines was entered and the
// second cancelled, the next call asks only for the second, because the first already has its bill
// number.
bool PaymentSettle::EnterSlipTraceNumbers(model::TPosOrder &order,
                                          const params::TTerminalAnswer &answer,
                                          TerminalJournal &terminal)
{
    model::TPaymentArray *payments = order.PeekPaymentArray();
    // Each line is taken as a copy, because the answer is const and the typed trace number is
    // filled in before the line goes to the journal.
    for (params::TTerminalLine line : answer.UnknownLines) {
        if (!payments || line.PaymentIndex < 0 || line.PaymentIndex >= payments->Count())
            continue;
        model::TPayment &payment = *payments->GetItems(line.PaymentIndex);
        if (!payment.PaymentBillNo.empty())
            continue; // entered at an earlier answer
        const std::optional<std::string> typed =
            m_parts.Prompt.inputNumberString(core::Format("请输入签购单流水号[%.2f]", line.Amount), "", true);
        // A cancelled dialog and a blank entry both end up as an empty text and count as
        // cancelled.
        const std::string traceNo = typed ? services::json::TrimText(*typed) : std::string();
        if (traceNo.empty())
            return false;
        // Set before LineCharged, so the order passed to it already carries the number on the
        // payment.
        payment.PaymentBillNo = traceNo;
        line.TraceNo = traceNo;
        terminal.LineCharged(order, line);
        try {
            MarkTerminalLogByCashier(line.LogId, traceNo);
        } catch (const std::exception &e) {
            // the charge stands on the line and in the journal; the row keeps its answer
            core::LogError(core::Format("银联支付日志[%s]更新失败：%s", line.LogId, e.what()));
        }
    }
    return true;
}

// Builds the request, runs the commit and turns its status into the screen's outcome. The wallet
// split comes first, so that the commit receives the change already divided.
SettleOutcome PaymentSettle::Settle(CheckoutSession &session)
{
    model::TPosOrder &order = session.Order();
    const bool storeToWallet = SplitChangeToWallet(order);
    // Both stay off while the commit runs. After a refusal or failure only cancel is switched on
    // again, so the cashier's way out is through leaving the screen.
    session.SettleEnabled = false;
    session.CancelEnabled = false;

    auto sale = params::GetPosSaleParam();
    SettleRequest request;
    request.OpenDrawer = OpensDrawerBeforeCommit(order);
    request.ShownChange = session.ShownChange;
    request.Received = calc::SumPaymentReceive(order);
    request.StoreChangeToWallet = storeToWallet;
    request.AskBeforePrinting = sale && sale->ShowPrintTips;
    request.CheckoutOrder = &order;

    // Filled by position, so a change to the order of the members in SettlementParts has to be
    // followed here.
    SettlementParts parts{m_parts.Orders,   m_parts.Journal,  m_parts.Devices,        m_parts.Receipts,
                          m_parts.Services, m_parts.Prompt,   m_parts.Observer,       &m_parts.Registry,
                          m_parts.ReserveNumbers, m_parts.MachineId};
    SettlementCommit commit(std::move(parts));
    // Replaces the previous result, so a pointer obtained earlier from LastCommit is no longer
    // valid.
    m_lastCommit = std::make_unique<CommitResult>(commit.Run(order, request));

    switch (m_lastCommit->Status) {
    case CommitStatus::Refused:
        session.CancelEnabled = true;
        return SettleOutcome::Stay;
    case CommitStatus::FailedRemote:
    case CommitStatus::Failed:
        // Remembered only for a failed commit, not for a refused one. In both cases the charged
        // traces are kept, so that leaving the screen can void them.
        m_failedOrderNo = order.OrderNo;
        session.CancelEnabled = true;
        return SettleOutcome::Stay;
    case CommitStatus::Reversed:
        // the stored sale was reversed: the cards the terminal charged for it are given back
        if (!m_unsettledTraces.empty()) {
            const params::TTerminalAnswer voided =
                VoidChargedLines(m_parts.BankTerminal, order, m_terminalPayType, m_unsettledTraces);
            if (!voided.Paid()) {
                // the screen closes all the same (the sale is gone): the cashier voids the
                // charge at the terminal
                core::LogError(core::Format("单据[%s]已冲红，银行卡撤销失败：%s", order.OrderNo, voided.Message));
                m_parts.Prompt.message(core::Format("单据已冲红，银行卡撤销失败[%s]，请在终端撤销该笔交易", voided.Message));
            }
            // Cleared even when the void failed: the cashier has been told to void at the
            // terminal, and a later DiscardFailedCommit must not try the same traces again.
            m_unsettledTraces.clear();
        }
        return SettleOutcome::ClosedWithCancel;
    case CommitStatus::Settled:
    case CommitStatus::SettledWithWarning:
        // The charges now belong to a stored sale. If they stayed in the set, DiscardFailedCommit
        // would void the cards of a settled order.
        m_unsettledTraces.clear();
        break;
    }
    // The session's order gets a copy of the stored payments, because the saved order remains
    // owned by m_lastCommit and is still readable through LastCommit.
    if (const model::TPaymentArray *payments = m_lastCommit->Saved->PeekPaymentArray())
        order.SetPaymentArray(std::unique_ptr<model::TPaymentArray>(
            static_cast<model::TPaymentArray *>(payments->Clone().release())));
    return m_lastCommit->Status == CommitStatus::Settled ? SettleOutcome::Settled : SettleOutcome::SettledWithWarning;
}

// Voids first and drops the journal second. When the void fails, the traces and the failed number
// are kept, so the next attempt to leave starts again from the same state.
bool PaymentSettle::DiscardFailedCommit(model::TPosOrder &order)
{
    if (!m_unsettledTraces.empty()) {
        // a card charged for a sale that is not stored is given back before the screen closes
        const params::TTerminalAnswer voided =
            VoidChargedLines(m_parts.BankTerminal, order, m_terminalPayType, m_unsettledTraces);
        if (!voided.Paid()) {
            core::LogError(core::Format("单据[%s]银行卡撤销失败：%s", order.OrderNo, voided.Message));
            m_parts.Prompt.message(core::Format("银行卡撤销失败[%s]，请在终端处理后再退出", voided.Message));
            return false;
        }
        m_unsettledTraces.clear();
    }
    if (m_failedOrderNo.empty())
        return true;
    try {
        // A journal that cannot be removed does not hold the cashier on the screen; the error is
        // logged and the number is forgotten all the same.
        m_parts.Journal.Remove(m_failedOrderNo);
    } catch (const std::exception &e) {
        core::LogError(std::string("结账日志删除失败：") + e.what());
    }
    m_failedOrderNo.clear();
    return true;
}

} // namespace checkout
