// The scripted prompt screen-model tests rely on: answers in order, exact texts recorded, and
// a loud failure for any prompt the script did not expect.
#include "support/ScriptedPrompt.h"

#include "core/Format.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using testsupport::PromptKind;
using testsupport::ScriptedPrompt;

//! A tiny screen model in the shape every screen follows: it asks through IPrompt only.
class LineQuantityModel
{
public:
    explicit LineQuantityModel(core::IPrompt &prompt)
        : m_prompt(prompt)
    {}
    // The quantity is stored only after every question has been answered: a cancelled input or a
    // refused deletion returns early, with the old value kept and no message shown. Zero is the
    // one value that needs the extra confirmation.
    void ChangeQuantity()
    {
        const auto quantity = m_prompt.inputQuantity(m_quantity, "个", 10);
        if (!quantity)
            return;
        if (*quantity == 0) {
            if (!m_prompt.confirm("确定要删除当前商品吗？"))
                return;
        }
        m_quantity = *quantity;
        m_prompt.message(core::Format("数量已改为%.3f", m_quantity));
    }
    double Quantity() const noexcept { return m_quantity; }

private:
    core::IPrompt &m_prompt;
    // The starting value is passed to the input, which is why the recorded detail below reads
    // "initial=3".
    double m_quantity = 3;
};

TEST(ScriptedPromptTest, AnswersInOrderAndRecordsEveryText)
{
    ScriptedPrompt prompt;
    // The expected text is the one shown to the cashier, so the bare unit "个" passed by the model
    // appears inside its full label.
    prompt.Expect(PromptKind::InputQuantity, "商品单位：个").Answer(0.0);
    prompt.ExpectConfirm("确定要删除当前商品吗？").Answer(true);
    prompt.ExpectMessage("数量已改为0.000");
    LineQuantityModel model(prompt);
    model.ChangeQuantity();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(model.Quantity(), 0);
    ASSERT_EQ(prompt.Shown().size(), 3u);
    EXPECT_EQ(prompt.Shown()[0].detail, "initial=3 max=10");
    // The model passes no caption, so this is the default one for a confirmation.
    EXPECT_EQ(prompt.Shown()[1].caption, "提示框");
    EXPECT_EQ(prompt.Texts(PromptKind::Message), std::vector<std::string>{"数量已改为0.000"});
}

TEST(ScriptedPromptTest, CancelLeavesTheModelAlone)
{
    ScriptedPrompt prompt;
    // Without a text the expectation checks the kind alone. A message after the cancel would fail
    // the test, as none is scripted.
    prompt.Expect(PromptKind::InputQuantity).Cancel();
    LineQuantityModel model(prompt);
    model.ChangeQuantity();
    EXPECT_EQ(model.Quantity(), 3);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST(ScriptedPromptTest, UnexpectedPromptFailsTheTest)
{
    // The macro wants exactly one failure containing the given words. The prompt lives inside the
    // block so that whatever it reports on destruction is caught as well.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompt prompt;
            prompt.confirm("确定要删除当前商品吗？");
        },
        "unexpected prompt: confirm");
}

TEST(ScriptedPromptTest, WrongTextOrKindFailsTheTest)
{
    // The mismatched prompt must also use up its expectation; a further "never shown" report would
    // make two failures and break this check.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompt prompt;
            prompt.ExpectMessage("保存成功");
            prompt.message("保存失败", false);
        },
        "prompt out of script");
    // The text matches and only the kind differs. The prompt must still return false, or the inner
    // check would add a second failure.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompt prompt;
            prompt.ExpectMessage("保存成功");
            EXPECT_FALSE(prompt.confirm("保存成功")) << "answered as a cancel";
        },
        "expected message");
}

TEST(ScriptedPromptTest, UnansweredExpectationsFailAtTheEnd)
{
    // Nothing is asked in the block, so the report can come only from the prompt going out of
    // scope.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompt prompt;
            prompt.ExpectMessage("保存成功");
        },
        "never shown");
}

TEST(ScriptedPromptTest, EmptyMessagesShowNothingAsTheRealBoxes)
{
    // No expectation is scripted, so an empty text must neither fail as unexpected nor be
    // recorded.
    ScriptedPrompt prompt;
    prompt.message("", true);
    prompt.longMessage("", false);
    prompt.timedMessage("", true);
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST(ScriptedPromptTest, AnswersOfEveryInputKind)
{
    ScriptedPrompt prompt;
    prompt.Expect(PromptKind::InputCode, "请输入商品代码：").Answer("A1");
    prompt.Expect(PromptKind::InputDate).Answer(core::EncodeDateTime(2024, 2, 29, 0, 0, 1, 0));
    // The options are matched as one text joined with "|", and the answer is a zero-based index.
    prompt.Expect(PromptKind::SelectCombo, "现金|银行卡").AnswerIndex(1);
    // The spaces must survive, as a password is handed back exactly as typed.
    prompt.Expect(PromptKind::InputPassword, "请输入会员卡密码").Answer(" 12 ");
    prompt.Expect(PromptKind::SystemBox, "请选择分店！").WithCaption("提示");
    EXPECT_EQ(prompt.inputCode("请输入商品代码：", "", false).value_or(""), "A1");
    EXPECT_EQ(core::DateTimeToStr(prompt.inputDate(core::TDateTime()).value()),
              "2024-02-29 00:00:01");
    // The fallback 9 is no valid index here, so a cancelled answer cannot pass for a choice.
    EXPECT_EQ(prompt.selectCombo({"现金", "银行卡"}).value_or(9), 1u);
    EXPECT_EQ(prompt.inputPassword("请输入会员卡密码").value_or(""), " 12 ");
    prompt.systemBox("提示", "请选择分店！", core::SystemIcon::Information);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST(ScriptedPromptTest, ProgressIsRecordedWithoutScript)
{
    ScriptedPrompt prompt;
    {
        auto progress = prompt.progress("数据同步", 100);
        progress->set(10, "正在下载商品资料");
        progress->set(100, "完成");
        progress->close();
    }
    // Three records: the opening and the two steps. Closing adds none, and each step keeps its
    // position as text in detail.
    ASSERT_EQ(prompt.Shown().size(), 3u);
    EXPECT_EQ(prompt.Shown()[0].kind, PromptKind::Progress);
    EXPECT_EQ(prompt.Texts(PromptKind::ProgressStep),
              (std::vector<std::string>{"正在下载商品资料", "完成"}));
    EXPECT_EQ(prompt.Shown()[1].detail, "10");
}

} // namespace
