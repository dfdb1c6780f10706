/*
 * Lists the shifts of one day and prints either one of them again or the statistics of the day.
 * Show and SelectDay set m_day and then call Refresh, which reads the shifts into m_shifts and
 * builds the rows from them. Rows point into m_shifts, so the two are replaced together. Both
 * kinds of print count the shifts afresh from their records through CountShift rather than reuse
 * earlier totals.
 */
#include "reports/shift/ClosedShiftList.h"

#include "core/DateUtils.h"
#include "core/Logging.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "reports/shift/PaymentTotal.h"
#include "reports/shift/ShiftRecords.h"
#include "reports/shift/print/ShiftPrintLookups.h"
#include "reports/shift/print/ShiftPrinting.h"
#include "services/shifts.h"

namespace reports {

namespace {

//! Holds the busy flag for one reprint, whatever way it ends.
class TBusyGuard
{
public:
    explicit TBusyGuard(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    // Writes false rather than the earlier value, so a nested guard would clear the flag too
    // early. Reprint avoids that by returning when the flag is already set.
    ~TBusyGuard() { m_flag = false; }
    TBusyGuard(const TBusyGuard &) = delete;
    TBusyGuard &operator=(const TBusyGuard &) = delete;

private:
    bool &m_flag;
};

//! The shift's totals as the reprint and the statistics count them, with the card counts.
std::unique_ptr<TPaymentTotal> CountShift(const model::TShiftTable &shift, IShiftPrintLookups &lookups)
{
    const TLookupItems items(lookups);
    const TShiftRecords records = ReadShiftRecords(TShiftRecordsProfile::Reprint, shift);
    std::unique_ptr<TPaymentTotal> totals =
        BuildTotals(TShiftRecordsProfile::Reprint, records, &items);
    const TIssuedAndRecycled cards = IssuedAndRecycledCounts(shift);
    totals->IssuedCardCount = cards.Issued;
    totals->RecycledCardCount = cards.Recycled;
    return totals;
}

std::string ShortTime(core::TDateTime value)
{
    return core::FormatDateTime("mm-dd HH:nn", value);
}

} // namespace

ClosedShiftListModel::ClosedShiftListModel(core::IPrompt &prompt, IShiftPrintLookups *lookups)
    : m_prompt(prompt)
    , m_lookups(lookups != nullptr ? *lookups : TillShiftPrintLookups())
{}

ClosedShiftListModel::~ClosedShiftListModel() = default;

void ClosedShiftListModel::ShowError(const std::exception &error)
{
    core::LogError(error.what());
    m_prompt.message(error.what());
}

void ClosedShiftListModel::Show()
{
    m_busy = false;
    try {
        const auto shift = params::Session().ActiveShift();
        // With no active shift the list starts at today.
        m_day = shift ? core::YyyymmddToDate(shift->ShiftTableBizday) : params::Session().Today();
    } catch (const std::exception &error) {
        // A business day that is no date: the list starts at today.
        ShowError(error);
        m_day = params::Session().Today();
    }
    Refresh();
}

void ClosedShiftListModel::Refresh()
{
    // The rows go before the shifts they point to, so no dangling pointer is left, and a failed
    // read leaves both empty.
    m_rows.clear();
    m_shifts.reset();
    try {
        params::ISessionState &session = params::Session();
        // The same day is passed as start and end, which limits the search to one day.
        m_shifts = localdb::GetLoginService(false)->FindShiftTableByBranchAndDate(
            session.BookCode(), session.BranchNum(), m_day, m_day);
    } catch (const std::exception &error) {
        ShowError(error);
        return;
    }
    for (int i = 0; m_shifts && i < m_shifts->Count(); ++i) {
        model::TShiftTable *shift = (*m_shifts)[i];
        // Skipped shifts make row numbers differ from indexes in m_shifts: if only the second
        // shift needs carrying, it is row 0 but index 1.
        if (!shift->ShiftTableNeedCarry)
            continue;
        Row row;
        row.Shift = shift;
        row.Cashier = shift->ShiftTableUserName;
        row.ShiftText = shift->ShiftTableBizday + "-" + std::to_string(shift->ShiftTableNum);
        row.StartText = ShortTime(shift->ShiftTableStart);
        // A default TDateTime stands for no end time; such a row gets an empty end text and no
        // button.
        const bool ended = shift->ShiftTableEnd != core::TDateTime();
        row.EndText = ended ? ShortTime(shift->ShiftTableEnd) : std::string();
        row.ReprintButton = ended;
        m_rows.push_back(std::move(row));
    }
}

void ClosedShiftListModel::SelectDay()
{
    std::string authoriser;
    if (!params::CheckPrivilege(kReprintRight, authoriser, "查询"))
        return;
    const std::optional<core::TDateTime> day = m_prompt.inputDate(params::Session().Today());
    // No day was picked, so the current day and its rows stay.
    if (!day)
        return;
    m_day = *day;
    Refresh();
}

void ClosedShiftListModel::Reprint(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || m_busy)
        return;
    model::TShiftTable &shift = *m_rows[static_cast<std::size_t>(row)].Shift;
    // An open shift is never reprinted, whatever its cell shows.
    if (!shift.ShiftTableClosed)
        return;
    const TBusyGuard busy(m_busy);
    try {
        // Counted before the mark is set, so a count that throws leaves the shift unmarked.
        std::unique_ptr<TPaymentTotal> totals = CountShift(shift, m_lookups);
        // The mark lives on the dialog's copy of the shift only.
        shift.ShiftTableRePrintFlag = true;
        // The totals' shift is marked as well, because PrintShiftTable is handed the totals and
        // not the row's shift.
        totals->ShiftTable->ShiftTableRePrintFlag = true;
        PrintShiftTable(totals.get(), &m_lookups);
    } catch (const std::exception &error) {
        ShowError(error);
    }
}

void ClosedShiftListModel::PrintCollect()
{
    std::string authoriser;
    if (!params::CheckPrivilege(kPrintCollectRight, authoriser, "查询"))
        return;
    try {
        TPaymentTotalList list;
        // Walks m_shifts rather than m_rows: a shift that was carried and has ShiftTableNeedCarry
        // false has no row but belongs in the statistics. Only a shift with both flags false is
        // skipped.
        for (int i = 0; m_shifts && i < m_shifts->Count(); ++i) {
            const model::TShiftTable &shift = *(*m_shifts)[i];
            if (!shift.ShiftTableNeedCarry && !shift.ShiftTableCarried)
                continue;
            std::unique_ptr<TPaymentTotal> totals = CountShift(shift, m_lookups);
            // The deletions and whole-order cancellations come from log sums that are added here
            // for the statistics; Reprint does not ask for them.
            const TPosLogSum deleted = m_lookups.SumShiftPosLogs(shift, "删除");
            const TPosLogSum cancelled = m_lookups.SumShiftPosLogs(shift, "整单取消");
            totals->DeleteCount = deleted.Count;
            totals->DeleteAmount = deleted.Money;
            totals->CancelCount = cancelled.Count;
            totals->CancelAmount = cancelled.Money;
            list.Add(std::move(totals));
        }
        // Printing follows the loop inside the same try, so one shift that cannot be counted stops
        // the whole print and no partial statistics come out. The period names the one day as both
        // its start and its end.
        const std::string day = core::FormatDateTime("yyyy-mm-dd", m_day);
        PrintShiftTableList(list, params::Session().BranchName(), day + " - " + day, &m_lookups);
    } catch (const std::exception &error) {
        ShowError(error);
    }
}

} // namespace reports
