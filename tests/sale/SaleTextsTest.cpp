// The plain builders of the sale screen, as tables: the totals texts and the member hint, the
// line rows (quantity, price and client price, jin, red quantity, struck-through cancelled
// lines, alignment), the action table and the buttons bound by function names, and the layout
// arithmetic.
#include "core/Exception.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "sale/SaleActions.h"
#include "sale/SaleLayout.h"
#include "sale/SaleViewRows.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

namespace sale::testing {
namespace {

// The saving goes to BuildOrderSummary beside the order, not as a field of it, so a caller has to
// work it out first. The last check covers a screen that has no order yet.
TEST(SaleTextsTest, TotalsPatternsAndTheMemberHint)
{
    // The cases fill this by position: four inputs, then the four texts expected for them. A field
    // added in the middle shifts every value behind it in the table.
    struct Case
    {
        double Payable;
        double Total;
        double Discount;
        double Saving;
        const char *Payment;
        const char *TotalText;
        const char *DiscountText;
        const char *Hint;
    };
    // The first two rows sit on both sides of a limit: 10000 still shows two decimals, while
    // 10000.01 drops to one and reads "10000.0". The second row's discount, 3.456, is rounded to
    // "3.46" and keeps two decimals beside the shortened totals.
    const Case cases[] = {
        {10000, 10000, 0, 0, "10000.00", "10000.00", "0.00", ""},
        {10000.01, 10000.01, 3.456, 0, "10000.0", "10000.0", "3.46", ""},
        {12.5, 15, 2.5, 1.2, "12.50", "15.00", "2.50", "会员可优惠￥1.20      "},
    };
    for (const Case &c : cases) {
        model::TPosOrder order;
        order.OrderPaymentMoney = c.Payable;
        order.OrderTotalMoney = c.Total;
        order.OrderDiscountMoney = c.Discount;
        const TOrderSummaryTexts texts = BuildOrderSummary(&order, c.Saving);
        EXPECT_EQ(texts.Payable, c.Payment) << c.Payable;
        EXPECT_EQ(texts.Total, c.TotalText) << c.Payable;
        EXPECT_EQ(texts.Discount, c.DiscountText) << c.Payable;
        // The hint is compared whole, so the blanks after "1.20" in the last case count. With a
        // saving of 0 the hint is empty rather than a text with a zero amount.
        EXPECT_EQ(texts.CardHint, c.Hint) << c.Payable;
    }
    // Without an order the saving of 5 is ignored: the money text reads "0.00" and no member hint
    // appears, though the same builder gives a hint for a positive saving on a real order.
    const TOrderSummaryTexts none = BuildOrderSummary(nullptr, 5);
    EXPECT_EQ(none.Payable, "0.00");
    EXPECT_TRUE(none.CardHint.empty());
}

// Each line is built with BuildDetailRow from three sources: the line's own numbers, the rules of
// the screen and the facts of its item. The later blocks cover what the table leaves out:
// returned, cancelled and coupon lines, and the alignment.
TEST(SaleTextsTest, LineRows)
{
    // Amount to ClientPrice go into the line, Rules and Facts are passed beside it, and the rest
    // is what the row must show. The rules' flags stand in the order ItemRoundToFen,
    // ShowClientHistoryPrice, OrderJin; the facts are name, weighed, unit.
    struct Case
    {
        const char *Name;
        double Amount;
        double Assist;
        double Price;
        double ClientPrice;
        TRowRules Rules;
        TRowFacts Facts;
        const char *Quantity;
        const char *PriceText;
        //! A line that is not weighed shows its quantity in blue.
        bool Blue;
    };
    // Jin is half a kilogram, so its row doubles the quantity and halves the price: 0.5 at 20
    // reads "1.000" at "10.00", and the product stays 10. The eggs counted by "个" keep 0.500 and
    // 20.00 under the same rule. An assist amount of 0 adds no brackets, while 3 gives
    // "1.500(3.00)".
    const Case cases[] = {
        {"plain", 2, 0, 1234.5, 0, {}, {"苹果", false, "个"}, "2.000", "1,234.50", true},
        {"assist quantity", 1.5, 3, 2, 0, {}, {"苹果", false, "个"}, "1.500(3.00)", "2.00", true},
        {"weighed, price to the fen's tenth", 0.456, 0, 12.345, 0, {true, false, false}, {"猪肉", true, "公斤"},
         "0.456", "12.345", false},
        {"three decimals ending in 0 show two", 1, 0, 12.3, 0, {true, false, false}, {"猪肉", true, "公斤"}, "1.000",
         "12.30", false},
        {"client price shown", 1, 0, 5, 4.5, {false, true, false}, {"米", false, "袋"}, "1.000", "5.00(4.50)", true},
        {"jin", 0.5, 0, 20, 0, {false, false, true}, {"猪肉", true, "公斤"}, "1.000", "10.00", false},
        {"jin only for kilograms", 0.5, 0, 20, 0, {false, false, true}, {"鸡蛋", true, "个"}, "0.500", "20.00", false},
    };
    for (const Case &c : cases) {
        model::TPosOrderDetail line;
        line.OrderDetailAmount = c.Amount;
        line.OrderDetailAssistAmount = c.Assist;
        line.OrderDetailPrice = c.Price;
        line.OrderDetailClientPrice = c.ClientPrice;
        // The discount and the payment are the same in every case, so the checks of cells 4 and 5
        // also show that none of the rules, jin included, changes the money columns.
        line.OrderDetailDiscount = 1234.567;
        line.OrderDetailPaymentMoney = 9.5;
        // The sale state is set on each line because the state decides colour and strike-through:
        // a return line turns red and a cancelled one is struck through, whatever its numbers are.
        line.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        const TDetailRowView row = BuildDetailRow(line, 3, c.Rules, c.Facts);
        EXPECT_EQ(row.Cells[0], "3") << c.Name;
        EXPECT_EQ(row.Cells[1], c.Facts.Name) << c.Name;
        EXPECT_EQ(row.Cells[2], c.Quantity) << c.Name;
        EXPECT_EQ(row.Cells[3], c.PriceText) << c.Name;
        EXPECT_EQ(row.Cells[4], "1,234.57") << c.Name;
        EXPECT_EQ(row.Cells[5], "9.50") << c.Name;
        // Blue is the colour of counted goods, so it follows Facts.Weighed being false. The jin
        // case is weighed and therefore plain, even though its quantity reads a whole 1.000.
        EXPECT_EQ(row.QuantityColour, c.Blue ? EQuantityColour::Blue : EQuantityColour::Plain) << c.Name;
        EXPECT_FALSE(row.StruckThrough) << c.Name;
    }
    // a return line's quantity is red, weighed or not
    for (const bool weighed : {false, true}) {
        model::TPosOrderDetail returned;
        returned.OrderDetailAmount = 1;
        returned.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
        // Red has to win over both colours of the table above: the first pass would be blue as a
        // counted item, the second plain as a weighed one.
        EXPECT_EQ(BuildDetailRow(returned, 1, {}, {"苹果", weighed, "个"}).QuantityColour, EQuantityColour::Red)
            << weighed;
    }
    model::TPosOrderDetail cancelled;
    cancelled.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateCancel()));
    // Default rules and facts are enough here, as the strike-through comes from the state alone.
    EXPECT_TRUE(BuildDetailRow(cancelled, 1, {}, {}).StruckThrough);
    // a coupon's line (a 美团 coupon, a centre coupon) shows the deduction it makes from the total;
    // the row drawn before it at its place as an item line is drawn again
    model::TPosOrderDetail coupon;
    coupon.OrderDetailType = "消费券";
    coupon.OrderDetailMemo = "美团";
    coupon.OrderDetailAmount = 1;
    coupon.OrderDetailPrice = 10;
    coupon.OrderDetailPaymentMoney = 10;
    coupon.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    // The memo and the shown row are shared by the two draws that follow. That makes the second
    // draw an overwrite, as in a grid that is refreshed, and not a fresh build.
    TRowTextMemo memo;
    TDetailRowView shown;
    const std::unique_ptr<model::TPosOrderDetail> item = model::CloneOf(coupon);
    // The clone differs from the coupon in its type only. Row number, facts and all amounts are
    // equal, so a redraw that compared just the numbers would leave "10.00" standing where
    // "-10.00" belongs.
    item->OrderDetailType = "商品项目";
    BuildDetailRow(*item, 2, {}, {"美团代金券(消费券)", false, ""}, memo, shown);
    EXPECT_EQ(shown.Cells[5], "10.00");
    BuildDetailRow(coupon, 2, {}, {"美团代金券(消费券)", false, ""}, memo, shown);
    // Only the payment column takes the minus sign. The deduction is a matter of display: the line
    // itself still holds a payment of 10.
    EXPECT_EQ(shown.Cells[5], "-10.00");
    EXPECT_EQ(shown.Cells[3], "10.00") << "its price stays the coupon's value";
    // A payment of zero must come out as "0.00". Simply negating it would give a negative zero,
    // which can print with a minus sign.
    coupon.OrderDetailPaymentMoney = 0;
    EXPECT_EQ(BuildDetailRow(coupon, 1, {}, {}).Cells[5], "0.00");
    // The row number and the name, columns 0 and 1, stay left; the four figures from column 2 on
    // are right-aligned.
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(TDetailRowView::RightAligned(column), column >= 2) << column;
}

// Rows drawn together share their number texts: each row is still the one drawn alone, also
// when more values pass than the memo keeps, when they come back after being dropped, and for
// a negative zero and a price with three decimals.
TEST(SaleTextsTest, RowsDrawnTogetherMatchRowsDrawnAlone)
{
    // The order matters: 1.25 comes twice in a row and returns later after other values, and -0.0
    // stands next to 0. Those two compare equal as doubles but can print differently, so a memo
    // that looks values up with == alone could hand one the text of the other.
    const double values[] = {1.25, 1.25, 2.5, -0.0, 0, 3.75, 12.345, 7, 8.125, 1.25, 2.5, 1234.567, 1.25, -4.5};
    for (const bool roundToFen : {false, true}) {
        const TRowRules rules{roundToFen, true, false};
        // One memo serves all rows of a rules setting, so texts stored for one row are on offer to
        // the next. It is made anew for the other setting.
        TRowTextMemo memo;
        int n = 0;
        for (const double v : values) {
            model::TPosOrderDetail line;
            line.OrderDetailAmount = v;
            // The columns are multiples of one value, so the same number turns up in different
            // columns. A value of 1.25 gives the price 2.5, and the later value 2.5 is a quantity:
            // the price reads "2.50" but the quantity "2.500", so a text may be reused only for
            // the same format.
            line.OrderDetailPrice = v * 2;
            line.OrderDetailClientPrice = v;
            line.OrderDetailDiscount = -v;
            line.OrderDetailPaymentMoney = v * 3;
            const TRowFacts facts{"苹果", true, "个"};
            // The number is raised here and reused in the next line, so both rows carry the same
            // one. Swapping the two calls without moving the increment would make column 0 differ.
            const TDetailRowView alone = BuildDetailRow(line, ++n, rules, facts);
            const TDetailRowView together = BuildDetailRow(line, n, rules, facts, memo);
            for (std::size_t c = 0; c < alone.Cells.size(); ++c)
                EXPECT_EQ(together.Cells[c], alone.Cells[c]) << v << " column " << c << " fen " << roundToFen;
        }
    }
}

// A row written over the one already shown is built again whenever anything it shows comes
// from a value that changed (a refresh of the whole grid keeps the rows of unchanged lines):
// each change below, made alone to the line, the rules or the facts, gives the row the texts
// a row drawn afresh has.
TEST(SaleTextsTest, ARowWrittenOverAnotherShowsEveryChangeOfItsLine)
{
    using Change = void (*)(model::TPosOrderDetail &, int &, TRowRules &, TRowFacts &);
    // Each entry is a lambda without captures, as Change is a plain function pointer; whatever it
    // alters comes in by reference. The first entry changes nothing and checks that a plain redraw
    // keeps the row. A new input of BuildDetailRow needs an entry here, or a stale cell caused by
    // it goes unnoticed.
    const std::pair<const char *, Change> changes[] = {
        {"nothing", [](model::TPosOrderDetail &, int &, TRowRules &, TRowFacts &) {}},
        {"row number", [](model::TPosOrderDetail &, int &n, TRowRules &, TRowFacts &) { n = 7; }},
        {"quantity", [](model::TPosOrderDetail &l, int &, TRowRules &, TRowFacts &) { l.OrderDetailAmount = 3; }},
        {"assist", [](model::TPosOrderDetail &l, int &, TRowRules &, TRowFacts &) { l.OrderDetailAssistAmount = 2; }},
        {"price", [](model::TPosOrderDetail &l, int &, TRowRules &, TRowFacts &) { l.OrderDetailPrice = 4.2; }},
        {"client price", [](model::TPosOrderDetail &l, int &, TRowRules &, TRowFacts &) { l.OrderDetailClientPrice = 3; }},
        {"discount", [](model::TPosOrderDetail &l, int &, TRowRules &, TRowFacts &) { l.OrderDetailDiscount = 0.5; }},
        {"payment", [](model::TPosOrderDetail &l, int &, TRowRules &, TRowFacts &) { l.OrderDetailPaymentMoney = 1; }},
        {"returned",
         [](model::TPosOrderDetail &l, int &, TRowRules &, TRowFacts &) {
             // No number changes here, only the state, so the redraw has to compare the state as
             // well: the colour turns from blue to red.
             l.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
         }},
        {"cancelled",
         [](model::TPosOrderDetail &l, int &, TRowRules &, TRowFacts &) {
             // This too touches the state alone and shows in StruckThrough, which is why the flags
             // are compared below and not just the cells.
             l.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateCancel()));
         }},
        {"name", [](model::TPosOrderDetail &, int &, TRowRules &, TRowFacts &f) { f.Name = "【特价】苹果"; }},
        {"weighed", [](model::TPosOrderDetail &, int &, TRowRules &, TRowFacts &f) { f.Weighed = true; }},
        {"unit under jin", [](model::TPosOrderDetail &, int &, TRowRules &, TRowFacts &f) { f.Unit = "公斤"; }},
        {"round to the fen's tenth", [](model::TPosOrderDetail &, int &, TRowRules &r, TRowFacts &) { r.ItemRoundToFen = true; }},
        {"client prices shown", [](model::TPosOrderDetail &, int &, TRowRules &r, TRowFacts &) { r.ShowClientHistoryPrice = false; }},
        {"jin off", [](model::TPosOrderDetail &, int &, TRowRules &r, TRowFacts &) { r.OrderJin = false; }},
    };
    // Line, rules, facts and row are built again for every entry, so the changes do not add up and
    // a failure names the one change that caused it.
    for (const auto &[name, change] : changes) {
        model::TPosOrderDetail line;
        line.OrderDetailAmount = 1.5;
        line.OrderDetailPrice = 2.345;
        line.OrderDetailClientPrice = 2;
        line.OrderDetailDiscount = 0.25;
        line.OrderDetailPaymentMoney = 3.27;
        line.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        int number = 2;
        // Client prices and jin start switched on and rounding off, so that each rule's entry
        // really flips its flag. The client price of 2 makes switching that column's brackets off
        // visible.
        TRowRules rules{false, true, true};
        TRowFacts facts{"苹果", false, "个"};
        TRowTextMemo memo;
        TDetailRowView shown;
        BuildDetailRow(line, number, rules, facts, memo, shown);
        change(line, number, rules, facts);
        // Jin applies to the weighed kilogram line of the LineRows table, so the unit entry also
        // makes the item weighed. Its quantity then goes from 1.5 to 3 jin, and the price is
        // halved.
        if (facts.Unit == "公斤")
            facts.Weighed = true;
        // The second draw gets an empty memo, so only the shown row carries anything over from the
        // first. A stale text found below therefore comes from the row that was kept and not from
        // the memo.
        TRowTextMemo again;
        BuildDetailRow(line, number, rules, facts, again, shown);
        // The reference is drawn without memo or earlier row, from the values as they are after
        // the change.
        const TDetailRowView fresh = BuildDetailRow(line, number, rules, facts);
        for (std::size_t c = 0; c < fresh.Cells.size(); ++c)
            EXPECT_EQ(shown.Cells[c], fresh.Cells[c]) << name << " column " << c;
        EXPECT_EQ(shown.QuantityColour, fresh.QuantityColour) << name;
        EXPECT_EQ(shown.StruckThrough, fresh.StruckThrough) << name;
    }
}

// A layout row whose function name the table does not know leaves its button empty and says so;
// it never takes the function the button had before (the design's coupon or salesman button).
TEST(ScreenLayout, AnUnknownFunctionNameLeavesItsButtonEmpty)
{
    // The capture has to exist before the layout is applied, since the warnings counted at the end
    // are written during that call.
    testsupport::LogCapture log;
    const TScreenButtons design = DesignButtons();
    // Rows bind by position, the first list to the main buttons and the second to the line
    // buttons. "其它" is unknown although "其他" is in the table: the names are matched exactly, and
    // one different character is enough to miss.
    const TScreenButtons bound =
        ApplyScreenLayout({"结算", "现金结算", "卡结算", "其它", "退出"}, {"删除", "没有这个功能", "赠送"}, false, false);
    for (const std::size_t k : {3u, 4u}) {
        EXPECT_EQ(bound.Main[k].Action, "") << k;
        EXPECT_EQ(bound.Main[k].Caption, "") << k;
    }
    EXPECT_EQ(bound.Main[2].Action, "actCardPayment");
    // An unknown name and an absent row differ: the first empties the main button, the second
    // leaves the design's function on it.
    EXPECT_EQ(bound.Main[5].Action, design.Main[5].Action) << "a button without a row keeps its design";
    EXPECT_EQ(bound.Detail[1].Action, "");
    // The line button stays visible though it has no function, because its row exists. It still
    // takes up its place, so "赠送" after it binds to button 2 and does not move up.
    EXPECT_TRUE(bound.Detail[1].Visible);
    EXPECT_EQ(bound.Detail[2].Action, "actPresentOrderDetail");
    // One warning for each unknown name: two of the main buttons and one of the line buttons.
    EXPECT_EQ(log.Count("[ WARN]"), 3u) << log.Text();
    EXPECT_TRUE(log.Contains("功能[其它]不存在")) << log.Text();
    EXPECT_TRUE(log.Contains("功能[退出]不存在")) << log.Text();
}

// The demo tenant's touch layout names every button by a name of the function-name table.
TEST(ScreenLayout, TheDemoTenantsLayoutUsesTheTablesNames)
{
    std::ifstream file(testsupport::InSource("tools/fakecenter/demo/branchResources.json"));
    ASSERT_TRUE(file) << "the demo's branch resources";
    // The extra brackets around the first iterator are needed: without them the line would declare
    // a function and not read the file.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // In the file the layout is text inside a JSON string, so its quotes are written with a
    // backslash. The pattern matches that backslash and quote on both sides, and the group takes
    // the name between them.
    const std::regex name(R"(ActionName=\\"([^\\"]*)\\")");
    int rows = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it) {
        ++rows;
        // An unknown name gives a result whose Action is null, so this is the check to make before
        // Action is used.
        EXPECT_NE(FindActionByFunctionName((*it)[1].str()).Action, nullptr) << (*it)[1].str();
    }
    // If the pattern stopped matching, the loop would run zero times and check nothing; the lower
    // limit makes that case fail.
    EXPECT_GE(rows, 10);
}

TEST(SaleTextsTest, ActionsAndTheButtonsTheLayoutBinds)
{
    // Both counts are exact, so adding or removing an action, or giving a handler to one that had
    // none, means changing the number here too.
    EXPECT_EQ(SaleActions().size(), 108u);
    EXPECT_EQ(ActionsWithoutHandler().size(), 8u);
    const TSaleAction *select = FindSaleAction("actSelectClient");
    // The pointer is null for an unknown name, so the test stops here before reading through it.
    ASSERT_NE(select, nullptr);
    EXPECT_STREQ(select->Shortcut, "Ctrl+F");
    EXPECT_STREQ(select->Caption, "选择客户");
    EXPECT_STREQ(FindSaleAction("actShortcut")->Shortcut, "F1");

    EXPECT_STREQ(FindActionByFunctionName("付费会员").Action->Name, "actVipCardUserRelate");
    EXPECT_STREQ(FindActionByFunctionName("反结帐").Action->Name, "actUnPayment");
    EXPECT_STREQ(FindActionByFunctionName("其他").Action->Name, "actOtherAction") << "the key of the more-actions panel";
    // The lookup returns a caption beside the action, so a function name can put its own text on a
    // button.
    EXPECT_EQ(FindActionByFunctionName("修改会员信息").Caption, "修改会员信息");
    EXPECT_EQ(FindActionByFunctionName("没有这个功能").Action, nullptr);

    const TScreenButtons design = DesignButtons();
    // Eight names for the main buttons and two for the line buttons, fewer than there are of
    // either, so the checks below also cover the buttons left over.
    const TScreenButtons bound = ApplyScreenLayout({"删除", "结算", "挂单", "商品查询", "消费券", "销售员", "选择客户", "会员卡"},
                                                   {"删除", "赠送"}, false, false);
    EXPECT_EQ(bound.Main[0].Action, "actRemoveOrderDetail");
    EXPECT_EQ(bound.Main[7].Action, "actSelectIcUser");
    for (int k = 8; k < 12; ++k)
        EXPECT_EQ(bound.Main[static_cast<std::size_t>(k)].Action, design.Main[static_cast<std::size_t>(k)].Action) << k;
    EXPECT_TRUE(bound.Detail[1].Visible);
    // Here the two groups part: main buttons without a row keep their design, line buttons without
    // one disappear.
    EXPECT_FALSE(bound.Detail[2].Visible) << "a line button without an entry is hidden";
    EXPECT_FALSE(bound.Detail[9].Visible);
    // With both flags set and no rows at all, the mode's own keys take the first places. With the
    // second flag off, the next check expects the member card input on button 6.
    const TScreenButtons loss = ApplyScreenLayout({}, {}, true, true);
    EXPECT_EQ(loss.Main[0].Action, "actInnerOrder");
    EXPECT_EQ(loss.Main[4].Action, "actOrderExit");
    EXPECT_EQ(ApplyScreenLayout({}, {}, true, false).Main[6].Action, "actVipCardUserInput");

    testsupport::ScriptedPrompt prompt;
    TSaleActionRunner runner(prompt);
    int exits = 0;
    runner.Bind("actExit", [&] { ++exits; });
    // Run answers whether the name is a known action, not whether something was done: it is true
    // for a bound handler, for one that is missing and for one that fails, and false only for
    // "actNothing".
    EXPECT_TRUE(runner.Run("actExit"));
    EXPECT_EQ(exits, 1);
    // The message has to be announced before the run that shows it. The text starts with the
    // action's name, which tells which handler is not bound.
    prompt.ExpectMessage("actSuspend接口尚未实现！");
    EXPECT_TRUE(runner.Run("actSuspend"));
    EXPECT_TRUE(runner.Run("actClearClient")) << "an action without handler does nothing";
    EXPECT_FALSE(runner.Run("actNothing"));
    // This also proves that the announced message really appeared; a silent run would leave it
    // open.
    EXPECT_TRUE(prompt.AllAnswered());

    // A handler that fails is shown to the cashier and goes no further than the runner.
    runner.Bind("actPrice", [] { throw core::Exception("商品价格读取失败"); });
    prompt.ExpectMessage("商品价格读取失败");
    // The run still returns true after the exception, so a caller cannot tell from the result that
    // the handler failed; the message is the only sign.
    EXPECT_TRUE(runner.Run("actPrice"));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST(SaleTextsTest, LayoutArithmetic)
{
    // Width and height here are pixels added to the design size, while the key values are factors:
    // 210 + 120 gives the numeric keyboard's 330, 200 + 202 the full one's 402, and a key of 50
    // times 2.0 is 100.
    const TKeyboardSizing big = KeyboardSizing(1920, 1080, "");
    ASSERT_TRUE(big.Applies);
    EXPECT_EQ(big.Numeric.Width, 120);
    EXPECT_EQ(big.Full.Height, 202);
    EXPECT_DOUBLE_EQ(big.Letter.KeyH, 2.0);
    EXPECT_FALSE(KeyboardSizing(1024, 768, "").Applies);
    const TKeyboardSizing longfly = KeyboardSizing(1366, 768, "LONGFLY_C6");
    ASSERT_TRUE(longfly.Applies);
    EXPECT_EQ(longfly.Full.Height, 82);
    // The model name alone does not turn the sizing on: the same width with a height of 700 is
    // left as designed.
    EXPECT_FALSE(KeyboardSizing(1366, 700, "LONGFLY_C6").Applies);

    // The zoom is a percentage added to the size: 300 x 200 with 50 becomes 450 x 300, and the key
    // factor is 1.5.
    const TKeyboardZoom zoom = ZoomKeyboard(300, 200, 3, 4, 50);
    EXPECT_EQ(zoom.PanelWidth, 450);
    EXPECT_EQ(zoom.PanelHeight, 300);
    EXPECT_DOUBLE_EQ(zoom.KeyW, 1.5);

    // The keyboards from their design sizes: grown for the screen, then zoomed.
    struct KeyboardCase
    {
        const char *Name;
        int W, H;
        const char *PosModel;
        int Zoom;
        TKeyboardGeometry Numeric, Letter, Full;
    };
    // A geometry reads columns, rows, panel width and height, key width and height. In the last
    // case growth comes before zoom: 210 grows to 330, then 10 percent makes 363. The full panel
    // ends at 440, four rows of 110, and not at 442 as 402 times 1.1 would suggest.
    const KeyboardCase keyboards[] = {
        {"as designed", 1024, 768, "", 0, {3, 4, 210, 280, 70, 70}, {10, 3, 500, 150, 50, 50}, {10, 4, 500, 200, 50, 50}},
        {"1920 x 1080", 1920, 1080, "", 0, {3, 4, 330, 440, 110, 110}, {10, 3, 1100, 300, 110, 100},
         {10, 4, 1100, 402, 110, 100}},
        {"LONGFLY_C6 at 1366 x 768", 1366, 768, "LONGFLY_C6", 0, {3, 4, 270, 360, 90, 90}, {10, 3, 800, 210, 80, 70},
         {10, 4, 800, 282, 80, 70}},
        {"zoomed by half", 1024, 768, "", 50, {3, 4, 315, 420, 105, 105}, {10, 3, 750, 225, 75, 75},
         {10, 4, 750, 300, 75, 75}},
        {"grown and zoomed", 1920, 1080, "", 10, {3, 4, 363, 484, 121, 121}, {10, 3, 1210, 330, 121, 110},
         {10, 4, 1210, 440, 121, 110}},
    };
    for (const KeyboardCase &c : keyboards) {
        const TKeyboardLayout laid = LayOutKeyboards(c.W, c.H, c.PosModel, c.Zoom);
        EXPECT_EQ(laid.Numeric, c.Numeric) << c.Name;
        EXPECT_EQ(laid.Letter, c.Letter) << c.Name;
        // The fourth keyboard has no column in the table, as it must match the letter keyboard in
        // every case.
        EXPECT_EQ(laid.Other, c.Letter) << c.Name;
        EXPECT_EQ(laid.Full, c.Full) << c.Name;
    }

    TLayoutInput in;
    in.DetailToolHeight = 540;
    in.LeftBarHeight = 420;
    in.BottomWidth = 1100;
    in.BarWidth = 100;
    in.ScreenWidth = 1024;
    const TLayout layout = ArrangeLayout(in);
    EXPECT_EQ(layout.DetailButtons[1], (TRect{0, 60, 60, 56, true})) << "step 60, above 50: 4 less";
    EXPECT_EQ(layout.PageButtons[0], (TRect{0, 4, 0, 56, true}));
    // The 76 is the step from one button to the next and the 72 its width, 4 less for the gap. It
    // fits (1100 - 100) / 13 cut to whole pixels.
    EXPECT_EQ(layout.BottomButtons[1], (TRect{4 + 76, 0, 72, 60, true}));
    EXPECT_EQ(layout.LinePanelWidth, 485);
    // The same input is reused, so the sizes set above still hold and the differences below come
    // from these four fields.
    in.LossReport = true;
    in.ScreenWidth = 800;
    in.ScaleEnabled = true;
    in.AutoCalcAfterWeightItem = true;
    const TLayout narrow = ArrangeLayout(in);
    EXPECT_FALSE(narrow.BottomButtons[5].Visible);
    // With button 5 hidden the remaining ones grow: 125 is 1000 / 8, where the normal mode had
    // 1000 / 13.
    EXPECT_EQ(narrow.BottomButtons[1].W, 125 - 4);
    EXPECT_EQ(narrow.LinePanelWidth, 200);
    EXPECT_TRUE(narrow.ShowCalc);
    EXPECT_FALSE(narrow.ShowTare) << "zero and tare only with direct show";
}

// The tile grids take the layout's sizes; the recognition row (one tile row high plus 4, the
// category panel growing by the same) or the recognition picture panel by the show type.
TEST(SaleTextsTest, TileGridsAndTheRecognitionRow)
{
    struct Case
    {
        const char *Name;
        bool EnableAI;
        const char *Type;
        const char *Show;
        bool Row;
        bool Pictures;
        int PanelHeight;
    };
    // The first row shows that EnableAI off outweighs the show type. The two rows with "常规模式"
    // differ in the engine only, so that show type needs the engine's name too, while "新常规模式"
    // gives the row for another engine as well. The picture modes use a taller panel, 4 * 70 + 44
    // = 324, and no row.
    const Case cases[] = {
        {"no recognition", false, "PellowAI", "新常规模式", false, false, 2 * 70 + 8},
        {"the new regular mode", true, "PellowAI", "新常规模式", true, false, 2 * 70 + 8 + 94},
        {"the regular mode of another engine", true, "PellowAI", "常规模式", false, false, 2 * 70 + 8},
        {"the regular mode of the Alipay engine", true, "支付宝AI", "常规模式", true, false, 2 * 70 + 8 + 94},
        {"the picture mode", true, "PellowAI", "图片模式", false, true, 4 * 70 + 44},
        {"the AI picture mode", true, "支付宝AI", "AI图片模式", false, true, 4 * 70 + 44},
    };
    for (const Case &c : cases) {
        TTileGridInput in;
        in.CategoryFont = 12;
        in.CategoryWidth = 110;
        in.CategoryHeight = 70;
        in.ItemFont = 10;
        in.ItemWidth = 120;
        in.ItemHeight = 90;
        in.EnableAI = c.EnableAI;
        in.AIType = c.Type;
        in.AIShowType = c.Show;
        const TTileGrids g = ArrangeTileGrids(in);
        EXPECT_EQ(g.AiRowVisible, c.Row) << c.Name;
        // A hidden row must have height 0 and not just be invisible; the 94 is the item height of
        // 90 plus 4.
        EXPECT_EQ(g.AiRowHeight, c.Row ? 94 : 0) << c.Name;
        EXPECT_EQ(g.AiPicturePanelVisible, c.Pictures) << c.Name;
        EXPECT_EQ(g.CategoryPanelHeight, c.PanelHeight) << c.Name;
        // The tile sizes are the same in all cases, so recognition may change the panels around
        // the tiles but not the tiles.
        EXPECT_EQ(g.CategoryFont, 12) << c.Name;
        EXPECT_EQ(g.CategoryColumnWidth, 110) << c.Name;
        EXPECT_EQ(g.ItemColumnWidth, 120) << c.Name;
        EXPECT_EQ(g.ItemRowHeight, 90) << c.Name;
    }
}

} // namespace
} // namespace sale::testing
