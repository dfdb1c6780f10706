// The lock screen's model over the real embedded database: the reminder lines and their ticker
// on the manual scheduler, the password unlock with plain and keyed passwords, the dead zone,
// the face unlock on a simulated face terminal, the customer screen's pause notice and the way
// out of the program from the locked till.
#include "LockFixture.h"

#include "core/Gbk.h"
#include "shell/lock/IdleCountdownModel.h"
#include "support/DeviceFakes.h"

#include <chrono>

namespace shell::maintest {
namespace {

using namespace std::chrono_literals;

// Expected before each face result whenever a terminal address is set; without an address the
// refusal comes at once and this message is not shown.
constexpr const char *kFaceBusy = "正在发起人脸识别，请站在机器前！";

// --- the countdown overlay -------------------------------------------------------------------

TEST(IdleCountdownModelTest, TheScreenSaverTakesTheTopMostPlaceAndGivesItUpBeforeHiding)
{
    // Captured by reference, so the change to false further down reaches the model that already
    // exists.
    bool screenSaver = true;
    lock::TIdleCountdownModel m([&] { return screenSaver; });
    std::vector<std::string> seen;
    // Notes both flags at each change, which makes the order of the steps inside Hide() visible.
    m.Changed = [&] { seen.push_back(std::string(m.Showing() ? "shown" : "hidden") + (m.TopMost() ? " top" : "")); };
    m.Show("10");
    m.Show("9");
    m.Hide();
    // Two shows give "shown top" twice. Hide() then reports two changes: first the top-most place
    // is given up while the overlay still shows, then it hides. Hiding in one step would leave out
    // the plain "shown".
    EXPECT_EQ(seen, (std::vector<std::string>{"shown top", "shown top", "shown", "hidden"}));
    screenSaver = false;
    m.Show("10");
    EXPECT_FALSE(m.TopMost());
    EXPECT_EQ(m.Text(), "10");
}

// --- reminders --------------------------------------------------------------------------------

class LockRemindersTest : public LockTest
{
protected:
    void SetUp() override
    {
        LockTest::SetUp();
        // today is Tuesday 2024-03-05
        items->Add(Item(1, "N2", "两天新品", 3.5, core::StrToDateTime("2024-03-03 08:00:00")));
        // From 25 January to 5 March 2024 is 40 days, leap day included, far beyond the 3-day
        // bound.
        items->Add(Item(2, "N40", "旧品", 8, core::StrToDateTime("2024-01-25 08:00:00")));
        // "L1|" and 20 letters fill 23 bytes: the 24th is the first byte of "苹"
        items->Add(Item(3, "L1", "ABCDEFGHIJKLMNOPQRST苹果", 12, core::TDateTime(0)));
        // Tuesday is the second flag, so this price applies today. Its standard price 12.5 differs
        // from the item's regular 12 on purpose of the check below: the line must show 12.50, the
        // promotion's figure.
        AddSpecialPrice({false, true, false, false, false, false, false}, 3, 12.5, 9.9);
        // Monday only. Item 1 is thus listed as new but not as a special price.
        AddSpecialPrice({true, false, false, false, false, false, false}, 1, 3.5, 2);
    }
};

TEST_F(LockRemindersTest, NewItemsAndTodaysSpecialPricesMakeTheLinesInGbkColumns)
{
    // The text is cut at 24 bytes of GBK. A Chinese character takes two, so "苹" would need bytes
    // 24 and 25 and is dropped whole instead of being split; 23 bytes remain.
    EXPECT_EQ(lock::ReminderItemText(*items->GetItems(2)), "L1|ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(lock::ReminderItemText(*items->GetItems(0)), "N2|两天新品");

    // Each line is 50 columns: 10 for the kind with its two spaces, 24 for the item, 8 for each
    // price. "N2|两天新品" takes 3 + 8 = 11 columns and so gets 13 spaces. The cut L1 text has 23 and
    // gets one.
    const std::vector<std::string> lines = lock::BuildReminderLines(Reminders(), clock->Now());
    ASSERT_EQ(lines.size(), 3u);
    // The leading empty line counts as a line of its own in the rotation and in the limit of five.
    EXPECT_EQ(lines[0], "");
    // the item made 2 days ago is new within 3 days; the one of 40 days is not; Monday's special
    // price gives no line on a Tuesday
    EXPECT_EQ(lines[1], "新品提醒  N2|两天新品" + std::string(13, ' ') + "    3.50" + std::string(8, ' '));
    EXPECT_EQ(lines[2], "特价促销  L1|ABCDEFGHIJKLMNOPQRST " + std::string("   12.50") + "    9.90");
    // Starts at 1 because the empty first line has no width.
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(core::GbkWidth(lines[i]), 50u) << lines[i];

    lock::TLockScreenModel m(Env());
    m.Show(1000, 800);
    // The header follows the same columns: 10, then 8 + 16 = 24, then twice 8. It stays aligned
    // with the lines only while both keep these widths.
    EXPECT_EQ(m.Header, "提醒类型  商品项目" + std::string(16, ' ') + "    售价  促销价");
    EXPECT_TRUE(m.RemindersVisible);

    // the bound moved to 1 day: the item of 2 days is old too
    boundDays = 1;
    // Left are the empty line and the special price; the bound does not touch promotions.
    EXPECT_EQ(lock::BuildReminderLines(Reminders(), clock->Now()).size(), 2u);
}

// The expected counts include the empty first line: three lines are that one, one new item and one
// special price.
TEST_F(LockRemindersTest, ThreeLinesRotateEveryTwoSecondsFiveStandStillAndMoreArePadded)
{
    lock::TLockScreenModel m(Env());
    m.Show(1000, 800);
    const std::vector<std::string> first = m.Lines;
    ASSERT_EQ(first.size(), 3u);
    EXPECT_TRUE(m.TickerRunning());
    // One millisecond short of the step, so the next Advance(1ms) shows that the step falls at
    // exactly two seconds.
    scheduler.Advance(1999ms);
    EXPECT_EQ(m.Lines, first);
    scheduler.Advance(1ms);
    // A step moves the top line to the end, so the order 0, 1, 2 becomes 1, 2, 0.
    EXPECT_EQ(m.Lines, (std::vector<std::string>{first[1], first[2], first[0]}));
    EXPECT_EQ(m.ReminderText(), first[1] + "\n" + first[2] + "\n" + first[0]);

    // the mouse over the list holds it; leaving lets it move again
    m.MouseOverReminders(true);
    EXPECT_FALSE(m.TickerRunning());
    scheduler.Advance(6000ms);
    EXPECT_EQ(m.Lines[0], first[1]);
    m.MouseOverReminders(false);
    // After the mouse has left, a full two seconds bring exactly one more step, from first[1] to
    // first[2] at the top.
    scheduler.Advance(2000ms);
    EXPECT_EQ(m.Lines[0], first[2]);

    // the empty line and four reminders: five lines that never move
    items->Add(Item(4, "N4", "新品四", 1, core::StrToDateTime("2024-03-05 08:00:00")));
    // Items 1, 4 and 5 are now new and item 3 has its special price: with the empty line that
    // makes five, the largest count that stands still.
    items->Add(Item(5, "N5", "新品五", 1, core::StrToDateTime("2024-03-04 08:00:00")));
    lock::TLockScreenModel five(Env());
    five.Show(1000, 800);
    ASSERT_EQ(five.Lines.size(), 5u);
    const std::vector<std::string> still = five.Lines;
    scheduler.Advance(10000ms);
    EXPECT_EQ(five.Lines, still);

    // six lines get five empty ones at the end
    items->Add(Item(6, "N6", "新品六", 1, core::StrToDateTime("2024-03-04 08:00:00")));
    // The empty line, four new items and one special price are six lines; five empty ones follow,
    // which gives 11. Indexes 6 to 10 are the padding.
    const std::vector<std::string> padded = lock::BuildReminderLines(Reminders(), clock->Now());
    ASSERT_EQ(padded.size(), 11u);
    for (std::size_t i = 6; i < padded.size(); ++i)
        EXPECT_EQ(padded[i], "");
}

TEST_F(LockRemindersTest, TheNoReminderTenantGetsNeitherHeaderNorLinesNorTicker)
{
    // Set before the model is built and shown. The book decides only about the reminders here:
    // branch and user texts appear as for other tenants.
    context->Session().Book = "4301";
    lock::TLockScreenModel m(Env());
    m.Show(1000, 800);
    EXPECT_FALSE(m.RemindersVisible);
    EXPECT_TRUE(m.Lines.empty());
    EXPECT_FALSE(m.TickerRunning());
    EXPECT_EQ(m.BranchText, "测试--七号店");
    EXPECT_EQ(m.UserText, "锁屏帐号：c6");
}

// --- the password unlock ----------------------------------------------------------------------

TEST_F(LockTest, TheLoggedInCashiersPasswordUnlocksOutsideTheDeadZoneAndTheLinkAnywhere)
{
    // User 6 covers the plain password, user 5 the one encrypted with a key; all other
    // expectations are the same for both.
    for (const int user : {6, 5}) {
        SCOPED_TRACE(user);
        LogIn(user);
        const std::string right = user == 6 ? "Abc" : "Pw9";
        lock::TLockScreenModel m(Env());
        int closes = 0;
        m.Close = [&] { ++closes; };
        m.Show(1000, 800);
        // The dead zone is the top-left part of the screen: 20 % of the width 1000 is 200, 40 % of
        // the height 800 is 320.
        EXPECT_EQ(m.DeadZoneWidth, 200);
        EXPECT_EQ(m.DeadZoneHeight, 320);
        // inside the dead zone nothing asks
        m.PressBackground(10, 10);
        // The last point inside, as both limits are exclusive. The presses further down use (200,
        // 10) and (10, 320): one coordinate on its limit is enough to be outside.
        m.PressBackground(199, 319);
        EXPECT_TRUE(prompt.AllAnswered());
        // a wrong password is told and the pad asks again; a cancel ends it: still locked
        prompt.Expect(PromptKind::InputPassword, "请输入密码").Answer("abc");
        // The typed "abc" differs from user 6's "Abc" only in case, so the comparison must heed
        // case.
        prompt.ExpectMessage("密码不正确！");
        prompt.Expect(PromptKind::InputPassword, "请输入密码").Cancel();
        m.PressBackground(200, 10);
        EXPECT_TRUE(prompt.AllAnswered());
        prompt.Expect(PromptKind::InputPassword, "请输入密码").Cancel();
        m.PressBackground(10, 320);
        EXPECT_FALSE(m.CanClose);
        EXPECT_EQ(closes, 0);
        // the link has no dead zone
        prompt.Expect(PromptKind::InputPassword, "请输入密码").Answer(right);
        // Success sets CanClose and Unlocked, calls Close once, and stops the ticker so that it no
        // longer runs for a closed form. The session's user stays the same.
        m.ClickUnlock();
        EXPECT_TRUE(m.CanClose);
        EXPECT_TRUE(m.Unlocked);
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(m.TickerRunning());
        EXPECT_EQ(context->Session().ActiveUser()->AppUserNum, user);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

// Covers both kinds of branch: with passwords the key opens the pad, with face recognition it
// opens nothing and the link's text drops the key's name.
TEST_F(LockTest, EscAndF12UnlockByPasswordOnlyWithoutFaceRecognition)
{
    lock::TLockScreenModel m(Env());
    m.Show(1000, 800);
    EXPECT_EQ(m.UnlockText, "点击解锁(F12)") << "the link names the key of the pad";
    // a mistyped password: the pad asks again at once, and the digits typed next go into it
    prompt.Expect(PromptKind::InputPassword, "请输入密码").Answer("Abd");
    prompt.ExpectMessage("密码不正确！");
    prompt.Expect(PromptKind::InputPassword, "请输入密码").Answer("Abc");
    // A single key press runs through all three prompts expected above; the second pad opens
    // without another key.
    m.CancelKey();
    EXPECT_TRUE(m.Unlocked);
    EXPECT_TRUE(prompt.AllAnswered());

    faceBranch = true;
    lock::TLockScreenModel face(Env());
    face.Show(1000, 800);
    // No prompt is expected here, so the key has to be ignored without asking for a password or
    // starting a recognition.
    face.CancelKey();
    EXPECT_FALSE(face.CanClose);
    EXPECT_EQ(face.UnlockText, "点击解锁") << "no key opens a pad there";
    EXPECT_TRUE(prompt.AllAnswered());
}

// --- the face unlock --------------------------------------------------------------------------

TEST_F(LockTest, TheFaceUnlocksOnlyTheLoggedInCashier)
{
    // One row is one attempt on a fresh lock. An empty url stops before the terminal is asked, an
    // empty face means no reply at all, and "-" a reply that names no employee.
    struct Case
    {
        const char *name;
        std::string url;
        //! "": the terminal answers nothing; otherwise the employee before it ("-": nobody).
        std::string face;
        std::string refusal; //!< empty: unlocked
    };
    // The rows get further through the unlock one after another: address, reply, recognised
    // number, known user, right to the till, right to sell, and last being the logged-in user.
    const std::vector<Case> cases = {
        {"no terminal address", "", "6", "人脸识别未配置服务器！"},
        {"an empty reply", "http://10.0.0.5", "", "人脸识别验证失败！"},
        {"nobody recognised", "http://10.0.0.5", "-", "人脸识别查询失败！"},
        {"an unknown number", "http://10.0.0.5", "777", "人脸识别未查询对应用户！"},
        {"a user kept off the till", "http://10.0.0.5", "2", "用户[a01]不允许登录前台收银！"},
        {"a cashier who may not sell", "http://10.0.0.5", "3", "收银员[c3]不允许登录前台收银！"},
        {"another cashier's face", "http://10.0.0.5", "9",
         "人脸识别用户[other]不是当前登录用户，请使用本人密码解锁！"},
        {"the logged-in cashier", "http://10.0.0.5", "6", ""},
    };
    faceBranch = true;
    // With no terminal registered, AccessTerminal() yields the one that answers nothing, which the
    // row with the empty face needs.
    devices::voice::RegisterAccessTerminal(nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        lock::TLockScreenEnv env = Env();
        env.FaceUrl = c.url;
        if (c.face.empty())
            env.Terminal = &devices::voice::AccessTerminal();
        else
            script.Recognise(c.face == "-" ? "" : c.face);
        // The backend keeps its calls over all rows, so each row compares with the count taken
        // just before its own attempt.
        const std::size_t before = library->Calls().size();
        lock::TLockScreenModel m(std::move(env));
        m.Show(1000, 800);
        if (!c.url.empty())
            prompt.Expect(PromptKind::TimedMessage, kFaceBusy);
        if (!c.refusal.empty())
            prompt.ExpectMessage(c.refusal);
        // Well outside the dead zone of 200 x 320, so the press starts the unlock.
        m.PressBackground(600, 600);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(m.Unlocked, c.refusal.empty());
        EXPECT_EQ(m.CanClose, c.refusal.empty());
        // These two rows send nothing to the simulated library: one has no address, the other uses
        // a different terminal.
        if (c.url.empty() || c.face.empty())
            continue;
        // one recognition request, to the terminal's address with the fixed body
        const auto requests = library->Calls();
        // Asserted rather than expected, because the checks after it read the last call. Exactly
        // one more call means that there is no retry.
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().entry, "faceRecognition");
        EXPECT_EQ(std::get<std::string>(requests.back().args[0]),
                  "http://10.0.0.5/ISAPI/AccessControl/faceRecognition/order?format=json");
        EXPECT_EQ(std::get<std::string>(requests.back().args[1]), "{\"faceRecognitionEnabled\":true}");
        EXPECT_TRUE(log.Contains("Face_result:{"));
    }
    // No row replaces the session's user, not even those where another known user's face was
    // recognised.
    EXPECT_EQ(context->Session().ActiveUser()->AppUserNum, 6);
}

// The link writes "Face_Result:" with a capital R, the press on the background "Face_result:".
// Both spellings are looked for, as either would be a log line without a reply.
TEST_F(LockTest, TheLinkLogsTheFaceReplyOnlyWhenThereIsOne)
{
    faceBranch = true;
    devices::voice::RegisterAccessTerminal(nullptr);
    {
        // The block ends this capture before the second one starts, so the two attempts are looked
        // at separately.
        testsupport::LogCapture log;
        lock::TLockScreenEnv env = Env();
        env.FaceUrl = faceUrl;
        env.Terminal = &devices::voice::AccessTerminal();
        lock::TLockScreenModel m(std::move(env));
        m.Show(1000, 800);
        prompt.Expect(PromptKind::TimedMessage, kFaceBusy);
        prompt.ExpectMessage("人脸识别验证失败！");
        m.ClickUnlock();
        EXPECT_FALSE(log.Contains("Face_Result:"));
        EXPECT_FALSE(log.Contains("Face_result:"));
    }
    testsupport::LogCapture log;
    lock::TLockScreenEnv env = Env();
    env.FaceUrl = faceUrl;
    script.Recognise("6");
    lock::TLockScreenModel m(std::move(env));
    m.Show(1000, 800);
    prompt.Expect(PromptKind::TimedMessage, kFaceBusy);
    m.ClickUnlock();
    EXPECT_TRUE(m.Unlocked);
    EXPECT_TRUE(log.Contains("Face_Result:{"));
}

TEST_F(LockTest, AnErrorOfTheUnlockIsShownAndKeepsTheTillLockedAndUnreadableRemindersLockAnyway)
{
    faceBranch = true;
    lock::TLockScreenEnv env = Env();
    env.FaceUrl = faceUrl;
    // Thrown after the face was recognised, when the user is looked up. The error's own text must
    // reach the cashier as a message, and CanClose must stay false.
    env.ReadUser = [](int) -> std::unique_ptr<model::TAppUser> { throw core::Exception("用户表读取失败"); };
    // This one fails while the lock is being shown. It costs only the reminder lines: no message
    // is expected and the till locks all the same.
    env.Reminders.Items = []() -> std::shared_ptr<const model::TPosItemArray> {
        throw core::Exception("商品缓存读取失败");
    };
    // User 6 is the logged-in cashier, so without the failing read this face would unlock; the
    // refusal is due to the error alone.
    script.Recognise("6");
    lock::TLockScreenModel m(std::move(env));
    m.Show(1000, 800);
    EXPECT_TRUE(m.Lines.empty());
    prompt.Expect(PromptKind::TimedMessage, kFaceBusy);
    prompt.ExpectMessage("用户表读取失败");
    m.PressBackground(600, 600);
    EXPECT_FALSE(m.CanClose);
    EXPECT_TRUE(prompt.AllAnswered());
}

// --- the pause notice -------------------------------------------------------------------------

TEST_F(LockTest, ASecondScreenShowsThePauseWhileLockedAndAPoleDisplayNothing)
{
    for (const char *port : {"iSmart", "COM1"}) {
        SCOPED_TRACE(port);
        // The recording screen belongs to the fixture and would otherwise carry the notices of the
        // first port into the second.
        screen.notices.clear();
        const auto display = DisplaySettings(port);
        // The callback stands in for showing the form: it shows the model and unlocks it. The
        // return value tells whether the lock ended by an unlock.
        const bool unlocked = lock::ShowLockScreen(Env(display.get()), [&](lock::TLockScreenModel &m) {
            m.Show(1000, 800);
            prompt.Expect(PromptKind::InputPassword, "请输入密码").Answer("Abc");
            m.ClickUnlock();
        });
        EXPECT_TRUE(unlocked);
        // The second screen hears "not active" twice and then "active" once. With a pole display
        // on a serial port the customer screen is not told at all.
        if (std::string(port) == "iSmart")
            EXPECT_EQ(screen.notices, (std::vector<bool>{false, false, true}));
        else
            EXPECT_TRUE(screen.notices.empty());
    }
}

// --- the way out ------------------------------------------------------------------------------

TEST_F(LockTest, TheProgramEndsFromTheLockOnlyWithTheCashiersPassword)
{
    // Comes before Env(), which passes model.get() on as the window.
    Model();
    context->LoadConfiguration();
    // From here WasClosedNormally() has to stay false through three failed attempts and turn true
    // only with the fourth.
    context->MarkRunning();
    lock::TLockScreenModel m(Env());
    int closes = 0;
    m.Close = [&] { ++closes; };
    m.Show(1000, 800);

    // A refused confirmation ends the attempt: no password pad is expected after it.
    prompt.ExpectConfirm("是否退出程序？【确认】退出程序【取消】停留锁屏界面").Answer(false);
    m.ExitClick();
    prompt.ExpectConfirm("是否退出程序？【确认】退出程序【取消】停留锁屏界面").Answer(true);
    prompt.Expect(PromptKind::InputPassword, "请输入密码").Answer("nope");
    // Unlike the unlock, a wrong password here is told once and the pad does not come back; the
    // cashier has to click exit again.
    prompt.ExpectMessage("密码不正确！");
    m.ExitClick();
    prompt.ExpectConfirm("是否退出程序？【确认】退出程序【取消】停留锁屏界面").Answer(true);
    prompt.Expect(PromptKind::InputPassword, "请输入密码").Cancel();
    m.ExitClick();
    // After a refusal, a wrong password and a cancel nothing has happened: no normal close is
    // noted, no exit requested, and the lock still stands.
    EXPECT_FALSE(context->WasClosedNormally());
    EXPECT_TRUE(process.exits.empty());
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(m.CanClose);

    testsupport::LogCapture log;
    prompt.ExpectConfirm("是否退出程序？【确认】退出程序【取消】停留锁屏界面").Answer(true);
    prompt.Expect(PromptKind::InputPassword, "请输入密码").Answer("Abc");
    m.ExitClick();
    EXPECT_TRUE(context->WasClosedNormally());
    EXPECT_EQ(closes, 1);
    // The form closes although Unlocked stays false, which keeps leaving the program distinct from
    // going back to the sale.
    EXPECT_FALSE(m.Unlocked);
    // Exactly one exit is requested, with code 0, and the recognition is released once.
    EXPECT_EQ(process.exits, std::vector<int>{0});
    EXPECT_EQ(calls, std::vector<std::string>{"release recognition"});
    EXPECT_TRUE(log.Contains("锁屏用户退出系统"));
    EXPECT_TRUE(log.Contains("用户退出系统"));
    // neither password reached the log
    EXPECT_FALSE(log.Contains("Abc"));
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace shell::maintest
