#include "core/AsciiText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AsciiTextTest, HexDigitValueOfEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        int expected = -1;
        if (b >= '0' && b <= '9')
            expected = b - '0';
        else if (b >= 'a' && b <= 'f')
            expected = b - 'a' + 10;
        else if (b >= 'A' && b <= 'F')
            expected = b - 'A' + 10;
        EXPECT_EQ(core::HexDigitValue(c), expected) << "byte " << b;
    }
    static_assert(core::HexDigitValue('F') == 15 && core::HexDigitValue('g') == -1);
}

TEST(AsciiTextTest, EqualsNoCaseFoldsOnlyAsciiLetters)
{
    struct Case
    {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {"Content-Encoding", "content-encoding", true},
        {"TRUE", "true", true},
        {"", "", true},
        {"true", "tru", false},
        {"true ", "true", false},
        {"@", "`", false},       // 0x40 and 0x60 differ by the case bit but are no letters
        {"[", "{", false},
        {"\xC3\x89", "\xC3\xA9", false}, // É and é in UTF-8 stay different
        {"\xD6\xD0", "\xD6\xD0", true},  // a GBK character equals itself
        {"\xD6\xD0", "\xF6\xF0", false}, // high bytes are never folded
    };
    for (const Case &c : cases) {
        EXPECT_EQ(core::EqualsNoCase(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(core::EqualsNoCase(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

} // namespace
