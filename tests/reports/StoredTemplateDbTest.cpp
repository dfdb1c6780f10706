// A stored report document in a kind's format list on the embedded database, read through the
// real local report service: it prints, a second print does not parse it again, and a record
// whose text changed is read anew.
#include "Fr3TestDocs.h"
#include "ReportTestSupport.h"
#include "RetailTest.h"
#include "core/Gbk.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/LocalReportService.h"
#include "localdb/retail/RetailParamReaders.h"
#include "platform/SettingsFile.h"
#include "reports/fr3/Fr3TemplateReader.h"

#include <gtest/gtest.h>

namespace {

using namespace fr3test;

// Saves a one-record format list as a resource of the book, prints it by kind, and compares both
// the printed text and the number of parses. SetUp connects the print environment to the embedded
// database and registers the reader; Store must then run before Printed, as it writes the record
// that the print looks up. The kind name ties the two together, being the resource name, the host
// cache key and the kind of the print request.
const char *const kShiftKind = "零售交班报表";

class StoredTemplateDbTest : public retailtest::RetailTest, public reporttest::PrintingFixture
{
protected:
    void SetUp() override
    {
        RetailTest::SetUp();
        document = localdb::NewReportListDocument();
        // Each call builds a new service over the same pool and document, so nothing held in a
        // service object carries over from one print to the next.
        env.reportService = [this] {
            return std::static_pointer_cast<services::IReportService>(
                std::make_shared<localdb::TLocalReportService>(pool.get(), document));
        };
        reader->Forget();
        // A fatal failure in SetUp keeps the test body from running without a reader.
        ASSERT_TRUE(reports::fr3::RegisterStoredTemplateReader(
            platform::SettingsFile::InProgramDir(folder.Path())));
    }

    void Store(const std::string &templateText)
    {
        model::TReportArray set;
        model::TReport *record = set.Add();
        record->ReportName = "交班格式";
        // The request in Printed names no format, so the record is marked as the default.
        record->ReportDefault = true;
        record->ReportFile = templateText;
        record->ReportPrintMode = "按图片方式打印";
        model::TBookResource resource;
        resource.BookCode = "1001";
        resource.BookResourceName = kShiftKind;
        resource.BookResourceParam = document->Write(set);
        localdb::TBookResourceFBDao(Session(), "Firebird").SaveOrUpdate(resource);
        // Dropped after the save; a list cached under this name by an earlier print could
        // otherwise hide the new text.
        host.RemoveCache(kShiftKind);
    }

    std::string Printed()
    {
        // Cleared so that the size check below counts this print alone.
        dispatch.calls.clear();
        reports::KindPrintRequest request;
        request.kind = kShiftKind;
        request.printerName = "COM1";
        EXPECT_TRUE(reports::PrintKindReport(form, request));
        // EXPECT_TRUE above does not stop the function, so this guards the access to calls[0]; the
        // marker text then fails the caller's comparison.
        if (dispatch.calls.size() != 1)
            return "(no print)";
        EXPECT_EQ(dispatch.calls[0].printMode, "按图片方式打印");
        std::string text;
        for (const std::string &line : dispatch.calls[0].lines)
            text += core::GbkToUtf8(line) + "\n";
        return text;
    }

    static std::string ShiftDocument(const std::string &title)
    {
        // The title is centred over 32 columns; each data row has the name in columns 0 to 20 and
        // the money right-aligned in 20 to 32.
        return Document(
            {Band("TfrxReportTitle", "T", 0, 1,
                  {Memo("Title", 0, 32, 0, title + "[Order.\"OrderNo\"]",
                        "HAlign=\"haCenter\" WordWrap=\"False\"")}),
             Band("TfrxMasterData", "M", 1, 1,
                  {Memo("Name", 0, 20, 0, "[Lines.\"Name\"]", "WordWrap=\"False\""),
                   Memo("Money", 20, 32, 0, "[Lines.\"Money\"]",
                        "HAlign=\"haRight\" WordWrap=\"False\" DisplayFormat.Kind=\"fkNumeric\" "
                        "DisplayFormat.FormatStr=\"0.00\"")},
                  "DataSetName=\"Lines\"")});
    }

    std::shared_ptr<localdb::IReportSetDocument> document;
    std::shared_ptr<reports::fr3::Fr3TemplateReader> reader = reports::fr3::StoredTemplateReader();
    reporttest::TestReceiptForm form;
};

TEST_F(StoredTemplateDbTest, AStoredDocumentPrintsAndIsParsedOncePerText)
{
    dispatch.brands = {"COM1"};
    form.orderNo = "S7";
    form.lines = {{"现金", 1, 1200.5}, {"微信支付", 1, 88}};
    Store(ShiftDocument("交班表"));

    // The count is compared as a difference, so parses made before this test do not matter.
    const int before = reader->Parses();
    // "交班表S7" takes 8 columns, three double-width characters and two single ones, so (32 - 8) / 2
    // = 12 spaces stand before it.
    const std::string expected = "            交班表S7\n"
                                 "现金                     1200.50\n"
                                 "微信支付                   88.00\n";
    EXPECT_EQ(Printed(), expected);
    EXPECT_EQ(reader->Parses(), before + 1);
    // The second print takes what was read.
    EXPECT_EQ(Printed(), expected);
    EXPECT_EQ(reader->Parses(), before + 1);

    // A changed text is read again.
    Store(ShiftDocument("新交班表"));
    // The longer title takes 10 columns, which leaves 11 spaces in front.
    EXPECT_EQ(Printed(), "           新交班表S7\n"
                         "现金                     1200.50\n"
                         "微信支付                   88.00\n");
    EXPECT_EQ(reader->Parses(), before + 2);
}

} // namespace
