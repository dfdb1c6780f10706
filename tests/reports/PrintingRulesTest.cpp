// The printing rules: where a printout's template comes from, how a record is chosen, the
// per-branch switch and its memory, and where the report goes.
#include "ReportTestSupport.h"
#include "core/Exception.h"
#include "core/Gbk.h"
#include "reports/templates/ReportKinds.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

namespace {

using reporttest::PrintingFixture;
using reporttest::RecordSpec;
using testsupport::PromptKind;

// The dispatch keeps printed lines in GBK while the expectations in these tests are UTF-8
// literals, so each line is decoded before it is searched. The newline after each line keeps a
// match from running across two printed lines.
std::string Utf8(const std::vector<std::string> &gbkLines)
{
    std::string text;
    for (const std::string &line : gbkLines)
        text += core::GbkToUtf8(line) + "\n";
    return text;
}

// GoogleTest builds a new fixture object for each TEST_F, so what this object holds starts fresh
// per test. Within one test the dispatch calls and the form's fill count keep adding up unless the
// test clears them.
class PrintingRulesTest : public ::testing::Test, public PrintingFixture
{
protected:
    //! Prints the receipt form of `kind` on the brand printer "iSmart" (which the fake takes).
    bool
    PrintOnBrand(const std::string &kind,
                 reports::TemplateSelection selection = reports::TemplateSelection::ChooseOrDefault)
    {
        // The printer name has to be in this list for the job to reach `dispatch.calls`; a name
        // outside it takes the system printer path, as the Office-Laser test shows.
        dispatch.brands = {"iSmart"};
        reports::KindPrintRequest request;
        request.kind = kind;
        request.selection = selection;
        request.printerName = "iSmart";
        return reports::PrintKindReport(form, request);
    }
    std::string Printed() const
    {
        // Looks at the latest printout alone. With no call yet the text is empty, so a search for
        // an expected word fails instead of reading back() of an empty vector.
        return dispatch.calls.empty() ? "" : Utf8(dispatch.calls.back().lines);
    }

    reporttest::TestReceiptForm form;
};

TEST_F(PrintingRulesTest, TemplateLookupCases)
{
    struct Case
    {
        const char *what;
        std::vector<RecordSpec> records;
        const char *kind;
        bool overrideFile;
        // Index of the record the user picks in the chooser. An empty value stands for cancelling
        // it, and also fills the rows that expect no dialog.
        std::optional<int> chooserAnswer;
        // what happens
        bool printed;
        const char *firstLine; // of the printout
        int dialogs;
        // Index the chooser should open on: 1 when the second record is flagged, -1 when none is.
        // The -2 in rows without a dialog is a filler that is not compared.
        int preselected;
        bool warning;
    };
    const std::vector<Case> cases = {
        {"override beats two records",
         {{"甲"}, {"乙", true}},
         "POS单据报表",
         true,
         0,
         true,
         "override",
         0,
         -2,
         false},
        {"one record without default", {{"甲"}}, "POS单据报表", false, {}, false, "", 0, -2, true},
        {"one default record", {{"甲", true}}, "POS单据报表", false, {}, true, "甲", 0, -2, false},
        {"two records, second flagged",
         {{"甲"}, {"乙", true}},
         "POS单据报表",
         false,
         1,
         true,
         "乙",
         1,
         1,
         false},
        {"two records, none flagged",
         {{"甲"}, {"乙"}},
         "POS单据报表",
         false,
         0,
         true,
         "甲",
         1,
         -1,
         false},
        {"no records", {}, "POS单据报表", false, {}, true, "内置小票", 0, -2, false},
        {"OMS takes the last",
         {{"一"}, {"二", true}, {"三"}},
         "OMS订单",
         false,
         {},
         true,
         "三",
         0,
         -2,
         false},
        {"cancel prints nothing",
         {{"甲"}, {"乙"}},
         "POS单据报表",
         false,
         {},
         false,
         "",
         1,
         -1,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Most rows use the same kind, and records are cached under the kind. Without the reset a
        // row would be judged on the records of the row before it.
        host.ResetCache();
        dispatch.calls.clear();
        chooser = reporttest::FakeChooser{};
        chooser.answer = c.chooserAnswer;
        service->records[c.kind] = c.records;
        // An override file beats the stored records, so the one written for the first row has to
        // go before the next row runs.
        std::filesystem::remove_all(folder / "report");
        if (c.overrideFile)
            WriteFile("report/PosOrder.fr3", reporttest::OneLineTemplate("override"));
        // A prompt of its own for each row, so that the checks for answered and shown boxes count
        // this row's warning and nothing from earlier rows.
        testsupport::ScriptedPrompt casePrompt;
        casePrompt.SetRequireAllAnswered(true);
        env.prompt = &casePrompt;
        if (c.warning)
            casePrompt.Expect(PromptKind::SystemBox, "请设置默认报表格式！").WithCaption("警告");
        // In the OMS row the second of three records is flagged, yet the third is expected:
        // LastRecord goes by position and ignores the default flag.
        const reports::TemplateSelection selection =
            std::string(c.kind) == "OMS订单" ? reports::TemplateSelection::LastRecord
                                             : reports::TemplateSelection::ChooseOrDefault;
        EXPECT_EQ(PrintOnBrand(c.kind, selection), c.printed);
        EXPECT_EQ(dispatch.calls.size(), c.printed ? 1u : 0u);
        if (c.printed) {
            EXPECT_NE(Printed().find(c.firstLine), std::string::npos) << Printed();
        }
        EXPECT_EQ(chooser.shown, c.dialogs);
        // When no dialog opens the chooser has nothing to report, so the preselected index is
        // compared just for rows that show one.
        if (c.dialogs > 0) {
            EXPECT_EQ(chooser.preselected, c.preselected);
        }
        EXPECT_TRUE(casePrompt.AllAnswered());
        EXPECT_EQ(casePrompt.Shown().size(), c.warning ? 1u : 0u);
        // `casePrompt` dies at the end of this pass, so the environment must point back to the
        // fixture's prompt or it would keep a dangling pointer.
        env.prompt = &prompt;
    }
}

TEST_F(PrintingRulesTest, OverrideFilesAreFoundByNameIgnoringCaseAndReadOnEveryPrint)
{
    // This flagged record is what would print if the override were not found, so finding "first"
    // proves that the file won.
    service->records["POS单据报表"] = {{"甲", true}};
    // The kind table names this file report/PosOrder.fr3; the different letter case here is the
    // point of the test.
    WriteFile("report/posorder.FR3", reporttest::OneLineTemplate("first"));
    ASSERT_TRUE(PrintOnBrand("POS单据报表"));
    EXPECT_NE(Printed().find("first"), std::string::npos);
    // The same file is rewritten with no cache reset in between. A template kept from the first
    // print would still show "first".
    WriteFile("report/posorder.FR3", reporttest::OneLineTemplate("second"));
    ASSERT_TRUE(PrintOnBrand("POS单据报表"));
    EXPECT_NE(Printed().find("second"), std::string::npos);
    // With an override in place the service is not asked for records at all, in either print.
    EXPECT_EQ(service->loads["POS单据报表"], 0);
    // An override file nobody can read prints the built-in template.
    WriteFile("report/posorder.FR3", "<?xml version=\"1.0\"?><TfrxReport/>");
    // The capture starts after the two good prints, so the single warning counted below belongs to
    // the unreadable file.
    testsupport::LogCapture log;
    ASSERT_TRUE(PrintOnBrand("POS单据报表"));
    EXPECT_NE(Printed().find("内置小票"), std::string::npos);
    EXPECT_EQ(log.Count("WARN"), 1u);
    EXPECT_TRUE(log.Contains("posorder.FR3"));
}

TEST_F(PrintingRulesTest, TheBuiltInTemplateIsCompiledOncePerFormAndStaysAsItIs)
{
    // Every form of a class prints the one compiled template; a stored template loaded into
    // one report never reaches another, nor the built-in template itself.
    reporttest::TestReceiptForm other;
    // The checks here compare addresses, not contents: both forms have to refer to one and the
    // same template object, and an equal copy would fail.
    const reports::ReportTemplate &shared = form.GetReport().Template();
    EXPECT_EQ(&other.GetReport().Template(), &shared);
    other.GetReport().LoadFromText(reporttest::OneLineTemplate("stored"), "POS单据报表", "test");
    EXPECT_FALSE(other.GetReport().UsesBuiltIn());
    EXPECT_EQ(&form.GetReport().Template(), &shared);
    // Going back to the built-in template returns to the shared object; it does not compile a new
    // one.
    other.GetReport().UseBuiltIn();
    EXPECT_EQ(&other.GetReport().Template(), &shared);
    // No records are set up for the kind, so this print uses the built-in template. It checks the
    // content as well, since an overwritten shared template would keep its address.
    ASSERT_TRUE(PrintOnBrand("POS单据报表"));
    EXPECT_NE(Printed().find("内置小票"), std::string::npos) << Printed();
    EXPECT_EQ(Printed().find("stored"), std::string::npos);
}

TEST_F(PrintingRulesTest, PrintModePicturesAndDefaultTemplateFlagReachTheDispatch)
{
    // The fourth value is the record's print mode. The second record gives none, and its print
    // arrives with the text mode instead.
    service->records["POS单据报表"] = {{"图", true, "", "按图片方式打印"}};
    service->records["零售交班报表"] = {{"班", true}};
    ASSERT_TRUE(PrintOnBrand("POS单据报表"));
    ASSERT_TRUE(PrintOnBrand("零售交班报表"));
    ASSERT_EQ(dispatch.calls.size(), 2u);
    EXPECT_EQ(dispatch.calls[0].printMode, "按图片方式打印");
    EXPECT_TRUE(dispatch.calls[0].pictures);
    EXPECT_EQ(dispatch.calls[1].printMode, "按文本方式打印");
    EXPECT_FALSE(dispatch.calls[1].pictures);
    EXPECT_FALSE(dispatch.calls[0].defaultTemplate);

    // The receipt's built-in template is marked for the brand printers.
    reports::KindPrintRequest request;
    request.kind = "POS客户订单报表";
    request.printerName = "iSmart";
    request.markDefaultTemplate = true;
    ASSERT_TRUE(reports::PrintKindReport(form, request));
    EXPECT_TRUE(dispatch.calls.back().defaultTemplate);
    // One fill per print: two through PrintOnBrand and one through the direct call.
    EXPECT_EQ(form.fills, 3);
    // The cached records are the cache's and stay as they were.
    const auto cached = reports::GetCacheReportList("POS单据报表");
    ASSERT_TRUE(cached);
    // Printing must work on the cached record without writing to it, because later prints of the
    // kind are served from the same list.
    EXPECT_EQ(cached->GetItems(0)->ReportPrintMode, "按图片方式打印");
    EXPECT_EQ(cached->GetItems(0)->ReportFile, reporttest::OneLineTemplate("图"));
}

TEST_F(PrintingRulesTest, SystemPrintersAutoPrintOrOpenThePreview)
{
    service->records["零售交班报表"] = {{"班", true}};
    reports::KindPrintRequest request;
    request.kind = "零售交班报表";
    // No brand is registered in this test, so the name is treated as a system printer.
    request.printerName = "Office-Laser";
    request.autoPrint = true;
    EXPECT_TRUE(reports::PrintKindReport(form, request));
    EXPECT_EQ(systemPrints, std::vector<std::string>{"Office-Laser"});
    EXPECT_EQ(form.GetReport().PrinterName(), "Office-Laser");
    EXPECT_EQ(previews, 0);

    // Without autoPrint the preview decides. Here it does not ask to print, so the result is false
    // and the count of system prints stays at one.
    request.autoPrint = false;
    EXPECT_FALSE(reports::PrintKindReport(form, request));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(systemPrints.size(), 1u);
    // Now the preview asks for the print, so the same request returns true and prints a second
    // time.
    previewAsksPrint = true;
    EXPECT_TRUE(reports::PrintKindReport(form, request));
    EXPECT_EQ(previews, 2);
    EXPECT_EQ(systemPrints.size(), 2u);
    EXPECT_TRUE(dispatch.calls.empty());
}

TEST_F(PrintingRulesTest, RecordsAreCachedUnderTheKindAndAFailureIsATip)
{
    service->records["POS单据报表"] = {{"甲", true}, {"乙"}};
    // A marker file: whether it still exists afterwards tells if the call took the path that
    // refreshes the logo.
    WriteFile("BLOGO.bmp", "old logo");
    const auto first = reports::GetCacheReportList("POS单据报表");
    const auto second = reports::GetCacheReportList("POS单据报表");
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->Count(), 2);
    EXPECT_EQ(service->loads["POS单据报表"], 1);
    EXPECT_EQ(service->lastBook, "1001");
    EXPECT_EQ(service->lastBranch, 7);
    EXPECT_FALSE(std::filesystem::exists(folder / "BLOGO.bmp")) << "the receipt logo is refreshed";
    EXPECT_EQ(reports::GetDefaultReport(*first)->ReportName, "甲");
    // The marker is written again for two calls that must leave it alone: a cached read of the
    // receipt kind and a first read of another kind.
    WriteFile("BLOGO.bmp", "old logo");
    reports::GetCacheReportList("POS单据报表");
    reports::GetCacheReportList("零售交班报表");
    EXPECT_TRUE(std::filesystem::exists(folder / "BLOGO.bmp")) << "only a fresh read of the receipt kind";

    service->failure = "远程服务连接失败";
    prompt.Expect(PromptKind::Tip, "远程服务连接失败");
    EXPECT_FALSE(reports::GetCacheReportList("OMS订单"));
    // A failed load leaves no cache entry, so an empty result is not mistaken for a kind without
    // records.
    EXPECT_EQ(host.GetCache("OMS订单"), nullptr);
    // The printout falls back to the built-in template.
    prompt.Expect(PromptKind::Tip, "远程服务连接失败");
    ASSERT_TRUE(PrintOnBrand("电子钱包存款报表"));
    EXPECT_NE(Printed().find("内置小票"), std::string::npos);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PrintingRulesTest, PrintSwitchIsAskedOncePerKindWhileTheProgramRuns)
{
    EXPECT_TRUE(reports::IsReportPrintEnabledCached("POS单据报表"));
    service->notPrint["POS单据报表"] = true; // turned off at the branch while the till runs
    EXPECT_TRUE(reports::IsReportPrintEnabledCached("POS单据报表"));
    EXPECT_EQ(service->checks["POS单据报表"], 1);
    // The uncached call goes to the service even though an answer is remembered, which raises the
    // count from 1 to 2.
    EXPECT_FALSE(reports::IsReportPrintEnabled("POS单据报表"));
    EXPECT_EQ(service->checks["POS单据报表"], 2);
    // A download forgets the kind's answer: it is asked again on its next use.
    reports::ForgetReportPrintSwitch("POS单据报表");
    // After the forget this call asks the service and gets the new "off"; the next one answers
    // from memory, so the count stops at 3.
    EXPECT_FALSE(reports::IsReportPrintEnabledCached("POS单据报表"));
    EXPECT_FALSE(reports::IsReportPrintEnabledCached("POS单据报表"));
    EXPECT_EQ(service->checks["POS单据报表"], 3);

    // Kinds without the memory are asked every time.
    service->notPrint["零售交班报表"] = true;
    EXPECT_FALSE(reports::IsReportPrintEnabledCached("零售交班报表"));
    EXPECT_FALSE(reports::IsReportPrintEnabledCached("零售交班报表"));
    EXPECT_EQ(service->checks["零售交班报表"], 2);

    // A failed first ask raises and leaves the kind not yet asked.
    service->failure = "连接超时";
    // The error must reach the caller and must not be stored as an answer, or the next call would
    // not see the switch set below.
    EXPECT_THROW(reports::IsReportPrintEnabledCached("电子钱包存款报表"), core::Exception);
    service->failure.reset();
    service->notPrint["电子钱包存款报表"] = true;
    EXPECT_FALSE(reports::IsReportPrintEnabledCached("电子钱包存款报表"));
    EXPECT_FALSE(reports::IsReportPrintEnabledCached("电子钱包存款报表"));
    EXPECT_EQ(service->checks["电子钱包存款报表"], 2);

    // A switched-off kind does not print.
    reports::KindPrintRequest request;
    request.kind = "电子钱包存款报表";
    request.printerName = "iSmart";
    // With this flag the switch is consulted before the form is filled, which is why both the fill
    // count and the dispatch stay empty.
    request.checkSwitch = true;
    dispatch.brands = {"iSmart"};
    EXPECT_FALSE(reports::PrintKindReport(form, request));
    EXPECT_TRUE(dispatch.calls.empty());
    EXPECT_EQ(form.fills, 0);
}

TEST(ReportKindsTest, TableHoldsEveryKindWithItsFileSectionAndPictures)
{
    // The size is pinned, so adding or removing a kind means changing this number too.
    EXPECT_EQ(reports::ReportKinds().size(), 21u);
    const reports::ReportKindInfo *receipt = reports::FindReportKind("POS单据报表");
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(receipt->overrideFile, "report/PosOrder.fr3");
    EXPECT_EQ(receipt->printer, reports::PrinterSection::PosConfig);
    EXPECT_TRUE(reports::KindPrintsPictures("电子钱包消费报表"));
    EXPECT_FALSE(reports::KindPrintsPictures("积分兑换报表"));
    EXPECT_FALSE(reports::KindPrintsPictures("POS商品标签格式"));
    EXPECT_EQ(reports::FindReportKind("换卡报表")->printer, reports::PrinterSection::ICCardConfig);
    EXPECT_EQ(reports::FindReportKind("调出单报表")->overrideFile, "report/TransferOutOrder.fr3");
    // An unknown name gives a null pointer, so a caller with an unchecked name has to test the
    // result before using it.
    EXPECT_EQ(reports::FindReportKind("不存在"), nullptr);
}

} // namespace
