// The manager discount's number dialog offscreen: the mode the till's settings open it in, the
// pad's delay after showing, a blank edit that OK leaves open, and the rate returned as a fraction.
#include "CheckoutFixture.h"
#include "UiTestApp.h"
#include "checkout/views/DiscountNumberDialog.h"
#include "ui/TouchKeyboard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace checkouttest {
namespace {

using checkout::DiscountNumberDialogModel;
using checkout::TFrmDiscountNumberInput;

// Drives the discount dialog and its model through both modes, rate and money, with a clock that
// moves only when a test advances it. Each dialog test builds a model from a type caption and a
// rate flag, wraps it in a dialog, types or clicks, then reads the outcome back from the model.
// The last test skips the widgets and calls the model directly, with scripted prompt answers.
class DiscountNumberDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uitest::EnsureApp();
        // The context gets a raw pointer, so the fixture's shared_ptr must keep the clock alive;
        // dialogs are locals of the test bodies and go first.
        context.clock = clock.get();
    }
    std::shared_ptr<core::FixedClock> clock = std::make_shared<core::FixedClock>(std::string_view("2024-03-01 09:30:15"));
    ui::DialogContext context;
    testsupport::ScriptedPrompt prompt;
};

TEST_F(DiscountNumberDialogTest, TheRateModeOpensAtAHundredAndReturnsAFraction)
{
    DiscountNumberDialogModel model(0, "折扣率", true, prompt);
    TFrmDiscountNumberInput dialog(model, context);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("请输入"));
    EXPECT_EQ(dialog.Edit()->text(), "100");
    EXPECT_EQ(dialog.UnitLabel()->text(), "%");
    EXPECT_TRUE(dialog.RatePanel()->isDown());
    EXPECT_FALSE(dialog.MoneyPanel()->isDown());
    const std::vector<QString> captions = dialog.KeypadCaptions();
    // Fatal on purpose: indexes 12 and 13 are read next and would run past a shorter list.
    ASSERT_EQ(captions.size(), 15u);
    EXPECT_EQ(captions[12], QString::fromUtf8("取消(ESC)"));
    EXPECT_EQ(captions[13], QString::fromUtf8("确定(Enter)"));
    ASSERT_NE(dialog.Keypad()->Key(QString::fromUtf8("确定(Enter)")), nullptr);

    // A tap 100 ms after showing types nothing; 250 ms later it does.
    dialog.Edit()->clear();
    clock->Advance(100);
    dialog.TickNow();
    dialog.Keypad()->Key("8")->click();
    // Delivers anything the tap queued; otherwise the empty check could pass merely because the
    // key had not arrived yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.Edit()->text(), "");
    // The clock now stands 350 ms after showing, so the pad's delay must end between 100 and 350
    // ms.
    clock->Advance(250);
    dialog.TickNow();
    dialog.Keypad()->Key("8")->click();
    dialog.Keypad()->Key("5")->click();
    QCoreApplication::processEvents();
    QTest::keyClicks(dialog.Edit(), "x");
    EXPECT_EQ(dialog.Edit()->text(), "85") << "letters are not typed";
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The typed 85 is a percentage, and the model hands back 85 / 100 = 0.85.
    EXPECT_DOUBLE_EQ(model.Value(), 0.85);
    EXPECT_TRUE(model.IsRate());
}

TEST_F(DiscountNumberDialogTest, TheMoneyModeStartsAtZeroAndABlankEditDoesNotClose)
{
    DiscountNumberDialogModel model(0, "折扣金额", false, prompt);
    TFrmDiscountNumberInput dialog(model, context);
    dialog.show();
    EXPECT_EQ(dialog.Edit()->text(), "0");
    EXPECT_EQ(dialog.UnitLabel()->text(), QString::fromUtf8("元"));
    EXPECT_TRUE(dialog.MoneyPanel()->isDown());
    EXPECT_EQ(dialog.KeypadCaptions()[13], QString::fromUtf8("确定"));

    // setText bypasses any validator, so the blanks reach the OK handling.
    dialog.Edit()->setText("  ");
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "a blank edit stays open";

    // A click on the rate panel, then back to money.
    dialog.RatePanel()->click();
    EXPECT_EQ(dialog.Edit()->text(), "100");
    EXPECT_EQ(dialog.UnitLabel()->text(), "%");
    dialog.MoneyPanel()->click();
    // Switching panels resets the edit to the mode's default, so 12.5 is entered only after the
    // last switch.
    EXPECT_EQ(dialog.Edit()->text(), "0");
    dialog.Edit()->setText("12.5");
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Money comes back as typed, with no division by 100.
    EXPECT_DOUBLE_EQ(model.Value(), 12.5);
    EXPECT_FALSE(model.IsRate());
}

TEST(DiscountNumberDialogModelTest, ANumberTheEditCannotReadIsRefusedInTheSystemsWords)
{
    testsupport::ScriptedPrompt prompt;
    DiscountNumberDialogModel model(0, "", false, prompt);
    model.Show();
    EXPECT_FALSE(model.RateMode()) << "no configured type: money";
    // Both use only characters found in numbers, yet neither parses: one has two points, the other
    // a sign without digits.
    for (const char *text : {"1.2.3", "-"}) {
        prompt.ExpectMessage("您的输入不合理，请检查您的输入是否正确！");
        EXPECT_FALSE(model.Ok(text)) << text;
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace checkouttest
