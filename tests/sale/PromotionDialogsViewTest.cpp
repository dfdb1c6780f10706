// The promotion choice dialogs offscreen, wiring only (their rules are the models' tests): a
// click on a row ticks its check box, a code entered in the input box reaches the model, F2 and
// Enter in the empty box confirm, F12 cancels, F3 weighs; the focus keeper runs while a dialog is shown; the choosers
// hand back copies of what the dialog chose.
#include "EntersAroundTheShow.h"
#include "UiTestApp.h"
#include "OrderPromotionFixture.h"
#include "sale/SalePorts.h"
#include "sale/views/PresentChoiceViews.h"
#include "sale/views/PromotionChooserViews.h"
#include "sale/views/RewardChoiceViews.h"

#include "calc/promotions/Presents.h"
#include "params/items/ItemLookup.h"
#include "params/retail/ListGetters.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

using testsupport::PromptKind;

// Item views take cell clicks on their viewport, and visualRect() is in viewport coordinates, so
// the event goes there and not to the grid. The row has to be scrolled into view for the click to
// hit it.
void ClickCell(QTableWidget &grid, int row, int column)
{
    const QRect cell = grid.visualRect(grid.model()->index(row, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
}

// A missing cell reads as an empty text, so a wrong row or column fails a comparison instead of
// dereferencing null.
std::string Text(QTableWidget &grid, int row, int column)
{
    const QTableWidgetItem *item = grid.item(row, column);
    return item ? item->text().toStdString() : std::string();
}

// The check box sits in column 0; a row without an item there counts as unticked.
bool Checked(QTableWidget &grid, int row)
{
    return grid.item(row, 0) && grid.item(row, 0)->checkState() == Qt::Checked;
}

class PromotionDialogsViewTest : public calc::testing::OrderPromotionTest
{
protected:
    PromotionDialogsViewTest()
    {
        // Qt needs the application object before the first widget is built, so this comes first.
        uitest::EnsureApp();
        BarcodedItems({{1, "6900000000011"}, {2, "6900000000022"}, {3, "6900000000033"}});
        // Index 2 is item 3, the only weighed one in these tests. The flag is set before
        // PutCatalogue so that the dialogs find it there.
        items[2]->ItemWeightFlag = true;
        PutCatalogue();
    }
    // A reward from 80 with item 2 at 5.0, up to 2 pieces, and item 3 at 6.0, up to 1. Each call
    // adds to the rewards already there: after "M1" and "M2" the cached list holds both, with two
    // items each.
    model::TPolicyPromotionMoney &TwoItems(const std::string &no)
    {
        model::TPolicyPromotionMoney &r = Reward(no, 80);
        r.PromotionMoneyName = "满80" + no;
        RewardItem(r, 2, 5.0, 2);
        RewardItem(r, 3, 6.0, 1);
        PutAll();
        return r;
    }
    ui::DialogContext context;
};

TEST_F(PromotionDialogsViewTest, RewardDialogsTickScanWeighConfirmAndCancel)
{
    model::TPolicyPromotionMoney &r = TwoItems("M1");
    std::vector<double> weighedAt;
    // Notes the price it is called with, which lets the test tell a refused weighing (no entry)
    // from a real one, and check that the promotion price was passed.
    TReadWeight scale = [&weighedAt](double price) -> std::optional<double> {
        weighedAt.push_back(price);
        return 0.5;
    };
    TFrmTouchSelectPromtionItem one(std::make_unique<calc::TMoneyRewardChoiceModel>(r, 100, prompt), scale, context);
    // Gives the grid enough room for its rows, as the clicks below are aimed at the visible cell
    // rectangles.
    one.resize(760, 480);
    one.show();
    QTableWidget &grid = *one.Grid();
    EXPECT_EQ(grid.objectName().toStdString(), "asgItem");
    EXPECT_EQ(grid.columnCount(), 5);
    EXPECT_EQ(one.Input()->objectName().toStdString(), "edtInput");
    EXPECT_EQ(one.Input()->maxLength(), 20);
    EXPECT_TRUE(one.FocusKeeper()->isActive()) << "the focus keeper runs while shown";
    EXPECT_EQ(one.FocusKeeper()->interval(), 500);
    EXPECT_EQ(one.TipsLabel()->text().toStdString(),
              "当前小票已满80.00元，可以相应优惠价格购买商品");
    EXPECT_EQ(Text(grid, 0, 1), "商品I2");
    EXPECT_EQ(Text(grid, 0, 2), "5.00");
    EXPECT_EQ(Text(grid, 0, 3), "2.000");

    ClickCell(grid, 0, 1);
    EXPECT_TRUE(Checked(grid, 0)) << "a click on the name ticks the row";
    EXPECT_TRUE(one.Model().Rows()[0].Ticked);

    // The weighing key weighs the row under the cursor: a plain item is refused, a weighed one
    // takes the weight read at its promotion price.
    grid.setCurrentCell(0, 4);
    // The expectation has to be set before the key press, since the prompt is answered while the
    // key is being handled.
    prompt.ExpectMessage("非称重商品不允许称重");
    QTest::keyClick(one.Input(), Qt::Key_F3);
    EXPECT_TRUE(weighedAt.empty());
    grid.setCurrentCell(1, 4);
    QTest::keyClick(one.Input(), Qt::Key_F3);
    // 6.0 is the reward's price for item 3. The single entry also shows that the refused row 0
    // never reached the scale.
    EXPECT_EQ(weighedAt, std::vector<double>{6.0});
    EXPECT_EQ(Text(grid, 1, 4), "0.500");

    one.Input()->setText("6900000000033");
    // Scanning a weighed item asks for its quantity, and the answer 0.75 replaces the 0.500 read
    // from the scale before.
    prompt.Expect(PromptKind::InputQuantity).Answer(0.75);
    QTest::keyClick(one.Input(), Qt::Key_Return);
    EXPECT_TRUE(Checked(grid, 1)) << "the scanned reward item's row";
    EXPECT_EQ(Text(grid, 1, 4), "0.750");
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_TRUE(one.Input()->hasSelectedText()) << "the code is selected for the next scan";
    EXPECT_EQ(one.result(), 0) << "Enter enters the code, it does not confirm";

    QTest::keyClick(one.Input(), Qt::Key_F2);
    EXPECT_EQ(one.result(), QDialog::Accepted);
    EXPECT_FALSE(one.FocusKeeper()->isActive()) << "the focus keeper stops with the dialog";
    // Two rows were ticked in different ways, item 2 by the click and item 3 by the scan, and both
    // are handed back.
    ASSERT_EQ(one.Model().Chosen().Count(), 2);
    EXPECT_DOUBLE_EQ(one.Model().Chosen()[1]->PromotionLimitConfirmAmount, 0.75);

    TwoItems("M2");
    const auto list = params::GetMoneyPromotions();
    // The aliasing constructor points at one reward but shares ownership of the whole list, so the
    // rewards stay alive as long as the choice model holds them.
    calc::TMoneyRewardList offered{std::shared_ptr<const model::TPolicyPromotionMoney>(list, list->GetItems(0)),
                                   std::shared_ptr<const model::TPolicyPromotionMoney>(list, list->GetItems(1))};
    model::TPosOrder order;
    TFrmTouchSelectPromtionMoney several(
        std::make_unique<calc::TMoneyRewardChoiceModel>(order, offered, true, prompt), scale, context);
    several.show();
    QTableWidget &rows = *several.Grid();
    EXPECT_EQ(rows.columnCount(), 6);
    EXPECT_EQ(Text(rows, 2, 1), "满80M2") << "the reward's name beside its items";
    EXPECT_EQ(Text(rows, 2, 3), "5.00");
    // Rows 0 and 1 are the two items of M1, rows 2 and 3 those of M2. In this mode a reward is
    // ticked with all its items.
    EXPECT_TRUE(Checked(rows, 0) && Checked(rows, 1)) << "single-activity: the first reward starts ticked";
    prompt.ExpectMessage("已选择其他促销活动，请取消后，在进行选择活动明细！");
    // A click on an item of M2 is refused while M1 is ticked: the cashier has to untick one reward
    // before taking another.
    ClickCell(rows, 2, 3);
    EXPECT_FALSE(Checked(rows, 2));
    QTest::keyClick(several.Input(), Qt::Key_F12);
    EXPECT_FALSE(several.isVisible()) << "F12 closes the dialog";
    EXPECT_EQ(several.result(), QDialog::Rejected);
    // Rows 0 and 1 were ticked when the dialog opened, so an empty choice proves that cancelling
    // discards ticks and does not hand them back.
    EXPECT_EQ(several.Model().Chosen().Count(), 0);
    EXPECT_EQ(log.Count("INFO", "用户未选择奖励商品，退出页面"), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

// Enter in the empty barcode box does what OK does (the present windows share the box); the
// Enter that answered the window before it confirms nothing.
TEST_F(PromotionDialogsViewTest, EnterInTheEmptyBoxConfirmsButNotAnEnterFromBeforeTheWindowShowed)
{
    model::TPolicyPromotionMoney &r = TwoItems("M1");
    for (const uitest::EnterCase &c : uitest::EntersAroundTheShow()) {
        SCOPED_TRACE(c.name);
        // Comes before the dialog is built, so the Enter it deals with is older than the window.
        uitest::TakeTheOpeningEnter();
        TFrmTouchSelectPromtionItem one(std::make_unique<calc::TMoneyRewardChoiceModel>(r, 100, prompt), {}, context);
        one.show();
        // Ticks a row first, so that an Enter which is taken can confirm; with nothing ticked it
        // would be refused for another reason, as the last part shows.
        ClickCell(*one.Grid(), 0, 1);
        uitest::SendEnter(*one.Input(), c.stamp, c.autoRepeat);
        EXPECT_EQ(one.result() == QDialog::Accepted, c.taken);
        // An Enter that is not taken must leave the choice empty even though a row is ticked,
        // because Chosen is filled by confirming.
        EXPECT_EQ(one.Model().Chosen().Count(), c.taken ? 1 : 0);
        if (c.taken)
            continue;
        // Proves that the dialog ignored only the old or repeated Enter and did not stop listening
        // to the key.
        QTest::keyClick(one.Input(), Qt::Key_Return);
        EXPECT_EQ(one.result(), QDialog::Accepted) << "the cashier's own Enter then confirms";
    }

    // as OK, with nothing ticked it refuses and the window stays
    TFrmTouchSelectPromtionItem none(std::make_unique<calc::TMoneyRewardChoiceModel>(r, 100, prompt), {}, context);
    // No row is ticked here, and the empty box still sends Enter to the confirm step, which
    // answers with its own refusal.
    none.show();
    prompt.ExpectMessage("请先勾选特价商品！");
    QTest::keyClick(none.Input(), Qt::Key_Return);
    EXPECT_TRUE(none.isVisible());
    EXPECT_EQ(none.result(), 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PromotionDialogsViewTest, PresentDialogsTickScanConfirmAndCancel)
{
    model::TPolicyPresent &p = Present("P1", calc::presenttype::kBuyOneGetOne);
    p.PolicyPresentName = "买一送一";
    // One present for every 2 pieces bought, which gives the present counts checked below.
    PresentItem(p, 2).PolicyPresentDetailBuyAmount = 2;
    PresentItem(p, 3).PolicyPresentDetailBuyAmount = 2;
    model::TPolicyPresent &buyN = Present("P3", calc::presenttype::kBuyNGetOne);
    BuyItem(buyN, 1);
    buyN.PolicyPresentSaleAmount = 2;
    PresentItem(buyN, 2);
    PutAll();
    model::TPosOrder order;
    // Five pieces of item 1 at 10. This line triggers the present and is also the condition row of
    // the dialog.
    model::TPosOrderDetail &trigger = Sold(order, 1, 10, 5);
    Total(order);

    auto offered = calc::testing::Copy(*p.PeekPolicyPresentDetailArray());
    TFrmTouchPolicyPresent dialog(
        std::make_unique<calc::TPresentChoiceModel>(order, *offered, false, trigger, 0, prompt), context);
    dialog.show();
    QTableWidget &condition = *dialog.ConditionGrid();
    QTableWidget &grid = *dialog.Grid();
    EXPECT_EQ(condition.objectName().toStdString(), "asgDetail");
    EXPECT_EQ(grid.columnCount(), 8);
    EXPECT_EQ(Text(condition, 0, 1), "商品I1");
    EXPECT_EQ(Text(condition, 0, 2), "个");
    EXPECT_EQ(Text(condition, 0, 4), "5.000");
    EXPECT_EQ(Text(grid, 0, 1), "买一送一");
    EXPECT_EQ(Text(grid, 0, 5), "无限制");
    // 5 pieces at 2 for each present make 2.5, cut to 2 whole presents.
    EXPECT_EQ(Text(grid, 0, 7), "2.000");
    EXPECT_TRUE(dialog.FocusKeeper()->isActive());

    prompt.Expect(PromptKind::InputNumber).Answer(7.0);
    ClickCell(condition, 0, 4);
    EXPECT_EQ(Text(condition, 0, 4), "7.000") << "the condition quantity is editable";
    // The present count follows the edited quantity: 7 / 2 = 3.5, cut to 3.
    EXPECT_EQ(Text(grid, 0, 7), "3.000");

    ClickCell(grid, 0, 2);
    EXPECT_TRUE(Checked(grid, 0));
    dialog.Input()->setText("6900000000033");
    QTest::keyClick(dialog.Input(), Qt::Key_Return);
    EXPECT_TRUE(Checked(grid, 1)) << "the scanned present item's row";
    prompt.Expect(PromptKind::InputNumber).Answer(1.0);
    // Column 7 can be lowered by hand; the scanned row goes from 3 to 1 present.
    ClickCell(grid, 1, 7);
    EXPECT_EQ(Text(grid, 1, 7), "1.000");
    QTest::keyClick(dialog.Input(), Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.Model().Chosen().Count(), 2);
    EXPECT_DOUBLE_EQ(trigger.OrderDetailAmount, 7) << "the trigger takes the edited condition quantity";

    // The same order is used again, and its line now holds the 7 pieces written back by the first
    // dialog.
    auto buyNPresents = calc::testing::Copy(*buyN.PeekPolicyPresentDetailArray());
    TFrmTouchSelectNewPresent newPresent(std::make_unique<calc::TBuyNPresentChoiceModel>(order, *buyNPresents, prompt),
                                         context);
    newPresent.show();
    QTableWidget &buyNGrid = *newPresent.Grid();
    EXPECT_EQ(buyNGrid.columnCount(), 6);
    EXPECT_EQ(Text(buyNGrid, 0, 5), "1.000");
    ClickCell(buyNGrid, 0, 1);
    EXPECT_TRUE(Checked(buyNGrid, 0));
    QTest::keyClick(newPresent.Input(), Qt::Key_F12);
    EXPECT_FALSE(newPresent.isVisible()) << "F12 closes the dialog";
    EXPECT_EQ(newPresent.result(), QDialog::Rejected);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PromotionDialogsViewTest, TheChoosersOpenTheDialogsAndHandBackCopies)
{
    model::TPolicyPromotionMoney &r = TwoItems("M1");
    TSaleDialogDefaults dialogs(prompt);
    TQtPromotionChoosers choosers(prompt, &dialogs, nullptr, context);
    std::vector<std::string> opened;
    bool confirm = true;
    // Takes the place of the modal loop: it works the dialog directly and returns its result, so
    // nothing waits for a user. Each name is noted before the dialog is worked, so cancelled
    // dialogs are listed too.
    choosers.SetRunner([&](QDialog &dialog) {
        opened.push_back(dialog.objectName().toStdString());
        if (auto *reward = dynamic_cast<TRewardChoiceView *>(&dialog)) {
            reward->ClickCell(0, 0);
            // confirm is captured by reference, so setting it to false later turns the next reward
            // dialog into a cancel with the same runner.
            confirm ? reward->PressOk() : reward->reject();
        } else if (auto *present = dynamic_cast<TFrmTouchPolicyPresent *>(&dialog)) {
            present->ClickCell(0, 0);
            present->PressOk();
        }
        return dialog.result();
    });
    model::TPosOrder order;
    model::TPolicyPromotionMoneyDetailArray chosen;
    ASSERT_TRUE(choosers.SelectMoneyRewardItems(order, r, 100, chosen));
    ASSERT_EQ(chosen.Count(), 1);
    EXPECT_EQ(chosen[0]->ItemNum, 2);
    // The full limit of 2 set by TwoItems, since ticking a row without entering a quantity takes
    // all of it.
    EXPECT_DOUBLE_EQ(chosen[0]->PromotionConfirmAmount, 2);
    confirm = false;
    model::TPolicyPromotionMoneyDetailArray none;
    EXPECT_FALSE(choosers.SelectMoneyRewardItems(order, r, 100, none));
    // The row was ticked before the reject, yet the caller's array stays empty.
    EXPECT_EQ(none.Count(), 0);

    model::TPolicyPresent &p = Present("P1", calc::presenttype::kBuyOneGetOne);
    PresentItem(p, 2).PolicyPresentDetailBuyAmount = 1;
    PutAll();
    model::TPosOrderDetail &trigger = Sold(order, 1, 10, 1);
    Total(order);
    model::TPolicyPresentDetailArray given;
    // The array passed in is a temporary that is gone after this statement, so the values read
    // from given below must be the chooser's own copies.
    ASSERT_TRUE(choosers.SelectPolicyPresents(order, *calc::testing::Copy(*p.PeekPolicyPresentDetailArray()), false,
                                              trigger, 0, given));
    ASSERT_EQ(given.Count(), 1);
    // One piece bought at 1 for each present gives 1 present.
    EXPECT_DOUBLE_EQ(given[0]->PolicyPresentDetailSendAmount, 1);
    EXPECT_EQ(opened, (std::vector<std::string>{"FrmTouchSelectPromtionItem", "FrmTouchSelectPromtionItem",
                                                "FrmTouchPolicyPresent"}));

    // A matrix reward item asks the sale screen's matrix picker (not built yet: a cancel).
    prompt.ExpectMessage(std::string("SelectItemMatrix") + kNotBuiltText);
    int matrix = 0;
    // The picker that is not built yet shows its message and counts as a cancel, so the result is
    // false and no matrix is chosen.
    EXPECT_FALSE(choosers.SelectItemMatrix(*params::FindPosItemByNum(2), matrix));
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace sale::testing
