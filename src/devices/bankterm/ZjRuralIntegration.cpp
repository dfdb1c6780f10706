/*
 * Builds the separator-delimited request, hands it to the library's ccbDoTradeSingle and turns the
 * answer text into log fields and a reply. Ready is the check before a call: the config.ini must
 * exist and the entry must be resolved. Run fills the log with the request's own data first,
 * signals the start, makes the call, then reads the answer by position and by token. The reply is
 * drawn from the log, so the log has to be filled before it.
 */
#include "devices/bankterm/ZjRuralIntegration.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "devices/bankterm/CcbLayout.h"
#include "devices/bankterm/TerminalFields.h"
#include "params/retail/TextPadding.h"

namespace devices::bankterm {

namespace {

constexpr std::size_t kZjRuralAnswerSize = 401;
constexpr char kZjRuralFs = '\x1c';

} // namespace

std::string ZjRuralPayCode(const std::string &payTypeName)
{
    if (payTypeName == "银联卡")
        return "01";
    if (payTypeName == "农信支付宝")
        return "83";
    if (payTypeName == "农信微信支付")
        return "74";
    if (payTypeName == "农信云闪付")
        return "86";
    if (payTypeName == "丰收互联")
        return "82";
    return "";
}

// The tender picks the code first and the kind may then override it: a void always sends "02" and
// a settlement "52", whatever the tender. A tender without a code of its own goes out as "01", so
// a request never has an empty first field.
std::string ZjRuralRequest(const TTerminalCall &call)
{
    std::string code = ZjRuralPayCode(call.Tender);
    if (code.empty())
        code = "01";
    if (call.Kind == kKindVoid)
        code = "02";
    else if (call.Kind == kKindSettle)
        code = "52";
    // The amount form supplies its own check text; other calls use the order number, or an empty
    // reference when there is no order, which the padding below then fills.
    const std::string reference = call.AmountForm ? call.TransCheck : (call.Order ? call.Order->OrderNo : "");
    const std::string fields[] = {code,
                                  "1",
                                  "1",
                                  "",
                                  "",
                                  params::PadZerosLeft(FenDigits(call.Amount), 12),
                                  params::PadZerosLeft(call.OldTrace, 6),
                                  "",
                                  params::PadTextRight(reference, 12)};
    std::string request;
    for (const std::string &field : fields)
        request += field + kZjRuralFs;
    // Each of the nine fields already ends with a separator, so these twelve more stand for twelve
    // empty trailing fields and the request carries 21 separators in all.
    return request + std::string(12, kZjRuralFs);
}

bool ZjRuralIntegration::Ready(std::string &message) const
{
    if (!std::filesystem::exists(m_programDir / "config.ini")) {
        // the caller's message stays as it was
        core::LogError("config.ini不存在！");
        return false;
    }
    if (m_lib.Resolved("ccbDoTradeSingle"))
        return true;
    message = NotLoadedText("浙江农信");
    return false;
}

TCallReply ZjRuralIntegration::Run(const TTerminalCall &call,
                                   const TTerminalTill &,
                                   model::TAllinpayLog &log,
                                   const std::function<void()> &startCall)
{
    const std::string request = ZjRuralRequest(call);
    log.TransType = call.Kind;
    log.TransAmount = call.Amount;
    log.OldTraceNumber = call.OldTrace;

    // Called once the request is built and the log holds kind, amount and old trace, directly
    // before the library is entered.
    startCall();
    // The library receives the path of the config.ini as text, not the content of the file.
    VendorBuffer config = VendorBuffer::Text(LibraryText((m_programDir / "config.ini").string()));
    VendorBuffer in = VendorBuffer::Text(LibraryText(request));
    VendorBuffer out(kZjRuralAnswerSize);
    InvokeLoaded(m_lib, "ccbDoTradeSingle", {Lend(config), Lend(in), Lend(out)});
    const std::string answer = out.UntilNul();

    log.RejCode = AnswerField(answer, 1, 2);
    std::vector<std::string> tokens = AnswerTokens(answer);
    for (std::string &token : tokens)
        token = TillText(token);
    // The highest index read below is 14, so at least 15 tokens are needed; with 14 or fewer the
    // trace, terminal and card fields of the log keep what they held.
    const bool full = tokens.size() > 14;
    if (full) {
        log.RejCodeExplain = tokens[1];
        log.PosTraceNumber = tokens[14];
        log.PosNumber = tokens[11];
        log.IssNumber = tokens[7];
        log.IssName = tokens[7];
        log.CardNumber = tokens[8];
    } else if (call.AmountForm && tokens.size() > 1) {
        log.RejCodeExplain = tokens[1];
    }
    log.BalanceAmount = log.TransAmount;

    TCallReply reply;
    reply.ResponseText = log.RejCodeExplain;
    reply.KindCode = CcbTradeCode(call.Kind);
    reply.LogAmount = call.Amount;
    reply.TraceNo = log.PosTraceNumber;
    // The code decides first, the token count second. A payment answered "00" with 14 tokens is
    // Unknown, while a void or settlement with the same answer is a Success.
    if (log.RejCode != "00") {
        reply.Outcome = CallOutcome::Declined;
        reply.Message = core::Format("错误代码[%s][%s]", log.RejCode, log.RejCodeExplain);
    } else if (!full && call.Kind == kKindPay) {
        // "00" without the answer's trace number proves nothing either way
        reply.Outcome = CallOutcome::Unknown;
        reply.Message = core::Format("银行卡交易成功但终端未返回流水号[%s]", log.RejCodeExplain);
    } else {
        reply.Outcome = CallOutcome::Success;
    }
    return reply;
}

} // namespace devices::bankterm
