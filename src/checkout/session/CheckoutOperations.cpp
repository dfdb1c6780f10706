/*
 * Stateless helpers that read an order's payments and lines, build a coupon line from a ticket,
 * and play a voice prompt. The order readers go through the Peek methods and treat a null array as
 * an empty one. NewCouponLineFromTicket and OrderHasCouponLine belong together: the first writes
 * the fields that the second searches.
 */
#include "checkout/session/CheckoutOperations.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "model/StateOps.h"
#include "platform/sound/IVoicePrompt.h"

namespace checkout {

namespace {

//! A card number in a log line keeps its last four characters.
std::string LastFour(const std::string &text)
{
    // A text of four characters or fewer is masked whole, since keeping its last four would show
    // all of it. "12345678" becomes "****5678", while "1234" becomes "****".
    if (text.size() <= 4)
        return std::string(text.size(), '*');
    return std::string(text.size() - 4, '*') + text.substr(text.size() - 4);
}

} // namespace

int CountOpenPaymentsOfType(const model::TPosOrder &order, const std::string &name)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    int count = 0;
    if (payments)
        for (int i = 0; i < payments->Count(); ++i) {
            const model::TPayment &payment = *payments->GetItems(i);
            // The empty payment number is what marks a payment as entered in this checkout; one
            // that already has a number is not counted.
            if (payment.PaymentPayBy == name && payment.PaymentNo.empty())
                ++count;
        }
    return count;
}

std::string DescribeOrderPayments(const model::TPosOrder &order)
{
    std::string text;
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    if (!payments)
        return text;
    for (int i = 0; i < payments->Count(); ++i) {
        const model::TPayment &payment = *payments->GetItems(i);
        if (payment.PaymentPayBy == "储值卡")
            text += core::Format("卡号：%s; 付款金额 %.2f", LastFour(payment.PaymentBillNo), payment.PaymentMoney);
        else
            text += core::Format("支付方式：%s; 付款金额 %.2f", payment.PaymentPayBy, payment.PaymentMoney);
    }
    return text;
}

std::unique_ptr<model::TPosOrderDetail> NewCouponLineFromTicket(model::TTicketParam &ticket)
{
    // Written back to the caller's ticket, not just to the line, so both agree afterwards. A
    // ticket with amount 0 and value 5 gives amount 1 and line money 5.
    if (ticket.TicketAmount <= 0)
        ticket.TicketAmount = 1;
    auto line = std::make_unique<model::TPosOrderDetail>();
    line->OrderDetailType = "消费券";
    line->ItemNum = 0;
    line->OrderDetailItem = ticket.TicketName;
    line->OrderDetailAmount = ticket.TicketAmount;
    line->OrderDetailPrice = ticket.TicketValue;
    line->OrderDetailStdPrice = ticket.TicketValue;
    line->OrderDetailMoney = ticket.TicketAmount * ticket.TicketValue;
    line->OrderDetailPaymentMoney = line->OrderDetailMoney;
    line->OrderDetailAppendMoney = 0;
    line->OrderDetailDiscount = 0;
    line->OrderDetailTax = 0;
    line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    // The memo holds the ticket's kind and the next field its reference; OrderHasCouponLine
    // compares against exactly these two, so a change here must be made there as well.
    line->OrderDetailMemo = ticket.TicketKind;
    line->OrderDetailTicketUuid = ticket.TicketRefNo;
    line->OrderDetailCouponState = 1;
    line->OrderDetailLotNumber = ticket.TicketCategory;
    line->OrderDetailOnlinePrice = ticket.TicketItemPrice;
    line->OrderDetailCouponPaymentTypes = ticket.PaymentTypes;
    line->OrderDetailAiInfo = ticket.TicketCode;
    return line;
}

bool OrderHasCouponLine(const model::TPosOrder &order, const std::string &text)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (!lines)
        return false;
    for (int i = 0; i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *lines->GetItems(i);
        if (line.OrderDetailType != "消费券")
            continue;
        // The test for an empty memo stops an empty text from matching a line merely because that
        // line has no memo.
        if (line.OrderDetailTicketUuid == text || (!line.OrderDetailMemo.empty() && line.OrderDetailMemo == text))
            return true;
    }
    return false;
}

bool OrderHasCustomerId(const model::TPosOrder &order)
{
    return !order.CustomerId.empty();
}

void PlayPaymentVoice(platform::IVoicePrompt &voice, const std::string &name)
{
    try {
        core::LogDebug("开始播放语音:" + name);
        voice.PlayVoicePrompt(name);
        // Reached only when playing did not throw, so a start line without this one in the log
        // points to a prompt that failed.
        core::LogDebug("完成播放语音:" + name);
    } catch (...) {
        // a voice prompt never stops a checkout
    }
}

} // namespace checkout
