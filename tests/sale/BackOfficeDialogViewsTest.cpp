// The requisition's two dialogs and the assemble/split order on the real widgets, offscreen:
// what the boxes show and allow, OK and cancel through the keys, the photo slots and their
// delete buttons; the item field and the masked price of the assemble/split order, its typed
// lot, production date and memo, and its lines typed one after the other.
#include "TillFixture.h"
#include "UiTestApp.h"
#include "sale/views/AssembleSplitView.h"
#include "sale/views/InnerOrderViews.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

namespace params::testing {
namespace {

using testsupport::PromptKind;

void Press(QWidget &widget, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

//! The branch's one storehouse, 仓1.
std::unique_ptr<model::TStorehouseArray> OneStorehouse()
{
    auto list = std::make_unique<model::TStorehouseArray>();
    model::TStorehouse *house = list->Add();
    house->StorehouseNum = 1;
    house->StorehouseName = "仓1";
    return list;
}

class BackOfficeDialogViewsTest : public TillTest
{
protected:
    BackOfficeDialogViewsTest() { uitest::EnsureApp(); }

    //! M100 of that type and cost method (kit: C101 × 2 at cost 3, C102 × 0.5 at cost 4) in the
    //! till's cache and the storehouse 仓1; the item chooser takes the first item offered.
    sale::TAssembleSplitEnv AssembleBench(int type, const char *costMode)
    {
        model::TPosItemArray items;
        model::TPosItem *made = AddItem(items, 100, "M100", type);
        made->StoreItemPinyin = "ZHZ";
        made->ItemCostMode = costMode;
        for (const auto &[num, amount] : {std::pair{101, 2.0}, std::pair{102, 0.5}}) {
            model::TPosItemKit *kit = made->GetPOSItemKitList()->Add();
            kit->ItemNum = 100;
            kit->KitItemNum = num;
            kit->PosItemKitAmount = amount;
            AddItem(items, num, "C" + std::to_string(num))->ItemCostPrice = num - 98;
        }
        PutItems(items);
        auto houses = std::make_unique<model::TStorehouseArray>();
        houses->Add()->StorehouseNum = 1;
        PutList(cachekey::Storehouses, std::move(houses));
        sale::TAssembleSplitEnv env;
        env.BookCode = "4020";
        env.BranchNum = 5;
        env.Prompt = &prompt;
        env.HasPrivilege = [](const std::string &module, const std::string &) { return module == "组合拆分"; };
        env.Storehouses = OneStorehouse;
        env.SelectItem = [](const std::vector<const model::TPosItem *> &candidates) {
            return candidates.empty() ? nullptr : candidates.front();
        };
        return env;
    }
    //! The item chosen by a click on its field and the search "zhz"; then the question asked.
    void ChooseItem(sale::TAssembleSplitDialog &dialog, const char *question = nullptr, bool answer = false)
    {
        prompt.Expect(PromptKind::InputText, "请输入商品名称、速记码、代码进行“模糊查找”：").Answer("zhz");
        if (question)
            prompt.ExpectConfirm(question).Answer(answer);
        QTest::mouseClick(dialog.ItemEdit(), Qt::LeftButton);
    }
    //! Characters typed one by one, as an input method hands them over.
    static void TypeText(QWidget &widget, const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&widget, &press);
        }
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    //! The editor open in the grid (the typed cell's), null when none is.
    template <class Editor>
    static Editor *OpenEditor(QTableWidget &grid)
    {
        for (Editor *editor : grid.viewport()->findChildren<Editor *>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    static void Tap(QTableWidget &grid, int row, int column)
    {
        grid.scrollToItem(grid.item(row, column));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(row, column)).center());
    }

    testsupport::TempDir dir;
};

TEST_F(BackOfficeDialogViewsTest, TheInfoDialogShowsTheLockedBoxesAndTakesTheChoiceOnF2)
{
    sale::TInnerBranchEnv env;
    env.BookCode = "4020";
    env.BranchNum = 5;
    env.StorehouseNum = 1;
    env.Prompt = &prompt;
    env.Reasons = [] {
        auto reasons = std::make_shared<model::TPosReasonArray>();
        model::TPosReason *reason = reasons->Add();
        reason->ReasonName = "破损";
        reason->ReasonCode = "R1";
        reason->Enable = true;
        return std::shared_ptr<const model::TPosReasonArray>(reasons);
    };
    env.Storehouses = OneStorehouse;
    env.SupplyBranches = [] { return std::vector<sale::TSupplyBranch>{{8, "配送中心", true}}; };
    sale::TInnerBranchModel model(env, {});
    sale::TInnerBranchDialog dialog(model);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("调整信息"));
    EXPECT_FALSE(dialog.BranchBox()->isEnabled());
    EXPECT_EQ(dialog.BranchBox()->currentText(), QStringLiteral("配送中心"));
    EXPECT_FALSE(dialog.StorehouseBox()->isEnabled());
    EXPECT_EQ(dialog.StorehouseBox()->currentText(), QStringLiteral("仓1"));
    EXPECT_EQ(dialog.ReasonBox()->currentIndex(), -1);
    prompt.ExpectMessage("请选择退货原因！");
    Press(dialog, Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.ReasonBox()->setCurrentIndex(0);
    dialog.MemoEdit()->setText(QStringLiteral("  备注 "));
    Press(dialog, Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(model.Result().BranchNum, 8);
    EXPECT_EQ(model.Result().Memo, "备注");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(BackOfficeDialogViewsTest, ThePhotoDialogShowsADeleteButtonOnUsedSlotsOnly)
{
    const std::filesystem::path folder = dir / "InnerOrder";
    std::filesystem::create_directories(folder);
    for (const char *name : {"1.jpg", "2.jpg", "3.jpg"})
        std::ofstream(folder / name) << "x";
    sale::TInnerImageEnv env;
    env.Folder = folder;
    env.Prompt = &prompt;
    sale::TInnerImageModel model(env);
    sale::TInnerImageDialog dialog(model);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("修改照片"));
    EXPECT_FALSE(dialog.DeleteButton(2)->isHidden());
    EXPECT_TRUE(dialog.DeleteButton(3)->isHidden());
    QTest::mouseClick(dialog.DeleteButton(1), Qt::LeftButton);
    EXPECT_FALSE(dialog.DeleteButton(1)->isHidden());
    EXPECT_TRUE(dialog.DeleteButton(2)->isHidden()) << "the third photo moved into the second slot";
    prompt.ExpectConfirm("退出修改照片信息吗?").Answer(false);
    Press(dialog, Qt::Key_F12);
    Press(dialog, Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(std::filesystem::exists(folder / "2.jpg")) << "the photo removed is deleted on confirm";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(BackOfficeDialogViewsTest, TheAssembleSplitDialogMasksThePriceAndChoosesTheItemByAClick)
{
    model::TAssembleSplit record;
    sale::TAssembleSplitModel model(AssembleBench(6, "加权平均法"), record);
    sale::TAssembleSplitDialog dialog(model);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("组合拆分"));
    EXPECT_EQ(dialog.Grid()->columnCount(), 13);
    EXPECT_EQ(dialog.ModeBox()->currentText(), QStringLiteral("组合"));
    ChooseItem(dialog);
    EXPECT_EQ(dialog.ItemEdit()->text(), QStringLiteral("商品M100"));
    ASSERT_EQ(dialog.Grid()->rowCount(), 2);
    EXPECT_EQ(dialog.Grid()->item(0, 1)->text(), QStringLiteral("C101"));
    EXPECT_EQ(dialog.Grid()->item(0, 8)->text(), QStringLiteral("****"));
    EXPECT_TRUE(dialog.PriceEdit()->text().startsWith(QStringLiteral("*")));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(BackOfficeDialogViewsTest, AnItemStockedByLotTakesItsTypedLotProductionDateAndMemoToTheOrder)
{
    model::TAssembleSplit record;
    sale::TAssembleSplitModel model(AssembleBench(6, "手工指定"), record);
    sale::TAssembleSplitDialog dialog(model);
    dialog.show();
    // "No": the cashier keys the lot and its production date by hand
    ChooseItem(dialog, "商品项目[商品M100]为手工指定批次项目，选是将选择原有批号，选否请手工输入批号和生产日期！");
    EXPECT_EQ(dialog.focusWidget(), dialog.LotEdit());
    EXPECT_FALSE(dialog.LotEdit()->isReadOnly());
    QTest::keyClicks(dialog.LotEdit(), "L2024");
    dialog.ProduceEdit()->setDate(QDate(2024, 2, 20));
    // the memo holds 100 bytes: 60 Chinese characters are cut to 50 as they are typed
    TypeText(*dialog.MemoEdit(), QString(60, QChar(0x5907)));
    EXPECT_EQ(dialog.MemoEdit()->text(), QString(50, QChar(0x5907)));
    auto *memoButton = dialog.findChild<QToolButton *>(QStringLiteral("btnString"));
    ASSERT_NE(memoButton, nullptr);
    prompt.Expect(PromptKind::InputText, "请输入备注说明：").Answer("整箱组合");
    memoButton->click();
    EXPECT_EQ(dialog.MemoEdit()->text(), QStringLiteral("整箱组合"));
    dialog.QuantityEdit()->selectAll();
    QTest::keyClicks(dialog.QuantityEdit(), "1");
    QTest::keyClick(dialog.QuantityEdit(), Qt::Key_Return);

    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(record.AssembleSplitLotNumber, "L2024");
    EXPECT_EQ(record.AssembleSplitProducingDate.Value(), core::EncodeDate(2024, 2, 20).Value());
    EXPECT_EQ(record.AssembleSplitMemo, "整箱组合");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(BackOfficeDialogViewsTest, TheLinesTakeTypedQuantitiesLineAfterLineAndTheirTypedLotsAndDates)
{
    model::TAssembleSplit record;
    sale::TAssembleSplitModel model(AssembleBench(6, "加权平均法"), record);
    sale::TAssembleSplitDialog dialog(model);
    dialog.resize(1300, 600);
    dialog.show();
    ChooseItem(dialog);
    QTableWidget &grid = *dialog.Grid();
    ASSERT_EQ(grid.rowCount(), 2);

    // a tap opens the quantity for typing; Enter takes it and opens the next line's
    Tap(grid, 0, 4);
    QLineEdit *typing = OpenEditor<QLineEdit>(grid);
    ASSERT_NE(typing, nullptr);
    typing->selectAll();
    QTest::keyClicks(typing, "3");
    QTest::keyClick(typing, Qt::Key_Return);
    Settle();
    EXPECT_EQ(grid.item(0, 4)->text(), QStringLiteral("3.000"));
    EXPECT_EQ(grid.currentRow(), 1);
    typing = OpenEditor<QLineEdit>(grid);
    ASSERT_NE(typing, nullptr) << "the next line's quantity is open";
    EXPECT_EQ(typing->text(), QStringLiteral("0.500"));
    // no number: refused, the line keeps its quantity
    typing->selectAll();
    QTest::keyClicks(typing, "x");
    prompt.ExpectMessage("数量输入不合法！");
    QTest::keyClick(typing, Qt::Key_Return);
    Settle();
    EXPECT_EQ(grid.item(1, 4)->text(), QStringLiteral("0.500"));
    EXPECT_EQ(dialog.QuantityEdit()->text(), QStringLiteral("3.500")) << "the header sums the lines";

    // the lot and the production date of a line are typed in their cells
    Tap(grid, 1, 11);
    QLineEdit *lot = OpenEditor<QLineEdit>(grid);
    ASSERT_NE(lot, nullptr);
    QTest::keyClicks(lot, "B7");
    QTest::keyClick(lot, Qt::Key_Return);
    Settle();
    EXPECT_EQ(grid.item(1, 11)->text(), QStringLiteral("B7"));
    // an empty date opened and left writes nothing; a date chosen is taken
    Tap(grid, 0, 12);
    ASSERT_NE(OpenEditor<QDateEdit>(grid), nullptr);
    Tap(grid, 1, 12);
    Settle();
    EXPECT_EQ(grid.item(0, 12)->text(), QString());
    QDateEdit *date = OpenEditor<QDateEdit>(grid);
    ASSERT_NE(date, nullptr);
    date->setDate(QDate(2024, 1, 5));
    QTest::keyClick(date, Qt::Key_Return);
    Settle();
    EXPECT_EQ(grid.item(1, 12)->text(), QStringLiteral("2024-01-05"));

    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const model::TAssembleSplitDetailArray &lines = *record.GetAssembleSplitDetailList();
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_DOUBLE_EQ(lines[0]->AssembleSplitDetailItemAmount, 3);
    EXPECT_DOUBLE_EQ(lines[0]->AssembleSplitDetailItemSubtotal, 9) << "the amount follows the typed quantity";
    EXPECT_EQ(lines[1]->AssembleSplitDetailLotNumber, "B7");
    EXPECT_EQ(lines[1]->AssembleSplitDetailProducingDate.Value(), core::EncodeDate(2024, 1, 5).Value());
    EXPECT_EQ(lines[0]->AssembleSplitDetailProducingDate.Value(), 0) << "an empty date cell stays empty";
    EXPECT_TRUE(prompt.AllAnswered());
}

// The production dates are tapped and typed: a tap leaves the cursor inside a full part of the
// date, where the box refused every digit; the part tapped takes the digits typed after the
// tap, and they go on to the month and the day (the header's date and a line's).
TEST_F(BackOfficeDialogViewsTest, ATappedProductionDateTakesTheDigitsTypedAfterTheTap)
{
    model::TAssembleSplit record;
    sale::TAssembleSplitModel model(AssembleBench(6, "手工指定"), record);
    sale::TAssembleSplitDialog dialog(model);
    dialog.show();
    ChooseItem(dialog, "商品项目[商品M100]为手工指定批次项目，选是将选择原有批号，选否请手工输入批号和生产日期！");
    QTest::keyClicks(dialog.LotEdit(), "L2026");
    const auto tapTheYear = [](QDateEdit &date) {
        auto *digits = date.findChild<QLineEdit *>();
        EXPECT_NE(digits, nullptr);
        if (!digits)
            return;
        digits->setFocus();
        // between the year's second and third digit
        QTest::mouseClick(digits, Qt::LeftButton, {},
                          QPoint(digits->contentsRect().left() + 3
                                     + digits->fontMetrics().horizontalAdvance(QStringLiteral("20")),
                                 digits->height() / 2));
    };
    tapTheYear(*dialog.ProduceEdit());
    QTest::keyClicks(dialog.ProduceEdit(), "20261228");
    EXPECT_EQ(dialog.ProduceEdit()->date(), QDate(2026, 12, 28));

    QTableWidget &grid = *dialog.Grid();
    Tap(grid, 0, 12);
    QDateEdit *line = OpenEditor<QDateEdit>(grid);
    ASSERT_NE(line, nullptr);
    tapTheYear(*line);
    QTest::keyClicks(line, "20261130");
    QTest::keyClick(line, Qt::Key_Return);
    Settle();
    EXPECT_EQ(grid.item(0, 12)->text(), QStringLiteral("2026-11-30"));

    dialog.QuantityEdit()->selectAll();
    QTest::keyClicks(dialog.QuantityEdit(), "1");
    QTest::keyClick(dialog.QuantityEdit(), Qt::Key_Return);
    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(record.AssembleSplitLotNumber, "L2026");
    EXPECT_EQ(record.AssembleSplitProducingDate.Value(), core::EncodeDate(2026, 12, 28).Value());
    ASSERT_GT(record.GetAssembleSplitDetailList()->Count(), 0);
    EXPECT_EQ((*record.GetAssembleSplitDetailList())[0]->AssembleSplitDetailProducingDate.Value(),
              core::EncodeDate(2026, 11, 30).Value());
    EXPECT_TRUE(prompt.AllAnswered());
}

// The order opens with its thirteen columns in sight, on a screen narrower than the small till's
// too: the lot and the production date the cashier types need no sideways scroll to be reached,
// and the date is not cut.
TEST_F(BackOfficeDialogViewsTest, TheLinesThirteenColumnsAreInSightWhenTheOrderOpens)
{
    model::TAssembleSplit record;
    sale::TAssembleSplitModel model(AssembleBench(6, "加权平均法"), record);
    sale::TAssembleSplitDialog dialog(model);
    dialog.show();
    ChooseItem(dialog);
    Settle();
    QTableWidget &grid = *dialog.Grid();
    ASSERT_LE(dialog.width(), dialog.screen()->size().width());
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0) << "the grid scrolls sideways";
    const QRect room = grid.viewport()->rect();
    for (int column = 1; column < grid.columnCount(); ++column)
        EXPECT_TRUE(room.contains(grid.visualItemRect(grid.item(0, column)))) << "column " << column;
    // the width the order takes on the small till's screen: a whole date, a lot of ten characters
    dialog.resize(1000, 600);
    Settle();
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0) << "the grid scrolls sideways";
    EXPECT_GE(grid.columnWidth(12), grid.fontMetrics().horizontalAdvance(QStringLiteral("2026-11-30")) + 8);
    EXPECT_GE(grid.columnWidth(11), grid.fontMetrics().horizontalAdvance(QStringLiteral("JG20261228")) + 8);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(BackOfficeDialogViewsTest, EnterInTheAssistQuantitySpreadsTheHeaderQuantityOfASplit)
{
    model::TAssembleSplit record;
    sale::TAssembleSplitModel model(AssembleBench(7, "加权平均法"), record);
    model.Mode = "拆分";
    sale::TAssembleSplitDialog dialog(model);
    ChooseItem(dialog);
    dialog.QuantityEdit()->setText(QStringLiteral("2"));
    QTest::keyClick(dialog.AssistEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.Grid()->item(0, 4)->text(), QStringLiteral("4.000"));
    EXPECT_EQ(dialog.Grid()->item(1, 4)->text(), QStringLiteral("1.000"));
    EXPECT_EQ(dialog.QuantityEdit()->text(), QStringLiteral("2.000"));
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace params::testing
