// The three-answer question offscreen: each key and each button gives its answer.
#include "UiTestApp.h"
#include "ui/TFrmOnlyConfirmDialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Runs the same question once per key or button, checking the look before the action and the
// answer after it.
TEST(ThreeAnswerDialog, EnterEscAndBothMinusKeysAndTheButtonsAnswer)
{
    uitest::EnsureApp();
    core::FixedClock clock{"2024-05-01 09:30:00"};
    ui::DialogContext context;
    context.clock = &clock;
    context.screenWidth = 1280;

    struct Case
    {
        const char *name;
        std::function<void(ui::TFrmOnlyConfirmDialog &)> act;
        int answer;
    };
    // The answers are 1 for OK, 2 for close and 3 for the third choice. Leaving gives 2, not the 0
    // of QDialog::Rejected, so callers cannot test for that value. The number pad's minus differs
    // from the main one only by its modifier and must count the same.
    const std::vector<Case> cases = {
        {"Enter", [](auto &d) { QTest::keyClick(&d, Qt::Key_Return); }, 1},
        {"Esc", [](auto &d) { QTest::keyClick(&d, Qt::Key_Escape); }, 2},
        {"minus of the main keyboard", [](auto &d) { QTest::keyClick(&d, Qt::Key_Minus); }, 3},
        {"minus of the number pad", [](auto &d) { QTest::keyClick(&d, Qt::Key_Minus, Qt::KeypadModifier); }, 3},
        {"OK button", [](auto &d) { d.OkButton()->click(); }, 1},
        {"close button", [](auto &d) { d.CloseButton()->click(); }, 2},
        {"third button", [](auto &d) { d.ThirdButton()->click(); }, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new dialog, because the action closes it and sets its result.
        ui::TFrmOnlyConfirmDialog dialog("是否开启会员零钱包功能？", context);
        // show returns at once, where exec would block before the action could run.
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("提示窗体"));
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(dialog.Tips()->font().pointSize(), 14) << "wide screen";
        EXPECT_EQ(dialog.Tips()->text(), QString::fromUtf8("是否开启会员零钱包功能？"));
        c.act(dialog);
        // The dialog result and Answer must agree, whichever one a caller reads.
        EXPECT_EQ(dialog.result(), c.answer);
        EXPECT_EQ(dialog.Answer(), c.answer);
        EXPECT_FALSE(dialog.isVisible());
    }
}

} // namespace
