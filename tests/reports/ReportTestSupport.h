// What the report tests share: a report service that answers scripted record lists, a brand
// dispatch that records what it was given, a choice dialog that answers as told, a print form
// with a small receipt, and the environment of the printing rules over a real cache in a
// temporary program folder.
#pragma once

#include "model/reports.h"
#include "platform/printing/IBrandPrintDispatch.h"
#include "reports/engine/DataSet.h"
#include "reports/templates/ChooseReport.h"
#include "reports/templates/PrintForm.h"
#include "reports/templates/ReportPrinting.h"
#include "services/shifts.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace reporttest {

//! A template of the till's format with one title line (and nothing else).
std::string OneLineTemplate(const std::string &line);

struct RecordSpec
{
    RecordSpec(std::string name_,
               bool default_ = false,
               std::string file_ = {},
               std::string mode_ = {})
        : name(std::move(name_))
        , isDefault(default_)
        , file(std::move(file_))
        , printMode(std::move(mode_))
    {}
    std::string name;
    bool isDefault = false;
    std::string file;
    std::string printMode;
};

std::unique_ptr<model::TReportArray> MakeRecords(const std::vector<RecordSpec> &specs);

class FakeReportService final : public services::TLocalReportServiceBase
{
public:
    std::unique_ptr<model::TReportArray> LoadReportSet(const std::string &ABookCode,
                                                       std::int32_t ABranchNum,
                                                       const std::string &AReportType) override;
    bool CheckNotReport(const std::string &ABookCode,
                        std::int32_t ABranchNum,
                        const std::string &AReportType) override;

    std::map<std::string, std::vector<RecordSpec>> records;
    std::map<std::string, bool> notPrint;
    //! When set, every call raises this text.
    std::optional<std::string> failure;
    std::map<std::string, int> loads;
    std::map<std::string, int> checks;
    std::string lastBook;
    int lastBranch = 0;
};

class RecordingDispatch final : public platform::printing::IBrandPrintDispatch
{
public:
    struct Call
    {
        std::string printerName;
        std::string printMode;
        bool pictures = false;
        bool defaultTemplate = false;
        std::vector<std::string> lines; // GBK
        //! A label: the copies asked (0 for a receipt); a label that prints as a picture only
        //! has no lines.
        int copies = 0;
    };

    bool PrintReportByBrand(const std::string &printerName,
                            platform::printing::IPrintableReport &report,
                            const std::string &printMode,
                            bool pictures,
                            bool defaultTemplate) override;
    bool PrintLabelByBrand(const std::string &printerName,
                           platform::printing::IPrintableReport &report,
                           int copies) override;

    //! The printer names it takes as brand printers.
    std::vector<std::string> brands;
    std::filesystem::path workFolder;
    std::vector<Call> calls;
};

class FakeChooser final : public reports::IReportChooser
{
public:
    const model::TReport *ChooseReport(const model::TReportArray &records) override;
    const model::TReport *ChooseBarReport(const model::TReportArray &records) override;

    //! The row to answer; nothing cancels.
    std::optional<int> answer;
    int shown = 0;
    //! The names shown and the row preselected at the last show.
    std::vector<std::string> names;
    int preselected = -2;
};

//! A small receipt form: the order, its lines and the total.
class TestReceiptForm : public reports::PrintForm
{
public:
    struct Line
    {
        std::string name;
        double qty = 0;
        double money = 0;
    };

    TestReceiptForm();
    void Fill() override { ++fills; }

    std::string orderNo = "A001";
    std::vector<Line> lines;
    int fills = 0;
    std::vector<std::string> hooked;

protected:
    std::string BuiltInTemplateText() const override;
    void BeforeObjectPrint(const std::string &name, reports::PrintObject &object) override;

private:
    reports::FieldDataSet m_order;
    reports::ListDataSet<Line> m_lines;
};

//! The environment of the printing rules for one test.
class PrintingFixture
{
public:
    PrintingFixture();
    ~PrintingFixture();

    testsupport::TempDir folder;
    testsupport::TestHost host;
    testsupport::ScriptedPrompt prompt;
    std::shared_ptr<FakeReportService> service = std::make_shared<FakeReportService>();
    RecordingDispatch dispatch;
    FakeChooser chooser;
    reports::ReportEnvironment env;
    std::vector<std::string> systemPrints;
    //! The copies asked of each system print.
    std::vector<int> systemPrintCopies;
    int previews = 0;
    bool previewAsksPrint = false;

    //! Writes a file under the program folder.
    void WriteFile(const std::string &relative, const std::string &text);
};

} // namespace reporttest
