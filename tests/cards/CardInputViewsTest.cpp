// The card-user input and card repair dialogs' views offscreen: the function keys select the
// media, the keypad works only 100 ms after the dialog shows, a tapped key goes through the
// model's key filter, and the repair dialog's keys.
#include "CardParamFakes.h"
#include "TillFixture.h"
#include "UiTestApp.h"
#include "cards/input/TFrmCardUserInput.h"
#include "cards/repair/TFrmCardRepair.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace cards {
namespace {

// Lends the views a fake parameter service, a recording keyboard and a clock that moves only when
// told, so the real models run behind the dialogs without a till or a wait.
class CardInputViewsTest : public params::testing::TillTest
{
protected:
    CardInputViewsTest()
    {
        // Qt needs its application object before the first widget is made.
        uitest::EnsureApp();
        params::testing::Lend<services::ICardParameterService>(parameters);
        parameters.Crm = "{}";
        parameters.Types.Add()->CardTypeCode = 1;
        parameters.Types.GetItems(0)->CardTypeName = "金卡";
        state.Online = true;
        env.Prompt = &prompt;
        env.Keyboard = &keyboard;
        env.Shortcuts = true;
        context.clock = &clock;
    }
    // The registry must not keep the service beyond this point, since the fake is a member that
    // goes with the fixture.
    ~CardInputViewsTest() override { localdb::UnregisterLocalService<services::ICardParameterService>(); }

    testsupport::TScopedHost scopedHost{host};
    FakeCardParameters parameters;
    platform::TRecordingKeyboardSignal keyboard;
    CardUserInputEnv env;
    // Time stands still until a test advances it, which makes the 100 ms guard exact.
    core::FixedClock clock{now};
    ui::DialogContext context;
};

using params::testing::FakeCardParameters;

// Keys are sent to the edit and not to the dialog, because the edit has the focus in use and the
// function keys must work from there.
TEST_F(CardInputViewsTest, FunctionKeysSelectTheMediaAndTheKeypadWaitsForTheGuard)
{
    CardUserInputModel model(cardops::kQuery, env);
    EXPECT_EQ(keyboard.CapsLockOffs, 1) << "Caps Lock off when the dialog is made";
    model.Show();
    TFrmCardUserInput view(model, context);
    view.show();
    EXPECT_EQ(view.size(), QSize(367, 425));
    EXPECT_EQ(view.MediumButtonOf(InputMedium::Phone)->text(), QString::fromStdString("手机号码(F6)"));
    EXPECT_EQ(view.Edit()->alignment() & Qt::AlignRight, Qt::AlignRight);
    // With the input method off, typed keys and a reader's keystrokes arrive as plain characters
    // and are not held in a composition.
    EXPECT_FALSE(view.Edit()->testAttribute(Qt::WA_InputMethodEnabled));

    QTest::keyClick(view.Edit(), Qt::Key_F6);
    EXPECT_EQ(model.Selected(), InputMedium::Phone);
    EXPECT_NE(view.MediumButtonOf(InputMedium::Phone)->styleSheet().indexOf("yellow"), -1);
    QTest::keyClick(view.Edit(), Qt::Key_F7);
    EXPECT_EQ(model.Selected(), InputMedium::PayCode);
    QTest::keyClick(view.Edit(), Qt::Key_F5);
    EXPECT_EQ(model.Selected(), InputMedium::CardNo);

    QPushButton *one = view.Key("1");
    ASSERT_NE(one, nullptr);
    // Runs the dialog's timer step by hand. The keypad is enabled by a tick that finds 100 ms gone
    // by, not by the passing time alone.
    view.TickNow();
    EXPECT_FALSE(one->isEnabled()) << "not before 100 ms";
    clock.Advance(100);
    view.TickNow();
    ASSERT_TRUE(one->isEnabled());
    QTest::mouseClick(one, Qt::LeftButton);
    // This key enters two zeros in one tap, so "1" and "00" give "100".
    QTest::mouseClick(view.Key("00"), Qt::LeftButton);
    EXPECT_EQ(model.Edit(), "100");
    EXPECT_EQ(view.Edit()->text(), QString("100"));
    // the phone medium passes digits only, typed or tapped
    QTest::keyClick(view.Edit(), Qt::Key_F6);
    // The text "100" survives the change to the phone medium; the letter is dropped and the 2
    // appended, giving "1002".
    QTest::keyClicks(view.Edit(), "a2");
    EXPECT_EQ(model.Edit(), "1002");

    QTest::keyClick(view.Edit(), Qt::Key_Escape);
    EXPECT_EQ(model.State(), CardUserInputModel::Outcome::Cancelled);
    EXPECT_FALSE(view.isVisible());
}

TEST_F(CardInputViewsTest, TheRepairDialogsKeys)
{
    model::TCardUser card;
    card.CardUserNum = 17;
    card.CardUserCustName = "张三";
    card.CardUserCardType = 1;
    CardRepairParts parts;
    parts.Prompt = &prompt;
    parts.Keyboard = &keyboard;
    CardRepairModel model(card, parts);
    EXPECT_EQ(keyboard.CapsLockOffs, 1);
    TFrmCardRepair view(model, context);
    view.show();
    QTest::mouseClick(view.Key("1"), Qt::LeftButton);
    QTest::mouseClick(view.Key("00"), Qt::LeftButton);
    EXPECT_EQ(view.PrintedNum()->text(), QString("100"));
    // The number typed in the prompt replaces the "100" already in the edit and is not appended to
    // it.
    prompt.Expect(testsupport::PromptKind::InputCode, repairtexts::kAskNumber).Answer("12345");
    QTest::mouseClick(view.Key("..."), Qt::LeftButton);
    EXPECT_EQ(model.PrintedNum(), "12345");
    QTest::keyClick(view.PrintedNum(), Qt::Key_F12);
    EXPECT_FALSE(view.isVisible());
}

// A number refused for not being the card's stays selected: the reader's next swipe (its keys,
// then Enter) or a keypad tap replaces it instead of adding to it.
TEST_F(CardInputViewsTest, TheRepairDialogsNextSwipeReplacesARefusedNumber)
{
    model::TCardUser card;
    card.CardUserNum = 17;
    card.CardUserPrintedNum = "555";
    CardRepairParts parts;
    parts.Prompt = &prompt;
    parts.Keyboard = &keyboard;
    // Each pass gets its own model and view, so both start with an empty number.
    for (const bool byKeypad : {false, true}) {
        SCOPED_TRACE(byKeypad ? "a keypad tap" : "a swipe");
        CardRepairModel model(card, parts);
        TFrmCardRepair view(model, context);
        view.show();
        QTest::keyClicks(view.PrintedNum(), "999");
        prompt.ExpectMessage(repairtexts::kMismatch);
        QTest::keyClick(view.PrintedNum(), Qt::Key_Return);
        // The selection is what makes the next input replace the text: the first key typed over
        // "999" removes it.
        EXPECT_EQ(view.PrintedNum()->selectedText(), QString("999"));
        if (byKeypad)
            QTest::mouseClick(view.Key("5"), Qt::LeftButton);
        else
            QTest::keyClicks(view.PrintedNum(), "555");
        // Without the replacement the tap would give "9995" and the swipe "999555", and neither
        // could match the card's "555".
        EXPECT_EQ(model.PrintedNum(), byKeypad ? "5" : "555");
        EXPECT_EQ(view.PrintedNum()->text(), QString(byKeypad ? "5" : "555"));
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

} // namespace
} // namespace cards
