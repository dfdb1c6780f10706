/*
 * Checks the small converters between JSON members and C++ values: day lists, amounts, integers,
 * booleans, texts, dates, list objects and Base64. Most tests walk a table of inputs and expected
 * results, and each failure message names its row. The readers take a pointer, so a null pointer
 * stands for a missing member, as distinct from a JSON null. The date checks depend on the time
 * zone that the global environment sets before the tests run.
 */
#include "services/json/JsonValueForms.h"
#include "services/json/DayList.h"

#include "core/TDateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace services::json {
namespace {

class ChinaTime : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Setting the variable alone is not enough: tzset makes the C library take up the new
        // zone. In another zone local 08:00 would no longer be midnight UTC, and the fixed
        // milliseconds below would not match.
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
    }
};
// Registered during static initialization, before the tests start, and owned by GoogleTest from
// then on. The zone therefore holds for the whole test binary, not just for this source.
const auto *const kChinaTime = ::testing::AddGlobalTestEnvironment(new ChinaTime);

TJsonValue MemberValue(const char *text)
{
    return TJsonValue::parse(text);
}

// Unparsable text and a missing list give an empty text, not an error. Elements that are not whole
// numbers are dropped: 5, "x", 1.5, 31 becomes 05,31.
TEST(JsonValueForms, DayListsBecomeTwoDigitDays)
{
    const struct
    {
        const char *json;
        const char *text;
    } cases[] = {
        {R"({"javaClass":"java.util.ArrayList","list":[1,15]})", "01,15"},
        {R"({"javaClass":"java.util.ArrayList","list":[3,20,9]})", "03,20,09"},
        {R"({"javaClass":"java.util.ArrayList","list":[]})", ""},
        {R"({"javaClass":"java.util.ArrayList"})", ""},
        {R"({"list":[5,"x",1.5,31]})", "05,31"},
        {"java.util.ArrayList not JSON", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DayListToText(c.json), c.text) << c.json;
}

// Two decimals at least and four at most: 0.125 keeps three, 3.14159 rounds to 3.1416. A value
// that rounds to zero loses its minus sign.
TEST(JsonValueForms, DoubleText)
{
    const std::pair<double, const char *> cases[] = {
        {12.5, "12.50"},
        {0, "0.00"},
        {-0.0, "0.00"},
        {1.23456, "1.2346"},
        {-3, "-3.00"},
        {0.125, "0.125"},
        {3.14159, "3.1416"},
        {-0.00001, "0.00"},
        {1234567.891, "1234567.891"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(DoubleText(value), text) << value;
}

// Numbers round half away from zero, so 12.5 reads as 13, while the text "12.50" gives the integer
// readers 0. 4294967297 is 2^32 + 1, of which 32 bits keep 1.
TEST(JsonValueForms, ReadNumbers)
{
    const struct
    {
        const char *member; // nullptr: missing
        std::int32_t integer;
        std::int64_t int64;
        double number;
    } cases[] = {
        {nullptr, 0, 0, 0},
        {"null", 0, 0, 0},
        {"4294967297", 1, 4294967297LL, 4294967297.0},
        {R"("12")", 12, 12, 12},
        {"3.6", 4, 4, 3.6},
        {"-3.6", -4, -4, -3.6},
        {R"("12.50")", 0, 0, 12.5},
        {"12.5", 13, 13, 12.5},
        {R"("abc")", 0, 0, 0},
        {R"("1,5")", 0, 0, 0},
        {"true", 1, 1, 0},
        {"false", 0, 0, 0},
        {"{}", 0, 0, 0},
    };
    for (const auto &c : cases) {
        const TJsonValue value = c.member ? MemberValue(c.member) : TJsonValue();
        const TJsonValue *p = c.member ? &value : nullptr;
        const char *name = c.member ? c.member : "(missing)";
        EXPECT_EQ(ReadInt(p), c.integer) << name;
        EXPECT_EQ(ReadInt64(p), c.int64) << name;
        EXPECT_DOUBLE_EQ(ReadDouble(p), c.number) << name;
    }
}

// A non-empty text is true whatever it says, even "false".
TEST(JsonValueForms, ReadBooleansAndTexts)
{
    const struct
    {
        const char *member;
        bool flag;
        const char *text;
    } cases[] = {
        {"true", true, "true"},
        {"false", false, "false"},
        {"0", false, "0"},
        {"2", true, "2"},
        {"0.5", true, "0.5"},
        {R"("")", false, ""},
        {R"("false")", true, "false"},
        {"{}", true, "{}"},
        {"[]", true, "[]"},
        {"null", false, ""},
        {R"({"a":1})", true, R"({"a":1})"},
    };
    for (const auto &c : cases) {
        const TJsonValue value = MemberValue(c.member);
        EXPECT_EQ(ReadBool(&value), c.flag) << c.member;
        EXPECT_EQ(ReadText(&value), c.text) << c.member;
    }
    EXPECT_FALSE(ReadBool(nullptr));
    EXPECT_EQ(ReadText(nullptr), "");
}

TEST(JsonValueForms, Dates)
{
    const core::TDateTime local = core::StrToDateTime("2024-01-02 08:00:00");
    const TJsonValue written = DateObject(local);
    EXPECT_EQ(written.dump(), R"({"javaClass":"java.util.Date","time":1704153600000})");
    EXPECT_EQ(ReadDate(&written), local);

    // The epoch itself, seen at UTC+8.
    const core::TDateTime epochLocal = core::StrToDateTime("1970-01-01 08:00:00");
    const struct
    {
        const char *member;
        core::TDateTime read;
    } cases[] = {
        {"null", {}},
        {R"({"time":-5})", {}},
        {"5", epochLocal},
        {R"("text")", epochLocal},
        {R"({"javaClass":"java.util.Date"})", epochLocal},
        {R"({"time":0})", epochLocal},
        {R"({"time":"1704153600000"})", local},
    };
    for (const auto &c : cases) {
        const TJsonValue value = MemberValue(c.member);
        EXPECT_EQ(ReadDate(&value), c.read) << c.member;
    }
    EXPECT_EQ(ReadDate(nullptr), core::TDateTime());
    // -1 is still a date: one millisecond before the epoch.
    const TJsonValue minusOne = MemberValue(R"({"time":-1})");
    EXPECT_EQ(core::DateTimeToUnixMillis(ReadDate(&minusOne), true), -1);
}

TEST(JsonValueForms, TextsListsAndBase64)
{
    EXPECT_EQ(TrimText(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimText("\xE3\x80\x80x\xE3\x80\x80"), "\xE3\x80\x80x\xE3\x80\x80");

    const std::string bytes(100, 'x');
    const std::string text = Base64Lines(bytes);
    // 100 bytes make 34 groups of 4 characters, 136 in all, plus one line break after the 76th.
    ASSERT_EQ(text.size(), 136u + 2u);
    EXPECT_EQ(text.substr(76, 2), "\r\n");
    EXPECT_EQ(text.find("\r\n", 78), std::string::npos);
    EXPECT_EQ(Base64Lines(std::string(57, 'x')).find('\r'), std::string::npos); // exactly 76
    EXPECT_EQ(Base64Lines(""), "");

    EXPECT_EQ(ListObject().dump(), R"({"javaClass":"java.util.ArrayList","list":[]})");
    for (const char *input : {"{}", R"({"list":{}})", R"({"list":null})", "[]", "null"}) {
        const TJsonValue value = MemberValue(input);
        EXPECT_EQ(ListItems(&value), nullptr) << input;
    }
    EXPECT_EQ(ListItems(nullptr), nullptr);
}

} // namespace
} // namespace services::json
