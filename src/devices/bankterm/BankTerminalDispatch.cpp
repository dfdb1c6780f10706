/*
 * Carries a payment from the till to the bank terminal integration its pay type names and brings
 * back one of three outcomes: done, refused or unknown. The order form walks the payment lines of
 * an order, the amount form makes one call for a given amount, and both go through RunCall.
 * RunCall writes a log row before the terminal is reached and updates it afterwards. Whether that
 * row was stored decides what an exception means: before it nothing was sent and the call is
 * refused, after it the card may have been charged and the outcome is unknown.
 */
#include "devices/bankterm/BankTerminalDispatch.h"

#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Codec.h"
#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "localdb/payments/LocalPaymentService.h"
#include "params/session/SessionState.h"
#include "params/session/TillRuntime.h"
#include "platform/MachineIdentity.h"

#include <mutex>
#include <random>

namespace devices::bankterm {

namespace {

//! The order's line of the online pay type, as an unknown line names it to the cashier.
params::TTerminalLine OnlineChannelLine(model::TPosOrder &order, const std::string &payType)
{
    params::TTerminalLine line;
    line.Tender = payType;
    // The order may have no payment array. Without a payment of this type the line still goes
    // back, with the tender alone filled in.
    if (const model::TPaymentArray *payments = order.PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i)
            if (const model::TPayment *payment = payments->GetItems(i); payment && payment->PaymentPayBy == payType) {
                line.PaymentIndex = i;
                line.Amount = payment->PaymentMoney;
                break;
            }
    return line;
}

std::string DispatchTrim(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

// Gives a number from 100 to 998, both included, so it has three digits every time. The engine is
// shared by all callers and a draw changes its state, hence the lock around it.
int RandomCheckNumber()
{
    static std::mt19937 engine{std::random_device{}()};
    static std::mutex lock;
    std::lock_guard guard(lock);
    return std::uniform_int_distribution<int>(100, 998)(engine);
}

// Null when there is no session, so callers test the result before they read a setting.
std::shared_ptr<const config::TRetailPosConfig> DispatchSettings()
{
    return params::HasSession() ? params::Session().PosConfig() : nullptr;
}

} // namespace

// The parts are moved into m_parts first and the other members read them from there, since the
// parameter is left moved-from. Members are initialised in the order of their declaration, so
// m_parts has to stay declared ahead of them in the class.
TBankTerminalDispatch::TBankTerminalDispatch(TBankTerminalParts parts)
    : m_parts(std::move(parts))
    , m_umsControl(m_parts.Libraries.Library("TUmsocx"))
    , m_allinpayCom(m_parts.Libraries.Library("ALLINPAY.MisPos"))
    , m_allinpay(m_allinpayCom)
    , m_ums(m_umsControl)
    , m_guiyang(m_parts.Libraries.Library("posinf.dll"))
    , m_ccb(CcbBank::China, m_parts.Libraries.Library("bankpos.dll"))
    , m_ningbo(CcbBank::Ningbo, m_parts.Libraries.Library("MisPos.dll"))
    , m_rural(m_parts.Libraries.Library("Proxydll.dll"), m_parts.ProgramDir)
    , m_chulian(m_parts.Libraries.Library("ChulianTrans.dll"))
{
    // A caller that brings its own source of check numbers keeps it; the random one only fills the
    // gap.
    if (!m_parts.CheckNumber)
        m_parts.CheckNumber = &RandomCheckNumber;
}

TBankTerminalDispatch::~TBankTerminalDispatch() = default;

// The names must match exactly. The pointer is to a member of the dispatcher, so it is not owned
// by the caller and ends with the dispatcher; null means that no integration has this name.
IBankTerminalIntegration *TBankTerminalDispatch::Integration(const std::string &payType)
{
    if (payType == "通联商务")
        return &m_allinpay;
    if (payType == "银联商务")
        return &m_ums;
    if (payType == "贵阳银行")
        return &m_guiyang;
    if (payType == "触联天下")
        return &m_chulian;
    if (payType == "中国建行")
        return &m_ccb;
    if (payType == "浙江农信")
        return &m_rural;
    if (payType == "宁波建行")
        return &m_ningbo;
    return nullptr;
}

// Takes a snapshot of the session for one run, time included, so it needs an open session.
// RunOrderForm takes it once and uses it for all lines of the order, which therefore share the
// same Now.
TTerminalTill TBankTerminalDispatch::Till() const
{
    TTerminalTill till;
    till.ProgramDir = m_parts.ProgramDir;
    till.CheckNumber = m_parts.CheckNumber;
    params::ISessionState &session = params::Session();
    till.MachineId = session.TerminalId();
    till.BookCode = session.BookCode();
    till.BranchNum = session.BranchNum();
    // With nobody logged in, the user code and name stay as they are in a new till record.
    if (const auto user = session.ActiveUser()) {
        till.UserCode = user->AppUserCode;
        till.UserName = user->AppUserName;
    }
    till.Now = session.Now();
    till.ExtendedUms = session.TenantLists().Contains(config::tenantlist::CardPayDiscount, till.BookCode);
    // The machine set at run time comes first; the configured one is used only when that is empty.
    till.Machine = params::TillRuntime().BankTerminalMachine();
    if (till.Machine.empty())
        if (const auto settings = DispatchSettings())
            till.Machine = settings->MisAllinPay.AMachine;
    return till;
}

// Makes one call and sees it through to the log. The integration gets `start` and has to call it
// right before it sends anything: this announces the call, stores the row and marks the call as
// made. After the reply the outcome is corrected where needed, logged and written to the row.
TBankTerminalDispatch::TCallResult TBankTerminalDispatch::RunCall(IBankTerminalIntegration &integration,
                                                                  const TTerminalCall &call,
                                                                  const TTerminalTill &till,
                                                                  const TCallStarting &beforeCall)
{
    // Filled from the call and the till first, so that the row is complete before the integration
    // runs; the integration may then overwrite fields with what it really sends.
    model::TAllinpayLog log;
    log.SystemBookCode = till.BookCode;
    log.BranchNum = till.BranchNum;
    log.TransCheck = call.AmountForm || !call.Order ? "" : call.Order->OrderRefBillNo;
    log.StoreNumber = till.BookCode;
    log.Operator = till.UserName;
    log.TransType = call.Kind;
    log.TransAmount = call.Amount;
    log.BalanceAmount = call.Amount;
    log.OldTraceNumber = call.OldTrace;
    log.Transdate = till.Now;
    log.Memo = call.AmountForm || !call.Order ? "" : call.Order->OrderNo;
    log.TerminalNumber = till.MachineId;
    // the row's number is known before anything is written, so that the caller's journal can
    // name the call before its row and its first byte exist
    log.AllinpayLogId = platform::NewGuidText();

    localdb::TLocalPaymentService payments(m_parts.Pool);
    TCallResult result;
    std::unique_ptr<core::IProgress> progress;
    const auto start = [&] {
        // The caller hears the id first. If it throws here, no row is stored, Called stays false
        // and the call ends as declined.
        if (beforeCall)
            beforeCall(log.AllinpayLogId);
        // The row is there before the terminal is: a till stopped during the call keeps it.
        const std::string rejCode = log.RejCode;
        // PENDING is meant for the stored row alone. The code held in memory is put back after the
        // save, so that the later update writes what the integration left there.
        log.RejCode = "PENDING";
        log.SynchFlag = true;
        const std::unique_ptr<model::TAllinpayLog> stored = payments.SaveAllinpayLog(&log);
        // The stored row's id is taken over, so that the update and the result name the row that
        // really exists.
        log.AllinpayLogId = stored->AllinpayLogId;
        log.RejCode = rejCode;
        log.SynchFlag = false;
        result.LogId = log.AllinpayLogId;
        // Set only after the row is stored: when the save throws, the integration does not get to
        // send, and the catch below reports a declined call.
        result.Called = true;
        // the deposit's pay-code dialog shows its own progress window for the call
        if (integration.ShowsProgress() && !call.DepositCode && m_parts.Prompt)
            progress = m_parts.Prompt->progress(kTerminalProgressTitle, 100);
    };

    TCallReply reply;
    try {
        reply = integration.Run(call, till, log, start);
    } catch (const std::exception &e) {
        // The progress window is closed here as well, since the early return and the unknown
        // outcome both come past this point.
        if (progress)
            progress->close();
        progress.reset();
        if (!result.Called) {
            // nothing reached the terminal
            result.Outcome = CallOutcome::Declined;
            result.Message = e.what();
            core::LogError(core::Format("银行卡操作未发送[%s][TransType: %d][Amount: %s][Operator: %s]。", e.what(),
                                        call.Kind, core::FloatToStr(call.Amount), till.UserName));
            return result;
        }
        reply = TCallReply{};
        // The row exists and the request may have reached the terminal, so a refusal would invite
        // a second charge. The amount and kind are taken from the call, as the integration gave no
        // reply to read them from.
        reply.Outcome = CallOutcome::Unknown;
        reply.Message = e.what();
        reply.LogAmount = call.Amount;
        reply.KindCode = std::to_string(call.Kind);
        log.RejCode = "UNKNOWN";
        log.RejCodeExplain = e.what();
    }
    if (progress)
        progress->close();

    // A payment without a trace number cannot be named to the terminal later, for instance to void
    // it, so an approval with a blank one is lowered to unknown. Other kinds may succeed without
    // one.
    if (reply.Outcome == CallOutcome::Success && call.Kind == kKindPay && DispatchTrim(reply.TraceNo).empty()) {
        reply.Outcome = CallOutcome::Unknown;
        reply.Message = "银行卡交易成功但终端未返回流水号";
    }
    const std::string tail = core::Format("[TransType: %s][Amount: %s][Operator: %s]。", reply.KindCode,
                                          core::FloatToStr(reply.LogAmount), till.UserName);
    // A log line made by the integration is preferred, as it can name the request in its own
    // terms. The common line with the tail stands in when there is none, and an unknown outcome
    // uses the common line every time.
    switch (reply.Outcome) {
    case CallOutcome::Success:
        if (!reply.OwnLogLine.empty())
            core::LogInfo(reply.OwnLogLine);
        else
            core::LogInfo(core::Format("银行卡操作成功[PosTraceNumber: %s]", reply.TraceNo) + tail);
        break;
    case CallOutcome::Declined:
        if (!reply.OwnLogLine.empty())
            core::LogError(reply.OwnLogLine);
        else
            core::LogError(core::Format("银行卡操作错误[%s-%s]", reply.Message, reply.ResponseText) + tail);
        break;
    case CallOutcome::Mismatch:
        // Replaces the code the integration copied from the answer, which can be that of an
        // approval, so that the row does not read as a paid one.
        log.RejCode = "tarvik";
        log.RejCodeExplain = reply.Message;
        core::LogError(reply.OwnLogLine.empty() ? reply.Message + tail : reply.OwnLogLine);
        break;
    case CallOutcome::Unknown:
        core::LogError(core::Format("银行卡交易结果未知[%s]", reply.Message) + tail);
        break;
    }

    log.SynchFlag = false;
    // By now the terminal has settled the outcome. A row that cannot be updated is only logged,
    // and the caller still learns what happened to the card.
    try {
        payments.UpdateAllinpayLog(&log);
    } catch (const std::exception &e) {
        core::LogError(std::string(integration.LogSaveErrorText()) + e.what());
    }
    result.Outcome = reply.Outcome;
    result.Message = reply.Message;
    result.TraceNo = reply.TraceNo;
    return result;
}

// Sends the lines of the order one after the other. A declined line lets the next ones go on, an
// unknown one stops the run at once. Trace numbers are written into the order as lines succeed, so
// after a refusal the order can hold lines that were charged; AnsweredLines names them.
params::TTerminalAnswer TBankTerminalDispatch::RunOrderForm(IBankTerminalIntegration &integration,
                                                            model::TPosOrder &order,
                                                            int kind,
                                                            params::ITerminalRunHook *hook)
{
    params::TTerminalAnswer answer;
    answer.Outcome = services::TPeerOutcome::Done({});
    model::TPaymentArray *payments = order.GetPaymentArray();
    // Readiness and till data are asked for once, at the first line that really needs the
    // terminal. An order without such a line ends as done and asks the integration nothing.
    bool checked = false;
    bool first = true;
    bool failed = false;
    std::optional<TTerminalTill> till;
    for (int i = 0; payments && i < payments->Count(); ++i) {
        model::TPayment &line = *payments->GetItems(i);
        if (!integration.TakesTender(line.PaymentPayBy))
            continue;
        // The integration is told whether the line already has a trace number and decides by the
        // kind whether to pass over it. Blank text counts as no number.
        if (integration.Skips(!DispatchTrim(line.PaymentBillNo).empty(), kind))
            continue;
        if (!checked) {
            checked = true;
            if (!integration.Ready(answer.Message)) {
                // No line has been sent at this point, so the refusal covers the whole order.
                // Ready has put its reason into the message.
                answer.Outcome = services::TPeerOutcome::Refused("");
                return answer;
            }
            till = Till();
        }
        TTerminalCall call;
        call.Kind = kind;
        call.Order = &order;
        call.Tender = line.PaymentPayBy;
        call.Amount = line.PaymentMoney;
        call.OldTrace = line.PaymentBillNo;
        params::TTerminalLine done;
        bool announced = false;
        done.PaymentIndex = i;
        done.Tender = line.PaymentPayBy;
        done.Amount = line.PaymentMoney;
        // This runs inside RunCall's start, before the row is stored. BeforeFirstCall comes once
        // for the order and CallStarting for each line; `first` is cleared only after the hook has
        // returned.
        const TCallResult result = RunCall(integration, call, *till, [&](const std::string &logId) {
            if (first && hook)
                hook->BeforeFirstCall(order);
            first = false;
            done.LogId = logId;
            if (hook)
                hook->CallStarting(order, done);
            // Set after CallStarting has returned, so that CallRefused later takes back only a
            // call the hook was really told about.
            announced = true;
        });
        if (!result.Message.empty() || result.Outcome != CallOutcome::Success)
            answer.Message = result.Message;
        // The announced id is replaced by that of the stored row; it is empty when the call ended
        // before a row was stored.
        done.LogId = result.LogId;
        if (result.Outcome == CallOutcome::Success) {
            // Two trace numbers are kept apart here. The payment line gets an empty one for kinds
            // where the integration says so, while AnsweredLines keeps what the terminal returned.
            // LineCharged follows the payment line, so it is not called when the line was emptied.
            line.PaymentBillNo = integration.EmptiesTrace(kind) ? "" : DispatchTrim(result.TraceNo);
            answer.AnsweredLines.push_back(done);
            answer.AnsweredLines.back().TraceNo = DispatchTrim(result.TraceNo);
            done.TraceNo = line.PaymentBillNo;
            if (hook && !done.TraceNo.empty())
                hook->LineCharged(order, done);
            continue;
        }
        if (result.Outcome == CallOutcome::Declined) {
            if (hook && announced)
                hook->CallRefused(order, done);
            // Remembered and not returned, so that the remaining lines are still tried; the whole
            // run turns into a refusal after the loop.
            failed = true;
            continue;
        }
        // unknown or answered for another request: the cashier looks at the terminal first
        answer.Outcome = services::TPeerOutcome::Unknown("");
        // Both Unknown and Mismatch arrive here. The lines after this one are not sent, and those
        // charged before it stay in AnsweredLines.
        answer.UnknownLines.push_back(done);
        return answer;
    }
    if (failed)
        answer.Outcome = services::TPeerOutcome::Refused("");
    return answer;
}

// Looks for a terminal integration first and tries the online channel only when there is none and
// the parts bring one. A pay type that neither takes gets the text for a missing bank pay type.
params::TTerminalAnswer TBankTerminalDispatch::RunOrder(model::TPosOrder &order,
                                                        int kind,
                                                        const std::string &payType,
                                                        params::ITerminalRunHook *hook)
{
    params::TTerminalAnswer answer;
    try {
        if (IBankTerminalIntegration *integration = Integration(payType))
            return RunOrderForm(*integration, order, kind, hook);
        if (core::IsOnlinePaymentType(payType) && m_parts.OnlineChannel) {
            switch (m_parts.OnlineChannel(order, kind, payType, answer.Message)) {
            case services::EPeerOutcome::Done: answer.Outcome = services::TPeerOutcome::Done({}); break;
            case services::EPeerOutcome::Refused: answer.Outcome = services::TPeerOutcome::Refused(""); break;
            case services::EPeerOutcome::Unknown:
                // the money may have moved: the caller names the line and its amount to the cashier
                answer.Outcome = services::TPeerOutcome::Unknown("");
                answer.UnknownLines.push_back(OnlineChannelLine(order, payType));
                break;
            }
            return answer;
        }
        answer.Message = kNoBankPayType;
    } catch (const std::exception &e) {
        answer.Outcome = services::TPeerOutcome::Refused("");
        answer.Message = e.what();
    }
    return answer;
}

// The order form without a hook: the caller gets the outcome and the message, while the lists of
// answered and unknown lines are dropped.
services::TPeerOutcome TBankTerminalDispatch::PayOrderByBankTerminal(model::TPosOrder &order,
                                                                      int kind,
                                                                      std::string &message,
                                                                      const std::string &payType)
{
    const params::TTerminalAnswer answer = RunOrder(order, kind, payType, nullptr);
    message = answer.Message;
    return answer.Outcome;
}

// The common path of the amount calls: one call without an order, the values coming from the
// caller. TakesTender is not asked here, since the caller has already chosen the integration.
services::TPeerOutcome TBankTerminalDispatch::RunAmountForm(IBankTerminalIntegration &integration,
                                                             TTerminalCall call,
                                                             std::string &traceNumber,
                                                             std::string &message,
                                                             const TCallStarting &starting)
{
    // Makes the integration read its values from the call and the till; call.Order is not set in
    // this form.
    call.AmountForm = true;
    // Both are emptied before anything can fail, so that a refusal does not leave the trace number
    // or log id of an earlier call behind.
    traceNumber.clear();
    m_lastAmountCallLogId.clear();
    if (!integration.Ready(message))
        return services::TPeerOutcome::Refused(message);
    const TCallResult result = RunCall(integration, call, Till(), starting);
    // Stays empty when the call was refused before its row was stored.
    m_lastAmountCallLogId = result.LogId;
    if (!result.Message.empty() || result.Outcome != CallOutcome::Success)
        message = result.Message;
    switch (result.Outcome) {
    // Only a success hands out a trace number; in the other cases the caller's text stays empty.
    case CallOutcome::Success: traceNumber = result.TraceNo; return services::TPeerOutcome::Done({});
    case CallOutcome::Declined: return services::TPeerOutcome::Refused(message);
    case CallOutcome::Mismatch:
    case CallOutcome::Unknown: break;
    }
    // the answer proves nothing, or belongs to another request: the card may be charged
    return services::TPeerOutcome::Unknown(message);
}

services::TPeerOutcome TBankTerminalDispatch::PayAmountByBankTerminal(const std::string &cardType,
                                                    int kind,
                                                    const std::string &oldTraceNumber,
                                                    std::string &traceNumber,
                                                    const std::string &bankType,
                                                    std::string &message,
                                                    const std::string &transCheck,
                                                    double amount,
                                                    const TCallStarting &starting)
{
    try {
        IBankTerminalIntegration *integration = Integration(bankType);
        // An unknown bank type is refused before any row is written.
        if (!integration) {
            message = kNoBankPayType;
            return services::TPeerOutcome::Refused(message);
        }
        TTerminalCall call;
        call.Kind = kind;
        call.Amount = amount;
        call.OldTrace = oldTraceNumber;
        call.TransCheck = transCheck;
        call.CardType = cardType;
        // the two integrations with channels of their own take the bank card here
        call.Tender = "银联卡";
        return RunAmountForm(*integration, call, traceNumber, message, starting);
    } catch (const std::exception &e) {
        // raised before the call went out (the log row, the till's identity)
        message = e.what();
        return services::TPeerOutcome::Refused(message);
    }
}

// Goes straight to the rural integration without a look at the configured pay type. This call has
// no old trace number and no check text to pass on, so both stay empty in the request.
services::TPeerOutcome TBankTerminalDispatch::PayAmountByZjRuralChannel(const std::string &cardType,
                                                      int kind,
                                                      const std::string &payTypeName,
                                                      std::string &traceNumber,
                                                      std::string &message,
                                                      double amount,
                                                      const TCallStarting &starting)
{
    try {
        TTerminalCall call;
        call.Kind = kind;
        call.Amount = amount;
        call.CardType = cardType;
        call.Tender = payTypeName;
        return RunAmountForm(m_rural, call, traceNumber, message, starting);
    } catch (const std::exception &e) {
        // raised before the call went out (the log row, the till's identity)
        message = e.what();
        return services::TPeerOutcome::Refused(message);
    }
}

// Like the amount call above, but fixed to the Chulian integration, and the tender is the pay
// type's name from the caller.
services::TPeerOutcome TBankTerminalDispatch::ChulianPayAmount(const std::string &cardType,
                                             int kind,
                                             const std::string &oldTraceNumber,
                                             std::string &traceNumber,
                                             std::string &message,
                                             const std::string &payTypeName,
                                             const std::string &transCheck,
                                             double amount,
                                             const TCallStarting &starting)
{
    try {
        TTerminalCall call;
        call.Kind = kind;
        call.Amount = amount;
        call.OldTrace = oldTraceNumber;
        call.TransCheck = transCheck;
        call.CardType = cardType;
        call.Tender = payTypeName;
        return RunAmountForm(m_chulian, call, traceNumber, message, starting);
    } catch (const std::exception &e) {
        // raised before the call went out (the log row, the till's identity)
        message = e.what();
        return services::TPeerOutcome::Refused(message);
    }
}

// Pays a deposit by a pay code. It calls RunCall itself, so unlike RunAmountForm it leaves the id
// of the last amount call as it was and writes traceNumber only on success. DepositCode also keeps
// RunCall from opening a progress window.
services::TPeerOutcome TBankTerminalDispatch::ChulianPayDepositCode(const std::string &payTypeName,
                                                                     const std::string &payCode,
                                                                     const std::string &depositFid,
                                                                     double amount,
                                                                     std::string &traceNumber,
                                                                     std::string &message,
                                                                     const TCallStarting &starting)
{
    try {
        TTerminalCall call;
        call.Kind = kKindPay;
        call.AmountForm = true;
        call.DepositCode = true;
        call.Amount = amount;
        // The deposit's own id goes out as the check text.
        call.TransCheck = depositFid;
        call.Tender = payTypeName;
        call.PayCode = payCode;
        if (!m_chulian.Ready(message))
            return services::TPeerOutcome::Refused(message);
        const TCallResult result = RunCall(m_chulian, call, Till(), starting);
        // Taken over for a success too, so an empty text clears what the caller had in it.
        message = result.Message;
        switch (result.Outcome) {
        case CallOutcome::Success: traceNumber = result.TraceNo; return services::TPeerOutcome::Done({});
        case CallOutcome::Declined: return services::TPeerOutcome::Refused(message);
        // Covers Mismatch as well as Unknown: in both the money may have moved.
        default: return services::TPeerOutcome::Unknown(message);
        }
    } catch (const std::exception &e) {
        message = e.what();
        return services::TPeerOutcome::Refused(message);
    }
}

// Loads the library of the configured terminal ahead of the first payment. True also means that
// there was nothing to load; only a loader that ran can answer false.
bool TBankTerminalDispatch::LoadBankTerminalLibrary()
{
    const auto settings = DispatchSettings();
    // Without a session, or with the terminal switched off in the settings, no library is needed.
    if (!settings || !settings->MisAllinPay.Enabled)
        return true;
    const std::string &payType = settings->MisAllinPay.PayType;
    VendorLibraryRegistry &libraries = m_parts.Libraries;
    if (payType == "中国建行")
        return libraries.LoadBankposLibrary();
    if (payType == "宁波建行")
        return libraries.LoadMisPosLibrary();
    if (payType == "贵阳银行")
        return libraries.LoadPosinfLibrary();
    if (payType == "浙江农信")
        return libraries.LoadProxydllLibrary();
    if (payType == "触联天下")
        return libraries.LoadChulianLibrary();
    // The remaining pay types have no loader here. Allinpay, for one, binds its control anew for
    // each transaction.
    return true;
}

} // namespace devices::bankterm
