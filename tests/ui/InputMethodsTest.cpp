/*
 * Checks the input-method chooser and the watcher that keeps input methods off, from plain rules
 * up to real widgets. The name rule and the cell model are tested with values alone, the panel by
 * calling its handlers directly. The session tests then run the modal chooser from end to end:
 * environment variables are set first, a queued callback reads and touches the panel, and the
 * choice ends up on a line edit. Those variables belong to the whole process, so the guard object
 * must outlive the chooser run.
 */
#include "ui/DialogContext.h"
#include "ui/ime/ImeChooser.h"
#include "ui/ime/ImeChooserModel.h"
#include "ui/ime/ImeWatcher.h"
#include "ui/ime/InputMethodPolicy.h"

#include "UiTestApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace ui {
namespace {

// A given display name wins over the file name. Without one, the file name is looked up regardless
// of case, and an unknown file gives an empty name. An empty name passes the online order rule, so
// the last check chains both functions: the looked-up name is not empty and is refused.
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
    // English takes a cell of its own, so n methods need n + 1 cells, at most three to a row. Five
    // methods make six cells, two full rows; seven make eight cells, so a third row is begun.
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

    // Cells are counted row by row with English at 0: the third method sits at index 3, which is
    // row 1, column 0, and the fifth at index 5, row 1, column 2.
    ImeChooserModel model({"拼音", "五笔", "双拼", "注音", "仓颉"});
    EXPECT_EQ(model.CellText(0, 0), "English");
    EXPECT_EQ(model.CellCaption(0, 0), "\r\n英文(美国)");
    EXPECT_EQ(model.CellText(1, 0), "双拼");
    EXPECT_EQ(model.CellCaption(1, 2), "\r\n仓颉");
    EXPECT_FALSE(model.IsEnterable(1, 3));
    // A touch outside the grid reports false and leaves the choice unset, which the next check
    // relies on.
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

    // Returning true from the filter stops the event before the grid sees it, so a letter cannot
    // start the table's own keyboard search.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_TRUE(panel.eventFilter(panel.Grid(), &key)) << "typed keys are swallowed";

    panel.TouchCell(0, 1);
    EXPECT_EQ(panel.result(), QDialog::Accepted);
    EXPECT_TRUE(panel.Grid()->item(0, 1)->font().bold());
    EXPECT_EQ(panel.Grid()->item(0, 1)->foreground().color(), QColor(Qt::blue));
    EXPECT_FALSE(panel.Grid()->item(0, 0)->font().bold());

    QLineEdit box;
    // The flag says whether English was chosen: false leaves the box open to input methods, true
    // shuts them out.
    ApplyInputMethodChoice(box, false);
    EXPECT_TRUE(box.testAttribute(Qt::WA_InputMethodEnabled));
    ApplyInputMethodChoice(box, true);
    EXPECT_FALSE(box.testAttribute(Qt::WA_InputMethodEnabled));
}

// The panel's three keys: 确定 closes it with OK, 取消 with Cancel, 清除 leaves it as it is; all
// three stand whole inside the panel, below three rows of input methods.
TEST(ImeChooserViewTest, OkCancelAndClearKeysDoWhatTheySay)
{
    uitest::EnsureApp();
    struct Case
    {
        const char *button;
        const char *caption;
        // No value means the click must leave the panel open.
        std::optional<QDialog::DialogCode> closed;
    };
    for (const Case &c : {Case{"btnOk", "确定", QDialog::Accepted}, Case{"btnCancel", "取消", QDialog::Rejected},
                          Case{"btnClear", "清除", std::nullopt}}) {
        SCOPED_TRACE(c.button);
        // Seven methods and English fill eight cells, the smallest round number of methods aside,
        // enough to need the third row measured below.
        ImeChooserModel model({"拼音", "五笔", "双拼", "注音", "仓颉", "郑码", "五笔画"});
        TFrmImeMode panel(model);
        panel.show();
        auto *button = panel.findChild<QPushButton *>(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(panel.rect().contains(button->geometry())) << "whole inside the panel";
        EXPECT_GE(button->geometry().top(), panel.Grid()->geometry().bottom()) << "below the grid";
        EXPECT_GE(panel.Grid()->viewport()->height(), 3 * ImeChooserModel::kRowHeight) << "the three rows whole";
        button->click();
        if (c.closed) {
            EXPECT_FALSE(panel.isVisible());
            EXPECT_EQ(panel.result(), *c.closed);
        } else {
            EXPECT_TRUE(panel.isVisible()) << "nothing to clear: the panel stays";
        }
        // Holds for OK as well: closing with OK without a touch chooses nothing.
        EXPECT_FALSE(model.Chosen());
    }
}

//! The input-method variables of the session set for one test and put back after it.
class SessionImeEnvironment
{
public:
    // Each old value is copied before the variable is changed, since the pointer from getenv may
    // not survive setenv. Variables missing from `values` are unset, so the settings of the
    // machine running the test cannot leak in.
    explicit SessionImeEnvironment(const std::map<std::string, std::string> &values)
    {
        for (const char *name : {"QT_IM_MODULES", "QT_IM_MODULE", "XMODIFIERS", "GTK_IM_MODULE"}) {
            if (const char *old = std::getenv(name))
                m_saved[name] = old;
            else
                m_saved[name] = std::nullopt;
            const auto value = values.find(name);
            if (value != values.end())
                setenv(name, value->second.c_str(), 1);
            else
                unsetenv(name);
        }
    }
    ~SessionImeEnvironment()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    // No value marks a variable that was not set at all, which is restored by unsetting it; one
    // set to an empty string gets its empty string back.
    std::map<std::string, std::optional<std::string>> m_saved;
};

//! Opens the chooser as the sale screen's "输入法" key does (a plain dialog context) and
//! answers what it lists; `touch` (a cell index) is touched, else the panel is cancelled.
struct ChooserRun
{
    std::vector<QString> Cells;
    QString NoneText;
    std::optional<std::string> Chosen;
};

ChooserRun RunChooser(QLineEdit &box, int touch)
{
    ChooserRun run;
    // Must be queued before the chooser opens, because that call blocks until the panel closes;
    // the callback then runs inside the panel's own event loop.
    QTimer::singleShot(0, [&run, touch] {
        auto *panel = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        auto *mode = dynamic_cast<TFrmImeMode *>(panel);
        if (!mode) {
            // Some other modal dialog is dismissed, or the blocked call would never return.
            if (panel)
                panel->reject();
            return;
        }
        QTableWidget *grid = mode->Grid();
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->item(r, c) && !grid->item(r, c)->data(Qt::UserRole).toString().isEmpty())
                    run.Cells.push_back(grid->item(r, c)->data(Qt::UserRole).toString());
        if (auto *none = mode->findChild<QLabel *>("lblNoIme"))
            run.NoneText = none->text();
        // With three cells a row, touch 4 is row 1, column 1; a negative touch skips this.
        if (touch >= 0)
            mode->TouchCell(touch / 3, touch % 3);
        if (mode->isVisible()) // nothing there to touch: the panel is left
            mode->reject();
    });
    run.Chosen = ChooseInputMethod(DialogContext{}, &box);
    return run;
}

TEST(ImeChooserSessionTest, TheChooserListsTheSessionsInputMethodsOrSaysThereAreNone)
{
    uitest::EnsureApp();
    QLineEdit box;
    {
        // Two variables name fcitx, yet it is listed once. English is cell 0, so touch 1 picks
        // Fcitx.
        const SessionImeEnvironment session({{"QT_IM_MODULE", "fcitx"}, {"XMODIFIERS", "@im=fcitx"},
                                             {"GTK_IM_MODULE", "ibus"}});
        const ChooserRun run = RunChooser(box, 1);
        EXPECT_EQ(run.Cells, (std::vector<QString>{"English", "Fcitx", "IBus"}));
        EXPECT_TRUE(run.NoneText.isEmpty());
        EXPECT_EQ(run.Chosen, "Fcitx");
        EXPECT_TRUE(box.testAttribute(Qt::WA_InputMethodEnabled)) << "the box takes the input method";
    }
    {
        const SessionImeEnvironment session({});
        const ChooserRun run = RunChooser(box, -1);
        EXPECT_EQ(run.Cells, std::vector<QString>{"English"});
        EXPECT_EQ(run.NoneText, "本机没有安装中文输入法，只能使用英文输入。");
        EXPECT_FALSE(run.Chosen);
    }
}

TEST(ImeWatcherTest, InputMethodsStayOffOnTheWindowAndEveryLaterChild)
{
    uitest::EnsureApp();
    QWidget window;
    auto *early = new QLineEdit(&window);
    // Proves the box starts with input methods on, so the change seen after attaching is the
    // watcher's work.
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
    // Sent by hand, so the check does not depend on the window really becoming active.
    QFocusEvent focus(QEvent::FocusIn);
    QCoreApplication::sendEvent(later, &focus);
    EXPECT_FALSE(later->testAttribute(Qt::WA_InputMethodEnabled));

    // released: new boxes are left alone
    watcher.SetEnabled(false);
    auto *free = new QLineEdit(&window);
    // A child made after its window has shown stays hidden and unpolished, so polishing is forced
    // here to give the watcher its chance to act.
    free->ensurePolished();
    EXPECT_TRUE(free->testAttribute(Qt::WA_InputMethodEnabled));
}

} // namespace
} // namespace ui
