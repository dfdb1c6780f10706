// The two password dialogs' models: the library-driven pad over a simulated pad on a manual
// scheduler, and the keypad with a recording keyboard signal.
#include "TillFixture.h"
#include "cards/pinpad/PasswordPads.h"
#include "devices/cards/Yle900PinPad.h"
#include "devices/vendor/VendorBackend.h"
#include "support/DeviceFakes.h"
#include "support/SimulatedPinPad.h"

#include <gtest/gtest.h>

namespace cards {
namespace {

using testsupport::PromptKind;
using namespace std::chrono_literals;

class PasswordPadsTest : public params::testing::TillTest
{
protected:
    PasswordPadsTest()
    {
        parts.Prompt = &prompt;
        parts.Scheduler = &scheduler;
        parts.Keyboard = &keyboard;
        parts.Pad = [this] {
            auto made = std::make_unique<testsupport::SimulatedPinPad>();
            made->OpenCode = openCode;
            for (const auto &entry : entries)
                made->Entries.push_back(entry);
            pad = made.get();
            return std::unique_ptr<platform::IPinPad>(std::move(made));
        };
        // the pad dialog runs until its timers closed it
        parts.RunPinPad = [this](PinPadDialogModel &dialog) {
            elapsed = 0ms;
            while (!dialog.Done() && elapsed < 60s) {
                scheduler.Advance(100ms);
                elapsed += 100ms;
            }
            closeMs = dialog.CloseDelayMs();
            shownResult = dialog.ResultText();
        };
    }

    testsupport::ManualScheduler scheduler;
    platform::TRecordingKeyboardSignal keyboard;
    PasswordPadParts parts;
    int openCode = 0;
    std::vector<platform::TPinPadEntry> entries;
    testsupport::SimulatedPinPad *pad = nullptr;
    std::chrono::milliseconds elapsed{0};
    int closeMs = 0;
    std::string shownResult;
};

TEST_F(PasswordPadsTest, TheLibraryPadAnswersEachOutcome)
{
    parts.PasswdKeyType = "YLE900";
    struct Row
    {
        PadMode mode;
        int openCode;
        std::vector<platform::TPinPadEntry> entries;
        const char *message; // nullptr: none
        bool accepted;
        int closeMs;
        std::string result;
    };
    const std::vector<Row> rows = {
        {PadMode::Verify, -12, {}, nullptr, false, 1000, "设备未联机"},
        {PadMode::Verify, 0, {{0, "1234"}}, nullptr, true, 100, ""},
        {PadMode::Verify, 0, {{0, "1235"}}, "密码错误", false, 100, ""},
        {PadMode::Verify, 0, {{-21, ""}}, nullptr, false, 1000, "用户按下中断键"},
        {PadMode::NewPassword, 0, {{0, "123456789"}}, "密码最大长度为8位", false, 100, ""},
        {PadMode::NewPassword, 0, {{0, "1234"}, {0, "4321"}}, "两次输入密码不一致", false, 100, ""},
        // the pad itself accepts a leading zero on an IC card
        {PadMode::NewPassword, 0, {{0, "0123"}, {0, "0123"}}, nullptr, true, 100, ""},
    };
    for (const Row &row : rows) {
        openCode = row.openCode;
        entries = row.entries;
        if (row.message)
            prompt.ExpectMessage(row.message);
        std::string password = "old";
        const bool ok = row.mode == PadMode::Verify ? VerifyCardPassword("1234", parts)
                                                    : InputNewCardPassword(password, "IC卡", parts);
        EXPECT_EQ(ok, row.accepted) << row.result;
        EXPECT_EQ(closeMs, row.closeMs);
        EXPECT_EQ(shownResult, row.result);
        EXPECT_EQ(elapsed, std::chrono::milliseconds(PinPadDialogModel::kStartMs + row.closeMs));
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->Calls.back(), "Close");
        if (row.mode == PadMode::NewPassword && ok) {
            EXPECT_EQ(password, "0123");
        }
    }
    EXPECT_EQ(keyboard.ScrollLockPulses, 0);
}

TEST_F(PasswordPadsTest, TheKeypadAsksAgainAndGuardsItsEntries)
{
    {
        // no keypad configured: no Scroll Lock, the numeric dialog takes the digits
        KeypadPasswordModel dialog(prompt, keyboard, &scheduler, false, PadMode::Verify, "1234");
        dialog.Show();
        EXPECT_EQ(dialog.ActiveKeyCaption(), padtexts::kNumericKeys);
        EXPECT_FALSE(dialog.ClearVisible());
        prompt.Expect(PromptKind::InputNumberString, padtexts::kAsk).Answer("1111");
        dialog.ActiveKey();
        prompt.ExpectMessage(padtexts::kWrongRetry);
        dialog.Ok();
        EXPECT_FALSE(dialog.Done()) << "another try";
        EXPECT_EQ(dialog.Field(), "");
        dialog.SetField(" 1234 ");
        dialog.Ok();
        EXPECT_TRUE(dialog.Accepted());
        EXPECT_EQ(keyboard.ScrollLockPulses, 1) << "only the retry pulses";
    }
    keyboard.ScrollLockPulses = 0;
    {
        KeypadPasswordModel dialog(prompt, keyboard, &scheduler, true, PadMode::NewPassword, "", "IC卡");
        dialog.Show();
        EXPECT_EQ(dialog.ActiveKeyCaption(), padtexts::kActivate);
        EXPECT_EQ(keyboard.ScrollLockPulses, 1);
        dialog.SetField("0123");
        prompt.ExpectMessage(padtexts::kLeadingZero);
        dialog.Ok();
        EXPECT_FALSE(dialog.Done());
        dialog.SetField("5678");
        dialog.Ok();
        EXPECT_EQ(dialog.LengthHint(), padtexts::kAgain);
        scheduler.Advance(1000ms);
        EXPECT_EQ(keyboard.ScrollLockPulses, 2) << "woken again a second later";
        dialog.SetField("5679");
        prompt.ExpectMessage(padtexts::kDiffer);
        dialog.Ok();
        EXPECT_TRUE(dialog.Done());
        EXPECT_FALSE(dialog.Accepted());
    }
    {
        KeypadPasswordModel dialog(prompt, keyboard, nullptr, false, PadMode::NewPassword, "", "磁条卡");
        dialog.Show();
        dialog.SetField("123456789");
        prompt.ExpectMessage(padtexts::kTooLong);
        dialog.Ok();
        EXPECT_FALSE(dialog.Accepted());
    }
    std::string password = "9999";
    parts.RunKeypad = [](KeypadPasswordModel &dialog) { dialog.ClearPassword(); };
    EXPECT_TRUE(InputNewCardPassword(password, "IC卡", parts));
    EXPECT_EQ(password, "");
}

TEST(Yle900PinPad, TheLibraryAnswersThroughTheCallersBuffer)
{
    const std::vector<std::string> entries = {"YLE900R_Open", "YLE900R_SetTimeOut", "YLE900R_GetPassWord",
                                              "YLE900R_Close"};
    {
        devices::TVendorLibrary absent(devices::cards::kYle900File, entries, std::make_shared<devices::AbsentBackend>());
        devices::cards::TYle900PinPad pad(absent);
        EXPECT_EQ(pad.Open(0), platform::pinpadcode::kNotOnline);
        EXPECT_EQ(platform::PinPadResultText(pad.Open(0)), "设备未联机");
    }
    auto backend = std::make_shared<devices::SimulatedBackend>();
    devices::TVendorLibrary lib(devices::cards::kYle900File, entries, backend);
    ASSERT_TRUE(lib.Bind("YLE900R_Api.dll"));
    std::string typed = "123456";
    backend->Respond("YLE900R_GetPassWord", [&](const std::vector<devices::VendorArg> &args) -> std::int64_t {
        auto &buffer = std::get<devices::VendorBufferArg>(args.at(1)).Buffer.get();
        EXPECT_EQ(buffer.Size(), devices::cards::kYle900BufferSize);
        buffer.Write(0, typed);
        return 0;
    });
    devices::cards::TYle900PinPad pad(lib);
    EXPECT_EQ(pad.Open(0), 0);
    platform::TPinPadEntry entry = pad.GetPassword(1);
    EXPECT_EQ(entry.Code, 0);
    EXPECT_EQ(entry.Text, "123456");
    // an answer without its terminating NUL is refused, not read past the buffer
    typed = std::string(devices::cards::kYle900BufferSize, '7');
    entry = pad.GetPassword(1);
    EXPECT_EQ(entry.Code, platform::pinpadcode::kBadArgument);
    EXPECT_EQ(entry.Text, "");
}

TEST(PasswordCompare, EqualOnlyForTheSameText)
{
    EXPECT_TRUE(SamePassword("1234", "1234"));
    EXPECT_FALSE(SamePassword("1234", "12345"));
    EXPECT_FALSE(SamePassword("", "0"));
    EXPECT_TRUE(SamePassword("", ""));
}

} // namespace
} // namespace cards
