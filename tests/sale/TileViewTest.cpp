// The input box and the tile panels offscreen: typing a code and Enter adds a line, a category
// tap fills the item grid, page button 4 of two pages hides it, a tap chooses in "多品一码", and
// a picture of the tiles with wrapped Chinese names.
#include "UiTestApp.h"
#include "SaleFixture.h"

#include "params/cache/ParamCacheKeys.h"
#include "sale/SaleActions.h"
#include "sale/views/ItemPickerViews.h"
#include "sale/views/SaleFrameView.h"
#include "sale/views/TileGridView.h"
#include "ui/ScreenRender.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>
#include <memory>

namespace sale::testing {
namespace {

void Type(QWidget &box, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&box, &press);
    }
}

void Press(QWidget &box, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
}

void Tap(QWidget &widget, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

class TileViewTest : public SaleTest
{
protected:
    TileViewTest()
    {
        uitest::EnsureApp();
        PutNoLabels();
        auto categories = std::make_unique<model::TPosItemCategoryArray>();
        for (const char *code : {"01", "02"}) {
            model::TPosItemCategory *c = categories->Add();
            c->PosItemCategoryCode = code;
            c->PosItemCategoryName = std::string(code) == "01" ? "新鲜水果" : "休闲零食";
            c->PosItemCategoryActived = true;
        }
        PutList(params::cachekey::PosItemCategories, std::move(categories));
    }
    model::TPosItem &Free(int num, double price, const char *category)
    {
        model::TPosItem &item = PricedItem(num, price, category);
        item.ItemSaleNoStore = true;
        return item;
    }
    //! Two fruits in category 01 (the apple scanned by "6901234567892"), a snack in 02.
    void PutFruitAndSnacks()
    {
        model::TPosItem &apple = Free(1, 10, "01");
        apple.ItemBarcode = "6901234567892";
        apple.GetItemBarList()->Add()->ItemBarCode = "6901234567892";
        apple.ItemName = "新疆阿克苏冰糖心红富士苹果特级大果";
        Free(2, 5, "01").ItemName = "海南金钻凤梨";
        Free(3, 6, "02").ItemName = "香辣牛肉干";
        PutCatalogue();
    }
    //! The sale screen over those items, shown at 1024x768 with its category tiles filled.
    SaleFrameView &ShowScreen()
    {
        PutFruitAndSnacks();
        actions = std::make_unique<TSaleActionRunner>(prompt);
        Model().LoadItemsAndCategories();
        screen = std::make_unique<SaleFrameView>(Model(), *actions);
        screen->resize(1024, 768);
        screen->show();
        QApplication::processEvents();
        Model().FillCategoryGrid();
        return *screen;
    }

    std::unique_ptr<TSaleActionRunner> actions;
    std::unique_ptr<SaleFrameView> screen;
};

TEST_F(TileViewTest, TheBoxAndTheTilesDriveTheModel)
{
    SaleFrameView &view = ShowScreen();

    Type(*view.InputBox(), QStringLiteral("6901234567892"));
    EXPECT_EQ(view.InputBox()->text(), QStringLiteral("6901234567892"));
    Press(*view.InputBox(), Qt::Key_Return);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(view.InputBox()->text(), QString()) << "the box is cleared once the item is in";

    TilePanel &tiles = *view.Tiles();
    Tap(*tiles.CategoryGrid(), QPoint(5, 5)); // 新鲜水果
    ASSERT_EQ(Model().ItemGrid.Cells.size(), 2u);
    EXPECT_EQ(Model().ItemGrid.Cells[0].Item->ItemNum, 1);
    Tap(*tiles.ItemGrid(), QPoint(5, 5));
    EXPECT_EQ(Lines().Count(), 2);

    int problems = 0;
    const QStringList issues = ui::CheckVisibleText(tiles, &problems);
    EXPECT_TRUE(issues.isEmpty()) << issues.join("; ").toStdString();
    const std::filesystem::path picture = std::filesystem::temp_directory_path() / "sale_tiles_wrapped_names.png";
    EXPECT_TRUE(ui::SavePng(tiles, QString::fromStdString(picture.string())));

    // Two pages of one row each: button 4 hides the grid, and the page buttons stay in place
    // (the category panel at the layout's fixed height, as on the till).
    Model().ApplyButtonLayout();
    view.Render();
    Model().ItemGrid.RowsPerPage = 1;
    Model().ItemGrid.Columns = 1;
    QApplication::processEvents();
    const QPoint pageButton = tiles.PageButton(1)->mapTo(&view, QPoint());
    tiles.PageButton(4)->click();
    QApplication::processEvents();
    EXPECT_TRUE(Model().ItemGrid.Hidden);
    EXPECT_FALSE(tiles.ItemGrid()->isVisible());
    EXPECT_EQ(tiles.PageButton(1)->mapTo(&view, QPoint()), pageButton);
    tiles.PageButton(1)->click();
    EXPECT_TRUE(tiles.ItemGrid()->isVisible());
}

// The categories on one page leave the second page button nothing to show: it stays greyed and
// the tiles stay in sight; once they run onto a second page it goes there.
TEST_F(TileViewTest, TheSecondCategoryPageIsThereOnlyWhenTheCategoriesRunOntoIt)
{
    SaleFrameView &view = ShowScreen();
    TilePanel &tiles = *view.Tiles();
    Model().ApplyButtonLayout();
    view.Render();
    ASSERT_EQ(Model().CategoryGrid.PageCount(), 1);
    EXPECT_FALSE(tiles.CategoryPageButton(2)->isEnabled());
    Model().CategoryPageButton(2);
    EXPECT_EQ(Model().CategoryGrid.Page, 0) << "no empty page";
    EXPECT_FALSE(Model().CategoryGrid.CellsOnPage().empty());
    // one category a page: two pages
    Model().CategoryGrid.Columns = 1;
    Model().CategoryGrid.RowsPerPage = 1;
    view.Render();
    ASSERT_EQ(Model().CategoryGrid.PageCount(), 2);
    EXPECT_TRUE(tiles.CategoryPageButton(2)->isEnabled());
    tiles.CategoryPageButton(2)->click();
    EXPECT_EQ(Model().CategoryGrid.Page, 1);
    EXPECT_FALSE(Model().CategoryGrid.CellsOnPage().empty());
}

// Tiles filled before the screen was laid out (it is filled before it is shown at the till's
// size) are laid out again once the panel has its width: the two fruits stand side by
// side, not one under the other in a single column.
TEST_F(TileViewTest, TilesFilledBeforeTheScreenHadItsWidthUseTheWholeWidth)
{
    auto style = std::make_unique<model::TTouchFormStyle>();
    style->PosItemWidth = 100;
    style->PosItemHeigh = 80;
    style->CategoryWidth = 100;
    style->CategoryHeigh = 60;
    PutStyle(std::move(style));
    PutFruitAndSnacks();
    actions = std::make_unique<TSaleActionRunner>(prompt);
    Model().LoadItemsAndCategories();
    screen = std::make_unique<SaleFrameView>(Model(), *actions);
    // the panels' widths before the first layout
    Model().CategoryGridWidth = Model().ItemGridWidth = 150;
    Model().FillCategoryGrid();
    Model().TapCategoryTile(0); // 新鲜水果
    ASSERT_EQ(Model().ItemGrid.Cells.size(), 2u);
    ASSERT_EQ(Model().ItemGrid.Columns, 1) << "narrow at first";
    screen->resize(1366, 768);
    screen->show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(Model().ItemGrid.Columns, 2);
    EXPECT_EQ(Model().CategoryGrid.Columns, 2);
    ASSERT_EQ(Model().ItemGrid.Cells.size(), 2u) << "the same category's items";
    EXPECT_EQ(Model().ItemGrid.Cells[0].Item->ItemNum, 1);
}

// A stored layout that names the tiles' heights but not their widths (as the demo's does) lays
// its tiles out at the default width, as they are painted: side by side, not one column.
TEST_F(TileViewTest, ALayoutWithoutTileWidthsLaysTheTilesOutAtTheDefaultWidth)
{
    auto style = std::make_unique<model::TTouchFormStyle>();
    style->PosItemHeigh = 75;
    style->CategoryHeigh = 75;
    PutStyle(std::move(style));
    SaleFrameView &view = ShowScreen();
    Model().TapCategoryTile(0); // 新鲜水果
    QApplication::processEvents();
    ASSERT_EQ(Model().ItemGrid.Cells.size(), 2u);
    EXPECT_EQ(Model().ItemGrid.Columns, 2);
    EXPECT_EQ(Model().CategoryGrid.Columns, 2);
    EXPECT_GE(view.Tiles()->ItemGrid()->width(), 2 * kDefaultTileWidth);
}

//! Counts the paintings of one widget.
struct TPaints final : QObject
{
    explicit TPaints(QWidget &widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Count;
        return false;
    }
    int Count = 0;
};

// The item tiles are half the window: a scan, which changes nothing they show, does not paint
// them again; a category that shows other items does.
TEST_F(TileViewTest, TheItemTilesArePaintedAgainOnlyWhenWhatTheyShowChanges)
{
    SaleFrameView &view = ShowScreen();
    TilePanel &tiles = *view.Tiles();
    Tap(*tiles.CategoryGrid(), QPoint(5, 5)); // 新鲜水果
    ASSERT_EQ(Model().ItemGrid.Cells.size(), 2u);
    QApplication::processEvents();

    TPaints paints(*tiles.ItemGrid());
    Type(*view.InputBox(), QStringLiteral("6901234567892"));
    Press(*view.InputBox(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(paints.Count, 0) << "the scan left the tiles as they were";

    Model().TapCategoryTile(1); // 休闲零食
    ASSERT_EQ(Model().ItemGrid.Cells.size(), 1u);
    QApplication::processEvents();
    EXPECT_GE(paints.Count, 1) << "other items are shown";
}

TEST_F(TileViewTest, ATapChoosesInTheSharedBarcodeList)
{
    FreeItem(8, 10);
    FreeItem(9, 12);
    const std::vector<TBarPosItem> candidates = {{&Cached(8), nullptr, nullptr, 0}, {&Cached(9), nullptr, nullptr, 0}};
    const std::vector<TBarItemRow> rows = BarItemRows(candidates, "6908", false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].Barcode, "6908");
    EXPECT_EQ(rows[1].Name, "商品I9");
    EXPECT_EQ(rows[1].Price, "12.00/个");
    TTouchBarItemPicker picker;
    std::string caption;
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle().toStdString();
        auto *grid = dialog->findChild<QTableWidget *>(QStringLiteral("asgPosItem"));
        ASSERT_NE(grid, nullptr);
        emit grid->cellClicked(1, 0);
    });
    EXPECT_EQ(picker.SelectBarItem("多品一码", candidates, "6908"), 1);
    EXPECT_EQ(caption, "多品一码");
}

} // namespace
} // namespace sale::testing
