/*
 * Checks how the till picks the receipt and report layouts for a branch and decides whether a
 * report is left unprinted. Sets are looked up in three steps: the branch's own set, then
 * downloaded templates that apply to the branch, then the tenant's set. The helpers write to one
 * of these levels, and the tests add them from the lowest upwards to see each take over. The
 * no-print check has its own source, a JSON setting that comes before the entries of the report
 * set.
 */
#include "RetailTest.h"
#include "core/Base64.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/LocalReportService.h"
#include "localdb/retail/RetailParamReaders.h"
#include "localdb/retail/RetailReportFBDao.h"

#include <sstream>
#include <vector>

namespace retailtest {
namespace {

using localdb::kSaleReceiptReport;

//! A stored report set, written by the till's report-set document from a compact list: one
//! format a line, "name|branches|regions|notPrint|notPrintBranches|notPrintRegions".
std::string ReportSetText(const std::string &lines)
{
    // The extra "|" closes the last field, and resize brings a line to exactly six: "本店" alone
    // gives a name and five empty fields, while "空||||||" gives seven parts and loses one. An
    // entry with empty lists applies to every branch.
    model::TReportArray set;
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::string part;
        std::istringstream fields(line + "|");
        while (std::getline(fields, part, '|'))
            f.push_back(part);
        f.resize(6);
        model::TReport *r = set.Add();
        r->ReportName = f[0];
        r->ReportBranchs = f[1];
        r->ReportBranchRegions = f[2];
        // Any text but "1" counts as false, including an empty field.
        r->NotPrint = f[3] == "1";
        r->NotPrintBranchNums = f[4];
        r->NotPrintBranchRegionNums = f[5];
    }
    return localdb::NewReportListDocument()->Write(set);
}

using TNames = std::vector<std::string>;

class ReportTest : public RetailTest
{
protected:
    void SetUp() override
    {
        RetailTest::SetUp();
        service = std::make_unique<localdb::TLocalReportService>(pool.get(),
                                                                 localdb::NewReportListDocument());
        Exec("INSERT INTO branch_region (branch_region_num, system_book_code, "
             "branch_region_code, branch_region_name) VALUES (4, '1001', 'R4', '华东')");
        // Branch 8 is the one placed in region 4, so it can be reached by region rules that leave
        // branch 7 out.
        Exec("UPDATE branch SET branch_region_num = 4 WHERE branch_num = 8");
    }

    // Takes finished text, so settings in JSON can be stored as well as report sets. It saves or
    // updates, which lets a test call it again under the same name to replace the text.
    void TenantResource(const std::string &name, const std::string &text)
    {
        model::TBookResource r;
        r.BookCode = "1001";
        r.BookResourceName = name;
        r.BookResourceParam = text;
        localdb::TBookResourceFBDao(Session(), "Firebird").SaveOrUpdate(r);
    }

    // A branch's own set is kept through the same function as the digests, under branch and report
    // name. Unlike the tenant helper, this one takes the compact list and converts it itself.
    void BranchResource(int branch, const std::string &name, const std::string &text)
    {
        localdb::retail::WriteDigest(Session(), "1001", branch, name, ReportSetText(text));
    }

    // The content is stored in Base64, and the branches are a JSON text whose "list" names them;
    // an empty text names none.
    static std::unique_ptr<model::TRetailReport> Template(const std::string &id,
                                                          const std::string &branches)
    {
        auto t = std::make_unique<model::TRetailReport>();
        t->ReportId = id;
        t->ReportName = "模板" + id;
        t->ReportType = "SALES";
        t->FileType = "FR3";
        t->ReportContent = core::Base64EncodeStr("<report " + id + "/>");
        t->BranchNums = branches;
        t->ReportConfig = "按图片方式打印";
        t->UpdateTime = At("2024-02-01 10:00:00");
        return t;
    }

    // A null set gives an empty list, so a comparison of names fails cleanly instead of crashing.
    static std::vector<std::string> Names(const model::TReportArray *set)
    {
        std::vector<std::string> names;
        for (int i = 0; set && i < set->Count(); ++i)
            names.push_back(set->GetItems(i)->ReportName);
        return names;
    }

    std::unique_ptr<localdb::TLocalReportService> service;
};

TEST_F(ReportTest, TemplateRowsRoundTrip)
{
    localdb::TRetailReportFBDao dao(Session(), "Firebird");
    auto t = Template("R1", R"({"list":[5]})");
    t->ReportMemo = " 备注 ";
    dao.Save(*t);
    auto back = dao.Read("R1");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ReportMemo, "备注");
    // The print mode is derived from the configuration text: "按图片方式打印" gives image printing, and
    // the "其他" used for R2 gives text printing.
    EXPECT_EQ(back->ReportPrintMode, localdb::kPrintAsImage);
    auto text = Template("R2", "");
    text->ReportConfig = "其他";
    text->ReportDeleteFlag = true;
    dao.Save(*text);
    EXPECT_EQ(dao.Read("R2")->ReportPrintMode, localdb::kPrintAsText);
    // Both templates have the type SALES, but R2 carries the delete flag and is not counted.
    EXPECT_EQ(dao.FindByType("SALES")->Count(), 1);
    EXPECT_TRUE(dao.HasType("1001", "SALES"));
    EXPECT_EQ(dao.GetLastEditTime("1001", "SALES"), At("2024-02-01 10:00:00"));
    // A type with no templates gives a zero time, not an error.
    EXPECT_EQ(dao.GetLastEditTime("1001", "NONE").Value(), 0.0);
}

TEST_F(ReportTest, LoadReportSetPrefersTheBranchThenTemplatesThenTheTenant)
{
    // 全部 has no lists and applies everywhere, 五店 applies to branch 5, and 华东 applies to branch 9
    // or region 4. Branch 8 therefore gets 华东 through its region, while branch 7 gets 全部 alone.
    TenantResource(kSaleReceiptReport, ReportSetText("全部|||0||\n五店|5||0||\n华东|9|4|0||"));
    // branch 99 takes the tenant's whole set, other branches what applies to them
    EXPECT_EQ(Names(service->LoadReportSet("1001", 99, kSaleReceiptReport).get()),
              (TNames{"全部", "五店", "华东"}));
    EXPECT_EQ(Names(service->LoadReportSet("1001", 7, kSaleReceiptReport).get()), (TNames{"全部"}));
    EXPECT_EQ(Names(service->LoadReportSet("1001", 8, kSaleReceiptReport).get()),
              (TNames{"全部", "华东"}));

    // downloaded templates for the branch come before the tenant's set
    localdb::TRetailReportFBDao dao(Session(), "Firebird");
    dao.Save(*Template("T7", R"({"javaClass":"java.util.ArrayList","list":[7]})"));
    dao.Save(*Template("T5", R"({"list":[5]})"));
    auto fromTemplates = service->LoadReportSet("1001", 7, kSaleReceiptReport);
    ASSERT_EQ(Names(fromTemplates.get()), (TNames{"模板T7"}));
    // The template's content is decoded from Base64 on the way out, and the report type is filled
    // from the file type, FR3, not from SALES.
    EXPECT_EQ(fromTemplates->GetItems(0)->ReportFile, "<report T7/>");
    EXPECT_EQ(fromTemplates->GetItems(0)->ReportType, "FR3");
    EXPECT_EQ(Names(service->LoadReportSet("1001", 8, kSaleReceiptReport).get()),
              (TNames{"全部", "华东"})); // no template applies: falls through

    // the branch's own set wins over everything
    BranchResource(7, kSaleReceiptReport, "本店");
    EXPECT_EQ(Names(service->LoadReportSet("1001", 7, kSaleReceiptReport).get()), (TNames{"本店"}));

    // With nothing stored at any level the result is null, not an empty set.
    EXPECT_EQ(service->LoadReportSet("1001", 7, "OMS订单"), nullptr);
    // This call joins the levels instead of stopping at the first: the branch's own entry comes
    // first, then the tenant's entries that apply. The template T7 is not among them.
    EXPECT_EQ(Names(service->LoadAllReport("1001", 7, kSaleReceiptReport).get()),
              (TNames{"本店", "全部"}));
}

TEST_F(ReportTest, NotPrintEntriesApplyOutsideTheirLists)
{
    // The list of a no-print entry names the branches where the report is suppressed. 停印 names 5,
    // so it is still offered at branch 7 and is left out at branch 5.
    TenantResource("电子钱包存款报表", ReportSetText("停印|||1|5|\n空||||||"));
    auto at7 = service->LoadReportSet("1001", 7, "电子钱包存款报表");
    EXPECT_EQ(Names(at7.get()), (TNames{"停印", "空"}));
    EXPECT_EQ(Names(service->LoadReportSet("1001", 5, "电子钱包存款报表").get()), (TNames{"空"}));
}

TEST_F(ReportTest, CheckNotReportReadsTheSettingFirst)
{
    // With no setting stored, the answer comes from the report set: the entry names branch 7, so
    // printing is off there and stays on at 5.
    TenantResource(kSaleReceiptReport, ReportSetText("停印|||1|7|"));
    EXPECT_TRUE(service->CheckNotReport("1001", 7, kSaleReceiptReport));
    EXPECT_FALSE(service->CheckNotReport("1001", 5, kSaleReceiptReport));

    // The setting now decides, although the report set still suppresses branch 7: noPrint false
    // lets the report print.
    TenantResource("销售单不打印设置", R"({"noPrint":false,"branchNums":[7]})");
    EXPECT_FALSE(service->CheckNotReport("1001", 7, kSaleReceiptReport));
    TenantResource("销售单不打印设置",
                   R"({"noPrint":true,"branchNums":[],"branchRegionNums":[4]})");
    // The branch list is empty, so region 4 decides: branch 8 belongs to it and branch 7 does not.
    EXPECT_TRUE(service->CheckNotReport("1001", 8, kSaleReceiptReport));
    EXPECT_FALSE(service->CheckNotReport("1001", 7, kSaleReceiptReport));
    TenantResource("销售单不打印设置", "not json");
    // An unreadable setting counts as "print" and does not fall back to the report set, which
    // would have answered true for branch 7.
    EXPECT_FALSE(service->CheckNotReport("1001", 7, kSaleReceiptReport));

    // a setting-only kind without its setting never consults the report set
    TenantResource("零售交班报表", ReportSetText("停印|||1|7|"));
    // The set stored above would suppress branch 7, so false shows that it was not read.
    EXPECT_FALSE(service->CheckNotReport("1001", 7, "零售交班报表"));
}

TEST_F(ReportTest, DownloadedTemplatesAndTheirDigest)
{
    // No digest is stored yet, so any offered one asks for a download.
    EXPECT_TRUE(service->CheckUpdateRetailReport("1001", 7, "", "M1"));
    model::TRetailReportArray reports;
    reports.Add(Template("A", ""));
    reports.Add(Template("B", ""));
    // Stores the templates and the digest M1 in one call; from then on M1 means nothing new, while
    // M2 still asks for an update.
    service->SynchRetailReports("1001", "SALES", &reports, 7, "M1");
    EXPECT_FALSE(service->CheckUpdateRetailReport("1001", 7, "", "M1"));
    EXPECT_TRUE(service->CheckUpdateRetailReport("1001", 7, "", "M2"));
    EXPECT_TRUE(service->CheckNewPrint("1001", kSaleReceiptReport));
    EXPECT_FALSE(service->CheckNewPrint("1001", "OMS订单"));
    EXPECT_EQ(service->GetReportLastEditTime("1001", "SALES"), At("2024-02-01 10:00:00"));

    model::TRetailReportArray one;
    one.Add(Template("C", ""));
    service->SynchRetailReports("1001", "SALES", &one, 7, "M2");
    // The second download replaces the templates of its type: A and B are gone and C alone
    // remains.
    EXPECT_EQ(localdb::TRetailReportFBDao(Session(), "Firebird").FindAll()->Count(), 1);

    model::TReportArray set;
    set.Add()->ReportName = "新";
    service->SaveReportSet(&set, "OMS订单", "1001", 7);
    // The set was saved with branch 7 but is found from branch 99, which reads the tenant's set.
    EXPECT_EQ(Names(service->LoadReportSet("1001", 99, "OMS订单").get()), (TNames{"新"}));
}

TEST_F(ReportTest, ScopeRules)
{
    // The arguments are the branch list, the region list, then the branch and its region. Two
    // empty lists mean no limit.
    EXPECT_TRUE(localdb::InReportScope("", "", 4, 0));
    EXPECT_TRUE(localdb::InReportScope("3,5", "", 5, 0));
    EXPECT_FALSE(localdb::InReportScope("3,5", "", 4, 0));
    // Matching either list is enough: branch 4 is not in "3 5", but region 2 is in the second
    // list.
    EXPECT_TRUE(localdb::InReportScope("3 5", "2", 4, 2));
    EXPECT_FALSE(localdb::InReportScope("", "0", 4, 0)); // region 0 is in no list
    EXPECT_TRUE(localdb::NoPrintSettingOf("营业日统计报表").SettingOnly);
    // A report with no setting of its own gets an empty name instead of an error.
    EXPECT_EQ(localdb::NoPrintSettingOf("其他").Name, "");
}

} // namespace
} // namespace retailtest
