/*
 * Runs one card transaction through the Allinpay control and turns its answer into the reply and
 * the log fields the dispatcher works with. Run builds the request, makes the control, calls
 * startCall, sends the request, releases the control and then judges the answer. The control hands
 * its answer back as one separated text, which the two response functions write and read in the
 * same field order. A failure before startCall means that nothing was sent, so the order of these
 * steps decides how the dispatcher reports an exception.
 */
#include "devices/bankterm/AllinpayIntegration.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "devices/bankterm/TerminalFields.h"

#include <iterator>

namespace devices::bankterm {

namespace {

// Room for the whole joined answer, which is read back up to its first NUL.
constexpr std::size_t kAllinpayAnswerSize = 4096;
constexpr char kAllinpayFs = '\x1c';

std::string AllinpayTrim(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

} // namespace

// The order of the fields here must stay the order of the indexes in ReadAllinpayResponse. The
// first field is written without a separator, so ten fields carry nine FS characters.
std::string AllinpayResponseText(const TAllinpayResponse &r)
{
    const std::string fields[] = {r.RejCode,        r.RejCodeExplain, core::FloatToStr(r.BalanceAmount),
                                  r.PosTraceNumber, r.OldTraceNumber, r.IssNumber,
                                  r.IssName,        r.CardNumber,     r.Memo,
                                  r.TransCheck};
    std::string text = fields[0];
    for (std::size_t i = 1; i < std::size(fields); ++i)
        text += kAllinpayFs + fields[i];
    return text;
}

TAllinpayResponse ReadAllinpayResponse(const std::string &text)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(kAllinpayFs, start);
        // The last piece has no FS after it and is still stored. "00", FS, "OK" gives "00" from 0
        // to 2, then start is 3 and the rest, "OK", ends the loop. Empty text gives one empty
        // field.
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // A short answer is filled up with empty fields and a long one is cut, so the indexes 0 to 9
    // below are valid for whatever text came back.
    fields.resize(10);
    TAllinpayResponse r;
    r.RejCode = fields[0];
    r.RejCodeExplain = fields[1];
    // An empty balance is taken as 0 and not passed to the number conversion.
    r.BalanceAmount = fields[2].empty() ? 0 : core::StrToFloat(fields[2]);
    r.PosTraceNumber = fields[3];
    r.OldTraceNumber = fields[4];
    r.IssNumber = fields[5];
    r.IssName = fields[6];
    r.CardNumber = fields[7];
    r.Memo = fields[8];
    r.TransCheck = fields[9];
    return r;
}

void TAllinpayVendorCom::Create()
{
    if (!m_lib.Bind(m_lib.File()))
        throw core::Exception("无法创建对象ALLINPAY.MisPos：通联支付终端软件没有注册");
}

std::int64_t TAllinpayVendorCom::TransProcess(const TAllinpayRequest &q, TAllinpayResponse &response)
{
    VendorBuffer answer(kAllinpayAnswerSize);
    const std::int64_t result =
        InvokeLoaded(m_lib,
                     "TransProcess",
                     {LibraryText(q.CardType), std::int64_t{q.TransType}, q.Amount, LibraryText(q.TransCheck),
                      LibraryText(q.PosNumber), LibraryText(q.StoreNumber), LibraryText(q.Operator),
                      LibraryText(q.OldTraceNumber), Lend(answer)});
    // The answer is read whatever the result is, because Run reports RejCode and its explanation
    // for a failed call too.
    response = ReadAllinpayResponse(TillText(answer.UntilNul()));
    return result;
}

// Fills the request from one of two sources. The amount form takes the card type, check text and
// old trace from the call and the operator from the till; the order form derives the card type
// from the tender and reads the rest from call.Order, which must not be null there.
TAllinpayRequest AllinpayIntegration::Request(const TTerminalCall &call, const TTerminalTill &till)
{
    TAllinpayRequest q;
    q.TransType = call.Kind;
    // At most the first three characters are sent; a shorter id goes out whole.
    q.PosNumber = till.MachineId.substr(0, 3);
    q.StoreNumber = till.BookCode;
    if (call.AmountForm) {
        q.CardType = call.CardType;
        q.Amount = call.Amount;
        q.TransCheck = call.TransCheck;
        q.Operator = till.UserName;
        q.OldTraceNumber = call.OldTrace;
    } else {
        q.CardType = call.Tender == "万商通联" ? "02" : "01";
        // In the order form a void goes out with the sign turned: a line of 25.5 is sent as -25.5.
        // The amount form sends the amount as the caller gave it.
        q.Amount = call.Kind == kKindVoid ? -call.Amount : call.Amount;
        q.TransCheck = call.Order->OrderRefBillNo;
        q.Operator = call.Order->OrderOperator;
        if (call.Kind == kKindVoid || call.Kind == 19)
            q.OldTraceNumber = call.OldTrace;
    }
    return q;
}

TCallReply AllinpayIntegration::Run(const TTerminalCall &call,
                                    const TTerminalTill &till,
                                    model::TAllinpayLog &log,
                                    const std::function<void()> &startCall)
{
    // Must come before Request, which sends this number as TransCheck. The same number is compared
    // with the answer's TransCheck at the end.
    if (!call.AmountForm)
        call.Order->OrderRefBillNo = core::FormatDateTime("yyyymmddhhnnss", till.Now);
    const TAllinpayRequest q = Request(call, till);
    // the log reads the request back
    log.TransCheck = AllinpayTrim(q.TransCheck);
    log.PosNumber = q.PosNumber;
    log.StoreNumber = q.StoreNumber;
    log.Operator = q.Operator;
    log.OldTraceNumber = q.OldTraceNumber;
    log.CardType = q.CardType;
    log.TransType = q.TransType;
    log.TransAmount = q.Amount;

    // made for this transaction and released after it; not made: nothing was sent
    m_com.Create();
    TAllinpayResponse r;
    std::int64_t result = 0;
    try {
        startCall();
        result = m_com.TransProcess(q, r);
    } catch (...) {
        // Releases the control on the way out of a failed start or call; the dispatcher then
        // decides what the exception means.
        m_com.Release();
        throw;
    }
    m_com.Release();

    TCallReply reply;
    reply.LogAmount = q.Amount;
    reply.KindCode = std::to_string(call.Kind);
    reply.ResponseText = r.RejCodeExplain;
    const std::string request = core::Format("[CardType: %s][TransType: %d][Amount: %s][TransCheck: %s][Operator: %s]",
                                             q.CardType, q.TransType, core::FloatToStr(q.Amount), q.TransCheck,
                                             q.Operator);
    // Copied before the result is tested, so that the log row of a failed call has its code and
    // text as well.
    log.RejCode = r.RejCode;
    log.RejCodeExplain = r.RejCodeExplain;
    if (result != 0) {
        reply.Outcome = CallOutcome::Declined;
        reply.Message = core::Format("函数调用错误[%s][%s]", r.RejCode, r.RejCodeExplain);
        reply.OwnLogLine = "[银行卡操作函数调用错误]" + reply.Message;
        return reply;
    }
    // Also copied for a declined card; only a failed call leaves these as the dispatcher filled
    // them.
    log.BalanceAmount = r.BalanceAmount;
    log.PosTraceNumber = r.PosTraceNumber;
    log.OldTraceNumber = r.OldTraceNumber;
    log.IssNumber = r.IssNumber;
    log.IssName = r.IssName;
    log.CardNumber = r.CardNumber;
    log.Memo = r.Memo;
    reply.TraceNo = r.PosTraceNumber;
    if (r.RejCode != "00") {
        reply.Outcome = CallOutcome::Declined;
        reply.Message = core::Format("错误代码[%s][%s]", r.RejCode, r.RejCodeExplain);
        reply.OwnLogLine = core::Format("银行卡操作错误[%s]%s。", reply.Message, request);
    } else if (!call.AmountForm && AllinpayTrim(r.TransCheck) != AllinpayTrim(call.Order->OrderRefBillNo)) {
        // The terminal approved, but under another bill number than the one sent, so the approval
        // is not taken as payment of this order. The amount form skips this comparison.
        reply.Outcome = CallOutcome::Mismatch;
        reply.Message = core::Format("银行卡支付[%s]和返回[%s]单据不一致", AllinpayTrim(call.Order->OrderRefBillNo),
                                     AllinpayTrim(r.TransCheck));
        reply.OwnLogLine = reply.Message + request + "。";
    } else {
        reply.Outcome = CallOutcome::Success;
        reply.OwnLogLineIsError = false;
        reply.OwnLogLine = core::Format("银行卡操作成功[PosTraceNumber: %s][TransCheck: %s][IssName: %s]%s。",
                                        r.PosTraceNumber, r.TransCheck, r.IssName, request);
    }
    return reply;
}

} // namespace devices::bankterm
