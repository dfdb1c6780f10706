#include "devices/bankterm/SimulatedTerminals.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Gbk.h"
#include "devices/bankterm/AllinpayIntegration.h"
#include "params/retail/TextPadding.h"

namespace devices::bankterm {

namespace {

//! Writes `text` (UTF-8) as GBK at the 1-based position `from`, filled with blanks to `width`.
void SimPut(std::string &answer, std::size_t from, std::size_t width, const std::string &text)
{
    const std::string field = core::Utf8ToGbk(params::PadTextRight(text, width), core::GbkMode::Lenient);
    if (answer.size() < from - 1 + width)
        answer.resize(from - 1 + width, ' ');
    answer.replace(from - 1, width, field);
}

std::string SimText(const VendorArg &arg)
{
    if (const auto *lent = std::get_if<VendorBufferArg>(&arg))
        return lent->Buffer.get().UntilNul();
    if (const auto *text = std::get_if<std::string>(&arg))
        return *text;
    return {};
}

VendorBuffer &SimBuffer(const VendorArg &arg)
{
    return std::get<VendorBufferArg>(arg).Buffer.get();
}

std::string SimOtherCheck(const std::string &check)
{
    return check == "999" ? "998" : "999";
}

} // namespace

std::string UmsAnswerText(const TTerminalStep &step, const std::string &check, bool extended)
{
    std::string a;
    const bool shortAnswer = step.What == TTerminalStep::Kind::Short;
    SimPut(a, extended ? 3 : 1, 2, step.Code);
    if (shortAnswer)
        return a;
    SimPut(a, extended ? 5 : 3, 4, "0105");
    SimPut(a, extended ? 9 : 7, 20, "622202******1234");
    SimPut(a, extended ? 29 : 27, 6, step.What == TTerminalStep::Kind::NoTrace ? "" : step.Trace);
    SimPut(a, extended ? 47 : 45, 40, step.Text);
    SimPut(a, extended ? 87 : 85, 15, "工商银行");
    SimPut(a, extended ? 142 : 100, 8, "借记卡");
    SimPut(a, extended ? 126 : 124, 12, "POS0001");
    SimPut(a, extended ? 162 : 146, 3, step.What == TTerminalStep::Kind::Mismatch ? SimOtherCheck(check) : check);
    return a;
}

std::string CcbAnswerText(const TTerminalStep &step, const std::string &check)
{
    std::string a;
    SimPut(a, 1, 2, step.Code);
    if (step.What == TTerminalStep::Kind::Short)
        return a;
    SimPut(a, 41, 6, step.What == TTerminalStep::Kind::NoTrace ? "" : step.Trace);
    SimPut(a, 71, 40, step.Text);
    SimPut(a, 126, 8, "POS0001");
    SimPut(a, 174, 3, step.What == TTerminalStep::Kind::Mismatch ? SimOtherCheck(check) : check);
    return a;
}

std::string NingboAnswerText(const TTerminalStep &step, const std::string &check)
{
    std::string a;
    SimPut(a, 1, 2, step.Code);
    if (step.What == TTerminalStep::Kind::Short)
        return a;
    SimPut(a, 3, 4, "0105");
    SimPut(a, 53, 6, step.What == TTerminalStep::Kind::NoTrace ? "" : step.Trace);
    SimPut(a, 112, 8, "POS0001");
    SimPut(a, 128, 50, step.Text);
    SimPut(a, 232, 3, step.What == TTerminalStep::Kind::Mismatch ? SimOtherCheck(check) : check);
    return a;
}

std::string ZjRuralAnswerText(const TTerminalStep &step)
{
    const char fs = '\x1c';
    std::string a = step.Code + fs + step.Text;
    if (step.What == TTerminalStep::Kind::Short || step.What == TTerminalStep::Kind::NoTrace)
        return core::Utf8ToGbk(a + fs + "1" + fs + "2", core::GbkMode::Lenient);
    // tokens 2 to 13, then the trace number as token 14
    const char *tokens[] = {"t2", "t3", "t4", "t5", "t6", "0105", "622202******1234", "t9", "t10", "POS0001", "t12", "t13"};
    for (const char *token : tokens)
        a += fs + std::string(token);
    a += fs + step.Trace + fs + "end";
    return core::Utf8ToGbk(a, core::GbkMode::Lenient);
}

TScriptedTerminal::TScriptedTerminal(TerminalLayout layout, bool extendedUms)
    : m_layout(layout)
    , m_extended(extendedUms)
{}

void TScriptedTerminal::Then(TTerminalStep step)
{
    std::lock_guard guard(m_lock);
    m_steps.push_back(std::move(step));
}

int TScriptedTerminal::Calls() const
{
    std::lock_guard guard(m_lock);
    return m_calls;
}

TTerminalStep TScriptedTerminal::Next()
{
    std::lock_guard guard(m_lock);
    ++m_calls;
    if (m_steps.empty()) {
        return TTerminalStep::Approve(core::Format("%.6d", m_calls));
    }
    TTerminalStep step = m_steps.front();
    m_steps.pop_front();
    return step;
}

void TScriptedTerminal::Install(SimulatedBackend &sim)
{
    const auto answer = [this](const std::vector<VendorArg> &args) { return Answer(args); };
    switch (m_layout) {
    case TerminalLayout::Allinpay: sim.Respond("TransProcess", answer); break;
    case TerminalLayout::UmsControl:
        sim.Respond("bankrequest", [this](const std::vector<VendorArg> &args) -> std::int64_t {
            std::lock_guard guard(m_lock);
            m_umsRequest = SimText(args.at(0));
            return 0;
        });
        sim.Respond("Transact", [](const std::vector<VendorArg> &) -> std::int64_t { return 0; });
        sim.Respond("BankResponse", answer);
        break;
    case TerminalLayout::Guiyang: sim.Respond("bankall", answer); break;
    case TerminalLayout::Ccb: sim.Respond("mispos", answer); break;
    case TerminalLayout::Ningbo: sim.Respond("BankTrans", answer); break;
    case TerminalLayout::ZjRural: sim.Respond("ccbDoTradeSingle", answer); break;
    case TerminalLayout::Chulian: sim.Respond("ChulianTrans", answer); break;
    }
}

std::int64_t TScriptedTerminal::Answer(const std::vector<VendorArg> &args)
{
    const TTerminalStep step = Next();
    if (step.What == TTerminalStep::Kind::Timeout)
        throw core::Exception("等待银行卡终端应答超时");
    switch (m_layout) {
    case TerminalLayout::Allinpay: {
        TAllinpayResponse r;
        r.RejCode = step.Code;
        r.RejCodeExplain = step.Text;
        r.PosTraceNumber = step.What == TTerminalStep::Kind::NoTrace ? "" : step.Trace;
        r.OldTraceNumber = SimText(args.at(7));
        r.IssName = "工商银行";
        r.CardNumber = "622202******1234";
        // the request's TransCheck is its fourth property; the terminal pads it with blanks
        const std::string sent = SimText(args.at(3));
        r.TransCheck = step.What == TTerminalStep::Kind::Mismatch ? sent + "9" : sent + "  ";
        r.BalanceAmount = std::get<double>(args.at(2));
        SimBuffer(args.back()).WriteText(core::Utf8ToGbk(AllinpayResponseText(r), core::GbkMode::Lenient));
        return step.Result;
    }
    case TerminalLayout::UmsControl: {
        std::string request;
        {
            std::lock_guard guard(m_lock);
            request = m_umsRequest;
        }
        const std::string check = request.size() >= 3 ? request.substr(request.size() - 3) : "";
        SimBuffer(args.at(0)).WriteText(UmsAnswerText(step, check, m_extended));
        return 0;
    }
    case TerminalLayout::Guiyang: {
        const std::string request = SimText(args.at(0));
        SimBuffer(args.at(1)).WriteText(UmsAnswerText(step, request.substr(request.size() - 3), false));
        return 0;
    }
    case TerminalLayout::Ccb: {
        const std::string request = SimText(args.at(0));
        SimBuffer(args.at(1)).WriteText(CcbAnswerText(step, request.substr(request.size() - 3)));
        return 0;
    }
    case TerminalLayout::Ningbo: {
        const std::string request = SimText(args.at(0));
        SimBuffer(args.at(1)).WriteText(NingboAnswerText(step, request.substr(233, 3)));
        return step.Result;
    }
    case TerminalLayout::ZjRural: SimBuffer(args.at(2)).WriteText(ZjRuralAnswerText(step)); return 0;
    case TerminalLayout::Chulian: {
        const bool approved = step.What != TTerminalStep::Kind::Decline;
        SimBuffer(args.at(15)).WriteText(step.What == TTerminalStep::Kind::NoTrace ? "" : step.Trace);
        SimBuffer(args.at(18)).WriteText(core::Utf8ToGbk(step.Text, core::GbkMode::Lenient));
        return approved ? 0 : 1;
    }
    }
    return 0;
}

} // namespace devices::bankterm
