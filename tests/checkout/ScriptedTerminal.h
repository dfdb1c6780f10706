// The bank terminal of the checkout tests and the crash runs' till. Without a line script it
// answers each run from a queue (paid when empty). With one (Lines set) it works like the real
// dispatch: one call per "银联卡" line the kind selects (2: without trace number, 3: with
// one), the hook told before the first call, before each call (with its log row's number) and
// after each answer that proves something, a "PENDING" log row written before each call and
// completed after it; each call takes the next answer:
//   "ok" or "ok:<trace>"  success (the trace number "T<n>" when none is given);
//   "timeout"             the answer never proves anything: the run ends unknown;
//   "lost" or "lost:<trace>" the card charged, then the answer lost: the run ends unknown;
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
        answer.Outcome = services::TPeerOutcome::Done({});
        if (Lines)
            return RunLines(order, kind, hook);
        if (Answers.empty())
            return answer;
        const bool ok = Answers.front();
        Answers.erase(Answers.begin());
        if (!ok) {
            answer.Outcome = services::TPeerOutcome::Refused("");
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
    //! A card charge the bank holds (what the terminal's slip shows): one per call that charged
    //! a card, until a void of its trace number.
    struct TCharge
    {
        std::string OrderNo;
        std::string LogId;
        std::string TraceNo;
        double Money = 0;
    };
    std::vector<TCharge> Charges;

    //! The "PENDING" log row stored before the call of the order's line `index` goes out.
    std::unique_ptr<model::TAllinpayLog> StorePendingRow(const model::TPosOrder &order, int kind, int index,
                                                         const std::string &logId)
    {
        const model::TPayment &payment = *order.PeekPaymentArray()->GetItems(index);
        model::TAllinpayLog row;
        row.AllinpayLogId = logId;
        row.SystemBookCode = order.SystemBookCode;
        row.BranchNum = order.BranchNum;
        row.StoreNumber = order.SystemBookCode;
        row.TransType = kind;
        row.TransAmount = payment.PaymentMoney;
        row.BalanceAmount = payment.PaymentMoney;
        row.OldTraceNumber = kind == 3 ? payment.PaymentBillNo : std::string();
        row.Memo = order.OrderNo;
        row.Transdate = order.OrderTime;
        row.RejCode = "PENDING";
        row.SynchFlag = true;
        return m_log.SaveAllinpayLog(&row);
    }

    //! Told "pending <n>" once the n-th call's row is stored and "charged <n>" once the hook
    //! heard of its charge (the crash runs stop the till there).
    std::function<void(const std::string &)> OnEvent;

private:
    params::TTerminalAnswer RunLines(model::TPosOrder &order, int kind, params::ITerminalRunHook *hook)
    {
        params::TTerminalAnswer answer;
        answer.Outcome = services::TPeerOutcome::Done({});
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
            const std::string logId = platform::NewGuidText();
            params::TTerminalLine line{i, payment.PaymentPayBy, payment.PaymentMoney, {}, logId};
            if (hook)
                hook->CallStarting(order, line);
            std::unique_ptr<model::TAllinpayLog> stored = StorePendingRow(order, kind, i, logId);
            Tell("pending " + std::to_string(call));
            const std::string script = LineAnswers.empty() ? "ok" : LineAnswers.front();
            if (!LineAnswers.empty())
                LineAnswers.pop_front();
            stored->SynchFlag = false;
            if (script.rfind("lost", 0) == 0)
                Charges.push_back({order.OrderNo, logId,
                                   script.size() > 5 ? script.substr(5) : "T" + std::to_string(call),
                                   payment.PaymentMoney});
            if (script == "timeout" || script.rfind("lost", 0) == 0) {
                stored->RejCode = "TIMEOUT";
                stored->RejCodeExplain = "交易超时";
                m_log.UpdateAllinpayLog(stored.get());
                answer.Outcome = services::TPeerOutcome::Unknown("");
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
                    std::erase_if(Charges, [&payment](const TCharge &c) { return c.TraceNo == payment.PaymentBillNo; });
                    payment.PaymentBillNo.clear();
                    continue;
                }
                payment.PaymentBillNo = trace;
                line.TraceNo = trace;
                Charges.push_back({order.OrderNo, logId, trace, payment.PaymentMoney});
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
            answer.Outcome = services::TPeerOutcome::Refused("");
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
