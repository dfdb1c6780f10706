// Payment types, coupon parameters, item and category lists, the user property, the reason
// lists and the small lists other documents and columns carry.
#include "DocTestSupport.h"
#include "paramdocs/retail/AppUserPropertyXMLSerializable.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"
#include "paramdocs/retail/ObjectMapXMLSerializable.h"
#include "paramdocs/retail/PosItemSequenceXMLSerializable.h"
#include "paramdocs/retail/PosItemXMLSerializable.h"
#include "paramdocs/retail/PosPaymentTypeParamXMLSerializable.h"
#include "paramdocs/retail/PosReasonXMLSerializable.h"
#include "paramdocs/retail/TicketParamXMLSerializable.h"

namespace paramdocstest {
namespace {

using namespace paramdocs;

// Takes the smaller retail documents through their readers and checks the resulting fields, the
// errors for bad values and, for categories and applied branches, the written text as well. Long
// documents come from fixture files, the others stand inline. The readers do not share one rule
// for blanks, empty texts or missing values: some trim, some keep the text as it stands and some
// raise, so each test pins down the behaviour of its own reader. A value that cannot be converted
// fails the whole read instead of dropping one entry.
TEST(PosPaymentTypeParam, ReadsTheStoredDocument)
{
    auto types = TPosPaymentTypeParamXMLSerializable::Deserialize(Fixture("payment_types.xml"));
    // " 礼品卡 " is dropped: names are trimmed first
    ASSERT_EQ(types->Count(), 4);

    const model::TPosPaymentTypeParam &cash = *types->GetItems(0);
    EXPECT_EQ(cash.PaymentTypeCode, "01");
    EXPECT_EQ(cash.PaymentTypeName, "现金");
    EXPECT_TRUE(cash.EnableEjectCashBox);
    EXPECT_TRUE(cash.EnableOpenCashDraw);
    EXPECT_EQ(cash.PaymentTypeSequence, 1);
    EXPECT_TRUE(cash.EnableSortSequence);
    EXPECT_EQ(cash.SupportPosTypes, "POS,ALL");
    // The pointer is asserted before use: ASSERT ends the test here, while EXPECT would go on and
    // dereference null.
    ASSERT_TRUE(cash.PeekAppliedBranchs());
    ASSERT_EQ(cash.PeekAppliedBranchs()->Count(), 3);
    EXPECT_EQ(cash.PeekAppliedBranchs()->GetItems(0)->AppliedBranchNum, 12);
    EXPECT_EQ(cash.PeekAppliedBranchs()->GetItems(0)->AppliedBranchName, "一号店");
    EXPECT_EQ(cash.PeekAppliedBranchs()->GetItems(2)->AppliedBranchNum, 14);
    ASSERT_TRUE(cash.PeekExcludeBranchs());
    EXPECT_EQ(cash.PeekExcludeBranchs()->GetItems(0)->AppliedBranchNum, 99);

    // only the drawer element, and it says no: the flag is still set
    const model::TPosPaymentTypeParam &card = *types->GetItems(1);
    EXPECT_FALSE(card.EnableEjectCashBox);
    EXPECT_TRUE(card.EnableOpenCashDraw);
    // The number alone does not tell whether a sequence was given. This type and the bare one
    // below both end with 909, but only this one has EnableSortSequence set.
    EXPECT_EQ(card.PaymentTypeSequence, 909);
    EXPECT_TRUE(card.EnableSortSequence);
    EXPECT_FALSE(card.POSCardPaymentType);
    EXPECT_EQ(card.SupportPosTypes, "");

    // no child at all
    const model::TPosPaymentTypeParam &bare = *types->GetItems(2);
    EXPECT_EQ(bare.PaymentTypeName, "");
    // These three flags default to true, so an element with the text for false is needed to switch
    // one off, as the card above shows for POSCardPaymentType.
    EXPECT_TRUE(bare.POSPaymentType);
    EXPECT_TRUE(bare.POSOrderPaymentType);
    EXPECT_TRUE(bare.POSCardPaymentType);
    EXPECT_EQ(bare.PaymentTypeSequence, 909);
    EXPECT_FALSE(bare.EnableSortSequence);
    // This flag follows the presence of an element and not its value, so it stays false when there
    // is none.
    EXPECT_FALSE(bare.EnableOpenCashDraw);

    EXPECT_EQ(types->GetItems(3)->PaymentTypeName, "微信支付");
    EXPECT_FALSE(types->GetItems(3)->EnableOpenCashDraw);
}

TEST(PosPaymentTypeParam, BadValuesFailTheList)
{
    // 九 is a Chinese numeral, but the integer conversion takes digits only. The error leaves
    // Deserialize, so the caller gets no partial list.
    EXPECT_EQ(ErrorOf([] {
                  TPosPaymentTypeParamXMLSerializable::Deserialize(
                      "<r><PosPaymentType><PaymentTypeSequence>九</PaymentTypeSequence>"
                      "</PosPaymentType></r>");
              }),
              "'九' is not a valid integer value");
    // The empty number sits in the nested branch list and still fails the outer one. It is not
    // read as 0.
    EXPECT_EQ(ErrorOf([] {
                  TPosPaymentTypeParamXMLSerializable::Deserialize(
                      "<r><PosPaymentType><AppliedBranchs><AppliedBranch><AppliedBranchNum>"
                      "</AppliedBranchNum></AppliedBranch></AppliedBranchs></PosPaymentType></r>");
              }),
              "'' is not a valid integer value");
}

TEST(TicketParam, ReadsTheStoredDocument)
{
    // Each coupon in the fixture stands for a rule of its own, so the indexes used below depend on
    // the order in that file.
    auto tickets = TTicketParamXMLSerializable::Deserialize(Fixture("coupons.xml"));
    ASSERT_EQ(tickets->Count(), 5);

    const model::TTicketParam &discount = *tickets->GetItems(0);
    EXPECT_EQ(discount.TicketName, "九折券");
    EXPECT_EQ(discount.TicketCode, "JZ01");
    EXPECT_TRUE(discount.Actived);
    EXPECT_DOUBLE_EQ(discount.TicketDiscountRate, 0.9);
    // This coupon and the next both have the rate 0.9, yet this one keeps a minimum of 50 and the
    // next has 0, so TicketDiscountRate alone does not decide it.
    EXPECT_DOUBLE_EQ(discount.TicketLimitMoney, 50);
    EXPECT_EQ(discount.TicketAmount, 1);
    EXPECT_EQ(discount.TicketDailyLimit, 5);
    // The id is far beyond 32 bits, so narrowing it to a 32-bit integer anywhere during the read
    // would show here.
    EXPECT_EQ(discount.CouponActionDetailId, 9876543210123LL);
    ASSERT_TRUE(discount.PeekPosItems());
    ASSERT_EQ(discount.PeekPosItems()->Count(), 2);
    EXPECT_EQ(discount.PeekPosItems()->GetItems(0)->ItemNum, 1001);
    EXPECT_EQ(discount.PeekPosItems()->GetItems(1)->ItemNum, 1002);
    ASSERT_TRUE(discount.PeekPosItemCategories());
    ASSERT_EQ(discount.PeekPosItemCategories()->Count(), 2);
    EXPECT_EQ(discount.PeekPosItemCategories()->GetItems(0)->PosItemCategoryCode, "01");
    EXPECT_EQ(discount.PeekPosItemCategories()->GetItems(1)->PosItemCategoryCode, "02");
    // Grade numbers stay one comma-separated text, unlike the items and categories above, which
    // become lists of records.
    EXPECT_EQ(discount.PosItemGradeNums, "11,12");
    ASSERT_TRUE(discount.PeekAppliedBranchArray());
    EXPECT_EQ(discount.PeekAppliedBranchArray()->GetItems(0)->AppliedBranchNum, 3);
    EXPECT_EQ(discount.PeekAppliedBranchArray()->GetItems(0)->AppliedBranchName, "三号店");
    ASSERT_TRUE(discount.PeekThirdCouponList());
    EXPECT_EQ(discount.PeekThirdCouponList()->GetItems(0)->Key, "美团");
    EXPECT_EQ(discount.PeekThirdCouponList()->GetItems(0)->Value, "MT-88");
    ASSERT_TRUE(discount.PeekThirdSaleCouponList());
    EXPECT_EQ(discount.PeekThirdSaleCouponList()->GetItems(0)->Value, "售价");
    ASSERT_TRUE(discount.PeekThirdValueCouponList());
    EXPECT_EQ(discount.PeekThirdValueCouponList()->GetItems(0)->Value, "面值");

    ASSERT_TRUE(discount.PeekAppliedCategories());
    ASSERT_EQ(discount.PeekAppliedCategories()->Count(), 1);
    // An applied category is a wrapper: the category record and the items under it are separate
    // objects behind pointers, and the discount belongs to the wrapper. Both pointers are asserted
    // before they are followed.
    const model::TDiscountCategory &category = *discount.PeekAppliedCategories()->GetItems(0);
    ASSERT_TRUE(category.PeekPosItemCategory());
    EXPECT_EQ(category.PeekPosItemCategory()->PosItemCategoryName, "饮料");
    EXPECT_EQ(category.PeekPosItemCategory()->PosItemCategoryCode, "05");
    EXPECT_DOUBLE_EQ(category.Discount, 0.8);
    ASSERT_TRUE(category.PeekAppliedPosItems());
    ASSERT_EQ(category.PeekAppliedPosItems()->Count(), 1);
    EXPECT_EQ(category.PeekAppliedPosItems()->GetItems(0)->ItemNum, 2001);
    EXPECT_EQ(category.PeekAppliedPosItems()->GetItems(0)->ItemName, "可乐");

    // a rate below the threshold leaves no minimum money
    EXPECT_DOUBLE_EQ(tickets->GetItems(1)->TicketDiscountRate, 0.9);
    EXPECT_DOUBLE_EQ(tickets->GetItems(1)->TicketLimitMoney, 0);

    // a shopping voucher takes the coupon centre's daily limit; no code element: the name
    const model::TTicketParam &voucher = *tickets->GetItems(2);
    EXPECT_EQ(voucher.TicketDailyLimit, 2);
    EXPECT_EQ(voucher.TicketCode, "购物券");
    EXPECT_DOUBLE_EQ(voucher.TicketLimitMoney, 100);

    // an empty code element: an empty code; any other kind keeps its daily limit
    EXPECT_EQ(tickets->GetItems(3)->TicketCode, "");
    EXPECT_EQ(tickets->GetItems(3)->TicketDailyLimit, 5);

    const model::TTicketParam &bare = *tickets->GetItems(4);
    EXPECT_EQ(bare.TicketAmount, 1);
    EXPECT_TRUE(bare.ManualChangedIncludeMinMoney);
    EXPECT_TRUE(bare.ManualChangedIncludeItem);
    EXPECT_EQ(bare.TicketCode, "");
}

TEST(TicketParam, BadValuesFailTheList)
{
    // The bad rate stands in a nested category. The message carries only the offending text, not
    // the element or the coupon it came from.
    EXPECT_EQ(ErrorOf([] {
                  TTicketParamXMLSerializable::Deserialize(
                      "<r><消费券><商品类别列表><商品类别><折扣率>八折</折扣率></商品类别>"
                      "</商品类别列表></消费券></r>");
              }),
              "'八折' is not a valid floating point value");
    // 1e3 would pass as a floating point number, but the id goes through the integer conversion,
    // which takes no exponent.
    EXPECT_EQ(ErrorOf([] {
                  TTicketParamXMLSerializable::Deserialize(
                      "<r><消费券><券中心活动明细ID>1e3</券中心活动明细ID></消费券></r>");
              }),
              "'1e3' is not a valid integer value");
}

TEST(PosItem, ReadsItemsWithTheirGrades)
{
    // The item carries two 分级商品列表 elements, and their grades are joined into one list in document
    // order: 大, then 小. The second grade has only a name and raises nothing for its missing
    // numbers. The foreign elements 其他 and 备注 are skipped.
    auto items = TPosItemXMLSerializable::Deserialize(
        "<商品列表><商品><商品编号>1001</商品编号><商品名称> 苹果 </商品名称><商品代码>A1</商品代码>"
        "<分级商品编号>4294967297</分级商品编号>"
        "<分级商品列表><分级商品><商品编号>1001</商品编号><分级商品名称>大</分级商品名称>"
        "<分级商品编号>1</分级商品编号></分级商品></分级商品列表>"
        "<分级商品列表><分级商品><分级商品名称>小</分级商品名称></分级商品><其他/></分级商品列表>"
        "</商品><备注/></商品列表>");
    ASSERT_EQ(items->Count(), 1);
    const model::TPosItem &item = *items->GetItems(0);
    EXPECT_EQ(item.ItemNum, 1001);
    EXPECT_EQ(item.ItemName, "苹果");
    // This is 2^32 + 1, which would turn into 1 if it were cut to 32 bits.
    EXPECT_EQ(item.ItemGradeNum, 4294967297LL);
    ASSERT_EQ(item.PeekPosItemGradeList()->Count(), 2);
    EXPECT_EQ(item.PeekPosItemGradeList()->GetItems(0)->ItemGradeName, "大");
    EXPECT_EQ(item.PeekPosItemGradeList()->GetItems(1)->ItemGradeName, "小");
    EXPECT_EQ(ErrorOf([] {
                  TPosItemXMLSerializable::Deserialize("<r><商品><商品编号>x</商品编号></商品></r>");
              }),
              "'x' is not a valid integer value");
}

TEST(PosItemSequence, ReadsNumbersAndPositionsAsTheyStand)
{
    // The two numbers may come in either order, the unknown Other is ignored, and a negative
    // position is taken as it stands.
    auto items = TPosItemSequenceXMLSerializable::Deserialize(
        "<排序><PosItem><ItemNum>12</ItemNum><ItemSequence>4</ItemSequence><Other>9</Other></PosItem>"
        "<Note/><PosItem><ItemSequence>-1</ItemSequence><ItemNum>15</ItemNum></PosItem></排序>");
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->GetItems(0)->ItemNum, 12);
    EXPECT_EQ(items->GetItems(0)->ItemSequence, 4);
    EXPECT_EQ(items->GetItems(1)->ItemNum, 15);
    EXPECT_EQ(items->GetItems(1)->ItemSequence, -1);
    // The applied-branch reader tested further down accepts ' 12 ', so blanks around a number are
    // a matter of the single reader.
    EXPECT_EQ(ErrorOf([] {
                  TPosItemSequenceXMLSerializable::Deserialize(
                      "<r><PosItem><ItemNum> 12</ItemNum></PosItem></r>");
              }),
              "' 12' is not a valid integer value")
        << "the text is not trimmed";
}

TEST(PosItemCategory, ReadsAndWritesTheCategoryList)
{
    // The code is an attribute while the other values are elements, and both the code and ' -1 '
    // are trimmed before use. The first category has no PosItemCategoryPriceAdj and gets true; the
    // second says 0 and gets false. A missing code gives an empty text, not an error.
    auto read = TPOSItemCategoryXMLSerializable::Deserialize(
        "<商品类别列表><商品类别 商品类别编码=\" 01 \"><商品类别名称>水果</商品类别名称>"
        "<是否启用> -1 </是否启用><商品类别序号>3</商品类别序号></商品类别>"
        "<商品类别><PosItemCategoryPriceAdj>0</PosItemCategoryPriceAdj>"
        "<PosSaleNoShowByParent>-1</PosSaleNoShowByParent></商品类别></商品类别列表>");
    ASSERT_EQ(read->Count(), 2);
    EXPECT_EQ(read->GetItems(0)->PosItemCategoryCode, "01");
    EXPECT_TRUE(read->GetItems(0)->PosItemCategoryActived);
    EXPECT_TRUE(read->GetItems(0)->PosItemCategoryPriceAdj);
    EXPECT_EQ(read->GetItems(0)->PosItemCategorySequence, 3);
    EXPECT_EQ(read->GetItems(1)->PosItemCategoryCode, "");
    EXPECT_FALSE(read->GetItems(1)->PosItemCategoryPriceAdj);
    EXPECT_TRUE(read->GetItems(1)->PosSaleNoShowByParent);

    model::TPosItemCategoryArray categories;
    model::TPosItemCategory &fruit = *categories.Add();
    fruit.PosItemCategoryCode = " 02 ";
    // The ampersand and the angle brackets must be escaped in the XML and come back as plain
    // characters for the dumps to match.
    fruit.PosItemCategoryName = "蔬菜 & <鲜>";
    fruit.PosItemCategoryActived = true;
    fruit.PosItemCategoryPinYin = "SC";
    fruit.ParentCategoryCode = "0";
    fruit.PosItemCategorySequence = -4;
    // The reader's default for this flag is true, so false can come back only if it was really
    // written.
    fruit.PosItemCategoryPriceAdj = false;
    fruit.CanNotSaleNoStoreItem = true;
    fruit.NotShowInPos = true;
    fruit.PosSaleNoShowByParent = true;
    const std::string text = TPOSItemCategoryXMLSerializable::Serialize(categories);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"GBK\"?>", 0), 0u) << text;
    EXPECT_NE(text.find("<商品类别列表>"), std::string::npos);
    // The reader knows this element, as the second category above shows, but the writer leaves it
    // out even though the flag is set.
    EXPECT_EQ(text.find("PosSaleNoShowByParent"), std::string::npos);

    auto back = TPOSItemCategoryXMLSerializable::Deserialize(text);
    ASSERT_EQ(back->Count(), 1);
    // Turns the source object into the expected result: the code loses its blanks, and the flag
    // that is not written falls back to false.
    fruit.PosItemCategoryCode = "02";
    fruit.PosSaleNoShowByParent = false;
    EXPECT_EQ(back->GetItems(0)->DumpText(), fruit.DumpText());
}

TEST(AppUserProperty, ReadsItsAttributes)
{
    // An empty UserMaxPolicyDiscount reads as 0 without an error, and UserFeeItems keeps its
    // blanks.
    auto full = TAppUserPropertyXMLSerializable::Deserialize(
        "<root><AppUserProperty FrontTILLUser=\"-1\" UserMaxDiscount=\"10.5\" "
        "UserMaxDiscountRate=\"0.8\" UserMaxPolicyDiscount=\"\" UserFeeItems=\" 01,02 \" "
        "UserMaxOrderNumber=\"3\"/></root>");
    EXPECT_TRUE(full->FrontTILLUser);
    EXPECT_DOUBLE_EQ(full->UserMaxDiscount, 10.5);
    EXPECT_DOUBLE_EQ(full->UserMaxDiscountRate, 0.8);
    EXPECT_DOUBLE_EQ(full->UserMaxPolicyDiscount, 0);
    EXPECT_EQ(full->UserFeeItems, " 01,02 ");
    EXPECT_EQ(full->UserMaxOrderNumber, 3);

    // Two property elements stand at different depths. The one directly under the root is used:
    // the order number stays 0 and does not become the 9 of the deeper one.
    auto bare = TAppUserPropertyXMLSerializable::Deserialize(
        "<r><AppUserProperty FrontTILLUser=\"0\" UserMaxDiscount=\"\"/>"
        "<x><AppUserProperty FrontTILLUser=\"-1\" UserMaxOrderNumber=\"9\"/></x></r>");
    EXPECT_FALSE(bare->FrontTILLUser);
    EXPECT_EQ(bare->UserMaxOrderNumber, 0);

    // A missing FrontTILLUser is converted like an empty text, which is no boolean, so a property
    // element has to carry it. When the whole element is missing the defaults apply instead, as
    // the empty root below shows.
    EXPECT_EQ(ErrorOf([] {
                  TAppUserPropertyXMLSerializable::Deserialize(
                      "<r><AppUserProperty UserMaxDiscount=\"1\"/></r>");
              }),
              "'' is not a valid boolean value");
    EXPECT_EQ(ErrorOf([] {
                  TAppUserPropertyXMLSerializable::Deserialize(
                      "<r><AppUserProperty FrontTILLUser=\"-1\" UserMaxDiscountRate=\"八\"/></r>");
              }),
              "'八' is not a valid floating point value");
    // no property element: all defaults
    EXPECT_FALSE(TAppUserPropertyXMLSerializable::Deserialize("<r/>")->FrontTILLUser);

    // The address keeps its blanks, and a missing attribute gives an empty text instead of an
    // error.
    EXPECT_EQ(TBookSystemParamXMLSerializable::Deserialize(
                  "<r><BookSystemParam JIRAUrl=\" http://jira \"/></r>")
                  ->JIRAUrl,
              " http://jira ");
    EXPECT_EQ(TBookSystemParamXMLSerializable::Deserialize("<r><BookSystemParam/></r>")->JIRAUrl, "");
}

TEST(ReasonLists, ReadTheirItemElements)
{
    // Enable is optional and defaults to true, so only an explicit 0 switches a reason off. The
    // name keeps its blanks.
    auto reasons = TPosReasonXMLSerializable::Deserialize(
        "<r><PosReason ReasonName=\" 破损 \" Enable=\"0\"/><PosReason ReasonName=\"过期\"/></r>");
    ASSERT_EQ(reasons->Count(), 2);
    EXPECT_EQ(reasons->GetItems(0)->ReasonName, " 破损 ");
    EXPECT_FALSE(reasons->GetItems(0)->Enable);
    EXPECT_TRUE(reasons->GetItems(1)->Enable);

    // The note reader looks for PosNote elements, so a document of PosReason elements gives an
    // empty list and no error. A note's text ends up in ReasonName.
    EXPECT_EQ(TPosNotXMLSerializable::Deserialize("<r><PosReason ReasonName=\"x\"/></r>")->Count(), 0);
    auto notes = TPosNotXMLSerializable::Deserialize("<r><PosNote Note=\"打包\"/></r>");
    ASSERT_EQ(notes->Count(), 1);
    EXPECT_EQ(notes->GetItems(0)->ReasonName, "打包");

    auto inner = TInnerReasonXMLSerializable::Deserialize(
        "<r><InnerOrderReason InnerOrderReasonName=\"补货\" InnerOrderReasonCode=\"R1\"/></r>");
    EXPECT_EQ(inner->GetItems(0)->ReasonCode, "R1");
    // The code is required along with the name: without it the read raises the Null message
    // instead of leaving ReasonCode empty.
    EXPECT_EQ(ErrorOf([] {
                  TInnerReasonXMLSerializable::Deserialize(
                      "<r><InnerOrderReason InnerOrderReasonName=\"补货\"/></r>");
              }),
              NullVariant("OleStr"));
    EXPECT_EQ(ErrorOf([] { TPosReasonXMLSerializable::Deserialize("<r><PosReason Enable=\"0\"/></r>"); }),
              NullVariant("OleStr"));
    // Enable may be missing but not empty. A missing one gives the default true, while an empty
    // one goes through the boolean conversion and fails.
    EXPECT_EQ(ErrorOf([] {
                  TPosReasonXMLSerializable::Deserialize("<r><PosReason ReasonName=\"a\" Enable=\"\"/></r>");
              }),
              "'' is not a valid boolean value");
}

TEST(SmallLists, ObjectMapsAndAppliedBranches)
{
    // An empty Value is accepted as a value, and blanks are kept in both attributes. A missing
    // Key, in contrast, is an error.
    auto maps = TObjectMapXMLSerializable::Deserialize(
        "<r><ObjectMap Key=\" 学生 \" Value=\" 1 \"/><ObjectMap Key=\"老人\" Value=\"\"/></r>");
    ASSERT_EQ(maps->Count(), 2);
    EXPECT_EQ(maps->GetItems(0)->Key, " 学生 ");
    EXPECT_EQ(maps->GetItems(0)->Value, " 1 ");
    EXPECT_EQ(ErrorOf([] { TObjectMapXMLSerializable::Deserialize("<r><ObjectMap Value=\"1\"/></r>"); }),
              NullVariant("OleStr"));

    model::TAppliedBranchArray branches;
    // An empty list must still give a document that can be read, and the result must be a list
    // object, since Count is called on it directly.
    EXPECT_EQ(TAppliedBranchXMLSerializable::Deserialize(TAppliedBranchXMLSerializable::Serialize(branches))
                  ->Count(),
              0);
    // Add appends an entry to the list and returns a pointer to it; GetItems(0) on the next line
    // reaches that same entry to set its name.
    branches.Add()->AppliedBranchNum = 12;
    branches.GetItems(0)->AppliedBranchName = " 总店 ";
    branches.Add()->AppliedBranchNum = 3;
    const std::string text = TAppliedBranchXMLSerializable::Serialize(branches);
    EXPECT_NE(text.find("<AppliedBranchArray>"), std::string::npos);
    auto back = TAppliedBranchXMLSerializable::Deserialize(text);
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->GetItems(0)->AppliedBranchNum, 12);
    // The name comes back without the blanks it was written from, and the order of the entries is
    // kept.
    EXPECT_EQ(back->GetItems(0)->AppliedBranchName, "总店");
    EXPECT_EQ(back->GetItems(1)->AppliedBranchNum, 3);
    EXPECT_EQ(TAppliedBranchXMLSerializable::Deserialize(
                  "<r><AppliedBranch><AppliedBranchNum> 12 </AppliedBranchNum></AppliedBranch></r>")
                  ->GetItems(0)
                  ->AppliedBranchNum,
              12);
}

TEST(SmallLists, AppliedBranchesAreWrittenAsTheirStoredTextAndReadBack)
{
    // Comparing with a stored text also catches changes in layout, declaration or element order,
    // which a mere round trip would let through.
    const std::string golden = Fixture("applied_branches.xml");
    model::TAppliedBranchArray branches;
    branches.Add()->AppliedBranchNum = 12;
    branches.GetItems(0)->AppliedBranchName = "总店";
    // Branch 0 without a name is a regular entry: it must be written and come back as 0 with an
    // empty name, not be dropped as unset.
    branches.Add()->AppliedBranchNum = 0;
    EXPECT_EQ(TAppliedBranchXMLSerializable::Serialize(branches), golden);
    // Reads the fixture and not the text just written, so the reader is checked independently of
    // the writer.
    auto back = TAppliedBranchXMLSerializable::Deserialize(golden);
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->GetItems(0)->AppliedBranchNum, 12);
    EXPECT_EQ(back->GetItems(0)->AppliedBranchName, "总店");
    EXPECT_EQ(back->GetItems(1)->AppliedBranchNum, 0);
    EXPECT_EQ(back->GetItems(1)->AppliedBranchName, "");
}

} // namespace
} // namespace paramdocstest
