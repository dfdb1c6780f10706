// The stock adjustment reasons, the online-shop settings and the business summary the main
// window shows.
#include "DocTestSupport.h"
#include "paramdocs/retail/AdjustmentReasonXMLSerializable.h"
#include "paramdocs/retail/KDTParamXMLSerializable.h"
#include "paramdocs/retail/POSShowCollectXMLSerializable.h"

namespace paramdocstest {
namespace {

using namespace paramdocs;

TEST(AdjustmentReasonDocument, OnlyCodeAndNameReadAsAnEnabledReasonTakingStockOut)
{
    auto reasons = TAdjustmentReasonXMLSerializable::Deserialize(
        "<root><AdjustmentReason AdjustmentReasonCode=\" 01\" AdjustmentReasonName=\"报损 \"/>"
        "<Other AdjustmentReasonCode=\"x\"/></root>");
    ASSERT_EQ(reasons->Count(), 1);
    const model::TAdjustmentReason &reason = *reasons->GetItems(0);
    EXPECT_EQ(reason.AdjustmentReasonCode, " 01");
    EXPECT_EQ(reason.AdjustmentReasonName, "报损 ");
    EXPECT_EQ(reason.AdjustmentInoutType, "出库");
    EXPECT_EQ(reason.AdjustmentInoutCategory, "");
    EXPECT_TRUE(reason.AdjustmentEnable);
    EXPECT_EQ(reason.SystemRoleNums, "");
    EXPECT_EQ(reason.RoleIds, "");
}

TEST(AdjustmentReasonDocument, EveryAttributeGivenIsTaken)
{
    auto reasons = TAdjustmentReasonXMLSerializable::Deserialize(
        "<r><AdjustmentReason AdjustmentReasonCode=\"02\" AdjustmentReasonName=\"盘盈\" "
        "AdjustmentInoutType=\"入库\" AdjustmentInoutCategory=\" 盘点 \" Enable=\"0\" "
        "SystemRoleNums=\" 1,2 \" RoleIds=\" a \"/></r>");
    ASSERT_EQ(reasons->Count(), 1);
    const model::TAdjustmentReason &reason = *reasons->GetItems(0);
    EXPECT_EQ(reason.AdjustmentInoutType, "入库");
    EXPECT_EQ(reason.AdjustmentInoutCategory, " 盘点 ");
    EXPECT_FALSE(reason.AdjustmentEnable);
    EXPECT_EQ(reason.SystemRoleNums, "1,2");
    EXPECT_EQ(reason.RoleIds, "a");
}

TEST(AdjustmentReasonDocument, AMissingRequiredAttributeOrABadSwitchFailsTheList)
{
    const std::pair<const char *, const char *> cases[] = {
        {"<r><AdjustmentReason AdjustmentReasonCode=\"01\" AdjustmentReasonName=\"a\"/>"
         "<AdjustmentReason AdjustmentReasonCode=\"02\"/></r>",
         "Could not convert variant of type (Null) into type (OleStr)"},
        {"<r><AdjustmentReason AdjustmentReasonCode=\"01\" AdjustmentReasonName=\"a\" Enable=\"\"/></r>",
         "'' is not a valid boolean value"},
    };
    for (const auto &[text, error] : cases)
        EXPECT_EQ(ErrorOf([&] { TAdjustmentReasonXMLSerializable::Deserialize(text); }), error) << text;
}

TEST(KDTParamDocument, TwoShopsReadAsTwoRecords)
{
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
    model::TPOSShowCollect collect;
    collect.CurrentMoney = 1234.5;
    collect.LastMoney = 1000;
    collect.CurrentMonthMoney = 30000.25;
    collect.LastMonthMoney = 0.1;
    const std::string text = TPOSShowCollectXMLSerializable::Serialize(collect);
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
    auto collect = TPOSShowCollectXMLSerializable::Deserialize(
        "<any><LastMonthMoney>5</LastMonthMoney><CurrentMoney>7.5</CurrentMoney><x>1</x></any>");
    EXPECT_DOUBLE_EQ(collect->CurrentMoney, 7.5);
    EXPECT_DOUBLE_EQ(collect->LastMoney, 0);
    EXPECT_DOUBLE_EQ(collect->LastMonthMoney, 5);
    EXPECT_EQ(ErrorOf([] { TPOSShowCollectXMLSerializable::Deserialize("<r><LastMoney>abc</LastMoney></r>"); }),
              "'abc' is not a valid floating point value");
}

} // namespace
} // namespace paramdocstest
