// The deposit presents and point exchange goods of the card programme: keys and list items in
// attributes, the repeat kind kept only for a repeating present, the 17-character dates, and
// the list items whose missing attributes fail the whole document.
#include "DocTestSupport.h"
#include "core/TDateTime.h"
#include "model/promotions.h"
#include "model/settings.h"
#include "paramdocs/cards/CardGoodsXMLSerializable.h"

namespace paramdocstest {
namespace {

using namespace paramdocs;

std::string PresentDocument(const std::string &item)
{
    return "<?xml version=\"1.0\" encoding=\"GBK\"?><存款金额赠送列表>" + item
           + "</存款金额赠送列表>";
}

TEST(DepositPresent, ReadsEveryElementAndTheThreeAttributeLists)
{
    const std::string text = PresentDocument(
        "<存款金额赠送 编号=\" P-01 \">"
        "<金额下限>100</金额下限><金额上限>500.5</金额上限><赠送金额>20</赠送金额>"
        "<开始日期>20240301T00:00:00</开始日期><结束日期>20240331T23:59:59</结束日期>"
        "<重复活动>-1</重复活动><周期> 每月 </周期><星期> 1,3 </星期>"
        "<仅限一个身份参与一次>-1</仅限一个身份参与一次><仅限储值卡首次储值有效>0</仅限储值卡首次储值有效>"
        "<LevelIds>9</LevelIds>"
        "<适用卡类型><会员卡类型 CardTypeCode=\"3\" CardTypeName=\" 金卡 \"/><其他/>"
        "<会员卡类型 CardTypeCode=\"4\" CardTypeName=\"银卡\"/></适用卡类型>"
        "<适用支付方式><支付方式 PaymentTypeName=\" 现金 \"/></适用支付方式>"
        "<应用门店范围><应用门店 AppliedBranchNum=\"7\" AppliedBranchName=\" 七店 \"/></应用门店范围>"
        "</存款金额赠送><别的/>"
        "<存款金额赠送 编号=\"P-02\"/>");
    auto presents = TDepositPresentXMLSerializable::Deserialize(text);
    ASSERT_EQ(presents->Count(), 2);
    const model::TDepositPresent &p = *presents->GetItems(0);
    EXPECT_EQ(p.PresentCode, " P-01 ") << "the key is taken as it stands";
    EXPECT_DOUBLE_EQ(p.PresentLow, 100);
    EXPECT_DOUBLE_EQ(p.PresentTop, 500.5);
    EXPECT_DOUBLE_EQ(p.PresentMoney, 20);
    EXPECT_EQ(p.PresentStartDate, core::StrToDateTime("2024-03-01 00:00:00"));
    EXPECT_EQ(p.PresentEndDate, core::StrToDateTime("2024-03-31 23:59:59"));
    EXPECT_TRUE(p.PresentRepeat);
    EXPECT_EQ(p.PresentRepeatType, "每月") << "a repeating present keeps its kind, trimmed";
    EXPECT_EQ(p.Week, "1,3");
    EXPECT_TRUE(p.OnceCustomerDeposit);
    EXPECT_FALSE(p.OnFirstDeposit);
    EXPECT_EQ(p.LevelIds, "") << "not read";
    ASSERT_EQ(p.PeekCardTypes()->Count(), 2) << "other children of the list are skipped";
    EXPECT_EQ(p.PeekCardTypes()->GetItems(0)->CardTypeCode, 3);
    EXPECT_EQ(p.PeekCardTypes()->GetItems(0)->CardTypeName, " 金卡 ") << "untrimmed";
    EXPECT_FALSE(p.PeekCardTypes()->GetItems(0)->SupportPoint) << "a plain card type";
    ASSERT_EQ(p.PeekPosPaymentTypeParams()->Count(), 1);
    EXPECT_EQ(p.PeekPosPaymentTypeParams()->GetItems(0)->PaymentTypeName, " 现金 ");
    ASSERT_EQ(p.PeekAppliedBranchs()->Count(), 1);
    EXPECT_EQ(p.PeekAppliedBranchs()->GetItems(0)->AppliedBranchNum, 7);
    EXPECT_EQ(p.PeekAppliedBranchs()->GetItems(0)->AppliedBranchName, "七店") << "trimmed";
    EXPECT_EQ(presents->GetItems(1)->PresentCode, "P-02");
}

TEST(DepositPresent, RepeatKindAndDatesFollowTheirRules)
{
    struct Case
    {
        const char *name;
        const char *repeat;
        const char *start;
        const char *repeatType;
        double startValue;
    };
    const double march = core::StrToDateTime("2024-03-01 08:30:00").Value();
    for (const Case &c : {Case{"not repeating: kind cleared", "0", "20240301T08:30:00", "", march},
                          Case{"repeating: kind kept", "-1", "20240301T08:30:00", "每月", march},
                          Case{"a date without time reads 0", "-1", "2024-03-01", "每月", 0},
                          Case{"an empty date reads 0", "1", "", "每月", 0}}) {
        SCOPED_TRACE(c.name);
        auto presents = TDepositPresentXMLSerializable::Deserialize(PresentDocument(
            std::string("<存款金额赠送 编号=\"1\"><重复活动>") + c.repeat + "</重复活动><周期>每月</周期>"
            + "<开始日期>" + c.start + "</开始日期></存款金额赠送>"));
        ASSERT_EQ(presents->Count(), 1);
        EXPECT_EQ(presents->GetItems(0)->PresentRepeatType, c.repeatType);
        EXPECT_DOUBLE_EQ(presents->GetItems(0)->PresentStartDate.Value(), c.startValue);
    }
    auto keyless = TDepositPresentXMLSerializable::Deserialize(PresentDocument("<存款金额赠送/>"));
    EXPECT_EQ(keyless->GetItems(0)->PresentCode, "") << "no key attribute: the empty text";
    EXPECT_EQ(keyless->GetItems(0)->PresentRepeatType, "");
}

TEST(DepositPresent, AListItemWithoutItsAttributeFailsTheWholeList)
{
    struct Case
    {
        const char *name;
        std::string list;
        std::string error;
    };
    for (const Case &c : {
             Case{"card type without its code",
                  "<适用卡类型><会员卡类型 CardTypeName=\"金卡\"/></适用卡类型>",
                  NullVariant(kVariantInteger)},
             Case{"card type code not a number",
                  "<适用卡类型><会员卡类型 CardTypeCode=\"金\" CardTypeName=\"金卡\"/></适用卡类型>",
                  "'金' is not a valid integer value"},
             Case{"branch without its number",
                  "<应用门店范围><应用门店 AppliedBranchName=\"七店\"/></应用门店范围>",
                  "'' is not a valid integer value"},
             Case{"payment type without its name", "<适用支付方式><支付方式/></适用支付方式>",
                  NullVariant(kVariantText)},
             Case{"an empty amount", "<金额下限></金额下限>",
                  "'' is not a valid floating point value"},
         }) {
        SCOPED_TRACE(c.name);
        const std::string text = PresentDocument("<存款金额赠送 编号=\"ok\"/><存款金额赠送 编号=\"2\">"
                                                 + c.list + "</存款金额赠送>");
        EXPECT_EQ(ErrorOf([&] { TDepositPresentXMLSerializable::Deserialize(text); }), c.error);
    }
}

TEST(PointExchange, ReadsTheGoodsWithTheirBranches)
{
    const std::string text =
        "<积分兑换物列表><积分兑换物 物品编号=\" G1 \"><物品名称> 保温杯 </物品名称>"
        "<积分要求>1500.5</积分要求><对应商品编号>7001</对应商品编号>"
        "<对应商品分级编号>2</对应商品分级编号><名称同商品档案>-1</名称同商品档案>"
        "<对应商品名称> 杯子 </对应商品名称>"
        "<应用门店范围><应用门店 AppliedBranchNum=\"7\" AppliedBranchName=\"七店\"/>"
        "<应用门店 AppliedBranchNum=\"8\" AppliedBranchName=\"八店\"/></应用门店范围>"
        "</积分兑换物><积分兑换物 物品编号=\"G2\"/></积分兑换物列表>";
    auto goods = TPointExchangeXMLSerializable::Deserialize(text);
    ASSERT_EQ(goods->Count(), 2);
    const model::TPointExchange &g = *goods->GetItems(0);
    EXPECT_EQ(g.GoodsNum, " G1 ");
    EXPECT_EQ(g.GoodsName, "保温杯");
    EXPECT_DOUBLE_EQ(g.GoodsPoint, 1500.5);
    EXPECT_EQ(g.ItemNum, 7001);
    EXPECT_EQ(g.ItemGradeNum, 2);
    EXPECT_TRUE(g.NameIsItemName);
    EXPECT_EQ(g.ItemName, "杯子");
    ASSERT_EQ(g.PeekAppliedBranchArray()->Count(), 2);
    EXPECT_EQ(g.PeekAppliedBranchArray()->GetItems(1)->AppliedBranchNum, 8);
    ASSERT_NE(goods->GetItems(1)->PeekAppliedBranchArray(), nullptr);
    EXPECT_EQ(goods->GetItems(1)->PeekAppliedBranchArray()->Count(), 0);

    EXPECT_EQ(ErrorOf([] {
                  TPointExchangeXMLSerializable::Deserialize(
                      "<r><积分兑换物 物品编号=\"1\"><积分要求>多</积分要求></积分兑换物></r>");
              }),
              "'多' is not a valid floating point value");
    EXPECT_EQ(ErrorOf([] { TPointExchangeXMLSerializable::Deserialize("<r><积分兑换物>"); }).empty(),
              false)
        << "a text that is no document fails";
}

} // namespace
} // namespace paramdocstest
