// The stock adjustment reasons, the online-shop settings and the business summary the main
// window shows, each also against a stored document of its own (tests/data/paramdocs).
#include "DocTestSupport.h"
#include "paramdocs/retail/AdjustmentReasonXMLSerializable.h"
#include "paramdocs/retail/KDTParamXMLSerializable.h"
#include "paramdocs/retail/POSShowCollectXMLSerializable.h"
#include "model/runtime/TROClassInfo.h"
#include "model/runtime/TROComplexType.h"

#include <cstdint>
#include <string>
#include <vector>

namespace paramdocstest {
namespace {

using namespace paramdocs;

TEST(AdjustmentReasonDocument, OnlyCodeAndNameReadAsAnEnabledReasonTakingStockOut)
{
    // The blanks in " 01" and "报损 " are deliberate: code and name are kept exactly as given. The
    // second element has another name and must not become a record.
    auto reasons = TAdjustmentReasonXMLSerializable::Deserialize(
        "<root><AdjustmentReason AdjustmentReasonCode=\" 01\" AdjustmentReasonName=\"报损 \"/>"
        "<Other AdjustmentReasonCode=\"x\"/></root>");
    ASSERT_EQ(reasons->Count(), 1);
    const model::TAdjustmentReason &reason = *reasons->GetItems(0);
    EXPECT_EQ(reason.AdjustmentReasonCode, " 01");
    EXPECT_EQ(reason.AdjustmentReasonName, "报损 ");
    // No attribute gives this value; 出库 is the default for the direction, while an absent category
    // stays empty.
    EXPECT_EQ(reason.AdjustmentInoutType, "出库");
    EXPECT_EQ(reason.AdjustmentInoutCategory, "");
    EXPECT_TRUE(reason.AdjustmentEnable);
    EXPECT_EQ(reason.SystemRoleNums, "");
    EXPECT_EQ(reason.RoleIds, "");
}

TEST(AdjustmentReasonDocument, EveryAttributeGivenIsTaken)
{
    // Gives each optional attribute a value other than its default. Note that the attribute Enable
    // fills the field AdjustmentEnable.
    auto reasons = TAdjustmentReasonXMLSerializable::Deserialize(
        "<r><AdjustmentReason AdjustmentReasonCode=\"02\" AdjustmentReasonName=\"盘盈\" "
        "AdjustmentInoutType=\"入库\" AdjustmentInoutCategory=\" 盘点 \" Enable=\"0\" "
        "SystemRoleNums=\" 1,2 \" RoleIds=\" a \"/></r>");
    ASSERT_EQ(reasons->Count(), 1);
    const model::TAdjustmentReason &reason = *reasons->GetItems(0);
    EXPECT_EQ(reason.AdjustmentInoutType, "入库");
    // The category keeps its blanks, but the two role lists below lose theirs: " 1,2 " becomes
    // "1,2".
    EXPECT_EQ(reason.AdjustmentInoutCategory, " 盘点 ");
    EXPECT_FALSE(reason.AdjustmentEnable);
    EXPECT_EQ(reason.SystemRoleNums, "1,2");
    EXPECT_EQ(reason.RoleIds, "a");
}

TEST(AdjustmentReasonDocument, AMissingRequiredAttributeOrABadSwitchFailsTheList)
{
    // In the first row a complete reason comes before one without a name, and the whole list still
    // fails. In the second, Enable is present but empty, which is an error, whereas leaving it out
    // means enabled.
    const std::pair<const char *, const char *> cases[] = {
        {"<r><AdjustmentReason AdjustmentReasonCode=\"01\" AdjustmentReasonName=\"a\"/>"
         "<AdjustmentReason AdjustmentReasonCode=\"02\"/></r>",
         "Could not convert variant of type (Null) into type (OleStr)"},
        {"<r><AdjustmentReason AdjustmentReasonCode=\"01\" AdjustmentReasonName=\"a\" Enable=\"\"/></r>",
         "'' is not a valid boolean value"},
    };
    // The init-capture t is needed because text is a structured binding, which C++17 does not let
    // a lambda capture by name.
    for (const auto &[text, error] : cases)
        EXPECT_EQ(ErrorOf([&t = text] { TAdjustmentReasonXMLSerializable::Deserialize(t); }), error) << text;
}

TEST(KDTParamDocument, TwoShopsReadAsTwoRecords)
{
    // The first shop gives all ten fields, with blanks around some texts and switches written as
    // True, 0 and 1. The second gives only its type.
    auto params = TKDTParamXMLSerializable::Deserialize(
        "<r><KDTParam><kdtId> 8801 </kdtId><kdtSecret> s </kdtSecret><storehouseNum>4</storehouseNum>"
        "<type> 有赞 </type><deliverType>自提</deliverType><wShopName>一号网店</wShopName>"
        "<outBranchNum>9</outBranchNum><showCategoryNameInWshop>True</showCategoryNameInWshop>"
        "<quzrtz>0</quzrtz><allowSharedOrder>1</allowSharedOrder></KDTParam>"
        "<KDTParam><type>微店</type></KDTParam></r>");
    ASSERT_EQ(params->Count(), 2);
    const model::TKDTParam &first = *params->GetItems(0);
    EXPECT_EQ(first.KdtId, "8801");
    EXPECT_EQ(first.KdtSecret, "s");
    EXPECT_EQ(first.StorehouseNum, 4);
    EXPECT_EQ(first.KdtType, "有赞");
    EXPECT_EQ(first.DeliverType, "自提");
    EXPECT_EQ(first.WShopName, "一号网店");
    EXPECT_EQ(first.OutBranchNum, 9);
    EXPECT_TRUE(first.ShowCategoryNameInWshop);
    EXPECT_FALSE(first.Quzrtz);
    EXPECT_TRUE(first.AllowSharedOrder);
    EXPECT_EQ(params->GetItems(1)->KdtType, "微店");
    // 0 and not the 4 of the first shop: each record starts afresh and takes nothing from the one
    // before.
    EXPECT_EQ(params->GetItems(1)->StorehouseNum, 0);
}

TEST(KDTParamDocument, ANumberThatDoesNotConvertFailsTheList)
{
    EXPECT_EQ(ErrorOf([] {
                  TKDTParamXMLSerializable::Deserialize(
                      "<r><KDTParam><storehouseNum>x</storehouseNum></KDTParam></r>");
              }),
              "'x' is not a valid integer value");
}

TEST(POSShowCollectDocument, IsWrittenInItsFixedFormAndReadsBackTheSameFigures)
{
    // The figures cover a whole number, fractions, and 0.1, which has no exact binary form and
    // must still be written as 0.1.
    model::TPOSShowCollect collect;
    collect.CurrentMoney = 1234.5;
    collect.LastMoney = 1000;
    collect.CurrentMonthMoney = 30000.25;
    collect.LastMonthMoney = 0.1;
    const std::string text = TPOSShowCollectXMLSerializable::Serialize(collect);
    // The whole text is compared, so the declaration, the element order, the indent of two blanks
    // and the final line break are all fixed. 1000 is written without decimals.
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
                    "<POSShowCollect>\n"
                    "  <CurrentMoney>1234.5</CurrentMoney>\n"
                    "  <LastMoney>1000</LastMoney>\n"
                    "  <CurrentMonthMoney>30000.25</CurrentMonthMoney>\n"
                    "  <LastMonthMoney>0.1</LastMonthMoney>\n"
                    "</POSShowCollect>\n");
    auto back = TPOSShowCollectXMLSerializable::Deserialize(text);
    EXPECT_DOUBLE_EQ(back->CurrentMoney, 1234.5);
    EXPECT_DOUBLE_EQ(back->LastMoney, 1000);
    EXPECT_DOUBLE_EQ(back->CurrentMonthMoney, 30000.25);
    EXPECT_DOUBLE_EQ(back->LastMonthMoney, 0.1);
}

TEST(POSShowCollectDocument, AMissingFigureIsZeroAndABadOneFails)
{
    // The root may have any name, the elements may come in another order than the written one, and
    // an unknown element is skipped.
    auto collect = TPOSShowCollectXMLSerializable::Deserialize(
        "<any><LastMonthMoney>5</LastMonthMoney><CurrentMoney>7.5</CurrentMoney><x>1</x></any>");
    EXPECT_DOUBLE_EQ(collect->CurrentMoney, 7.5);
    EXPECT_DOUBLE_EQ(collect->LastMoney, 0);
    EXPECT_DOUBLE_EQ(collect->LastMonthMoney, 5);
    EXPECT_EQ(ErrorOf([] { TPOSShowCollectXMLSerializable::Deserialize("<r><LastMoney>abc</LastMoney></r>"); }),
              "'abc' is not a valid floating point value");
}

//! The values of a record's fields in the field table's order, joined by "|".
std::string FieldsText(const model::TROComplexType &record)
{
    // A first reason with only code and name gives "01|报损|出库||T||": seven fields, six bars, with
    // empty fields still holding their place.
    std::string text;
    // A flag and not a test for empty text, because the first field can itself be empty. A shop
    // without an id must start with a bar, as in "||0|微店".
    bool first = true;
    for (const model::TROFieldInfo &field : record.ClassInfo().Fields) {
        // Access takes a record that is not const and returns an untyped pointer to the field. The
        // cast is sound as long as the value is only read here.
        void *value = field.Access(const_cast<model::TROComplexType &>(record));
        if (!first)
            text += "|";
        first = false;
        // The kind decides which type the pointer is cast to, so it has to match the real type of
        // the field. Kinds without a case show as "?", so their values are not compared.
        switch (field.Kind) {
        case model::TFieldKind::String: text += *static_cast<const std::string *>(value); break;
        case model::TFieldKind::Integer: text += std::to_string(*static_cast<const std::int32_t *>(value)); break;
        case model::TFieldKind::Boolean: text += *static_cast<const bool *>(value) ? "T" : "F"; break;
        default: text += "?"; break;
        }
    }
    return text;
}

// Works for any list with Count and with a GetItems that returns a pointer to a TROComplexType.
template <class TArray>
std::vector<std::string> RecordTexts(const TArray &list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.Count(); ++i)
        texts.push_back(FieldsText(*list.GetItems(i)));
    return texts;
}

//! The field order of a record class as its field table gives it, for the tables below.
std::string FieldNames(const model::TROClassInfo &info)
{
    std::string names;
    // The text is empty only before the first name is added, so it can decide on the bar here;
    // field names, unlike values, are not blank.
    for (const model::TROFieldInfo &field : info.Fields)
        names += std::string(names.empty() ? "" : "|") + field.Name;
    return names;
}

TEST(StoredDocuments, TheTenantsAdjustmentReasonsReadAsTheirRecords)
{
    auto reasons = TAdjustmentReasonXMLSerializable::Deserialize(Fixture("adjustment_reasons.xml"));
    // The rows below go by position, so the field order is checked first. If the record changes,
    // the test stops here instead of reporting every row as different.
    ASSERT_EQ(FieldNames(model::TAdjustmentReason::kClassInfo),
              "AdjustmentReasonCode|AdjustmentReasonName|AdjustmentInoutType|AdjustmentInoutCategory|"
              "AdjustmentEnable|SystemRoleNums|RoleIds");
    // The third row keeps its blanks in code, name and direction, and its F shows that a disabled
    // reason stays in the list.
    EXPECT_EQ(RecordTexts(*reasons), (std::vector<std::string>{
                                         "01|报损|出库||T||",
                                         "02|盘盈|入库|盘点|T|1,2|r1,r2",
                                         " 03 | 过期 | 出库 ||F||",
                                     }));
}

TEST(StoredDocuments, TheBranchsOnlineShopsReadAsTheirRecords)
{
    auto shops = TKDTParamXMLSerializable::Deserialize(Fixture("online_shops.xml"));
    ASSERT_EQ(FieldNames(model::TKDTParam::kClassInfo),
              "KdtId|KdtSecret|StorehouseNum|KdtType|DeliverType|WShopName|OutBranchNum|"
              "ShowCategoryNameInWshop|Quzrtz|AllowSharedOrder");
    // The second shop lacks several values: texts come out empty, numbers as 0, and each still
    // takes its place among the ten.
    EXPECT_EQ(RecordTexts(*shops), (std::vector<std::string>{
                                       "8801|5ecret|4|有赞|自提|一号网店|9|T|F|T",
                                       "||0|微店||二号网店|0|F|T|F",
                                   }));
}

TEST(StoredDocuments, TheBusinessSummaryIsWrittenAsItsStoredTextAndReadBack)
{
    const std::string golden = Fixture("business_summary.xml");
    model::TPOSShowCollect collect;
    // A large amount, a zero and a negative one. 1234567.89 has nine digits; the six of a default
    // stream would write 1.23457e+06 and lose the figure.
    collect.CurrentMoney = 8765.43;
    collect.LastMoney = 0;
    collect.CurrentMonthMoney = 1234567.89;
    collect.LastMonthMoney = -12.5;
    // Compared with the stored text character by character, so blanks and line ends count too.
    EXPECT_EQ(TPOSShowCollectXMLSerializable::Serialize(collect), golden);
    auto back = TPOSShowCollectXMLSerializable::Deserialize(golden);
    EXPECT_DOUBLE_EQ(back->CurrentMoney, 8765.43);
    EXPECT_DOUBLE_EQ(back->LastMoney, 0);
    EXPECT_DOUBLE_EQ(back->CurrentMonthMoney, 1234567.89);
    EXPECT_DOUBLE_EQ(back->LastMonthMoney, -12.5);
}

} // namespace
} // namespace paramdocstest
