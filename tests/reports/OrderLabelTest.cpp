// The order-line labels: which lines of a paid order get labels and how they are tagged, the
// template choice for every label, the brand and system printer paths, the label data set and
// the built-in label as the layer lays it out.
#include "ReceiptTestSupport.h"
#include "UiTestApp.h"
#include "calc/CalcSession.h"
#include "core/Gbk.h"
#include "core/TDateTime.h"
#include "model/StateOps.h"
#include "params/cache/ParamCacheKeys.h"
#include "reports/receipt/OrderLabels.h"
#include "reports/templates/ReportKinds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace receipttest;
using testsupport::PromptKind;

//! A label record whose text lines show its tag, its number and its barcode text.
const char *kTagLine = "[frxsrdtstOrderDetail.\"杯贴流水号\"]|[frxsrdtstOrderDetail.\"流水号\"]";

// Fixture of the label tests. It adds to the receipt fixture an item that takes labels, one that
// does not, and the caches the label data reads. Brand printer output is read back from
// `dispatch.calls`, system printer output from `systemPrints`.
class OrderLabelTest : public ::testing::Test, public ReceiptFixture
{
protected:
    // The starting state is a plain system printer with labels after payment switched on. Only
    // item 1 carries the label flag, so item 2 serves as the line that must stay unlabelled.
    OrderLabelTest()
    {
        uitest::EnsureApp();
        // The print switches are global and outlive a fixture, so they are reset here and again in
        // the destructor. Otherwise a test that turns the label kind off could silence the labels
        // of the next one.
        reports::ResetReportPrintSwitches();
        // The session asks the fixture's fixed clock on each call, so dates on labels and the
        // check of running promotions do not depend on the day the tests run.
        session.Clock = [this] { return clock.Now(); };
        receiptPrinter.LabelWinName = "Label-1";
        lookups.param->PaymentPrintLabel = true;
        model::TPosItem &cup = lookups.AddItem(1, "奶茶", "6901234567892");
        cup.ItemPrintLabelFlag = true;
        lookups.AddItem(2, "矿泉水", "6900000000017");
        // The promotion list is cached but empty, so the special price of an item starts as 0
        // until a test replaces this entry.
        host.AddCache(params::cachekey::PromotionSpecialPrices,
                      std::make_unique<model::TPolicyPromotionArray>(),
                      -1,
                      -1);
        auto card = std::make_unique<model::TCardParameterArray>();
        card->Add();
        host.AddCache(params::cachekey::CardParameter, std::move(card), -1, -1);
        host.AddCache(
            params::cachekey::CardTypes, std::make_unique<model::TCardTypeArray>(), -1, -1);
        // The special-price look-up reads the sale parameters of the session.
        auto sale = std::make_unique<model::TPosSaleParamArray>();
        sale->Add();
        host.AddCache(params::cachekey::PosSaleParam, std::move(sale), -1, -1);
    }
    ~OrderLabelTest() override { reports::ResetReportPrintSwitches(); }

    //! Labels print on a brand label printer, one default record showing the tag line.
    void OnBrandPrinterWithTagRecord()
    {
        // The same name must stand in the printer setting and in the brand list, as that match
        // sends a label to `dispatch` with its text lines instead of to the system printer.
        receiptPrinter.LabelWinName = "WINTEC_SCALC";
        dispatch.brands = {"WINTEC_SCALC"};
        service->records[reports::kind::OrderLabel] = {
            {"杯贴", true, reporttest::OneLineTemplate(kTagLine)}};
    }
    //! The printed tag lines, in order.
    std::vector<std::string> Tags() const
    {
        // The lines arrive as GBK bytes and are turned into UTF-8, so that they compare with the
        // literals of this source.
        std::vector<std::string> tags;
        for (const auto &call : dispatch.calls)
            for (const std::string &line : call.lines)
                tags.push_back(core::GbkToUtf8(line));
        return tags;
    }
    // Adds a line and returns the stored one, not a copy, so a test can go on changing the order
    // through the reference. The lot number is preset to "L-7" to show later whether printing
    // replaced it.
    static model::TPosOrderDetail &Line(model::TPosOrder &order, const LineSpec &spec)
    {
        AddLine(order, spec);
        model::TPosOrderDetail &line =
            *order.GetPosOrderDetailArray()->GetItems(order.GetPosOrderDetailArray()->Count() - 1);
        line.OrderDetailLotNumber = "L-7";
        return line;
    }
    // Replaces the records of the kind and leaves the printer alone. With two records the chooser
    // is asked, although the first one is marked as default.
    void TwoRecords()
    {
        service->records[reports::kind::OrderLabel] = {
            {"杯贴A", true, reporttest::OneLineTemplate(kTagLine)},
            {"杯贴B", false, reporttest::OneLineTemplate(kTagLine)}};
    }

    core::FixedClock clock{"2024-03-01 09:30:15"};
    // The scope object below takes this session, so it has to be declared after it: members are
    // built in order of declaration and destroyed in reverse.
    calc::TCalcSession calcSession;
    calc::TScopedCalcSession scopedCalc{calcSession};
};

// A tag is the order's label total, a dash and the running number over all its lines. Amounts 2
// and 1 make a total of 3, so the first line gets 3-1 and 3-2 and the second 3-3.
TEST_F(OrderLabelTest, CountedLinesGetOneLabelPerWholeUnitTaggedInLineOrder)
{
    OnBrandPrinterWithTagRecord();
    struct Case
    {
        const char *name;
        std::vector<LineSpec> lines;
        std::vector<std::string> tags;
    };
    // Fractions are cut, not rounded: 1.8 gives one label and 0.5 none. A negative amount gives
    // none either. The cancelled line of amount 2 still counts, so the line of amount 1 beside it
    // ends at 3-3.
    const Case cases[] = {
        {"amounts 2 and 1",
         {{1, "奶茶", 2, 12}, {1, "奶茶", 1, 12}},
         {"3-1|00070001", "3-2|00070001", "3-3|00070001"}},
        {"amount 1.8", {{1, "奶茶", 1.8, 12}}, {"1-1|00070001"}},
        {"amount 0.5", {{1, "奶茶", 0.5, 12}}, {}},
        {"a cancelled line beside one of amount 1",
         {{1, "奶茶", 2, 12, 0, 8}, {1, "奶茶", 1, 12}},
         {"3-1|00070001", "3-2|00070001", "3-3|00070001"}},
        {"a return line", {{1, "奶茶", -2, 12, 0, 4}}, {}},
        {"an item without the label flag", {{2, "矿泉水", 3, 2}}, {}},
        {"a coupon line", {{0, "代金券", 1, -5, 0, 1, "消费券"}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the calls of the case before must go, or its tags would
        // be counted again.
        dispatch.calls.clear();
        auto order = MakeOrder();
        for (const LineSpec &spec : c.lines)
            Line(*order, spec);
        reports::PrintOrderLabels(*order);
        EXPECT_EQ(Tags(), c.tags);
        // Labels of an order differ in their tags, so each is a print call of its own with one
        // copy, even where a line has several units.
        for (const auto &call : dispatch.calls)
            EXPECT_EQ(call.copies, 1);
        // A labelled line keeps the tag of its last label and the order's external number;
        // the others are untouched.
        for (int i = 0; i < order->PeekPosOrderDetailArray()->Count(); ++i) {
            const model::TPosOrderDetail &line = *order->PeekPosOrderDetailArray()->GetItems(i);
            // Repeats the counting rule for these cases: the flagged item with at least one whole
            // unit. The state of the line plays no part, so the cancelled line is expected to be
            // tagged as well.
            const bool labelled = line.ItemNum == 1 && line.OrderDetailAmount >= 1;
            EXPECT_EQ(line.OrderDetailLotNumber, labelled ? order->OrderExternalNo : "L-7") << i;
            EXPECT_EQ(line.OrderDetailLabelTag.empty(), !labelled) << i;
        }
        if (!c.tags.empty()) {
            // The last line of every case with labels is itself labelled, so it must hold the last
            // tag printed. The part before the bar is compared: "3-3|00070001" gives "3-3".
            EXPECT_EQ(order->PeekPosOrderDetailArray()->GetItems(order->PeekPosOrderDetailArray()->Count() - 1)
                          ->OrderDetailLabelTag,
                      c.tags.back().substr(0, c.tags.back().find('|')));
        }
    }
    EXPECT_TRUE(systemPrints.empty());

    // With the external number setting every label numbers itself by the order's external number.
    lookups.param->POSPrintExtraOrderNo = true;
    dispatch.calls.clear();
    auto order = MakeOrder();
    order->OrderExternalNo = "X240301AB";
    Line(*order, {1, "奶茶", 2, 12});
    reports::PrintOrderLabels(*order);
    EXPECT_EQ(Tags(), (std::vector<std::string>{"2-1|X240301AB", "2-2|X240301AB"}));
    EXPECT_EQ(order->PeekPosOrderDetailArray()->GetItems(0)->OrderDetailLotNumber, "X240301AB");
    EXPECT_EQ(order->PeekPosOrderDetailArray()->GetItems(0)->OrderDetailLabelTag, "2-2");
}

// Each reason for not printing is tried alone, with the other settings put back first. Counting
// loads and checks shows that the setting, the printer name and a null line are tested before any
// template is asked for.
TEST_F(OrderLabelTest, NoLabelPrinterOrNoLabelsAfterPaymentReadNoTemplate)
{
    OnBrandPrinterWithTagRecord();
    auto order = MakeOrder();
    Line(*order, {1, "奶茶", 2, 12});
    lookups.param->PaymentPrintLabel = false;
    reports::PrintOrderLabels(*order);
    lookups.param->PaymentPrintLabel = true;
    receiptPrinter.LabelWinName.clear();
    reports::PrintOrderLabels(*order);
    reports::PrintLineLabel(order->PeekPosOrderDetailArray()->GetItems(0), 1);
    reports::PrintLineLabel(nullptr, 1);
    EXPECT_TRUE(dispatch.calls.empty());
    EXPECT_TRUE(systemPrints.empty());
    EXPECT_EQ(service->loads[reports::kind::OrderLabel], 0);
    EXPECT_EQ(service->checks[reports::kind::OrderLabel], 0);

    // The branch's switch turns the kind off.
    receiptPrinter.LabelWinName = "WINTEC_SCALC";
    // The printer name has to be restored before this, since an empty name would stop the labels
    // by itself and hide the effect of the switch. Only the loads are checked here, not the switch
    // queries.
    service->notPrint[reports::kind::OrderLabel] = true;
    reports::PrintOrderLabels(*order);
    reports::PrintLineLabel(order->PeekPosOrderDetailArray()->GetItems(0), 1);
    EXPECT_TRUE(dispatch.calls.empty());
    EXPECT_EQ(service->loads[reports::kind::OrderLabel], 0);
}

// The counters add up through the whole test: three dialogs and calls for the order, three more
// for the single labels, then three dialogs without a call, and last three calls without a dialog.
TEST_F(OrderLabelTest, TheTemplateIsChosenForEveryLabel)
{
    OnBrandPrinterWithTagRecord();
    // Called after the printer set-up because both write the same record list; the other order
    // would leave the single default record and no dialog would appear.
    TwoRecords();
    auto order = MakeOrder();
    Line(*order, {1, "奶茶", 3, 12});

    // Two records: a choice for each of the order's three labels...
    chooser.answer = 1;
    reports::PrintOrderLabels(*order);
    EXPECT_EQ(chooser.shown, 3);
    EXPECT_EQ(dispatch.calls.size(), 3u);
    // ...and one for every single label.
    for (int i = 0; i < 3; ++i)
        reports::PrintLineLabel(order->PeekPosOrderDetailArray()->GetItems(0), 1);
    EXPECT_EQ(chooser.shown, 6);
    EXPECT_EQ(dispatch.calls.size(), 6u);

    // A cancelled choice prints none of the labels it was asked for.
    chooser.answer.reset();
    reports::PrintOrderLabels(*order);
    EXPECT_EQ(chooser.shown, 9);
    EXPECT_EQ(dispatch.calls.size(), 6u);

    // An override file prints without a dialog beside the two records.
    WriteFile("report/PosOrderDetail.fr3",
              reporttest::OneLineTemplate("覆盖[frxsrdtstOrderDetail.\"杯贴流水号\"]"));
    reports::PrintOrderLabels(*order);
    EXPECT_EQ(chooser.shown, 9);
    ASSERT_EQ(dispatch.calls.size(), 9u);
    EXPECT_EQ(core::GbkToUtf8(dispatch.calls.back().lines.at(0)), "覆盖3-3");
}

// One record alone is not enough to print: it must be the default. The warning comes once per
// label, so an amount of 3 needs three scripted answers, and `AllAnswered` fails if fewer boxes
// are shown.
TEST_F(OrderLabelTest, ASingleRecordWithoutADefaultWarnsForEachLabel)
{
    OnBrandPrinterWithTagRecord();
    service->records[reports::kind::OrderLabel] = {
        {"杯贴", false, reporttest::OneLineTemplate(kTagLine)}};
    auto order = MakeOrder();
    Line(*order, {1, "奶茶", 3, 12});
    for (int label = 0; label < 3; ++label)
        prompt.Expect(PromptKind::SystemBox, "请设置默认报表格式！").WithCaption("警告");
    reports::PrintOrderLabels(*order);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(dispatch.calls.empty());
}

// Three copies reach a brand printer as one call with a count of 3, and a plain printer as three
// separate jobs without a preview.
TEST_F(OrderLabelTest, ABrandLabelPrinterTakesTheCopiesAPlainOnePrintsThemOneByOne)
{
    auto order = MakeOrder();
    const model::TPosOrderDetail &line = Line(*order, {1, "奶茶", 1, 12});

    dispatch.brands = {"WINTEC_SCALC"};
    receiptPrinter.LabelWinName = "WINTEC_SCALC";
    reports::PrintLineLabel(&line, 3);
    ASSERT_EQ(dispatch.calls.size(), 1u);
    EXPECT_EQ(dispatch.calls[0].printerName, "WINTEC_SCALC");
    EXPECT_EQ(dispatch.calls[0].copies, 3);
    EXPECT_TRUE(systemPrints.empty());

    receiptPrinter.LabelWinName = "Label-1";
    reports::PrintLineLabel(&line, 3);
    EXPECT_EQ(systemPrints, (std::vector<std::string>{"Label-1", "Label-1", "Label-1"}));
    EXPECT_EQ(previews, 0);
    // Still the one call from the brand printer, so the system path does not go through `dispatch`
    // as well.
    EXPECT_EQ(dispatch.calls.size(), 1u);
}

TEST_F(OrderLabelTest, TheDataSetOfOneLine)
{
    model::TPosItem &item = lookups.AddItem(10, "苹果", "6901234567892");
    item.ItemCode = "A01";
    item.ItemValidPeriod = 7;
    item.ItemPlace = "山东";
    item.ItemSpec = "500g";
    item.ItemBrand = "红富士";
    model::TPosItemGrade *grade = item.GetPosItemGradeList()->Add();
    grade->ItemGradeNum = 2;
    grade->ItemGradeBarcode = "2000012";
    grade->ItemGradeLevel2Price = 11;
    grade->ItemGradeLevel3Price = 12;
    grade->ItemGradeLevel4Price = 13;
    // A weighed item gets a built barcode: the grade's 2000012, the payment 12.34 as 01234, and
    // the EAN-13 check digit 1 (8 + 3 × 7 = 29, up to 30), together 2000012012341.
    lookups.weighedItems.insert(10);
    lookups.param->ChooseBarType = 1;
    lookups.param->PrecisionOfMoney = 2;
    lookups.AddBranch(3, "三店").BranchPhone = "0531-1234567";
    session.Branch = 3;

    auto order = MakeOrder();
    model::TPosOrderDetail &line = Line(*order, {10, "苹果", 0.5, 24.68});
    line.ItemGradeNum = 2;
    line.OrderDetailPaymentMoney = 12.34;
    line.OrderDetailLabelTag = "2-1";
    // Captures by reference, so each call builds a form from the line, branch and caches as they
    // are then. Changes made further down need a new form to be seen.
    const auto form = [&] {
        return std::make_unique<reports::TFrmRptPosOrderDetail>(
            line, lookups, reports::OrderLabelContext{"1001", session.Branch, clock.Now()});
    };
    const auto value = [](reports::TFrmRptPosOrderDetail &f, const char *field) {
        return f.DataSet().Value(field);
    };

    auto f = form();
    EXPECT_EQ(f->DataSet().Name(), "frxsrdtstOrderDetail");
    EXPECT_EQ(f->DataSet().DeclaredFields(),
              (std::vector<std::string>{
                  "流水号",   "项目名称", "重量",       "单价",     "金额",     "项目货号",
                  "称重条码", "项目条码", "标准售价",   "优惠折扣", "实际应收", "商品规格",
                  "计量单位", "商品品牌", "状态编号",   "状态名称", "线上数量", "线上单位",
                  "线上单价", "备注",     "杯贴流水号", "有效天数", "促销特价", "门店名称",
                  "门店电话", "售价2",    "售价3",      "售价4",    "产地"}));
    struct Case
    {
        const char *field;
        reports::ReportValue expected;
    };
    // The comparison covers the type as well as the value: an integer 7 does not equal a 7.0, so
    // the integer fields are written as `std::int64_t` and the prices as doubles.
    const Case cases[] = {
        {"流水号", std::string("00070001")},
        {"项目名称", std::string("苹果")},
        {"项目货号", std::string("A01")},
        {"称重条码", std::string("2000012012341")},
        {"项目条码", std::string("6901234567892")},
        {"商品规格", std::string("500g")},
        {"商品品牌", std::string("红富士")},
        {"状态编号", std::int64_t{1}},
        {"状态名称", std::string("销售")},
        {"杯贴流水号", std::string("2-1")},
        {"有效天数", std::int64_t{7}},
        {"促销特价", 0.0},
        {"门店名称", std::string("3|三店")},
        {"门店电话", std::string("0531-1234567")},
        {"售价2", 11.0},
        {"售价3", 12.0},
        {"售价4", 13.0},
        {"产地", std::string("山东")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(value(*f, c.field), c.expected) << c.field;

    // The package bar stands for both barcodes; branch 99 prints the tenant's name.
    line.OrderDetailPackageBar = "2100000123456";
    session.Branch = 99;
    f = form();
    EXPECT_EQ(value(*f, "称重条码"), reports::ReportValue(std::string("2100000123456")));
    EXPECT_EQ(value(*f, "项目条码"), reports::ReportValue(std::string("2100000123456")));
    EXPECT_EQ(value(*f, "门店名称"), reports::ReportValue(std::string("测试商贸")));

    // A special price for the item and grade running now.
    auto specials = std::make_unique<model::TPolicyPromotionArray>();
    model::TPolicyPromotion *p = specials->Add();
    p->PolicyPromotionNo = "SP1";
    // The fixed clock stands on the first day of this range, and every weekday and the whole day
    // are allowed, so item and grade decide whether the price applies.
    p->PolicyPromotionDateFrom = core::EncodeDate(2024, 3, 1);
    p->PolicyPromotionDateTo = core::EncodeDate(2024, 3, 31);
    p->PolicyPromotionTimeFrom = core::EncodeTime(0, 0, 0, 0);
    p->PolicyPromotionTimeTo = core::EncodeTime(23, 59, 59, 0);
    p->PolicyPromotionMonActived = p->PolicyPromotionTuesActived = p->PolicyPromotionWedActived =
        p->PolicyPromotionThursActived = p->PolicyPromotionFridayActived =
            p->PolicyPromotionSatActived = p->PolicyPromotionSunActived = true;
    model::TPolicyPromotionDetail *d = p->GetPolicyPromotionDetailArray()->Add();
    d->PolicyPromotionNo = "SP1";
    d->PolicyPromotionDetailNum = 1;
    d->ItemNum = 10;
    d->ItemGradeNum = 2;
    d->PolicyPromotionDetailSpecialPrice = 8.8;
    // The constructor already stored an empty list under this key, so it is taken out before the
    // filled one goes in.
    host.RemoveCache(params::cachekey::PromotionSpecialPrices);
    host.AddCache(params::cachekey::PromotionSpecialPrices, std::move(specials), -1, -1);
    f = form();
    EXPECT_EQ(value(*f, "促销特价"), reports::ReportValue(8.8));

    // A line whose item is not found.
    model::TPosOrderDetail &unknown = Line(*order, {77, "散货", 1, 3});
    f = std::make_unique<reports::TFrmRptPosOrderDetail>(
        unknown, lookups, reports::OrderLabelContext{"1001", 7, clock.Now()});
    // For an unknown item these fields may be unset or an empty string, but not a number. A 0 for
    // the valid days or the special price would fail here, unlike the grade prices below, which
    // must be 0.
    for (const char *field : {"项目货号",
                              "项目条码",
                              "称重条码",
                              "商品规格",
                              "计量单位",
                              "商品品牌",
                              "备注",
                              "有效天数",
                              "促销特价",
                              "产地"})
        EXPECT_TRUE(std::holds_alternative<std::monostate>(value(*f, field))
                    || value(*f, field) == reports::ReportValue(std::string()))
            << field;
    for (const char *field : {"售价2", "售价3", "售价4"})
        EXPECT_EQ(value(*f, field), reports::ReportValue(0.0)) << field;
}

// The symbol follows from the barcode text: 13 digits are drawn as EAN-13, the 16 characters as
// Code 128.
TEST_F(OrderLabelTest, TheBuiltInLabelDrawsTheBarcodeKindTheTextTakes)
{
    lookups.AddItem(10, "苹果", "2000012").ItemCode = "A01";
    lookups.weighedItems.insert(10);
    auto order = MakeOrder();
    model::TPosOrderDetail &line = Line(*order, {10, "苹果", 0.5, 24.68});
    line.OrderDetailPaymentMoney = 12.34;
    line.OrderDetailMoney = 12.34;

    struct Case
    {
        const char *name;
        int barType;
        std::string packageBar;
        std::string value;
        bool ean13;
    };
    // The 16 characters are 2000012, the money 01234, the weight 0.500 as 500, and a closing 8.
    // The package bar replaces the built text unchanged, although bar type 3 is set.
    const Case cases[] = {
        {"13 digits", 1, "", "2000012012341", true},
        {"money and weight fields, 16 characters", 3, "", "2000012012345008", false},
        {"a package bar of 13 digits", 3, "2100000123456", "2100000123456", true},
    };
    lookups.param->PrecisionOfMoney = 2;
    lookups.param->PrecisionOfWeight = 3;
    lookups.param->LengthOfWeight = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lookups.param->ChooseBarType = c.barType;
        line.OrderDetailPackageBar = c.packageBar;
        reports::TFrmRptPosOrderDetail form(line, lookups, {"1001", 7, clock.Now()});
        reports::Report &report = form.GetReport();
        // The layout has to be chosen and the data filled in before `Prepare` lays the label out.
        report.UseBuiltIn();
        form.Fill();
        const reports::PreparedReport prepared = report.Prepare();
        EXPECT_DOUBLE_EQ(prepared.page.widthMm, 60);
        EXPECT_DOUBLE_EQ(prepared.page.heightMm, 50);
        // These pointers refer to items inside `prepared`, which therefore has to live as long as
        // they are used.
        std::vector<const reports::OutputItem *> bars;
        std::string texts;
        for (const reports::OutputItem &item : prepared.items) {
            if (item.kind == reports::OutputItem::Kind::Barcode)
                bars.push_back(&item);
            if (item.kind == reports::OutputItem::Kind::Text)
                texts += item.line + "\n";
        }
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars[0]->value, c.value);
        EXPECT_EQ(bars[0]->barcode,
                  c.ean13 ? reports::BarcodeKind::Ean13 : reports::BarcodeKind::Code128);
        for (const char *shown : {"苹果", "A01", "2024-03-01", "12.34", "0.500"})
            EXPECT_NE(texts.find(shown), std::string::npos) << shown << " in\n" << texts;
    }

    // An empty barcode text draws no symbol.
    lookups.items.erase(10);
    line.OrderDetailPackageBar.clear();
    reports::TFrmRptPosOrderDetail form(line, lookups, {"1001", 7, clock.Now()});
    form.GetReport().UseBuiltIn();
    form.Fill();
    for (const reports::OutputItem &item : form.GetReport().Prepare().items)
        EXPECT_NE(item.kind, reports::OutputItem::Kind::Barcode);
}

// Asking for the designer shows a message, returns 0 and leaves both records and the default mark
// as they were. One load for the two list requests shows that the second was served from the
// cache.
TEST_F(OrderLabelTest, TheLabelHasNoDesigner)
{
    TwoRecords();
    const auto before = reports::GetCacheReportList(reports::kind::OrderLabel);
    ASSERT_EQ(before->Count(), 2);
    prompt.ExpectMessage("报表设计器不可用");
    EXPECT_EQ(reports::DesignLabelTemplate(before->GetItems(0)), 0);
    EXPECT_TRUE(prompt.AllAnswered());
    const auto after = reports::GetCacheReportList(reports::kind::OrderLabel);
    EXPECT_EQ(after->Count(), 2);
    EXPECT_EQ(after->GetItems(0)->ReportName, "杯贴A");
    EXPECT_TRUE(after->GetItems(0)->ReportDefault);
    EXPECT_EQ(service->loads[reports::kind::OrderLabel], 1);
}

} // namespace
