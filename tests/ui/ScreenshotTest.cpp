// Every shared dialog rendered offscreen with the CJK font to a PNG under the build tree; a
// dialog whose texts come out empty or as boxes fails.
#include "UiTestApp.h"
#include "ui/DialogCatalog.h"
#include "ui/ScreenRender.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QLabel>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string>

namespace {

class ScreenshotTest : public ::testing::TestWithParam<std::string>
{
protected:
    // Qt widgets and the font database need the application object, so it must exist before the
    // test body starts.
    void SetUp() override { uitest::EnsureApp(); }
};

TEST_P(ScreenshotTest, RendersVisibleChineseText)
{
    // Checked first and fatally, since without the font every dialog would fail with boxes and
    // hide the real cause.
    ASSERT_TRUE(QFontDatabase::families().contains(ui::kCjkFontFamily))
        << "the CJK font fonts-wqy-microhei is not installed";
    // The fixed time keeps any date or time drawn in a dialog the same from run to run. The
    // context holds only a pointer to the clock, so the clock is declared first and outlives both
    // the context and the widget.
    core::FixedClock clock("2024-05-01 09:30:00");
    ui::DialogContext context;
    context.clock = &clock;
    context.screenWidth = 1280;
    context.inputMethods = {"中文(简体) - 拼音"};
    const ui::CatalogEntry *entry = ui::FindCatalogEntry(GetParam());
    ASSERT_NE(entry, nullptr);
    auto widget = entry->make(context);
    uitest::ExpectPicture(*widget, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)), GetParam());
}

// Guards the harness itself: without these the check above could pass on blank pictures.
TEST(ScreenRenderTest, ReportsBoxesAndInvisibleText)
{
    uitest::EnsureApp();
    QWidget window;
    window.resize(300, 240);
    auto *layout = new QVBoxLayout(&window);
    // A private-use character: no installed font has a glyph for it, so it paints a box.
    auto *boxes = new QLabel(QString::fromUtf8("会员卡") + QChar(0xE000), &window);
    boxes->setObjectName("boxes");
    auto *invisible = new QLabel(QString::fromUtf8("提示"), &window);
    invisible->setObjectName("invisible");
    // The label still has text and takes up space, but its pixels show nothing, so a check of the
    // string alone would miss it.
    invisible->setStyleSheet("color: transparent;");
    auto *good = new QLabel(QString::fromUtf8("确定"), &window);
    layout->addWidget(boxes);
    layout->addWidget(invisible);
    auto *grid = new QTableWidget(1, 1, &window);
    grid->setObjectName("grid");
    grid->setItem(0, 0, new QTableWidgetItem(QString::fromUtf8("打包") + QChar(0xE000)));
    layout->addWidget(good);
    layout->addWidget(grid);
    int chinese = 0;
    const QStringList problems = ui::CheckVisibleText(window, &chinese);
    // Three of the four texts are faulty, one in each way the check knows: a box in a label, an
    // unseen label and a box in a table cell. The count is fatal because the filters below make
    // sense only on a complete list.
    ASSERT_EQ(problems.size(), 3) << problems.join("\n").toStdString();
    EXPECT_TRUE(problems.filter(QRegularExpression("^boxes:")).size() == 1);
    EXPECT_TRUE(problems.filter(QRegularExpression("^invisible:")).size() == 1);
    EXPECT_TRUE(problems.filter(QRegularExpression("^grid: cell")).size() == 1);
    // Only "确定" counts as visible Chinese; the texts reported as problems do not, although they
    // contain Chinese characters too.
    EXPECT_EQ(chinese, 1);
}

// Runs while the tests are being registered, before any SetUp, so it reads names only and makes no
// widget.
std::vector<std::string> CatalogNames()
{
    std::vector<std::string> names;
    for (const ui::CatalogEntry &entry : ui::DialogCatalog())
        names.push_back(entry.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Dialogs,
                         ScreenshotTest,
                         ::testing::ValuesIn(CatalogNames()),
                         [](const auto &row) {
                             // Test names may hold only letters, digits and underscores, so "a-b"
                             // becomes "a_b". Catalog names that differ only in "-" against "_"
                             // would collide here.
                             std::string name = row.param;
                             for (char &c : name) {
                                 if (c == '-')
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
