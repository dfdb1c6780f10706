// Scale barcodes split by the sale parameters' layout, with the cashier's messages on a scripted
// prompt: one table over the three layouts, the length that chooses the long one, and every
// failure with its one message.
#include "params/items/ScaleBarcode.h"

#include "TillFixture.h"

#include <gtest/gtest.h>

namespace params {
namespace {

using namespace params::testing;
using testsupport::PromptKind;

class ScaleBarcodeTest : public TillTest
{
protected:
    ScaleBarcodeTest()
    {
        model::TPosItemArray items;
        // A1 has codes of two lengths because the long layout takes its fields from the end: 19
        // characters leave seven for the code, 18 leave six.
        AddItem(items, 1, "A1", 1, {"6900000000001", "2012345", "201234"})->ItemRegularPrice = 7.00;
        AddItem(items, 2, "A2", 1, {"2012346"})->ItemRegularPrice = 3.00;
        // A price of 0 cannot divide an amount, so this item shows what happens to the quantity
        // then.
        AddItem(items, 3, "A3", 1, {"2012347"})->ItemRegularPrice = 0;
        // Eleven digits make a 17-character barcode with a five-character field and the last
        // character, one short of the long layout.
        AddItem(items, 4, "A4", 1, {"20123456789"})->ItemRegularPrice = 7.00;
        PutItems(items);
        model::TPosSaleParam &sale = Sale();
        // The long layout is code, money, weight and one closing character. With these settings
        // "001250" is 12.50 in money and "01250" is 1.250 in weight. The short layouts hold a
        // single field of five characters, even for an amount, although the money length is 6.
        sale.LengthOfWeight = 5;
        sale.PrecisionOfWeight = 3;
        sale.LengthOfMoney = 6;
        sale.PrecisionOfMoney = 2;
    }
};

TEST_F(ScaleBarcodeTest, ThreeLayoutsAndTheirFailures)
{
    const std::string unknown = "商品[2012399]不存在， 请确认输入的条码是否正确！";
    const std::string bad = "商品条码输入有误！";
    struct Case
    {
        const char *what;
        // Below 18 characters, 2 reads the field as a weight and the other values used here read
        // it as an amount. From 18 characters on, the long layout is used whatever stands here.
        int barType;
        std::string barcode;
        std::string code;    // empty: the parse fails
        // An amount is divided by the item's regular price and rounded to three decimals: 10.50 /
        // 7.00 is 1.5, and 10.00 / 7.00 is 1.429. At a price of 0 the parse still succeeds but
        // leaves the caller's 42.
        double quantity;     // the quantity after the call (42 is the caller's)
        std::string message; // the one message of a failure
        // clang-format off
    } cases[] = {
        {"money and weight", 3, "2012345" "001250" "01250" "9", "2012345", 1.25, ""},
        {"money is only checked to be a number", 1, "2012345" "999999" "00100" "9", "2012345", 0.1, ""},
        {"a letter in the money field", 3, "2012345" "0012A0" "01250" "9", "", 42, bad},
        {"a letter in the weight field", 3, "2012345" "001250" "0A250" "9", "", 42, bad},
        {"an item no barcode list holds", 3, "2012399" "001250" "01250" "9", "", 42, unknown},
        {"weight, never looked up", 2, "2012399" "00750" "9", "2012399", 0.75, ""},
        {"weight that is no number", 2, "2012399" "0075-" "9", "", 42, bad},
        {"amount at 7.00", 1, "2012345" "01050" "9", "2012345", 1.5, ""},
        {"amount at 3.00", 1, "2012346" "01050" "9", "2012346", 3.5, ""},
        {"amount kept to three decimals", 1, "2012345" "01000" "9", "2012345", 1.429, ""},
        {"amount at a price of 0 keeps the quantity", 1, "2012347" "01050" "9", "2012347", 42, ""},
        {"amount of an unknown item", 1, "2012399" "01050" "9", "", 42, unknown},
        {"amount that is no number", 1, "2012345" "01 5A" "9", "", 42, bad},
        {"17 characters never take the long layout", 3, "20123456789" "01050" "9", "20123456789", 1.5, ""},
        {"18 characters always do, whatever the bar type", 1, "201234" "001250" "01250" "9", "201234", 1.25, ""},
        {"18 characters under bar type 2 as well", 2, "201234" "001250" "00500" "9", "201234", 0.5, ""},
        {"no item code left", 2, "00750" "9", "", 42, "商品条码为空！"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Sale().ChooseBarType = c.barType;
        if (!c.message.empty())
            prompt.ExpectMessage(c.message);
        // The prompt is shared by all the rows and keeps its history, so a row's messages are
        // counted as the difference from here.
        const std::size_t shownBefore = prompt.Shown().size();
        // Both results start with leftovers to tell the two rules apart: a failure empties the
        // code but leaves the quantity as it was.
        std::string code = "left over";
        double quantity = 42;
        const bool ok = ParseScaleBarcode(c.barcode, prompt, code, quantity);
        EXPECT_EQ(ok, !c.code.empty());
        EXPECT_EQ(code, c.code);
        EXPECT_DOUBLE_EQ(quantity, c.quantity);
        EXPECT_EQ(prompt.Shown().size() - shownBefore, c.message.empty() ? 0U : 1U)
            << "exactly one message per failure";
        // A scripted message that was not shown would otherwise carry over into the next row.
        EXPECT_TRUE(prompt.AllAnswered());
    }
    for (const auto &shown : prompt.Shown())
        EXPECT_EQ(shown.kind, PromptKind::Message);

    // The money field is handed back from the long layout only.
    std::string code;
    double quantity = 1;
    // -1 is no possible result, so 12.5 must come from the call. The second call then has to
    // overwrite that 12.5 with 0, which shows that a short layout resets the caller's money
    // instead of leaving an old figure behind.
    double money = -1;
    ASSERT_TRUE(ParseScaleBarcode("2012345" "001250" "01250" "9", prompt, code, quantity, &money));
    EXPECT_DOUBLE_EQ(money, 12.5);
    Sale().ChooseBarType = 1;
    ASSERT_TRUE(ParseScaleBarcode("2012345" "01050" "9", prompt, code, quantity, &money));
    EXPECT_DOUBLE_EQ(money, 0);
}

TEST_F(ScaleBarcodeTest, ParametersThatDoNotFitTheBarcodeGiveAMessageNotACrash)
{
    model::TPosSaleParam &sale = Sale();
    // Two fields of 40 cannot be cut from 19 characters. The lengths have to be checked against
    // the barcode before any field is taken.
    sale.LengthOfWeight = 40;
    sale.LengthOfMoney = 40;
    sale.ChooseBarType = 3;
    prompt.ExpectMessage("商品条码输入有误！");
    std::string code;
    double quantity = 1;
    EXPECT_FALSE(ParseScaleBarcode("2012345"
                                   "001250"
                                   "01250"
                                   "9",
                                   prompt,
                                   code,
                                   quantity));
    EXPECT_TRUE(code.empty());

    // an empty barcode reads no amount
    prompt.ExpectMessage("商品条码输入有误！");
    Sale().ChooseBarType = 1;
    EXPECT_FALSE(ParseScaleBarcode("", prompt, code, quantity));
    // The quantity has been through both failed calls and still holds the value it started with.
    EXPECT_EQ(quantity, 1);
}

} // namespace
} // namespace params
