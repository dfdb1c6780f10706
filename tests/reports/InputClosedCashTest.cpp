// The counted-cash dialog's rules as one table of the cashier's entries: the keys an amount
// box takes, texts that are no number, the upper limit (which stores neither amount), the
// rounding to the fen of negative amounts, empty boxes, the memo appended to the shift's, the
// expected cash pre-filled, the keypad's delay after showing, and Cancel.
#include "UiTestApp.h"
#include "reports/shift/InputClosedCash.h"
#include "reports/views/InputClosedCashDialog.h"
#include "support/ScriptedPrompt.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Box = reports::InputClosedCashModel::Box;
using Outcome = reports::InputClosedCashModel::Outcome;
using testsupport::PromptKind;

struct Case
{
    const char *name;
    double expected;
    const char *cash;     //!< typed key by key into the cash box (after clearing it)
    const char *bank;     //!< typed into the bank box
    const char *memo;     //!< typed through "..." (null: not used)
    const char *oldMemo;  //!< the shift's memo before
    bool cancel;
    Outcome outcome;
    double storedCash;
    double storedBank;
    const char *storedMemo;
    const char *cashAfter; //!< the cash box's text afterwards
    Box focus;
};

TEST(InputClosedCash, TheCashiersEntriesAreFilteredCheckedRoundedAndStoredTogether)
{
    const char *refused = reports::kUnreasonableInputText;
    const Case cases[] = {
        // name, expected, cash, bank, memo, old memo, cancel, outcome, cash, bank, memo, box, focus
        {"letters cannot be typed", 0, "1a2b", "", nullptr, "", false, Outcome::Ok, 12, 0, "", "12", Box::Bank},
        {"no number empties, focuses, counts 0", 0, "1.2.3", "7", nullptr, "", false, Outcome::Ok, 0, 7, "", "", Box::Cash},
        {"too much stores neither", 0, "50", "10000000.01", nullptr, "", false, Outcome::Open, -1, -1, "旧", "50", Box::Bank},
        {"a negative amount rounds by its absolute value", 0, "-5.558", "", nullptr, "", false, Outcome::Ok, -5.56, 0, "", "-5.558", Box::Bank},
        {"empty boxes store 0", 0, "", "", nullptr, "", false, Outcome::Ok, 0, 0, "", "", Box::Bank},
        {"the memo is appended", 0, "1", "2.005", "找零", "原备注", false, Outcome::Ok, 1, 2.01, "原备注;找零", "1", Box::Bank},
        {"cancel changes nothing", 0, "5", "5", "找零", "旧", true, Outcome::Cancelled, -1, -1, "旧", "5", Box::Bank},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedPrompt prompt;
        core::FixedClock clock("2026-12-15 09:00:00");
        model::TShiftTable shift;
        shift.ShiftTableActualMoney = -1;
        shift.ShiftTableActualBankMoney = -1;
        shift.ShiftTableMemo = *c.oldMemo != '\0' ? c.oldMemo : (c.outcome == Outcome::Ok ? "" : "旧");
        reports::InputClosedCashModel dialog(prompt, clock, shift, c.expected);
        dialog.show();
        EXPECT_EQ(dialog.Focus(), Box::Cash);
        for (const char *k = c.cash; *k != '\0'; ++k)
            dialog.type(static_cast<char32_t>(*k));
        dialog.SetFocus(Box::Bank);
        for (const char *k = c.bank; *k != '\0'; ++k)
            dialog.type(static_cast<char32_t>(*k));
        if (c.memo != nullptr) {
            prompt.Expect(PromptKind::InputText, reports::kMemoInputTitle).Answer(c.memo);
            dialog.editMemo();
        }
        if (c.outcome == Outcome::Open)
            prompt.ExpectMessage(refused);
        if (c.cancel)
            dialog.cancel();
        else
            dialog.ok();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(dialog.Result(), c.outcome);
        EXPECT_NEAR(shift.ShiftTableActualMoney, c.storedCash, 1e-9);
        EXPECT_NEAR(shift.ShiftTableActualBankMoney, c.storedBank, 1e-9);
        EXPECT_EQ(shift.ShiftTableMemo, c.storedMemo);
        EXPECT_EQ(dialog.Text(Box::Cash), c.cashAfter);
        EXPECT_EQ(dialog.Focus(), c.focus);
    }
}

TEST(InputClosedCash, ShowPreFillsTheExpectedCashAndTheKeypadWaitsForItsDelay)
{
    testsupport::ScriptedPrompt prompt;
    core::FixedClock clock("2026-12-15 09:00:00");
    model::TShiftTable shift;
    reports::InputClosedCashModel dialog(prompt, clock, shift, 163.7);
    EXPECT_FALSE(dialog.KeypadEnabled()) << "disabled until shown";
    dialog.SetText(Box::Bank, "9");
    dialog.show();
    EXPECT_EQ(dialog.Text(Box::Cash), "163.70");
    EXPECT_EQ(dialog.Text(Box::Bank), "");

    // a press within 200 ms of showing is ignored, also the OK key
    clock.Advance(199);
    dialog.pressKey(reports::ClosedCashKey::Key7);
    dialog.pressKey(reports::ClosedCashKey::Ok);
    EXPECT_EQ(dialog.Text(Box::Cash), "163.70");
    EXPECT_EQ(dialog.Result(), Outcome::Open);

    clock.Advance(1);
    dialog.clearBox(Box::Cash);
    for (auto key : {reports::ClosedCashKey::Minus, reports::ClosedCashKey::Key1,
                     reports::ClosedCashKey::Point, reports::ClosedCashKey::Key2,
                     reports::ClosedCashKey::Key9, reports::ClosedCashKey::Backspace,
                     reports::ClosedCashKey::Key5})
        dialog.pressKey(key);
    EXPECT_EQ(dialog.Text(Box::Cash), "-1.25");
    EXPECT_STREQ(reports::ClosedCashKeyText(reports::ClosedCashKey::Ok), "确定");
    EXPECT_STREQ(reports::ClosedCashKeyText(reports::ClosedCashKey::Cancel), "取消");
    dialog.pressKey(reports::ClosedCashKey::Ok);
    EXPECT_EQ(dialog.Result(), Outcome::Ok);
    EXPECT_NEAR(shift.ShiftTableActualMoney, -1.25, 1e-9);

    // an expected cash of 0.0001 or less leaves the box empty
    reports::InputClosedCashModel none(prompt, clock, shift, 0.0001);
    none.show();
    EXPECT_EQ(none.Text(Box::Cash), "");
    EXPECT_TRUE(prompt.Shown().empty());
}

// The dialog offscreen: its controls by name, the keypad enabled only after the delay, a key
// typed into the focused box, a letter dropped, OK writing the shift; and its picture.
TEST(InputClosedCashView, TheKeypadTypesIntoTheFocusedBoxOnceItsDelayHasPassed)
{
    uitest::EnsureApp();
    testsupport::ScriptedPrompt prompt;
    core::FixedClock clock("2026-12-15 09:00:00");
    ui::DialogContext context;
    context.clock = &clock;
    context.screenWidth = 1024;
    model::TShiftTable shift;
    reports::InputClosedCashModel model(prompt, clock, shift, 163.7);
    reports::TFrmInputClosedCash dialog(context, model);
    dialog.show();
    QApplication::processEvents();
    dialog.TickNow();
    auto *cash = dialog.findChild<QLineEdit *>("bedtItemPrice");
    auto *bank = dialog.findChild<QLineEdit *>("bedtBank");
    ASSERT_NE(cash, nullptr);
    ASSERT_NE(bank, nullptr);
    ASSERT_NE(dialog.findChild<QLineEdit *>("edtMemo"), nullptr);
    ASSERT_NE(dialog.findChild<QPushButton *>("btnString"), nullptr);
    EXPECT_EQ(dialog.findChild<QLineEdit *>("edtMemo")->maxLength(), 120);
    EXPECT_EQ(cash->text().toStdString(), "163.70");
    EXPECT_FALSE(dialog.Key(reports::ClosedCashKey::Key7)->isEnabled());
    dialog.Key(reports::ClosedCashKey::Key7)->click();
    EXPECT_EQ(cash->text().toStdString(), "163.70");

    clock.Advance(200);
    dialog.TickNow();
    EXPECT_TRUE(dialog.Key(reports::ClosedCashKey::Key7)->isEnabled());
    EXPECT_EQ(dialog.Key(reports::ClosedCashKey::Ok)->height(), 142);
    uitest::ExpectPicture(dialog, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)), "TFrmInputClosedCash");

    dialog.findChild<QPushButton *>("bedtBankClear")->click();
    EXPECT_EQ(model.Focus(), Box::Bank);
    dialog.Key(reports::ClosedCashKey::Key8)->click();
    QTest::keyClicks(bank, "x9");
    EXPECT_EQ(bank->text().toStdString(), "89");
    QTest::keyClick(bank, Qt::Key_F8);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_NEAR(shift.ShiftTableActualMoney, 163.7, 1e-9);
    EXPECT_NEAR(shift.ShiftTableActualBankMoney, 89.0, 1e-9);
}

} // namespace
