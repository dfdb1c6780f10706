#include "ui/DialogContext.h"
#include "ui/ime/ImeChooser.h"
#include "ui/ime/ImeChooserModel.h"
#include "ui/ime/ImeWatcher.h"
#include "ui/ime/InputMethodPolicy.h"

#include "UiTestApp.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(InputMethodPolicyTest, NamesAndTheOnlineOrderRule)
{
    EXPECT_EQ(ImeDisplayName("", "wnwbio.ime"), "万能五笔输入法");
    EXPECT_EQ(ImeDisplayName("", "WNWBIO.IME"), "万能五笔输入法");
    EXPECT_EQ(ImeDisplayName("", "other.ime"), "");
    EXPECT_EQ(ImeDisplayName("搜狗拼音", "WNWBIO.IME"), "搜狗拼音");
    EXPECT_TRUE(OnlineOrderAcceptsIme(""));
    EXPECT_FALSE(OnlineOrderAcceptsIme("搜狗拼音"));
    EXPECT_FALSE(OnlineOrderAcceptsIme(ImeDisplayName("", "WNWBIO.IME")));
}

TEST(ImeChooserModelTest, EnglishFirstThenThreeCellsARow)
{
    struct Case
    {
        int Methods;
        int Rows;
        int Columns;
    };
    for (const Case c : {Case{0, 1, 1}, Case{2, 1, 3}, Case{5, 2, 3}, Case{7, 3, 3}}) {
        std::vector<std::string> names;
        for (int i = 0; i < c.Methods; ++i)
            names.push_back("输入法" + std::to_string(i + 1));
        const ImeChooserModel model(names);
        EXPECT_EQ(model.RowCount(), c.Rows) << c.Methods;
        EXPECT_EQ(model.ColumnCount(), c.Columns) << c.Methods;
    }

    ImeChooserModel model({"拼音", "五笔", "双拼", "注音", "仓颉"});
    EXPECT_EQ(model.CellText(0, 0), "English");
    EXPECT_EQ(model.CellCaption(0, 0), "\r\n英文(美国)");
    EXPECT_EQ(model.CellText(1, 0), "双拼");
    EXPECT_EQ(model.CellCaption(1, 2), "\r\n仓颉");
    EXPECT_FALSE(model.IsEnterable(1, 3));
    EXPECT_FALSE(model.Touch(2, 0)) << "no cell there";
    EXPECT_FALSE(model.Chosen());
    EXPECT_TRUE(model.Touch(0, 1));
    EXPECT_EQ(model.Chosen(), "拼音");
    EXPECT_TRUE(model.IsChosen(0, 1));
    EXPECT_FALSE(model.IsChosen(0, 0));
    EXPECT_FALSE(model.EnglishChosen());
}

TEST(ImeChooserViewTest, ATouchChoosesAndClosesAndKeysAreSwallowed)
{
    uitest::EnsureApp();
    ImeChooserModel model({"拼音"});
    TFrmImeMode panel(model);
    EXPECT_EQ(panel.size(), QSize(567, 178));
    EXPECT_TRUE(panel.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_EQ(panel.Grid()->columnCount(), 2);
    EXPECT_EQ(panel.Grid()->item(0, 0)->text(), "英文(美国)");

    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_TRUE(panel.eventFilter(panel.Grid(), &key)) << "typed keys are swallowed";

    panel.TouchCell(0, 1);
    EXPECT_EQ(panel.result(), QDialog::Accepted);
    EXPECT_TRUE(panel.Grid()->item(0, 1)->font().bold());
    EXPECT_EQ(panel.Grid()->item(0, 1)->foreground().color(), QColor(Qt::blue));
    EXPECT_FALSE(panel.Grid()->item(0, 0)->font().bold());

    QLineEdit box;
    ApplyInputMethodChoice(box, false);
    EXPECT_TRUE(box.testAttribute(Qt::WA_InputMethodEnabled));
    ApplyInputMethodChoice(box, true);
    EXPECT_FALSE(box.testAttribute(Qt::WA_InputMethodEnabled));
}

TEST(ImeWatcherTest, InputMethodsStayOffOnTheWindowAndEveryLaterChild)
{
    uitest::EnsureApp();
    QWidget window;
    auto *early = new QLineEdit(&window);
    ASSERT_TRUE(early->testAttribute(Qt::WA_InputMethodEnabled));
    ImeWatcher watcher;
    watcher.Attach(&window);
    EXPECT_FALSE(early->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(early->inputMethodHints() & Qt::ImhLatinOnly);

    auto *panel = new QWidget(&window);
    auto *later = new QLineEdit(panel);
    window.show();
    later->ensurePolished();
    EXPECT_FALSE(later->testAttribute(Qt::WA_InputMethodEnabled)) << "a grandchild made after attaching";

    // a box switched back on is switched off again when it takes the focus
    later->setAttribute(Qt::WA_InputMethodEnabled, true);
    QFocusEvent focus(QEvent::FocusIn);
    QCoreApplication::sendEvent(later, &focus);
    EXPECT_FALSE(later->testAttribute(Qt::WA_InputMethodEnabled));

    // released: new boxes are left alone
    watcher.SetEnabled(false);
    auto *free = new QLineEdit(&window);
    free->ensurePolished();
    EXPECT_TRUE(free->testAttribute(Qt::WA_InputMethodEnabled));
}

} // namespace
} // namespace ui
