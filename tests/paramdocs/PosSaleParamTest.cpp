// The sale parameters: the reader's defaults, the tenant lists, and its special elements.
#include "DocTestSupport.h"
#include "config/TenantLists.h"
#include "paramdocs/retail/PosSaleParamXMLSerializable.h"

namespace paramdocstest {
namespace {

using paramdocs::TPosSaleParamXMLSerializable;

// Feeds small XML bodies to the sale-parameter reader and checks the value each field ends up
// with. This helper wraps a body in a root element and passes the tenant code along, so a test
// states only the elements it is about. Together the tests fix an order of precedence: a plain
// default, then the tenant's lists, then an element in the document, which wins over both. The
// rest covers a value derived from another element, elements with reading rules of their own, and
// a stored fixture.
std::unique_ptr<model::TPosSaleParam> Read(const std::string &tenant, const std::string &body)
{
    return TPosSaleParamXMLSerializable::Deserialize(tenant, "<参数>" + body + "</参数>");
}

TEST(PosSaleParam, EmptyRootGivesExactlyTheDefaults)
{
    auto param = Read("1001", "");
    // Starts from the record's own initial values, so the assignments name what the reader sets
    // beyond them. The two dumps are compared as text, so a difference in any dumped field fails
    // the test.
    model::TPosSaleParam expected;
    expected.PrefixOfBarCode = "98";
    expected.PrefixOfPackageItem = "99";
    expected.TicketCheckBarCode = true;
    expected.PrintMergePosItem = true;
    expected.CanSaleNoStoreItem = true;
    expected.AutoCalcAfterWeightItem = true;
    expected.EnableShareCardDiscountAndAlicoupon = true;
    expected.EnableShareCouponAndAlicoupon = true;
    expected.LengthOfMoney = 5;
    expected.OtherCouponRule = 1;
    expected.PolicyPromotionEffectiveOrder = 1;
    expected.ChooseBarType = 1;
    EXPECT_EQ(param->DumpText(), expected.DumpText());
}

TEST(PosSaleParam, TenantListsChangeOnlyTheDefaults)
{
    // Tenant 4301 is on the built-in lists of the first two flags but not of the third. An
    // explicit 0 still turns either listed flag off.
    auto listed = Read("4301", "");
    EXPECT_TRUE(listed->ItemRoundToFen);
    EXPECT_TRUE(listed->DepositAlipayDiscounted);
    EXPECT_FALSE(listed->BranchCloseForceShiftEnd);
    EXPECT_FALSE(Read("4301", "<ItemRoundToFen>0</ItemRoundToFen>")->ItemRoundToFen);
    EXPECT_FALSE(Read("4301", "<DepositAlipayDiscounted>0</DepositAlipayDiscounted>")
                     ->DepositAlipayDiscounted);

    // This list works the other way round: the flag is on by default, being listed turns it off,
    // and an explicit -1 brings it back.
    EXPECT_FALSE(Read("4410", "")->EnableShareCouponAndAlicoupon);
    EXPECT_TRUE(Read("4410", "<EnableShareCouponAndAlicoupon>-1</EnableShareCouponAndAlicoupon>")
                    ->EnableShareCouponAndAlicoupon);
    EXPECT_TRUE(Read("60877", "")->BranchCloseForceShiftEnd);
    // codes are compared exactly
    EXPECT_FALSE(Read(" 4301", "")->ItemRoundToFen);

    // a list from TenantLists.ini replaces the built-in one
    config::TTenantLists lists;
    // After this call 1001 gets the flag and 4301 loses it, so the two lists are not merged. The
    // root is named r here, which shows that the reader does not insist on 参数.
    lists.Set(config::tenantlist::ItemRoundToFenTenants, {"1001"});
    EXPECT_TRUE(TPosSaleParamXMLSerializable::Deserialize("1001", "<r/>", lists)->ItemRoundToFen);
    EXPECT_FALSE(TPosSaleParamXMLSerializable::Deserialize("4301", "<r/>", lists)->ItemRoundToFen);
}

TEST(PosSaleParam, BarcodeTypeIsDerivedWhenNotGiven)
{
    // Without a ChooseBarType element the weight flag turns the default 1 into 2. A given element
    // wins even when the flag is set, and its number, such as 7, comes through unchanged.
    EXPECT_EQ(Read("1001", "<ChooseWeightOutBar>-1</ChooseWeightOutBar>")->ChooseBarType, 2);
    EXPECT_EQ(Read("1001", "<ChooseWeightOutBar>-1</ChooseWeightOutBar><ChooseBarType>1</ChooseBarType>")
                  ->ChooseBarType,
              1);
    EXPECT_EQ(Read("1001", "<ChooseBarType>7</ChooseBarType>")->ChooseBarType, 7);
}

TEST(PosSaleParam, SpecialElements)
{
    // Presence alone switches this flag off, even with -1, which means true for other flags.
    EXPECT_FALSE(Read("1001", "<ShowPrintTips>-1</ShowPrintTips>")->ShowPrintTips);
    // its text is not read at all
    EXPECT_FALSE(Read("1001", "<ShowPrintTips>kaputt</ShowPrintTips>")->ShowPrintTips);

    // The first text is one character short, the second has a letter in the day and the third has
    // month 13. A time that cannot be read leaves 0 instead of raising, and LengthOfMoney behind
    // it shows that reading goes on.
    for (const char *bad : {"20240301T08:00:0", "2024130xT08:00:00", "20241301T08:00:00"}) {
        auto param = Read("1001", std::string("<PointPresentStart>") + bad
                                      + "</PointPresentStart><PointPresentEnd>" + bad
                                      + "</PointPresentEnd><LengthOfMoney>6</LengthOfMoney>");
        EXPECT_EQ(param->PointPresentStart.Value(), 0) << bad;
        EXPECT_EQ(param->PointPresentEnd.Value(), 0) << bad;
        EXPECT_EQ(param->LengthOfMoney, 6) << bad;
    }
    EXPECT_GT(Read("1001", "<PointPresentStart>20240301T08:00:00</PointPresentStart>")
                  ->PointPresentStart.Value(),
              0);

    // Unlike a bad time, an empty integer is an error in both spellings; only a missing element
    // keeps the default 5.
    EXPECT_EQ(ErrorOf([] { Read("1001", "<LengthOfMoney></LengthOfMoney>"); }),
              "'' is not a valid integer value");
    EXPECT_EQ(ErrorOf([] { Read("1001", "<LengthOfMoney/>"); }), "'' is not a valid integer value");

    // Both prefixes lose their surrounding blanks, tabs and line breaks while the platform text
    // keeps its blanks, so trimming depends on the element.
    auto texts = Read("1001", "<PrefixOfBarCode> 98 </PrefixOfBarCode>"
                              "<CouponCancelPlatform> 美团 </CouponCancelPlatform>"
                              "<PrefixOfPackageItem>\t97\r\n</PrefixOfPackageItem>");
    EXPECT_EQ(texts->PrefixOfBarCode, "98");
    EXPECT_EQ(texts->CouponCancelPlatform, " 美团 ");
    EXPECT_EQ(texts->PrefixOfPackageItem, "97");
}

// A document as the head office writes it.
TEST(PosSaleParam, ReadsAStoredDocument)
{
    auto param = TPosSaleParamXMLSerializable::Deserialize("1001", Fixture("sale_params.xml"));
    EXPECT_TRUE(param->CanSaleZeroPriceItem);
    EXPECT_FALSE(param->CanSaleNoStoreItem);
    EXPECT_EQ(param->RoundType, "四舍五入");
    EXPECT_EQ(param->RoundTo, "角");
    EXPECT_EQ(param->PrefixOfWeightItem, "22");
    EXPECT_EQ(param->LengthOfWeight, 5);
    EXPECT_EQ(param->PrecisionOfWeight, 3);
    EXPECT_DOUBLE_EQ(param->ModifyPointRange, 12.5);
    EXPECT_TRUE(param->ChooseWeightOutBar);
    EXPECT_EQ(param->ChooseBarType, 2);
    EXPECT_EQ(param->DiscountCodeIdentifier, "DC");
    EXPECT_EQ(param->ShowDiscountDays, "1,15");
    EXPECT_EQ(param->WeightUnit, "斤");
    EXPECT_EQ(param->PolicyMoneyApplyRule, 2);
    EXPECT_GT(param->PointPresentStart.Value(), 0);
    EXPECT_EQ(param->PointPresentEnd.Value(), 0);
}

} // namespace
} // namespace paramdocstest
