// The checkout's three small questions: their rules headless (answers offered, the countdown on
// a manual scheduler, the voice files) and their dialogs offscreen (keys, buttons, the delayed
// OK and the voice played as the question shows).
#include "UiTestApp.h"
#include "core/prompt/CheckoutConfirmModels.h"
#include "platform/sound/IVoicePrompt.h"
#include "support/DeviceFakes.h"
#include "ui/CheckoutConfirmDialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

// Stands in for the sound device in both tests below: it keeps the names of the files it is asked
// to play, in order, and throws on request.
class RecordingVoice final : public platform::IVoicePrompt
{
public:
    void PlayVoicePrompt(const std::string &fileName) override
    {
        // Recorded before the possible throw, so a failed attempt is listed too.
        Played.push_back(fileName);
        if (Fail)
            throw std::runtime_error("no sound device");
    }
    std::vector<std::string> Played;
    bool Fail = false;
};

TEST(CheckoutConfirmModels, AnswersOfferedCountdownAndVoiceFiles)
{
    struct ThreeCase
    {
        const char *mode;
        bool tenantTwoAnswers;
        bool third;
    };
    // "储值卡" loses the third answer even with the flag off, while "会员卡" loses it only with the flag
    // on. An empty mode offers all three.
    for (const ThreeCase &c : {ThreeCase{"", false, true}, ThreeCase{"储值卡", false, false},
                               ThreeCase{"会员卡", true, false}, ThreeCase{"会员卡", false, true}}) {
        SCOPED_TRACE(c.mode);
        core::ConfirmThreeModel model("是否存款？", c.mode, c.tenantTwoAnswers);
        EXPECT_EQ(model.ThirdOffered(), c.third);
        // Without a third answer the model gives 0, which is none of the answers 1 to 3.
        EXPECT_EQ(model.ThirdAnswer(), c.third ? 3 : 0);
    }

    // Time moves only through Advance, so five seconds of countdown take no real waiting.
    testsupport::ManualScheduler scheduler;
    core::AutoConfirmModel countdown("支付成功");
    std::vector<std::string> texts;
    int elapsed = 0;
    countdown.Start(
        scheduler, [&](const std::string &text) { texts.push_back(text); }, [&] { ++elapsed; });
    // One millisecond before the end. The text with 5 comes at the start and the others after
    // 1000, 2000, 3000 and 4000 ms, which makes five texts. At 5000 ms the elapsed callback runs
    // instead of a text with 0.
    scheduler.Advance(std::chrono::milliseconds(4999));
    EXPECT_EQ(elapsed, 0);
    scheduler.Advance(std::chrono::milliseconds(1));
    EXPECT_EQ(elapsed, 1);
    EXPECT_EQ(texts, (std::vector<std::string>{"支付成功(5)", "支付成功(4)", "支付成功(3)", "支付成功(2)", "支付成功(1)"}));
    scheduler.Advance(std::chrono::milliseconds(5000));
    EXPECT_EQ(elapsed, 1) << "the countdown stops at 0";
    // Nothing may stay scheduled once the countdown is over, or it would later call back into a
    // finished question.
    EXPECT_EQ(scheduler.Pending(), 0u);

    struct VoiceCase
    {
        const char *question;
        bool vendor;
        const char *file;
    };
    // The combined question begins with the whole text of the first one, so a match on that
    // beginning alone would choose JoinWeCom.MP3 for both. The vendor flag puts Vdr before the
    // name, and a question that isn't listed gives an empty name.
    const std::vector<VoiceCase> voices = {
        {"您还不是企微好友", false, "JoinWeCom.MP3"},
        {"您还不是企微好友", true, "VdrJoinWeCom.MP3"},
        {"您还未加入企业微信群", false, "JoinWeGroup.MP3"},
        {"您还未加入企业微信群", true, "VdrJoinWeGroup.MP3"},
        {"您还不是企微好友,也未加入企业微信群", false, "JoinWeGroupAnCom.MP3"},
        {"您还不是企微好友,也未加入企业微信群", true, "VdrJoinWeGroupAnCom.MP3"},
        {"请出示会员码", false, ""},
        {"请出示会员码", true, ""},
    };
    RecordingVoice voice;
    for (const VoiceCase &c : voices) {
        SCOPED_TRACE(c.question);
        EXPECT_EQ(core::ConfirmWithVoiceModel::VoiceFileFor(c.question, c.vendor), c.file);
        voice.Played.clear();
        core::ConfirmWithVoiceModel::PlayVoice(c.question, c.vendor,
                                               [&](const std::string &f) { voice.PlayVoicePrompt(f); });
        // *c.file is the first character of the name, which is zero for an empty one: no file name
        // means that the player isn't called at all.
        EXPECT_EQ(voice.Played, *c.file ? std::vector<std::string>{c.file} : std::vector<std::string>{});
    }
    // PlayVoice must swallow the player's exception, so that a till without sound can still ask
    // its question.
    voice.Fail = true;
    EXPECT_NO_THROW(core::ConfirmWithVoiceModel::PlayVoice("您还不是企微好友", false,
                                                           [&](const std::string &f) { voice.PlayVoicePrompt(f); }));
}

TEST(CheckoutConfirmDialogs, KeysButtonsCountdownAndTheDelayedOk)
{
    uitest::EnsureApp();
    // The dialogs run on two separate times: the countdown on the scheduler, the delayed OK on
    // this clock. Advancing one doesn't move the other.
    core::FixedClock clock{"2024-05-01 09:30:00"};
    testsupport::ManualScheduler scheduler;
    RecordingVoice voice;
    bool vendor = false;
    ui::DialogContext context;
    context.clock = &clock;
    context.screenWidth = 1280;
    context.scheduler = &scheduler;
    // Captures vendor by reference, so the loop further down can switch the tenant without
    // building a new context.
    context.vendorVoiceTenant = [&] { return vendor; };
    context.playVoice = [&](const std::string &file) { voice.PlayVoicePrompt(file); };

    // the stored-value card question: Enter, Esc, both minus keys, and two answers for "储值卡"
    struct ThreeCase
    {
        const char *name;
        const char *mode;
        std::function<void(ui::TFrmConfirmThree &)> act;
        int answer; //!< 0: still open
    };
    const std::vector<ThreeCase> three = {
        {"Enter", "", [](auto &d) { QTest::keyClick(&d, Qt::Key_Return); }, 1},
        {"Esc", "", [](auto &d) { QTest::keyClick(&d, Qt::Key_Escape); }, 2},
        {"minus", "", [](auto &d) { QTest::keyClick(&d, Qt::Key_Minus); }, 3},
        {"number pad minus", "", [](auto &d) { QTest::keyClick(&d, Qt::Key_Minus, Qt::KeypadModifier); }, 3},
        {"third button", "", [](auto &d) { d.ThirdButton()->click(); }, 3},
        {"number pad minus for a card", "储值卡",
         [](auto &d) { QTest::keyClick(&d, Qt::Key_Minus, Qt::KeypadModifier); }, 0},
        {"OK button for a card", "储值卡", [](auto &d) { d.OkButton()->click(); }, 1},
    };
    for (const ThreeCase &c : three) {
        SCOPED_TRACE(c.name);
        ui::TFrmConfirmThree dialog("卡余额不足，是否存款？", c.mode, context);
        // show() returns at once, where exec() would wait for an answer; this lets the test press
        // keys and look at the dialog afterwards.
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("提示窗体"));
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(dialog.Tips()->font().pointSize(), 14);
        EXPECT_EQ(dialog.ThirdButton()->isVisible(), std::string(c.mode) != "储值卡");
        EXPECT_EQ(dialog.OkButton()->text(), QString::fromUtf8("卡存款"));
        c.act(dialog);
        EXPECT_EQ(dialog.isVisible(), c.answer == 0);
        // Answer is checked only for a dialog that has closed. The row with 0 presses the key of
        // the hidden third button and expects the dialog to stay open.
        if (c.answer) {
            EXPECT_EQ(dialog.Answer(), c.answer);
        }
    }

    // left alone, the countdown confirms; F12 cancels at once
    {
        ui::TFrmAutoConfirmDialog dialog("支付成功", context);
        dialog.show();
        EXPECT_EQ(dialog.Tips()->text(), QString::fromUtf8("支付成功(5)"));
        scheduler.Advance(std::chrono::milliseconds(1000));
        EXPECT_EQ(dialog.Tips()->text(), QString::fromUtf8("支付成功(4)"));
        // With the 1000 ms above this makes 5000 ms, the whole countdown from 5, and the dialog
        // closes as confirmed without a key.
        scheduler.Advance(std::chrono::milliseconds(4000));
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(dialog.Confirmed());
    }
    {
        ui::TFrmAutoConfirmDialog dialog("支付成功", context);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_F12);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.Confirmed());
        // The scheduler is shared by the dialogs of this test, so a cancelled countdown has to
        // take its pending call away with it.
        EXPECT_EQ(scheduler.Pending(), 0u);
    }

    // OK waits half a second; the voice of the question plays as it shows
    for (bool listed : {false, true}) {
        // Set before the dialog is shown, because the voice file is chosen and played at that
        // moment.
        vendor = listed;
        voice.Played.clear();
        ui::TFrmConfirmFruitDialog dialog("您还不是企微好友", context);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("提示框"));
        EXPECT_EQ(voice.Played, std::vector<std::string>{listed ? "VdrJoinWeCom.MP3" : "JoinWeCom.MP3"});
        // Enter and a click are both tried within the delay; neither may close the dialog.
        QTest::keyClick(&dialog, Qt::Key_Return);
        dialog.OkButton()->click();
        EXPECT_TRUE(dialog.isVisible()) << "OK is ignored for 500 ms";
        // 499 ms is the last moment at which OK is still disabled, and the one more below makes
        // the full 500. TickNow has the dialog look at the clock at once instead of waiting for
        // its own timer.
        clock.Advance(499);
        dialog.TickNow();
        EXPECT_FALSE(dialog.OkButton()->isEnabled());
        clock.Advance(1);
        dialog.TickNow();
        // An ASSERT, since a click on a disabled button does nothing and the checks below would
        // fail for a misleading reason.
        ASSERT_TRUE(dialog.OkButton()->isEnabled());
        dialog.OkButton()->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(dialog.Confirmed());
    }
    voice.Played.clear();
    ui::TFrmConfirmFruitDialog other("请稍候", context);
    other.show();
    EXPECT_TRUE(voice.Played.empty());
    // The clock hasn't moved since this dialog was shown: the half second holds back OK only, and
    // Esc cancels at once.
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_FALSE(other.isVisible());
    EXPECT_FALSE(other.Confirmed());
}

} // namespace
