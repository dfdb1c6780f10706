// The value conversions and the walk that every parameter document shares.
#include "DocTestSupport.h"
#include "paramdocs/cards/CardTypeXMLSerializable.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "paramdocs/doc/DocReader.h"
#include "paramdocs/retail/PosReasonXMLSerializable.h"
#include "paramdocs/retail/PosSaleParamXMLSerializable.h"
#include "paramdocs/retail/TouchFormStyleXMLSerializable.h"

#include <clocale>
#include <locale>
#include <vector>

namespace paramdocstest {
namespace {

using namespace paramdocs;

struct BooleanCase
{
    const char *name;
    const char *text;
    bool value;
    bool fails;
};

const BooleanCase kBooleanCases[] = {
    {"MinusOneIsTrue", "-1", true, false},
    {"OneIsTrue", "1", true, false},
    {"AnyOtherNumberIsTrue", "2", true, false},
    {"TrueInLowerCase", "true", true, false},
    {"ZeroIsFalse", "0", false, false},
    {"DecimalZeroIsFalse", "0.0", false, false},
    {"FalseInMixedCase", "False", false, false},
    {"EmptyFails", "", false, true},
    {"WordFails", "yes", false, true},
};

class BooleanConversion : public ::testing::TestWithParam<BooleanCase>
{};

// Through a whole document: a bad value ends the read, nothing is handed out.
TEST_P(BooleanConversion, ReadsOrFailsTheWholeDocument)
{
    const BooleanCase &c = GetParam();
    const std::string text = std::string("<r><CanSaleZeroPriceItem>") + c.text
                             + "</CanSaleZeroPriceItem><LengthOfMoney>7</LengthOfMoney></r>";
    if (c.fails) {
        EXPECT_EQ(ErrorOf([&] { TPosSaleParamXMLSerializable::Deserialize("1001", text); }),
                  std::string("'") + c.text + "' is not a valid boolean value");
        return;
    }
    auto param = TPosSaleParamXMLSerializable::Deserialize("1001", text);
    EXPECT_EQ(param->CanSaleZeroPriceItem, c.value);
    EXPECT_EQ(param->LengthOfMoney, 7);
}

INSTANTIATE_TEST_SUITE_P(Texts, BooleanConversion, ::testing::ValuesIn(kBooleanCases),
                         [](const auto &row) { return std::string(row.param.name); });

struct NumberCase
{
    const char *name;
    const char *element;
    const char *text;
    const char *error; // null when it reads
};

const NumberCase kNumberCases[] = {
    {"IntegerWithLetters", "LengthOfMoney", "12a", "'12a' is not a valid integer value"},
    {"IntegerEmpty", "LengthOfMoney", "", "'' is not a valid integer value"},
    {"IntegerWithBlanks", "LengthOfMoney", " 12 ", "' 12 ' is not a valid integer value"},
    {"IntegerDecimal", "LengthOfMoney", "1.0", "'1.0' is not a valid integer value"},
    {"IntegerTooLarge", "LengthOfMoney", "2147483648", "'2147483648' is not a valid integer value"},
    {"IntegerSigned", "LengthOfMoney", "-12", nullptr},
    {"DoubleWithComma", "ModifyPointRange", "1,5", "'1,5' is not a valid floating point value"},
    {"DoubleEmpty", "ModifyPointRange", "", "'' is not a valid floating point value"},
    {"DoubleInfinity", "ModifyPointRange", "inf", "'inf' is not a valid floating point value"},
    {"DoubleWithPoint", "ModifyPointRange", "1.5", nullptr},
};

class NumberConversion : public ::testing::TestWithParam<NumberCase>
{};

TEST_P(NumberConversion, ReadsOrFailsWithTheValueQuoted)
{
    const NumberCase &c = GetParam();
    const std::string text =
        std::string("<r><") + c.element + ">" + c.text + "</" + c.element + "></r>";
    const std::string error =
        ErrorOf([&] { TPosSaleParamXMLSerializable::Deserialize("1001", text); });
    EXPECT_EQ(error, c.error ? c.error : "");
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberConversion, ::testing::ValuesIn(kNumberCases),
                         [](const auto &row) { return std::string(row.param.name); });

// A till set to a comma-decimal locale still reads "." and refuses ",".
TEST(DocReader, NumbersIgnoreTheLocale)
{
    struct CommaPoint : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    const char *cLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    for (const char *name : cLocales) {
        if (std::setlocale(LC_NUMERIC, name))
            break;
    }
    EXPECT_DOUBLE_EQ(ToDouble("1.5"), 1.5);
    EXPECT_EQ(ErrorOf([] { ToDouble("1,5"); }), "'1,5' is not a valid floating point value");
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(before);
}

TEST(DocReader, DatesOfTheWrongLengthReadAsZero)
{
    auto read = [](const std::string &date) {
        return TCardParaXMLSerializable::Deserialize("<r><抽奖启用时间>" + date + "</抽奖启用时间></r>")
            ->ConsumeWinningStart.Value();
    };
    EXPECT_EQ(read("20240301T08:00:0"), 0);  // 16 characters
    EXPECT_EQ(read(""), 0);
    EXPECT_GT(read("20240301T08:00:00"), 45000);
    EXPECT_EQ(ErrorOf([&] { read("2024x301T08:00:00"); }).empty(), false);
}

TEST(DocReader, Base64WithOrWithoutLineBreaks)
{
    EXPECT_EQ(FromBase64("QUJD"), "ABC");
    EXPECT_EQ(FromBase64("QU\r\nJD"), "ABC");
    auto style = TTouchFormStyleXMLSerializable::Deserialize(
        "1001", "<r><CategoryImage>QU&#13;\nJD</CategoryImage><PosItemImage> </PosItemImage></r>");
    ASSERT_TRUE(style->PeekCategoryImage());
    EXPECT_EQ(style->PeekCategoryImage()->Bytes(), "ABC");
    EXPECT_EQ(style->PeekCategoryImage()->Position(), 0u);
    EXPECT_EQ(style->PeekPosItemImage(), nullptr);
}

// Names match exactly; the later of two equal elements wins; the root may have any name.
TEST(DocReader, WalksTheRootByExactNames)
{
    auto param = TPosSaleParamXMLSerializable::Deserialize(
        "1001",
        "<?xml version=\"1.0\" encoding=\"GBK\"?><任何根><LengthOfMoney>6</LengthOfMoney>"
        "<lengthOfMoney>9</lengthOfMoney><LENGTHOFMONEY>9</LENGTHOFMONEY>"
        "<LengthOfMoney>8</LengthOfMoney><DiscountCodeIdentifier>x</DiscountCodeIdentifier>"
        "<discountCodeIdentifier> DC </discountCodeIdentifier></任何根>");
    EXPECT_EQ(param->LengthOfMoney, 8);
    EXPECT_EQ(param->DiscountCodeIdentifier, "DC");
}

TEST(DocReader, ListsKeepOnlyTheirItemsInOrder)
{
    auto reasons = TPosReasonXMLSerializable::Deserialize(
        "<Reasons><!-- 退货原因 --><PosReason ReasonName=\"质量问题\"/>文本<Other ReasonName=\"x\"/>"
        "<posreason ReasonName=\"y\"/><PosReason ReasonName=\"顾客不要\"/><?pi x?></Reasons>");
    ASSERT_EQ(reasons->Count(), 2);
    EXPECT_EQ(reasons->GetItems(0)->ReasonName, "质量问题");
    EXPECT_EQ(reasons->GetItems(1)->ReasonName, "顾客不要");
}

TEST(DocReader, MalformedTextIsAParseError)
{
    for (const char *text : {"", "<r>", "not xml", "<r></s>"}) {
        EXPECT_THROW(TPosReasonXMLSerializable::Deserialize(text), EXmlParseError) << text;
    }
}

TEST(DocReader, CommaTextSplitsAtCommasAndBlanks)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(SplitCommaText("1001, 0,abc, 1002"), (List{"1001", "0", "abc", "1002"}));
    EXPECT_EQ(SplitCommaText("01,,02"), (List{"01", "", "02"}));
    EXPECT_EQ(SplitCommaText("a b,c,"), (List{"a", "b", "c", ""}));
    EXPECT_EQ(SplitCommaText("\"a b\",\"x\"\"y\""), (List{"a b", "x\"y"}));
    EXPECT_EQ(SplitCommaText("  "), List{});
    EXPECT_EQ(SplitCommaText("类别一,类别二"), (List{"类别一", "类别二"}));
}

} // namespace
} // namespace paramdocstest
