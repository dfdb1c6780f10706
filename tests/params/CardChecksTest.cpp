// The checks of a card user against the operation and against the number it is used by.
#include "TillFixture.h"
#include "model/StateOps.h"
#include "params/members/CardChecks.h"

#include <gtest/gtest.h>

namespace params::testing {
namespace {

using testsupport::PromptKind;

class CardChecksTest : public TillTest
{
protected:
    // Resets number, printed number and state of the one shared card and returns it. Storage and
    // tips are left as they were, so values set earlier in a test persist.
    model::TCardUser &Card(int code, const std::string &name = "初始化|启用")
    {
        card.CardUserNum = 88;
        card.CardUserPrintedNum = "8800001234567";
        card.SetCardUserState(model::MakeState(code, name));
        return card;
    }
    model::TCardUser card;
};

TEST_F(CardChecksTest, TheStateMustFitTheOperation)
{
    struct Case
    {
        int state;
        const char *operation;
        bool allowed;
    };
    // Pairs of state and operation. State 3 may pay but not be issued, state 1 the other way
    // round, and an empty operation passes for state 3.
    const Case cases[] = {
        {3, "消费", true}, {3, "", true},   {1, "消费", false}, {1, "发卡", true}, {3, "发卡", false},
        {7, "回收", true}, {8, "回收", false}, {12, "回收", false}, {3, "续卡", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + c.operation);
        std::string message;
        EXPECT_EQ(CheckCardUserState(&Card(c.state), c.operation, message), c.allowed);
        // A message is filled in exactly when the operation is refused.
        EXPECT_EQ(message.empty(), c.allowed);
    }
    std::string message;
    EXPECT_FALSE(CheckCardUserState(&Card(3), "发卡", message));
    EXPECT_EQ(message, "当前卡用户处于[初始化|启用]状态，无法进行[发卡]操作！");
    EXPECT_FALSE(CheckCardUserState(nullptr, "消费", message));
    EXPECT_EQ(message, "当前的卡用户为空，无法操作！");
    // The check below takes &card rather than Card(3), because another call would put 88 back into
    // CardUserNum.
    Card(3).CardUserNum = 0;
    EXPECT_FALSE(CheckCardUserState(&card, "消费", message));
    EXPECT_EQ(message, "当前的卡编号为空，无法操作！");
}

// The order of the checks shows in the texts: with an IC card and a wrong number the mismatch is
// reported, so the number is compared before the storage kind.
TEST_F(CardChecksTest, ACardUsedByNumberMustMatchAndNeverBeAnIcCard)
{
    std::string message;
    Card(3).CardUserStorage = "IC卡";
    EXPECT_FALSE(CheckCardPrintedNum(&card, "8800001234567", message, prompt));
    EXPECT_EQ(message, "会员卡为IC卡， 不允许电子消费！");

    EXPECT_FALSE(CheckCardPrintedNum(&card, "8800009999999", message, prompt));
    EXPECT_EQ(message, "会员卡号不匹配，可能已换新卡！");
    // The mismatch is logged as a warning, but neither the stored nor the entered number may
    // appear there in full.
    ASSERT_EQ(log.Count("WARN", "会员卡号不匹配，可能已换新卡！数据库卡号："), 1);
    for (const std::string &line : log.Lines) {
        EXPECT_EQ(line.find("8800001234567"), std::string::npos) << line;
        EXPECT_EQ(line.find("8800009999999"), std::string::npos) << line;
    }
    EXPECT_FALSE(CheckCardPrintedNum(&card, "", message, prompt));
    EXPECT_EQ(message, "会员卡号异常，请核实卡的有效性！");
    EXPECT_FALSE(CheckCardPrintedNum(nullptr, "1", message, prompt));
    EXPECT_EQ(message, "会员卡不存在，请核实卡的有效性！");

    card.CardUserStorage = "磁条卡";
    card.CardUserTips = "挂失待核";
    prompt.ExpectConfirm("【云检测】卡操作提示：[挂失待核]，是否继续？").Answer(false);
    // The old text makes sure that a declined question clears the message. False with an empty
    // message therefore means the user said no, and callers must go by the result, not by the
    // text.
    message = "旧的文字";
    EXPECT_FALSE(CheckCardPrintedNum(&card, "8800001234567", message, prompt));
    EXPECT_EQ(message, "");
    prompt.ExpectConfirm("【云检测】卡操作提示：[挂失待核]，是否继续？").Answer(true);
    EXPECT_TRUE(CheckCardPrintedNum(&card, "8800001234567", message, prompt));
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace params::testing
