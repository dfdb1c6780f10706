// The rules every printout shares: where its template comes from (the override file in the
// program folder, then the kind's report records, then the print form's built-in template),
// how a record is chosen, the per-branch switch that turns a kind off, and where the report
// goes (the brand dispatch first, else the named printer or the preview).
#pragma once

#include "model/reports.h"
#include "platform/printing/IBrandPrintDispatch.h"
#include "reports/engine/Report.h"
#include "reports/templates/ChooseReport.h"
#include "reports/templates/ReportLists.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}
namespace services {
class ICacheContext;
class IReportService;
} // namespace services

namespace reports {

class PrintForm;

inline constexpr const char *kNoDefaultReportText = "请设置默认报表格式！";

//! What the printing rules use of the running till; the shell fills it at start-up.
struct ReportEnvironment
{
    //! The application cache the kinds' records are kept in.
    services::ICacheContext *cache = nullptr;
    //! The report service (local first, as the factories hand it out).
    std::function<std::shared_ptr<services::IReportService>()> reportService;
    core::IPrompt *prompt = nullptr;
    //! The till's tenant code and branch number.
    std::string bookCode;
    int branchNum = 0;
    //! The program folder: the override files are in its "report" folder.
    std::filesystem::path programDir;
    IReportChooser *chooser = nullptr;
    //! Null: no brand printers (every report goes to a system printer or the preview).
    platform::printing::IBrandPrintDispatch *dispatch = nullptr;
    //! The preview: shows the report and answers whether the cashier asked to print. Unset:
    //! the Qt preview.
    std::function<bool(Report &)> preview;
    //! Printing on a named system printer, the report `copies` times. Unset: the picture
    //! renderer through Qt print support (the system's default printer is never changed).
    std::function<bool(Report &, const std::string &printerName, int copies)> systemPrint;
};

//! The environment of this process (null clears it); it must outlive every print.
void SetReportEnvironment(ReportEnvironment *environment);
//! core::Exception "报表环境尚未设置" before one is set.
ReportEnvironment &Environment();

//! True unless the report service's CheckNotReport answers true; asked on every call.
bool IsReportPrintEnabled(const std::string &kind);
//! The same answer, remembered for the life of the process for the seven kinds with a print
//! switch memory (other kinds are asked every time). A failed ask raises and leaves the kind
//! "not yet asked".
bool IsReportPrintEnabledCached(const std::string &kind);
//! Forgets every remembered answer (the memory of a new process; for tests).
void ResetReportPrintSwitches();
//! Forgets the remembered answer of one kind: it is asked again on its next use (a download
//! may have brought or removed its format).
void ForgetReportPrintSwitch(const std::string &kind);

//! How a record of a kind is taken: the only record when it is the default, else the choice
//! dialog (the larger one of the label kinds for ChooseBarOrDefault); or the last record.
enum class TemplateSelection { ChooseOrDefault, LastRecord, ChooseBarOrDefault };

//! Where a printout's template comes from, once it is settled: the override file, a report
//! record (kept alive with its list), or neither (the print form's built-in template).
struct KindTemplate
{
    std::filesystem::path file;
    std::shared_ptr<const model::TReportArray> records;
    const model::TReport *record = nullptr;
};

//! Settles the printout's template without loading it (the choice dialog and the warning of a
//! missing default are shown here); false when the printout is abandoned.
bool ChooseKindTemplate(const std::string &fileName,
                        const std::string &kind,
                        TemplateSelection selection,
                        KindTemplate &chosen);
//! Loads a settled template into the report. The print mode starts as "按文本方式打印" and
//! takes the record's mode.
void LoadChosenTemplate(Report &report,
                        const KindTemplate &chosen,
                        const std::string &kind,
                        std::string &printMode);

//! Loads the printout's template into the report; false when the printout is abandoned. The
//! print mode starts as "按文本方式打印" and takes the chosen record's mode.
bool LoadKindTemplate(Report &report,
                      const std::string &fileName,
                      const std::string &kind,
                      TemplateSelection selection,
                      std::string &printMode);

//! The override file of a name such as "report/PosOrder.fr3" in the program folder: the exact
//! name, else a name that differs only in letter case in the same folder; empty when none.
std::filesystem::path FindOverrideFile(const std::filesystem::path &programDir,
                                       const std::string &fileName);

//! Sends a loaded report to its printer: the brand dispatch first; else the named printer when
//! `autoPrint`, or the preview. True when the report went to a printer.
bool PrintLoadedReport(Report &report,
                       const std::string &printerName,
                       bool autoPrint,
                       const std::string &printMode,
                       bool pictures,
                       bool defaultTemplate);

//! The part of PrintLoadedReport after the brand dispatch: the named printer when
//! `autoPrint`, else the preview and, when the cashier asks, the printer. The report prints
//! `copies` times (each print with the template's own copies).
bool PrintOnSystemPrinter(Report &report, const std::string &printerName, bool autoPrint, int copies = 1);

//! One printout of a kind.
struct KindPrintRequest
{
    std::string kind;
    //! The override file; unset takes the kinds table's.
    std::optional<std::string> overrideFile;
    TemplateSelection selection = TemplateSelection::ChooseOrDefault;
    std::string printerName;
    bool autoPrint = true;
    //! Ask the per-branch switch (IsReportPrintEnabledCached) first.
    bool checkSwitch = false;
    //! Tell the brand printers when the built-in template prints (the sales receipt).
    bool markDefaultTemplate = false;
};

//! The switch, the template lookup, the form's data, and PrintLoadedReport. True when the
//! report went to a printer.
bool PrintKindReport(PrintForm &form, const KindPrintRequest &request);

} // namespace reports
