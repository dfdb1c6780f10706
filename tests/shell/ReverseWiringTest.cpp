// The reverse settlement's channels as the till wires them: a bank-card reversal whose answer
// never came is asked of the cashier by the terminal's slip, never sent again unasked.
#include "model/sales.h"
#include "shell/wiring/ReverseWiring.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {

TEST(ReverseWiringTest, AnUnansweredBankCardReversalIsDecidedByTheSlipWithItsAmount)
{
    model::TPosOrder order;
    order.OrderNo = "S3001";
    for (const auto &[payBy, money] : {std::pair{"银联卡", 30.0}, std::pair{"现金", 5.0}, std::pair{"万商通联", 2.5}}) {
        model::TPayment *payment = order.GetPaymentArray()->Add();
        payment->PaymentPayBy = payBy;
        payment->PaymentMoney = money;
    }
    const std::string question = "单据[S3001]银行卡撤销结果未知，金额[32.50]元。\r\n请核对终端签购单：已撤销按【是】，"
                                 "未撤销按【否】重新撤销。";
    for (const bool reversed : {true, false}) {
        SCOPED_TRACE(reversed ? "the slip shows it reversed" : "the slip shows none");
        testsupport::ScriptedPrompt cashier;
        cashier.ExpectConfirm(question).Answer(reversed);
        const std::unique_ptr<sale::IReverseChannels> channels =
            shell::MakeTillReverseChannels([]() -> shell::TTillCheckout * { return nullptr; }, {}, cashier);
        EXPECT_EQ(channels->BankCardReversed(order), reversed);
        EXPECT_TRUE(cashier.AllAnswered());
    }
}

} // namespace
