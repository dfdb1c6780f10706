/*
 * Gives the till its bank-terminal dispatch and joins two callers to it: the shift close and the
 * card screens. Both adapters hold a function that returns the dispatch and ask it at every call,
 * so they can be built before the dispatch exists. A missing dispatch is an exception at the shift
 * close and a refusal with a text at the card screens. Deposits paid by code go through the
 * checkout entry first; the rural-credit one then charges through the dispatch as well.
 */
#include "shell/wiring/BankTerminalWiring.h"

#include "checkout/api/CheckoutEntry.h"
#include "checkout/settle/TerminalCharges.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "devices/bankterm/SimulatedTerminals.h"
#include "params/payment/OnlineChannel.h"
#include "shell/DeviceModule.h"
#include "shell/wiring/OnlinePayWiring.h"

namespace shell {

namespace {

//! With the device simulators (the demo), every terminal approves what it gets. The terminals
//! live as long as the process, as the simulators' scripted answers do.
void StartDemoTerminals(TDeviceModule &module)
{
    using devices::bankterm::TerminalLayout;
    // Held by pointer, so each terminal keeps its address while the vector grows. Nothing here
    // empties the list: a further call adds to it.
    static std::vector<std::unique_ptr<devices::bankterm::TScriptedTerminal>> terminals;
    // The name is the key the simulator is looked up by, the layout is what the scripted terminal
    // is built with; a library without a row gets no scripted terminal here.
    const std::pair<const char *, TerminalLayout> libraries[] = {
        {"ALLINPAY.MisPos", TerminalLayout::Allinpay}, {"TUmsocx", TerminalLayout::UmsControl},
        {"posinf.dll", TerminalLayout::Guiyang},       {"bankpos.dll", TerminalLayout::Ccb},
        {"MisPos.dll", TerminalLayout::Ningbo},        {"Proxydll.dll", TerminalLayout::ZjRural},
        {"ChulianTrans.dll", TerminalLayout::Chulian},
    };
    // A name without a simulator is passed over, so on a till whose backends give none the loop
    // makes no terminal at all.
    for (const auto &[library, layout] : libraries)
        if (const std::shared_ptr<devices::SimulatedBackend> sim = module.Backends().Simulator(library)) {
            terminals.push_back(std::make_unique<devices::bankterm::TScriptedTerminal>(layout));
            terminals.back()->Install(*sim);
        }
}

} // namespace

std::unique_ptr<devices::bankterm::TBankTerminalDispatch>
MakeTillBankTerminal(TDeviceModule &devices,
                     const std::filesystem::path &programDir,
                     core::IPrompt *prompt,
                     localdb::TShopDBPool *pool,
                     services::allpay::TRefundNumbers &refundNumbers)
{
    // The maker is kept and called again for each payment; no services are created while the
    // dispatch is being built.
    OnlinePayServicesMaker services = TillOnlinePayServicesMaker(refundNumbers);
    StartDemoTerminals(devices);
    // The parts are given by position, so a new or moved member of TBankTerminalParts has to be
    // followed here.
    return std::make_unique<devices::bankterm::TBankTerminalDispatch>(devices::bankterm::TBankTerminalParts{
        devices.Libraries(), programDir, prompt, pool,
        [services](model::TPosOrder &order, int kind, const std::string &payType, std::string &message) {
            // The maker was captured by value and so outlives this function. Each payment gets its
            // own queries; `info` ends here and only `message` goes back to the terminal's caller.
            params::OnlinePayQueries queries(services());
            std::string info;
            return params::PayOrderByOnlineChannel(queries, order, kind, payType, message, info);
        },
        nullptr});
}

// True means the terminal reported the batch as done; a refused and an unknown outcome both come
// back as false, with `error` as the dispatch left it.
bool TShiftCloseBankTerminal::PayAmountByBankTerminal(const std::string &cardType,
                                                      int kind,
                                                      double amount,
                                                      const std::string &bankType,
                                                      std::string &error)
{
    // The function itself may be empty, and calling an empty std::function throws, so it is tested
    // before its result is.
    devices::bankterm::TBankTerminalDispatch *dispatch = m_dispatch ? m_dispatch() : nullptr;
    if (!dispatch)
        throw std::runtime_error("银行卡终端尚未就绪");
    std::string trace;
    // the batch settlement moves no money: only its end counts
    return dispatch->PayAmountByBankTerminal(cardType, kind, "", trace, bankType, error, "", amount).IsDone();
}

// The number is emptied before the look-up, so a trace left from an earlier call cannot pass for
// that of a call never made. `error` is written only when null is returned.
devices::bankterm::TBankTerminalDispatch *TCardScreensBankTerminal::Ready(std::string &traceNo, std::string &error)
{
    traceNo.clear();
    devices::bankterm::TBankTerminalDispatch *dispatch = m_dispatch ? m_dispatch() : nullptr;
    if (!dispatch)
        error = "银行卡终端尚未就绪";
    return dispatch;
}

// The dispatch takes these values in another order: the trace number before the pay type, the
// error before the document number. Most are strings, so two swapped ones could still compile.
services::TPeerOutcome TCardScreensBankTerminal::PayAmountByBankTerminal(const std::string &transaction,
                                                       int kind,
                                                       const std::string &voucher,
                                                       const std::string &payType,
                                                       const std::string &documentNo,
                                                       double amount,
                                                       std::string &traceNo,
                                                       std::string &error,
                                                       const cards::TTerminalCallStarting &starting)
{
    auto *dispatch = Ready(traceNo, error);
    if (!dispatch)
        return services::TPeerOutcome::Refused(error);
    return dispatch->PayAmountByBankTerminal(transaction, kind, voucher, traceNo, payType, error, documentNo, amount,
                                             starting);
}

// Takes no document number, unlike the other two charges. The outcome goes back as it came, so an
// unknown result stays distinct from a refusal; PayDepositByRuralBankCode relies on that.
services::TPeerOutcome TCardScreensBankTerminal::PayAmountByRuralBankTerminal(const std::string &transaction,
                                                            int kind,
                                                            const std::string &payTypeName,
                                                            double amount,
                                                            std::string &traceNo,
                                                            std::string &error,
                                                            const cards::TTerminalCallStarting &starting)
{
    auto *dispatch = Ready(traceNo, error);
    if (!dispatch)
        return services::TPeerOutcome::Refused(error);
    return dispatch->PayAmountByZjRuralChannel(transaction, kind, payTypeName, traceNo, error, amount, starting);
}

services::TPeerOutcome TCardScreensBankTerminal::PayAmountByChulianTerminal(const std::string &transaction,
                                                          int kind,
                                                          const std::string &payTypeName,
                                                          const std::string &documentNo,
                                                          double amount,
                                                          std::string &traceNo,
                                                          std::string &error,
                                                          const cards::TTerminalCallStarting &starting)
{
    auto *dispatch = Ready(traceNo, error);
    if (!dispatch)
        return services::TPeerOutcome::Refused(error);
    // Here the pay type and the document number follow the error, unlike in the bank-card call;
    // the third argument is left empty.
    return dispatch->ChulianPayAmount(transaction, kind, "", traceNo, error, payTypeName, documentNo, amount, starting);
}

// The refusal carries an empty text: the reason goes to the log alone, so a caller has nothing to
// show from it.
services::TPeerOutcome TCardScreensBankTerminal::PayDepositByChulianCode(model::TCardDeposit &deposit,
                                                                         const cards::TTerminalCallStarting &starting)
{
    checkout::ICheckoutEntry *entry = m_entry ? m_entry() : nullptr;
    if (!entry) {
        core::LogError("触联支付：收银台尚未就绪");
        return services::TPeerOutcome::Refused("");
    }
    return entry->ShowChulianDepositPay(deposit, starting);
}

// Records what the cashier read on the slip for the dispatch's last amount call, so it has to come
// before another such call. An empty `traceNo` marks the log row as not charged; a number such as
// "000123" marks it with that number.
void TCardScreensBankTerminal::AnswerLastCallBySlip(const std::string &traceNo)
{
    devices::bankterm::TBankTerminalDispatch *dispatch = m_dispatch ? m_dispatch() : nullptr;
    // A missing dispatch also gives an empty id, so the one test below covers both cases and
    // `dispatch` is not null after it.
    const std::string logId = dispatch ? dispatch->LastAmountCallLogId() : std::string();
    if (logId.empty()) {
        core::LogError("银行卡终端交易记录不存在，签购单结果未登记：" + traceNo);
        return;
    }
    if (traceNo.empty())
        checkout::MarkTerminalLogUnchargedByCashier(logId, dispatch->LogPool());
    else
        checkout::MarkTerminalLogByCashier(logId, traceNo, dispatch->LogPool());
}

// False covers a missing checkout, a cancelled dialog, a refusal and an unknown result; `error`
// tells them apart.
bool TCardScreensBankTerminal::PayDepositByRuralBankCode(model::TCardDeposit &deposit, std::string &error,
                                                         const cards::TTerminalCallStarting &starting)
{
    checkout::ICheckoutEntry *entry = m_entry ? m_entry() : nullptr;
    if (!entry) {
        error = "收银台尚未就绪";
        return false;
    }
    if (!entry->ShowBankInputForDeposit(deposit)) {
        error = "已取消支付";
        return false;
    }
    // the dialog only tells the channel of the customer's code: the money is taken there
    std::string trace;
    // The pay type name is read only after the dialog has returned, since the dialog is what puts
    // the channel's name into the deposit.
    const services::TPeerOutcome outcome =
        PayAmountByRuralBankTerminal("01", 2, deposit.DepositPaymentTypeName, deposit.DepositCash, trace, error, starting);
    // Replaces the channel's own text, because the money may have been taken: for a deposit of 200
    // the cashier reads "[200.00]元" and is told to check the slip before trying again.
    if (outcome.IsUnknown())
        error = core::Format("银行卡交易结果未知[%.2f]元，请核对终端签购单，确认未扣款后再存款", deposit.DepositCash);
    if (!outcome.IsDone())
        return false;
    // A charge done without a trace number leaves the deposit's earlier reference as it was.
    if (!trace.empty())
        deposit.DepositBillref = trace;
    return true;
}

} // namespace shell
