// What the log keeps of a failed settlement: the order's text, written when the order cannot
// be saved ("SavedOrder 初始化:") or when a later step fails ("Ro ContentStr:"), and the
// database's own error text show no card number, account number, payment code, payment
// reference or card printed number whole, through the text dump and the JSON writer alike.
#include "OrderServiceFixture.h"
#include "core/SecretMask.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "services/json/order/OrderLogText.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

namespace orderstest {
namespace {

//! The order as the servers' JSON writer would send it, masked for the log.
class JsonOrderLogWriter final : public localdb::orders::IOrderTextWriter
{
public:
    std::string OrderText(model::TPosOrder &order) override
    {
        return services::json::OrderLogText(order);
    }
};

class SettleLogMaskTest : public SaleOrderFixture
{
protected:
    void SetUp() override
    {
        SaleOrderFixture::SetUp();
        services::SetHost(&host);
        shift = OpenShiftThroughLogin(*pool, "1001", 7);
        Exec("CREATE EXCEPTION test_settle_refused 'refused by the test'");
    }
    void TearDown() override
    {
        localdb::orders::SetOrderTextWriter(nullptr);
        services::SetHost(nullptr);
        SaleOrderFixture::TearDown();
    }

    model::TPayment &Pay(model::TPosOrder &order, const char *payBy, double money)
    {
        model::TPayment *payment = order.GetPaymentArray()->Add();
        payment->SystemBookCode = "1001";
        payment->BranchNum = 7;
        payment->ShiftTableNum = shift;
        payment->ShiftTableBizday = "20240301";
        payment->PaymentTime = At("2024-03-01 09:30:00");
        payment->PaymentPayBy = payBy;
        payment->PaymentMoney = money;
        payment->PaymentMachine = "POS1";
        return *payment;
    }

    //! A sale paid by bank card, WeChat and member card, each carrying its numbers.
    std::unique_ptr<model::TPosOrder> PaidSale()
    {
        auto order = MakeOrder("20240301", shift);
        order->OrderTotalMoney = 60;
        order->OrderPaymentMoney = 60;
        order->OrderPrintedNum = kMemberCard;
        order->OrderPayNo = kMemberPayCode;
        model::TPayment &bank = Pay(*order, "银行卡", 20);
        bank.PaymentAcctNO = kBankAccount;
        bank.PaymentBillNo = kBankReference;
        bank.PaymentTransactionNo = kBankTrace;
        model::TPayment &wechat = Pay(*order, "微信支付", 20);
        wechat.PaymentPaycode = kWechatCode;
        wechat.PaymentBillNo = kWechatCode;
        wechat.PaymentTransactionNo = kWechatTrade;
        wechat.OnlineUserId = kWechatUser;
        model::TPayment &card = Pay(*order, "消费卡", 20);
        card.PaymentAcctNO = kMemberCard;
        card.PaymentBillNo = kMemberCard;
        card.PaymentPaycode = kMemberPayCode;
        return order;
    }

    static constexpr const char *kBankAccount = "6222600260001072444";
    static constexpr const char *kBankReference = "REF884213579";
    static constexpr const char *kBankTrace = "TRC0057712";
    static constexpr const char *kWechatCode = "134567890123456789";
    static constexpr const char *kWechatTrade = "4200001234202403019876";
    static constexpr const char *kWechatUser = "oUpF8uMuAJO_M2pxb1Q9zNjWeS6o";
    static constexpr const char *kMemberCard = "88001234567";
    static constexpr const char *kMemberPayCode = "990012345678";

    testsupport::TestHost host;
    int shift = 0;
};

TEST_F(SettleLogMaskTest, AFailedSettlementLogsTheOrderWithEveryNumberMasked)
{
    struct Case
    {
        const char *name;
        const char *trigger; //!< what makes the settlement fail
        const char *line;    //!< the log line that carries the order
        bool jsonWriter;
    };
    const Case cases[] = {
        {"the order cannot be saved, text dump",
         "CREATE TRIGGER test_settle_fail FOR pos_order BEFORE INSERT AS BEGIN "
         "EXCEPTION test_settle_refused; END",
         "SavedOrder 初始化:",
         false},
        {"the order cannot be saved, JSON writer",
         "CREATE TRIGGER test_settle_fail FOR pos_order BEFORE INSERT AS BEGIN "
         "EXCEPTION test_settle_refused; END",
         "SavedOrder 初始化:",
         true},
        {"the completion fails, text dump",
         "CREATE TRIGGER test_settle_fail FOR pos_order BEFORE UPDATE AS BEGIN "
         "IF (NEW.order_state_code = 5) THEN EXCEPTION test_settle_refused; END",
         "Ro ContentStr:",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(c.trigger);
        localdb::orders::SetOrderTextWriter(c.jsonWriter ? std::make_shared<JsonOrderLogWriter>()
                                                         : nullptr);
        const std::size_t before = LogText().size();
        auto order = PaidSale();
        EXPECT_THROW(localdb::TLocalPosOrderService(pool.get()).DoPayment(order.get()),
                     std::exception);
        Exec("DROP TRIGGER test_settle_fail");

        // everything the failed settlement logged: the order's text and the database's error
        const std::string log = LogText().substr(before);
        ASSERT_NE(log.find(c.line), std::string::npos) << log;
        for (const char *number : {kBankAccount,
                                   kBankReference,
                                   kBankTrace,
                                   kWechatCode,
                                   kWechatTrade,
                                   kWechatUser,
                                   kMemberCard,
                                   kMemberPayCode}) {
            EXPECT_EQ(log.find(number), std::string::npos) << number << " in full:\n" << log;
            EXPECT_EQ(log.find(number + std::string(number).size() - 6), std::string::npos)
                << "no more than four characters of " << number;
        }
        EXPECT_NE(log.find(core::MaskPaymentCode(kBankAccount)), std::string::npos) << log;
        EXPECT_NE(log.find(core::MaskPaymentCode(kMemberCard)), std::string::npos) << log;
        // the caller's order keeps its numbers
        EXPECT_EQ(order->OrderPrintedNum, kMemberCard);
        EXPECT_EQ(order->GetPaymentArray()->GetItems(0)->PaymentAcctNO, kBankAccount);
    }
}

} // namespace
} // namespace orderstest
