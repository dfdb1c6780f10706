#include "devices/bankterm/UmsLayout.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "devices/bankterm/TerminalFields.h"
#include "params/retail/TextPadding.h"

namespace devices::bankterm {

namespace {

constexpr std::size_t kUmsAnswerSize = 801;

//! Where the answer's fields start: the standard layout, and the extended one of the control.
struct TUmsPositions
{
    std::size_t Code, Issuer, Card, Trace, Text, IssuerName1, IssuerName2, PosNumber, Check;
};
constexpr TUmsPositions kUmsStandard{1, 3, 7, 27, 45, 85, 100, 124, 146};
constexpr TUmsPositions kUmsExtended{3, 5, 9, 29, 47, 87, 142, 126, 162};

} // namespace

void TUmsVendorControl::Create()
{
    if (m_lib.Loaded())
        return;
    if (!m_lib.Bind(m_lib.File()))
        throw core::Exception("无法创建银联商务控件TUmsocx：控件没有注册");
}

void TUmsVendorControl::SetBankRequest(const std::string &gbk)
{
    InvokeLoaded(m_lib, "bankrequest", {gbk});
}

void TUmsVendorControl::Transact()
{
    InvokeLoaded(m_lib, "Transact", {});
}

std::string TUmsVendorControl::BankResponse()
{
    VendorBuffer answer(kUmsAnswerSize);
    InvokeLoaded(m_lib, "BankResponse", {Lend(answer)});
    return answer.UntilNul();
}

std::string UmsTradeCode(int kind)
{
    switch (kind) {
    case 3: return "01";
    case 14: return "06";
    case 16: return "04";
    case 19: return "07";
    case 20: return "20";
    default: return "00";
    }
}

std::string UmsRequest(const TTerminalCall &call, const TTerminalTill &till, bool controlLayout, int checkNumber)
{
    std::string code = UmsTradeCode(call.Kind);
    // A return line is sent as a positive amount; the control marks it with its own code.
    if (call.Amount < -0.001 && code == "00" && controlLayout)
        code = "02";
    std::string prefix = "00";
    if (controlLayout)
        prefix = till.ExtendedUms ? "01" : (till.Machine == "S300" ? "00" : "");
    return prefix + params::PadZerosRight(till.MachineId, 8) + params::PadZerosRight(till.UserCode, 8) + code
           + params::PadZerosLeft(FenDigits(call.Amount), 12) + core::FormatDateTime("yyyymmdd", till.Now)
           + "000000000000" + params::PadZerosRight(call.OldTrace, 6) + core::Format("%.3d", checkNumber);
}

UmsLayout::UmsLayout(IUmsControl &control)
    : m_control(&control)
{}

UmsLayout::UmsLayout(TVendorLibrary &posinf)
    : m_posinf(&posinf)
{}

bool UmsLayout::Ready(std::string &message) const
{
    if (m_control || m_posinf->Resolved("bankall"))
        return true;
    message = NotLoadedText("贵阳银行");
    return false;
}

TCallReply UmsLayout::Run(const TTerminalCall &call,
                          const TTerminalTill &till,
                          model::TAllinpayLog &log,
                          const std::function<void()> &startCall)
{
    const bool control = m_control != nullptr;
    const int check = till.CheckNumber();
    if (control)
        m_control->Create();
    const std::string request = UmsRequest(call, till, control, check);
    const bool extended = control && till.ExtendedUms;
    if (control)
        m_control->SetBankRequest(LibraryText(request));

    log.TransType = call.Kind;
    log.TransAmount = call.Amount;
    log.OldTraceNumber = call.OldTrace;

    startCall();
    std::string answer;
    if (control) {
        m_control->Transact();
        answer = m_control->BankResponse();
    } else {
        VendorBuffer in = VendorBuffer::Text(LibraryText(request));
        VendorBuffer out(kUmsAnswerSize);
        InvokeLoaded(*m_posinf, "bankall", {Lend(in), Lend(out)});
        answer = out.UntilNul();
    }

    const TUmsPositions &at = extended ? kUmsExtended : kUmsStandard;
    log.RejCode = AnswerField(answer, at.Code, 2);
    log.IssNumber = AnswerField(answer, at.Issuer, 4);
    log.CardNumber = AnswerField(answer, at.Card, 20);
    log.PosTraceNumber = AnswerField(answer, at.Trace, 6);
    log.RejCodeExplain = AnswerField(answer, at.Text, 40);
    log.IssName = AnswerField(answer, at.IssuerName1, 15) + "-" + AnswerField(answer, at.IssuerName2, 8);
    log.PosNumber = AnswerField(answer, at.PosNumber, 12);
    log.BalanceAmount = log.TransAmount;
    const std::string echoed = AnswerField(answer, at.Check, 3);

    TCallReply reply;
    reply.ResponseText = log.RejCodeExplain;
    reply.KindCode = UmsTradeCode(call.Kind);
    reply.LogAmount = call.Amount;
    reply.TraceNo = log.PosTraceNumber;
    const std::string sent = core::Format("%.3d", check);
    if (log.RejCode != "00") {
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
