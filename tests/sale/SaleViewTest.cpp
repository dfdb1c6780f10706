// The sale screen offscreen: the line grid keeps at least two rows, a style with eight main
// entries binds buttons 1 to 8, a picture of five lines with one struck through; the tile and
// button pictures by name; the keypad beside the input box and the numeric pad at the
// keyboards' size for the screen.
#include "UiTestApp.h"
#include "SaleFixture.h"
#include "ShortcutViewFixture.h"
#include "SaleScreenShown.h"

#include "config/TenantLists.h"
#include "params/layout/TouchLayout.h"
#include "sale/SaleActions.h"
#include "sale/views/SaleFrameView.h"
#include "sale/views/TileGridView.h"
#include "ui/ItemPictures.h"
#include "ui/TouchKeyboard.h"
#include "support/DeviceSettings.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTimer>
#include <QDialog>
#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace sale::testing {
namespace {

class SaleViewTest : public SaleTest
{
protected:
    //! One item sold by the barcode 6900000000175, each scan a line of its own.
    void SellOneItemByBarcode()
    {
        PutStyle(std::make_unique<model::TTouchFormStyle>());
        FreeItem(1, 2.5).ItemBarcode = "6900000000175";
        PutCatalogue();
        Sale().PosSameItemMerge = false;
    }
};

//! Counts the model's notifications of the view; each still paints the screen.
void CountPaints(TSaleScreenModel &model, int &paints)
{
    model.Changed = [&paints, paint = model.Changed] {
        ++paints;
        paint();
    };
}


TEST_F(SaleViewTest, GridRowsButtonsAndAPictureOfFiveLines)
{
    uitest::EnsureApp();
    auto style = std::make_unique<model::TTouchFormStyle>();
    model::TActionSequenceArray *main = style->GetActionSequenceList();
    for (const char *name : {"结算", "挂单", "商品查询", "消费券", "销售员", "选择客户", "会员卡", "交易查询"})
        main->Add()->ActionName = name;
    PutStyle(std::move(style));
    TSaleActionRunner actions(prompt);
    Model();
    model::TPosMachine machine;
    machine.StorehouseNum = 1;
    Model().SetPosMachine(machine);
    SaleFrameView view(Model(), actions);
    view.resize(1024, 768);
    Model().EnterFrame();
    Model().CanSell = true;
    view.show();
    EXPECT_EQ(view.OrderGrid()->rowCount(), 2) << "the empty grid keeps two rows";
    const char *expected[] = {"结算", "挂单", "商品查询", "消费券", "销售员", "选择客户", "会员卡", "交易查询"};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(view.MainButton(k)->text().toStdString(), expected[k]) << k;
    EXPECT_EQ(view.MainButton(8)->property("action").toString().toStdString(), "actUnPayment");

    FreeItem(1, 10);
    FreeItem(2, 3.5);
    for (int i = 0; i < 5; ++i)
        Enter(i % 2 == 0 ? 1 : 2, i + 1);
    ASSERT_EQ(Lines().Count(), 5);
    LineAt(2).SetOrderDetailState(model::CopyState(model::PosOrderDetailStateCancel()));
    Model().RefreshOrderView(&Model().CurrentOrder());
    EXPECT_EQ(view.OrderGrid()->rowCount(), 5);
    EXPECT_TRUE(view.OrderGrid()->item(2, 1)->font().strikeOut());
    EXPECT_FALSE(view.OrderGrid()->item(1, 1)->font().strikeOut());
    EXPECT_EQ(view.OrderGrid()->item(4, 2)->text().toStdString(), "5.000");
    EXPECT_EQ(view.OrderGrid()->item(4, 2)->textAlignment() & Qt::AlignRight, Qt::AlignRight);
    const std::filesystem::path picture = std::filesystem::temp_directory_path() / "sale_screen_five_lines.png";
    EXPECT_TRUE(view.grab().save(QString::fromStdString(picture.string())));
}

// The screen entered before it is shown, or shown again after the cashier left it with the focus
// elsewhere, gives the keys to its input box: a scan types there, and the first scan does not move
// the focus from the line grid first.
TEST_F(SaleViewTest, TheShownScreenGivesTheKeysToItsInputBox)
{
    uitest::EnsureApp();
    TSaleActionRunner actions(prompt);
    SaleFrameView view(Model(), actions);
    ShowScreenToSell(Model(), view);
    QApplication::processEvents();
    EXPECT_EQ(view.focusWidget(), view.InputBox());
    view.OrderGrid()->setFocus();
    view.hide();
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.focusWidget(), view.InputBox());
}

// A tap anywhere on the screen, on a line of the grid as a cashier does before 删除 or 更改数量,
// below the lines where a closed dialog's 确定 stood, or on the EAN-13 box, leaves the
// keys with the input box: the scan after it is sold.
TEST_F(SaleViewTest, AfterATapOnTheScreenTheNextScanIsSold)
{
    uitest::EnsureApp();
    SellOneItemByBarcode();
    TSaleActionRunner actions(prompt);
    SaleFrameView view(Model(), actions);
    ShowScreenToSell(Model(), view);
    QApplication::processEvents();
    const auto scan = [&view] {
        QWidget *keys = view.focusWidget();
        ASSERT_NE(keys, nullptr);
        QTest::keyClicks(keys, QStringLiteral("6900000000175"));
        QTest::keyClick(keys, Qt::Key_Return);
    };
    scan();
    ASSERT_EQ(Lines().Count(), 1);
    QTableWidget &grid = *view.OrderGrid();
    struct Tap
    {
        const char *where;
        std::function<void()> tap;
    };
    const Tap taps[] = {
        {"the first line of the grid",
         [&] { QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(0, 1)).center()); }},
        {"the grid below its lines",
         [&] { QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(grid.viewport()->width() / 2, grid.viewport()->height() - 5)); }},
        {"the EAN-13 box", [&] { QTest::mouseClick(view.Ean13Filter(), Qt::LeftButton); }},
    };
    for (const Tap &tap : taps) {
        const int before = Lines().Count();
        tap.tap();
        QApplication::processEvents();
        EXPECT_EQ(view.focusWidget(), view.InputBox()) << tap.where;
        scan();
        EXPECT_EQ(Lines().Count(), before + 1) << "the scan after a tap on " << tap.where << " was lost";
    }
}

TEST_F(SaleViewTest, AScanPaintsTheScreenOnceAndRewritesOnlyTheRowItAdded)
{
    uitest::EnsureApp();
    for (int n = 1; n <= 3; ++n)
        FreeItem(n, 2.5 * n).ItemBarcode = "690000" + std::to_string(n);
    PutCatalogue();
    Sale().PosSameItemMerge = false;
    TSaleActionRunner actions(prompt);
    SaleFrameView view(Model(), actions);
    view.resize(1024, 768);
    Model().EnterFrame();
    Model().CanSell = true;
    view.show();
    for (int i = 0; i < 20; ++i)
        Enter(1 + i % 3);
    QTableWidget &grid = *view.OrderGrid();
    ASSERT_EQ(grid.rowCount(), 20);
    std::vector<QTableWidgetItem *> names;
    for (int r = 0; r < 20; ++r)
        names.push_back(grid.item(r, 1));
    const std::vector<int> widths = {grid.columnWidth(0), grid.columnWidth(2), grid.columnWidth(5)};

    int paints = 0;
    CountPaints(Model(), paints);
    std::set<int> touched;
    QObject::connect(grid.model(), &QAbstractItemModel::dataChanged, &grid,
                     [&touched](const QModelIndex &from, const QModelIndex &to) {
                         for (int r = from.row(); r <= to.row(); ++r)
                             touched.insert(r);
                     });
    view.InputBox()->setText(QStringLiteral("6900002"));
    QTest::keyClick(view.InputBox(), Qt::Key_Return);
    ASSERT_EQ(Lines().Count(), 21);
    EXPECT_EQ(paints, 1) << "one scan, one painting of the screen";
    EXPECT_EQ(touched, std::set<int>{20}) << "only the new line's row is written";
    ASSERT_EQ(grid.rowCount(), 21);
    EXPECT_EQ(grid.item(20, 1)->text().toStdString(), Cached(2).ItemName);
    for (int r = 0; r < 20; ++r)
        EXPECT_EQ(grid.item(r, 1), names[static_cast<std::size_t>(r)]) << "row " << r << " kept its cells";
    EXPECT_EQ((std::vector<int>{grid.columnWidth(0), grid.columnWidth(2), grid.columnWidth(5)}), widths);

    // Cells written in place take back what a change gave them: the strike of a cancelled
    // line, the rows of lines taken off.
    LineAt(3).SetOrderDetailState(model::CopyState(model::PosOrderDetailStateCancel()));
    Model().RefreshOrderView(&Model().CurrentOrder());
    EXPECT_TRUE(grid.item(3, 1)->font().strikeOut());
    LineAt(3).SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    Model().RefreshOrderView(&Model().CurrentOrder());
    EXPECT_FALSE(grid.item(3, 1)->font().strikeOut());
    auto one = std::make_unique<model::TPosOrderDetailArray>();
    one->Add(Lines().ReleaseItem(5));
    Model().CurrentOrder().SetPosOrderDetailArray(std::move(one));
    Model().RefreshOrderView(&Model().CurrentOrder());
    ASSERT_EQ(grid.rowCount(), 2) << "the grid keeps two rows";
    EXPECT_EQ(grid.item(0, 1)->text().toStdString(), Cached(3).ItemName);
    EXPECT_EQ(grid.item(1, 1), nullptr) << "the row without a line is empty";

    // A figure wider than the design's columns widens its column and is shown whole.
    FreeItem(4, 123456.78);
    Enter(4, 10);
    ASSERT_EQ(grid.item(1, 5)->text().toStdString(), "1,234,567.80");
    const QFontMetrics metrics(grid.font());
    EXPECT_GE(grid.columnWidth(5), metrics.horizontalAdvance(grid.item(1, 5)->text()) + 4);
}

// The quantity of a line sold by the piece is blue, of a return line red, whichever it was
// before: the cell written in place takes its new colour.
TEST_F(SaleViewTest, QuantitiesAreBlueAndThoseOfReturnLinesRed)
{
    uitest::EnsureApp();
    FreeItem(1, 10);
    Sale().PosSameItemMerge = false;
    TSaleActionRunner actions(prompt);
    SaleFrameView view(Model(), actions);
    ShowScreenToSell(Model(), view);
    Enter(1, 2);
    Enter(1, 3);
    QTableWidget &grid = *view.OrderGrid();
    ASSERT_EQ(grid.rowCount(), 2);
    const QColor blue(0, 0, 0xFF);
    const QColor red(0xFF, 0, 0);
    EXPECT_EQ(grid.item(0, 2)->foreground().color(), blue);
    EXPECT_EQ(grid.item(1, 2)->foreground().color(), blue);
    LineAt(1).SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
    Model().RefreshOrderView(&Model().CurrentOrder());
    EXPECT_EQ(grid.item(0, 2)->foreground().color(), blue);
    EXPECT_EQ(grid.item(1, 2)->foreground().color(), red);
    LineAt(1).SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    Model().RefreshOrderView(&Model().CurrentOrder());
    EXPECT_EQ(grid.item(1, 2)->foreground().color(), blue);
}

// The line grid paints a cell again from the picture it kept of it: the pixels are those the
// standard delegate paints, for plain, blue, red, struck-through, selected and cut-short cells,
// on an enabled and a disabled grid; over the return mode's words the cells paint directly.
TEST_F(SaleViewTest, TheGridsKeptCellPicturesShowWhatItsOwnPaintingShows)
{
    uitest::EnsureApp();
    FreeItem(1, 10);
    FreeItem(2, 3.5).ItemName = "特别长的商品名称一直写到超出这一列的宽度为止还要再长一些再长一些";
    PutCatalogue();
    Sale().PosSameItemMerge = false;
    TSaleActionRunner actions(prompt);
    SaleFrameView view(Model(), actions);
    ShowScreenToSell(Model(), view);
    for (int i = 0; i < 6; ++i)
        Enter(i % 2 == 0 ? 1 : 2, i + 1);
    LineAt(2).SetOrderDetailState(model::CopyState(model::PosOrderDetailStateCancel()));
    LineAt(3).SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
    Model().RefreshOrderView(&Model().CurrentOrder());
    QTableWidget &grid = *view.OrderGrid();
    ASSERT_EQ(grid.rowCount(), 6);
    const auto painted = [&grid] {
        QImage image(grid.viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        grid.viewport()->render(&image);
        return image;
    };
    const auto directly = [&] {
        QAbstractItemDelegate *kept = grid.itemDelegate();
        QStyledItemDelegate plain;
        grid.setItemDelegate(&plain);
        const QImage image = painted();
        grid.setItemDelegate(kept);
        return image;
    };
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        grid.setEnabled(enabled);
        const int before = view.KeptCellPaints();
        const QImage first = painted();
        const QImage again = painted();
        EXPECT_GE(view.KeptCellPaints() - before, 2 * 5 * 6) << "all but the selected row's cells, twice";
        const QImage own = directly();
        EXPECT_TRUE(first == own);
        EXPECT_TRUE(again == own);
    }
    grid.setEnabled(true);
    Model().SetReturnMode(true);
    ASSERT_EQ(Model().GridPictureWords(), "退货模式");
    const int before = view.KeptCellPaints();
    const QImage over = painted();
    EXPECT_EQ(view.KeptCellPaints(), before) << "cells over the words paint directly";
    EXPECT_TRUE(over == directly());

    // The order's end drops its cells' pictures: the next order's lines are others.
    Model().SetReturnMode(false);
    painted();
    ASSERT_GT(view.KeptCellPictures(), 0);
    Model().ReleaseCurrentOrder();
    ASSERT_EQ(grid.item(0, 0), nullptr) << "the order left the screen";
    EXPECT_EQ(view.KeptCellPictures(), 0);
}

//! How many pixels of the grid show the colour the mode's words are written in.
int WordPixels(QTableWidget &grid)
{
    const QImage image = grid.viewport()->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == QColor(0xC0, 0x20, 0x20) ? 1 : 0;
    return count;
}

// The stock-check, return and loss-report modes say so in words in the grid picture's place,
// and the words go with the mode.
TEST_F(SaleViewTest, TheModeOfTheLineGridIsWrittenInThePicturesPlace)
{
    uitest::EnsureApp();
    TSaleActionRunner actions(prompt);
    SaleFrameView view(Model(), actions);
    view.resize(1366, 768);
    Model().EnterFrame();
    view.show();
    QTableWidget &grid = *view.OrderGrid();
    EXPECT_EQ(Model().GridPictureWords(), "");
    EXPECT_EQ(WordPixels(grid), 0);

    auto order = std::make_unique<model::TCheckOrder>();
    order->CheckOrderFid = "PD-7";
    Model().StartStockTake(*order, "批量逐个盘点");
    EXPECT_EQ(Model().GridPictureWords(), "盘点模式[批量逐个盘点]");
    EXPECT_GT(WordPixels(grid), 50) << "the words are painted";
    Model().SetStockTakeMode(false);
    Model().StockCheckMode = false;
    EXPECT_EQ(WordPixels(grid), 0);

    Model().SetReturnMode(true);
    EXPECT_EQ(Model().GridPictureWords(), "退货模式");
    EXPECT_GT(WordPixels(grid), 50);
    Model().SetReturnMode(false);
    EXPECT_EQ(WordPixels(grid), 0);

    state.LossReport = true;
    Model().EnterFrame();
    EXPECT_EQ(Model().GridPictureWords(), "报损模式");
    EXPECT_GT(WordPixels(grid), 50);
}

TEST_F(SaleViewTest, ADialogInTheMiddleOfAnActionStandsOverTheScreenAsTheActionLeftIt)
{
    uitest::EnsureApp();
    auto style = std::make_unique<model::TTouchFormStyle>();
    style->GetActionSequenceList()->Add()->ActionName = "客户订单";
    style->GetActionSequenceList()->Add()->ActionName = "挂单";
    PutStyle(std::move(style));
    TSaleActionRunner actions(prompt);
    actions.Enabled = [this](const std::string &name) { return Model().View().DisabledActions.count(name) == 0; };
    SaleFrameView view(Model(), actions);
    view.resize(1024, 768);
    Model().EnterFrame();
    view.show();
    const std::string first = view.MainButton(0)->property("action").toString().toStdString();
    const std::string second = view.MainButton(1)->property("action").toString().toStdString();
    ASSERT_TRUE(view.MainButton(0)->isEnabled());
    int paints = 0;
    CountPaints(Model(), paints);
    std::optional<bool> enabledBehindTheDialog;
    actions.Bind(second, [&] {
        Model().MutableView().DisabledActions.insert(first);
        Model().RefreshOrderView(nullptr);
        QDialog dialog(&view);
        QTimer::singleShot(0, &dialog, [&] {
            enabledBehindTheDialog = view.MainButton(0)->isEnabled();
            dialog.accept();
        });
        dialog.exec();
    });
    view.MainButton(1)->click();
    ASSERT_TRUE(enabledBehindTheDialog.has_value());
    EXPECT_FALSE(*enabledBehindTheDialog) << "the screen shows the change behind the dialog";
    EXPECT_EQ(paints, 1) << "painted once, before the dialog; nothing changed after it";
}

TEST_F(SaleViewTest, BarcodeScaleModeTakesTheLineGridAwayUntilItEnds)
{
    uitest::EnsureApp();
    TSaleActionRunner actions(prompt);
    SaleFrameView view(Model(), actions);
    Model().EnterFrame();
    view.show();
    ASSERT_TRUE(view.OrderGrid()->isEnabled());
    LogIn({"条码秤模式"});
    prompt.ExpectMessage("系统已切换为条码秤模式！");
    Model().ActLabelPrint();
    EXPECT_FALSE(view.OrderGrid()->isEnabled());
    prompt.ExpectMessage("系统已切换为正常销售模式！");
    Model().ActLabelPrint();
    EXPECT_TRUE(view.OrderGrid()->isEnabled());
}

TEST_F(SaleViewTest, TheLayoutsColumnsAndTileSizesTheEan13BoxAndAnActionSwitchedOff)
{
    uitest::EnsureApp();
    auto style = std::make_unique<model::TTouchFormStyle>();
    style->GetActionSequenceList()->Add()->ActionName = "客户订单";
    style->GetActionSequenceList()->Add()->ActionName = "挂单";
    style->CategoryWidth = 90;
    style->CategoryHeigh = 50;
    style->PosItemWidth = 100;
    style->PosItemHeigh = 70;
    auto grid = std::make_unique<model::TGridCustomSetting>();
    grid->GridName = "asgOrderDetail";
    struct Column
    {
        const char *Name;
        int Width;
        bool Visible;
    };
    for (const Column &c : {Column{"商品项目", 150, true}, Column{"优惠金额", 45, false}, Column{"不存在", 30, true}}) {
        model::TColumnCustomSetting *column = grid->GetColSettings()->Add();
        column->ColName = c.Name;
        column->ColWidth = c.Width;
        column->ColVisable = c.Visible;
    }
    style->SetOrderDetailGridSetting(std::move(grid));
    PutStyle(std::move(style));
    TSaleActionRunner actions(prompt);
    int ran = 0;
    actions.Bind("actClientOrder", [&ran] { ++ran; });
    actions.Enabled = [this](const std::string &name) { return Model().View().DisabledActions.count(name) == 0; };
    model::TPosMachine machine;
    machine.StorehouseNum = 1;
    Model().SetPosMachine(machine);
    SaleFrameView view(Model(), actions);
    view.resize(1024, 768);
    Model().EnterFrame();
    view.show();

    // The client orders are there; an action switched off greys its button and does nothing.
    ASSERT_EQ(view.MainButton(0)->property("action").toString().toStdString(), "actClientOrder");
    EXPECT_TRUE(view.MainButton(0)->isEnabled());
    EXPECT_TRUE(actions.Run("actClientOrder"));
    EXPECT_EQ(ran, 1);
    Model().MutableView().DisabledActions.insert("actClientOrder");
    Model().RefreshOrderView(nullptr);
    EXPECT_FALSE(view.MainButton(0)->isEnabled());
    EXPECT_TRUE(view.MainButton(1)->isEnabled());
    EXPECT_TRUE(actions.Run("actClientOrder"));
    EXPECT_EQ(ran, 1);

    // The layout's line-grid columns by header; a column the grid lacks is passed over.
    EXPECT_EQ(view.OrderGrid()->columnWidth(1), 150);
    EXPECT_TRUE(view.OrderGrid()->isColumnHidden(4));
    EXPECT_FALSE(view.OrderGrid()->isColumnHidden(5));
    EXPECT_EQ(view.OrderGrid()->columnCount(), 6);

    // The category panel two rows high plus 8 pixels.
    EXPECT_EQ(view.Tiles()->CategoryGrid()->maximumHeight(), 2 * 50 + 8);

    ASSERT_NE(view.Ean13Filter(), nullptr);
    EXPECT_EQ(view.Ean13Filter()->text().toStdString(), "过滤标准EAN13位条码");
    view.Ean13Filter()->setChecked(true);
    EXPECT_TRUE(Model().Ean13Filter);
    view.Ean13Filter()->setChecked(false);
    EXPECT_FALSE(Model().Ean13Filter);
}

TEST(SalePicturesTest, TilesAndButtonsByName)
{
    uitest::EnsureApp();
    EXPECT_EQ(ui::DefaultItemPictureName(7, 6), "PosItemTwo_2");
    EXPECT_EQ(ui::DefaultItemPictureName(6, 6), "PosItem_1");
    EXPECT_EQ(ui::DefaultItemPictureName(13, 8), "PosItemTwo_2") << "a count of 8 counts as 6";
    const QPixmap tile = ui::GetDefaultItemBitmap(7, 90, 60, 6);
    EXPECT_EQ(tile.size(), QSize(90, 60));
    EXPECT_EQ(ui::GetDefaultItemBitmap(7, 10, 10, 6).size(), QSize(90, 60)) << "cached at its first size";

    const ui::TButtonPictures save = ui::LoadButtonPictures("暂存", "", true, 800);
    EXPECT_EQ(save.UpName, "800ZSC_Z");
    EXPECT_EQ(save.DownName, "800ZSC_F");
    EXPECT_FALSE(save.Up.isNull());
    EXPECT_TRUE(save.Caption.empty()) << "a loaded picture clears the caption";
    EXPECT_EQ(ui::LoadButtonPictures("暂存", "", false, 1024).UpName, "ZSC_F");
    const ui::TButtonPictures missing = ui::LoadButtonPictures("挂单", "QQQ", true, 1024);
    EXPECT_EQ(missing.UpName, "Default_Z");
    EXPECT_EQ(missing.Caption, "QQQ");
    EXPECT_FALSE(missing.Up.isNull());
    EXPECT_FALSE(ui::LoadPictureAsBitmap("/nonexistent/a.gif").has_value());
}

TEST_F(SaleViewTest, TheKeypadsTypeIntoTheInputBoxAtTheScreensSize)
{
    uitest::EnsureApp();
    auto pos = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
    pos->TouchFormStyleXml = config::TTouchFormStyleXml{};
    pos->TouchFormStyleXml->ItemQueryRate = 10;
    state.PosSettings = pos;
    env.ScreenWidth = 1920;
    env.ScreenHeight = 1080;
    TSaleActionRunner actions(prompt);
    Model().InitFrame();
    SaleFrameView view(Model(), actions);
    view.resize(1920, 1080);
    Model().EnterFrame();
    view.show();

    // Grown for 1920 x 1080, then zoomed by a tenth.
    EXPECT_EQ(view.NumericPad()->size(), QSize(363, 484));
    EXPECT_EQ(view.NumericPad()->Key(QStringLiteral("5"))->size(), QSize(121, 121));
    EXPECT_FALSE(view.NumericPad()->isVisible()) << "the item query shows it";

    ASSERT_FALSE(view.Keypad()->isVisible());
    Model().InputClick();
    ASSERT_TRUE(view.Keypad()->isVisible()) << "a click into the box shows the keypad";
    const auto tap = [&](ui::TouchKeypad *pad, const char *caption) {
        QTest::mouseClick(pad->Key(QString::fromUtf8(caption)), Qt::LeftButton);
        QApplication::processEvents();
    };
    tap(view.Keypad(), "1");
    tap(view.Keypad(), "2");
    tap(view.Keypad(), "00");
    EXPECT_EQ(view.InputBox()->text().toStdString(), "1200");
    EXPECT_EQ(Model().View().InputText, "1200");
    tap(view.Keypad(), "退格");
    EXPECT_EQ(view.InputBox()->text().toStdString(), "120");
    tap(view.Keypad(), "清除");
    EXPECT_EQ(view.InputBox()->text().toStdString(), "");
    EXPECT_EQ(Model().View().InputText, "");

    // The numeric pad searches item codes: its first key puts "#" in front.
    view.NumericPad()->show();
    tap(view.NumericPad(), "6");
    tap(view.NumericPad(), "9");
    EXPECT_EQ(view.InputBox()->text().toStdString(), "#69");
    tap(view.NumericPad(), "清除");
    EXPECT_EQ(view.InputBox()->text().toStdString(), "");
}

// A refused code stays selected for the next scan to replace; once the cashier types, a painting
// of the screen a timer causes (the heartbeat's message count, the online-order count, the
// message icon's blink) neither writes the box nor selects what is being typed.
TEST_F(SaleViewTest, ABackgroundRefreshLeavesAHalfTypedCodeAlone)
{
    uitest::EnsureApp();
    SellOneItemByBarcode();
    TSaleActionRunner actions(prompt);
    LogIn({"前台在线订单"});
    SaleFrameView view(Model(), actions);
    ShowScreenToSell(Model(), view);
    QLineEdit &box = *view.InputBox();
    struct Refresh
    {
        const char *name;
        std::function<void()> run;
    };
    const Refresh refreshes[] = {
        {"the heartbeat's message count", [&] { Model().ShowMessageCount(3); }},
        {"the message icon's blink", [&] { Model().BlinkMessageIcon(); }},
        {"the online-order count", [&] { Model().ShowOnlineOrderCount(4); }},
    };
    for (const Refresh &refresh : refreshes) {
        const int before = Lines().Count();
        prompt.Expect(testsupport::PromptKind::CloseOnly, "商品[6900001]不存在， 请确认输入的条码是否正确！");
        QTest::keyClicks(&box, QStringLiteral("6900001"));
        QTest::keyClick(&box, Qt::Key_Return);
        ASSERT_TRUE(prompt.AllAnswered()) << refresh.name;
        EXPECT_EQ(box.selectedText().toStdString(), "6900001") << "the refused code waits to be replaced";

        QTest::keyClicks(&box, QStringLiteral("690000"));
        refresh.run();
        EXPECT_EQ(box.text().toStdString(), "690000") << refresh.name;
        EXPECT_FALSE(box.hasSelectedText()) << refresh.name;
        QTest::keyClicks(&box, QStringLiteral("0000175"));
        EXPECT_EQ(box.text().toStdString(), "6900000000175") << refresh.name;
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_EQ(Lines().Count(), before + 1) << refresh.name << ": the whole code was sold";
        EXPECT_EQ(box.text().toStdString(), "") << "the entry done empties the box";
    }
}

TEST_F(SaleViewTest, AClickOnTheMessageIconOpensTheUnreadMessages)
{
    uitest::EnsureApp();
    PutStyle(std::make_unique<model::TTouchFormStyle>());
    TSaleActionRunner actions(prompt);
    int opened = 0;
    Model().Env().ShowUnreadMessages = [&] { ++opened; };
    SaleFrameView view(Model(), actions);
    Model().ShowMessageCount(2);
    view.show();
    ASSERT_TRUE(view.MessageIcon(1)->isVisible());
    QTest::mouseClick(view.MessageIcon(1), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

//! The back-office screens: counts the openings of the online orders on the pending ones.
struct OnlineOrderScreens final : IBackOfficeScreens
{
    int Opened = 0;
    bool ShowChangeStorehouseForm(int &) override { return false; }
    void ShowInventoryQueryForm(int) override {}
    bool SelectTerminalItems(model::TPosItemArray &) override { return false; }
    bool OpenOnlineOrders(bool loadPending) override
    {
        Opened += loadPending ? 1 : 0;
        return true;
    }
    bool OpenOnlineOrderByCode(const std::string &) override { return false; }
    bool ShowElementPriceAdjustment(model::TElementPriceAdjustment &) override { return false; }
    bool ShowAssembleSplitForm(model::TAssembleSplit &) override { return false; }
    bool ShowOtherInOutForm() override { return false; }
};

TEST_F(SaleViewTest, TheOnlineOrderBadgesAndTheReminderStripShowAndATouchOpensTheOnlineOrders)
{
    uitest::EnsureApp();
    PutStyle(std::make_unique<model::TTouchFormStyle>());
    TSaleActionRunner actions(prompt);
    OnlineOrderScreens screens;
    env.BackOffice = &screens;
    LogIn({"前台在线订单"});
    SaleFrameView view(Model(), actions);
    Model().ShowOnlineOrderCount(5);
    view.show();
    EXPECT_TRUE(view.OrderBadge(0)->isVisible());
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(view.OrderBadge(i)->isVisible(), i == 4) << i;
    QTest::mouseClick(view.OrderBadge(4), Qt::LeftButton);
    EXPECT_EQ(screens.Opened, 1);
    for (int i = 0; i <= 4; ++i)
        EXPECT_FALSE(view.OrderBadge(i)->isVisible()) << i;

    // The main window's reminders on the header strip: new online orders, or the payment box's
    // card service that has not started; never during a checkout. A touch on the strip opens the
    // online orders for a cashier with the right while online; offline with the local database
    // it tells so and opens nothing; either way the online-order key loses its count.
    screens.Opened = 0;
    QLabel *strip = view.Marquee();
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->isVisible()) << "nothing to remind of yet";

    state.Memos().SaleFlags.CheckoutRunning = true;
    Model().ShowNewOrderMarquee();
    Model().ShowAbcpServiceTip();
    EXPECT_FALSE(strip->isVisible()) << "not over a running checkout";
    state.Memos().SaleFlags.CheckoutRunning = false;

    Model().ShowOnlineOrderCount(2);
    Model().ShowNewOrderMarquee();
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->text(), "新订单提醒");
    for (int i = 0; i <= 4; ++i)
        EXPECT_FALSE(view.OrderBadge(i)->isVisible()) << "the strip takes the pictures' place " << i;
    Model().ShowAbcpServiceTip();
    EXPECT_EQ(strip->text(), "请先启动ABCP服务");

    QTest::mouseClick(strip, Qt::LeftButton);
    EXPECT_EQ(screens.Opened, 1);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(Model().View().OnlineOrderCaption, "  ");

    // offline on the local database: the cashier is told, nothing opens, the count still goes
    Model().ShowOnlineOrderCount(3);
    Model().ShowNewOrderMarquee();
    ASSERT_TRUE(strip->isVisible());
    state.LocalData = true;
    state.Online = false;
    prompt.Expect(testsupport::PromptKind::Tip, "系统当前状态为[脱机]无法操作此功能，请稍候再试！");
    QTest::mouseClick(strip, Qt::LeftButton);
    EXPECT_EQ(screens.Opened, 1);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(Model().View().OnlineOrderCaption, "  ");
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace sale::testing

namespace sale::testing {
namespace {

// With shortcuts switched on, entering the screen binds the keys on the real view (F1 to the
// tile pick or the help by the tenant switch, the layout's long texts, F99 logged), the keys
// run their actions, and leaving removes them all, F12 too.
TEST_F(SaleViewTest, ShortcutsAreBoundOnEnteringAndGoneAfterLeaving)
{
    const auto pos = ShortcutsOn();
    state.PosSettings = pos;
    PutStyle(ShortcutStyle({{"结算", "F5"}, {"挂单", "F99"}, {"商品查询", "Ctrl+Alt+Q"}, {"消费券", "Q"}}));

    RecordingFrame frame(Model(), prompt,
                         {"actShortcut", "actFindPosItem1", "actExit", "actPayment", "actQueryItem", "actSuspendOrder",
                          "actUseCoupon"});
    ASSERT_TRUE(frame.active);
    SaleFrameView &view = frame.view;
    const auto press = [&frame](QKeyCombination key) { return frame.Press(key); };
    using Ran = std::vector<std::string>;

    struct Case
    {
        bool AnyCard;
        Ran F1;
        Ran F11;
    };
    const Case cases[] = {{false, {"actShortcut"}, {}}, {true, {"actFindPosItem1"}, {"actShortcut"}}};
    for (const Case &c : cases) {
        tenants.Set(config::tenantlist::AnyCardType, c.AnyCard ? std::vector<std::string>{"4020"}
                                                                : std::vector<std::string>{});
        log.Lines.clear();
        Model().EnterFrame();
        EXPECT_EQ(press(Qt::Key_F1), c.F1) << "any card " << c.AnyCard;
        EXPECT_EQ(press(Qt::Key_F11), c.F11) << "any card " << c.AnyCard;
        EXPECT_EQ(press(Qt::Key_F12), Ran{"actExit"});
        EXPECT_EQ(press(Qt::Key_F5), Ran{"actPayment"});
        EXPECT_EQ(press(Qt::ControlModifier | Qt::AltModifier | Qt::Key_Q), Ran{"actQueryItem"});
        EXPECT_EQ(log.Count("ERROR", "快捷键[F99]设置出错."), 1);

        ASSERT_TRUE(Model().ExitScreen());
        EXPECT_TRUE(view.findChildren<QShortcut *>().isEmpty());
        for (Qt::Key key : {Qt::Key_F1, Qt::Key_F11, Qt::Key_F12, Qt::Key_F5})
            EXPECT_EQ(press(key), Ran{}) << "after leaving, key " << key;
    }

    // Switched off, entering binds nothing.
    pos->PosOption.EnableShortcut = false;
    Model().EnterFrame();
    EXPECT_TRUE(view.findChildren<QShortcut *>().isEmpty());
    EXPECT_EQ(press(Qt::Key_F12), Ran{});
}

} // namespace
} // namespace sale::testing
