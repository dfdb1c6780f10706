// The reconciliation screen "收款对帐": counts what the shift took in (sales, card deposits,
// renewals, replacements, paid memberships, coupons sold on cards, other in/out), shows the
// figures and the money per payment type, prints the statement, opens the reprint of closed
// shifts, prunes old local sales on demand, and hands the shift close to the close runner.
// No widgets: questions and errors go through IPrompt, rights through the till's rights check,
// the till's facts (user, shift, rights, tenant lists, clock) through the session state.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"
#include "reports/shift/PaymentTotal.h"
#include "reports/shift/ShiftRecords.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace reports {

class CloseCashModel;
class IShiftPrintLookups;

inline constexpr const char *kCloseCashCaption = "收款对帐";
inline constexpr const char *kCountProgressTitle = "正在统计交班数据";
inline constexpr const char *kFiguresRight = "收银对帐";
inline constexpr const char *kStatementRight = "打印对账单";
inline constexpr const char *kRemoteReadFailedQuestion =
    "由于网络原因，其他收支等信息远程读取失败，导致交班金额和实际有差异，是否继续打印？";
inline constexpr const char *kCountIncompleteText = "交班数据统计未完成，请先刷新！";
inline constexpr const char *kDeleteOrderErrorFormat = "删除POS单据错误！\r\n%s";

//! Runs the shift close of the screen ("交班", "交班打印(F2)") over its model: the shift, the
//! totals of the last complete count, the busy flag and the prompt. Set once by the start-up
//! wiring; without one the close buttons are disabled.
class IShiftCloseRunner
{
public:
    virtual ~IShiftCloseRunner() = default;
    virtual void RunShiftClose(CloseCashModel &model) = 0;
};

//! The process's close runner (null until the wiring sets one).
IShiftCloseRunner *ShiftCloseRunner() noexcept;
void SetShiftCloseRunner(IShiftCloseRunner *runner) noexcept;

//! The topmost Yes/No warning box before printing a shift whose other records could not all be
//! read; true on Yes.
bool AskPrintDespiteReadFailure(core::IPrompt &prompt);

//! The days settled sales stay in the local database for a tenant: 15 or 60 by the tenant
//! lists, else 30.
int LocalSalesKeepDays(const std::string &bookCode);

class CloseCashModel
{
public:
    //! One row of a payment grid. `Entry` is the row's object: null on a subtotal row.
    struct GridRow
    {
        const TPaymentSum *Entry = nullptr;
        std::string Name;
        std::string Amount; //!< "%.2f"
    };

    //! `shift` is copied. Null look-ups: the till's own; the runner defaults to the process's.
    CloseCashModel(core::IPrompt &prompt,
                   const model::TShiftTable &shift,
                   bool withOrderDetail,
                   IShiftPrintLookups *lookups = nullptr,
                   IShiftCloseRunner *runner = ShiftCloseRunner());
    ~CloseCashModel();
    CloseCashModel(const CloseCashModel &) = delete;
    CloseCashModel &operator=(const CloseCashModel &) = delete;

    //! The screen is shown: nothing read, not busy; then the count.
    void show();
    //! Counts the shift again through the progress window and fills the figures. An error of
    //! the order or replacement read (or of the totals) is shown and leaves no totals.
    void refresh();
    //! F6: the current figures printed as the shift table (right "打印对账单").
    void printStatement();
    //! F5: with the right "重打交班报表", the closed-shift list.
    void reprint();
    //! Ctrl+Alt+R: the local settled sales older than the tenant's keep days are deleted now.
    void deleteOldSalesNow();
    //! "交班": the close runner, once a count completed.
    void close();
    //! F12: the screen closes without a close.
    void cancel() { m_cancelled = true; }

    //! What the reprint key opens (the view sets the closed-shift list).
    std::function<void()> OpenClosedShiftList;

    core::IPrompt &Prompt() noexcept { return m_prompt; }
    model::TShiftTable &Shift() noexcept { return *m_shift; }
    const model::TShiftTable &Shift() const noexcept { return *m_shift; }
    bool WithOrderDetail() const noexcept { return m_withOrderDetail; }
    const TShiftRecords &Records() const noexcept { return m_records; }
    //! The totals of the last count; null before it and after one that stopped.
    TPaymentTotal *Totals() noexcept { return m_totals.get(); }
    const TPaymentTotal *Totals() const noexcept { return m_totals.get(); }
    bool Busy() const noexcept { return m_busy; }
    void SetBusy(bool busy) noexcept { m_busy = busy; }
    bool CountCompleted() const noexcept { return m_countCompleted; }
    bool Cancelled() const noexcept { return m_cancelled; }
    //! The shift was closed: the screen closes with OK and the program ends.
    bool Closed() const noexcept { return m_closed; }
    void SetClosed() noexcept { m_closed = true; }
    //! The reprint button and key are shown (right "重打交班报表").
    bool ReprintVisible() const noexcept { return m_reprintVisible; }
    //! "交班" and "交班打印(F2)" are enabled: a close runner is set.
    bool CloseEnabled() const noexcept { return m_runner != nullptr; }
    //! The control that takes the focus after show ("btnCancel").
    const std::string &FocusControl() const noexcept { return m_focus; }

    //! The text of a read-only edit by its control name ("edtPayee" ...); empty when unfilled.
    std::string Field(const std::string &control) const;
    const std::map<std::string, std::string> &Fields() const noexcept { return m_fields; }
    //! "收款汇总" and "收款明细" rows below the header (at least one, empty, row each).
    const std::vector<GridRow> &SummaryRows() const noexcept { return m_summary; }
    const std::vector<GridRow> &DetailRows() const noexcept { return m_detail; }

private:
    void FillShiftFigures();
    void ClearFigures();

    core::IPrompt &m_prompt;
    std::unique_ptr<model::TShiftTable> m_shift;
    bool m_withOrderDetail;
    IShiftPrintLookups &m_lookups;
    IShiftCloseRunner *m_runner;
    TShiftRecords m_records;
    std::unique_ptr<TPaymentTotal> m_totals;
    bool m_busy = false;
    bool m_countCompleted = false;
    bool m_cancelled = false;
    bool m_closed = false;
    bool m_reprintVisible = true;
    std::string m_focus;
    std::map<std::string, std::string> m_fields;
    std::vector<TPaymentSum> m_merged; //!< the rows' objects of "收款汇总"
    std::vector<GridRow> m_summary;
    std::vector<GridRow> m_detail;
};

} // namespace reports
