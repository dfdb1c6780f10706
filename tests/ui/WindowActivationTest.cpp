// Without a window manager the program itself gives the keyboard back when a dialog closes: to
// the dialog still open beneath it, else to the window it stood over; a minimised window is
// left as it is (activating it would bring it back).
#include "ui/WindowActivation.h"

#include "UiTestApp.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace ui {
namespace {

//! Runs a modal dialog over `parent` that runs `inside` once shown and then closes.
void RunDialog(QWidget &parent, const std::function<void(QDialog &)> &inside = {})
{
    QDialog dialog(&parent);
    QTimer::singleShot(0, &dialog, [&dialog, inside] {
        if (inside)
            inside(dialog);
        dialog.accept();
    });
    dialog.exec();
    QApplication::processEvents(); // the event loop after the dialog
}

TEST(WindowActivationTest, AClosedDialogHandsTheKeyboardToWhatItCovered)
{
    uitest::EnsureApp();
    const TWindowActivation activation;
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    RunDialog(window);
    EXPECT_EQ(QApplication::activeWindow(), &window) << "one dialog";

    // a box over a dialog: the dialog has the keyboard again, then the window once it closes
    const QWidget *afterTheBox = nullptr;
    const QWidget *dialogOfTheBox = nullptr;
    RunDialog(window, [&](QDialog &outer) {
        RunDialog(outer);
        afterTheBox = QApplication::activeWindow();
        dialogOfTheBox = &outer;
    });
    EXPECT_EQ(afterTheBox, dialogOfTheBox) << "the box gives the keyboard back to its dialog";
    EXPECT_EQ(QApplication::activeWindow(), &window) << "then the dialog to the window";

    window.showMinimized();
    RunDialog(window);
    EXPECT_TRUE(window.isMinimized()) << "a minimised window stays minimised";
    EXPECT_NE(QApplication::activeWindow(), &window);
}

} // namespace
} // namespace ui
