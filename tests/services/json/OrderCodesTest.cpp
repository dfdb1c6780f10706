/*
 * Walks tables of pairs through the two-way translations between numeric codes and uppercase
 * words, and through the one-way reading of coupon names into codes. States are bit sets, so the
 * tables also hold sums such as 5 and 12, which show the bit that wins. Input that no rule knows
 * falls back to a default instead of failing, and the words are matched with regard to case.
 */
#include "services/json/OrderCodes.h"

#include "model/StateOps.h"

#include <gtest/gtest.h>

namespace services::json {
namespace {

TEST(OrderCodes, OrderStateToText)
{
    // 16 wins over the other bits, 4 over 8 and 1, 2 over 1, and 1 over 8: 31 is CANCELED, 12 (8 +
    // 4) is FINISHED, 3 (2 + 1) is ORDERED and 9 (8 + 1) is CREATED. With none of them set, as in
    // 0 or 64, the answer is FINISHED.
    const std::pair<int, const char *> cases[] = {
        {0, "FINISHED"},
        {1, "CREATED"},
        {2, "ORDERED"},
        {3, "ORDERED"},
        {4, "FINISHED"},
        {5, "FINISHED"},
        {8, "REPAID"},
        {9, "CREATED"},
        {12, "FINISHED"},
        {16, "CANCELED"},
        {31, "CANCELED"},
        {64, "FINISHED"},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(PosOrderStateToText(*model::MakeState(code, "")), text) << code;
}

TEST(OrderCodes, TextToOrderState)
{
    // The codes read back carry bit 1 too: FINISHED is 4 + 1 and CANCELED 16 + 1, with a name that
    // joins both parts by a bar.
    const struct
    {
        const char *text;
        int code;
        const char *name;
    } cases[] = {
        {"CANCELED", 17, "制单|取消"},
        {"FINISHED", 5, "制单|完成"},
        {"ORDERED", 3, "制单|订购"},
        {"CREATED", 1, "制单"},
        {"REPAID", 9, "制单|反结账"},
        {"canceled", 1, "制单"},
        {"", 1, "制单"},
    };
    for (const auto &c : cases) {
        const auto state = TextToPosOrderState(c.text);
        EXPECT_EQ(state->Code, c.code) << c.text;
        EXPECT_EQ(state->Name, c.name) << c.text;
    }
}

TEST(OrderCodes, LineStates)
{
    const std::pair<int, const char *> toText[] = {
        {1, "SALE"},
        {2, "PRESENT"},
        {4, "RETURN"},
        {5, "SALE"},
        {8, "CANCEL"},
        {16, "ONORDER"},
        {0, "SALE"},
        {6, "PRESENT"},
    };
    for (const auto &[code, text] : toText)
        EXPECT_EQ(PosOrderDetailStateToText(*model::MakeState(code, "")), text) << code;

    // This lookup compares the whole code where the one above tests bits: 6 is PRESENT there but
    // SALE here, and 16 has no text of its own here.
    const std::pair<int, const char *> codeToText[] = {
        {2, "PRESENT"},
        {4, "RETURN"},
        {8, "CANCEL"},
        {1, "SALE"},
        {16, "SALE"},
        {6, "SALE"},
    };
    for (const auto &[code, text] : codeToText)
        EXPECT_EQ(PosOrderDetailStateCodeToText(code), text) << code;

    const struct
    {
        const char *text;
        int code;
        const char *name;
    } toState[] = {
        {"SALE", 1, "销售"},
        {"PRESENT", 2, "赠送"},
        {"RETURN", 4, "退货"},
        {"CANCEL", 8, "取消"},
        {"ONORDER", 16, "订购"},
        {"sale", 1, "销售"},
    };
    for (const auto &c : toState) {
        const auto state = TextToPosOrderDetailState(c.text);
        EXPECT_EQ(state->Code, c.code) << c.text;
        EXPECT_EQ(state->Name, c.name) << c.text;
    }
}

TEST(OrderCodes, NumberMaps)
{
    EXPECT_EQ(TextToOrderSaleType(""), 1);
    EXPECT_EQ(TextToOrderSaleType("SALE"), 1);
    EXPECT_EQ(TextToOrderSaleType("COBALT"), 2);
    EXPECT_EQ(TextToOrderSaleType("KS_ECOMMERCE"), 20);
    EXPECT_EQ(TextToOrderSaleType("cobalt"), 1);
    EXPECT_EQ(OrderSaleTypeToText(0), "SALE");
    EXPECT_EQ(OrderSaleTypeToText(21), "SALE");
    EXPECT_EQ(OrderSaleTypeToText(10), "SESSION_CARD_REDEEM");
    // The round trip over 1 to 20 also proves that no two of these codes share a text.
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(TextToOrderSaleType(OrderSaleTypeToText(n)), n);

    EXPECT_EQ(OrderSaleChannelToText(2), "ONLINE_COBALT_V2");
    EXPECT_EQ(OrderSaleChannelToText(3), "ONLINE_OMS");
    EXPECT_EQ(OrderSaleChannelToText(1), "OFFLINE");
    EXPECT_EQ(OrderSaleChannelToText(4), "OFFLINE");
    EXPECT_EQ(TextToOrderSaleChannel("OFFLINE"), 1);
    EXPECT_EQ(TextToOrderSaleChannel("ONLINE_OMS"), 3);
    EXPECT_EQ(TextToOrderSaleChannel("x"), 1);

    EXPECT_EQ(OrderTransactionTypeToText(6), "REFUND_NO_RETURN");
    EXPECT_EQ(OrderTransactionTypeToText(7), "SALE_ORDER");
    EXPECT_EQ(OrderTransactionTypeToText(-1), "SALE_ORDER");
    EXPECT_EQ(TextToOrderTransactionType("FULL_ORDER_RETURN"), 3);
    EXPECT_EQ(TextToOrderTransactionType("SALE_ORDER"), 1);
    EXPECT_EQ(TextToOrderTransactionType("?"), 1);
}

TEST(OrderCodes, CouponPlatform)
{
    // The last name carries the marks of both 2 and 3; 2 wins, so the order of the checks matters.
    const std::pair<const char *, int> cases[] = {
        {"口碑券", 2},
        {"美团到综", 3},
        {"抖音V2", 4},
        {"快手团购", 5},
        {"支付宝券", 6},
        {"", 1},
        {"其他", 1},
        {"口碑美团", 2},
    };
    for (const auto &[name, code] : cases)
        EXPECT_EQ(CouponPlatformNameToCode(name), code) << name;
}

} // namespace
} // namespace services::json
