// A closed dialog gives the activation back to the window under it, so that the window's
// shortcuts work again without a click, also where no window manager does it.
#include "UiTestApp.h"

#include "ui/WindowActivation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QShortcut>
#include <QTest>
#include <QWidget>

namespace {

struct ActivationCase
{
    const char *name;
    //! The dialog belongs to the main window (else it stands alone).
    bool owned;
};

class WindowActivationTest : public ::testing::TestWithParam<ActivationCase>
{
protected:
    void SetUp() override { uitest::EnsureApp(); }
};

TEST_P(WindowActivationTest, AClosedDialogLeavesTheMainWindowActiveAndItsShortcutFires)
{
    QWidget main;
    main.resize(400, 300);
    int fired = 0;
    QShortcut f10(QKeySequence(Qt::Key_F10), &main);
    QObject::connect(&f10, &QShortcut::activated, [&fired] { ++fired; });
    ui::TWindowActivationKeeper keeper(main);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    QDialog dialog(GetParam().owned ? &main : nullptr);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.hide();
    // a platform without a window manager activates nothing once the dialog has gone
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);

    EXPECT_TRUE(QTest::qWaitFor([&main] { return QApplication::activeWindow() == &main; }, 2000));
    QTest::keyClick(&main, Qt::Key_F10);
    EXPECT_EQ(fired, 1);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, WindowActivationTest,
                         ::testing::Values(ActivationCase{"Owned", true}, ActivationCase{"Alone", false}),
                         [](const ::testing::TestParamInfo<ActivationCase> &c) { return std::string(c.param.name); });

} // namespace
