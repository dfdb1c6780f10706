// The member input dialog and the password keypad offscreen: a panel click selects its medium
// and prompt, the keypad works only 100 ms after the dialog shows, the large layout's keys, the
// keypad dialog's F2 and F12, and the PIN pad's device failure shown for its second.
#include "CardParamFakes.h"
#include "TillFixture.h"
#include "UiTestApp.h"
#include "cards/member/TFrmVipCustomerInput.h"
#include "cards/pinpad/PasswordPadViews.h"
#include "support/DeviceFakes.h"
#include "support/SimulatedPinPad.h"

#include <gtest/gtest.h>

#include <functional>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace cards {
namespace {

// The tests drive a model and its view as a pair: the model is built over env and shown, the view
// is built over the model, and Qt events go to the view's widgets while both sides are checked.
// Time stands still unless a test moves it, so delays are exact rather than waited for.
class MemberViewsTest : public params::testing::TillTest
{
protected:
    // EnsureApp comes first because Qt needs its application object before a widget can exist. The
    // parameters are lent to the service registry here and withdrawn in the destructor.
    MemberViewsTest()
    {
        uitest::EnsureApp();
        params::testing::Lend<services::ICardParameterService>(parameters);
        parameters.Crm = "{}";
        state.Online = true;
        env.Prompt = &prompt;
        env.Shortcuts = true;
        context.clock = &clock;
    }
    // The destructor body runs before the members are destroyed, so the service is withdrawn while
    // parameters is still alive.
    ~MemberViewsTest() override { localdb::UnregisterLocalService<services::ICardParameterService>(); }

    testsupport::TScopedHost scopedHost{host};
    params::testing::FakeCardParameters parameters;
    MemberInputEnv env;
    core::FixedClock clock{now};
    ui::DialogContext context;
};

TEST_F(MemberViewsTest, APanelClickSelectsItsMediumAndTheKeypadWaits)
{
    MemberInputModel model(memberops::kDiscount, env);
    model.Show();
    TFrmVipCustomerInput view(model, context);
    view.show();
    EXPECT_EQ(view.windowTitle(), QString::fromUtf8("会员输入"));
    EXPECT_EQ(view.Tips()->text(), QString::fromUtf8("【请扫描付款码/卡号/手机号码：】"));
    EXPECT_EQ(view.PanelOf(MemberMedium::Phone)->text(), QString::fromUtf8("手机号码(F7)"));
    QTest::mouseClick(view.PanelOf(MemberMedium::Phone), Qt::LeftButton);
    EXPECT_EQ(model.Selected(), MemberMedium::Phone);
    EXPECT_EQ(view.Tips()->text(), QString::fromUtf8("【请输入手机号码：】"));
    // indexOf gives -1 when the text is absent, so this checks that the selected panel's style
    // names yellow.
    EXPECT_NE(view.PanelOf(MemberMedium::Phone)->styleSheet().indexOf("yellow"), -1);
    QTest::keyClick(view.Edit(), Qt::Key_F8);
    EXPECT_EQ(model.Selected(), MemberMedium::PayCode);

    QPushButton *seven = view.Key("7");
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->size(), QSize(110, 90));
    // The clock has not moved since the view was shown, so this tick must leave the keys disabled.
    // After Advance(100) the next tick enables them: the limit itself counts as enough.
    view.TickNow();
    EXPECT_FALSE(seven->isEnabled()) << "not before 100 ms";
    clock.Advance(100);
    view.TickNow();
    ASSERT_TRUE(seven->isEnabled());
    QTest::mouseClick(seven, Qt::LeftButton);
    // One tap on "00" adds two characters, so "7" followed by "00" reads "700".
    QTest::mouseClick(view.Key("00"), Qt::LeftButton);
    EXPECT_EQ(view.Edit()->text(), QString("700"));
    QTest::keyClick(view.Edit(), Qt::Key_Escape);
    EXPECT_EQ(model.State(), MemberInputModel::Outcome::Cancelled);

    // The flag is set before the second model and view are built. The same key then measures 140
    // by 122 instead of 110 by 90.
    env.LargeLayout = true;
    MemberInputModel large(memberops::kDiscount, env);
    large.Show();
    TFrmVipCustomerInput wide(large, context);
    EXPECT_EQ(wide.Key("7")->size(), QSize(140, 122));
}

// The last member's phone is offered selected: typed keys and keypad taps replace it, Enter
// takes it as it is, and once replaced the keys add to what was typed.
TEST_F(MemberViewsTest, TypingReplacesTheSelectedLastPhone)
{
    // Keys acts on the view alone. Shown is the expected text of both the model and the edit
    // field, so a change that reaches only one of them fails.
    struct Case
    {
        const char *Name;
        std::function<void(TFrmVipCustomerInput &)> Keys;
        const char *Shown;
    };
    // Backspace on a full selection empties the field instead of removing one digit, and doing
    // nothing leaves the offered number whole.
    const Case cases[] = {
        {"typed digits", [](TFrmVipCustomerInput &v) { QTest::keyClicks(v.Edit(), "139"); }, "139"},
        {"a keypad tap", [](TFrmVipCustomerInput &v) { QTest::mouseClick(v.Key("5"), Qt::LeftButton); }, "5"},
        {"backspace", [](TFrmVipCustomerInput &v) { QTest::keyClick(v.Edit(), Qt::Key_Backspace); }, ""},
        {"nothing typed", [](TFrmVipCustomerInput &) {}, "13800000001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The phone is stored again before each round's model is built, so that no round depends
        // on what the previous one typed.
        state.Memos().Cards.SetLastMemberPhone("13800000001");
        MemberInputModel model(memberops::kDiscount, env);
        model.Show();
        TFrmVipCustomerInput view(model, context);
        view.show();
        // Each round has a new view with its own 100 ms wait. Without this step the tap on "5"
        // would meet a disabled key and change nothing.
        clock.Advance(100);
        view.TickNow();
        ASSERT_EQ(view.Edit()->text(), QString("13800000001"));
        EXPECT_EQ(view.Edit()->selectedText(), QString("13800000001"));
        c.Keys(view);
        EXPECT_EQ(model.Edit(), c.Shown);
        EXPECT_EQ(view.Edit()->text(), QString(c.Shown));
    }
    state.Memos().Cards.SetLastMemberPhone("13800000001");
    MemberInputModel model(memberops::kDiscount, env);
    model.Show();
    TFrmVipCustomerInput view(model, context);
    view.show();
    QTest::keyClicks(view.Edit(), "13");
    // The second call is separate on purpose. "13" replaces the eleven selected digits and "9"
    // must then be added, giving "139"; if the view selected the text again after each key, the
    // result would be "9".
    QTest::keyClicks(view.Edit(), "9");
    EXPECT_EQ(model.Edit(), "139") << "only the selected number is replaced";
}

// A card number the member centre could not answer for stays selected: the reader's next swipe
// (its keys, then Enter) replaces it instead of adding to it.
TEST_F(MemberViewsTest, TheNextSwipeReplacesARefusedCardNumber)
{
    MemberInputModel model(memberops::kDiscount, env);
    model.Show();
    TFrmVipCustomerInput view(model, context);
    view.show();
    QTest::mouseClick(view.PanelOf(MemberMedium::CardNo), Qt::LeftButton);
    QTest::keyClicks(view.Edit(), "8800123");
    // The expected message is announced before Enter, because the box is raised and answered while
    // that key is being handled.
    prompt.Expect(testsupport::PromptKind::Message);
    QTest::keyClick(view.Edit(), Qt::Key_Return);
    EXPECT_EQ(model.State(), MemberInputModel::Outcome::Open);
    EXPECT_EQ(view.Edit()->selectedText(), QString("8800123"));
    // Without the selection these keys would be added to the old number and give "88001238800456".
    QTest::keyClicks(view.Edit(), "8800456");
    EXPECT_EQ(model.Edit(), "8800456");
    EXPECT_EQ(view.Edit()->text(), QString("8800456"));
    EXPECT_TRUE(prompt.AllAnswered());
}

// The last member's phone and card belong to the order's member entry: the points exchange,
// the paid membership and the rebinding open empty for their own customer, whom Enter alone
// would otherwise look the last one up for.
TEST_F(MemberViewsTest, AnOperationForAnotherCustomerOpensEmpty)
{
    for (const char *operation : {memberops::kPointExchange, memberops::kPaidMember, memberops::kRebind}) {
        SCOPED_TRACE(operation);
        for (const bool phone : {true, false}) {
            // One of the two memos is filled and the other cleared in each round, so the phone and
            // the card number are each tried as the single possible source of a prefill.
            state.Memos().Cards.SetLastMemberPhone(phone ? "13800000001" : "");
            state.Memos().Cards.SetLastMemberCardNo(phone ? "" : "880001");
            MemberInputModel model(operation, env);
            model.Show();
            TFrmVipCustomerInput view(model, context);
            view.show();
            clock.Advance(100);
            view.TickNow();
            EXPECT_EQ(view.Edit()->text(), QString()) << (phone ? "the last phone" : "the last card");
            // Changing the medium must not bring the stored number back either, so the field is
            // checked again under Phone and under All.
            model.SelectMedium(MemberMedium::Phone);
            EXPECT_EQ(model.Edit(), "");
            model.SelectMedium(MemberMedium::All);
            EXPECT_EQ(model.Edit(), "");
        }
    }
}

TEST_F(MemberViewsTest, TheKeypadDialogConfirmsWithF2AndCancelsWithF12)
{
    platform::TRecordingKeyboardSignal keyboard;
    {
        // The last argument is the password to verify against. Typing the same "1234" and pressing
        // F2 is therefore accepted.
        KeypadPasswordModel model(prompt, keyboard, nullptr, false, PadMode::Verify, "1234");
        model.Show();
        TFrmFIVERSTAR view(model, context);
        view.show();
        EXPECT_FALSE(view.ClearButton()->isVisible()) << "no clearing while verifying";
        EXPECT_EQ(view.ActiveKey()->text(), QString::fromUtf8("数字密码键盘"));
        QTest::keyClicks(view.Field(), "1234");
        QTest::keyClick(view.Field(), Qt::Key_F2);
        EXPECT_TRUE(model.Accepted());
    }
    {
        KeypadPasswordModel model(prompt, keyboard, nullptr, false, PadMode::Verify, "1234");
        model.Show();
        TFrmFIVERSTAR view(model, context);
        view.show();
        QTest::keyClick(view.Field(), Qt::Key_F12);
        // Done tells that the dialog has ended and Accepted how it ended. A caller that looked at
        // Done alone would take F12 for a confirmed password.
        EXPECT_TRUE(model.Done());
        EXPECT_FALSE(model.Accepted());
    }
}

TEST_F(MemberViewsTest, ThePinPadShowsTheDevicesReasonForASecondBeforeItCloses)
{
    using namespace std::chrono_literals;
    // A failure can come from opening the device or from a later entry, so a row holds both codes
    // and the text expected for them.
    struct Row
    {
        int openCode;
        std::vector<platform::TPinPadEntry> entries;
        const char *reason;
    };
    // The first row fails on opening and needs no entries. The other two open with 0 and fail in
    // the entry itself.
    const std::vector<Row> rows = {
        {-12, {}, "设备未联机"},
        {0, {{-20, ""}}, "操作已经超时"},
        {0, {{-21, ""}}, "用户按下中断键"},
    };
    for (const Row &row : rows) {
        testsupport::ManualScheduler scheduler;
        testsupport::SimulatedPinPad pad;
        pad.OpenCode = row.openCode;
        for (const auto &entry : row.entries)
            pad.Entries.push_back(entry);
        PinPadDialogModel model(pad, prompt, scheduler, PadMode::Verify, "1234");
        model.Show();
        TFrmYLE900 view(model, context);
        view.show();
        // The label is found by its object name, and findChild gives null when the name does not
        // match, hence the assertion before it is used.
        auto *tips = view.findChild<QLabel *>("lblTips");
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(tips->text(), QString());
        // The device is not tried before kStartMs has passed on the manual scheduler, which is why
        // the label was still empty above.
        scheduler.Advance(std::chrono::milliseconds(PinPadDialogModel::kStartMs));
        EXPECT_EQ(tips->text(), QString::fromUtf8(row.reason)) << row.reason;
        EXPECT_TRUE(view.isVisible()) << row.reason << ": the reason stays for its second";
        scheduler.Advance(999ms);
        EXPECT_TRUE(view.isVisible()) << row.reason;
        // 999 ms leave the dialog open and one more closes it, so the reason stays for exactly
        // 1000 ms.
        scheduler.Advance(1ms);
        EXPECT_FALSE(view.isVisible()) << row.reason;
        EXPECT_EQ(view.result(), QDialog::Rejected) << row.reason;
        EXPECT_EQ(tips->text(), QString::fromUtf8(row.reason)) << row.reason;
    }
}

} // namespace
} // namespace cards
