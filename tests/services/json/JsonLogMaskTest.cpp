// What log lines may show of the objects sent to the servers.
#include "SaleFixtures.h"
#include "services/json/JsonLogMask.h"
#include "services/json/order/OrderLogText.h"
#include "services/json/order/PosOrderJson.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace services::json {
namespace {

using namespace testing;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(JsonLogMask, MasksAtAnyDepthAndLeavesTheOriginal)
{
    auto sale = SettledSale();
    sale->OpenId = "oAbcdefghijklmn";
    sale->GetPaymentArray()->GetItems(1)->PaymentAcctNO = "6222000011112222";
    sale->GetPaymentArray()->GetItems(1)->PaymentMemo = "9100123456789876"; // the card's number
    const TJsonValue upload = TPosOrderJson::ToUploadJson(*sale, "一号店", true, false, false);
    const TJsonValue masked = MaskedForLog(upload);

    const TJsonValue &card = masked["payments"]["list"][1];
    EXPECT_EQ(card["paymentPaycode"], "************1234");
    EXPECT_EQ(card["paymentBillNo"], "******2345");
    EXPECT_EQ(card["paymentAcctNo"], "************2222");
    EXPECT_EQ(card["paymentMemo"], "************9876");
    EXPECT_EQ(masked["orderPrintedNum"], "******2345");
    EXPECT_EQ(masked["openId"], "***********klmn");
    // Short values are starred whole; other members are left as they are.
    EXPECT_EQ(masked["payments"]["list"][0]["paymentBillNo"], "");
    EXPECT_EQ(masked["orderNo"], "S0001");
    EXPECT_EQ(masked["payments"]["list"][1]["paymentMoney"], "20.00");
    EXPECT_EQ(MaskedForLog(J(R"({"orderPayNo":"123"})"))["orderPayNo"], "***");

    // The original object is untouched.
    EXPECT_EQ(upload["payments"]["list"][1]["paymentPaycode"], "6688123456781234");
    EXPECT_EQ(upload["orderPrintedNum"], "8800012345");

    // Passwords show nothing of their length; arrays and nulls are walked safely.
    const TJsonValue clients =
        MaskedForLog(J(R"({"list":[{"clientPassword":"s3cret!"},{"clientPassword":null}],
                          "clientAcctNo":12345678})"));
    EXPECT_EQ(clients["list"][0]["clientPassword"], "***");
    EXPECT_EQ(clients["list"][1]["clientPassword"], "***");
    EXPECT_EQ(clients["clientAcctNo"], "****5678");
}

TEST(JsonLogMask, OrderTextOfTheSettlementLog)
{
    const auto sale = SettledSale();
    const std::string text = OrderLogText(*sale);
    EXPECT_THAT(text, HasSubstr(R"("paymentPaycode":"************1234")"));
    EXPECT_THAT(text, Not(HasSubstr("6688123456781234")));
    EXPECT_THAT(text, HasSubstr(R"("orderNo":"S0001")"));
    EXPECT_THAT(text, HasSubstr("com.tarvik.module.inventory.export.dto.PosOrderDTO"));
    // The writer's sums are computed on a copy: the order is as it was.
    EXPECT_EQ(sale->OrderDetailItemCount, 0);
    EXPECT_EQ(sale->GetPosOrderDetailArray()->GetItems(1)->SystemBookCode, "");
}

} // namespace
} // namespace services::json
