// The closed-shift list "交班汇总打印": the shifts of one business day of the till's branch, the
// reprint of a closed shift's table (marked as a reprint) and the business-day statistics of the
// day's shifts. No widgets: questions and errors go through IPrompt, rights through the till's
// rights check, the till's facts through the session state.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"

#include <memory>
#include <string>
#include <vector>

namespace reports {

class IShiftPrintLookups;

inline constexpr const char *kClosedShiftListCaption = "交班汇总打印";
inline constexpr const char *kReprintRight = "重打交班报表";
inline constexpr const char *kPrintCollectRight = "打印交班汇总报表";
inline constexpr const char *kReprintButtonText = "重新打印";
inline constexpr const char *kOpenShiftText = "未交班";

class ClosedShiftListModel
{
public:
    //! One row of the grid: a listed shift (the dialog's copy) and its texts.
    struct Row
    {
        model::TShiftTable *Shift = nullptr;
        std::string Cashier;
        std::string ShiftText; //!< business day "-" shift number
        std::string StartText; //!< "mm-dd HH:nn"
        std::string EndText;   //!< empty while the shift is open
        //! The cell shows the button "重新打印" (else the text "未交班").
        bool ReprintButton = false;
    };

    //! Null look-ups: the till's own.
    explicit ClosedShiftListModel(core::IPrompt &prompt, IShiftPrintLookups *lookups = nullptr);
    ~ClosedShiftListModel();
    ClosedShiftListModel(const ClosedShiftListModel &) = delete;
    ClosedShiftListModel &operator=(const ClosedShiftListModel &) = delete;

    //! The dialog is shown: the day is the active shift's business day, then Refresh.
    void Show();
    //! Reads the day's shifts of the till's branch and lists those that need carrying, in the
    //! order read. A read error is shown and lists nothing.
    void Refresh();
    //! With the right "重打交班报表", the cashier picks a day (today first) and it is listed.
    void SelectDay();
    //! Reprints the shift table of the row's shift when it is closed and no reprint runs.
    void Reprint(int row);
    //! With the right "打印交班汇总报表", prints the statistics of every shift of the day that
    //! needs carrying or was carried.
    void PrintCollect();

    core::TDateTime Day() const noexcept { return m_day; }
    const std::vector<Row> &Rows() const noexcept { return m_rows; }
    //! The grid's data rows: the listed shifts, at least two.
    int GridRowCount() const { return m_rows.size() < 2 ? 2 : static_cast<int>(m_rows.size()); }
    //! Every shift of the day as read (listed or not); null before the first read.
    const model::TShiftTableArray *Shifts() const noexcept { return m_shifts.get(); }
    bool Busy() const noexcept { return m_busy; }

private:
    void ShowError(const std::exception &error);

    core::IPrompt &m_prompt;
    IShiftPrintLookups &m_lookups;
    core::TDateTime m_day;
    std::unique_ptr<model::TShiftTableArray> m_shifts;
    std::vector<Row> m_rows;
    bool m_busy = false;
};

} // namespace reports
