// The sales receipt's data: the print lines, the ticket summary, the line barcode text and the
// seven data sets with their declared lists and values.
#include "ReceiptTestSupport.h"
#include "core/ChineseMoney.h"
#include "params/members/CardLookups.h"
#include "reports/receipt/LineBarcode.h"
#include "reports/receipt/ReceiptLines.h"
#include "reports/receipt/RetailPosOrderReceipt.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

using namespace receipttest;
using reports::ReportValue;

// Reads the value strictly as text. A number or a Boolean is not converted: it marks the test as
// failed and returns an empty string, so the test runs on and reports its other mismatches as
// well.
std::string Text(const ReportValue &v)
{
    if (const auto *s = std::get_if<std::string>(&v))
        return *s;
    ADD_FAILURE() << "not a text";
    return {};
}
// Takes either numeric type and widens an integer to double, so an expectation need not know
// whether a field answers as a count or as an amount. A Boolean is not taken as 0 or 1 but fails
// the test.
double Number(const ReportValue &v)
{
    if (const auto *d = std::get_if<double>(&v))
        return *d;
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    ADD_FAILURE() << "not a number";
    return 0;
}
bool Flag(const ReportValue &v)
{
    if (const auto *b = std::get_if<bool>(&v))
        return *b;
    ADD_FAILURE() << "not a Boolean";
    return false;
}

// Both ends are included: ("多特性", 1, 6) gives the six names 多特性1 to 多特性6. A `from` above `to`
// gives an empty list.
std::vector<std::string> Numbered(const std::string &prefix, int from, int to)
{
    std::vector<std::string> names;
    for (int i = from; i <= to; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

// Joins the lists in the order given and keeps duplicates. That matters because the result is
// compared with the declared fields position by position.
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class ReceiptDataTest : public ::testing::Test, public ReceiptFixture
{
protected:
    // Returns a reference, so a missing name cannot be answered with null. It throws instead,
    // which GoogleTest reports as a failure of the running test.
    reports::IReportDataSet &Set(reports::TFrmRptRetailPosOrder &form, const std::string &name)
    {
        for (reports::IReportDataSet *set : form.DataSetsInOrder())
            if (set->Name() == name)
                return *set;
        throw std::runtime_error("no data set " + name);
    }
    // Moves to the first row before each read, so the order's values can be asked for in whatever
    // sequence a test likes, without regard to where the cursor stood.
    ReportValue OrderValue(reports::TFrmRptRetailPosOrder &form, const std::string &field)
    {
        reports::IReportDataSet &set = Set(form, "frxsrdtstOrder");
        set.First();
        return set.Value(field);
    }
};

TEST_F(ReceiptDataTest, TheSevenDataSetsDeclareTheirFieldsInTheDesignersOrder)
{
    auto order = MakeOrder();
    reports::TFrmRptRetailPosOrder form(*order, lookups, "POS单据报表", folder.Path());
    // The comparison is of whole vectors, so a field that is moved fails the test just as a
    // missing or renamed one does.
    const std::vector<std::string> orderFields = Concat(
        {{"单据号", "销售日期", "销售员", "操作员", "操作时间", "会员卡号", "持卡人姓名",
          "会员卡类型", "折扣描述", "订单折扣", "帐单合计", "实际应收", "四舍五入", "余额",
          "开票金额", "找零", "收款时间", "收款机", "收款员", "备注", "客户编号", "客户姓名",
          "订单流水号", "订购日期", "支付定金", "联系电话", "帐单地址", "送货地址", "主要事项",
          "分店名", "分店名称", "分店编号", "实收金额", "卡内积分", "卡内余额", "单据积分",
          "实际应收大写", "赠送金额", "经理折扣", "退货金额", "件数", "分店地址", "分店电话",
          "重打标记", "收款员工号", "收款机名称", "单据二维码", "客户地址1", "客户地址2",
          "标准金额合计", "消费券实际抵用金额", "三方支付优惠", "支付宝买家账号", "参考单据号",
          "单据来源", "会员电话号码", "运费", "是否参与积分", "会员地址", "存入零钱包金额",
          "零钱包余额", "分店备注", "赠品优惠差额", "期望送达时间", "淘鲜达优惠", "线上使用积分",
          "线上订单序号", "储值卡支付", "包装费", "身份编号"},
         Numbered("门店拓展属性", 1, 10),
         {"折扣码折扣", "包装盒重量合计", "多退少补金额", "营销文案", "录入会员余额",
          "促销特价金额", "超额折扣金额", "Kestrin直销商品金额", "门店购销商品金额"}});
    const std::vector<std::string> detailFields = Concat(
        {{"项目名称", "销售单价", "数量", "辅助数量", "金额", "附加金额", "多特性商品名称",
          "项目条码", "多特性条码", "项目代码", "多特性代码", "序号", "标准售价", "优惠折扣", "税金",
          "实际应收", "商品部门"},
         Numbered("多特性", 1, 6),
         Numbered("拓展属性", 1, 15),
         {"商品规格", "计量单位", "商品品牌", "状态编号", "状态名称", "备注", "称重标记",
          "分级组合名称", "线上销售单价", "线上销售数量", "线上销售规格", "线上销售单位",
          "线上销售额外服务", "手工改价标记", "消费券分摊金额", "线上会员价", "折扣码", "包装盒名称",
          "包装盒重量", "退补金额", "商品名称", "原价金额", "商品金额", "会员标记", "券数量", "券金额",
          "促销名称"}});
    // A check on the expectation itself: 17 names, 6 variant fields, 15 extension fields and 27
    // more make 65. A slip while editing the list shows here rather than as a long mismatch below.
    ASSERT_EQ(detailFields.size(), 65u);
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"frxsrdtstOrder", orderFields},
        {"frxsrdtstOrderDetail", detailFields},
        {"frxsrdtstPayment",
         {"收款流水号", "收款时间", "收款方式", "收款金额", "中奖标记", "在线支付实付金额",
          "在线支付优惠金额", "付款会员卡号", "会员卡余额", "消费后赠金余额", "消费后本金余额",
          "赠金支付金额", "本金支付金额"}},
        {"frxsrdtstCardPayment",
         {"付款会员卡号", "会员卡余额", "消费后赠金余额", "消费后本金余额", "本金支付金额",
          "赠金支付金额"}},
        {"frxsrdtstPresentTicket",
         {"消费券号", "面值", "有效日期", "消费券类型", "消费券备注", "生效日期"}},
        {"frxsrdtstTicketSumDetail", {"消费券信息"}},
        {"frxsrdtstOmsDiscount", {"优惠名称", "优惠金额"}},
    };
    const auto sets = form.DataSetsInOrder();
    // This has to stop the test when the counts differ, since the loop uses one index for both
    // lists.
    ASSERT_EQ(sets.size(), expected.size());
    for (std::size_t i = 0; i < sets.size(); ++i) {
        EXPECT_EQ(sets[i]->Name(), expected[i].first);
        EXPECT_EQ(sets[i]->DeclaredFields(), expected[i].second) << expected[i].first;
    }
    // Answered though not declared.
    AddPayment(*order, "现金", 5);
    // The payment was added after the form was built and still shows up in the values, so the form
    // reads the order at the time of the call and does not work on a copy taken at construction.
    EXPECT_TRUE(std::holds_alternative<double>(OrderValue(form, "支付积分")));
    EXPECT_EQ(Text(OrderValue(form, "外部流水号")), "EXT00070001");
    reports::IReportDataSet &payments = Set(form, "frxsrdtstPayment");
    payments.First();
    EXPECT_DOUBLE_EQ(Number(payments.Value("实际收款金额")), 5);
    // These two are in the declared list, yet for this order they answer with an empty text rather
    // than raising an error.
    EXPECT_EQ(Text(OrderValue(form, "折扣描述")), "");
    EXPECT_EQ(Text(OrderValue(form, "订单流水号")), "");
}

TEST_F(ReceiptDataTest, AWorkedOrderGivesThePrintLinesAndTheirValues)
{
    lookups.AddItem(1, "苹果", "6900000000011");
    lookups.AddItem(2, "购物袋", "6900000000028");
    lookups.AddItem(3, "香蕉", "6900000000035");
    auto order = MakeOrder();
    // Two at 4.50 against a standard price of 5.00: the original amount is 2 * 5.00 = 10.00, the
    // discount 1.00, and the line's amount 2 * 4.50 = 9.00. The values below are these numbers.
    AddLine(*order, {1, "苹果", 2, 4.50, 5.00, 1, "商品项目", 1.00, true});
    AddLine(*order, {2, "购物袋", 1, 0, 3.00, 2});
    // State 8 is a cancelled line. It stays in the order but gets no print line, so two of the
    // three lines remain.
    AddLine(*order, {3, "香蕉", 1, 2, 2, 8});
    // The customer hands over 20.00 for 9.00 and gets 11 back. 实收金额 has to answer with the 20.00
    // handed over, not with the 9.00 paid.
    AddPayment(*order, "现金", 9.0, 20.0);
    order->OrderChange = 11;

    reports::TFrmRptRetailPosOrder form(*order, lookups, "POS单据报表", folder.Path());
    // Builds the print lines that the detail set walks, so it comes before the first read of that
    // set.
    form.BuildReceiptLines();
    ASSERT_EQ(form.PrintLines().size(), 2u);
    reports::IReportDataSet &lines = Set(form, "frxsrdtstOrderDetail");
    lines.First();
    EXPECT_EQ(Text(lines.Value("项目名称")), "【促销】苹果");
    EXPECT_EQ(Text(lines.Value("序号")), "1.");
    EXPECT_DOUBLE_EQ(Number(lines.Value("原价金额")), 10.00);
    EXPECT_DOUBLE_EQ(Number(lines.Value("商品金额")), 9.00);
    EXPECT_FALSE(Flag(lines.Value("会员标记"))) << "a promoted line is no member price";
    EXPECT_EQ(Text(lines.Value("项目条码")), "6900000000011");
    EXPECT_EQ(Text(lines.Value("称重标记")), "否");
    lines.Next();
    // State 2 puts the gift mark in front of the name, and both name fields carry it.
    EXPECT_EQ(Text(lines.Value("项目名称")), "【赠送】购物袋");
    EXPECT_EQ(Text(lines.Value("商品名称")), "【赠送】购物袋");
    EXPECT_EQ(Text(lines.Value("序号")), "2.");
    EXPECT_DOUBLE_EQ(Number(lines.Value("商品金额")), 0);
    EXPECT_DOUBLE_EQ(Number(lines.Value("状态编号")), 2);
    lines.Next();
    EXPECT_TRUE(lines.Eof());

    // The gift has a standard price of 3.00 and is charged at 0, so one piece gives a difference
    // of 3.00.
    EXPECT_DOUBLE_EQ(Number(OrderValue(form, "赠品优惠差额")), 3.00);
    // Not the sum of the quantities: that would be 4 over the whole order, or 3 over the printed
    // lines.
    EXPECT_DOUBLE_EQ(Number(OrderValue(form, "件数")), 2);
    EXPECT_DOUBLE_EQ(Number(OrderValue(form, "实收金额")), 20.00);
    EXPECT_EQ(Text(OrderValue(form, "收款员工号")), "0012");
    EXPECT_EQ(Text(OrderValue(form, "收款机名称")), "1号机");
    // 分店名 joins the branch number and the name with a bar, while 分店名称 is the name alone.
    EXPECT_EQ(Text(OrderValue(form, "分店名")), "7|人民路店");
    EXPECT_EQ(Text(OrderValue(form, "分店名称")), "人民路店");

    // The order number, or the external one with POSPrintExtraOrderNo.
    EXPECT_EQ(Text(OrderValue(form, "单据号")), "00070001");
    // The order and the lookups stay the same for the second form, so the changed number can come
    // from this setting alone.
    lookups.param->POSPrintExtraOrderNo = true;
    reports::TFrmRptRetailPosOrder extra(*order, lookups, "POS单据报表", folder.Path());
    EXPECT_EQ(Text(OrderValue(extra, "单据号")), "EXT00070001");
}

TEST_F(ReceiptDataTest, ALineWithAVariantPrintsTheVariantsTexts)
{
    lookups.AddItem(1, "衬衫", "6900000000011");
    auto white = std::make_shared<model::TItemMatrix>();
    white->ItemMatrix01 = "白";
    white->ItemMatrix02 = "L";
    white->ItemMatrixBarCode = "6900000000326";
    white->ItemMatrixCode = "SHIRT-2";
    // The key is the item number followed by the variant number, so this is variant 2 of item 1.
    lookups.variants[{1, 2}] = white;
    auto order = MakeOrder();
    AddLine(*order, {1, "衬衫", 1, 99, 99});
    AddLine(*order, {1, "衬衫", 1, 99, 99});
    // Just the second line refers to the variant. The first shows the fallback: empty variant
    // texts, with the item's own barcode and code in the variant fields.
    order->GetPosOrderDetailArray()->GetItems(1)->OrderDetailItemMatrixNum = 2;

    reports::TFrmRptRetailPosOrder form(*order, lookups, "POS单据报表", folder.Path());
    form.BuildReceiptLines();
    reports::IReportDataSet &lines = Set(form, "frxsrdtstOrderDetail");
    std::vector<std::string> printed;
    for (lines.First(); !lines.Eof(); lines.Next())
        printed.push_back(Text(lines.Value("多特性1")) + "/" + Text(lines.Value("多特性2")) + " "
                          + Text(lines.Value("多特性条码")) + " " + Text(lines.Value("多特性代码")));
    EXPECT_EQ(printed, (std::vector<std::string>{"/ 6900000000011 C1", "白/L 6900000000326 SHIRT-2"}));
}

TEST_F(ReceiptDataTest, CardNumbersPhonesAndNamesAreMaskedByTheSettings)
{
    struct Case
    {
        bool hideCard, hidePhone, hideName, tip;
        std::string card, phone, name;
        std::string shownCard, shownPhone, shownName;
    };
    // With `tip` off, card and phone print in full even though their hide settings are on, while
    // the name is still masked. A four-digit card is left whole with masking on, and an empty
    // phone or name stays empty without stars. The name keeps its first character and gets two
    // stars whatever its length.
    const Case cases[] = {
        {true, true, true, true, "1234567890", "13812345678", "张三", "123***7890", "138****5678",
         "张**"},
        {true, true, false, true, "1234", "13812345678", "张三", "1234", "138****5678", "张三"},
        {true, true, true, false, "1234567890", "13812345678", "王五", "1234567890",
         "13812345678", "王**"},
        {false, false, false, true, "1234567890", "13812345678", "张三", "1234567890",
         "13812345678", "张三"},
        {true, true, true, true, "1234567890", "", "", "123***7890", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.card + " " + c.phone);
        lookups.param->HideCenterThreeCardNum = c.hideCard;
        lookups.param->HideCenterFourPhoneNum = c.hidePhone;
        lookups.param->HideFame = c.hideName;
        lookups.tipOnReceipt = c.tip;
        auto order = MakeOrder();
        order->OrderPrintedNum = c.card;
        order->OrderCardPhone = c.phone;
        order->OrderCardUser = c.name;
        reports::TFrmRptRetailPosOrder form(*order, lookups, "POS单据报表", folder.Path());
        EXPECT_EQ(Text(OrderValue(form, "会员卡号")), c.shownCard);
        EXPECT_EQ(Text(OrderValue(form, "会员电话号码")), c.shownPhone);
        EXPECT_EQ(Text(OrderValue(form, "持卡人姓名")), c.shownName);
    }

    // The card number of a stored-value payment comes first.
    lookups.param->HideCenterThreeCardNum = false;
    auto order = MakeOrder();
    order->OrderPrintedNum = "8888";
    AddPayment(*order, "储值卡", 5);
    order->GetPaymentArray()->GetItems(0)->PaymentBillNo = "C0099";
    reports::TFrmRptRetailPosOrder form(*order, lookups, "POS单据报表", folder.Path());
    EXPECT_EQ(Text(OrderValue(form, "会员卡号")), "C0099");
    EXPECT_TRUE(Flag(OrderValue(form, "储值卡支付")));

    // The masks themselves.
    EXPECT_EQ(params::MaskMiddleThree("13812345678"), "1381***5678");
    EXPECT_EQ(params::MaskMiddleThree("1234567890"), "123***7890");
    EXPECT_EQ(params::MaskMiddleThree("123"), "***");
    EXPECT_EQ(params::MaskMiddleThree(""), "");
    // Takes a whole character, not a byte. Cutting the first byte out of a multi-byte 张 would
    // leave broken text.
    EXPECT_EQ(params::GetLeadingChar("张三"), "张");
    EXPECT_EQ(params::GetLeadingChar("A1"), "A");
}

TEST_F(ReceiptDataTest, TotalsCapitalWordsTicketSummaryAndOnceReadMemberValues)
{
    auto order = MakeOrder();
    // A negative total is written as 负 followed by the words for the absolute amount, here 12.5.
    order->OrderPaymentMoney = -12.5;
    order->OrderPolicyPromotionMoney = 8;
    AddLine(*order, {1, "A", 1, 5, 5, 1, "商品项目", 2.0});
    // The line's discount of 2.0 counts as a policy discount through this flag. Less the order's
    // promotion money of 8 that would be -6, and the excess is held at 0 instead of going
    // negative.
    order->GetPosOrderDetailArray()->GetItems(0)->OrderDetailPolicyDiscountFlag = true;
    order->OrderCardUserNum = 42;
    lookups.addresses[42] = "幸福路1号";
    order->OrderCardType = 3;
    lookups.cardTypes[3] = std::make_shared<model::TCardType>();
    // The card type decides whether the order takes part in points; the order carries just the
    // type's number, 3.
    lookups.cardTypes[3]->SupportPoint = true;
    // Three tickets share a name but have different numbers, so the summary has to group by the
    // name: one row with *3 and one with *1.
    for (int i = 0; i < 3; ++i)
        AddTicket(*order, "满100减10", "T" + std::to_string(i), 10);
    AddTicket(*order, "满50减5", "T9", 5);

    reports::TFrmRptRetailPosOrder form(*order, lookups, "POS单据报表", folder.Path());
    EXPECT_EQ(Text(OrderValue(form, "实际应收大写")), "负" + core::MoneyToChineseCapital(12.5));
    EXPECT_DOUBLE_EQ(Number(OrderValue(form, "超额折扣金额")), 0) << "2 - 8 prints 0";
    EXPECT_DOUBLE_EQ(Number(OrderValue(form, "促销特价金额")), 8);
    EXPECT_TRUE(Flag(OrderValue(form, "是否参与积分")));
    EXPECT_EQ(Text(OrderValue(form, "会员地址")), "幸福路1号");
    EXPECT_EQ(Text(OrderValue(form, "会员地址")), "幸福路1号");
    EXPECT_EQ(lookups.addressReads, 1) << "read once per form";
    EXPECT_EQ(Text(OrderValue(form, "营销文案")), "扫码关注有礼");

    // Fills the summary set, so it has to run before the rows are read.
    form.BuildPresentTicketSummary();
    reports::IReportDataSet &summary = Set(form, "frxsrdtstTicketSumDetail");
    std::vector<std::string> rows;
    for (summary.First(); !summary.Eof(); summary.Next())
        rows.push_back(Text(summary.Value("消费券信息")));
    EXPECT_EQ(rows, (std::vector<std::string>{"满100减10*3", "满50减5*1"}));
    EXPECT_EQ(order->PeekPresendTicketSendDetails()->GetItems(0)->TicketSendDetailBranchNum, 0)
        << "the order's own tickets stay unchanged";

    // A member that cannot be read prints an empty address and the receipt goes on; a reprint
    // draws no marketing text; no member means no read.
    testsupport::LogCapture log;
    // The first form already holds its address, so the failure can be seen only through a new
    // form, which has to read again.
    lookups.addressFails = true;
    order->OrderRePrintFlag = true;
    reports::TFrmRptRetailPosOrder reprint(*order, lookups, "POS单据报表", folder.Path());
    EXPECT_EQ(Text(OrderValue(reprint, "会员地址")), "");
    EXPECT_TRUE(log.Contains("[ WARN]"));
    EXPECT_EQ(Text(OrderValue(reprint, "营销文案")), "");
    // The one draw came from the first form; the reprint must not add another.
    EXPECT_EQ(lookups.marketingDraws, 1);
    order->OrderCardUserNum = 0;
    reports::TFrmRptRetailPosOrder walkIn(*order, lookups, "POS单据报表", folder.Path());
    // The count is taken just before the read, so the check does not depend on how many reads the
    // earlier forms made.
    const int reads = lookups.addressReads;
    EXPECT_EQ(Text(OrderValue(walkIn, "会员地址")), "");
    EXPECT_EQ(lookups.addressReads, reads);
}

TEST_F(ReceiptDataTest, PrintLinesMergeCouponsAlwaysAndOtherLinesOnlyWhenAsked)
{
    struct Case
    {
        std::string orderNo;
        bool printMerge;
        std::vector<LineSpec> lines;
        std::vector<std::pair<std::string, double>> printed; // name and amount
    };
    // Quantity 1 at -5. Two of them merge into quantity 2 and -10, even in the row where merging
    // is not asked for.
    const LineSpec coupon{0, "满减券", 1, -5, -5, 1, "消费券"};
    const LineSpec sale{1, "苹果", 1, 4.5, 5};
    LineSpec ret = sale;
    // State 4 is a return. It must not be merged with a sale of the same item, or the receipt
    // would show two sold.
    ret.state = 4;
    LineSpec cancelled = sale;
    cancelled.state = 8;
    // Cancelled lines drop out before merging matters, so the sales on both sides of one become a
    // single line of 2. The order numbers 盘点模式 and ZXDD_0001 keep sales apart although merging is
    // asked for, but coupons still merge under the latter.
    const Case cases[] = {
        {"0001", false, {coupon, coupon}, {{"满减券", 2}}},
        {"0001", false, {sale, sale}, {{"苹果", 1}, {"苹果", 1}}},
        {"0001", true, {sale, sale}, {{"苹果", 2}}},
        {"0001", true, {sale, ret}, {{"苹果", 1}, {"苹果", 1}}},
        {"0001", true, {sale, cancelled, sale}, {{"苹果", 2}}},
        {"盘点模式", true, {sale, sale}, {{"苹果", 1}, {"苹果", 1}}},
        {"ZXDD_0001", true, {sale, sale, coupon, coupon}, {{"苹果", 1}, {"苹果", 1}, {"满减券", 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orderNo + (c.printMerge ? " merged" : ""));
        auto order = MakeOrder(c.orderNo);
        for (const LineSpec &line : c.lines)
            AddLine(*order, line);
        // The decision and the merge are separate steps: the first call weighs the setting against
        // the order number, the second applies the result to lines that are not coupons.
        const auto printed = reports::BuildReceiptLines(
            *order, reports::ReceiptMergeEnabled(*order, c.printMerge));
        std::vector<std::pair<std::string, double>> got;
        for (const auto &line : printed)
            got.emplace_back(line->OrderDetailItem, line->OrderDetailAmount);
        EXPECT_EQ(got, c.printed);
        // A merged line must carry the money for both pieces: 2 * 4.5 = 9 for the apples and 2 *
        // -5 = -10 for the coupon. Rows whose first line was not merged skip this.
        if (!printed.empty() && printed[0]->OrderDetailAmount == 2) {
            EXPECT_DOUBLE_EQ(printed[0]->OrderDetailMoney, 2 * printed[0]->OrderDetailPrice);
        }
        // Quantities are added up on copies. If the merge wrote to the order's own lines, this
        // first quantity would have become 2.
        EXPECT_EQ(order->PeekPosOrderDetailArray()->GetItems(0)->OrderDetailAmount, 1)
            << "the order is never changed";
    }
}

TEST_F(ReceiptDataTest, LineBarcodeTextOfWeighedShortAndFullCodes)
{
    lookups.AddItem(1, "散称", "20001", true);
    lookups.AddItem(2, "猪肉", "2000012", true);
    lookups.AddItem(3, "矿泉水", "6901234567892");
    struct Case
    {
        int item, barType, moneyPrecision;
        double amount, money;
        std::string expected;
    };
    // The first row is 20001, then 01234 for the weight 1.234, 01234 for the money 12.34, and a
    // closing 8. The second is 2000012, then 01234 for the money and the EAN-13 check digit 1,
    // with no weight in it. An item that is not weighed gives its barcode unchanged, and an
    // unknown item gives an empty text.
    const Case cases[] = {
        {1, 3, 2, 1.234, 12.34, "2000101234012348"},
        {2, 1, 2, 1.0, 12.34, "2000012012341"},
        {3, 1, 2, 1.0, 2.0, "6901234567892"},
        {99, 1, 2, 1.0, 1.0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        lookups.param->ChooseBarType = c.barType;
        lookups.param->PrecisionOfMoney = c.moneyPrecision;
        model::TPosOrderDetail line;
        line.ItemNum = c.item;
        line.OrderDetailAmount = c.amount;
        line.OrderDetailPaymentMoney = c.money;
        line.OrderDetailPrice = c.money;
        const std::string text = reports::MakeLineBarcodeText(line, lookups, *lookups.param);
        EXPECT_EQ(text, c.expected);
    }
    EXPECT_EQ(std::string("2000101234012348").size(), 16u) << "15 composed and the 8";
    // The number is scaled by the decimals, rounded and padded with zeros: 12.345 * 100 = 1234.5
    // becomes 1235 and then 01235.
    EXPECT_EQ(reports::FormatScaledNumber(5, 2, 12.345), "01235");
    // The width is a minimum. A longer number keeps all its digits, so a large amount makes the
    // barcode text longer instead of being cut to a wrong value.
    EXPECT_EQ(reports::FormatScaledNumber(3, 0, 12345), "12345");
}

} // namespace
