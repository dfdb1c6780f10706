#include "checkout/tender/TenderGate.h"

#include "calc/Predicates.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/session/Guards.h"
#include "params/session/SessionState.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace checkout {

std::optional<TenderRefusal> CheckTenderGate(const model::TPosOrder &order, const std::string &name,
                                             const TenderChecks &checks, core::IPrompt &prompt)
{
    if (checks.Practice && !params::CheckNotPracticeMode(prompt))
        return TenderRefusal{TenderRefusal::Kind::Shown, {}};
    if (checks.Coupons && !calc::CheckCouponPaymentType(order, name, prompt))
        return TenderRefusal{TenderRefusal::Kind::Shown, {}};
    if (checks.OnceOnly && calc::HasOpenPaymentOfType(order, name, false))
        return TenderRefusal{TenderRefusal::Kind::Tip, core::Format("收款方式[%s]只能输入一次。", name)};
    if (checks.CashLast) {
        auto sale = params::GetPosSaleParam();
        if (sale && sale->EnableCashRound && calc::HasPaymentType(order, "现金"))
            return TenderRefusal{TenderRefusal::Kind::Message, "[现金]支付方式必须最后录入！"};
    }
    return std::nullopt;
}

void ShowTenderRefusal(const TenderRefusal &refusal, core::IPrompt &prompt)
{
    switch (refusal.How) {
    case TenderRefusal::Kind::Shown:
        break;
    case TenderRefusal::Kind::Tip:
        prompt.tip(refusal.Text);
        break;
    case TenderRefusal::Kind::Message:
        prompt.message(refusal.Text);
        break;
    }
}

std::string ShownTenderReference(const model::TPayment &payment, const model::TPosOrder &order,
                                 const std::string &cardShown)
{
    if (payment.PaymentPayBy != "积分消费")
        return payment.PaymentBillNo;
    if (!cardShown.empty())
        return cardShown;
    if (payment.PaymentCustNum != 0 && payment.PaymentCustNum == order.OrderCardUserNum && !order.OrderPrintedNum.empty())
        return order.OrderPrintedNum;
    return payment.PaymentBillNo;
}

std::unique_ptr<model::TPayment> PreparePayment()
{
    auto payment = std::make_unique<model::TPayment>();
    if (!params::HasSession())
        return payment;
    params::ISessionState &session = params::Session();
    payment->SystemBookCode = session.BookCode();
    payment->BranchNum = session.BranchNum();
    if (auto shift = session.ActiveShift()) {
        if (!shift->BookCode.empty())
            payment->SystemBookCode = shift->BookCode;
        payment->BranchNum = shift->BranchNum;
        payment->ShiftTableBizday = shift->ShiftTableBizday;
        payment->ShiftTableNum = shift->ShiftTableNum;
    }
    return payment;
}

std::optional<double> ParseAmount(const std::string &text)
{
    const char *begin = text.c_str();
    while (*begin == ' ')
        ++begin;
    if (*begin == '\0')
        return std::nullopt;
    errno = 0;
    char *end = nullptr;
    const double value = std::strtod(begin, &end);
    while (end && *end == ' ')
        ++end;
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    // the edits take digits, ".", "-" only: no exponents, no hexadecimal
    for (const char *p = begin; p != end; ++p)
        if (!(*p >= '0' && *p <= '9') && *p != '.' && *p != '-' && *p != ' ')
            return std::nullopt;
    return value;
}

bool HasAtMostTwoDecimals(double amount)
{
    return std::fabs(params::RoundMoneyToFen(amount) - amount) <= 0.001;
}

} // namespace checkout
