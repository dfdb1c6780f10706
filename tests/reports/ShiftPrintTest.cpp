// The shift printouts: the shift table's figures, masks and lists as its templates read them,
// the built-in templates as printed text (golden files), the current-shift summary and the
// business-day statistics, and the print entries' switch, template records, printer and errors.
#include "Fr3TestDocs.h"
#include "GoldenText.h"
#include "ReportTestSupport.h"
#include "ShiftPrintTestSupport.h"
#include "TillFixture.h"
#include "UiTestApp.h"
#include "core/FormatFloat.h"
#include "platform/SettingsFile.h"
#include "reports/fr3/Fr3TemplateReader.h"
#include "reports/shift/print/RptCurrentShift.h"
#include "reports/shift/print/RptRetailShiftTable.h"
#include "reports/shift/print/RptShiftTableList.h"
#include "reports/shift/print/ShiftPrinting.h"
#include "params/session/Privileges.h"
#include "support/DeviceFakes.h"
#include "support/DeviceSettings.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using params::testing::Copy;
using reports::ReportValue;

// The till's configured printer and also the one entry in the dispatch's `brands`, so prints to it
// land in `print.dispatch.calls`. A name missing from `brands` goes to the system printer path
// instead, which the failing-value test uses on purpose.
const char kPrinter[] = "打印机A";

//! A value as the tests compare it: money with two decimals, counts and flags as words.
std::string Shown(const ReportValue &value)
{
    // A text comes back as it is, so an empty text shows as "" and stays distinct from "(empty)".
    // The check on the unknown terminal's name relies on that difference.
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    // No thousands separator here: 1234.5 shows as "1234.50". Texts such as "1,234.50" in the
    // expectations were therefore formatted by the report itself.
    if (const auto *number = std::get_if<double>(&value))
        return core::FormatFloat("0.00", *number);
    // The "int " prefix makes the type part of the comparison: a count of 7 shows as "int 7",
    // while 7 held as a double would show as "7.00" and fail.
    if (const auto *count = std::get_if<std::int64_t>(&value))
        return "int " + std::to_string(*count);
    if (const auto *flag = std::get_if<bool>(&value))
        return *flag ? "true" : "false";
    if (std::holds_alternative<core::TDateTime>(value))
        return core::FormatDateTime("yyyy-mm-dd hh:nn", std::get<core::TDateTime>(value));
    // Reached when the value holds none of the kinds above, as for a field name the data set does
    // not know.
    return "(empty)";
}

// Finds a form's data set by name. The vector is only a list of pointers, so the reference
// outlives it but must not outlive the set it points to. A missing name raises, which fails the
// test at once instead of handing back a null.
reports::IReportDataSet &SetOf(std::vector<reports::IReportDataSet *> sets, const std::string &name)
{
    for (reports::IReportDataSet *set : sets)
        if (set->Name() == name)
            return *set;
    throw std::logic_error("no data set " + name);
}

//! Every row's value of one field, as shown.
std::vector<std::string> Column(reports::IReportDataSet &set, const std::string &field)
{
    // Walking the set moves its cursor and leaves it at the end, so a later single `Value` read
    // needs `First()` again. A set without rows gives an empty vector.
    std::vector<std::string> values;
    for (set.First(); !set.Eof(); set.Next())
        values.push_back(Shown(set.Value(field)));
    return values;
}

using reporttest::ExpectGolden;

// Fixture with one closed shift (branch 5, shift 2, 14 December 2026), fake lookups and a
// recording print environment. Tests either build a report form over the totals and read its data
// sets directly, or call a print entry and inspect what `print` recorded. Changes to settings,
// rights or lookups must come before the form is built or the entry is called.
class ShiftPrintTest : public params::testing::TillTest
{
protected:
    // The base class and all members are constructed before this body runs, so `rights`, `print`
    // and `lookups` can be wired together here.
    ShiftPrintTest()
    {
        uitest::EnsureApp();
        state.Rights = &rights;
        // By default the user holds the payment query right, so non-cash amounts print in clear
        // unless a test logs in someone else.
        LogIn({"支付类型查询"});
        auto settings = std::make_shared<config::TRetailPosConfig>(
            testsupport::TempDeviceSettings());
        // The printer name is set before the settings go into `state`. A test needing another
        // printer copies the settings and swaps the pointer.
        settings->Printer.WinName = kPrinter;
        state.PosSettings = settings;
        print.dispatch.brands = {kPrinter};
        // A fixed moment, five minutes after the shift's end at 22:00.
        now = core::EncodeDateTime(2026, 12, 14, 22, 5, 0, 0);

        shift.BookCode = "4020";
        shift.BranchNum = 5;
        shift.ShiftTableNum = 2;
        shift.ShiftTableBizday = "20261214";
        shift.ShiftTableBizDate = core::EncodeDateTime(2026, 12, 14, 0, 0, 0, 0);
        shift.ShiftTableStart = core::EncodeDateTime(2026, 12, 14, 8, 0, 0, 0);
        shift.ShiftTableEnd = core::EncodeDateTime(2026, 12, 14, 22, 0, 0, 0);
        shift.ShiftTableUserName = "张三";
        shift.ShiftTableUserCode = "0012";
        shift.ShiftTableTerminalId = "T-01";
        shift.ShiftTableClosed = true;
        // Lookups answer only for what is entered here: branch 5 and terminal T-01 have names,
        // while T-99, used later, has none.
        lookups.branches[5] = "5|五号店";
        lookups.machines["T-01"] = "一号收银机";
        // Each log entry is a count and an amount, and the report offers them as two separate
        // fields: 删除次数 is 3 and 删除金额 is 12.50.
        lookups.logs["删除"] = {3, 12.5};
        lookups.logs["整单取消"] = {1, 40.0};
        lookups.reCardMoney = 6.0;
    }

    //! A new user each time (the rights keep a copy per user number).
    void LogIn(const std::vector<std::string> &rightsHeld)
    {
        auto user = shifttest::UserWithRights("收银员张三", rightsHeld);
        // Raising the number first keeps `rights` from answering with the copy it holds for the
        // previous user, which matters where a test logs in several times.
        user->AppUserNum = ++userNum;
        // The state gets its own copy, taken before `user` is moved into the list below; after
        // that move `user` is null.
        state.User = std::shared_ptr<const model::TAppUser>(Copy(*user));
        auto list = std::make_unique<model::TAppUserArray>();
        list->Add(std::move(user));
        PutList("ActiveAppUser", std::move(list));
    }

    //! The worked shift: income without stored value 80.00, deposits 100.00, other in/out
    //! 10.00; cash 160.00 and a wallet deposit of 3.70.
    std::unique_ptr<reports::TPaymentTotal> WorkedTotals()
    {
        // Each call builds fresh totals with their own copy of `shift`, so a test may change them,
        // including `ShiftTable`, without touching the fixture.
        auto t = std::make_unique<reports::TPaymentTotal>(shift);
        t->OrderCount = 7;
        t->OrderIncome = 100.0;
        t->OrderIncomeExStoredValue = 80.0;
        t->OrderDiscount = 4.5;
        t->DepositCount = 2;
        t->DepositIncome = 100.0;
        t->OtherInoutNet = 10.0;
        t->CashTotal = 160.0;
        t->WalletDeposit = 3.7;
        t->UndebitedAmount = 12.5;
        t->ReturnQuantity = 1;
        t->ReturnAmount = 8.0;
        t->CouponCount = 2;
        t->CouponFaceValue = 20.0;
        // The order payments add up to the order income: 60.00 + 20.00 + 20.00 = 100.00. Taking
        // off the 20.00 on the stored-value card leaves the 80.00 of `OrderIncomeExStoredValue`.
        t->OrderPayments.Add("现金", 60.0);
        t->OrderPayments.Add("储值卡", 20.0);
        t->OrderPayments.Add("微信支付", 20.0);
        t->DepositPayments.Add("现金", 100.0);
        t->OtherInoutPayments.Add("现金", 10.0);
        return t;
    }

    // Expects exactly one recorded print since the calls were last cleared and returns its lines,
    // still in GBK. The expectation does not stop the test, so with no call it returns an empty
    // list rather than reading `back()` of an empty vector. Tests that print repeatedly must clear
    // `calls` in between.
    std::vector<std::string> OnlyPrint()
    {
        EXPECT_EQ(print.dispatch.calls.size(), 1u);
        return print.dispatch.calls.empty() ? std::vector<std::string>{}
                                            : print.dispatch.calls.back().lines;
    }

    reporttest::PrintingFixture print;
    // Captures from the start of the test. Tests that count log lines for one print among several
    // open a narrower capture of their own.
    testsupport::LogCapture logs;
    params::TPrivileges rights{*lists, nullptr, false};
    shifttest::TableLookups lookups;
    model::TShiftTable shift;
    // Raised before use, so the constructor's user gets number 1.
    int userNum = 0;
};

// --- the shift table's data ------------------------------------------------------------------

TEST_F(ShiftPrintTest, TheShiftTableAnswersEachFigureOfItsTotals)
{
    auto totals = WorkedTotals();
    reports::TFrmRptRetailShiftTable form(*totals, lookups);
    reports::IReportDataSet &set = SetOf(form.DataSetsInOrder(), "frxsrdtstPaymentTotal");
    set.First();
    struct Case
    {
        const char *field;
        const char *expected;
    };
    // The derived figures: 合计金额 is 80.00 + 100.00 + 10.00 = 190.00, and 现金累计 is the cash 160.00
    // plus the wallet's 3.70. 银联金额 is 0.00 because no payment is named 银联卡. The last entry is a
    // made-up field name, which must give an empty value and no error.
    const Case cases[] = {
        {"合计金额", "190.00"},     {"现金累计", "163.70"},     {"银联金额", "0.00"},
        {"POS单据数", "int 7"},     {"POS单据收入", "100.00"},   {"未扣款金额", "12.50"},
        {"重打标记", "false"},      {"远程读取失败标记", "false"}, {"收款机名称", "一号收银机"},
        {"分店名", "5|五号店"},      {"删除次数", "int 3"},       {"删除金额", "12.50"},
        {"整单取消次数", "int 1"},   {"整单取消金额", "40.00"},    {"补扣金额", "6.00"},
        {"收款员", "张三"},          {"营业日", "20261214"},      {"交班编号", "int 2"},
        {"交班时间", "2026-12-14 22:00"}, {"零钱包存入金额", "3.70"}, {"不是字段", "(empty)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Shown(set.Value(c.field)), c.expected) << c.field;
    // Two logs with two fields each make four reads, so a count and its amount do not share one
    // lookup.
    EXPECT_EQ(lookups.logSums, 4) << "each log figure is read when asked";

    // With a "银联卡" entry, an unknown terminal, a reprint and a failed read.
    totals->OrderPayments.Add("银联卡", 35.5);
    // This terminal has no entry in `lookups.machines`; its name must come out as an empty text,
    // not as the number or an empty value.
    totals->ShiftTable->ShiftTableTerminalId = "T-99";
    totals->ShiftTable->ShiftTableRePrintFlag = true;
    totals->RemoteReadFailed = true;
    // A second form is built after the changes, so the checks do not depend on when a form reads
    // its totals.
    reports::TFrmRptRetailShiftTable second(*totals, lookups);
    reports::IReportDataSet &again = SetOf(second.DataSetsInOrder(), "frxsrdtstPaymentTotal");
    again.First();
    EXPECT_EQ(Shown(again.Value("银联金额")), "35.50");
    EXPECT_EQ(Shown(again.Value("收款机名称")), "");
    EXPECT_EQ(Shown(again.Value("重打标记")), "true");
    EXPECT_EQ(Shown(again.Value("远程读取失败标记")), "true");
}

TEST_F(ShiftPrintTest, NonCashAmountsAreMaskedWithoutThePaymentQueryRight)
{
    auto totals = WorkedTotals();
    // Adding under an existing name sums into that entry: 60.00 + 1174.50 = 1234.50, still one
    // cash row. Going above a thousand also brings the separator into the printed form.
    totals->OrderPayments.Add("现金", 1174.5); // 1,234.50 in all
    struct Case
    {
        const char *name;
        bool right;
        const char *set;
        std::vector<std::string> expected;
        // First row of the plain 金额 field, formatted by `Shown` and therefore without a separator,
        // unlike the 新金额 texts.
        const char *firstAmount;
    };
    // The merged cash: 1,234.50 of sales, the wallet's 3.70, deposits 100.00, other in/out 10.00.
    const Case cases[] = {
        {"with the right", true, "frxdsPOS", {"1,234.50", "20.00", "20.00"}, "1234.50"},
        {"without it", false, "frxdsPOS", {"1,234.50", "****", "****"}, "1234.50"},
        {"merged, without it", false, "frxsrdtstSum", {"1,348.20", "****", "****"}, "1348.20"},
        {"other in/out, without it", false, "frxdsOther", {"10.00"}, "10.00"},
    };
    for (const Case &c : cases) {
        // The second user holds an unrelated right, so the masking is tied to the missing payment
        // query right and not to having no rights at all. The login comes before the form is
        // built.
        LogIn(c.right ? std::vector<std::string>{"支付类型查询"} : std::vector<std::string>{"打开钱箱"});
        reports::TFrmRptRetailShiftTable form(*totals, lookups);
        reports::IReportDataSet &set = SetOf(form.DataSetsInOrder(), c.set);
        // Cash stays readable in every case; without the right, only the other payment kinds turn
        // into "****".
        EXPECT_EQ(Column(set, "新金额"), c.expected) << c.name;
        EXPECT_EQ(Column(set, "金额").front(), c.firstAmount) << "the amount is never masked";
    }
}

TEST_F(ShiftPrintTest, ReturnLinesCarryTheirStateMarkVariantAndItemFields)
{
    // Only item 11 is known. Item 99 below is left out on purpose to show what a line prints when
    // its item cannot be found.
    lookups.AddItem(11, "A01", "苹果").ItemDepartment = "水果";
    auto variant = std::make_shared<model::TItemMatrix>();
    variant->ItemMatrix01 = "红";
    variant->ItemMatrix02 = "大";
    variant->ItemMatrixBarCode = "690001";
    variant->ItemMatrixCode = "A01-R";
    // The key is the item number with the variant number, so the second line finds this variant
    // through its item 11 and `OrderDetailItemMatrixNum` 3.
    lookups.variants[{11, 3}] = variant;
    auto totals = WorkedTotals();
    auto plain = shifttest::Line(11, "苹果", 4, 1, 8.0);
    auto withVariant = shifttest::Line(11, "苹果", 4, 2, 16.0);
    withVariant->OrderDetailItemMatrixNum = 3;
    auto unknown = shifttest::Line(99, "旧货", 4, 1, 2.0);
    // Without a variant, the detail type fills the brackets after the name: 旧货(返现金)[退货].
    unknown->OrderDetailType = "返现金";
    totals->ReturnLines.Add(std::move(plain));
    totals->ReturnLines.Add(std::move(withVariant));
    totals->ReturnLines.Add(std::move(unknown));
    reports::TFrmRptRetailShiftTable form(*totals, lookups);
    reports::IReportDataSet &set = SetOf(form.DataSetsInOrder(), "frxsrdtstOrderDetail");
    EXPECT_EQ(Column(set, "项目名称"),
              (std::vector<std::string>{"苹果[退货]", "苹果[退货]", "旧货[退货]"}));
    EXPECT_EQ(Column(set, "多特性商品名称"),
              (std::vector<std::string>{"苹果[退货]", "苹果(红|大)[退货]", "旧货(返现金)[退货]"}));
    // The code comes from the variant if there is one, otherwise from the item; with an unknown
    // item the line's own name stands in.
    EXPECT_EQ(Column(set, "多特性代码"), (std::vector<std::string>{"A01", "A01-R", "旧货"}));
    // A known item without a variant gives an empty barcode, while an unknown item again falls
    // back to the line's name.
    EXPECT_EQ(Column(set, "多特性条码"), (std::vector<std::string>{"", "690001", "旧货"}));
    // This field ignores the variant, so both apple lines give A01, and it stays empty for the
    // unknown item instead of using the name.
    EXPECT_EQ(Column(set, "项目代码"), (std::vector<std::string>{"A01", "A01", ""}));
    EXPECT_EQ(Column(set, "商品部门"), (std::vector<std::string>{"水果", "水果", ""}));
    EXPECT_EQ(Column(set, "序号"), (std::vector<std::string>{"1.", "2.", "3."}));
    EXPECT_EQ(Column(set, "状态编号"), (std::vector<std::string>{"int 4", "int 4", "int 4"}));
}

// --- printed text ------------------------------------------------------------------------------

TEST_F(ShiftPrintTest, TheBuiltInShiftTablePrintsItsLinesAndItsMarksOnlyWhenSet)
{
    // The leading blanks belong to the printed line. The search below adds a line break, so
    // nothing may follow the mark on its line.
    const std::string reprintLine = "        重新打印的交班小票";
    const std::string failedLine = " 信息读取失败 ，请稍后重打印";
    struct Case
    {
        const char *name;
        bool reprint;
        bool failed;
    };
    const Case cases[] = {{"plain", false, false}, {"reprint", true, false}, {"failed", false, true}};
    for (const Case &c : cases) {
        // `OnlyPrint` expects a single call, so the previous case's print has to go first.
        print.dispatch.calls.clear();
        auto totals = WorkedTotals();
        totals->ShiftTable->ShiftTableRePrintFlag = c.reprint;
        totals->RemoteReadFailed = c.failed;
        reports::PrintShiftTable(totals.get(), &lookups);
        const std::vector<std::string> lines = OnlyPrint();
        const std::string text = shifttest::RollText(lines);
        // Comparing the two flags checks both directions: the mark must be there when set and
        // absent when not.
        EXPECT_EQ(text.find(reprintLine + "\n") != std::string::npos, c.reprint) << c.name;
        EXPECT_EQ(text.find(failedLine + "\n") != std::string::npos, c.failed) << c.name;
        // Lines are GBK, where a Chinese character takes two bytes, so 32 bytes hold at most 16 of
        // them. The conversion to UTF-8 only serves the failure message.
        for (const std::string &line : lines)
            EXPECT_LE(line.size(), 32u) << core::GbkToUtf8(line);
        if (!c.reprint && !c.failed)
            ExpectGolden(lines, "ShiftTable.txt");
    }
}

TEST_F(ShiftPrintTest, AStoredTemplateWalksTwoListsAndAnUnreadableOnePrintsTheBuiltIn)
{
    using namespace fr3test;
    // The reader is shared beyond this fixture, so it is reset here and again at the end;
    // otherwise a registration could carry over between tests.
    reports::fr3::StoredTemplateReader()->Forget();
    ASSERT_TRUE(reports::fr3::RegisterStoredTemplateReader(
        platform::SettingsFile::InProgramDir(print.folder.Path())));
    // Two master bands, each bound to its own data set. Each must walk its own rows, and the first
    // band must finish before the second starts.
    const std::string twoLists = Document(
        {Band("TfrxMasterData", "Other", 0, 1,
              {Memo("O", 0, 32, 0, "[frxdsOther.\"名称\"] [frxdsOther.\"新金额\"]")},
              "DataSetName=\"frxdsOther\""),
         Band("TfrxMasterData", "Replace", 1, 1,
              {Memo("R", 0, 32, 0, "换卡 [frxdsReplace.\"名称\"] [frxdsReplace.\"新金额\"]")},
              "DataSetName=\"frxdsReplace\"")});
    // The record holds its name, the default mark, the template text and the print mode. Being the
    // single default record, it is used without a choice.
    print.service->records["零售交班报表"] = {{"交班A", true, twoLists, "按文本方式打印"}};
    auto totals = WorkedTotals();
    totals->OtherInoutPayments.Add("微信支付", 5.0);
    totals->OtherInoutPayments.Add("支付宝", -2.0);
    totals->ReplacePayments.Add("现金", 30.0);
    reports::PrintShiftTable(totals.get(), &lookups);
    // Three rows from the first band and one from the second. The negative amount keeps its sign,
    // and the non-cash amounts are readable because the fixture's user holds the right.
    EXPECT_EQ(shifttest::RollText(OnlyPrint()),
              "现金 10.00\n微信支付 5.00\n支付宝 -2.00\n换卡 现金 30.00\n");

    // A document the reader cannot map: the built-in table, and one WARN line naming it.
    print.host.RemoveCache("零售交班报表");
    print.service->records["零售交班报表"] = {{"交班B", true, "<Report/>", ""}};
    print.dispatch.calls.clear();
    // Opened only now, so the WARN count covers this one print.
    testsupport::LogCapture warnings;
    reports::PrintShiftTable(WorkedTotals().get(), &lookups);
    // The same golden file as the plain built-in print, so the fallback must match it line for
    // line. The fresh totals leave out the payments added above.
    ExpectGolden(OnlyPrint(), "ShiftTable.txt");
    EXPECT_EQ(warnings.Count("WARN"), 1u) << warnings.Text();
    EXPECT_TRUE(warnings.Contains("交班B")) << warnings.Text();
    reports::fr3::StoredTemplateReader()->Forget();
}

// --- the print entries ---------------------------------------------------------------------------

TEST_F(ShiftPrintTest, TheSwitchAndTheTemplateRecordsDecideWhatPrints)
{
    using Spec = reporttest::RecordSpec;
    struct Case
    {
        const char *name;
        bool switchOff;
        std::vector<Spec> records;
        // The chooser's answer as a zero-based index: 1 picks the second record. It stays empty
        // where no choice is made.
        std::optional<int> chosen;
        const char *printedFirstLine; // null: nothing printed
        const char *mode;
        bool noDefaultMessage;
    };
    // The outcomes in turn: the switch stops everything; no record means the built-in table; a
    // single default record prints directly; a single record not marked default prints nothing and
    // shows the message; with two records the chooser decides. A record without a mode of its own
    // prints in text mode.
    const std::vector<Case> cases = {
        {"switch off", true, {}, {}, nullptr, "", false},
        {"no record", false, {}, {}, "     交班统计表-5|五号店", "按文本方式打印", false},
        {"one default record", false, {Spec("甲", true, "", "按图片方式打印")}, {}, "甲",
         "按图片方式打印", false},
        {"one record not default", false, {Spec("甲", false)}, {}, nullptr, "", true},
        {"two records, the second chosen", false, {Spec("甲", true), Spec("乙")}, 1, "乙",
         "按文本方式打印", false},
    };
    for (const Case &c : cases) {
        // Records are cached under the report's name, so the entry is dropped before each case
        // puts in its own.
        print.host.RemoveCache("零售交班报表");
        print.service->records["零售交班报表"] = c.records;
        print.service->notPrint["零售交班报表"] = c.switchOff;
        print.chooser.answer = c.chosen;
        print.dispatch.calls.clear();
        // The answer must be queued beforehand because the box appears while `PrintShiftTable` is
        // running.
        if (c.noDefaultMessage)
            print.prompt.Expect(testsupport::PromptKind::SystemBox, "请设置默认报表格式！");
        testsupport::LogCapture lines;
        reports::PrintShiftTable(WorkedTotals().get(), &lookups);
        EXPECT_TRUE(print.prompt.AllAnswered()) << c.name;
        // An assertion that ends the test, since `back()` below needs a recorded call.
        ASSERT_EQ(print.dispatch.calls.size(), c.printedFirstLine ? 1u : 0u) << c.name;
        // The start and end lines frame a print even when it stops for want of a default record.
        // With the switch off neither is written.
        EXPECT_EQ(lines.Count("开始打印交班小票"), c.switchOff ? 0u : 1u) << c.name;
        EXPECT_EQ(lines.Count("完成打印交班小票"), c.switchOff ? 0u : 1u) << c.name;
        if (!c.printedFirstLine)
            continue;
        const reporttest::RecordingDispatch::Call &call = print.dispatch.calls.back();
        // A stored record's template prints the record's own name first, so this line tells which
        // record was used.
        EXPECT_EQ(core::GbkToUtf8(call.lines.front()), c.printedFirstLine) << c.name;
        EXPECT_EQ(call.printerName, kPrinter) << c.name;
        EXPECT_EQ(call.printMode, c.mode) << c.name;
        EXPECT_FALSE(call.pictures) << c.name;
        EXPECT_FALSE(call.defaultTemplate) << c.name;
    }
    print.dispatch.calls.clear();
    // Null totals are accepted: nothing prints and nothing is raised.
    reports::PrintShiftTable(nullptr, &lookups);
    EXPECT_TRUE(print.dispatch.calls.empty());

    // The statistics have their own switch.
    print.service->notPrint["营业日统计报表"] = true;
    reports::TPaymentTotalList list;
    reports::PrintShiftTableList(list, "5|五号店", "2026-12-14 - 2026-12-14", &lookups);
    EXPECT_TRUE(print.dispatch.calls.empty());
    // The statistics' switch is asked exactly once, under its own report name, not under that of
    // the shift table.
    EXPECT_EQ(print.service->checks["营业日统计报表"], 1);
}

TEST_F(ShiftPrintTest, AFailingValueIsTheErrorOfThePrintAndTheEndLineIsStillWritten)
{
    // Makes the log lookups raise, so the error comes up while the report is reading its values.
    lookups.logFailure = "本地数据库读取失败";
    // Caught by hand because the message itself is checked: it must reach the caller unchanged.
    try {
        reports::PrintShiftTable(WorkedTotals().get(), &lookups);
        ADD_FAILURE() << "the print did not raise";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "本地数据库读取失败");
    }
    // The failure comes before anything is sent, so no partial slip is printed.
    EXPECT_TRUE(print.dispatch.calls.empty());
    // Counted before the prints further down, which would add their own lines to this capture.
    EXPECT_EQ(logs.Count("开始打印交班小票"), 1u);
    EXPECT_EQ(logs.Count("完成打印交班小票"), 1u);

    // A system printer (no brand) prints at once, without the preview.
    lookups.logFailure.reset();
    auto settings = std::make_shared<config::TRetailPosConfig>(*state.PosConfig());
    // This name is not in `brands`, which alone sends both prints below to the system printer.
    settings->Printer.WinName = "办公室打印机";
    state.PosSettings = settings;
    reports::PrintShiftTable(WorkedTotals().get(), &lookups);
    reports::TPaymentTotalList list;
    reports::PrintShiftTableList(list, "5|五号店", "2026-12-14 - 2026-12-14", &lookups);
    // One entry for each print; the statistics go out even with an empty list.
    EXPECT_EQ(print.systemPrints, (std::vector<std::string>{"办公室打印机", "办公室打印机"}));
    EXPECT_EQ(print.previews, 0);
}

// --- the current shift ----------------------------------------------------------------------------

std::unique_ptr<model::TPosOrder> Order(int state, double money)
{
    // Builds an order with the given state and payment and an empty detail array, so callers can
    // add lines through `PeekPosOrderDetailArray` at once.
    auto order = std::make_unique<model::TPosOrder>();
    (void)order->SetOrderState(model::MakeState(state, ""));
    order->OrderPaymentMoney = money;
    (void)order->SetPosOrderDetailArray(std::make_unique<model::TPosOrderDetailArray>());
    return order;
}

TEST_F(ShiftPrintTest, TheCurrentShiftSumsEachItemAndVariantInTheOrderOfTheQuantitySold)
{
    lookups.AddItem(1, "A01", "苹果");
    lookups.AddItem(2, "B01", "香蕉");
    lookups.AddItem(3, "C01", "券");
    lookups.AddItem(4, "D01", "牛奶");
    model::TPosOrderArray orders;
    // The array owns the order; `Add` gives the index by which it is fetched back to receive its
    // lines.
    model::TPosOrder &sale = *orders.GetItems(orders.Add(Order(4, 55.0)));
    model::TPosOrderDetailArray &lines = *sale.PeekPosOrderDetailArray();
    lines.Add(shifttest::Line(4, "牛奶", 1, 2, 12.0)); // the same quantity as apples, code D01
    // Sold and returned apples share one row: 3 - 1 = 2.00 pieces and 30.00 - 10.00 = 20.00.
    lines.Add(shifttest::Line(1, "苹果", 1, 3, 30.0));
    lines.Add(shifttest::Line(1, "苹果", 4, 1, 10.0));
    auto variant = shifttest::Line(1, "苹果(红)", 1, 0.5, 4.0);
    // The variant number gives this line a row of its own with 0.50, although it shares item code
    // A01.
    variant->OrderDetailItemMatrixNum = 9;
    lines.Add(std::move(variant));
    lines.Add(shifttest::Line(2, "香蕉", 2, 1, 5.0));
    auto coupon = shifttest::Line(3, "券", 1, 1, 10.0);
    // A line of this type gets no row, even though its item 3 is known.
    coupon->OrderDetailType = "消费券";
    lines.Add(std::move(coupon));
    // Item 77 is not in the lookups, so its line is left out. Its quantity of 9 would otherwise
    // put it first.
    lines.Add(shifttest::Line(77, "不认识的", 1, 9, 9.0));
    // An order in state 1 does not count at all: neither its 99.00 nor its 100 apples may appear
    // in the sums.
    model::TPosOrder &made = *orders.GetItems(orders.Add(Order(1, 99.0)));
    made.PeekPosOrderDetailArray()->Add(shifttest::Line(1, "苹果", 1, 100, 100.0));
    orders.Add(Order(2, 25.0)); // ordered, not completed: counted, its lines too

    reports::TShiftTableSum sum(shift);
    sum.Fill(orders, [this](int num) { return lookups.FindPosItemByNum(num); });
    reports::TFrmRptCurrentShift form(sum);
    reports::IReportDataSet &detail = SetOf(form.DataSetsInOrder(), "frxsrdtstDetail");
    // Rows run from the largest quantity to the smallest. Apples and milk tie at 2.00 and the code
    // decides, so A01 precedes D01 although the milk line was added first.
    EXPECT_EQ(Column(detail, "商品代码"), (std::vector<std::string>{"A01", "D01", "A01", "B01"}));
    EXPECT_EQ(Column(detail, "销售数量"),
              (std::vector<std::string>{"2.00", "2.00", "0.50", "-1.00"}));
    EXPECT_EQ(Column(detail, "销售金额"),
              (std::vector<std::string>{"20.00", "12.00", "4.00", "5.00"}));
    EXPECT_EQ(Column(detail, "商品规格"), (std::vector<std::string>{"500g", "500g", "500g", "500g"}));
    reports::IReportDataSet &total = SetOf(form.DataSetsInOrder(), "frxsrdtstPaymentTotal");
    total.First();
    // The orders in states 4 and 2 count: 55.00 + 25.00 = 80.00 over 2 orders, an average of
    // 40.00.
    EXPECT_EQ(Shown(total.Value("客单数")), "int 2");
    EXPECT_EQ(Shown(total.Value("营业总额")), "80.00");
    EXPECT_EQ(Shown(total.Value("平均客单金额")), "40.00");

    reports::TShiftTableSum none(shift);
    none.Fill(model::TPosOrderArray(), [this](int num) { return lookups.FindPosItemByNum(num); });
    reports::TFrmRptCurrentShift empty(none);
    reports::IReportDataSet &noSale = SetOf(empty.DataSetsInOrder(), "frxsrdtstPaymentTotal");
    noSale.First();
    // Without orders there is nothing to divide by; the average is then a whole-number zero, hence
    // "int 0" and not "0.00".
    EXPECT_EQ(Shown(noSale.Value("平均客单金额")), "int 0");
}

// --- the business-day statistics ------------------------------------------------------------------

TEST_F(ShiftPrintTest, TheStatisticsRowsAddUpToTheDayTotal)
{
    reports::TPaymentTotalList list;
    auto one = std::make_unique<reports::TPaymentTotal>(shift);
    // Each total holds its own shift copy, so this one becomes shift 1 while the other keeps
    // number 2.
    one->ShiftTable->ShiftTableNum = 1;
    one->OrderIncome = 70.0; // 50.00 cash and 20.00 on a stored-value card
    one->OrderIncomeExStoredValue = 50.0;
    // Total income takes the orders without stored value: 50.00 + 10.00 + 20.00 = 80.00. The
    // second shift has 30.00 plus 5.00 of replacement income, 35.00.
    one->OtherInoutNet = 10.0;
    one->DepositIncome = 20.0;
    one->CashTotal = 80.0;
    one->OrderPayments.Add("现金", 50.0);
    one->OrderPayments.Add("储值卡", 20.0);
    auto two = std::make_unique<reports::TPaymentTotal>(shift);
    two->ShiftTable->ShiftTableClosed = false;
    two->OrderIncome = 30.0;
    two->OrderIncomeExStoredValue = 30.0;
    two->ReplaceIncome = 5.0;
    two->CashTotal = 35.0;
    two->OrderPayments.Add("现金", 30.0);
    // Read before the moves below, which leave `one` and `two` null.
    const double incomes[] = {one->TotalIncome(), two->TotalIncome()};
    list.Add(std::move(one));
    list.Add(std::move(two));

    reports::TFrmRptShiftTableList form(list, lookups, "5|五号店", "2026-12-14 - 2026-12-14");
    reports::IReportDataSet &rows = SetOf(form.DataSetsInOrder(), "frxdsShiftTable");
    // Ties the rows to `TotalIncome()`, while the next check pins the actual numbers, so an error
    // common to both sides still shows.
    EXPECT_EQ(Column(rows, "收入合计"), (std::vector<std::string>{core::FormatFloat("0.00", incomes[0]),
                                                               core::FormatFloat("0.00", incomes[1])}));
    EXPECT_EQ(Column(rows, "收入合计"), (std::vector<std::string>{"80.00", "35.00"}));
    EXPECT_EQ(Column(rows, "营业日"), (std::vector<std::string>{"20261214-1", "20261214-2"}));
    EXPECT_EQ(Column(rows, "交班标记"), (std::vector<std::string>{"已交班", "未交班"}));
    EXPECT_EQ(Column(rows, "分店名"), (std::vector<std::string>{"5|五号店", "5|五号店"}));
    reports::IReportDataSet &total = SetOf(form.DataSetsInOrder(), "frxdsTotal");
    total.First();
    // The day's income is the sum of the rows, 80.00 + 35.00 = 115.00. 总单据收入 below adds the full
    // order incomes, stored value included: 70.00 + 30.00 = 100.00.
    EXPECT_EQ(Shown(total.Value("收入合计")), "115.00");
    // This is the logged-in user, not the shift's cashier, whose name is 张三.
    EXPECT_EQ(Shown(total.Value("打印人")), "收银员张三");
    EXPECT_EQ(Shown(total.Value("总单据收入")), "100.00");
    EXPECT_EQ(Shown(total.Value("营业日")), "2026-12-14 - 2026-12-14");
    // Both shifts took cash, yet it appears once: the day's payments are merged by name.
    EXPECT_EQ(Column(SetOf(form.DataSetsInOrder(), "frxsrdtstSum"), "名称"),
              (std::vector<std::string>{"现金", "储值卡"}));

    reports::PrintShiftTableList(list, "5|五号店", "2026-12-14 - 2026-12-14", &lookups);
    ExpectGolden(OnlyPrint(), "ShiftTableList.txt");
}

} // namespace
