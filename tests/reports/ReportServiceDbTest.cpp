// A kind's report records read through the real local report service on the embedded database,
// and printed: the report set is stored as the tenant resource named after the kind.
#include "ReportTestSupport.h"
#include "RetailTest.h"
#include "core/Gbk.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/LocalReportService.h"
#include "localdb/retail/RetailParamReaders.h"

#include <gtest/gtest.h>

namespace {

// The PrintingFixture base has already registered env by pointer in its constructor, so swapping
// env.reportService in SetUp is enough to replace the fake service with the local one.
class ReportServiceDbTest : public retailtest::RetailTest, public reporttest::PrintingFixture
{
protected:
    void SetUp() override
    {
        RetailTest::SetUp();
        document = localdb::NewReportListDocument();
        // A new service is built at each ask, so serviceAsks counts requests for a service, not
        // loads. The lambda reads pool and document through this when it is called.
        env.reportService = [this] {
            ++serviceAsks;
            return std::static_pointer_cast<services::IReportService>(
                std::make_shared<localdb::TLocalReportService>(pool.get(), document));
        };
    }

    std::shared_ptr<localdb::IReportSetDocument> document;
    int serviceAsks = 0;
};

TEST_F(ReportServiceDbTest, StoredSetIsReadOnceAndServedFromTheCache)
{
    const std::string shiftTemplate =
        "<TillReport version=\"1\"><Page width=\"58\" columns=\"32\"/><ReportTitle><Row>"
        "<Text width=\"*\" align=\"center\">交班表[Order.\"OrderNo\"]</Text></Row></ReportTitle>"
        "</TillReport>";
    model::TReportArray set;
    model::TReport *first = set.Add();
    first->ReportName = "交班格式";
    first->ReportDefault = true;
    first->ReportFile = shiftTemplate;
    model::TBookResource resource;
    resource.BookCode = "1001";
    resource.BookResourceName = "零售交班报表";
    // Written with the same document object the service is given, so the stored text has the form
    // the service parses.
    resource.BookResourceParam = document->Write(set);
    ASSERT_NE(resource.BookResourceParam.find("<报表列表>"), std::string::npos);
    // The row has to be stored before the first lookup, because the list found then is the one
    // served afterwards.
    localdb::TBookResourceFBDao(Session(), "Firebird").SaveOrUpdate(resource);

    const auto list = reports::GetCacheReportList("零售交班报表");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->GetItems(0)->ReportName, "交班格式");
    EXPECT_TRUE(list->GetItems(0)->ReportDefault);
    const auto again = reports::GetCacheReportList("零售交班报表");
    // Comparing pointers proves that the cached object came back; an equal but reloaded list would
    // fail.
    EXPECT_EQ(again.get(), list.get());
    // The template is markup with quotes of its own, carried inside the set's text, so this checks
    // that it survives the round trip unchanged.
    EXPECT_EQ(list->GetItems(0)->ReportFile, shiftTemplate);
    EXPECT_EQ(serviceAsks, 1);

    // And the record prints.
    dispatch.brands = {"COM1"};
    reporttest::TestReceiptForm form;
    form.orderNo = "S7";
    reports::KindPrintRequest request;
    request.kind = "零售交班报表";
    request.printerName = "COM1";
    ASSERT_TRUE(reports::PrintKindReport(form, request));
    ASSERT_EQ(dispatch.calls.size(), 1u);
    ASSERT_EQ(dispatch.calls[0].lines.size(), 1u);
    // The page has 32 columns. The three Chinese characters take 2 each and "S7" takes 2, so 8 are
    // used and centring leaves (32 - 8) / 2 = 12 leading spaces.
    EXPECT_EQ(core::GbkToUtf8(dispatch.calls[0].lines[0]), std::string(12, ' ') + "交班表S7");
    EXPECT_EQ(serviceAsks, 1);
}

} // namespace
