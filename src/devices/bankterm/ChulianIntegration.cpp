#include "devices/bankterm/ChulianIntegration.h"

#include "core/Codec.h"
#include "core/Format.h"
#include "devices/bankterm/TerminalFields.h"
#include "params/retail/TextPadding.h"

#include <cctype>
#include <cmath>

namespace devices::bankterm {

int ChulianPort(const std::string &machine)
{
    if (machine.find("COM") == std::string::npos)
        return 0;
    if (machine.size() < 4 || !std::isdigit(static_cast<unsigned char>(machine[3])) || machine[3] == '0')
        return 3;
    return machine[3] - '0';
}

std::string ChulianTransCode(int kind)
{
    switch (kind) {
    case 2: return "00000000";
    case 3: return "00000002";
    case 20: return "00000001";
    case 50: return "00000003";
    default: return "";
    }
}

std::string ChulianCardKind(const std::string &payTypeName)
{
    if (payTypeName == "触联预付卡支付")
        return "00000001";
    for (const char *online : {"触联微信支付", "触联支付宝", "触联京东支付", "触联翼支付", "触联云闪付",
                               "触联移动和包支付", "触联线上结算"})
        if (payTypeName == online)
            return "00000000";
    if (payTypeName == "触联一卡通支付")
        return "00000002";
    if (payTypeName == "银联卡")
        return "00000003";
    return "";
}

std::string ChulianQrChannel(const std::string &payTypeName)
{
    static const std::pair<const char *, const char *> channels[] = {
        {"触联微信支付", "1"}, {"触联支付宝", "2"}, {"触联京东支付", "3"},
        {"触联翼支付", "5"},   {"触联云闪付", "8"}, {"触联移动和包支付", "9"},
    };
    for (const auto &[name, channel] : channels)
        if (payTypeName == name)
            return channel;
    return "";
}

std::array<std::string, 10> ChulianInputs(const TTerminalCall &call, const TTerminalTill &till)
{
    using params::PadZerosLeft;
    if (call.AmountForm && call.DepositCode) {
        return {PadZerosLeft(std::to_string(ChulianPort(till.Machine)), 8),
                PadZerosLeft(WithoutTenantCode(call.TransCheck, till.BookCode), 16),
                PadZerosLeft(FenDigits(call.Amount), 8),
                "00000000",
                PadZerosLeft(ChulianQrChannel(call.Tender), 8),
                "00000000",
                call.PayCode,
                params::PadTextRight(call.TransCheck, 32),
                "00000000",
                ""};
    }
    std::string reference;
    std::string orderNo;
    if (call.AmountForm) {
        reference = WithoutTenantCode(call.TransCheck, till.BookCode) + "F";
        orderNo = call.TransCheck;
    } else {
        const model::TPosOrder &order = *call.Order;
        reference = call.Amount < 0 ? "F" + WithoutTenantCode(order.OrderRefBillNo, till.BookCode)
                                    : WithoutTenantCode(order.OrderNo, till.BookCode);
        orderNo = order.OrderNo;
    }
    return {PadZerosLeft(std::to_string(ChulianPort(till.Machine)), 8),
            PadZerosLeft(reference, 16),
            PadZerosLeft(FenDigits(call.Amount), 8),
            ChulianCardKind(call.Tender),
            call.AmountForm ? std::string("00000000") : PadZerosLeft(ChulianQrChannel(call.Tender), 8),
            ChulianTransCode(call.Kind),
            call.OldTrace,
            params::PadTextRight(orderNo, 32),
            "00000000",
            ""};
}

bool ChulianIntegration::TakesTender(const std::string &tender) const
{
    for (const char *name : {"银联卡", "触联一卡通支付", "触联预付卡支付", "触联支付宝", "触联微信支付",
                             "触联云闪付", "触联移动和包支付", "触联翼支付", "触联京东支付"})
        if (tender == name)
            return true;
    return false;
}

bool ChulianIntegration::Ready(std::string &message) const
{
    if (m_lib.Resolved("ChulianTrans"))
        return true;
    message = NotLoadedText("触联天下");
    return false;
}

TCallReply ChulianIntegration::Run(const TTerminalCall &call,
                                   const TTerminalTill &till,
                                   model::TAllinpayLog &log,
                                   const std::function<void()> &startCall)
{
    const std::array<std::string, 10> inputs = ChulianInputs(call, till);
    log.TransType = call.Kind;
    log.TransAmount = call.AmountForm ? call.Amount : std::fabs(call.Amount);
    log.BalanceAmount = log.TransAmount;
    log.OldTraceNumber = call.OldTrace;
    log.TransCheck = call.AmountForm ? "" : call.Order->OrderRefBillNo;

    startCall();
    std::vector<VendorBuffer> buffers;
    buffers.reserve(19);
    for (const std::string &input : inputs)
        buffers.push_back(VendorBuffer::Text(LibraryText(input)));
    for (int i = 0; i < 9; ++i)
        buffers.emplace_back(kChulianOutputSize);
    std::vector<VendorArg> args;
    for (VendorBuffer &buffer : buffers)
        args.emplace_back(Lend(buffer));
    const std::int64_t result = InvokeLoaded(m_lib, "ChulianTrans", std::move(args));
    const std::string trace = TillText(buffers[15].UntilNul());
    const std::string text = TillText(buffers[18].UntilNul());

    log.PosTraceNumber = trace;
    log.PosNumber = trace;
    log.RejCode.clear();
    log.IssNumber.clear();
    log.RejCodeExplain = text;

    TCallReply reply;
    reply.ResponseText = text;
    reply.KindCode = ChulianTransCode(call.Kind);
    reply.LogAmount = std::fabs(call.Amount);
    reply.TraceNo = trace;
    if (result != 0) {
        reply.Outcome = CallOutcome::Declined;
        // the deposit's dialog shows the terminal's own text
        reply.Message = call.DepositCode ? text
                                         : core::Format("错误代码[%s][%s]", call.AmountForm ? text : std::string(), text);
    } else if (call.Kind == kKindPay && std::string(core::TrimControl(trace)).empty()) {
        reply.Outcome = CallOutcome::Unknown;
        reply.Message = core::Format("银行卡交易成功但终端未返回流水号[%s]", text);
    } else {
        reply.Outcome = CallOutcome::Success;
        // the order form shows the terminal's message also after a success
        reply.Message = call.AmountForm ? std::string() : text;
    }
    return reply;
}

} // namespace devices::bankterm
