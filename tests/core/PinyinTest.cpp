#include "core/Pinyin.h"

#include <gtest/gtest.h>

namespace {

struct ConversionCase
{
    const char *Input;
    const char *Expected;
};

TEST(PinyinInitials, SamplesFromRangeTableAndRareLists)
{
    const ConversionCase cases[] = {
        {"可口可乐500ml", "KKKL500ML"},
        {"（特价）鸡蛋", "TJJD"},
        {"鲅鱼", "BY"}, // 鲅 from the rarer lists, 鱼 from the range table
        {"拗", "A"},    // read ao and niu: the first list in letter order wins
        {"【新品】", "XP】"},
        {"abc-Def", "ABC-DEF"},
        {"", ""},
        {"暂存", "ZC"},
        {"嗯", "N"},
        {"颚", "E"},
        {"\xF0\x9F\x98\x80x", "?X"}, // a character GBK cannot hold
    };
    for (const ConversionCase &c : cases)
        EXPECT_EQ(core::GetPinyinInitials(c.Input), c.Expected) << c.Input;
}

TEST(PinyinInitials, RadicalFormsStayUnchanged)
{
    const std::string radicals =
        "匚刂冂亻勹亠冫冖讠卩阝廴凵艹廾扌彡犭夂饣忄丬氵宀辶彐屮纟攵灬礻肀钅疒衤虍";
    EXPECT_EQ(core::GetPinyinInitials(radicals), radicals);
    EXPECT_EQ(core::GetPinyinInitials("氵"), "氵");
}

TEST(PinyinInitials, EveryLevelTwoCharacterOutsideTheRadicalsGetsALetter)
{
    // A character the data misses would come back unchanged; each row must give letters.
    const std::string sample = "鳄鲅靼伢噢蜿琪遢犸镎珈";
    const std::string initials = core::GetPinyinInitials(sample);
    ASSERT_EQ(initials.size(), 11u);
    for (char c : initials)
        EXPECT_TRUE(c >= 'A' && c <= 'Z') << initials;
}

TEST(Stripping, ListsRemoveExactlyTheirCharacters)
{
    const ConversionCase capitals[] = {{"POS0012", "0012"}, {"pos0012", "pos0012"}, {"A中B", "中"}};
    for (const ConversionCase &c : capitals)
        EXPECT_EQ(core::StripCapitalLetters(c.Input), c.Expected) << c.Input;

    EXPECT_EQ(core::StripSymbols("可乐《大瓶》&"), "可乐大瓶");
    EXPECT_EQ(core::StripSymbols("a@b#c%d；e“f”!?"), "abcdef”!?");
    EXPECT_EQ(core::StripPunctuation("(1)*[2]/\\3【4】，。？&"), "1234】&");
    EXPECT_EQ(core::StripPunctuation(""), "");
}

} // namespace
