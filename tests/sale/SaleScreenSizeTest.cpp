// The sale screen at the tills' resolutions, offscreen with the CJK font and the frame's real
// layout: in a window of the screen's size, "退出" and every page button lie inside the screen
// before and after a settled cash sale (whose change the tip line shows in large type), the
// window keeps the screen's size, and the line grid shows eight characters of a long item name,
// the row number and the figures whole without the tenant's grid setting. Pictures of each
// state go to the temporary folder. Under a real X server (QT_QPA_PLATFORM=xcb, as the smoke
// test runs it) the cases check real windows.
#include "UiTestApp.h"
#include "CheckoutFixture.h"
#include "CutTexts.h"

#include "sale/SaleActions.h"
#include "sale/views/SaleFrameView.h"
#include "sale/views/TileGridView.h"
#include "ui/ScreenRender.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <string>
#include <vector>

namespace sale::testing {
namespace {

struct ScreenSize
{
    int Width;
    int Height;
};
const ScreenSize kTillScreens[] = {{1024, 768}, {1280, 1024}, {1366, 768}};

//! The buttons that must stay on the screen: "退出" (the thirteenth main button) and the tile
//! pagers of the categories and the items.
std::vector<QPushButton *> ButtonsOnScreen(SaleFrameView &view)
{
    std::vector<QPushButton *> buttons{view.MainButton(12)};
    for (const char *name : {"btnCategoryPage", "btnCategoryPageTwo", "btnPageUP", "btnPageOne", "btnPageTwo",
                             "btnPageThree", "btnPageFour", "btnPageFive", "btnPageDown"})
        buttons.push_back(view.findChild<QPushButton *>(QString::fromLatin1(name)));
    return buttons;
}

class SaleScreenSizeTest : public CheckoutTest
{
protected:
    //! The frame laid out in `window` at the size, on a fresh model of that screen.
    SaleFrameView &ShowFrame(QWidget &window, const ScreenSize &size)
    {
        env.ScreenWidth = size.Width;
        env.ScreenHeight = size.Height;
        model.reset();
        state.BranchNameText = "演示连锁华东区第一百二十八号旗舰店（二期扩建）";
        Model().InitFrame();
        LogIn({"前台销售"});
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new SaleFrameView(Model(), actions, &window);
        layout->addWidget(view);
        window.resize(size.Width, size.Height);
        Model().EnterFrame();
        ui::Render(window);
        return *view;
    }

    //! The window kept the screen's size and the buttons lie inside it, shown.
    static void ExpectOnScreen(QWidget &window, SaleFrameView &view, const ScreenSize &size, const char *when)
    {
        ui::Render(window);
        const QRect screen(0, 0, size.Width, size.Height);
        EXPECT_EQ(window.size(), screen.size()) << when << ": the frame asks for " << view.minimumSizeHint().width()
                                                << " x " << view.minimumSizeHint().height();
        for (QPushButton *button : ButtonsOnScreen(view)) {
            ASSERT_NE(button, nullptr);
            const QRect place(button->mapTo(&window, QPoint(0, 0)), button->size());
            EXPECT_TRUE(button->isVisible()) << when << ": " << button->objectName().toStdString();
            EXPECT_TRUE(screen.contains(place)) << when << ": \"" << button->text().toStdString() << "\" at "
                                                << place.x() << "," << place.y() << " " << place.width() << "x"
                                                << place.height();
            EXPECT_GE(place.width(), QFontMetrics(button->font()).horizontalAdvance(button->text()))
                << when << ": \"" << button->text().toStdString() << "\" is cut";
        }
        // A real X server's screen of this size holds the real window whole.
        if (const QScreen *real = QGuiApplication::primaryScreen();
            QGuiApplication::platformName() == QStringLiteral("xcb") && real && real->size() == screen.size()) {
            EXPECT_TRUE(real->geometry().contains(window.frameGeometry())) << when;
        }
        const std::filesystem::path picture = std::filesystem::temp_directory_path()
                                              / ("sale_screen_" + std::to_string(size.Width) + "x"
                                                 + std::to_string(size.Height) + "_" + when + ".png");
        EXPECT_TRUE(ui::SavePng(window, QString::fromStdString(picture.string())));
    }

    TSaleActionRunner actions{prompt};
};

TEST_F(SaleScreenSizeTest, ExitAndThePagersStayOnTheScreenBeforeAndAfterASettledSale)
{
    uitest::EnsureApp();
    ASSERT_TRUE(ui::UseCjkFont());
    FreeItem(3, 8.80).ItemName = "原味薯片（家庭分享装）特惠";
    PutCatalogue();
    for (const ScreenSize &size : kTillScreens) {
        SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height));
        QWidget window;
        SaleFrameView &view = ShowFrame(window, size);
        ExpectOnScreen(window, view, size, "empty");
        TwoLines();
        Enter(3);
        ExpectOnScreen(window, view, size, "lines");
        payments.Received = 10000;
        Model().Checkout(1);
        ASSERT_NE(Tip().find("找零"), std::string::npos) << Tip();
        ExpectOnScreen(window, view, size, "settled");
        // Every text of the settled screen comes out in glyphs of the CJK font.
        EXPECT_EQ(ui::CheckVisibleText(window).join(QStringLiteral("; ")).toStdString(), "");
        EXPECT_LE(view.TipLabel()->width(), size.Width);
        // A click into the input box opens the keypad beside it, under the settled tip.
        Model().InputClick();
        ASSERT_TRUE(view.Keypad()->isVisible());
        ExpectOnScreen(window, view, size, "keypad");
    }
}

TEST_F(SaleScreenSizeTest, WithoutTheTenantsGridSettingTheNameShowsEightCharactersAndTheFiguresWhole)
{
    uitest::EnsureApp();
    ASSERT_TRUE(ui::UseCjkFont());
    const QString name = QString::fromUtf8("原味薯片（家庭分享装）特惠");
    FreeItem(3, 1234.50).ItemName = name.toStdString();
    PutCatalogue();
    for (const ScreenSize &size : kTillScreens) {
        SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height));
        QWidget window;
        SaleFrameView &view = ShowFrame(window, size);
        ASSERT_EQ(Model().View().LineGridSetting, nullptr) << "the tenant has no grid setting";
        Enter(3, 12);
        ui::Render(window);
        QTableWidget &grid = *view.OrderGrid();
        const QFontMetrics metrics(grid.font());
        // The cell keeps a few pixels of margin on each side of its text.
        const auto fits = [&](int column, const QString &text) {
            return grid.columnWidth(column) >= metrics.horizontalAdvance(text) + 4;
        };
        ASSERT_EQ(grid.item(0, 1)->text(), name);
        EXPECT_TRUE(fits(1, name.left(8))) << "name column " << grid.columnWidth(1);
        for (int column : {0, 2, 3, 4, 5}) {
            const QString text = grid.item(0, column)->text();
            EXPECT_TRUE(fits(column, text)) << "column " << column << " \"" << text.toStdString() << "\" in "
                                            << grid.columnWidth(column);
        }
        EXPECT_LT(grid.columnWidth(0), grid.columnWidth(1)) << "the row number takes less than the name";
        int shown = 0;
        for (int column = 0; column < grid.columnCount(); ++column)
            shown += grid.columnWidth(column);
        EXPECT_LE(shown, grid.viewport()->width()) << "all six columns in sight";
        EXPECT_TRUE(ui::SavePng(window, QString::fromStdString((std::filesystem::temp_directory_path()
                                                                / ("sale_grid_" + std::to_string(size.Width) + ".png"))
                                                                   .string())));
    }
}

// In the internal-requisition mode the first five keys of the bottom row are the mode's own;
// "生成内部申请单" and every other key there reads whole at both till screens (a caption too
// long for its key's slot takes two lines).
TEST_F(SaleScreenSizeTest, TheRequisitionModesKeysShowTheirCaptionsWhole)
{
    uitest::EnsureApp();
    ASSERT_TRUE(ui::UseCjkFont());
    state.LossReport = true;
    for (const QSize size : uitest::kTillScreenSizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        QWidget window;
        SaleFrameView &view = ShowFrame(window, {size.width(), size.height()});
        ASSERT_EQ(view.MainButton(0)->property("action").toString(), QStringLiteral("actInnerOrder"));
        std::vector<std::string> cuts;
        for (std::string &cut : uitest::CutTexts(window))
            if (cut.rfind("btnSP", 0) == 0)
                cuts.push_back(std::move(cut));
        EXPECT_TRUE(cuts.empty()) << uitest::JoinedCuts(cuts);
        EXPECT_EQ(view.MainButton(0)->text().remove(QLatin1Char('\n')), QStringLiteral("生成内部申请单"));
        EXPECT_TRUE(ui::SavePng(window, QString::fromStdString((std::filesystem::temp_directory_path()
                                                                / ("sale_requisition_" + std::to_string(size.width()) + ".png"))
                                                                   .string())));
    }
}

} // namespace
} // namespace sale::testing
