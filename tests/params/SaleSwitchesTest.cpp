/*
 * Checks small yes-or-no questions that the till asks of its parameters, of an order or of a piece
 * of text. The parameter tests write into the fixture's shared sale parameters, till settings,
 * branch and clock, then call the question functions, which take their answers from that state.
 * Changes therefore pile up within one test, and the order of its steps matters. The order and
 * text tests need no fixture, because those functions work on their arguments alone.
 */
#include "params/switches/SaleSwitches.h"

#include "TillFixture.h"
#include "model/StateOps.h"
#include "support/DeviceSettings.h"

#include <gtest/gtest.h>

namespace params {
namespace {

using namespace params::testing;

class SaleSwitchesTest : public TillTest
{
};

TEST_F(SaleSwitchesTest, PromotionTipsShowEverywhereUntilAPlaceIsSet)
{
    EXPECT_TRUE(IsPromotionTipOnReceipt());
    EXPECT_TRUE(IsPromotionTipOnMainScreen());
    EXPECT_TRUE(IsPromotionTipOnAssistScreen());
    // One place set is enough to switch off the places that are not set, so the receipt and the
    // assist screen turn false without being touched.
    Sale().ApplyOnMainScreen = true;
    EXPECT_FALSE(IsPromotionTipOnReceipt());
    EXPECT_TRUE(IsPromotionTipOnMainScreen());
    EXPECT_FALSE(IsPromotionTipOnAssistScreen());
    // The main screen's flag is still set here, so this shows that places add up: the receipt
    // comes back through its own flag, not through the default of showing everywhere.
    Sale().OnlyUsePrintTips = true;
    EXPECT_TRUE(IsPromotionTipOnReceipt());
}

// The till's option speaks for lines of a scale's label barcode; the head office's switch for
// every other weighed line, and for those too while the till's is unset.
TEST_F(SaleSwitchesTest, TheTillsOptionRoundsLabelBarcodeLinesAndTheHeadOfficeTheRest)
{
    // The test keeps its own shared pointer to the object stored in the state, so the loop can
    // change the option in place and the next call sees it.
    auto settings = std::make_shared<config::TRetailPosConfig>(
        testsupport::TempDeviceSettings());
    state.PosSettings = settings;
    // A line is a label barcode line when its number starts with this prefix: 2200100006530 does,
    // 6900000000010 does not.
    Sale().PrefixOfWeightItem = "22";
    struct Case
    {
        // 0 is unset and falls back on saleParam, 1 rounds and 2 does not. With {2, true, true}
        // the till's 2 beats the head office's true on a label line, so nothing is rounded; with
        // {2, true, false} the line is no label, the option is ignored and the line is rounded.
        int option;
        bool saleParam;
        bool label;
        bool expected;
    } cases[] = {{0, false, true, false}, {0, true, true, true},  {1, false, true, true},
                 {1, true, true, true},   {2, true, true, false}, {2, false, true, false},
                 {1, false, false, false}, {2, true, false, true}, {0, true, false, true}};
    for (const Case &c : cases) {
        settings->PosOption.BarEnableWeighRound = c.option;
        Sale().EnableWeighItemRound = c.saleParam;
        model::TPosOrderDetail line;
        line.OrderDetailItemSerialNumber = c.label ? "2200100006530" : "6900000000010";
        EXPECT_EQ(IsLabelBarcodeLine(line), c.label);
        EXPECT_EQ(IsWeighLineRound(line), c.expected) << "option " << c.option << " label " << c.label;
        EXPECT_EQ(IsWeighItemRound(), c.saleParam) << "the head office's switch";
    }
}

TEST_F(SaleSwitchesTest, TheMemberDiscountPreviewIsHiddenOutsideItsRegionsDaysAndWeekdays)
{
    // Region 4 is what the region lists below are matched against: "3,4" holds it, "3" does not
    // and hides the preview on its own.
    Branch(5).BranchRegionNum = 4;
    SellAt(5);
    struct Case
    {
        // An empty list sets no limit, and the lists that are filled must all match. The first row
        // has three empty lists and is shown.
        const char *regions;
        // Days are compared as two-digit text. On the 1st, "1,15" does not match "01" and hides
        // the preview, while "01,15" shows it.
        const char *days;
        // Weekdays count from Monday as 1, so on Monday 2 March "1,7" matches and "6,7" does not.
        const char *weeks;
        core::TDateTime today;
        bool hidden;
    } cases[] = {
        {"", "", "", core::EncodeDate(2026, 3, 1), false},
        {"", "1,15", "", core::EncodeDate(2026, 3, 1), true},
        {"", "01,15", "", core::EncodeDate(2026, 3, 1), false},
        {"", "01,15", "", core::EncodeDate(2026, 3, 15), false},
        {"", "01,15", "", core::EncodeDate(2026, 3, 2), true},
        {"3,4", "", "6,7", core::EncodeDate(2026, 3, 2), true}, // a Monday
        {"3,4", "", "1,7", core::EncodeDate(2026, 3, 2), false},
        {"3", "", "", core::EncodeDate(2026, 3, 2), true},
    };
    for (const Case &c : cases) {
        model::TPosSaleParam &sale = Sale();
        sale.ShowDiscountBranchRegionNums = c.regions;
        sale.ShowDiscountDays = c.days;
        sale.ShowDiscountWeeks = c.weeks;
        now = c.today;
        EXPECT_EQ(IsMemberDiscountPreviewHidden(), c.hidden)
            << c.regions << "/" << c.days << "/" << c.weeks;
    }
}

TEST(OrderQuestionsTest, ReturnedCancelledAndCouponOrders)
{
    // An order without lines counts as all returned and all cancelled, since no line speaks
    // against it. A null order is different: it answers false.
    model::TPosOrder order;
    EXPECT_TRUE(IsOrderAllReturned(order));
    EXPECT_TRUE(IsOrderItemsAllCancelled(&order));
    EXPECT_FALSE(IsOrderItemsAllCancelled(nullptr));
    EXPECT_FALSE(OrderHasCoupon(nullptr));

    order.SetPosOrderDetailArray(std::make_unique<model::TPosOrderDetailArray>());
    model::TPosOrderDetail *item = order.PeekPosOrderDetailArray()->Add();
    item->OrderDetailType = "商品项目";
    item->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
    EXPECT_TRUE(IsOrderAllReturned(order));
    EXPECT_FALSE(IsOrderItemsAllCancelled(&order));
    // The state's text names both return and cancel, but neither question accepts it. A test that
    // merely searched the text for a word would answer true here.
    item->SetOrderDetailState(model::MakeState(12, "退货|取消"));
    EXPECT_FALSE(IsOrderAllReturned(order)) << "exactly the return state";
    EXPECT_FALSE(IsOrderItemsAllCancelled(&order));
    item->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateCancel()));
    EXPECT_TRUE(IsOrderItemsAllCancelled(&order));

    model::TPosOrderDetail *coupon = order.PeekPosOrderDetailArray()->Add();
    coupon->OrderDetailType = "消费券";
    coupon->OrderDetailLotNumber = "商品券";
    EXPECT_TRUE(IsOrderItemsAllCancelled(&order)) << "only item lines count";
    EXPECT_TRUE(OrderHasCoupon(&order));
    EXPECT_TRUE(OrderHasCouponCategory(&order, "商品券"));
    EXPECT_FALSE(OrderHasCouponCategory(&order, "购物抵用券"));
    EXPECT_FALSE(OrderHasCouponCategory(nullptr, "商品券"));
}

TEST(TextTestsTest, LettersEndingsAndHalfWidth)
{
    EXPECT_TRUE(ContainsLetter("12a3"));
    EXPECT_FALSE(ContainsLetter("123中文"));
    EXPECT_TRUE(EndsWithTwoLetters("12AB"));
    EXPECT_FALSE(EndsWithTwoLetters("12A3"));
    EXPECT_FALSE(EndsWithTwoLetters("A"));
    EXPECT_FALSE(EndsWithTwoLetters(""));
    // The character after the A takes several bytes in UTF-8, so the last two bytes are not
    // letters and must not be taken for any.
    EXPECT_FALSE(EndsWithTwoLetters("A中"));
    EXPECT_TRUE(EndsWithPay("ALIPAY"));
    EXPECT_FALSE(EndsWithPay("alipay"));
    EXPECT_FALSE(EndsWithPay("AY"));

    // Full-width forms from U+FF01 to U+FF5E lie 0xFEE0 above their ASCII partners: U+FF21 becomes
    // 0x41, "A". The wide space U+3000 is outside that run and needs its own rule to become 0x20.
    EXPECT_EQ(ToHalfWidth("ＡＢＣ１２３"), "ABC123");
    EXPECT_EQ(ToHalfWidth("甲\u3000乙"), "甲 乙");
    EXPECT_EQ(ToHalfWidth("！～ｚ"), "!~z");
    EXPECT_EQ(ToHalfWidth("中文abc，"), "中文abc,");
    EXPECT_EQ(ToHalfWidth("\uFF5F\uFFE5"), "\uFF5F\uFFE5") << "outside the range: unchanged";
    EXPECT_EQ(GetConsumeOpenIdMark(true), "");
    EXPECT_EQ(GetConsumeOpenIdMark(false), "");
}

} // namespace
} // namespace params
