/*
 * Tests the guards that refuse an action with a tip and a false result, and the rule for when an
 * order line counts as promoted.
 */
#include "params/session/Guards.h"

#include "model/sales.h"
#include "support/ScriptedPrompt.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

namespace params {
namespace {

TEST(GuardsTest, RefuseWithTheirTextsAndNeverRaise)
{
    testsupport::TStubRoContext host;
    testsupport::ScriptedPrompt prompt;

    host.SetOnline(true);
    EXPECT_TRUE(CheckOnlineState(host, prompt));
    host.SetOnline(false);
    prompt.Expect(testsupport::PromptKind::Tip, "系统当前状态为[脱机]无法操作此功能，请稍候再试！");
    EXPECT_FALSE(CheckOnlineState(host, prompt));

    EXPECT_TRUE(CheckNotPracticeMode(prompt));
    // The mode is set through the function's result and would outlast this test, so it is switched
    // back at the end.
    PracticeMode() = true;
    prompt.Expect(testsupport::PromptKind::Tip,
                  "当前为【练习模式】，无法操作此功能，请退出练习模式后再使用！");
    EXPECT_FALSE(CheckNotPracticeMode(prompt));
    PracticeMode() = false;

    prompt.Expect(testsupport::PromptKind::Tip, "100%完成");
    ShowMessageTip(prompt, "100%完成");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST(PromotionFlag, AnyFlagOrPolicySix)
{
    model::TPosOrderDetail line;
    EXPECT_FALSE(HasPromotionFlag(line));
    line.OrderDetailPolicyFlag = 5;
    EXPECT_FALSE(HasPromotionFlag(line));
    // Flag 5 is not enough and 6 is; with the flag back at 0, the present flag alone also counts.
    line.OrderDetailPolicyFlag = 6;
    EXPECT_TRUE(HasPromotionFlag(line));
    line.OrderDetailPolicyFlag = 0;
    line.OrderDetailPolicyPresentFlag = true;
    EXPECT_TRUE(HasPromotionFlag(line));
}

} // namespace
} // namespace params
