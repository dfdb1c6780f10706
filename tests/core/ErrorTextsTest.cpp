/*
 * Table tests for small text helpers: amounts in Chinese capitals, letter positions, cutting to a
 * width, translated database errors, text classification and the object maps. Expected values are
 * literal UTF-8 texts, so each row also fixes the exact wording and punctuation.
 */
#include "core/ErrorTexts.h"

#include "core/ChineseMoney.h"
#include "core/Exception.h"
#include "core/ObjectMaps.h"

#include <gtest/gtest.h>

namespace {

TEST(ChineseCapital, Amounts)
{
    // Whole yuan end in 整, a missing jiao before a fen is written 零, and an amount below one yuan
    // leaves out the yuan part. Zero gives an empty text.
    const std::pair<double, const char *> cases[] = {
        {1234.5, "壹仟贰佰叁拾肆元伍角"},
        {100, "壹佰元整"},
        {100.05, "壹佰元零伍分"},
        {0.5, "伍角"},
        {1001, "壹仟零壹元整"},
        {0, ""},
        {100000000, "壹亿元整"},
        {10005.6, "壹万零伍元陆角"},
        {0.125, "壹角贰分"}, // ties go to the even fen
    };
    for (const auto &[amount, text] : cases)
        EXPECT_EQ(core::MoneyToChineseCapital(amount), text) << amount;
}

TEST(ChineseCapital, NegativeOrTooLargeRaises)
{
    // A negative amount and one of ten trillion are both refused with an exception, not cut or
    // written without a sign.
    EXPECT_THROW(core::MoneyToChineseCapital(-1), core::EConvertError);
    EXPECT_THROW(core::MoneyToChineseCapital(1e13), core::EConvertError);
}

TEST(SmallHelpers, LetterIndexAndCut)
{
    EXPECT_EQ(core::LetterIndex("A"), 0);
    // O has no position, so the letters after it move down by one: P is 14 and Z is 24, not 15 and
    // 25.
    EXPECT_EQ(core::LetterIndex("P"), 14);
    EXPECT_EQ(core::LetterIndex("Z"), 24);
    EXPECT_EQ(core::LetterIndex("O"), -1);
    EXPECT_EQ(core::LetterIndex("AB"), -1);

    EXPECT_EQ(core::CutTextToWidth("abcdef", 4), "abcd");
    EXPECT_EQ(core::CutTextToWidth("abc", 10), "abc");
    // Each GBK byte above 126 counts two columns, so a Chinese character fills four.
    EXPECT_EQ(core::CutTextToWidth("中文abc", 4), "中文");
    // A cut that would end inside a character drops that half.
    EXPECT_EQ(core::CutTextToWidth("中a文b", 3), "中a");
}

TEST(ErrorTexts, Translations)
{
    EXPECT_EQ(core::TranslateDbErrorText("There is no active transaction"),
              "数据库存在异常，发生错误，请尝试重启应用!");
    // Here the original message is kept behind the translation, whereas the first text is replaced
    // entirely. Unknown messages pass through unchanged.
    EXPECT_EQ(core::TranslateDbErrorText("x: Transaction is not active"),
              "数据库存在异常，发生错误，请尝试重启应用 !x: Transaction is not active");
    EXPECT_EQ(core::TranslateDbErrorText("other"), "other");
}

TEST(ErrorTexts, Classifications)
{
    const std::pair<const char *, bool> tokens[] = {
        {"HTTP/1.1 406 Not Acceptable", true},
        {"HTTP/1.1 500 Internal Server Error", false},
        {"POS机不存在", true},
        {"xx token已过期", true},
        {"无效的Pos端用户令牌，请重新登录", true},
        {"http 406", false}, // case-sensitive
    };
    for (const auto &[text, expected] : tokens)
        EXPECT_EQ(core::IsTokenInvalidError(text), expected) << text;

    EXPECT_TRUE(core::IsOnlinePaymentType("银联一码付"));
    // The name is compared exactly; the blank at the end is enough to miss.
    EXPECT_FALSE(core::IsOnlinePaymentType("支付宝 "));
    EXPECT_FALSE(core::IsOnlinePaymentType("现金"));

    EXPECT_TRUE(core::IsHtmlText("a<br>b"));
    EXPECT_FALSE(core::IsHtmlText("plain"));
    // Only image data embedded in the text counts, not a link to a picture.
    EXPECT_TRUE(core::HasInlineImage("<img src=\"data:image/png;base64,AA\">"));
    EXPECT_FALSE(core::HasInlineImage("<img src=\"http://x/y.png\">"));
    EXPECT_TRUE(core::IsSameSystemBook("4020", "4020"));
}

TEST(ObjectMaps, SetReplacesAndIntReadsLeniently)
{
    EXPECT_EQ(core::GetObjectMapValue("om-absent"), "");
    core::SetObjectMapValue("om-k", "a");
    core::SetObjectMapValue("om-k", "b");
    EXPECT_EQ(core::GetObjectMapValue("om-k"), "b");
    EXPECT_EQ(core::GetObjectMapInt("om-k"), -1) << "the maps are separate";

    // Anything but a whole number reads as -1, as an absent key does, so a caller cannot tell the
    // two apart.
    const std::pair<const char *, int> ints[] = {{"12", 12}, {"null", -1}, {"", -1}, {"1x", -1}};
    for (const auto &[text, expected] : ints) {
        core::SetObjectMapValue2("om-i", text);
        EXPECT_EQ(core::GetObjectMapInt("om-i"), expected) << text;
    }
}

} // namespace
