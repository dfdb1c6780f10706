// The document report forms of the other income and expense, the stock-check and adjustment
// orders and the paid-membership receipts: their field tables as the templates read them, the
// built-in templates as printed text, the print entries' switches and printers, and the
// design entries' refusal.
#include "DocumentTestSupport.h"
#include "core/ChineseMoney.h"
#include "params/items/ItemLookup.h"
#include "reports/documents/DocumentReports.h"
#include "reports/shift/print/ShiftPrintLookups.h"
#include "reports/templates/ReportKinds.h"

namespace {

using doctest::Column;
using doctest::One;
using doctest::Shown;
using testsupport::PromptKind;

// Each test wraps one of four prepared records in its report form, then reads single fields,
// exports the built-in template as text or calls the print entry. The forms read the record, the
// lookups and the user's rights when a value is asked for, so tests change a record after building
// the form and expect the new value. Print entries add their jobs to print.dispatch.calls or, for
// a system printer, to print.systemPrints. Longer printouts are compared with golden files, so
// changing a value in the constructor changes those expected texts as well.
class DocumentReportTest : public doctest::DocumentTest
{
protected:
    DocumentReportTest()
    {
        // The operator and the creator are different people on purpose, so a test can tell which
        // of the two a field or variable prints.
        income.SystemBookCode = "4020";
        income.BranchNum = 5;
        income.OtherInoutBillNo = "QT-0001";
        income.OtherInoutFlag = true;
        income.OtherInoutKind = "租金";
        income.OtherInoutPaymentType = "现金";
        income.OtherInoutMoney = 120;
        income.OtherInoutOperator = "赵六";
        income.OtherInoutCreator = "李会计";
        income.OtherInoutMemo = "三月租金";
        income.OtherInoutDate = core::EncodeDateTime(2024, 6, 2, 9, 41, 7, 0);
        income.SetOtherInoutState(model::MakeState(4, "完成"));

        check.CheckOrderFid = "PD-0001";
        check.StorehouseNum = 1;
        check.CheckOrderScope = "全部";
        check.CheckOrderItemCategory = "服装";
        check.CheckOrderMemo = "月末盘点";
        // The time is exactly midnight, which the form treats as a date without a time.
        check.CheckOrderDate = core::EncodeDateTime(2024, 6, 2, 0, 0, 0, 0);
        // Both lines are the same item. Variant 2 has its own attributes, code and barcode, while
        // variant 0 stands for no variant and falls back to the item's own data.
        AddCheckLine(30, 2, "衬衫", 3);
        AddCheckLine(30, 0, "衬衫", 5);

        adjustment.AdjustmentOrderFid = "BS-0001";
        adjustment.StorehouseNum = 1;
        adjustment.AdjustmentOrderCause = "破损";
        adjustment.AdjustmentOrderDirection = "减少";
        adjustment.AdjustmentOrderOperator = "赵六";
        adjustment.AdjustmentOrderDate = core::EncodeDateTime(2024, 6, 2, 18, 30, 0, 0);
        // The subtotals follow from quantity and price: 2 * 45.5 = 91 and 1 * 40 = 40.
        AddAdjustmentLine(30, 1, 2, 45.5);
        AddAdjustmentLine(30, 0, 1, 40);

        renewal.VipCardUserLogFid = "VIP-0001";
        renewal.SystemBookCode = "4020";
        renewal.BranchNum = 4;
        renewal.VipCardUserPrintNum = "8800123456";
        renewal.VipCardUserPhone = "13998765432";
        renewal.VipCardUserName = "欧阳修";
        renewal.VipCardUserOperator = "赵六";
        renewal.VipCardUserMoney = 1288;
        renewal.VipCardUserLevelName = "黄金会员";
        renewal.VipCardUserPayment = "微信";
        renewal.VipCardUserType = "续卡";
        renewal.VipCardUserDate = core::EncodeDateTime(2024, 6, 2, 10, 5, 0, 0);
        // The new and the old expiry are one year apart, so a receipt that swapped the two fields
        // would fail the field check.
        renewal.VipCardUserValidDate = core::EncodeDate(2025, 6, 1);
        renewal.VipCardUserOldDate = core::EncodeDate(2024, 6, 1);
    }

    void AddCheckLine(int item, int variant, const std::string &name, double qty)
    {
        // The order's list creates the line and hands back a pointer to fill in, so the line is
        // already part of the order here.
        model::TCheckOrderDetail *l = check.GetCheckOrderDetailList()->Add();
        l->ItemNum = item;
        l->CheckOrderDetailItemMatrixNum = variant;
        l->CheckOrderDetailItemName = name;
        l->CheckOrderDetailItemCode = "SHIRT";
        l->CheckOrderDetailItemUnit = "件";
        l->CheckOrderDetailQty = qty;
    }
    void AddAdjustmentLine(int item, int variant, double qty, double price)
    {
        model::TAdjustmentOrderDetail *l = adjustment.GetAdjustmentOrderDetailList()->Add();
        l->ItemNum = item;
        l->AdjustmentOrderDetailItemMatrixNum = variant;
        l->AdjustmentOrderDetailItemName = "衬衫";
        l->AdjustmentOrderDetailItemCode = "SHIRT";
        l->AdjustmentOrderDetailQty = qty;
        l->AdjustmentOrderDetailPrice = price;
        // The subtotal is stored on the line, so a test that changes the quantity or the price
        // must set it again.
        l->AdjustmentOrderDetailSubTotal = qty * price;
        l->AdjustmentOrderDetailUsePrice = price;
    }
    //! The sale parameters' three masks.
    void HideOnPrintouts(bool card, bool phone, bool name)
    {
        // The masks are written through a reference to the sale parameters, so they apply to forms
        // read afterwards and stay until the next call.
        model::TPosSaleParam &sale = Sale();
        sale.HideCenterThreeCardNum = card;
        sale.HideCenterFourPhoneNum = phone;
        sale.HideFame = name;
    }

    model::TOtherInout income;
    model::TCheckOrder check;
    model::TAdjustmentOrder adjustment;
    model::TVipCardUserLog renewal;
};

// --- other income and expense ----------------------------------------------------------------

TEST_F(DocumentReportTest, TheOtherInoutAnswersItsTableByBothNamesAndListsTheChineseOnes)
{
    // English and Chinese names give the same value, and letter case does not matter, as the oddly
    // cased money field shows. Templates may use either name, but the declared list holds just the
    // Chinese ones.
    reports::OtherInoutReportForm form(income);
    reports::IReportDataSet &set = form.DataSet();
    EXPECT_EQ(set.Name(), "frxsrdtstOtherInout");
    const std::vector<std::string> listed = {"账套", "门店", "其它收支编号", "日期", "原始单号", "收支标记",
                                             "部门", "收支方式", "收支类别", "经办人", "收支金额", "制单人",
                                             "制单时间", "审核人", "审核时间", "状态", "备注", "收支人"};
    EXPECT_EQ(set.DeclaredFields(), listed);
    // The table separates two kinds of nothing: a known field with blank text gives an empty
    // string, while an unknown name, or a counterpart that is not set, shows as (empty).
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"SystemBook", ""},           {"账套", ""},
        {"门店", "五号店"},           {"Branch", "五号店"},
        {"OtherInoutBillNo", "QT-0001"}, {"其它收支编号", "QT-0001"},
        {"日期", "2024-06-02 09:41:07"}, {"收支标记", "收入"},
        {"收支类别", "租金"},         {"othERinOUTmoney", "120"},
        {"OtherInoutMoney", "120"},   {"状态", "完成"},
        {"OtherInoutObject", "(empty)"}, {"不存在", "(empty)"},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(One(set, name), value) << name;

    // the till books an expense as a negative amount under the income flag
    struct Direction
    {
        bool flag;
        double money;
        const char *shown;
    };
    // The word for income needs both the flag set and an amount not below zero. With the flag set,
    // -35 reads as an expense and 0 still as income; with the flag off, the sign makes no
    // difference.
    for (const Direction &d : {Direction{false, 120, "支出"}, Direction{true, -35, "支出"}, Direction{false, -35, "支出"},
                               Direction{true, 0, "收入"}}) {
        income.OtherInoutFlag = d.flag;
        income.OtherInoutMoney = d.money;
        EXPECT_EQ(One(set, "收支标记"), d.shown) << d.flag << " " << d.money;
    }
    // A known branch is shown as its number and name. Number 16 is not among the known branches
    // and gives a fixed text instead of an error or a blank.
    income.InnerBranchNum = 15;
    EXPECT_EQ(One(set, "收支人"), "15|北门店");
    income.InnerBranchNum = 16;
    EXPECT_EQ(One(set, "OtherInoutObject"), "未知分店");
}

TEST_F(DocumentReportTest, TheTotalIsInCapitalFiguresWithNegativeBeforeAnExpense)
{
    struct Case
    {
        double money;
        std::string expected;
    };
    // The expected text comes from the same conversion function applied to the positive amount, so
    // this checks the prefix and the dropped sign: -37.2 becomes the negative word followed by the
    // capitals of 37.2. The spelling of the capitals themselves is not tested here.
    const Case cases[] = {
        {-37.2, "负" + core::MoneyToChineseCapital(37.2)},
        {-25.5, "负" + core::MoneyToChineseCapital(25.5)},
        {120, core::MoneyToChineseCapital(120)},
    };
    for (const Case &c : cases) {
        income.OtherInoutMoney = c.money;
        // The form is built inside the loop because Fill sets the variables from the record as it
        // stands at that moment.
        reports::OtherInoutReportForm form(income);
        form.Fill();
        EXPECT_EQ(Shown(form.GetReport().Variables().Get("Var_Total_Money")), c.expected) << c.money;
        // The printed name is the record's creator, not its operator.
        EXPECT_EQ(Shown(form.GetReport().Variables().Get("Var_Print_Man")), "李会计");
    }
}

TEST_F(DocumentReportTest, TheOtherInoutPrintsOnTheReceiptPrinterUnlessItsSwitchIsOff)
{
    // A null record returns false before anything reaches a printer.
    EXPECT_FALSE(reports::PrintOtherInout(nullptr));
    EXPECT_TRUE(print.dispatch.calls.empty());

    // A negative amount, the flag off and a counterpart branch together put the expense wording,
    // the negative capitals and the branch name into one golden file.
    income.OtherInoutMoney = -37.2;
    income.OtherInoutFlag = false;
    income.InnerBranchNum = 15;
    ASSERT_TRUE(reports::PrintOtherInout(&income));
    ASSERT_EQ(print.dispatch.calls.size(), 1u);
    EXPECT_EQ(print.dispatch.calls[0].printerName, doctest::kReceiptPrinter);
    EXPECT_FALSE(print.dispatch.calls[0].pictures);
    doctest::ExpectGolden(print.dispatch.calls[0].lines, "OtherInout.txt");

    // the switch is remembered for the process: a new process asks again
    reports::ResetReportPrintSwitches();
    print.service->notPrint[reports::kind::OtherInOut] = true;
    EXPECT_FALSE(reports::PrintOtherInout(&income));
    EXPECT_EQ(print.dispatch.calls.size(), 1u);
}

// --- stock-check order -----------------------------------------------------------------------

TEST_F(DocumentReportTest, TheStockCheckDatePrintsItsTimeOnlyWhenItHasOne)
{
    reports::CheckOrderReportForm form(check);
    // The seeded date is midnight, so the time is left off; setting 09:41:07 on the same record
    // brings it back through the same form.
    EXPECT_EQ(One(form.Header(), "日期"), "2024-06-02");
    check.CheckOrderDate = core::EncodeDateTime(2024, 6, 2, 9, 41, 7, 0);
    EXPECT_EQ(One(form.Header(), "checkorderdate"), "2024-06-02 09:41:07");
    EXPECT_EQ(One(form.Header(), "盘点仓库"), "主仓库");
    EXPECT_EQ(One(form.Header(), "标题"), "库存盘点单");
    // The check order itself sets no such name, so this value comes from outside the record.
    EXPECT_EQ(One(form.Header(), "Printer"), "李会计");
    // A storehouse that cannot be found gives a blank name, unlike an unknown branch, which gets a
    // text of its own.
    check.StorehouseNum = 9;
    EXPECT_EQ(One(form.Header(), "盘点仓库"), "");
}

TEST_F(DocumentReportTest, AStockCheckLineNamesItsVariantAndItsBarcode)
{
    reports::CheckOrderReportForm form(check);
    reports::IReportDataSet &lines = form.Lines();
    EXPECT_EQ(lines.Name(), "frxsrdtstCheckOrderDetail");
    // Variant 2 adds its attributes in brackets to the item name; variant 0 leaves the name bare.
    EXPECT_EQ(Column(lines, "商品名称"), (std::vector<std::string>{"衬衫(白|L)", "衬衫"}));
    // The second line has no variant, so it shows the item's own barcode and code. Its attribute
    // fields have nothing to fall back on and show as (empty).
    EXPECT_EQ(Column(lines, "ItemMatrixBarCode"), (std::vector<std::string>{"6900000000326", "6900000000302"}));
    EXPECT_EQ(Column(lines, "ItemMatrixCode"), (std::vector<std::string>{"SHIRT-2", "SHIRT"}));
    EXPECT_EQ(Column(lines, "ItemMatrix02"), (std::vector<std::string>{"L", "(empty)"}));
    EXPECT_EQ(Column(lines, "QTY"), (std::vector<std::string>{"3", "5"}));
    // The variant fields read above are missing from this list although they answer by name, so
    // the declared fields are not the full set a template can use.
    const std::vector<std::string> listed = {"商品代码", "商品名称", "计量单位", "规格", "数量", "批号",
                                             "生产日期", "辅助单位", "常用单位", "常用数量", "常用单位换算率",
                                             "常用单价"};
    EXPECT_EQ(lines.DeclaredFields(), listed);
}

TEST_F(DocumentReportTest, TheLineCursorWalksFirstNextPriorAndEndsPastTheLastLine)
{
    reports::CheckOrderReportForm form(check);
    reports::IReportDataSet &lines = form.Lines();
    lines.First();
    EXPECT_EQ(Shown(lines.Value("数量")), "3");
    lines.Next();
    EXPECT_EQ(Shown(lines.Value("数量")), "5");
    lines.Prior();
    EXPECT_EQ(Shown(lines.Value("数量")), "3");
    // The cursor is back on the first of two lines: one Next reaches the second line, and the
    // other moves past it to the end.
    lines.Next();
    lines.Next();
    EXPECT_TRUE(lines.Eof());
    // Reading past the last line gives an empty value, not the last line's quantity, so a template
    // cannot repeat stale data there.
    EXPECT_EQ(Shown(lines.Value("数量")), "(empty)");

    model::TCheckOrder empty;
    reports::CheckOrderReportForm none(empty);
    none.Lines().First();
    EXPECT_TRUE(none.Lines().Eof()) << "an empty list is at its end at once";
}

TEST_F(DocumentReportTest, TheStockCheckPrintsAtOnceOnTheReceiptPrinterWhateverAutoSays)
{
    ASSERT_TRUE(reports::PrintCheckOrder(&check));
    ASSERT_EQ(print.dispatch.calls.size(), 1u);
    EXPECT_EQ(print.dispatch.calls[0].printerName, doctest::kReceiptPrinter);
    doctest::ExpectGolden(print.dispatch.calls[0].lines, "CheckOrder.txt");

    // a system printer with Auto off: still printed at once, never previewed
    auto settings = std::make_shared<config::TRetailPosConfig>(*state.PosSettings);
    settings->Printer.WinName = "办公室打印机";
    settings->Printer.Auto = false;
    state.PosSettings = settings;
    ASSERT_TRUE(reports::PrintCheckOrder(&check));
    // The list holds one entry because the first print went to the receipt printer through the
    // dispatch, not through a system printer.
    EXPECT_EQ(print.systemPrints, std::vector<std::string>{"办公室打印机"});
    EXPECT_EQ(print.previews, 0);
    EXPECT_FALSE(reports::PrintCheckOrder(nullptr));
}

// --- stock adjustment order ------------------------------------------------------------------

TEST_F(DocumentReportTest, AdjustmentPricesAreZeroWithoutTheCostPriceRight)
{
    reports::AdjustmentOrderReportForm form(adjustment);
    reports::IReportDataSet &lines = form.Lines();
    EXPECT_EQ(Column(lines, "DetailPrice"), (std::vector<std::string>{"45.5", "40"}));
    EXPECT_EQ(Column(lines, "金额"), (std::vector<std::string>{"91", "40"}));
    // The right is taken away while the form is already open. The same data set then gives zeros,
    // so the right is checked on each read and not once when the form is built.
    LogIn(false);
    for (const char *field : {"DetailPrice", "DetailSubTotal", "AdjustmentOrderDetailUsePrice", "常用单价"})
        EXPECT_EQ(Column(lines, field), (std::vector<std::string>{"0", "0"})) << field;
    // Hiding is limited to money fields: the quantities 2 and 1 are still shown to a user without
    // the right.
    EXPECT_EQ(Column(lines, "DetailQty"), (std::vector<std::string>{"2", "1"})) << "quantities stay";
}

TEST_F(DocumentReportTest, AdjustmentLinesCountFromOneAndNameTheirVariant)
{
    reports::AdjustmentOrderReportForm form(adjustment);
    reports::IReportDataSet &lines = form.Lines();
    // The line number comes from the position in the list, starting at one, since the seeded lines
    // carry no number.
    EXPECT_EQ(Column(lines, "DetailNo"), (std::vector<std::string>{"#1", "#2"}));
    EXPECT_EQ(Column(lines, "商品名称"), (std::vector<std::string>{"衬衫(红|M)", "衬衫"}));
    EXPECT_EQ(Column(lines, "ItemMatrix01"), (std::vector<std::string>{"红", "(empty)"}));
    EXPECT_EQ(Column(lines, "ItemMatrixBarCode"), (std::vector<std::string>{"6900000000319", "6900000000302"}));
    const std::vector<std::string> declared = lines.DeclaredFields();
    EXPECT_EQ(declared.front(), "商品名称");
    EXPECT_EQ(declared.back(), "ItemMatrix06");
    // The price field can be read but is not declared, so code that lists the declared fields will
    // not come across it.
    EXPECT_EQ(std::count(declared.begin(), declared.end(), "DetailPrice"), 0);

    EXPECT_EQ(One(form.Header(), "调整仓库"), "主仓库");
    EXPECT_EQ(One(form.Header(), "调整时间"), "2024-06-02 18:30:00");
    adjustment.StorehouseNum = 9;
    EXPECT_EQ(One(form.Header(), "AdjustmentOrderStorehouse"), "");
}

TEST_F(DocumentReportTest, TheAdjustmentBuiltInTemplatePrintsItsLines)
{
    reports::AdjustmentOrderReportForm form(adjustment);
    // Fill comes before the export so that the report has its values when the built-in template is
    // rendered.
    form.Fill();
    doctest::ExpectGolden(form.GetReport().ExportTextLines(print.folder / "pos.txt"), "AdjustmentOrder.txt");
}

// --- paid-membership receipts ----------------------------------------------------------------

TEST_F(DocumentReportTest, TheMembershipReceiptAnswersItsChineseNamesExactly)
{
    reports::VipCardRenewReportForm form(renewal);
    reports::IReportDataSet &set = form.DataSet();
    EXPECT_EQ(set.Name(), "frxUserDataSet1");
    // The amount is printed with a thousands separator and two decimals, 1288 as 1,288.00, while
    // the other income and expense form gives a plain 120. The two expiry dates appear without a
    // time, the operation date with one.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"流水号", "VIP-0001"},       {"表面卡号", "8800123456"},       {"会员手机号码", "13998765432"},
        {"会员姓名", "欧阳修"},       {"操作员", "赵六"},               {"操作日期", "2024-06-02 10:05:00"},
        {"付款金额", "1,288.00"},     {"有效期至", "2025-06-01"},       {"原有效期", "2024-06-01"},
        {"会员等级", "黄金会员"},     {"支付方式", "微信"},             {"操作类型", "续卡"},
        {"操作分店", "4|南门店"},     {"分店地址", "南街1号"},          {"分店电话", "0571-8888"},
        {"VipCardUserPrintNum", "(empty)"},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(One(set, name), value) << name;
    EXPECT_EQ(set.DeclaredFields().size(), 15u);

    // Branch 99 is unknown, and the receipt then shows the head office's name instead of a number
    // or a blank.
    renewal.BranchNum = 99;
    EXPECT_EQ(One(set, "操作分店"), "测试商贸总部");
}

TEST_F(DocumentReportTest, TheMembershipMasksFollowTheSaleParameters)
{
    struct Case
    {
        std::string cardNo;
        bool hide;
        std::string card;
        std::string phone;
        std::string name;
    };
    // Characters four to six of the card number become stars: 8800123456 turns into 880***3456,
    // and the nine-character number keeps its last three. The four-character number is left as it
    // is. The phone loses its middle four digits, and the name keeps its first character with one
    // star for each of the others.
    const Case cases[] = {
        {"8800123456", false, "8800123456", "13998765432", "欧阳修"},
        {"8800123456", true, "880***3456", "139****5432", "欧**"},
        {"8800", true, "8800", "139****5432", "欧**"},
        {"880012345", true, "880***345", "139****5432", "欧**"},
    };
    for (const Case &c : cases) {
        HideOnPrintouts(c.hide, c.hide, c.hide);
        renewal.VipCardUserPrintNum = c.cardNo;
        // The form is created after the masks and the card number are set, so each case starts
        // with its own parameters.
        reports::VipCardRenewReportForm form(renewal);
        EXPECT_EQ(One(form.DataSet(), "表面卡号"), c.card) << c.cardNo;
        EXPECT_EQ(One(form.DataSet(), "会员手机号码"), c.phone) << c.cardNo;
        EXPECT_EQ(One(form.DataSet(), "会员姓名"), c.name) << c.cardNo;
    }
}

TEST_F(DocumentReportTest, RenewalAndRefundPrintOnTheCardPrinterAskingTheirSwitchEveryTime)
{
    EXPECT_FALSE(reports::PrintVipCardRenew(nullptr));
    ASSERT_TRUE(reports::PrintVipCardRenew(&renewal));
    ASSERT_EQ(print.dispatch.calls.size(), 1u);
    // Membership receipts go to the card printer with pictures allowed, while the other income and
    // expense receipt uses the receipt printer without them.
    EXPECT_EQ(print.dispatch.calls[0].printerName, doctest::kCardPrinter);
    EXPECT_TRUE(print.dispatch.calls[0].pictures);
    doctest::ExpectGolden(print.dispatch.calls[0].lines, "VipCardRenew.txt");

    renewal.VipCardUserType = "退款";
    ASSERT_TRUE(reports::PrintVipCardRefund(&renewal));
    ASSERT_EQ(print.dispatch.calls.size(), 2u);
    EXPECT_EQ(Printed(print.dispatch.calls[1]).front(), "         优享会员退款单");

    // No reset is needed here, unlike for the other income and expense receipt, because this
    // switch is asked again on each print. The refund has a switch of its own and still prints.
    print.service->notPrint[reports::kind::VipCardRenew] = true;
    EXPECT_FALSE(reports::PrintVipCardRenew(&renewal));
    EXPECT_TRUE(reports::PrintVipCardRefund(&renewal));
    // The two counted checks come from the two calls with a record; the null call returned before
    // asking.
    EXPECT_EQ(print.service->checks[reports::kind::VipCardRenew], 2);
}

TEST_F(DocumentReportTest, TheIssueAndRefundBuiltInTemplatesPrintTheLog)
{
    renewal.VipCardUserType = "发卡";
    reports::VipCardIssueReportForm issue(renewal);
    doctest::ExpectGolden(issue.GetReport().ExportTextLines(print.folder / "pos.txt"), "VipCardIssue.txt");
    renewal.VipCardUserType = "退款";
    // The unknown branch brings the head office fallback into the refund's golden text, while the
    // issue receipt above was rendered with branch 4.
    renewal.BranchNum = 99;
    reports::VipCardRefundReportForm refund(renewal);
    doctest::ExpectGolden(refund.GetReport().ExportTextLines(print.folder / "pos.txt"), "VipCardRefund.txt");
}

TEST_F(DocumentReportTest, AStoredRenewalTemplatePrintsOnlyWhenItIsTheDefault)
{
    // The only stored format is not marked as the default, so the entry warns and prints nothing;
    // it does not fall back to the built-in template.
    PutRecords(reports::kind::VipCardRenew, {reporttest::RecordSpec("续卡格式", false)});
    print.prompt.Expect(PromptKind::SystemBox, "请设置默认报表格式！").WithCaption("警告");
    EXPECT_FALSE(reports::PrintVipCardRenew(&renewal));
    EXPECT_TRUE(print.dispatch.calls.empty());

    // With two formats, one of them the default, the chooser decides. Answer 0 picks the first,
    // which is not the default, and its one-line template prints just the log number.
    PutRecords(reports::kind::VipCardRenew,
               {reporttest::RecordSpec("甲", false, reporttest::OneLineTemplate("[frxUserDataSet1.\"流水号\"]")),
                reporttest::RecordSpec("乙", true)});
    print.chooser.answer = 0;
    ASSERT_TRUE(reports::PrintVipCardRenew(&renewal));
    EXPECT_EQ(Printed(print.dispatch.calls.at(0)), std::vector<std::string>{"VIP-0001"});
    // Clearing the answer stands for closing the chooser without a choice, and the entry then
    // returns false.
    print.chooser.answer.reset();
    EXPECT_FALSE(reports::PrintVipCardRenew(&renewal)) << "a cancelled choice prints nothing";
}

// --- variants on the other printouts ----------------------------------------------------------

TEST_F(DocumentReportTest, TheShiftPrintoutsOwnLookupsFindALinesVariantInItsItem)
{
    // The lookup takes the item number and then the variant number. Variant 2 of item 30 is the
    // same white L used on the stock-check line, so both kinds of printout name it alike.
    const auto white = reports::TillShiftPrintLookups().FindItemMatrix(30, 2);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(params::FormatItemMatrixName(white.get()), "白|L");
    // An item that exists but lacks the variant gives null, so callers have to check before
    // formatting a name.
    EXPECT_EQ(reports::TillShiftPrintLookups().FindItemMatrix(30, 7), nullptr);
}

// --- design entries --------------------------------------------------------------------------

TEST_F(DocumentReportTest, EveryDesignEntryRefusesAndLeavesTheRecordAlone)
{
    model::TReport record;
    record.ReportName = "格式";
    record.ReportFile = reporttest::OneLineTemplate("原样");
    using Entry = int (*)(const model::TReport *);
    // The entries share one signature, so a table of function pointers covers them all; a new
    // design entry has to be added here to be tested.
    const Entry entries[] = {reports::DesignOtherInoutReport,   reports::DesignCheckOrderReport,
                             reports::DesignAdjustmentOrderReport, reports::DesignVipCardIssueReport,
                             reports::DesignVipCardRenewReport, reports::DesignVipCardRefundReport};
    for (Entry entry : entries) {
        // The message is queued before each call, since every entry shows it once and returns 0.
        print.prompt.ExpectMessage("报表设计器不可用");
        EXPECT_EQ(entry(&record), 0);
    }
    // The template text is compared at the end, after all the entries have had the same record, so
    // a change made by any of them would show.
    EXPECT_EQ(record.ReportFile, reporttest::OneLineTemplate("原样"));
    // One message is queued for the two null calls: the other income and expense entry reports the
    // refusal even without a record, while the membership entry returns 0 without a message.
    print.prompt.ExpectMessage("报表设计器不可用");
    EXPECT_EQ(reports::DesignOtherInoutReport(nullptr), 0);
    EXPECT_EQ(reports::DesignVipCardRefundReport(nullptr), 0) << "the membership entries need a record";
}

} // namespace
