/*
 * Pins down the text helpers a JSON-RPC call is built on, then the request and result objects
 * themselves, without any network. Most tests walk a table of inputs and compare whole strings, so
 * key order, escapes and letter case count as much as meaning. The request tests go from method
 * name and params to the text sent, the result tests from a parsed reply to a value or an error.
 */
#include "core/TDateTime.h"
#include "services/jsonrpc/JsonRpcClient.h"
#include "services/jsonrpc/JsonUtils.h"

#include <gtest/gtest.h>

#include <set>

namespace services {
namespace {

TEST(JsonUtils, DigestsAndSignature)
{
    // Md5Hex gives upper-case hex while PosSignature below gives lower case, so neither can be
    // swapped for the other.
    EXPECT_EQ(Md5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Md5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // Every part empty but the key: the lower-case MD5 of the key written twice.
    EXPECT_EQ(PosSignature("", "", "", "K", "", ""), "16e4ef534cec559430e07e05eb71c719");
}

TEST(JsonUtils, TimestampIsUnixMillisOfLocalTime)
{
    // 1704067200000 is midnight UTC of that day, so 08:00 matches it only where local time is
    // eight hours ahead of UTC.
    const core::FixedClock clock("2024-01-01 08:00:00");
    EXPECT_EQ(TimestampMillis(clock), "1704067200000");
}

TEST(JsonUtils, NonceIs32UpperHexAndNew)
{
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string nonce = NewNonce();
        ASSERT_EQ(nonce.size(), 32u);
        EXPECT_EQ(nonce.find_first_not_of("0123456789ABCDEF"), std::string::npos) << nonce;
        seen.insert(nonce);
    }
    EXPECT_EQ(seen.size(), 20u);
}

TEST(JsonUtils, LenientUtf8Decoding)
{
    // Each byte of a broken sequence becomes one U+FFFD (EF BF BD): the cut E4 B8 before "b" gives
    // two. The literals are split before "b" because it is a hex digit and would be read into the
    // escape.
    const struct
    {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},
        {"\xFF", "\xEF\xBF\xBD"},
        {"a\xE4\xB8"
         "b",
         "a\xEF\xBF\xBD\xEF\xBF\xBD"
         "b"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong "/"
    };
    for (const auto &c : cases)
        EXPECT_EQ(Utf8ToWideText(c.in), c.out);
}

TEST(JsonRpcRequest, RequestText)
{
    TJsonRpcFunction fresh;
    EXPECT_EQ(fresh.ToJsonText(), R"({"method":"","params":null,"id":1})");

    const struct
    {
        std::string param;
        std::string written;
    } cases[] = {
        {"a/b", R"("a\/b")"},
        {"中文", R"("\u4e2d\u6587")"},
        {"x\ty", R"("x\ty")"},
        {"\b\f\n\r\"\\", R"("\b\f\n\r\"\\")"},
        {std::string("\x01", 1), R"("\u0001")"},
        {"\x7F", "\"\x7F\""},
        {"\xC2\x80", R"("\u0080")"},
        {"é", R"("\u00e9")"},
        {"😀", R"("\ud83d\ude00")"},
        {"\xFF", R"("\ufffd")"},
    };
    for (const auto &c : cases) {
        TJsonRpcFunction request;
        request.SetMethodName("CardJsonRPC.readCardV2");
        request.SetParams(std::make_shared<TJsonValue>(TJsonValue::array({"100", c.param})));
        EXPECT_EQ(request.ToJsonText(),
                  R"({"method":"CardJsonRPC.readCardV2","params":["100",)" + c.written
                      + "],\"id\":1}")
            << c.param;
    }
}

TEST(JsonRpcRequest, ParamsAreSharedAndCleared)
{
    auto request = GetRpcFunction();
    auto params = std::make_shared<TJsonValue>(TJsonValue::array());
    request->SetParams(params);
    // Pushed after SetParams and still in the text: the request shares the array.
    params->push_back(7);
    EXPECT_EQ(request->ToJsonText(), R"({"method":"","params":[7],"id":1})");
    request->ClearParams();
    EXPECT_EQ(request->GetParams(), nullptr);
}

TEST(JsonRpcResult, ResultAndError)
{
    const struct
    {
        const char *reply;
        const char *result; // nullptr: GetResult is nil
    } cases[] = {
        {R"({"result":null})", nullptr},
        {R"({})", nullptr},
        {R"({"result":0})", "0"},
        {R"({"result":"ok"})", R"("ok")"},
        {R"({"result":{"a":1}})", R"({"a":1})"},
    };
    for (const auto &c : cases) {
        TJsonRpcResult result;
        result.SetJson(std::make_shared<TJsonValue>(TJsonValue::parse(c.reply)));
        const TJsonValue *value = result.GetResult();
        if (c.result == nullptr)
            EXPECT_EQ(value, nullptr) << c.reply;
        else
            EXPECT_TRUE(value && value->dump() == c.result) << c.reply;
    }

    TJsonRpcResult result;
    EXPECT_FALSE(result.HasError());
    // The code decides, not the message: 0 with a text is no error, -1 is one.
    result.SetError(0, "stored", "");
    EXPECT_FALSE(result.HasError());
    result.SetError(-1, "x", "t");
    EXPECT_TRUE(result.HasError());
}

} // namespace
} // namespace services
