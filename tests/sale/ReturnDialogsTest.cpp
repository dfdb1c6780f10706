// The two dialogs of a return against an earlier sale: the shift's orders browsed on the real
// database with the number field's keys and the fruit shops' right, and the lines prepared at the
// prices the return is made at, with the quantity change, the note and the refusals of OK.
#include "SaleFixture.h"
#include "LocalDbFixture.h"
#include "UiTestApp.h"
#include "CutTexts.h"
#include "core/Format.h"
#include "core/MoneyRound.h"
#include "localdb/AutoCommit.h"
#include "localdb/ShopDBPool.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "model/StateOps.h"
#include "sale/returns/ReturnModels.h"
#include "sale/views/ReturnViews.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <filesystem>

#include <soci/soci.h>

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

using testsupport::PromptKind;

// Runs the number model on a private copy of the template database, reached through a pool
// installed globally. The shift on the state and the orders made by Store agree in book 4020,
// branch 5, shift 3 and business day 20260302, which makes those orders the shift's own.
class ReturnOrderNoTest : public SaleTest
{
protected:
    ReturnOrderNoTest()
    {
        // The copy comes before the pool, so the first connection finds a complete schema, and
        // what a test writes stays in its own temporary directory.
        std::filesystem::copy_file(localdbtest::TemplateDatabase(), dir / "SHOPDATA_1001.FDB");
        pool = std::make_unique<localdb::TShopDBPool>(localdbtest::SettingsIn(dir.Path()),
                                                      std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
        // The global gets a bare pointer while the fixture keeps ownership, so it has to be
        // cleared before the pool dies.
        localdb::SetShopDBPool(pool.get());
        soci::session &db = pool->GetConnection();
        // Storehouse 1 is the one Store puts on its orders.
        db << "INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, storehouse_name, "
              "storehouse_actived, storehouse_del_tag) VALUES (1, '4020', 'S1', '仓', -1, 0)";
        localdb::FinishAutoStatement(db, true);
        auto shift = std::make_shared<model::TShiftTable>();
        shift->BookCode = "4020";
        shift->BranchNum = 5;
        shift->ShiftTableNum = 3;
        shift->ShiftTableBizday = "20260302";
        state.Shift = shift;
    }
    ~ReturnOrderNoTest() override
    {
        // Cleared first, so that nothing can reach a destroyed pool through the global pointer.
        localdb::SetShopDBPool(nullptr);
        pool.reset();
    }
    // Saves a completed order of the shift. Orders stored without moving now are given the same
    // date and time, so the sequence A1, A2, A3 expected when browsing does not rest on the times
    // set here.
    void Store(const std::string &no, const std::string &external)
    {
        model::TPosOrder order;
        order.OrderNo = no;
        order.OrderExternalNo = external;
        order.SystemBookCode = "4020";
        order.BranchNum = 5;
        order.StorehouseNum = 1;
        order.ShiftTableNum = 3;
        order.ShiftTableBizDay = "20260302";
        order.OrderDate = order.OrderTime = now;
        order.SetOrderState(model::CopyState(model::PosOrderStateCompleted()));
        orders.SaveOrUpdate(&order);
    }

    // Declared before the pool: members are destroyed in reverse, so the directory is still there
    // when the connections close.
    testsupport::TempDir dir;
    std::unique_ptr<localdb::TShopDBPool> pool;
    localdb::TLocalPosOrderService orders{nullptr};
};

TEST_F(ReturnOrderNoTest, TheShiftsOrdersAreBrowsedFromTheLast)
{
    // Runs before any order is stored. Show then leaves the field empty, and a step back gives the
    // tip instead of failing.
    ReturnOrderNoModel empty(prompt, &orders);
    empty.Create();
    empty.Show();
    EXPECT_EQ(empty.Text(), "");
    empty.Previous();
    EXPECT_EQ(empty.Tips(), "无上一张单据");

    Store("A1", "MT1");
    Store("A2", "MT2");
    Store("A3", "MT3");
    ReturnOrderNoModel returns(prompt, &orders);
    returns.Create();
    returns.Show();
    EXPECT_EQ(returns.Text(), "A3");
    EXPECT_EQ(returns.ExtraNo(), "MT3");
    EXPECT_TRUE(returns.ExtraVisible());
    // One key press and what must stand on the screen after it; up is Previous, otherwise Next.
    struct Step
    {
        bool up;
        std::string text;
        std::string tips;
    };
    // From A3 two steps up reach A1, and a third clears the field with a tip. The position is then
    // before the first order, so Next gives A1 again. Past A3 the position stays just behind the
    // last order however often Next is pressed: after two such presses a single Previous is back
    // on A3.
    for (const Step &s : {Step{true, "A2", ""}, Step{true, "A1", ""}, Step{true, "", "无上一张单据"},
                          Step{false, "A1", ""}, Step{false, "A2", ""}, Step{false, "A3", ""},
                          Step{false, "", "无下一张单据"}, Step{false, "", "无下一张单据"}, Step{true, "A3", ""}}) {
        s.up ? returns.Previous() : returns.Next();
        EXPECT_EQ(returns.Text(), s.text);
        // The empty tips expected on successful steps also prove that a step clears the tip of the
        // one before.
        EXPECT_EQ(returns.Tips(), s.tips);
    }

    // the external number in the field where the receipt prints it
    Sale().POSPrintExtraOrderNo = true;
    // ExtraNo is empty and hidden in this mode, so the same number does not stand on the screen
    // twice.
    ReturnOrderNoModel extra(prompt, &orders);
    extra.Create();
    extra.Show();
    EXPECT_EQ(extra.Text(), "MT3");
    EXPECT_EQ(extra.ExtraNo(), "");
    EXPECT_FALSE(extra.ExtraVisible());
}

TEST_F(ReturnOrderNoTest, OkNeedsANumberAndInAFruitShopTheReturnRight)
{
    ReturnOrderNoModel returns(prompt, &orders);
    returns.Create();
    // Blanks alone count as no number, so a check for an empty string would not be enough.
    returns.SetText("  ");
    prompt.ExpectMessage("请输入单据号！");
    EXPECT_FALSE(returns.Ok());
    returns.SetText(" A9 ");
    EXPECT_TRUE(returns.Ok()) << "no right asked outside fruit shops";
    // The blanks around the typed number are gone, since a look-up with them would search for
    // another number.
    EXPECT_EQ(returns.OrderNo(), "A9");
    EXPECT_EQ(returns.Authoriser(), "");

    // This system type switches the right check on; the same number passed above without it.
    state.SystemType = "水果";
    LogIn({});
    // Without the right the model puts a question first, and answering no keeps the dialog open.
    // With the right, below, no prompt is expected.
    prompt.Expect(PromptKind::Confirm).Answer(false);
    EXPECT_FALSE(returns.Ok());
    LogIn({"退货"});
    EXPECT_TRUE(returns.Ok());
}

TEST_F(ReturnOrderNoTest, TheFieldTakesDigitsLettersAndBackspaceAndTheKeyboardTypesIntoIt)
{
    // Backspace has to pass the filter although it prints nothing, or the field could not be
    // corrected from a keyboard.
    for (const auto &[key, taken] : std::vector<std::pair<char, bool>>{
             {'7', true}, {'b', true}, {'Z', true}, {'\b', true}, {' ', false}, {'-', false}, {'#', false}})
        EXPECT_EQ(ReturnOrderNoModel::AcceptsKey(key), taken) << key;
    EXPECT_EQ(ReturnOrderNoModel::TouchKeys().size(), 39u);
    // A key without a character of its own gives nullopt, so a caller has to test the result
    // before typing it.
    EXPECT_EQ(ReturnOrderNoModel::KeyCharacter("Shift"), std::nullopt);

    // Qt needs its application object before the first widget is constructed.
    uitest::EnsureApp();
    ReturnOrderNoModel returns(prompt, &orders);
    returns.Create();
    TFrmTouchReturnOrder dialog(returns);
    // The field goes A, A1, stays A1 on Space, then A12, A1 after Back, and A13.
    for (const char *key : {"A", "1", "Space", "2", "Back", "3"})
        dialog.Key(key)->click();
    EXPECT_EQ(dialog.Edit()->text().toStdString(), "A13") << "space is not taken";
    QTest::keyClicks(dialog.Edit(), "x-y");
    // Read from the model and not from the widget: typed text reaches the model at once, without
    // OK, and the hyphen is dropped on the way.
    EXPECT_EQ(returns.Text(), "A13xy");
}

// Holds an earlier completed order E1 in memory, without a database. The cashier has the return
// right because OK asks for it; a test that wants the refusal logs in again without it.
class SelectReturnLinesTest : public SaleTest
{
protected:
    SelectReturnLinesTest()
    {
        LogIn({"退货"});
        earlier.SetOrderState(model::CopyState(model::PosOrderStateCompleted()));
        earlier.OrderNo = "E1";
    }
    // Adds a line whose paid money already has the shared discount taken off: 3 at 10 with a share
    // of 3 is paid with 27. The reference lets a test set further fields before the model is made.
    model::TPosOrderDetail &Line(const std::string &name, double amount, double price, double share,
                                 const model::TState &lineState = model::PosOrderDetailStateSale())
    {
        model::TPosOrderDetail *line = earlier.GetPosOrderDetailArray()->Add();
        line->OrderDetailType = "商品项目";
        line->OrderDetailItem = name;
        line->OrderNo = "E1";
        // Count is read after Add, so the lines are numbered from 1.
        line->OrderDetailNum = earlier.GetPosOrderDetailArray()->Count();
        line->OrderDetailAmount = amount;
        line->OrderDetailPrice = line->OrderDetailStdPrice = price;
        line->OrderDetailMoney = line->OrderDetailPaymentMoney = core::RoundMoney("四舍五入", "分", price * amount - share);
        line->OrderDetailShareDiscount = share;
        line->SetOrderDetailState(model::CopyState(lineState));
        return *line;
    }
    // Makes a model over the earlier order, to be called once the lines are added. Prepare is left
    // to the caller; the dialog tests do without it, and their dialogs still show the rows.
    SelectReturnLinesModel Model()
    {
        return SelectReturnLinesModel(
            prompt,
            [this](const std::string &label, const std::vector<std::string> &) -> std::optional<std::string> {
                reasonsAsked.push_back(label);
                return std::string("拿错了");
            },
            earlier);
    }

    model::TPosOrder earlier;
    std::vector<std::string> reasonsAsked;
};

TEST_F(SelectReturnLinesTest, ASharedDiscountIsSpreadOverTheReturnedQuantity)
{
    Sale().EnableDiscountShare = true;
    Line("可乐", 3, 10, 3);
    auto returns = Model();
    returns.Prepare();
    // The 27 paid are divided by the 3 sold, so the unit price drops from 10 to 9 and the share is
    // not taken off a second time.
    EXPECT_DOUBLE_EQ(returns.Line(0).OrderDetailPrice, 9);
    EXPECT_DOUBLE_EQ(returns.Line(0).OrderDetailPaymentMoney, 27);
    EXPECT_DOUBLE_EQ(returns.Line(0).OrderDetailOriAmount, 3);

    // For one piece, a third of the share of 3 applies: 10 - 1 = 9.
    prompt.Expect(PromptKind::InputLimitedQuantity).Answer(1.0);
    returns.ChangeQuantity(0);
    EXPECT_EQ(returns.Rows()[0].Price, "9.00") << "1.00 below the earlier unit price";
    EXPECT_EQ(returns.Rows()[0].Money, "9.00");
    EXPECT_EQ(returns.Rows()[0].Amount, "1.000");

    // Going back up to 3 must give 27 again. A share worked out from the last quantity instead of
    // the original one would drift here.
    returns.SetQuantity(0, 3);
    EXPECT_EQ(core::Format("%.4f", returns.Line(0).OrderDetailPrice), "9.0000");
    EXPECT_EQ(returns.Rows()[0].Money, "27.00");

    // a cancel or nothing changes nothing
    prompt.Expect(PromptKind::InputLimitedQuantity).Cancel();
    returns.ChangeQuantity(0);
    // Zero is treated like a cancel; it neither empties nor removes the line.
    prompt.Expect(PromptKind::InputLimitedQuantity).Answer(0.0);
    returns.ChangeQuantity(0);
    EXPECT_EQ(returns.Rows()[0].Amount, "3.000");
}

TEST_F(SelectReturnLinesTest, AWeighedLineIsRecomputedFromThePaidMoneyAndALineWithoutAmountKeepsItsValues)
{
    Sale().EnableDiscountShare = true;
    Sale().EnableWeighItemRound = true;
    model::TPosItem *weighed = calc::testing::AddItem(items, 900, "900");
    weighed->ItemWeightFlag = true;
    // The line refers to item 900 by number, so the item with its weight flag must be among the
    // known items before the model looks it up.
    PutItems(items);
    model::TPosOrderDetail &line = Line("苹果", 1.5, 10, 1);
    line.ItemNum = 900;
    model::TPosOrderDetail &zero = Line("赠品袋", 0, 2, 0.5);
    // With amount 0 the helper works out 0 x 2 - 0.5 = -0.5 as money, so a positive amount is put
    // in its place.
    zero.OrderDetailMoney = zero.OrderDetailPaymentMoney = 1.25;
    auto returns = Model();
    returns.Prepare();
    // Taken before SetQuantity, which recomputes the line; the price expected afterwards is based
    // on the money Prepare left.
    const double paid = returns.Line(0).OrderDetailPaymentMoney;
    // The line was paid with 1.5 x 10 - 1 = 14, and (14 - 1) / 1.5 rounded to three decimals is
    // 8.667.
    EXPECT_DOUBLE_EQ(returns.Line(0).OrderDetailPrice, core::RoundMoney("四舍五入", "小数3位", (14.0 - 1) / 1.5));
    returns.SetQuantity(0, 1.5);
    // Setting the same quantity still recomputes the price, now to four decimals.
    EXPECT_DOUBLE_EQ(returns.Line(0).OrderDetailPrice, core::RoundMoney("四舍五入", "小数4位", (paid - 1) / 1.5));
    EXPECT_DOUBLE_EQ(returns.Line(1).OrderDetailPrice, 2) << "nothing to divide by";
    EXPECT_DOUBLE_EQ(returns.Line(1).OrderDetailPaymentMoney, 1.25);
}

TEST_F(SelectReturnLinesTest, OkTakesTheTickedLinesAsReturnLines)
{
    Sale().EnableDiscountShare = false;
    Sale().CancelItemNeedNote = true;
    // With an empty reason list the note is typed into a text prompt; configured reasons would be
    // offered for choice.
    PutList(params::cachekey::ReturnReasons, std::make_unique<model::TPosReasonArray>());
    model::TPosOrderDetail &exchange = Line("洗车卡商品", 1, 20, 0);
    exchange.OrderDetailMemo = "次卡兑换商品";
    Line("赠品", 1, 5, 0, model::PosOrderDetailStatePresent());
    Line("香蕉", 2, 3, 0);
    auto returns = Model();
    returns.Prepare();
    ASSERT_EQ(returns.Rows().size(), 3u);
    EXPECT_DOUBLE_EQ(returns.Line(1).OrderDetailAmount, -1) << "a present comes back negated";
    EXPECT_DOUBLE_EQ(returns.Line(1).OrderDetailPaymentMoney, -5);

    // The note is asked for before the ticks are checked, so both prompts come even though no line
    // is ticked.
    prompt.Expect(PromptKind::InputText, "请输入退货说明：").Answer("坏了");
    prompt.ExpectMessage("请先勾选需退货的商品！");
    EXPECT_FALSE(returns.Ok());

    // The third line stays unticked and must be missing from the result.
    returns.SetChecked(0, true);
    returns.SetChecked(1, true);
    prompt.Expect(PromptKind::InputText, "请输入退货说明：").Answer("坏了");
    ASSERT_TRUE(returns.Ok());
    auto result = returns.TakeResult();
    const model::TPosOrderDetailArray &lines = *result->GetPosOrderDetailArray();
    ASSERT_EQ(lines.Count(), 2);
    // The exchange memo is kept and the note is added after a comma; the present below, which had
    // no memo, gets the note alone.
    EXPECT_EQ(lines[0]->OrderDetailMemo, "次卡兑换商品,坏了");
    EXPECT_EQ(lines[0]->PeekOrderDetailState()->Code, model::PosOrderDetailStateReturn().Code);
    // The taken lines lose their old line number and order number, while the order around them
    // keeps E1 as the link to the sale.
    EXPECT_EQ(lines[0]->OrderDetailNum, 0);
    EXPECT_EQ(lines[0]->OrderNo, "");
    EXPECT_EQ(lines[1]->OrderDetailMemo, "坏了");
    // A present keeps its state; its negated amount is what marks it as coming back.
    EXPECT_EQ(lines[1]->PeekOrderDetailState()->Code, model::PosOrderDetailStatePresent().Code);
    EXPECT_EQ(result->OrderNo, "E1");
    EXPECT_EQ(earlier.GetPosOrderDetailArray()->Count(), 3) << "the earlier order is not changed";
}

TEST_F(SelectReturnLinesTest, APromotionLineRefusesTheWholeOkUnlessPolicyItemsMayBeReturned)
{
    Line("香蕉", 1, 3, 0);
    Line("苹果", 1, 8, 0).OrderDetailPolicyPromotionQuantityFlag = true;
    auto returns = Model();
    returns.Prepare();
    // Both lines are ticked, and the one promotion line blocks the plain one too: OK takes the
    // whole choice or nothing.
    returns.All();
    prompt.ExpectMessage("促销政策应用商品[苹果]不能退货");
    EXPECT_FALSE(returns.Ok());
    // A refused OK leaves no result behind that a caller could load by mistake.
    EXPECT_EQ(returns.TakeResult(), nullptr);

    // The setting is read at OK and not at Prepare, since the same model passes after the switch.
    Sale().CanReturnPolicyItem = true;
    EXPECT_TRUE(returns.Ok());
    EXPECT_EQ(returns.TakeResult()->GetPosOrderDetailArray()->Count(), 2);

    // without the return right nothing is taken
    LogIn({});
    prompt.Expect(PromptKind::Confirm).Answer(false);
    EXPECT_FALSE(returns.Ok());
}

// On both till screens the chooser shows every line's quantity, price and amount beside the name,
// none of them behind a scroll bar.
TEST_F(SelectReturnLinesTest, TheChooserShowsEveryFigureWholeOnBothTillScreens)
{
    uitest::EnsureApp();
    // The names are Chinese, and their measured widths mean something only with a font that has
    // the glyphs.
    ASSERT_TRUE(ui::UseCjkFont());
    // A long name next to money of about 2.47 million makes the columns compete for width.
    Line("进口智利车厘子JJ级礼盒装（2.5kg）", 1234.5, 1999.99, 0);
    Line("香蕉", 2, 3, 0);
    Line("退货的鸡蛋", 3, 8.8, 0, model::PosOrderDetailStateReturn());
    for (const QSize size : uitest::kTillScreenSizes) {
        // A new model and dialog for each size, so no layout or tick is carried over.
        auto returns = Model();
        TFrmTouchSelectReturnOrder dialog(returns);
        const std::vector<std::string> cuts = uitest::CutTextsOnScreen(dialog, size);
        EXPECT_TRUE(cuts.empty()) << size.width() << " x " << size.height() << uitest::JoinedCuts(cuts);
        EXPECT_TRUE(ui::SavePng(dialog, QString::fromStdString((std::filesystem::temp_directory_path()
                                                                 / ("return_lines_" + std::to_string(size.width()) + ".png"))
                                                                    .string())));
    }
}

// The check column's box stands in the middle of its column, drawn there and ticked by a touch
// there, on both till screens.
TEST_F(SelectReturnLinesTest, TheCheckBoxStandsInTheMiddleOfItsColumn)
{
    uitest::EnsureApp();
    Line("香蕉", 2, 3, 0);
    for (const QSize size : uitest::kTillScreenSizes) {
        SCOPED_TRACE(size.width());
        auto returns = Model();
        TFrmTouchSelectReturnOrder dialog(returns);
        dialog.resize(size.width() * 2 / 3, size.height() / 2);
        dialog.show();
        QTableWidget &grid = *dialog.Grid();
        // In a column this wide, a box drawn at the left edge would miss the middle by far more
        // than the tolerance.
        grid.setColumnWidth(0, 80);
        // The rectangle is in viewport coordinates, the same ones the grabbed image and the click
        // below use.
        const QRect cell = grid.visualItemRect(grid.item(0, 0));
        // the box's drawn pixels: those of the cell that differ from its background
        const QImage image = grid.viewport()->grab().toImage();
        const QRgb background = image.pixel(cell.left() + 1, cell.top() + 1);
        // The bounds start crossed over, so if no pixel differs left stays greater than right and
        // the assertion below reports a missing box.
        int left = cell.right(), right = cell.left();
        // The scan leaves out the outermost pixels of the cell, where a grid line would count as
        // part of the box.
        for (int y = cell.top() + 1; y < cell.bottom(); ++y)
            for (int x = cell.left() + 1; x < cell.right(); ++x)
                if (image.pixel(x, y) != background) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_LT(left, right) << "a box is drawn";
        EXPECT_NEAR((left + right) / 2.0, cell.center().x(), 2.0);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(grid.item(0, 0)->checkState(), Qt::Checked) << "a touch in the middle ticks the line";
    }
}

TEST_F(SelectReturnLinesTest, TheDialogTicksAllWithF8AndClosesWithTheReturn)
{
    uitest::EnsureApp();
    Line("香蕉", 2, 3, 0);
    auto returns = Model();
    TFrmTouchSelectReturnOrder dialog(returns);
    ASSERT_EQ(dialog.Grid()->rowCount(), 1);
    // The key goes to the dialog itself, so it works whichever child has the focus.
    QTest::keyClick(&dialog, Qt::Key_F8);
    EXPECT_EQ(dialog.Grid()->item(0, 0)->checkState(), Qt::Checked);
    QTest::keyClick(&dialog, Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The result lies in the model, so it can still be taken after the dialog has closed.
    EXPECT_EQ(returns.TakeResult()->GetPosOrderDetailArray()->Count(), 1);
}

} // namespace
} // namespace sale::testing
