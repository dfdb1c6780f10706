// The card payment receipt: the consumption's fields as its templates read them (the card
// number masked by the sale parameters), and the print entry's switch, template and card
// printer; the built-in template has no copies and prints nothing.
#include "ReportTestSupport.h"
#include "TillFixture.h"
#include "UiTestApp.h"
#include "config/ICCardConfig.h"
#include "core/FormatFloat.h"
#include "core/Gbk.h"
#include "reports/cards/CardReceipts.h"
#include "reports/templates/ReportPrinting.h"
#include "support/DeviceSettings.h"

#include <gtest/gtest.h>

namespace {

using reports::ReportValue;

const char kCardPrinter[] = "卡打印机";

std::string Shown(const ReportValue &value)
{
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    if (const auto *number = std::get_if<double>(&value))
        return core::FormatFloat("0.00", *number);
    if (std::holds_alternative<core::TDateTime>(value))
        return core::FormatDateTime("yyyy-mm-dd hh:nn", std::get<core::TDateTime>(value));
    return "(empty)";
}

class CardReceiptTest : public params::testing::TillTest
{
protected:
    CardReceiptTest()
    {
        uitest::EnsureApp();
        reports::ResetReportPrintSwitches();
        auto card = std::make_shared<config::TICCardConfig>(testsupport::TempDeviceSettings());
        card->Printer.WinName = kCardPrinter;
        config::SetICCardConfig(card);
        print.dispatch.brands = {kCardPrinter};

        consume.ConsumeFid = "C-0001";
        consume.ConsumePrintedNum = "6200000101";
        consume.ConsumeBalance = 100;
        consume.ConsumePresentBalance = 20;
        consume.ConsumeTotalMoney = 31;
        consume.ConsumeRound = -1;
        consume.ConsumeMoney = 30;
        consume.ConsumePresentMoney = 5;
        consume.ConsumeInvoice = 2;
        consume.ConsumePoint = 3;
        consume.ConsumeCustNum = 101;
        consume.ConsumeCardType = 1;
        consume.ConsumeOperator = "张三";
        consume.ConsumeDate = core::EncodeDateTime(2024, 3, 1, 9, 30, 0, 0);
    }
    ~CardReceiptTest() override
    {
        config::ResetICCardConfigInstance();
        reports::ResetReportPrintSwitches();
    }

    std::string Field(reports::TFrmRptConsume &form, const std::string &name)
    {
        reports::IReportDataSet &set = form.DataSet();
        set.First();
        return Shown(set.Value(name));
    }

    reporttest::PrintingFixture print;
    model::TCardConsume consume;
};

TEST_F(CardReceiptTest, TheConsumptionAnswersItsFieldsAndListsThemInOrder)
{
    std::vector<std::pair<int, int>> asked;
    reports::TFrmRptConsume form(consume, [&asked](int num, int type) {
        asked.emplace_back(num, type);
        return 88.0;
    });
    EXPECT_EQ(form.DataSet().Name(), "frxUserDataSet1");
    const std::vector<std::string> listed = {"流水号", "表面卡号", "消费前余额(次,分钟)", "总消费金额", "消费折扣",
                                             "四舍五入金额", "消费金额(次,分钟)", "消费发票", "消费日期", "操作员",
                                             "消费后余额", "消费后本金余额", "消费后赠金余额"};
    EXPECT_EQ(form.DataSet().DeclaredFields(), listed);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"流水号", "C-0001"},        {"表面卡号", "6200000101"},       {"消费前余额(次,分钟)", "100.00"},
        {"总消费金额", "31.00"},     {"消费折扣", "(empty)"},          {"四舍五入金额", "-1.00"},
        {"消费金额(次,分钟)", "30.00"}, {"消费发票", "2.00"},            {"消费日期", "2024-03-01 09:30"},
        {"操作员", "张三"},          {"消费后余额", "70.00"},          {"消费后本金余额", "55.00"},
        {"消费后赠金余额", "15.00"}, {"消费积分", "3.00"},             {"卡内积分", "88.00"},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(Field(form, name), value) << name;
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{101, 1}}));
    EXPECT_EQ(Field(form, "不存在的字段"), "(empty)");
}

TEST_F(CardReceiptTest, TheCardNumberIsMaskedOnPrintoutsOnlyWhenTheSaleParametersSaySo)
{
    struct Case
    {
        const char *name;
        const char *number;
        bool hide;
        bool onMainScreen;
        bool onlyPrint;
        const char *printed;
    };
    const std::vector<Case> cases = {
        {"ten characters", "6200000101", true, false, false, "620***0101"},
        {"eleven characters", "62000001012", true, false, false, "6200***1012"},
        {"four characters", "0101", true, false, false, "0101"},
        {"not hidden", "6200000101", false, false, false, "6200000101"},
        {"tips on the main screen only", "6200000101", true, true, false, "6200000101"},
        {"tips printed only", "6200000101", true, true, true, "620***0101"},
    };
    for (const Case &c : cases) {
        Sale().HideCenterThreeCardNum = c.hide;
        Sale().ApplyOnMainScreen = c.onMainScreen;
        Sale().OnlyUsePrintTips = c.onlyPrint;
        consume.ConsumePrintedNum = c.number;
        reports::TFrmRptConsume form(consume, [](int, int) { return 0.0; });
        EXPECT_EQ(Field(form, "表面卡号"), c.printed) << c.name;
        EXPECT_EQ(reports::ReceiptCardNo(c.number), c.printed) << c.name;
    }
}

TEST_F(CardReceiptTest, OnlyATemplateWithCopiesPrintsOnTheCardPrinter)
{
    // the built-in template alone: nothing printed, nothing shown
    EXPECT_FALSE(reports::PrintCardConsumeReceipt(&consume));
    EXPECT_TRUE(print.dispatch.calls.empty());
    EXPECT_EQ(print.previews, 0);
    EXPECT_TRUE(print.prompt.AllAnswered());

    // a default record whose template prints the card number
    print.host.RemoveCache("电子钱包消费报表");
    print.service->records["电子钱包消费报表"] = {reporttest::RecordSpec(
        "消费", true,
        "<TillReport version=\"1\"><Page width=\"58\" columns=\"32\"/><ReportTitle><Row><Text width=\"*\">"
        "[frxUserDataSet1.&quot;表面卡号&quot;] [frxUserDataSet1.&quot;消费后余额&quot;]</Text></Row>"
        "</ReportTitle></TillReport>",
        "按图片方式打印")};
    EXPECT_TRUE(reports::PrintCardConsumeReceipt(&consume));
    ASSERT_EQ(print.dispatch.calls.size(), 1u);
    const reporttest::RecordingDispatch::Call &call = print.dispatch.calls.back();
    EXPECT_EQ(call.printerName, kCardPrinter);
    EXPECT_EQ(call.printMode, "按图片方式打印");
    EXPECT_TRUE(call.pictures);
    ASSERT_FALSE(call.lines.empty());
    EXPECT_NE(core::GbkToUtf8(call.lines.front()).find("6200000101"), std::string::npos);

    // no consumption, or the switch off: nothing
    print.dispatch.calls.clear();
    EXPECT_FALSE(reports::PrintCardConsumeReceipt(nullptr));
    reports::ResetReportPrintSwitches();
    print.service->notPrint["电子钱包消费报表"] = true;
    EXPECT_FALSE(reports::PrintCardConsumeReceipt(&consume));
    EXPECT_TRUE(print.dispatch.calls.empty());
}

} // namespace
