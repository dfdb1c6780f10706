// The bank terminal of the checkout tests and the crash runs' till. Without a line script it
// answers each run from a queue (paid when empty). With one (Lines set) it works like the real
// dispatch: one call per "银联卡" line the kind selects (2: without trace number, 3: with
// one), the hook told before the first call, before each call (with its log row's number) and
// after each answer that proves something, a "PENDING" log row written before each call and
// completed after it; each call takes the next answer:
//   "ok" or "ok:<trace>"  success (the trace number "T<n>" when none is given);
//   "timeout"             the answer never proves anything: the run ends unknown;
//   any other text        a decline with that response code.
#pragma once

#include "checkout/ports/IBankTerminalDispatch.h"
#include "core/Format.h"
#include "localdb/payments/LocalPaymentService.h"
#include "model/sales.h"
#include "platform/MachineIdentity.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace checkouttest {

class ScriptedBank final : public checkout::IBankTerminalDispatch
{
public:
    params::TTerminalAnswer RunOrder(model::TPosOrder &order, int kind, const std::string &payType,
                                     params::ITerminalRunHook *hook) override
    {
        Calls.push_back(payType + ":" + std::to_string(kind) + ":" + order.OrderNo);
        params::TTerminalAnswer answer;
        answer.Outcome = params::TerminalOutcome::Paid;
        if (Lines)
            return RunLines(order, kind, hook);
        if (Answers.empty())
            return answer;
        const bool ok = Answers.front();
        Answers.erase(Answers.begin());
        if (!ok) {
            answer.Outcome = params::TerminalOutcome::Failed;
            answer.Message = "bankpos.dll加载失败[本机没有银行卡终端接口]";
        }
        return answer;
    }

    std::vector<bool> Answers;
    //! Every RunOrder as "<pay type>:<kind>:<order number>".
    std::vector<std::string> Calls;

    bool Lines = false;
    std::deque<std::string> LineAnswers;
    //! Every terminal call as "<kind>:<money>" and, for a void, ":<old trace number>".
    std::vector<std::string> LineCalls;
    //! Told "pending <n>" once the n-th call's row is stored and "charged <n>" once the hook
    //! heard of its charge (the crash runs stop the till there).
    std::function<void(const std::string &)> OnEvent;

private:
    params::TTerminalAnswer RunLines(model::TPosOrder &order, int kind, params::ITerminalRunHook *hook)
    {
        params::TTerminalAnswer answer;
        answer.Outcome = params::TerminalOutcome::Paid;
        model::TPaymentArray *payments = order.PeekPaymentArray();
        bool first = true;
        for (int i = 0; payments && i < payments->Count(); ++i) {
            model::TPayment &payment = *payments->GetItems(i);
            if (payment.PaymentPayBy != "银联卡" || (kind == 2) != payment.PaymentBillNo.empty())
                continue;
            if (first && hook)
                hook->BeforeFirstCall(order);
            first = false;
            const int call = static_cast<int>(LineCalls.size()) + 1;
            LineCalls.push_back(core::Format("%d:%.2f", kind, payment.PaymentMoney)
                                + (kind == 3 ? ":" + payment.PaymentBillNo : std::string()));
            model::TAllinpayLog row;
            row.AllinpayLogId = platform::NewGuidText();
            params::TTerminalLine line{i, payment.PaymentPayBy, payment.PaymentMoney, {}, row.AllinpayLogId};
            if (hook)
                hook->CallStarting(order, line);
            row.SystemBookCode = order.SystemBookCode;
            row.BranchNum = order.BranchNum;
            row.StoreNumber = order.SystemBookCode;
            row.TransType = kind;
            row.TransAmount = payment.PaymentMoney;
            row.BalanceAmount = payment.PaymentMoney;
            row.OldTraceNumber = kind == 3 ? payment.PaymentBillNo : std::string();
            row.Memo = order.OrderNo;
            row.RejCode = "PENDING";
            row.SynchFlag = true;
            std::unique_ptr<model::TAllinpayLog> stored = m_log.SaveAllinpayLog(&row);
            Tell("pending " + std::to_string(call));
            const std::string script = LineAnswers.empty() ? "ok" : LineAnswers.front();
            if (!LineAnswers.empty())
                LineAnswers.pop_front();
            stored->SynchFlag = false;
            if (script == "timeout") {
                stored->RejCode = "TIMEOUT";
                stored->RejCodeExplain = "交易超时";
                m_log.UpdateAllinpayLog(stored.get());
                answer.Outcome = params::TerminalOutcome::Unknown;
                answer.Message = "交易超时";
                answer.UnknownLines.push_back(line);
                return answer;
            }
            if (script.rfind("ok", 0) == 0) {
                const std::string trace = script.size() > 3 ? script.substr(3) : "T" + std::to_string(call);
                stored->RejCode = "00";
                stored->PosTraceNumber = kind == 3 ? payment.PaymentBillNo : trace;
                m_log.UpdateAllinpayLog(stored.get());
                if (kind == 3) {
                    payment.PaymentBillNo.clear();
                    continue;
                }
                payment.PaymentBillNo = trace;
                line.TraceNo = trace;
                if (hook)
                    hook->LineCharged(order, line);
                Tell("charged " + std::to_string(call));
                continue;
            }
            stored->RejCode = script;
            stored->RejCodeExplain = "交易失败";
            m_log.UpdateAllinpayLog(stored.get());
            if (hook)
                hook->CallRefused(order, line);
            answer.Outcome = params::TerminalOutcome::Failed;
            answer.Message = core::Format("错误代码[%s][%s]", script, "交易失败");
        }
        return answer;
    }

    void Tell(const std::string &event)
    {
        if (OnEvent)
            OnEvent(event);
    }

    localdb::TLocalPaymentService m_log{nullptr};
};

} // namespace checkouttest
