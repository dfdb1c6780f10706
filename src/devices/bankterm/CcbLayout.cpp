#include "devices/bankterm/CcbLayout.h"

#include "core/Format.h"
#include "devices/bankterm/TerminalFields.h"
#include "params/retail/TextPadding.h"

namespace devices::bankterm {

namespace {

constexpr std::size_t kCcbAnswerSize = 401;

std::string CcbRequestCode(CcbBank bank, int kind)
{
    const bool china = bank == CcbBank::China;
    switch (kind) {
    case 3: return china ? "02" : "01";
    case 14: return china ? "14" : "06";
    default: return china ? "01" : "00";
    }
}

} // namespace

std::string CcbTradeCode(int kind)
{
    switch (kind) {
    case 2: return "01";
    case 3: return "02";
    case 14: return "14";
    default: return "";
    }
}

std::string CcbRequest(CcbBank bank, const TTerminalCall &call, const TTerminalTill &till, int checkNumber)
{
    using params::PadTextLeft;
    using params::PadTextRight;
    using params::PadZerosLeft;
    const std::string check = core::Format("%.3d", checkNumber);
    const std::string head = PadTextRight(till.MachineId, 8) + PadTextRight(till.UserCode, 8);
    const std::string amount = PadZerosLeft(FenDigits(call.Amount), 12);
    const std::string oldTrace = PadZerosLeft(call.OldTrace, 6);
    if (bank == CcbBank::Ningbo)
        return head + CcbRequestCode(bank, call.Kind) + amount + std::string(20, ' ') + oldTrace
               + std::string(177, ' ') + check + std::string(370, ' ');
    const std::string reference = call.AmountForm ? PadTextLeft(call.TransCheck, 30)
                                                  : PadTextRight(call.Order ? call.Order->OrderNo : "", 30);
    return head + std::string(4, ' ') + CcbRequestCode(bank, call.Kind) + amount + std::string(20, ' ')
           + oldTrace + reference + check;
}

bool CcbLayout::Ready(std::string &message) const
{
    if (m_lib.Resolved(Entry()))
        return true;
    message = NotLoadedText(m_bank == CcbBank::China ? "中国建行" : "宁波建行");
    return false;
}

TCallReply CcbLayout::Run(const TTerminalCall &call,
                          const TTerminalTill &till,
                          model::TAllinpayLog &log,
                          const std::function<void()> &startCall)
{
    const int check = till.CheckNumber();
    const std::string request = CcbRequest(m_bank, call, till, check);
    log.TransType = call.Kind;
    log.TransAmount = call.Amount;
    log.OldTraceNumber = call.OldTrace;

    startCall();
    VendorBuffer in = VendorBuffer::Text(LibraryText(request));
    VendorBuffer out(kCcbAnswerSize);
    const std::int64_t result = InvokeLoaded(m_lib, Entry(), {Lend(in), Lend(out)});
    const std::string answer = out.UntilNul();

    std::string echoed;
    log.RejCode = AnswerField(answer, 1, 2);
    if (m_bank == CcbBank::China) {
        log.IssNumber = AnswerField(answer, 3, 8);
        log.CardNumber = AnswerField(answer, 7, 20);
        log.IssName = AnswerField(answer, 11, 25);
        log.PosTraceNumber = AnswerField(answer, 41, 6);
        log.RejCodeExplain = AnswerField(answer, 71, 40);
        log.PosNumber = AnswerField(answer, 126, 8);
        echoed = AnswerField(answer, 174, 3);
    } else {
        log.IssNumber = AnswerField(answer, 3, 4);
        log.CardNumber = AnswerField(answer, 7, 30);
        log.PosTraceNumber = AnswerField(answer, 53, 6);
        log.PosNumber = AnswerField(answer, 112, 8);
        log.RejCodeExplain = AnswerField(answer, 128, 50);
        echoed = AnswerField(answer, 232, 3);
    }
    log.BalanceAmount = log.TransAmount;

    TCallReply reply;
    reply.ResponseText = log.RejCodeExplain;
    reply.KindCode = CcbTradeCode(call.Kind);
    reply.LogAmount = call.Amount;
    reply.TraceNo = log.PosTraceNumber;
    const std::string sent = core::Format("%.3d", check);
    const bool refused = m_bank == CcbBank::Ningbo && result != 0;
    if (log.RejCode != "00" || refused) {
        reply.Outcome = CallOutcome::Declined;
        reply.Message = core::Format("错误代码[%s][%s]", log.RejCode, log.RejCodeExplain);
    } else if (echoed != sent) {
        reply.Outcome = CallOutcome::Mismatch;
        reply.Message = core::Format("银行卡支付[%s]和返回[%s]单据不一致", sent, echoed);
    } else {
        reply.Outcome = CallOutcome::Success;
    }
    return reply;
}

} // namespace devices::bankterm
