// The two-colour printer's transfer objects, golden: the print context with and without its
// order data, the order data's optional keys and arrays, the bare array texts of the SDK, and
// the template reply and request of the partner service.
#include "services/json/receipt/MasfTemplateJson.h"

#include <gtest/gtest.h>

namespace services::json::receipt {
namespace {

// Builds inputs and expected trees alike. Parsing is strict: a malformed literal throws and fails
// the test, so text that is meant to be broken, such as "not json", has to sit inside a string
// value.
TJsonValue Parsed(const std::string &text)
{
    return TJsonValue::parse(text);
}

// The order data travels as JSON text inside a string member, so it is encoded twice. Reading
// parses that text into Outer and writing turns Outer back into text. Empty or unparsable text
// leaves Outer null while the rest of the context is still read.
TEST(MasfTemplateJsonTest, PrintContextsKeepTheirOrderDataOnlyWhenItIsThere)
{
    struct Case
    {
        const char *what;
        const char *input;
        // Whether parsing the "outerJson" text is expected to give an object.
        bool outerAssigned;
        // The whole expected output, or nullptr where the order data is written again and is
        // checked key by key instead.
        const char *written;
    };
    // In the first row " i " comes back as "i", so the text is trimmed on the way through, while
    // the empty "command" is still written. In the third row the members missing from the input
    // come back as empty texts, but "outerJson" is dropped, not written empty.
    const Case cases[] = {
        {"empty order data",
         R"({"img":" i ","name":"小票","outerJson":"","width":"80","isvId":"9","id":"T01","command":"","ifFullImg":"0"})",
         false,
         R"({"img":"i","name":"小票","width":"80","isvId":"9","id":"T01","command":"","ifFullImg":"0"})"},
        {"order data without payments",
         R"({"id":"T02","outerJson":"{\"OrderNo\":\"0007\",\"BranchLOGO\":\"\",\"OrderDetails\":[]}"})",
         true,
         nullptr},
        {"order data that does not parse",
         R"({"id":"T03","outerJson":"not json"})",
         false,
         R"({"img":"","name":"","width":"","isvId":"","id":"T03","command":"","ifFullImg":""})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TJsonValue input = Parsed(c.input);
        const auto context = TDllMasfPosTemplateContext::FromJson(&input);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->Outer != nullptr, c.outerAssigned);
        const TJsonValue written = context->ToJson();
        if (c.written) {
            EXPECT_EQ(written, Parsed(c.written));
        }
        if (c.outerAssigned) {
            // An absent array and an empty one are kept apart: the input has no "Payments", so the
            // optional is empty, while "OrderDetails":[] gives an optional holding an empty
            // vector. The writer needs this difference to leave out one key and write [] for the
            // other.
            EXPECT_FALSE(context->Outer->Payments.has_value());
            ASSERT_TRUE(context->Outer->OrderDetails.has_value());
            // The order data is written again from the parsed object, after "ifFullImg".
            ASSERT_TRUE(written.contains("outerJson"));
            EXPECT_EQ(std::prev(written.end()).key(), "outerJson");
            // The member is a string, so its content needs a second parse before its keys can be
            // looked at.
            const TJsonValue outer = Parsed(written["outerJson"].get<std::string>());
            EXPECT_EQ(outer["OrderNo"], "0007");
            EXPECT_EQ(outer["OrderDetails"], TJsonValue::array());
            EXPECT_FALSE(outer.contains("Payments"));
            // The input did carry "BranchLOGO", but as an empty text, and an empty logo is left
            // out when written.
            EXPECT_FALSE(outer.contains("BranchLOGO"));
        }
    }
    EXPECT_EQ(TDllMasfPosTemplateContext::FromJson(nullptr), nullptr);
}

TEST(MasfTemplateJsonTest, OrderDataWritesItsKeysInOrderAndTheLogosOnlyWhenSet)
{
    // The two array members start out without a value, so this first pass shows the keys written
    // when neither array has been given.
    TOuterJson outer;
    outer.OrderNo = "00070001";
    outer.OrderMemo = "";
    outer.BranchLOGO = "";
    outer.InvoiceLOGO = "";
    outer.OrderChange = "0.00";
    const TJsonValue plain = outer.ToJson();
    EXPECT_FALSE(plain.contains("BranchLOGO"));
    EXPECT_FALSE(plain.contains("InvoiceLOGO"));
    EXPECT_FALSE(plain.contains("Payments"));
    EXPECT_FALSE(plain.contains("OrderDetails"));
    EXPECT_EQ(plain["OrderMemo"], "") << "other empty texts are written";
    // Keys stay in the order they were written: "OrderCardPhone" comes first although "BookName"
    // would sort before it. "OrderChange" closes the object as long as no array follows.
    EXPECT_EQ(plain.begin().key(), "OrderCardPhone");
    EXPECT_EQ(std::prev(plain.end()).key(), "OrderChange");

    outer.InvoiceLOGO = "https://invoice.example.test/i?o=1";
    // Gives the optional an empty vector, which is enough for the key to be written as [].
    outer.OrderDetails.emplace();
    outer.Payments = std::vector<TOuterPaymentJson>{{{}, " 现金 ", "5.00"}};
    const TJsonValue full = outer.ToJson();
    EXPECT_TRUE(full.contains("InvoiceLOGO"));
    EXPECT_EQ(full["OrderDetails"], TJsonValue::array());
    EXPECT_EQ(full["Payments"], Parsed(R"([{"PayTypeName":"现金","PaymentReceiveMoney":"5.00"}])"));
    // "OrderOprateDate" is spelled as the printer's templates spell it.
    EXPECT_TRUE(full.contains("OrderOprateDate"));

    // Reads back what was just written. The name went out trimmed, so it returns as "现金" without
    // the spaces of the source object.
    const auto back = TOuterJson::FromJson(&full);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->Payments.has_value());
    EXPECT_EQ(back->Payments->at(0).PayTypeName, "现金");
    EXPECT_EQ(back->InvoiceLOGO, outer.InvoiceLOGO);
    // The text parses, but its top level is an array and not an object, so there is no order data
    // to return.
    EXPECT_EQ(TOuterJson::FromJsonText("[1,2]"), nullptr);
}

// These replies have no enclosing object, so the reader takes the text itself. Whatever is not a
// top-level array gives an empty vector, so callers need no separate error path.
TEST(MasfTemplateJsonTest, BareArrayTextsGiveTheirElementsAndAnythingElseNone)
{
    struct Case
    {
        const char *text;
        // How many elements are expected to come out, which can be fewer than the array holds.
        std::size_t types;
    };
    // A list nested under a key does not count as a bare array, hence 0 for the "list" row.
    // Elements that are not objects are skipped: [1, "a", {"code":"ONLY"}] gives 1.
    const Case cases[] = {
        {R"([{"code":"POS_ORDER","name":"小票"},{"code":"CARD","name":"卡"}])", 2},
        {"", 0},
        {"{}", 0},
        {R"({"list":[{"code":"X"}]})", 0},
        {R"([1, "a", {"code":"ONLY"}])", 1},
        {"[", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TMasfPosTemplateType::FromArrayText(c.text).size(), c.types);
    }
    const auto types = TMasfPosTemplateType::FromArrayText(cases[0].text);
    EXPECT_EQ(types[1].Code, "CARD");
    EXPECT_EQ(types[0].Name, "小票");
    const auto templates =
        TDllMasfPosTemplateContext::FromArrayText(R"([{"id":"T01"},{"id":"T02"}])");
    // Stops the test before the index below could run past a shorter vector.
    ASSERT_EQ(templates.size(), 2u);
    EXPECT_EQ(templates[1].Id, "T02");
}

TEST(MasfTemplateJsonTest, TheTemplateReplyAndRequestOfThePartnerService)
{
    // "code" arrives as the text "0" here and as the number 500 in the second reply. The reader
    // has to take the text form as an integer too.
    const TJsonValue reply = Parsed(
        R"({"code":"0","message":"ok","data":{"report_template_id":"R1","report_template_third_id":"T01","report_template_content":"<x/>"}})");
    const auto response = TMasfPosTemplateResponse::FromJson(&reply);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->Code, 0);
    ASSERT_NE(response->Data, nullptr);
    EXPECT_EQ(response->Data->ReportTemplateThirdId, "T01");
    const TJsonValue empty = Parsed(R"({"code":500,"message":"no"})");
    // Without a "data" member the response is still built, but its Data stays null, so callers
    // must check it before use.
    EXPECT_EQ(TMasfPosTemplateResponse::FromJson(&empty)->Data, nullptr);

    // The type is trimmed before it is written, and the branch number goes out as a number, not as
    // text.
    EXPECT_EQ(TMasfPosRequest::Create(7, " POS_ORDER ").ToJson(),
              Parsed(R"({"branch_num":7,"report_template_type":"POS_ORDER"})"));
}

TEST(MasfTemplateJsonTest, IndentedTextEscapesEveryCharacterOutsideAscii)
{
    TJsonValue value = TJsonValue::object();
    value["name"] = "小票";
    const std::string text = IndentedAsciiJson(value);
    EXPECT_EQ(text, "{\n    \"name\": \"\\u5c0f\\u7968\"\n}");
}

// Order data chosen to reach the layout's special cases: an array that is present but empty, an
// array of two elements that needs a comma between them, a Chinese text, an item name with outer
// spaces, and a link with "&" and "=". BranchLOGO stays empty, so its key must not appear.
TOuterJson SmallOrderData()
{
    TOuterJson outer;
    outer.BookName = "总部";
    outer.OrderNo = "0001";
    outer.OrderTotalMoney = "12.50";
    outer.InvoiceLOGO = "http://h/i?a=1&b=2";
    outer.OrderChange = "0.00";
    outer.Payments = std::vector<TOuterPaymentJson>{};
    TOuterTableJson line;
    line.ItemName = " 苹果 ";
    line.OrderDetailAmount = "1.500";
    outer.OrderDetails = std::vector<TOuterTableJson>{line, line};
    return outer;
}

// ToIndentedAsciiJson is held against a text put together by hand, so a change in key order,
// spacing or escaping shows up even if both ways of writing were to change together.
TEST(MasfTemplateJsonTest, OrderDataIsWrittenByteForByteAsTheIndentedText)
{
    const TOuterJson outer = SmallOrderData();
    std::string expected = "{\n";
    // The keys written even when their text is empty, in output order. A new key of this kind has
    // to be added at its right place here.
    const char *keys[] = {
        "OrderCardPhone",   "BookName",          "CardPointBalance", "OrderCardUser",
        "CardBalanceMoney", "CardPrintedNo",     "CardPoint",        "OrderOprateDate",
        "BranchName",       "BookCode",          "OrderSoldBy",      "BookLOGO",
        "PrintedTime",      "BranchMemo",        "BranchPhone",      "BranchAddress",
        "BranchNum",        "TerminalId",        "OrderOperator",    "OrderNo",
        "OrderMemo",        "OrderExternalNo",   "OrderTotalMoney",  "OrderDetailItemCount",
        "OrderRound",       "OrderPaymentMoney", "OrderDiscount"};
    for (const char *key : keys) {
        const std::string k = key;
        const std::string value = k == "BookName"          ? "\\u603b\\u90e8"
                                  : k == "OrderNo"         ? "0001"
                                  : k == "OrderTotalMoney" ? "12.50"
                                                           : "";
        // Each of these lines can end in a comma because "InvoiceLOGO" and "OrderChange" still
        // follow.
        expected += "    \"" + k + "\": \"" + value + "\",\n";
    }
    // One element of "OrderDetails", two levels deep: eight spaces for the braces, twelve for the
    // members. The item name is trimmed before it is escaped.
    const std::string line = "        {\n"
                             "            \"OrderDetailStdPrice\": \"\",\n"
                             "            \"OrderDetailAmount\": \"1.500\",\n"
                             "            \"ItemName\": \"\\u82f9\\u679c\",\n"
                             "            \"OrderDetailPrice\": \"\",\n"
                             "            \"OrderDetailMoney\": \"\"\n"
                             "        }";
    expected += "    \"InvoiceLOGO\": \"http://h/i?a=1&b=2\",\n"
                "    \"OrderChange\": \"0.00\",\n"
                "    \"Payments\": [],\n"
                "    \"OrderDetails\": [\n"
                + line + ",\n" + line + "\n    ]\n}";
    EXPECT_EQ(outer.ToIndentedAsciiJson(), expected);
    // Ties the order data's own text to the general route over the value tree, which must give the
    // same bytes.
    EXPECT_EQ(outer.ToIndentedAsciiJson(), IndentedAsciiJson(outer.ToJson()));
}

// Both ways of writing must agree on each text, including bytes that are not valid UTF-8. No
// expected output is spelled out, so this checks that they match and not what the replacement
// looks like.
TEST(MasfTemplateJsonTest, OrderDataEscapesEveryTextAsTheValueTreeDoes)
{
    // The text with the NUL needs its length of 12, since a plain literal would end at the NUL. In
    // the broken texts the space after an escape matters: in "\x80 end" the "e" would otherwise be
    // read as another hex digit.
    const std::string texts[] = {
        "",
        "plain ASCII 0-9 /:?&=",
        "quote \" backslash \\ slash /",
        "controls \b\t\n\f\r \x01\x1f \x7f",
        std::string("nul \0 inside", 12),
        "两种颜色 ¥12.50 ©",
        "emoji \xF0\x9F\x98\x80 and U+10FFFF \xF4\x8F\xBF\xBF",
        "lone continuation \x80 end",
        "cut short \xE5\xB0",
        "overlong \xC0\xAF and \xE0\x80\xAF",
        "surrogate \xED\xA0\x80 here",
        "above the range \xF4\x90\x80\x80",
        "latin-1 caf\xE9 au lait",
        "GBK \xC9\xCC\xC6\xB7",
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        TOuterJson outer;
        // The same text goes into a plain member, a logo that is dropped when empty, the order's
        // last text, and one member of each array, so every kind of place is compared.
        outer.BranchName = text;
        outer.BranchLOGO = text;
        outer.OrderChange = text;
        TOuterPaymentJson payment;
        payment.PayTypeName = text;
        outer.Payments = std::vector<TOuterPaymentJson>{payment};
        TOuterTableJson line;
        line.ItemName = text;
        outer.OrderDetails = std::vector<TOuterTableJson>{line};
        EXPECT_EQ(outer.ToIndentedAsciiJson(), IndentedAsciiJson(outer.ToJson()));
    }
    // With nothing set there are no arrays after "OrderChange", so the closing of the object
    // without a trailing comma is compared as well.
    TOuterJson bare;
    EXPECT_EQ(bare.ToIndentedAsciiJson(), IndentedAsciiJson(bare.ToJson()));
}

} // namespace
} // namespace services::json::receipt
