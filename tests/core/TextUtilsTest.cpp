/*
 * Pins small text helpers to exact results for ordinary, unknown and empty input: number checks,
 * padding to a width, name and code lookups, file and dotted names, and removal of symbols.
 */
#include "core/TextUtils.h"

#include <gtest/gtest.h>

#include <utility>

namespace core {
namespace {

TEST(TextUtils, PhoneAndMobileNumbers)
{
    // Seven and eleven digits pass while nine fail, so the length has to match a set size and not
    // a range.
    EXPECT_TRUE(IsPhoneNumber("1234567"));
    EXPECT_TRUE(IsPhoneNumber("13800138000"));
    EXPECT_FALSE(IsPhoneNumber("123456789"));
    EXPECT_FALSE(IsPhoneNumber("1380013800a"));
    EXPECT_TRUE(IsMobileNumber("13800138000"));
    EXPECT_TRUE(IsMobileNumber("85361234567"));
    EXPECT_FALSE(IsMobileNumber("1380013800"));
    EXPECT_FALSE(IsMobileNumber("23800138000"));
}

TEST(TextUtils, PaddingCountsGbkBytes)
{
    EXPECT_EQ(PadRightZeros("12345", 3), "123");
    EXPECT_EQ(PadLeftZeros("12345", 3), "12345");
    EXPECT_EQ(PadLeftZeros("45", 5), "00045");
    EXPECT_EQ(PadRightZeros("45", 5), "45000");
    // Widths are in GBK bytes, two to a Chinese character: 中文 takes 4, so width 6 adds two spaces.
    EXPECT_EQ(PadRightSpaces("中文", 6), "中文  ");
    EXPECT_EQ(PadRightSpaces("中文", 3), "中") << "a cut never splits a character";
}

TEST(TextUtils, NamesBothWays)
{
    EXPECT_EQ(ItemTypeCode("组合商品"), 4);
    // Unknown input falls back to a default here, while ReportTemplateName below hands an unknown
    // name back unchanged.
    EXPECT_EQ(ItemTypeCode("未知"), 1);
    EXPECT_EQ(ItemTypeName(10), "分级商品");
    EXPECT_EQ(ItemTypeName(11), "标准");
    EXPECT_EQ(ReportDisplayName("零售交班报表"), "交班单");
    EXPECT_EQ(ReportTemplateName("在线订单"), "OMS订单");
    EXPECT_EQ(ReportTemplateName("other"), "other");
}

TEST(TextUtils, SmallHelpers)
{
    EXPECT_EQ(ColoredHtmlText("满减", "red"), "<font color=\"red\">满减</font>");
    EXPECT_EQ(DropCapitalLetters("AbC中D1"), "b中1");
    EXPECT_EQ(FileNameWithoutExt("C:\\pos\\Images\\logo.bmp"), "logo");
    EXPECT_EQ(FileNameWithoutExt("/opt/till/a.b.png"), "a.b");
    EXPECT_EQ(LastDotPart("a.b c"), "c");
    EXPECT_EQ(LastDotPart(""), "");
    EXPECT_EQ(TextBeforeFirstDot("1.2.3"), "1");
    // Text without a dot gives an empty result, not the whole text.
    EXPECT_EQ(TextBeforeFirstDot("123"), "");
}

TEST(TextUtils, StripNameSymbolsDropsEverySymbol)
{
    // Covers ASCII and full-width symbols; letters, digits and inner spaces must stay.
    const std::pair<const char *, const char *> cases[] = {
        {"可乐(大)*2", "可乐大2"},
        {"【特价】牛奶（盒）/箱", "特价】牛奶盒箱"},
        {"a[b]c\\d", "abcd"},
        {"好，吃。吗？&！@%#；“《书》<x>", "好吃吗书x"},
        {"plain name 1", "plain name 1"},
        {"", ""},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(StripNameSymbols(text), expected) << text;
}

} // namespace
} // namespace core
