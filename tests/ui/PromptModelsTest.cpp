// The dialog rules without widgets: timing guards over a fixed clock, key filters, limits and
// the page arithmetic.
#include "core/prompt/ChoiceGridModel.h"
#include "core/prompt/ConfirmBoxModel.h"
#include "core/prompt/DateInputModel.h"
#include "core/prompt/InputGuard.h"
#include "core/prompt/NumberInputModel.h"
#include "core/prompt/PasswordModel.h"
#include "core/prompt/PriceInputModel.h"
#include "core/prompt/PromptKeys.h"
#include "core/prompt/StringInputModel.h"
#include "core/prompt/TPageTurner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::ConfirmVariant;
using core::DialogResult;
using core::PromptKey;

TEST(InputGuardTest, OpensOnlyAfterItsDelayFromStart)
{
    // The clock moves only through Advance, in milliseconds, so the edges can be hit exactly and
    // the test never sleeps.
    core::FixedClock clock("2024-05-01 09:30:00");
    core::InputGuard guard(clock, 500);
    EXPECT_FALSE(guard.Passed()) << "a guard that never started stays shut";
    guard.Start();
    // 499 ms is the last shut moment and 499 + 1 = 500 the first open one: the delay itself
    // already counts as passed.
    clock.Advance(499);
    EXPECT_FALSE(guard.Passed());
    clock.Advance(1);
    EXPECT_TRUE(guard.Passed());
    // The clock now stands 500 ms before the start, so the elapsed time is negative. Having been
    // open once does not keep the guard open, because each call compares the times again.
    clock.Advance(-1000);
    EXPECT_FALSE(guard.Passed()) << "a clock set back before the start keeps it shut";
}

// --- Message and confirm box --------------------------------------------------------------

enum class Action { Enter, Escape, F12, F2, CtrlA, TapOk, TapClose, Tick };

// One row of the table: a box is shown, the clock moves on, one action follows and the result is
// compared.
struct BoxCase
{
    const char *name;
    ConfirmVariant variant;
    // Asks for closing by time, but the variant has the last word: a Confirm box given true is
    // still open after 600000 ms.
    bool autoClose;
    // Milliseconds between Show and the action, which is the time the guard on Enter and OK
    // measures.
    int afterMs;
    Action action;
    // Open means that the action had no effect and the box still waits.
    DialogResult expected;
};

// The rows come in pairs around the limits: 499 and 500 ms for Enter, 4999 and 5000 ms for a
// message closing itself, 999 and 1000 ms for a timed box. Escape, F12 and the close button are
// tried at 0 ms, because cancelling does not wait for the guard. CloseOnly has no Ok result: its
// Enter waits the 500 ms like the others but ends as Cancel. OrderTip is the reverse, ignoring
// Escape and F12 and ending with Ok.
const BoxCase kBoxCases[] = {
    {"ConfirmEnterWithin500msIgnored",
     ConfirmVariant::Confirm,
     false,
     499,
     Action::Enter,
     DialogResult::Open},
    {"ConfirmEnterAt500msAccepted",
     ConfirmVariant::Confirm,
     false,
     500,
     Action::Enter,
     DialogResult::Ok},
    {"ConfirmOkTapWithin500msIgnored",
     ConfirmVariant::Confirm,
     false,
     100,
     Action::TapOk,
     DialogResult::Open},
    {"ConfirmOkTapLaterAccepted",
     ConfirmVariant::Confirm,
     false,
     800,
     Action::TapOk,
     DialogResult::Ok},
    {"ConfirmEscCancels", ConfirmVariant::Confirm, false, 0, Action::Escape, DialogResult::Cancel},
    {"ConfirmF12Cancels", ConfirmVariant::Confirm, false, 0, Action::F12, DialogResult::Cancel},
    {"ConfirmCloseTapCancels",
     ConfirmVariant::Confirm,
     false,
     0,
     Action::TapClose,
     DialogResult::Cancel},
    {"ConfirmNeverClosesByItself",
     ConfirmVariant::Confirm,
     true,
     600000,
     Action::Tick,
     DialogResult::Open},
    {"ConfirmF2IsNoKeyOfTheBox",
     ConfirmVariant::Confirm,
     false,
     800,
     Action::F2,
     DialogResult::Open},
    {"MessageAutoCloseNotBefore5s",
     ConfirmVariant::Message,
     true,
     4999,
     Action::Tick,
     DialogResult::Open},
    {"MessageAutoCloseAfter5sIsCancel",
     ConfirmVariant::Message,
     true,
     5000,
     Action::Tick,
     DialogResult::Cancel},
    {"MessageWithoutFlagStays",
     ConfirmVariant::Message,
     false,
     600000,
     Action::Tick,
     DialogResult::Open},
    {"MessageEscStillCloses",
     ConfirmVariant::Message,
     false,
     0,
     Action::Escape,
     DialogResult::Cancel},
    {"LongMessageAutoCloseAfter5s",
     ConfirmVariant::LongMessage,
     true,
     5000,
     Action::Tick,
     DialogResult::Cancel},
    {"TimedClosesAfter1s", ConfirmVariant::Timed, true, 1000, Action::Tick, DialogResult::Cancel},
    {"TimedNotBefore1s", ConfirmVariant::Timed, true, 999, Action::Tick, DialogResult::Open},
    {"TimedWithoutFlagEnterOnceEnabled",
     ConfirmVariant::Timed,
     false,
     500,
     Action::Enter,
     DialogResult::Ok},
    {"CloseOnlyEnterWithin500msIgnored",
     ConfirmVariant::CloseOnly,
     false,
     499,
     Action::Enter,
     DialogResult::Open},
    {"CloseOnlyEnterClosesItAsCancel",
     ConfirmVariant::CloseOnly,
     false,
     500,
     Action::Enter,
     DialogResult::Cancel},
    {"CloseOnlyIgnoresOkTap",
     ConfirmVariant::CloseOnly,
     false,
     60000,
     Action::TapOk,
     DialogResult::Open},
    {"CloseOnlyEscCloses",
     ConfirmVariant::CloseOnly,
     false,
     0,
     Action::Escape,
     DialogResult::Cancel},
    {"OrderConfirmCtrlAAfter500ms",
     ConfirmVariant::OrderConfirm,
     false,
     500,
     Action::CtrlA,
     DialogResult::Ok},
    {"OrderConfirmEnterWithin500msIgnored",
     ConfirmVariant::OrderConfirm,
     false,
     200,
     Action::Enter,
     DialogResult::Open},
    {"OrderConfirmEscCancels",
     ConfirmVariant::OrderConfirm,
     false,
     0,
     Action::Escape,
     DialogResult::Cancel},
    {"OrderTipHasNoCancelKey",
     ConfirmVariant::OrderTip,
     false,
     800,
     Action::Escape,
     DialogResult::Open},
    {"OrderTipF12Ignored", ConfirmVariant::OrderTip, false, 800, Action::F12, DialogResult::Open},
    {"OrderTipEnterAcknowledges",
     ConfirmVariant::OrderTip,
     false,
     500,
     Action::Enter,
     DialogResult::Ok},
    {"OrderTipNeverClosesByItself",
     ConfirmVariant::OrderTip,
     false,
     600000,
     Action::Tick,
     DialogResult::Open},
    {"CtrlAIsNoKeyOfTheMessageBox",
     ConfirmVariant::Confirm,
     false,
     800,
     Action::CtrlA,
     DialogResult::Open},
};

// Carries the row for the TEST_P below. The plain TEST cases of the same name do not use this
// class, and the instantiated ones are listed under the prefix "Cases/", so the two groups do not
// clash.
class ConfirmBoxTest : public ::testing::TestWithParam<BoxCase>
{
};

// Show has to come before the clock moves, since the delays run from it. Advancing first would
// leave the guard at 0 ms and turn the rows that expect Ok at 500 ms into Open.
TEST_P(ConfirmBoxTest, EndsAsTheVariantSays)
{
    const BoxCase &c = GetParam();
    core::FixedClock clock("2024-05-01 09:30:00");
    core::ConfirmBoxModel box(c.variant, c.autoClose, clock);
    box.Show();
    clock.Advance(c.afterMs);
    switch (c.action) {
    case Action::Enter:
        box.HandleKey(PromptKey::Enter);
        break;
    case Action::Escape:
        box.HandleKey(PromptKey::Escape);
        break;
    case Action::F12:
        box.HandleKey(PromptKey::F12);
        break;
    case Action::F2:
        box.HandleKey(PromptKey::F2);
        break;
    case Action::CtrlA:
        box.HandleKey(PromptKey::CtrlA);
        break;
    case Action::TapOk:
        box.PressOk();
        break;
    case Action::TapClose:
        box.PressClose();
        break;
    // Nothing closes by the clock moving alone in this test: the box gets its chance to notice the
    // elapsed time through this call.
    case Action::Tick:
        box.Tick();
        break;
    }
    // Read from the box and not from the return value of a call, so that keys, taps and ticks are
    // judged in the same way.
    EXPECT_EQ(box.Result(), c.expected);
}

// The row's name becomes part of the test name, so it must be unique in the table and made of
// letters and digits, or gtest rejects it.
INSTANTIATE_TEST_SUITE_P(Cases,
                         ConfirmBoxTest,
                         ::testing::ValuesIn(kBoxCases),
                         [](const auto &row) { return std::string(row.param.name); });

// The first Enter comes at 300 ms and is refused. At 600 ms the guard is open, yet the result
// stays Open until a second Enter arrives.
TEST(ConfirmBoxTest, AnEnterTooEarlyDoesNotCountLater)
{
    core::FixedClock clock("2024-05-01 09:30:00");
    core::ConfirmBoxModel box(ConfirmVariant::Confirm, false, clock);
    box.Show();
    clock.Advance(300);
    EXPECT_EQ(box.HandleKey(PromptKey::Enter), DialogResult::Open);
    clock.Advance(300);
    EXPECT_EQ(box.Result(), DialogResult::Open) << "the early Enter was dropped, not queued";
    EXPECT_EQ(box.HandleKey(PromptKey::Enter), DialogResult::Ok);
    // The first result is final: HandleKey then returns the stored Ok, although Escape would have
    // cancelled an open box.
    EXPECT_EQ(box.HandleKey(PromptKey::Escape), DialogResult::Ok) << "a closed box stays closed";
}

// The keys a box has no use for: the first of each run up to an Enter is to be heard.
TEST(ConfirmBoxTest, TheFirstKeyOfEachScanIntoTheBoxIsHeard)
{
    core::FixedClock clock("2024-05-01 09:30:00");
    core::ConfirmBoxModel box(ConfirmVariant::Confirm, false, clock);
    box.Show();
    // True asks the caller to make a sound. The second key of the same run returns false, so a
    // scanned code of many digits is heard once.
    EXPECT_TRUE(box.SwallowKey());
    EXPECT_FALSE(box.SwallowKey());
    box.HandleKey(PromptKey::Enter); // too early: the box stays open
    // The Enter at 0 ms could not close the box but still ended the run, so the next key counts as
    // a first one again.
    EXPECT_TRUE(box.SwallowKey()) << "the next scan is heard again";
    clock.Advance(500);
    // Escape closes the box here, and from then on SwallowKey returns false even for the first key
    // of a run.
    box.HandleKey(PromptKey::Escape);
    EXPECT_FALSE(box.SwallowKey()) << "a closed box makes no sound";
}

TEST(ConfirmBoxTest, LayoutPerVariant)
{
    core::FixedClock clock("2024-05-01 09:30:00");
    // The expected look of one variant, written out in full so that a new variant needs a row of
    // its own here.
    struct Row
    {
        ConfirmVariant variant;
        // okAtClose means that OK stands where the close button would be. In the rows below it is
        // set just where OK is shown without a close button.
        bool ok, close, okAtClose, help;
        int height;
        core::HelpPicture picture;
    };
    const Row rows[] = {
        {ConfirmVariant::Confirm, true, true, false, false, 88, core::HelpPicture::None},
        {ConfirmVariant::Message, true, false, true, false, 88, core::HelpPicture::None},
        {ConfirmVariant::LongMessage, true, false, true, false, 288, core::HelpPicture::None},
        {ConfirmVariant::Timed, false, false, false, false, 88, core::HelpPicture::None},
        {ConfirmVariant::CloseOnly, false, true, false, false, 88, core::HelpPicture::None},
        {ConfirmVariant::OrderConfirm, true, true, false, true, 173, core::HelpPicture::General},
        {ConfirmVariant::OrderTip, true, false, true, true, 173, core::HelpPicture::Card},
    };
    for (const Row &row : rows) {
        // Layout and Help depend on the variant alone: the box is const, and it is neither shown
        // nor given any time.
        const core::ConfirmBoxModel box(row.variant, false, clock);
        const core::ConfirmBoxLayout layout = box.Layout();
        // The rows have no names, so the number of the variant in the enum tells which one failed.
        SCOPED_TRACE(static_cast<int>(row.variant));
        EXPECT_EQ(layout.okVisible, row.ok);
        EXPECT_EQ(layout.closeVisible, row.close);
        EXPECT_EQ(layout.okAtClosePlace, row.okAtClose);
        EXPECT_EQ(layout.helpVisible, row.help);
        // The width is the same for the variants; only the height follows the kind of box, such as
        // 88 for a plain one and 288 for a long message.
        EXPECT_EQ(layout.width, 579);
        EXPECT_EQ(layout.height, row.height);
        EXPECT_EQ(box.Help(), row.picture);
    }
}

// The limit is exclusive: at 1100 pixels the caller's own size 11 is kept, and from 1101 it is
// replaced by 14. The key's name is added to a caption only when the last argument is true.
TEST(DialogLookTest, FontSizeFourteenOnlyAboveEleventHundredPixels)
{
    EXPECT_EQ(core::DialogFontSize(1100, 11), 11);
    EXPECT_EQ(core::DialogFontSize(1101, 11), 14);
    EXPECT_EQ(core::KeyCaption("确定", "Enter", true), "确定(Enter)");
    EXPECT_EQ(core::KeyCaption("确定", "Enter", false), "确定");
}

// --- Text, code and memo -------------------------------------------------------------------

TEST(StringInputModelTest, CodeKeysAreLettersDigitsCommaAndBackspace)
{
    // Character 8 is Backspace. It has to pass the filter like a letter, or a typed code could not
    // be corrected.
    for (char32_t ch : {U'a', U'z', U'A', U'Z', U'0', U'9', U',', char32_t{8}})
        EXPECT_TRUE(core::StringInputModel::AcceptsCodeChar(ch)) << static_cast<int>(ch);
    // The last letter is the full-width A, which looks like a Latin one but is another character,
    // so a test for "is a letter" would be too wide. Character 13 is Enter, which is no part of a
    // code either.
    for (char32_t ch : {U'-', U' ', U'.', U'_', U'@', U'中', U'Ａ', char32_t{13}})
        EXPECT_FALSE(core::StringInputModel::AcceptsCodeChar(ch)) << static_cast<int>(ch);
    const core::StringInputModel text(core::StringInputMode::Text, "");
    EXPECT_TRUE(text.Accepts(U'-')) << "free text takes any character";
}

TEST(StringInputModelTest, CommaKeyAndPanelsPerMode)
{
    const core::StringInputModel code(core::StringInputMode::Code, "");
    // The comma key on the panel has to be asked for, although the filter for typed code
    // characters lets a comma through in any case.
    const core::StringInputModel codeWithComma(core::StringInputMode::Code, "", true);
    // The last argument is the limit in bytes, and the title given here comes back unchanged from
    // Title().
    const core::StringInputModel memo(core::StringInputMode::Memo, "请输入整单备注：", false, 200);
    EXPECT_FALSE(code.ShowsCommaKey());
    EXPECT_TRUE(codeWithComma.ShowsCommaKey());
    EXPECT_FALSE(code.ShowsImePanel());
    EXPECT_TRUE(memo.ShowsImePanel());
    EXPECT_TRUE(memo.ShowsQuickMemo());
    EXPECT_FALSE(code.ShowsQuickMemo());
    EXPECT_EQ(code.Title(), "请输入：");
    EXPECT_EQ(memo.Title(), "请输入整单备注：");
    EXPECT_EQ(core::TouchKeyboardKeys().size(), 43u);
}

// Appends the unit as whole UTF-8 text, so a Chinese character of several bytes is never split.
// Zero or a negative count gives an empty text.
std::string Repeat(const std::string &unit, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

// CheckOk returns the message to show, or nothing when the text is accepted. A Chinese character
// counts 2 bytes in GBK but takes 3 in the UTF-8 held here, so measuring the string's own size
// would refuse 100 characters as 300 bytes.
TEST(StringInputModelTest, MemoLimitCountsGbkBytes)
{
    const core::StringInputModel memo(core::StringInputMode::Memo, "", false, 200);
    EXPECT_FALSE(memo.CheckOk(Repeat("备", 100))) << "100 Chinese characters are 200 bytes";
    // 101 * 2 = 202 bytes, over the limit of 200.
    EXPECT_EQ(memo.CheckOk(Repeat("备", 101)).value_or(""), "已超过最大备注信息，请重新输入！");
    EXPECT_FALSE(memo.CheckOk(Repeat("a", 200)));
    // 199 + 2 = 201 bytes in 200 characters, so counting characters would wrongly let it pass.
    EXPECT_TRUE(memo.CheckOk(Repeat("a", 199) + "备")) << "one byte over with a mixed text";
    // A limit of 0 switches the check off, and even 10000 bytes are accepted.
    const core::StringInputModel unlimited(core::StringInputMode::Memo, "", false, 0);
    EXPECT_FALSE(unlimited.CheckOk(Repeat("备", 5000)));
}

TEST(StringInputModelTest, QuickMemosJoinCheckedEnabledRows)
{
    // The rows are numbered after the disabled memo has been left out: 0 is 少冰, 1 is 去糖 and 2 is
    // 打包.
    core::QuickMemoModel memos({{"少冰", true}, {"停用", false}, {"去糖", true}, {"打包", true}});
    ASSERT_EQ(memos.RowCount(), 3u) << "disabled memos never appear";
    EXPECT_FALSE(memos.Joined()) << "nothing checked";
    EXPECT_STREQ(core::QuickMemoModel::NothingChosenText(), "请选择备注信息！");
    memos.Toggle(2);
    memos.Toggle(0);
    // There is no row 7. The call changes nothing, so a stale row number does no harm to the
    // choice.
    memos.Toggle(7);
    EXPECT_EQ(memos.Joined().value_or(""), "少冰,打包") << "top to bottom, not in tap order";
    // A second toggle takes the check off again and leaves row 2 alone.
    memos.Toggle(0);
    EXPECT_EQ(memos.Joined().value_or(""), "打包");
    EXPECT_EQ(core::StringInputModel::AppendQuickMemo("", "少冰"), "少冰");
    // The chosen memos are added behind the text already typed, with a comma between them, and do
    // not replace it.
    EXPECT_EQ(core::StringInputModel::AppendQuickMemo("加急", "少冰,打包"), "加急,少冰,打包");
}

// --- Number dialog -------------------------------------------------------------------------

struct QuantityCase
{
    const char *name;
    // The quantity on the line before the change; 0 means there is none to compare with.
    double current;
    // 0 means no maximum. It also decides how a smaller quantity is treated: refused outright with
    // a maximum, a matter of rights without one.
    double maximum;
    double typed;
    // What the right check answers if the model asks it.
    bool right;
    bool accepted;
    const char *message;
};

// The rows also fix the order of the checks. 20000000 is over both the cap and the maximum of 10,
// and the message is the cap's. The cap of 10000000 is itself allowed. 10.00005 passes a maximum
// of 10 because a tiny excess is tolerated, while 11 does not. With a maximum, going from 3 to 2
// is refused even though the right is granted.
const QuantityCase kQuantityCases[] = {
    {"GrowsWithinMaximum", 3, 10, 5, false, true, ""},
    {"ShrinkRefusedWithMaximum", 3, 10, 2, true, false, "只允许调整比3.000大的数量！"},
    {"OverMaximum", 3, 10, 11, false, false, "最大录入数量10.000，请修改数量！"},
    {"AtMaximumWithinTolerance", 3, 10, 10.00005, false, true, ""},
    {"ShrinkWithoutMaximumNeedsRight", 3, 0, 2, false, false, ""},
    {"ShrinkWithoutMaximumWithRight", 3, 0, 2, true, true, ""},
    {"CapAccepted", 0, 0, 10000000, false, true, ""},
    {"OverCapRefused", 0, 0, 10000000.01, false, false, "请检查输入10000000.01是否有误。"},
    {"CapBeforeMaximum", 3, 10, 20000000, false, false, "请检查输入20000000.00是否有误。"},
    {"NoCurrentNoMaximum", 0, 0, 0.5, false, true, ""},
};

class QuantityTest : public ::testing::TestWithParam<QuantityCase>
{
};

TEST_P(QuantityTest, FollowsTheLineQuantityRules)
{
    const QuantityCase &c = GetParam();
    core::NumberInputModel model = core::NumberInputModel::Number();
    model.SetMaximum(c.maximum);
    model.SetCurrent(c.current);
    std::vector<std::string> asked;
    // Stands in for the till's rights and notes each question, so the test sees whether the model
    // asked as well as what it decided.
    model.SetRightCheck([&](const std::string &resource, const std::string &action) {
        asked.push_back(resource + "/" + action);
        return c.right;
    });
    const core::NumberCheck check = model.CheckNumber(c.typed);
    EXPECT_EQ(check.accepted(), c.accepted);
    EXPECT_EQ(check.message, c.message);
    // The right is needed just for making a quantity smaller without a maximum. For 3 to 2 with
    // maximum 0 one question is expected; with maximum 10 none, as the model refuses by itself.
    const bool asksRight = c.maximum == 0 && c.current > c.typed;
    // Comparing the whole list also catches a question asked twice or with another action.
    EXPECT_EQ(asked,
              asksRight ? std::vector<std::string>{"修改数量数量改小/查询"}
                        : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         QuantityTest,
                         ::testing::ValuesIn(kQuantityCases),
                         [](const auto &row) { return std::string(row.param.name); });

// With no check set the model takes the right as missing, so forgetting to set one refuses the
// change and does not let it through.
TEST(NumberInputModelTest, ReducingWithoutARightCheckIsRefused)
{
    core::NumberInputModel model = core::NumberInputModel::Number();
    model.SetCurrent(3);
    EXPECT_FALSE(model.CheckNumber(2).accepted());
}

// The flag given to Text says whether the box must be filled. Number shows three decimals unless
// told otherwise, so 0 becomes "0.000", and Number(0) shows 12 without a decimal point.
TEST(NumberInputModelTest, TextModeBoxFormatsAndDoubling)
{
    EXPECT_EQ(core::NumberInputModel::Text(true).CheckText("").message, "请检查输入内容是否为空！");
    EXPECT_TRUE(core::NumberInputModel::Text(false).CheckText("").accepted());
    EXPECT_TRUE(core::NumberInputModel::Text(true).CheckText("138").accepted());
    EXPECT_EQ(core::NumberInputModel::Number().FormatValue(0), "0.000");
    EXPECT_EQ(core::NumberInputModel::Number(0).FormatValue(12), "12");
    EXPECT_DOUBLE_EQ(core::NumberInputModel::Doubled(1.5), 3);
    // The fallback of -1 tells a parsed 0 apart from no value at all.
    EXPECT_EQ(core::NumberInputModel::ParseValue("").value_or(-1), 0);
    EXPECT_FALSE(core::NumberInputModel::ParseValue("1.2.3"));
    // Unlike the code box, this filter also lets Enter (13) through, along with the point and the
    // minus sign. It looks at single characters only, so a text such as "1.2.3" can be typed and
    // is stopped by ParseValue.
    for (char32_t ch : {U'0', U'9', U'.', U'-', char32_t{8}, char32_t{13}})
        EXPECT_TRUE(core::NumberInputModel::AcceptsChar(ch));
    for (char32_t ch : {U'a', U'+', U' ', U','})
        EXPECT_FALSE(core::NumberInputModel::AcceptsChar(ch));
}

// The first argument is the unit of the goods or a complete prompt, the second the name to show in
// place of 斤. A weight unit is marked red, 个 is not, and a prompt comes back without the "商品单位："
// prefix.
TEST(NumberInputModelTest, UnitTitles)
{
    using core::NumberInputModel;
    EXPECT_FALSE(NumberInputModel::QuantityTitle("", "斤"));
    const auto jin = NumberInputModel::QuantityTitle("斤", "500g");
    // ASSERT and not EXPECT, because the next lines read through the optional and must not run
    // when it is empty.
    ASSERT_TRUE(jin);
    EXPECT_EQ(jin->text, "商品单位：500g");
    EXPECT_TRUE(jin->red);
    const auto each = NumberInputModel::QuantityTitle("个", "斤");
    EXPECT_EQ(each->text, "商品单位：个");
    EXPECT_FALSE(each->red);
    EXPECT_TRUE(NumberInputModel::QuantityTitle("公斤", "斤")->red);
    EXPECT_EQ(NumberInputModel::QuantityTitle("请输入兑换金额", "斤")->text, "请输入兑换金额");
}

// --- Date, password, price ------------------------------------------------------------------

struct DateCase
{
    const char *name;
    // The text as it stands in the masked box, where places not yet filled are blanks.
    const char *box;
    const char *message;
    // The accepted date with its time. An empty text here means that no date may come back.
    const char *returned;
};

// An accepted date carries the time 00:00:01, not midnight. The first day of 1900 is still
// allowed, the day before it is not. Year 0 gets the message for an invalid date and not the one
// for years before 1900, so the date is tested for being real first.
const DateCase kDateCases[] = {
    {"LeapDay", "2024-02-29", "", "2024-02-29 00:00:01"},
    {"NoSuchDay", "2024-02-30", "时间有误，请检测您的输入是否正确！", ""},
    {"Before1900", "1899-12-31", "时间输入不能早于1900年！", ""},
    {"FirstDayOf1900", "1900-01-01", "", "1900-01-01 00:00:01"},
    {"UntouchedMask", "    -  -  ", "时间有误，请检测您的输入是否正确！", ""},
    {"PartlyFilled", "2024-2 -3 ", "时间有误，请检测您的输入是否正确！", ""},
    {"SlashSeparators", "2024/05/01", "", "2024-05-01 00:00:01"},
    {"OnlyFirstTenCharactersCount", "2024-05-01xyz", "", "2024-05-01 00:00:01"},
    {"YearZero", "0000-01-01", "时间有误，请检测您的输入是否正确！", ""},
};

class DateInputTest : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(DateInputTest, ReadsTheBox)
{
    const DateCase &c = GetParam();
    const core::DateCheck check = core::DateInputModel::Check(c.box);
    EXPECT_EQ(check.message, c.message);
    // Tells the two kinds of row apart: a refused text must give no date at all, so a caller
    // cannot pick up a half-read one.
    if (*c.returned == 0) {
        EXPECT_FALSE(check.date);
    } else {
        ASSERT_TRUE(check.date);
        EXPECT_EQ(core::DateTimeToStr(*check.date), c.returned);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         DateInputTest,
                         ::testing::ValuesIn(kDateCases),
                         [](const auto &row) { return std::string(row.param.name); });

// A default TDateTime is zero and stands for "no date yet", which today's date replaces. A date
// already set wins over today.
TEST(DateInputTest, StartsAtTodayForZero)
{
    const core::TDateTime today = core::EncodeDate(2024, 5, 1);
    EXPECT_EQ(core::DateInputModel::InitialText(core::TDateTime(), today), "2024-05-01");
    EXPECT_EQ(core::DateInputModel::InitialText(core::EncodeDate(2023, 1, 2), today), "2023-01-02");
}

// CheckOk returns the message or nothing when the password is fine. Blanks are looked at only to
// find an empty entry; they are not cut off, since they may belong to the password.
TEST(PasswordModelTest, BlankRefusedOtherwiseUntrimmed)
{
    EXPECT_EQ(core::PasswordModel::CheckOk("").value_or(""), "请输入密码！");
    EXPECT_EQ(core::PasswordModel::CheckOk("   ").value_or(""), "请输入密码！");
    EXPECT_FALSE(core::PasswordModel::CheckOk(" 12 "))
        << "a password with blanks around it is accepted as it is";
}

// There are three outcomes: a text that is no number empties the box for a new try, a number over
// the cap is refused with a message, and the rest is accepted with its value.
TEST(PriceInputModelTest, NotANumberClearsTheBoxAndCapRefuses)
{
    using Outcome = core::PriceCheck::Outcome;
    EXPECT_EQ(core::PriceInputModel::Check("1.2.3").outcome, Outcome::ClearBox);
    EXPECT_EQ(core::PriceInputModel::Check("").outcome, Outcome::ClearBox);
    const core::PriceCheck over = core::PriceInputModel::Check("10000000.5");
    EXPECT_EQ(over.outcome, Outcome::Refuse);
    EXPECT_EQ(over.message, "您的输入不合理，请检查您的输入是否正确！");
    const core::PriceCheck ok = core::PriceInputModel::Check("12.5");
    EXPECT_EQ(ok.outcome, Outcome::Accept);
    EXPECT_DOUBLE_EQ(ok.value, 12.5);
    // The starting text has no padding zeros, so 5 does not become "5.000" as in the number
    // dialog.
    EXPECT_EQ(core::PriceInputModel::InitialText(5), "5");
    EXPECT_EQ(core::PriceInputModel::InitialText(10.5), "10.5");
}

// --- Page turner ---------------------------------------------------------------------------

class FakeGrid : public core::IPagedGrid
{
public:
    // The grid only records what the page turner tells it; the fields are public so that the cases
    // can read and also change them.
    explicit FakeGrid(int rowCount)
        : rows(rowCount)
    {}
    int RowCount() const override { return rows; }
    void SetGridVisible(bool v) override { visible = v; }
    void SetTopRow(int row) override { top = row; }
    void SetCurrentRow(int row) override { current = row; }

    int rows;
    bool visible = false;
    // -1 is no valid row, so a later 0 proves that the turner really set it.
    int top = -1;
    int current = -1;
};

// Ten rows at five a page give 2 pages, and an eleventh row opens a third. Pages count from 0, so
// page 2 starts at row 2 * 5 = 10.
TEST(TPageTurnerTest, PagesByWholeRowsPerPage)
{
    FakeGrid ten(10);
    core::TPageTurner turner(ten, 5);
    EXPECT_EQ(turner.PageCount(), 2);
    // The constructor alone already shows the grid and puts it on its first page.
    EXPECT_TRUE(ten.visible);
    EXPECT_EQ(ten.top, 0);
    turner.NextPage();
    EXPECT_EQ(ten.top, 5);
    // The current row moves along with the top row, so the selection does not stay behind on the
    // page just left.
    EXPECT_EQ(ten.current, 5);
    EXPECT_TRUE(turner.IsLastPage());
    turner.NextPage();
    EXPECT_EQ(turner.CurrentPage(), 1) << "next on the last page does nothing";

    FakeGrid eleven(11);
    core::TPageTurner three(eleven, 5);
    EXPECT_EQ(three.PageCount(), 3);
    three.GoToPage(2);
    EXPECT_EQ(eleven.top, 10);
    EXPECT_EQ(eleven.current, 10);
}

// The grid is declared before its turner, which keeps working on it, so it also outlives the
// turner.
TEST(TPageTurnerTest, EdgesOfTheGrid)
{
    FakeGrid empty(0);
    core::TPageTurner none(empty, 5);
    EXPECT_EQ(none.PageCount(), 0);
    none.NextPage();
    EXPECT_EQ(none.CurrentPage(), 0) << "an empty grid's last page is 0";

    FakeGrid ten(10);
    core::TPageTurner turner(ten, 5);
    // The pages are 0 and 1. Asking for page 3 hides the grid but leaves the current page at 0,
    // and FirstPage brings the grid back.
    turner.GoToPage(3);
    EXPECT_FALSE(ten.visible) << "a page beyond the last hides the grid";
    EXPECT_EQ(turner.CurrentPage(), 0);
    turner.FirstPage();
    EXPECT_TRUE(ten.visible);
    // Set by hand to a row no page starts at, so that any write by PriorPage would show.
    ten.top = 7;
    turner.PriorPage();
    EXPECT_EQ(ten.top, 7) << "prior on page 0 leaves the top row";
}

// --- Text chooser --------------------------------------------------------------------------

TEST(ChoiceGridModelTest, FiveTextsARowTapAndOk)
{
    // Cells are filled row by row, five to a row: seven texts need 2 rows, and row 1, column 1 is
    // text 1 * 5 + 1 = 6, the "g".
    core::ChoiceGridModel grid({"a", "b", "c", "d", "e", "f", "g"});
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.CellText(1, 1), "g");
    EXPECT_EQ(grid.CellText(1, 2), "");
    // Cell 1 * 5 + 3 = 8 lies behind the last text. The tap still moves the current cell there,
    // which is why Ok then has nothing to return.
    EXPECT_FALSE(grid.Tap(1, 3)) << "an empty cell chooses nothing";
    EXPECT_TRUE(grid.IsCurrent(1, 3));
    EXPECT_FALSE(grid.Ok());
    grid.SetCurrent(0, 2);
    EXPECT_EQ(grid.Ok().value_or(""), "c");
    EXPECT_EQ(grid.Tap(1, 0).value_or(""), "f");
}

// The choices keep their order and their duplicates. ComboIndex counts in the full list, empty
// items included, so the first 现金 is at 1 although it is the first choice shown.
TEST(ChoiceGridModelTest, ComboSkipsEmptyItemsAndPicksTheFirstEqual)
{
    const std::vector<std::string> items{"", "现金", "", "银行卡", "现金"};
    EXPECT_EQ(core::ChoiceGridModel::ComboChoices(items),
              (std::vector<std::string>{"现金", "银行卡", "现金"}));
    // The fallback of 99 makes a text that was not found fail the comparison.
    EXPECT_EQ(core::ChoiceGridModel::ComboIndex(items, "现金").value_or(99), 1u);
    EXPECT_TRUE(core::ChoiceGridModel::ComboChoices({"", ""}).empty());
}

} // namespace
