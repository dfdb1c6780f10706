// The 触联 refund input: the numbers it asks for, the bill number each tender gets and the
// terminal's refund it runs.
#include "CheckoutFixture.h"
#include "checkout/refund/ChulianRefundInputModel.h"
#include "platform/KeyboardSignal.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace chulian_refund_input {

using Closed = checkout::ChulianRefundInputModel::Closed;

class ChulianRefundInputTest : public TenderTest
{
};

TEST_F(ChulianRefundInputTest, TheNumbersMakeEachTendersBillNumberAndTheTerminalRefunds)
{
    auto order = MakeOrder({{100, 30}});
    order->OrderNo = "R-1";
    order->OrderDate = core::StrToDateTime("2024-03-01");
    Pay(*order, "银联卡", -20);
    Pay(*order, "触联预付卡支付", -10);
    std::string error;
    checkout::ChulianRefundInputModel input(*order, error, bank, "触联天下", prompt);
    input.Show();
    EXPECT_FALSE(input.NeedReturnNo()) << "a prepaid-card tender needs no return number";

    // the missing numbers in their order; the dialog stays
    const std::pair<std::array<const char *, 3>, const char *> missing[] = {
        {{"", "12", "34"}, "请录入参考单据号！"},
        {{"5678", " ", "34"}, "请录入批次号！"},
        {{"5678", "12", ""}, "请录入凭证号！"},
    };
    for (const auto &[numbers, text] : missing) {
        prompt.ExpectMessage(text);
        EXPECT_EQ(input.Ok(numbers[0], numbers[1], numbers[2], ""), Closed::Open);
    }
    EXPECT_TRUE(bank.Calls.empty());

    EXPECT_EQ(input.Ok("5678", "12", "34", ""), Closed::Ok);
    EXPECT_EQ(bank.Calls, std::vector<std::string>{"触联天下:50:R-1"});
    const model::TPaymentArray &tenders = *order->PeekPaymentArray();
    EXPECT_EQ(tenders[0]->PaymentBillNo,
              std::string(32, ' ') + "000000005678" + "000012" + "000034" + "20240301");
    EXPECT_EQ(tenders[0]->PaymentBillNo.size(), 64u);
    EXPECT_EQ(tenders[1]->PaymentBillNo,
              "000000005678000012000034"
              "20240301");
    EXPECT_EQ(tenders[1]->PaymentBillNo.size(), 32u);

    // without the prepaid card the return number is asked and leads the bill number; a
    // terminal that refuses cancels with its reason
    auto card = MakeOrder({{100, 30}});
    card->OrderDate = core::StrToDateTime("2024-03-01");
    Pay(*card, "银联卡", -30);
    checkout::ChulianRefundInputModel other(*card, error, bank, "触联天下", prompt);
    other.Show();
    EXPECT_TRUE(other.NeedReturnNo());
    prompt.ExpectMessage("请录入退货单号！");
    EXPECT_EQ(other.Ok("5678", "12", "34", " "), Closed::Open);
    bank.Answers = {false};
    EXPECT_EQ(other.Ok("5678", "12", "34", " RT9 "), Closed::Cancel);
    EXPECT_EQ((*card->PeekPaymentArray())[0]->PaymentBillNo.substr(0, 4), "RT9 ");
    EXPECT_FALSE(error.empty());
    // an answer that proves nothing closes unknown, the cashier told the amount and the slip
    auto lost = MakeOrder({{100, 30}});
    lost->OrderNo = "R-2";
    Pay(*lost, "银联卡", -30);
    bank.Lines = true;
    bank.LineAnswers = {"timeout"};
    checkout::ChulianRefundInputModel unknown(*lost, error, bank, "触联天下", prompt);
    unknown.Show();
    prompt.ExpectMessage("触联退款结果未知，退款金额[30.00]元。\r\n请核对终端签购单，确认是否已退款后再处理本单退款。");
    EXPECT_EQ(unknown.Ok("5678", "12", "34", "RT9"), Closed::Unknown);
    EXPECT_EQ(bank.LineCalls.size(), 1u);
    EXPECT_TRUE(checkout::ChulianRefundInputModel::ReturnNoAccepts('A'));
    EXPECT_TRUE(checkout::ChulianRefundInputModel::ReturnNoAccepts('\b'));
    EXPECT_FALSE(checkout::ChulianRefundInputModel::ReturnNoAccepts('-'));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ChulianRefundInputTest, CreatingTheInputSwitchesCapsLockOff)
{
    auto order = MakeOrder({{100, 30}});
    Pay(*order, "银联卡", -30);
    std::string error;
    platform::TRecordingKeyboardSignal keyboard;
    checkout::ChulianRefundInputModel input(*order, error, bank, "触联天下", prompt, &keyboard);
    EXPECT_EQ(keyboard.CapsLockOffs, 1) << "on creation, before the dialog shows";
    input.Show();
    EXPECT_EQ(keyboard.CapsLockOffs, 1);
}

} // namespace chulian_refund_input
} // namespace checkouttest
