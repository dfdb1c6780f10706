// The input box's pure parts as tables: where a text is routed (every row, the loss-report
// column, the payment-code fall-through, blank parameters), how a weight or price code is read
// (the layouts, 20-character codes, malformed and too-short codes), and how a tile name wraps
// by GBK bytes.
#include "sale/InputDispatch.h"
#include "sale/Tiles.h"

#include <gtest/gtest.h>

namespace sale {
namespace {

// Each parameter gets its own two-digit prefix, so a text in the table can match only one of these
// prefixes. The caller owns the object and must keep the pointer alive for as long as it uses a
// reference into it.
std::unique_ptr<model::TPosSaleParam> Prefixes()
{
    auto owned = std::make_unique<model::TPosSaleParam>();
    model::TPosSaleParam &p = *owned;
    p.PrefixOfPosClient = "88";
    p.ChangePriceCodeIdentifier = "77";
    p.LimitTimePolicyBarcodeIdentifier = "76";
    p.PrefixOfPackageItem = "75";
    p.PrefixOfWeightItem = "22";
    p.DiscountCodeIdentifier = "74";
    p.PrefixOfBarCode = "73";
    return owned;
}

TEST(InputDispatchTest, EveryRowRoutesItsTexts)
{
    struct Case
    {
        const char *Text;
        // 1 opens row 6: the same 20-digit code goes to Checkout with 1 and falls to row 15 with
        // 0.
        int OnlinePay;
        // In a loss report rows 1, 2, 6, 11 and 14 still match but lead to Nothing, while rows 4,
        // 5, 7 and 15 keep their target.
        bool LossReport;
        // Row 5 takes the 18-digit text starting with 21 only when this is set; otherwise the text
        // ends in row 15 as a plain PLU.
        bool Preload;
        // The row that matched, reported even when the loss report turns its target into Nothing.
        int Row;
        EInputTarget Target;
        const char *Action;
    };
    // A named string, because the table stores its c_str() pointer and the loop reads it later; a
    // temporary would leave that pointer dangling.
    const std::string payment20 = "28123456789012345678";
    // Several neighbours pin a length limit from both sides: 0731234567 (10 characters) is row 10
    // but 073123456 is not, 16 digits starting with 90 are row 13 but 15 are not, and 15 digits
    // starting with 55 are row 14 but 13 are not.
    const Case cases[] = {
        {"  88123  ", 0, false, false, 1, EInputTarget::FindClientByBarcode, "actFindClientByBarcode"},
        {"88123", 0, true, false, 1, EInputTarget::Nothing, ""},
        {"77123", 0, false, false, 2, EInputTarget::FindChangeDiscount, "actFindChangeDiscount"},
        {"77123", 0, true, false, 2, EInputTarget::Nothing, ""},
        {"76123", 0, false, false, 3, EInputTarget::PolicyBarcode, "actPolicyBarcode"},
        {"75123", 0, true, false, 4, EInputTarget::FindByPackageItem, "actFindByPackageItem"},
        {"211234567890123456", 0, false, true, 5, EInputTarget::FindBqWeight, "actFindBqWeight"},
        {"211234567890123456", 0, true, true, 5, EInputTarget::FindBqWeight, "actFindBqWeight"},
        {"211234567890123456", 0, false, false, 15, EInputTarget::NewItemByPLU, "actNewItemByPLU"},
        {payment20.c_str(), 1, false, false, 6, EInputTarget::Checkout, ""},
        {payment20.c_str(), 1, true, false, 6, EInputTarget::Nothing, ""},
        {payment20.c_str(), 0, false, false, 15, EInputTarget::NewItemByPLU, "actNewItemByPLU"},
        {"281234567890123", 1, false, false, 15, EInputTarget::NewItemByPLU, "actNewItemByPLU"},
        {"2212345012347", 0, true, false, 7, EInputTarget::FindWeightItem, "actFindWeightItem"},
        {"74ABC", 0, false, false, 8, EInputTarget::FindDiscountCode, "actFindDiscountCode"},
        {"73000111", 0, false, false, 9, EInputTarget::FindTicketByBar, "actFindTicketByBar"},
        {"0731234567", 0, false, false, 10, EInputTarget::FindTicketByBar, "actFindTicketByBar"},
        {"073123456", 0, false, false, 15, EInputTarget::NewItemByPLU, "actNewItemByPLU"},
        {"WD2026001", 0, false, false, 11, EInputTarget::PickUpOnlineOrder, ""},
        {"wd2026001", 0, false, false, 11, EInputTarget::PickUpOnlineOrder, ""},
        {"WD2026001", 0, true, false, 11, EInputTarget::Nothing, ""},
        {"order-SelfFetch-1", 0, false, false, 11, EInputTarget::PickUpOnlineOrder, ""},
        {"ONLINE-42", 0, false, false, 11, EInputTarget::PickUpOnlineOrder, ""},
        {"https://t.cn/GTIN/0690", 0, false, false, 12, EInputTarget::FindGtin, "actFindGtin"},
        {"9012345678901234", 0, false, false, 13, EInputTarget::FindTicketByBar, "actFindTicketByBar"},
        {"901234567890123", 0, false, false, 15, EInputTarget::NewItemByPLU, "actNewItemByPLU"},
        {"551234567890123", 0, false, false, 14, EInputTarget::ExchangeCardConsume, "actExchangeCardConsume"},
        {"551234567890123", 0, true, false, 14, EInputTarget::Nothing, ""},
        {"5512345678901", 0, false, false, 15, EInputTarget::NewItemByPLU, "actNewItemByPLU"},
        {"6901234567892", 0, true, false, 15, EInputTarget::NewItemByPLU, "actNewItemByPLU"},
    };
    for (const Case &c : cases) {
        TRouteSwitches switches;
        switches.StoreDataPreload = c.Preload;
        // rfind with position 0 can match only at the start, so this is a prefix test. ONLINE-42
        // reaches row 11 through this hook; the WD and SelfFetch texts do not satisfy it and are
        // recognised by RouteInput itself.
        switches.IsOnlineOrderCode = [](const std::string &t) { return t.rfind("ONLINE-", 0) == 0; };
        // The temporary parameters live until the end of this statement, so the checks below rely
        // on the route holding its own values.
        const TInputRoute r = RouteInput(c.Text, *Prefixes(), c.OnlinePay, c.LossReport, switches);
        EXPECT_EQ(r.Row, c.Row) << c.Text << " loss " << c.LossReport;
        EXPECT_EQ(r.Target, c.Target) << c.Text << " loss " << c.LossReport;
        EXPECT_EQ(r.Action, c.Action) << c.Text;
        EXPECT_EQ(r.Ignored, c.Target == EInputTarget::Nothing) << c.Text;
        // The box is cleared only for the two targets that are carried out without a named action;
        // an ignored text stays in the box.
        EXPECT_EQ(r.ClearsBox, c.Target == EInputTarget::Checkout || c.Target == EInputTarget::PickUpOnlineOrder)
            << c.Text;
    }
}

TEST(InputDispatchTest, PaymentCodesWithALetterFallThroughAndBlankParametersSwitchRowsOff)
{
    const auto owned = Prefixes();
    model::TPosSaleParam &p = *owned;
    // Weight items now share their prefix with payment codes, so a text refused by row 6 shows up
    // in row 7 instead of dropping to row 15.
    p.PrefixOfWeightItem = "28";
    const TRouteSwitches none;
    // A row-6 code with a letter, or of the wrong length, goes on to the weight row.
    EXPECT_EQ(RouteInput("2812345678901234567A", p, 1, false, none).Row, 7);
    // 26 digits are too long for a payment code.
    EXPECT_EQ(RouteInput("28123456789012345678901234", p, 1, false, none).Row, 7);
    // 16 digits fit both rows, and row 6 wins because it is tried before row 7.
    EXPECT_EQ(RouteInput("2812345678901234", p, 1, false, none).Row, 6);

    // An empty string is a prefix of every text, so an unset parameter has to switch its row off
    // or it would catch everything. 0731234567 falls to row 15 here as well, which shows that row
    // 10 also depends on a parameter.
    const model::TPosSaleParam blank;
    for (const char *text : {"88123", "77123", "76123", "75123", "2212345012347", "74ABC", "73000111", "0731234567"})
        EXPECT_EQ(RouteInput(text, blank, 0, false, none).Row, 15) << text;
    // The text below really begins with these two blanks, so a plain prefix comparison would match
    // it.
    p.PrefixOfPosClient = "  ";
    EXPECT_EQ(RouteInput("  123", p, 0, false, none).Row, 15) << "a blank parameter never matches";
}

// The codes are read from the end: one last digit that is not part of any value, then the number
// fields, and what remains in front is the item code. 2212345012347 splits into 2212345, 01234 and
// 7; 01234 is 1.234 at three decimals or 12.34 at two.
TEST(InputDispatchTest, WeightAndPriceCodesAreReadByTheirLayout)
{
    model::TPosSaleParam weight;
    weight.ChooseBarType = 2;
    weight.LengthOfWeight = 5;
    weight.PrecisionOfWeight = 3;
    model::TPosSaleParam price;
    price.ChooseBarType = 1;
    price.PrecisionOfMoney = 2;
    // With both lengths set, 18 characters split into 7 for the item, 5 and 5 for the two numbers
    // and 1 last digit. A 20-character code has two more in front, which are left out of the item
    // code.
    model::TPosSaleParam longForm;
    longForm.ChooseBarType = 2;
    longForm.LengthOfWeight = 5;
    longForm.PrecisionOfWeight = 3;
    longForm.LengthOfMoney = 5;
    longForm.PrecisionOfMoney = 2;
    struct Case
    {
        const char *Name;
        const model::TPosSaleParam *Params;
        std::string Code;
        std::string Error;
        std::string ItemCode;
        double Weight;
        double Money;
        bool Label;
    };
    // In 001234 the last digit and the five weight digits 00123 use up the whole code, so the
    // weight is 0.123 and nothing is left for the item.
    const Case cases[] = {
        {"weight code", &weight, "2212345012347", "", "2212345", 1.234, 0, false},
        {"price code", &price, "2212345012347", "", "2212345", 1, 12.34, false},
        {"18 characters", &longForm, "221234501234012349", "", "2212345", 1.234, 12.34, false},
        {"20 characters", &longForm, "AB221234501234012349", "", "2212345", 1.234, 12.34, true},
        {"shorter than its layout", &weight, "22123", "商品条码输入有误！", "", 0, 0, false},
        {"a letter in the weight", &weight, "22123450A2347", "商品条码输入有误！", "", 0, 0, false},
        {"a letter in the money", &price, "221234501X347", "商品条码输入有误！", "", 0, 0, false},
        {"no item code", &weight, "001234", "商品条码为空！", "", 0.123, 0, false},
    };
    for (const Case &c : cases) {
        const TWeightCode read = ParseWeightCode(c.Code, *c.Params);
        EXPECT_EQ(read.Error, c.Error) << c.Name;
        // A code without an item still has its weight read, so its fields are checked too; after a
        // malformed code only the error is compared.
        if (!c.Error.empty() && c.Error != "商品条码为空！")
            continue;
        EXPECT_EQ(read.ItemCode, c.ItemCode) << c.Name;
        EXPECT_NEAR(read.Weight, c.Weight, 1e-9) << c.Name;
        EXPECT_NEAR(read.Money, c.Money, 1e-9) << c.Name;
        // Only the 20-character form keeps the whole code, letters included, as its label.
        EXPECT_EQ(read.LabelCode, c.Label ? c.Code : std::string()) << c.Name;
    }
    // Changed only after the loop, since the table points at this object. 14 money digits and 5
    // weight digits need 19 characters, and the code has 18.
    longForm.LengthOfMoney = 14;
    EXPECT_EQ(ParseWeightCode("221234501234012349", longForm).Error, "商品条码输入有误！")
        << "money and weight longer than the code: refused before any part is read";
}

// A Chinese character takes two GBK bytes. With a limit of 9 the first line stops at four
// characters, because a fifth would end at byte 10; later lines may run one byte over and take
// five. Three lines are the most shown, so the twenty-character name loses its last six.
TEST(InputDispatchTest, TileNamesWrapByGbkBytes)
{
    const std::string twenty = "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸";
    struct Case
    {
        std::string Name;
        int FirstBytes;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {
        {twenty, 9, {"一二三四", "五六七八九", "十甲乙丙丁"}},
        {twenty, 10, {"一二三四五", "六七八九十", "甲乙丙丁戊"}},
        {"ABCDEFGHIJKLMNOP", 9, {"ABCDEFGHI", "JKLMNOP"}},
        {"苹果", 9, {"苹果"}},
        {"A一二三四五六七八", 9, {"A一二三四", "五六七八"}},
        {"一二三四A五六七八九十", 8, {"一二三四", "A五六七八", "九十"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WrapTileName(c.Name, c.FirstBytes, nullptr), c.Lines) << c.Name << " / " << c.FirstBytes;

    struct Width
    {
        int Column;
        int Font;
        int Bytes;
    };
    // The values fit column x 10 / 80 x 9 / font, rounded down: 80 at font 12 gives 7.5 and so 7,
    // 96 at font 10 gives 10.8 and so 10.
    for (const Width w : {Width{80, 9, 10}, Width{72, 9, 9}, Width{80, 12, 7}, Width{96, 10, 10}})
        EXPECT_EQ(TileFirstLineBytes(w.Column, w.Font), w.Bytes) << w.Column << "/" << w.Font;
}

} // namespace
} // namespace sale
