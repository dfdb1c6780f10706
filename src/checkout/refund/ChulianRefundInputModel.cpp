/*
 * Turns the numbers a cashier types for a 触联 refund into terminal bill numbers and runs the refund
 * through the bank dispatch. Show decides whether the return number is required, and Ok relies on
 * that decision when it checks the edits. Once the edits pass, Ok stamps the order's tenders
 * through BillNoOf, calls the terminal and maps its outcome to the closing state. The order and
 * the error text are held by reference, so the caller sees both change and must keep them alive as
 * long as the model.
 */
#include "checkout/refund/ChulianRefundInputModel.h"

#include "checkout/ports/IBankTerminalDispatch.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"
#include "params/retail/TextPadding.h"
#include "platform/KeyboardSignal.h"

#include <cctype>
#include <cmath>

namespace checkout {

namespace {

std::string ChulianTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

} // namespace

ChulianRefundInputModel::ChulianRefundInputModel(model::TPosOrder &order,
                                                 std::string &errorText,
                                                 IBankTerminalDispatch &bank,
                                                 std::string payType,
                                                 core::IPrompt &prompt,
                                                 platform::IKeyboardSignal *keyboard)
    : m_order(order)
    , m_errorText(errorText)
    , m_bank(bank)
    , m_payType(std::move(payType))
    , m_prompt(prompt)
{
    if (keyboard)
        keyboard->CapsLockOff();
}

void ChulianRefundInputModel::Show()
{
    m_needReturnNo = true;
    m_state = Closed::Open;
    // One prepaid tender is enough to drop the requirement for the whole order, even when other
    // tenders stand beside it.
    if (const model::TPaymentArray *payments = m_order.PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i)
            if ((*payments)[i]->PaymentPayBy == kPrepaidCard)
                m_needReturnNo = false;
}

bool ChulianRefundInputModel::ReturnNoAccepts(char key)
{
    // The cast matters because isdigit and isalpha are undefined for negative values, which a
    // plain char can hold for bytes above 127.
    const auto c = static_cast<unsigned char>(key);
    return key == '\b' || std::isdigit(c) || std::isalpha(c);
}

std::string ChulianRefundInputModel::BillNoOf(bool withReturnNo,
                                              const std::string &billNo,
                                              const std::string &orderNo,
                                              const std::string &linkNo,
                                              const std::string &returnNo) const
{
    // The fields are joined without separators, so their widths alone mark where each begins. For
    // example, reference 123456, batch 12, voucher 7 and 5 March 2024 give
    // 00000012345600001200000720240305.
    std::string text = withReturnNo ? params::PadTextRight(ChulianTrimmed(returnNo), 32) : std::string();
    text += params::PadZerosLeft(ChulianTrimmed(billNo), 12);
    text += params::PadZerosLeft(ChulianTrimmed(orderNo), 6);
    text += params::PadZerosLeft(ChulianTrimmed(linkNo), 6);
    text += core::FormatDateTime("yyyymmdd", m_order.OrderDate);
    return text;
}

ChulianRefundInputModel::Closed ChulianRefundInputModel::Ok(const std::string &billNo,
                                                            const std::string &orderNo,
                                                            const std::string &linkNo,
                                                            const std::string &returnNo)
{
    const std::pair<const std::string *, const char *> required[] = {
        {&billNo, "请录入参考单据号！"}, {&orderNo, "请录入批次号！"}, {&linkNo, "请录入凭证号！"}};
    // Stops at the first blank edit, so one message appears per attempt, and nothing has been
    // written to the order yet.
    for (const auto &[text, missing] : required)
        if (ChulianTrimmed(*text).empty()) {
            m_prompt.message(missing);
            return Closed::Open;
        }
    if (m_needReturnNo && ChulianTrimmed(returnNo).empty()) {
        m_prompt.message("请录入退货单号！");
        return Closed::Open;
    }
    if (model::TPaymentArray *payments = m_order.PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i) {
            model::TPayment &tender = *(*payments)[i];
            // The return number's field is chosen tender by tender, not by m_needReturnNo. This
            // runs before the dispatch, which receives the same order, and a refusal leaves the
            // stamped numbers in place until the next Ok overwrites them.
            tender.PaymentBillNo =
                BillNoOf(tender.PaymentPayBy != kPrepaidCard, billNo, orderNo, linkNo, returnNo);
        }
    switch (m_bank.PayOrderByBankTerminal(m_order, kRefundKind, m_errorText, m_payType).Kind) {
    case services::EPeerOutcome::Done: m_state = Closed::Ok; break;
    case services::EPeerOutcome::Refused: m_state = Closed::Cancel; break;
    case services::EPeerOutcome::Unknown: {
        // the money may have gone back: the slip decides before anything is refunded again
        double money = 0;
        // Absolute amounts keep the told figure positive: tenders of -30 and -20.50 show as 50.50.
        if (const model::TPaymentArray *payments = m_order.PeekPaymentArray())
            for (int i = 0; i < payments->Count(); ++i)
                money += std::fabs((*payments)[i]->PaymentMoney);
        core::LogError(core::Format("触联退款结果未知[%s][%.2f]：%s", m_order.OrderNo, money, m_errorText));
        m_prompt.message(core::Format(
            "触联退款结果未知，退款金额[%.2f]元。\r\n请核对终端签购单，确认是否已退款后再处理本单退款。", money));
        m_state = Closed::Unknown;
        break;
    }
    }
    return m_state;
}

} // namespace checkout
