/*
 * Takes a printout from its kind to a printer. PrintKindReport runs the whole path: the print
 * switch, the template choice, the form's data, then the brand dispatch or the system printer.
 * Choosing and loading a template are separate steps joined by a KindTemplate, so a choice can be
 * settled before a report is touched. The steps share the process-wide environment, which must be
 * set first, and a locked map of remembered switch answers.
 */
#include "reports/templates/ReportPrinting.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "reports/engine/Preview.h"
#include "reports/templates/PrintForm.h"
#include "reports/templates/ReportKinds.h"
#include "services/context/HostContext.h"
#include "services/shifts.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <system_error>

namespace reports {

namespace {

// Not owned here. The atomic covers only the pointer; the fields behind it are read without a
// lock.
std::atomic<ReportEnvironment *> g_environment{nullptr};

// NotAsked must stay first: a new map entry is value-initialised to zero, which has to mean that
// no answer is known.
enum class SwitchState { NotAsked, Disabled, Enabled };

std::mutex g_switchMutex;
std::map<std::string, SwitchState> g_switches;

//! The kinds whose switch is read once per process.
bool HasSwitchMemory(const std::string &kind)
{
    static const char *const kinds[] = {kind::PosOrder,
                                        kind::CardDeposit,
                                        kind::OmsOrder,
                                        kind::CardConsume,
                                        kind::PointExchange,
                                        kind::OrderLabel,
                                        kind::OtherInOut};
    return std::any_of(
        std::begin(kinds), std::end(kinds), [&](const char *name) { return kind == name; });
}

// Folds only ASCII letters, so "PosOrder.FR3" becomes "posorder.fr3" while the bytes of Chinese
// names stay as they are, whatever the locale.
std::string Folded(const std::string &text)
{
    std::string folded = text;
    std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return folded;
}

bool ShowPreview(Report &report)
{
    // The model is declared before the dialog that refers to it, so it is destroyed after it. The
    // answer is read once exec returns.
    PreviewModel model(report.PreviewPages());
    ReportPreviewDialog dialog(model);
    dialog.exec();
    return model.PrintAsked();
}

} // namespace

void SetReportEnvironment(ReportEnvironment *environment)
{
    g_environment.store(environment);
}

ReportEnvironment &Environment()
{
    ReportEnvironment *environment = g_environment.load();
    if (environment == nullptr)
        throw core::Exception("报表环境尚未设置");
    return *environment;
}

bool IsReportPrintEnabled(const std::string &kind)
{
    ReportEnvironment &env = Environment();
    std::shared_ptr<services::IReportService> service = env.reportService();
    // The service answers whether the kind is turned off, hence the negation.
    return !service->CheckNotReport(env.bookCode, env.branchNum, kind);
}

bool IsReportPrintEnabledCached(const std::string &kind)
{
    if (!HasSwitchMemory(kind))
        return IsReportPrintEnabled(kind);
    {
        std::lock_guard<std::mutex> lock(g_switchMutex);
        // A kind seen for the first time is inserted as NotAsked and falls through to the question
        // below.
        SwitchState &state = g_switches[kind];
        if (state != SwitchState::NotAsked)
            return state == SwitchState::Enabled;
        state = SwitchState::NotAsked;
    }
    // Asked outside the lock: the service may show dialogs or take its time.
    const bool enabled = IsReportPrintEnabled(kind);
    // Reached only when the service has answered; if it raised, the entry is still NotAsked. Two
    // first callers may both ask, and the later answer is the one kept.
    std::lock_guard<std::mutex> lock(g_switchMutex);
    g_switches[kind] = enabled ? SwitchState::Enabled : SwitchState::Disabled;
    return enabled;
}

void ResetReportPrintSwitches()
{
    std::lock_guard<std::mutex> lock(g_switchMutex);
    g_switches.clear();
}

void ForgetReportPrintSwitch(const std::string &kind)
{
    std::lock_guard<std::mutex> lock(g_switchMutex);
    g_switches.erase(kind);
}

std::filesystem::path FindOverrideFile(const std::filesystem::path &programDir,
                                       const std::string &fileName)
{
    // Without this an empty name would lead to a search around the program folder itself.
    if (fileName.empty())
        return {};
    std::string relative = fileName;
    // Names may be written with either slash: "report\PosOrder.fr3" is looked up as
    // "report/PosOrder.fr3".
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::filesystem::path exact = programDir / relative;
    std::error_code error;
    if (std::filesystem::is_regular_file(exact, error))
        return exact;
    // Names on the shop PCs ignore letter case; here the folder is searched for the same name.
    const std::filesystem::path folder = exact.parent_path();
    const std::string wanted = Folded(exact.filename().string());
    // A folder that doesn't exist sets the error code instead of throwing, and simply means no
    // override file.
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return {};
    for (const std::filesystem::directory_entry &entry : it) {
        if (entry.is_regular_file(error) && Folded(entry.path().filename().string()) == wanted)
            return entry.path();
    }
    return {};
}

// True with both `file` and `record` empty is a valid result: it selects the built-in template.
// False means the user cancelled or no default is set.
bool ChooseKindTemplate(const std::string &fileName,
                        const std::string &kind,
                        TemplateSelection selection,
                        KindTemplate &chosen)
{
    ReportEnvironment &env = Environment();
    chosen = KindTemplate{};

    // An override file wins before any record is read, so neither the service nor a dialog is
    // involved then.
    chosen.file = FindOverrideFile(env.programDir, fileName);
    if (!chosen.file.empty())
        return true;

    const std::shared_ptr<const model::TReportArray> list = GetCacheReportList(kind);
    // A failed read also gives a null list, so after its tip the printout goes on with the
    // built-in template.
    if (!list || list->Count() == 0)
        return true;

    const model::TReport *record = nullptr;
    if (selection == TemplateSelection::LastRecord) {
        record = list->GetItems(list->Count() - 1);
    } else if (list->Count() == 1) {
        // A single record is used only when marked as default; otherwise `record` stays null and
        // the warning below ends the printout. With two or more records the chooser decides,
        // whatever their default marks say.
        const model::TReport *only = list->GetItems(0);
        record = only != nullptr && only->ReportDefault ? only : nullptr;
    } else {
        if (env.chooser == nullptr)
            throw core::Exception("报表选择窗口尚未设置");
        const model::TReport *picked = selection == TemplateSelection::ChooseBarOrDefault
                                           ? env.chooser->ChooseBarReport(*list)
                                           : env.chooser->ChooseReport(*list);
        if (picked == nullptr)
            return false; // cancelled: no message
        record = picked;
    }

    if (record == nullptr) {
        if (env.prompt != nullptr)
            env.prompt->systemBox("警告", kNoDefaultReportText, core::SystemIcon::Warning);
        return false;
    }
    // `record` points into the list, so the list must be kept with it.
    chosen.records = list;
    chosen.record = record;
    return true;
}

void LoadChosenTemplate(Report &report,
                        const KindTemplate &chosen,
                        const std::string &kind,
                        std::string &printMode)
{
    // Reset first, so a mode left from an earlier printout can't carry over; a file or the
    // built-in template always prints in this mode.
    printMode = platform::printing::kTextPrintMode;
    if (!chosen.file.empty()) {
        report.LoadFromFile(chosen.file, kind);
        return;
    }
    if (chosen.record == nullptr) {
        // Relies on the built-in template being in place already, which PrintForm::GetReport sees
        // to.
        report.UseBuiltIn();
        return;
    }
    report.LoadFromText(chosen.record->ReportFile, kind, chosen.record->ReportName);
    if (!chosen.record->ReportPrintMode.empty())
        printMode = chosen.record->ReportPrintMode;
}

bool LoadKindTemplate(Report &report,
                      const std::string &fileName,
                      const std::string &kind,
                      TemplateSelection selection,
                      std::string &printMode)
{
    // Set here too, so the caller gets a defined mode even when the choice is abandoned.
    printMode = platform::printing::kTextPrintMode;
    KindTemplate chosen;
    if (!ChooseKindTemplate(fileName, kind, selection, chosen))
        return false;
    LoadChosenTemplate(report, chosen, kind, printMode);
    return true;
}

bool PrintLoadedReport(Report &report,
                       const std::string &printerName,
                       bool autoPrint,
                       const std::string &printMode,
                       bool pictures,
                       bool defaultTemplate)
{
    ReportEnvironment &env = Environment();
    // A false answer from the brand dispatch isn't the end: the report then goes on to the system
    // printer. The print mode and picture switch matter only to the dispatch.
    if (env.dispatch != nullptr
        && env.dispatch->PrintReportByBrand(
            printerName, report, printMode, pictures, defaultTemplate))
        return true;
    return PrintOnSystemPrinter(report, printerName, autoPrint);
}

bool PrintOnSystemPrinter(Report &report, const std::string &printerName, bool autoPrint, int copies)
{
    ReportEnvironment &env = Environment();
    report.SetPrinterName(printerName);
    // Shared by the direct print and the print asked for from the preview, so both use the same
    // printer and copies.
    const auto print = [&] {
        if (env.systemPrint)
            return env.systemPrint(report, printerName, copies);
        return report.PrintOn(printerName, copies);
    };
    if (autoPrint)
        return print();
    // Closing the preview without asking to print returns false, and nothing is sent.
    const bool asked = env.preview ? env.preview(report) : ShowPreview(report);
    return asked && print();
}

bool PrintKindReport(PrintForm &form, const KindPrintRequest &request)
{
    // Checked first, so a kind that is turned off costs no template lookup and shows no dialog.
    if (request.checkSwitch && !IsReportPrintEnabledCached(request.kind))
        return false;
    std::string fileName;
    // An override that is set but empty still counts: it skips the kinds table and looks for no
    // file.
    if (request.overrideFile)
        fileName = *request.overrideFile;
    else if (const ReportKindInfo *info = FindReportKind(request.kind))
        fileName = info->overrideFile;
    // Must come before the template is loaded, since it installs the built-in template that the
    // lookup may fall back on.
    Report &report = form.GetReport();
    std::string printMode;
    if (!LoadKindTemplate(report, fileName, request.kind, request.selection, printMode))
        return false;
    // The data is gathered only once a template is settled, so an abandoned printout fills
    // nothing.
    form.Fill();
    // UsesBuiltIn is read after loading, when the report's final template is known.
    return PrintLoadedReport(report,
                             request.printerName,
                             request.autoPrint,
                             printMode,
                             KindPrintsPictures(request.kind),
                             request.markDefaultTemplate && report.UsesBuiltIn());
}

} // namespace reports
