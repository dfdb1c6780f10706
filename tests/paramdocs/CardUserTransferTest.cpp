// The card user transfer text of the card downloads: the column elements, trimming, the state
// from its two elements, the balance child, the lower-case revoke columns and the failures.
#include "DocTestSupport.h"
#include "model/state.h"
#include "paramdocs/cards/CardUserTransfer.h"

namespace paramdocstest {
namespace {

using paramdocs::TCardUserHelper;

//! One card user dump with the given extra children.
std::string OneCard(const std::string &children)
{
    return "<?xml version=\"1.0\" encoding=\"GBK\"?><CARD_USERS><CARD_USER>"
           "<CARD_USER_NUM> 12 </CARD_USER_NUM><SYSTEM_BOOK_CODE> 1001 </SYSTEM_BOOK_CODE>"
           + children + "</CARD_USER></CARD_USERS>";
}

TEST(CardUserTransfer, ReadsEveryColumnTrimmedWithItsBalanceAndState)
{
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"GBK\"?><root>"
        "<CARD_USER>"
        "<CARD_USER_NUM> 12 </CARD_USER_NUM><SYSTEM_BOOK_CODE>1001</SYSTEM_BOOK_CODE>"
        "<CARD_USER_CUST_NAME> 王小明 </CARD_USER_CUST_NAME>"
        "<CARD_USER_BIRTH>19900102T00:00:00</CARD_USER_BIRTH>"
        "<CARD_USER_PHONE>13800000000</CARD_USER_PHONE><CARD_USER_PASSWORD>9f86d0</CARD_USER_PASSWORD>"
        "<CARD_USER_CARD_TYPE> 3</CARD_USER_CARD_TYPE>"
        "<CARD_USER_PHYSICAL_NUM>PH12</CARD_USER_PHYSICAL_NUM>"
        "<CARD_USER_PRINTED_NUM> P12 </CARD_USER_PRINTED_NUM>"
        "<CARD_USER_STATE_CODE> 3 </CARD_USER_STATE_CODE>"
        "<CARD_USER_STATE_NAME>初始化|启用</CARD_USER_STATE_NAME>"
        "<CARD_USER_ENROLL_SHOP> 3</CARD_USER_ENROLL_SHOP>"
        "<CARD_USER_TOTAL_CASH> 12.345 </CARD_USER_TOTAL_CASH>"
        "<CARD_USER_LOCKED>-1</CARD_USER_LOCKED><CARD_USER_FLAG>0</CARD_USER_FLAG>"
        "<CARD_USER_LAST_EDIT_TIME>20240301T09:10:11</CARD_USER_LAST_EDIT_TIME>"
        "<CARD_USER_INIT_TIME>2024030109:10:11</CARD_USER_INIT_TIME>"
        "<CARD_USER_UUID> u-12 </CARD_USER_UUID>"
        "<CARD_USER_REVOKER>大写的</CARD_USER_REVOKER><card_user_revoker> 李四 </card_user_revoker>"
        "<card_user_revoke_shop>5</card_user_revoke_shop>"
        "<CARD_USER_TIPS>first</CARD_USER_TIPS><CARD_USER_TIPS>second</CARD_USER_TIPS>"
        "<UNKNOWN_COLUMN>x</UNKNOWN_COLUMN>"
        "<CARD_BALANCE><CARD_USER_NUM> 12 </CARD_USER_NUM>"
        "<CARD_BALANCE_TOTAL_DEPOSIT> 100.5 </CARD_BALANCE_TOTAL_DEPOSIT>"
        "<CARD_BALANCE_TOTAL_CONSUME>20</CARD_BALANCE_TOTAL_CONSUME>"
        "<CARD_BALANCE_MONEY>80.5</CARD_BALANCE_MONEY><CARD_CHANGE_MONEY>9</CARD_CHANGE_MONEY>"
        "</CARD_BALANCE>"
        "</CARD_USER>"
        "<OTHER><CARD_USER_NUM>99</CARD_USER_NUM></OTHER>"
        "<CARD_USER><CARD_USER_NUM>13</CARD_USER_NUM><CARD_USER_STATE_CODE>2</CARD_USER_STATE_CODE>"
        "</CARD_USER>"
        "</root>";
    auto cards = TCardUserHelper::Deserialize(text);
    ASSERT_EQ(cards->Count(), 2) << "only the CARD_USER children of the root";
    const model::TCardUser &a = *cards->GetItems(0);
    EXPECT_EQ(a.CardUserNum, 12);
    EXPECT_EQ(a.SystemBookCode, "1001");
    EXPECT_EQ(a.CardUserCustName, "王小明");
    EXPECT_EQ(a.CardUserBirth, core::StrToDateTime("1990-01-02 00:00:00"));
    EXPECT_EQ(a.CardUserPassword, "9f86d0");
    EXPECT_EQ(a.CardUserCardType, 3);
    EXPECT_EQ(a.CardUserPrintedNum, "P12");
    ASSERT_NE(a.PeekCardUserState(), nullptr);
    EXPECT_EQ(a.PeekCardUserState()->Code, 3);
    EXPECT_EQ(a.PeekCardUserState()->Name, "初始化|启用");
    EXPECT_EQ(a.CardUserEnrollShop, 3);
    EXPECT_DOUBLE_EQ(a.CardUserTotalCash, 12.345);
    EXPECT_TRUE(a.CardUserLocked);
    EXPECT_FALSE(a.CardUserFlag);
    EXPECT_EQ(a.CardUserLastEditTime, core::StrToDateTime("2024-03-01 09:10:11"));
    EXPECT_EQ(a.CardUserInitTime, core::TDateTime(0)) << "16 characters read as 0";
    EXPECT_EQ(a.CardUserUuid, "u-12");
    EXPECT_EQ(a.CardUserRevoker, "李四") << "only the lower-case revoker is read";
    EXPECT_EQ(a.CardUserRevokeShop, 5);
    EXPECT_EQ(a.CardUserTips, "second") << "a column given twice keeps the later value";
    ASSERT_NE(a.PeekCardBalance(), nullptr);
    EXPECT_EQ(a.PeekCardBalance()->CardUserNum, 12);
    EXPECT_DOUBLE_EQ(a.PeekCardBalance()->CardBalanceTotalDeposit, 100.5);
    EXPECT_DOUBLE_EQ(a.PeekCardBalance()->CardBalanceTotalConsume, 20);
    EXPECT_DOUBLE_EQ(a.PeekCardBalance()->CardBalanceMoney, 80.5);
    EXPECT_DOUBLE_EQ(a.PeekCardBalance()->CardChangeMoney, 0) << "not read";

    const model::TCardUser &b = *cards->GetItems(1);
    ASSERT_NE(b.PeekCardUserState(), nullptr);
    EXPECT_EQ(b.PeekCardUserState()->Code, 2);
    EXPECT_EQ(b.PeekCardUserState()->Name, "");
    EXPECT_EQ(b.PeekCardBalance(), nullptr) << "no balance record until one is asked for";
    EXPECT_NE(const_cast<model::TCardUser &>(b).GetCardBalance(), nullptr);
}

TEST(CardUserTransfer, ValuesThatDoNotConvertEndTheWholeRead)
{
    struct Case
    {
        const char *children;
        const char *error; // "" when the read succeeds
    };
    const Case cases[] = {
        {"<CARD_USER_LOCKED>-1</CARD_USER_LOCKED>", ""},
        {"<CARD_USER_LOCKED>0</CARD_USER_LOCKED>", ""},
        {"<CARD_USER_LOCKED></CARD_USER_LOCKED>", "'' is not a valid boolean value"},
        {"<CARD_USER_ENROLL_SHOP> 3</CARD_USER_ENROLL_SHOP>", ""},
        {"<card_user_revoke_shop> 3</card_user_revoke_shop>", "' 3' is not a valid integer value"},
        {"<CARD_USER_CARD_TYPE></CARD_USER_CARD_TYPE>", "'' is not a valid integer value"},
        {"<CARD_USER_TOTAL_CASH>12,5</CARD_USER_TOTAL_CASH>",
         "'12,5' is not a valid floating point value"},
        {"<CARD_BALANCE><CARD_BALANCE_MONEY>x</CARD_BALANCE_MONEY></CARD_BALANCE>",
         "'x' is not a valid floating point value"},
        {"<CARD_USER_STATE_CODE>two</CARD_USER_STATE_CODE>", "'two' is not a valid integer value"},
        {"<CARD_USER_DEADLINE></CARD_USER_DEADLINE>", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.children);
        std::unique_ptr<model::TCardUserArray> cards;
        const std::string error =
            ErrorOf([&] { cards = TCardUserHelper::Deserialize(OneCard(c.children)); });
        EXPECT_EQ(error, c.error);
        if (*c.error)
            EXPECT_EQ(cards, nullptr) << "no partial array";
        else
            ASSERT_EQ(cards->Count(), 1);
    }
    auto locked = TCardUserHelper::Deserialize(OneCard("<CARD_USER_LOCKED>-1</CARD_USER_LOCKED>"));
    EXPECT_TRUE(locked->GetItems(0)->CardUserLocked);
    EXPECT_EQ(locked->GetItems(0)->CardUserNum, 12);
    EXPECT_EQ(ErrorOf([] { TCardUserHelper::Deserialize("<root><CARD_USER>"); }).empty(), false);
    EXPECT_EQ(TCardUserHelper::Deserialize("<root/>")->Count(), 0);
}

} // namespace
} // namespace paramdocstest
