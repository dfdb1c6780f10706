/*
 * Runs the shift print entries. Each one builds its form on the stack and passes it to one common
 * routine that loads the template, fills the form and prints it. The form, its totals and the
 * look-ups have to stay alive through that routine, because the values are computed while the
 * template is being read.
 */
#include "reports/shift/print/ShiftPrinting.h"

#include "config/PosConfig.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/session/SessionState.h"
#include "reports/shift/print/RptCurrentShift.h"
#include "reports/shift/print/RptRetailShiftTable.h"
#include "reports/shift/print/RptShiftTableList.h"
#include "reports/shift/print/ShiftPrintLookups.h"
#include "reports/templates/ReportKinds.h"
#include "reports/templates/ReportPrinting.h"
#include "services/posorder.h"

namespace reports {

namespace {

IShiftPrintLookups &LookupsOr(IShiftPrintLookups *lookups)
{
    return lookups != nullptr ? *lookups : TillShiftPrintLookups();
}

//! The till's receipt printer of PosConfig.xml.
std::string ReceiptPrinterName()
{
    // Without a configuration the printer name is empty.
    const auto settings = params::Session().PosConfig();
    return settings ? settings->Printer.WinName : std::string();
}

//! The template of the kind, the form's data and the receipt printer: always printed at once,
//! never previewed, without the receipt's pictures.
void PrintOnReceiptPrinter(PrintForm &form, const char *overrideFile)
{
    Report &report = form.GetReport();
    std::string printMode;
    // Receives the print mode along with the template. When no template is loaded the routine
    // returns quietly, so the calling entry ends normally with nothing printed.
    if (!LoadKindTemplate(
            report, overrideFile, form.Kind(), TemplateSelection::ChooseOrDefault, printMode))
        return;
    // Must come before printing, since the template takes its print time from the variables set
    // here.
    form.Fill();
    PrintLoadedReport(report, ReceiptPrinterName(), true, printMode, false, false);
}

} // namespace

void PrintShiftTable(const TPaymentTotal *totals, IShiftPrintLookups *lookups)
{
    // Both checks come before the first log line, so a skipped print leaves neither a start nor an
    // end line. Null totals are tested first, and the switch is then not asked.
    if (totals == nullptr || !IsReportPrintEnabled(kind::ShiftTable))
        return;
    core::LogInfo("开始打印交班小票");
    // The destructor writes the end line on every way out, including an exception from the form or
    // the print. Being declared before the form, it runs after the form is destroyed.
    struct TEndLine
    {
        ~TEndLine() { core::LogInfo("完成打印交班小票"); }
    } endLine;
    TFrmRptRetailShiftTable form(*totals, LookupsOr(lookups));
    PrintOnReceiptPrinter(form, kShiftTableOverrideFile);
}

void PrintCurrentShift(IShiftPrintLookups *lookups)
{
    const auto shift = params::Session().ActiveShift();
    // Having no active shift is an error for the caller here, not a silent return.
    if (!shift)
        throw core::Exception("当前没有班次");
    IShiftPrintLookups &found = LookupsOr(lookups);
    const auto orders = localdb::GetPOSOrderService(false)->FindByShiftTable(
        shift->BookCode, shift->BranchNum, shift->ShiftTableBizday, shift->ShiftTableNum, true);
    TShiftTableSum sum(*shift);
    // Without an order list the sum stays as constructed from the shift, and the summary is still
    // printed.
    if (orders)
        sum.Fill(*orders, [&found](int itemNum) { return found.FindPosItemByNum(itemNum); });
    TFrmRptCurrentShift form(sum);
    PrintOnReceiptPrinter(form, kCurrentShiftOverrideFile);
}

void PrintShiftTableList(const TPaymentTotalList &list,
                         const std::string &branchText,
                         const std::string &bizdayText,
                         IShiftPrintLookups *lookups)
{
    if (!IsReportPrintEnabled(kind::BizdayTotals))
        return;
    // The form takes its own copies of the two texts but only refers to the list.
    TFrmRptShiftTableList form(list, LookupsOr(lookups), branchText, bizdayText);
    PrintOnReceiptPrinter(form, kShiftTableListOverrideFile);
}

} // namespace reports
