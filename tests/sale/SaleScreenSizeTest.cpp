// The sale screen at the tills' resolutions, offscreen with the CJK font and the frame's real
// layout: in a window of the screen's size, "退出" and every page button lie inside the screen
// before and after a settled cash sale (whose change the tip line shows in large type) and the
// window keeps the screen's size. Pictures of each state go to the temporary folder. Under a
// real X server (QT_QPA_PLATFORM=xcb, as the smoke test runs it) the cases check real windows.
#include "UiTestApp.h"
#include "CheckoutFixture.h"

#include "sale/SaleActions.h"
#include "sale/views/SaleFrameView.h"
#include "sale/views/TileGridView.h"
#include "ui/ScreenRender.h"

#include <QFontMetrics>
#include <QPushButton>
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
        EXPECT_LE(view.TipLabel()->width(), size.Width);
    }
}

} // namespace
} // namespace sale::testing
