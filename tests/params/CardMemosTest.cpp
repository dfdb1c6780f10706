// The card memos the member inputs and card screens share: their starting values, what a set
// keeps, and the SMS code kept until cleared.
#include "params/session/CardMemos.h"

#include <gtest/gtest.h>

namespace {

// Values without a natural empty state have their own start values: -1 for the input medium and 0
// for the pending card number.
TEST(CardMemos, StartEmptyAndKeepWhatIsSet)
{
    params::TCardMemos memos;
    EXPECT_EQ(memos.LastMemberInputMedium(), -1);
    EXPECT_EQ(memos.LastMemberPhone(), "");
    EXPECT_EQ(memos.LastReadPayCode(), "");
    EXPECT_FALSE(memos.LastSmsCode().has_value());
    EXPECT_EQ(memos.PendingSwitchCardUserNum(), 0);
    EXPECT_FALSE(memos.CardInputDialogOpen);

    // The setters get different values, for instance P7 and P8 for the two card numbers, so a
    // setter writing to its neighbour's field would show up.
    memos.SetLastMemberInputMedium(3);
    memos.SetLastMemberPhone("13800001111");
    memos.SetLastMemberCardNo("P7");
    memos.SetLastInputCardPhone("13900002222");
    memos.SetLastInputCardNumber("P8");
    memos.SetLastReadPayCode("2812345");
    memos.SetPendingSwitchCardUserNum(11);
    memos.DepositScreenOpen = true;
    EXPECT_EQ(memos.LastMemberInputMedium(), 3);
    EXPECT_EQ(memos.LastMemberPhone(), "13800001111");
    EXPECT_EQ(memos.LastMemberCardNo(), "P7");
    EXPECT_EQ(memos.LastInputCardPhone(), "13900002222");
    EXPECT_EQ(memos.LastInputCardNumber(), "P8");
    EXPECT_EQ(memos.LastReadPayCode(), "2812345");
    EXPECT_EQ(memos.PendingSwitchCardUserNum(), 11);
    EXPECT_TRUE(memos.DepositScreenOpen);
}

// Phone, card number and code are kept together as one optional memo.
TEST(CardMemos, TheSmsCodeStaysUntilCleared)
{
    params::TCardMemos memos;
    params::TSmsCodeMemo sent;
    sent.Phone = "13800001111";
    sent.CardUserNum = 11;
    sent.Code = "482913";
    memos.SetLastSmsCode(sent);
    // Reading does not use the memo up: it is read several times here and goes away when
    // ClearLastSmsCode is called.
    ASSERT_TRUE(memos.LastSmsCode().has_value());
    EXPECT_EQ(memos.LastSmsCode()->Code, "482913");
    EXPECT_EQ(memos.LastSmsCode()->CardUserNum, 11);
    memos.ClearLastSmsCode();
    EXPECT_FALSE(memos.LastSmsCode().has_value());
}

} // namespace
