// A kind's report records read through the real local report service on the embedded database,
// and printed: the report set is stored as the tenant resource named after the kind.
#include "ReportTestSupport.h"
#include "RetailTest.h"
#include "core/Gbk.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/LocalReportService.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>

namespace {

//! The report-set document until the parameter documents bring theirs: <Reports> with one
//! <Report name default printMode> per record, the template text as its content.
class SimpleReportSet final : public localdb::IReportSetDocument
{
public:
    std::unique_ptr<model::TReportArray> Read(const std::string &text) override
    {
        ++reads;
        pugi::xml_document document;
        if (!document.load_string(text.c_str()))
            throw std::runtime_error("报表集格式错误");
        auto set = std::make_unique<model::TReportArray>();
        for (const pugi::xml_node &node : document.child("Reports").children("Report")) {
            model::TReport *record = set->Add();
            record->ReportName = node.attribute("name").value();
            record->ReportDefault = node.attribute("default").as_bool();
            record->ReportPrintMode = node.attribute("printMode").value();
            record->ReportFile = node.text().get();
        }
        return set;
    }
    std::string Write(const model::TReportArray &) override { return {}; }
    int reads = 0;
};

class ReportServiceDbTest : public retailtest::RetailTest, public reporttest::PrintingFixture
{
protected:
    void SetUp() override
    {
        RetailTest::SetUp();
        document = std::make_shared<SimpleReportSet>();
        env.reportService = [this] {
            ++serviceAsks;
            return std::static_pointer_cast<services::IReportService>(
                std::make_shared<localdb::TLocalReportService>(pool.get(), document));
        };
    }

    std::shared_ptr<SimpleReportSet> document;
    int serviceAsks = 0;
};

TEST_F(ReportServiceDbTest, StoredSetIsReadOnceAndServedFromTheCache)
{
    const std::string shiftTemplate =
        "<TillReport version=\"1\"><Page width=\"58\" columns=\"32\"/><ReportTitle><Row>"
        "<Text width=\"*\" align=\"center\">交班表[Order.\"OrderNo\"]</Text></Row></ReportTitle>"
        "</TillReport>";
    pugi::xml_document set;
    pugi::xml_node reportsNode = set.append_child("Reports");
    pugi::xml_node first = reportsNode.append_child("Report");
    first.append_attribute("name") = "交班格式";
    first.append_attribute("default") = "true";
    first.text() = shiftTemplate.c_str();
    std::ostringstream text;
    set.save(text);
    model::TBookResource resource;
    resource.BookCode = "1001";
    resource.BookResourceName = "零售交班报表";
    resource.BookResourceParam = text.str();
    localdb::TBookResourceFBDao(Session(), "Firebird").SaveOrUpdate(resource);

    const auto list = reports::GetCacheReportList("零售交班报表");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->GetItems(0)->ReportName, "交班格式");
    EXPECT_TRUE(list->GetItems(0)->ReportDefault);
    const auto again = reports::GetCacheReportList("零售交班报表");
    EXPECT_EQ(again.get(), list.get());
    EXPECT_EQ(serviceAsks, 1);
    EXPECT_EQ(document->reads, 1);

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
    EXPECT_EQ(core::GbkToUtf8(dispatch.calls[0].lines[0]), std::string(12, ' ') + "交班表S7");
    EXPECT_EQ(serviceAsks, 1);
}

} // namespace
