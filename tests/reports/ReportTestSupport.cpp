#include "ReportTestSupport.h"

#include "core/Exception.h"
#include "platform/printing/IPrintableReport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace reporttest {

// The line is inserted as it stands, so a caller must escape markup characters itself; bracketed
// field expressions pass through to the engine.
std::string OneLineTemplate(const std::string &line)
{
    return "<TillReport version=\"1\"><Page width=\"58\" columns=\"32\"/><ReportTitle><Row>"
           "<Text width=\"*\">"
           + line + "</Text></Row></ReportTitle></TillReport>";
}

std::unique_ptr<model::TReportArray> MakeRecords(const std::vector<RecordSpec> &specs)
{
    auto list = std::make_unique<model::TReportArray>();
    for (const RecordSpec &spec : specs) {
        model::TReport *record = list->Add();
        record->ReportName = spec.name;
        record->ReportDefault = spec.isDefault;
        // Without a file the record prints its own name, so the printed line tells a test which
        // record was used.
        record->ReportFile = spec.file.empty() ? OneLineTemplate(spec.name) : spec.file;
        record->ReportPrintMode = spec.printMode;
    }
    return list;
}

std::unique_ptr<model::TReportArray> FakeReportService::LoadReportSet(
    const std::string &ABookCode, std::int32_t ABranchNum, const std::string &AReportType)
{
    // Counted before the scripted failure is raised, so failed loads show up in the count too.
    ++loads[AReportType];
    lastBook = ABookCode;
    lastBranch = ABranchNum;
    if (failure)
        throw core::Exception(*failure);
    const auto found = records.find(AReportType);
    // An unscripted type gives an empty list, never null.
    if (found == records.end())
        return std::make_unique<model::TReportArray>();
    return MakeRecords(found->second);
}

bool FakeReportService::CheckNotReport(const std::string &ABookCode,
                                       std::int32_t ABranchNum,
                                       const std::string &AReportType)
{
    ++checks[AReportType];
    lastBook = ABookCode;
    lastBranch = ABranchNum;
    if (failure)
        throw core::Exception(*failure);
    // A type nobody scripted is added here as false, which means it may print.
    return notPrint[AReportType];
}

bool RecordingDispatch::PrintReportByBrand(const std::string &printerName,
                                           platform::printing::IPrintableReport &report,
                                           const std::string &printMode,
                                           bool pictures,
                                           bool defaultTemplate)
{
    // False says the printer is not a brand printer. Nothing is exported or recorded then.
    if (std::find(brands.begin(), brands.end(), printerName) == brands.end())
        return false;
    Call call{printerName, printMode, pictures, defaultTemplate, {}};
    // Exported before the call is stored, so an export that throws leaves no record in calls.
    call.lines = report.ExportTextLines(workFolder / "pos.txt");
    calls.push_back(std::move(call));
    return true;
}

bool RecordingDispatch::PrintLabelByBrand(const std::string &printerName,
                                          platform::printing::IPrintableReport &report,
                                          int copies)
{
    if (std::find(brands.begin(), brands.end(), printerName) == brands.end())
        return false;
    Call call{printerName, platform::printing::kPicturePrintMode, false, false, {}};
    call.copies = copies;
    // A text template gives its lines; a positioned label is drawn as the label printers take it.
    try {
        call.lines = report.ExportTextLines(workFolder / "pos.txt");
    } catch (const std::exception &) {
        // Reached when the text export throws. If the picture fails as well, the label counts as
        // not printed and is not recorded; if it succeeds, the call is kept with empty lines.
        if (!report.ExportPicture(workFolder / "label.bmp"))
            return false;
    }
    calls.push_back(std::move(call));
    return true;
}

const model::TReport *FakeChooser::ChooseReport(const model::TReportArray &records)
{
    ++shown;
    // The names and the preselected row are taken from the program's own choice model, so tests
    // check its rules and not a copy of them.
    reports::ChooseReportModel model(records);
    names = model.Names();
    preselected = model.Selected();
    if (!answer)
        return nullptr;
    // The answer is a row index into records and is not range-checked here. The result points into
    // the caller's list and is valid only as long as that list.
    return records.GetItems(*answer);
}

const model::TReport *FakeChooser::ChooseBarReport(const model::TReportArray &records)
{
    return ChooseReport(records);
}

// The order data set has one fixed row. The getters capture this and read orderNo when asked, so a
// test may set it after construction, but the form must stay at its address.
TestReceiptForm::TestReceiptForm()
    : reports::PrintForm("POS单据报表")
    , m_order("Order", [] { return 1; })
    , m_lines("Lines", lines)
{
    m_order.Field("OrderNo", [this](int) { return reports::ReportValue(orderNo); });
    m_lines.Column("Name", [](const Line &line) { return reports::ReportValue(line.name); })
        .Column("Qty", [](const Line &line) { return reports::ReportValue(line.qty); })
        .Column("Money", [](const Line &line) { return reports::ReportValue(line.money); });
    AddDataSet(m_order);
    AddDataSet(m_lines);
    // Stays "0.00" unless a test sets it, since Fill only counts its calls.
    Variables().Set("Var_Total_Money", std::string("0.00"));
}

std::string TestReceiptForm::BuiltInTemplateText() const
{
    return reports::ResourceText(":/reports/TestReceipt.xml");
}

void TestReceiptForm::BeforeObjectPrint(const std::string &name, reports::PrintObject &)
{
    hooked.push_back(name);
}

PrintingFixture::PrintingFixture()
{
    env.cache = &host;
    // Reads the service member at each ask, so a test may replace the pointer, or the whole
    // function, after construction.
    env.reportService = [this] {
        return std::static_pointer_cast<services::IReportService>(service);
    };
    env.prompt = &prompt;
    env.bookCode = "1001";
    env.branchNum = 7;
    env.programDir = folder.Path();
    env.chooser = &chooser;
    env.dispatch = &dispatch;
    env.preview = [this](reports::Report &) {
        ++previews;
        return previewAsksPrint;
    };
    env.systemPrint = [this](reports::Report &, const std::string &printer, int copies) {
        systemPrints.push_back(printer);
        systemPrintCopies.push_back(copies);
        return true;
    };
    dispatch.workFolder = folder.Path();
    // Only the address of env is registered. Later changes to its fields therefore take effect at
    // once, and two fixtures must not be alive together, as they would share the one registration.
    reports::SetReportEnvironment(&env);
    // The switches outlive a single test, so they are reset both here and in the destructor.
    reports::ResetReportPrintSwitches();
    prompt.SetRequireAllAnswered(true);
}

PrintingFixture::~PrintingFixture()
{
    // Runs before the members are destroyed, so the global pointer never refers to a dead env.
    reports::SetReportEnvironment(nullptr);
    reports::ResetReportPrintSwitches();
}

void PrintingFixture::WriteFile(const std::string &relative, const std::string &text)
{
    const std::filesystem::path path = folder / relative;
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line ends as given. The temporary stream closes at the end of the
    // statement, so the file is complete on return; an existing one is overwritten.
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace reporttest
