/*
 * Reads a shift's records, turns them into totals, and derives from those the text fields and two
 * payment grids of the reconciliation screen. show resets the state and calls refresh, which
 * clears the old figures, reads, builds the totals and fills the screen through FillShiftFigures.
 * Printing and closing then work from the same m_totals, so both depend on an earlier refresh that
 * succeeded. Grid rows hold raw pointers into m_totals and m_merged, so the rows must be emptied
 * or rebuilt whenever either is replaced.
 */
#include "reports/shift/CloseCash.h"

#include "config/TenantLists.h"
#include "core/DateUtils.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/SystemQuestion.h"
#include "localdb/shift/LocalPosDeleteDataService.h"
#include "model/runtime/CloneOf.h"
#include "params/rights/RightsChecks.h"
#include "reports/shift/ClosedShiftList.h"
#include "params/session/SessionState.h"
#include "reports/shift/print/ShiftPrintLookups.h"
#include "reports/shift/print/ShiftPrinting.h"

#include <exception>

namespace reports {

namespace {

// Not owned: nothing here deletes it. CloseCashModel picks it up through a default constructor
// argument, so a model built before the runner is set keeps null and its close does nothing.
IShiftCloseRunner *g_runner = nullptr;

//! The steps of the count as the shared progress window shows them: the step's line stays
//! the window's text while the bar moves on.
class TProgressSteps final : public IShiftProgress
{
public:
    explicit TProgressSteps(core::IProgress &window)
        : m_window(window)
    {}
    // Only stores the line; it reaches the window with the next StepPosition and is repeated for
    // later positions until another line replaces it.
    void StepLog(const std::string &line) override { m_text = line; }
    void StepPosition(int position) override { m_window.set(position, m_text); }

private:
    core::IProgress &m_window;
    std::string m_text;
};

//! Closes the progress window on every way out of the count.
class TProgressCloser
{
public:
    explicit TProgressCloser(core::IProgress *window)
        : m_window(window)
    {}
    // Runs on a normal return and on an exception alike. refresh declares the closer after the
    // unique_ptr that owns the window, so the closer is destroyed first and the pointer is still
    // valid here.
    ~TProgressCloser()
    {
        if (m_window != nullptr)
            m_window->close();
    }
    TProgressCloser(const TProgressCloser &) = delete;
    TProgressCloser &operator=(const TProgressCloser &) = delete;

private:
    core::IProgress *m_window;
};

std::string Count(int value)
{
    return std::to_string(value);
}

std::string MoneyText(double value)
{
    return core::FormatFloat("#,##0.00", value);
}

// No thousands separators, unlike MoneyText: 1234.5 gives 1234.50 here and 1,234.50 there.
std::string GridAmount(double value)
{
    return core::Format("%.2f", value);
}

// The keys that ClearFigures puts into m_fields with empty text. They must match, letter for
// letter, the names FillShiftFigures writes; a different spelling there would add a second key and
// leave this one blank.
const char *const kControls[] = {
    "edtPayee", "edtStartTime", "edtTerminalId", "edtBizday", "edtPosOrderCount",
    "edtPosOrderSum", "edtDiscount", "edtCardDepsoitCount", "edtRelatCardCount",
    "edtCardDepsoitSum", "edtRelatCardMoney", "edtTicketCount", "edtTicketMoney",
    "edtOtherInout", "edtTotalSum",
};

} // namespace

IShiftCloseRunner *ShiftCloseRunner() noexcept
{
    return g_runner;
}

void SetShiftCloseRunner(IShiftCloseRunner *runner) noexcept
{
    g_runner = runner;
}

bool AskPrintDespiteReadFailure(core::IPrompt &prompt)
{
    return core::AskSystemQuestion(prompt, "提示", kRemoteReadFailedQuestion, core::QuestionIcon::Warning);
}

int LocalSalesKeepDays(const std::string &bookCode)
{
    const config::TTenantLists &lists = params::Session().TenantLists();
    // The 15-day list is asked first, so a book code on both lists gets 15.
    if (lists.Contains(config::tenantlist::TenantsLocalSalesKeep15Days, bookCode))
        return 15;
    if (lists.Contains(config::tenantlist::TenantsLocalSalesKeep60Days, bookCode))
        return 60;
    return 30;
}

// The shift is cloned, so changes made through Shift() stay in the model. The prompt and look-ups
// are held by reference and the runner by pointer, so they must outlive the model.
CloseCashModel::CloseCashModel(core::IPrompt &prompt,
                               const model::TShiftTable &shift,
                               bool withOrderDetail,
                               IShiftPrintLookups *lookups,
                               IShiftCloseRunner *runner)
    : m_prompt(prompt)
    , m_shift(model::CloneOf(shift))
    , m_withOrderDetail(withOrderDetail)
    , m_lookups(lookups != nullptr ? *lookups : TillShiftPrintLookups())
    , m_runner(runner)
{
    ClearFigures();
}

CloseCashModel::~CloseCashModel() = default;

std::string CloseCashModel::Field(const std::string &control) const
{
    const auto found = m_fields.find(control);
    return found == m_fields.end() ? std::string() : found->second;
}

void CloseCashModel::ClearFigures()
{
    m_fields.clear();
    for (const char *control : kControls)
        m_fields[control] = std::string();
    // One blank row each, so the grids are never without a row. Replacing the rows also drops
    // their Entry pointers into the old totals.
    m_summary.assign(1, GridRow{});
    m_detail.assign(1, GridRow{});
}

void CloseCashModel::show()
{
    m_busy = false;
    m_cancelled = false;
    m_records = TShiftRecords{};
    m_totals.reset();
    m_countCompleted = false;
    refresh();
    m_focus = "btnCancel";
    m_reprintVisible = params::Session().HasPrivilege(kReprintRight, "查询");
}

void CloseCashModel::refresh()
{
    // The old figures go first: a count that stops leaves none behind.
    m_totals.reset();
    m_countCompleted = false;
    ClearFigures();
    std::unique_ptr<core::IProgress> window = m_prompt.progress(kCountProgressTitle, 100);
    const TProgressCloser closer(window.get());
    try {
        // Dropped before the read, so if ReadShiftRecords throws, Records() is empty rather than
        // left from the previous count.
        m_records = TShiftRecords{};
        TProgressSteps steps(*window);
        m_records = ReadShiftRecords(TShiftRecordsProfile::CloseScreen, *m_shift,
                                     m_withOrderDetail, &steps);
        const TLookupItems items(m_lookups);
        std::unique_ptr<TPaymentTotal> totals =
            BuildTotals(TShiftRecordsProfile::CloseScreen, m_records, &items);
        const TIssuedAndRecycled cards = IssuedAndRecycledCounts(*m_shift);
        totals->IssuedCardCount = cards.Issued;
        totals->RecycledCardCount = cards.Recycled;
        // Set only once the card counts are in, but before FillShiftFigures, which reads m_totals.
        m_totals = std::move(totals);
        FillShiftFigures();
        FinishShiftProgress(TShiftRecordsProfile::CloseScreen, &steps);
        // Comes last, so an exception in any step above leaves the flag false, as set at the
        // start.
        m_countCompleted = true;
    } catch (const std::exception &error) {
        // The error may come after m_totals was set, for example from FillShiftFigures, so the
        // totals and half-filled figures are dropped here too.
        m_totals.reset();
        ClearFigures();
        core::LogError(error.what());
        m_prompt.message(error.what());
    }
}

void CloseCashModel::FillShiftFigures()
{
    const TPaymentTotal &t = *m_totals;
    m_fields["edtPayee"] = m_shift->ShiftTableUserName;
    m_fields["edtStartTime"] = core::FormatDateTime("mm-dd hh:nn", m_shift->ShiftTableStart);
    m_fields["edtTerminalId"] = m_shift->ShiftTableTerminalId;
    m_fields["edtBizday"] = m_shift->ShiftTableBizday;
    // Without this right the cashier still sees the user, start, terminal and business day, but
    // the amounts and both grids stay blank as ClearFigures left them. The totals remain in
    // m_totals, so this return does not block a close.
    if (!params::Session().HasPrivilege(kFiguresRight, "查询"))
        return;

    m_fields["edtPosOrderCount"] = Count(t.OrderCount);
    m_fields["edtPosOrderSum"] = MoneyText(t.OrderIncome);
    m_fields["edtDiscount"] = MoneyText(t.OrderDiscount);
    m_fields["edtCardDepsoitCount"] = Count(t.DepositCount);
    m_fields["edtRelatCardCount"] = Count(t.RenewalCount);
    m_fields["edtCardDepsoitSum"] = MoneyText(t.DepositIncome);
    m_fields["edtRelatCardMoney"] = MoneyText(t.RenewalIncome);
    m_fields["edtTicketCount"] = Count(t.CouponCount);
    m_fields["edtTicketMoney"] = MoneyText(t.CouponFaceValue);
    m_fields["edtOtherInout"] = MoneyText(t.OtherInoutNet);
    // The same income total as the printed shift table's, replacements included.
    m_fields["edtTotalSum"] = MoneyText(t.TotalIncome());

    struct Section
    {
        const char *Subtotal;
        double Amount;
        // A reference, not a copy: the detail rows keep the addresses of the list's entries, and a
        // copy would die with this function.
        const TPaymentSumList &List;
    };
    const Section sections[] = {
        {"前台销售小计", t.OrderIncome, t.OrderPayments},
        {"消费卡存款小计", t.DepositIncome, t.DepositPayments},
        {"消费卡续卡小计", t.RenewalIncome, t.RenewalPayments},
        {"消费卡换卡小计", t.ReplaceIncome, t.ReplacePayments},
        {"付款会员注册小计", t.PaidMemberIssueIncome, t.PaidMemberIssuePayments},
        {"付款会员小计", t.PaidMemberRenewIncome, t.PaidMemberRenewPayments},
        {"次卡购买小计", t.CountCardIncome, t.CountCardPayments},
        {"其他收支小计", t.OtherInoutNet, t.OtherInoutPayments},
    };
    m_detail.clear();
    // A section with payments gives a subtotal row, then one row per entry. Order income of 100
    // paid as 80 and 20 gives rows of 100.00, 80.00 and 20.00. A section with an empty list is
    // left out, subtotal included.
    for (const Section &section : sections) {
        if (section.List.Empty())
            continue;
        m_detail.push_back({nullptr, section.Subtotal, GridAmount(section.Amount)});
        for (const TPaymentSum &entry : section.List)
            m_detail.push_back({&entry, entry.Name, GridAmount(entry.Amount)});
    }
    // The wallet deposit has no payment list here, so it gets a subtotal row alone. The threshold
    // keeps out zero and floating-point residue: 0.01 is shown, 0.0000001 is not.
    if (t.WalletDeposit > 0.001)
        m_detail.push_back({nullptr, "零钱包存入小计", GridAmount(t.WalletDeposit)});
    if (m_detail.empty())
        m_detail.assign(1, GridRow{});

    // Kept in a member because the summary rows point to its entries; a local list would leave
    // them dangling after the return.
    m_merged = t.MergedPayments();
    m_summary.clear();
    for (const TPaymentSum &entry : m_merged)
        m_summary.push_back({&entry, entry.Name, GridAmount(entry.Amount)});
    if (m_summary.empty())
        m_summary.assign(1, GridRow{});
}

void CloseCashModel::printStatement()
{
    std::string authoriser;
    if (!params::CheckPrivilege(kStatementRight, authoriser, "查询"))
        return;
    if (m_totals == nullptr) {
        m_prompt.message(kCountIncompleteText);
        return;
    }
    // Asked only when a remote read failed, and after the totals are known to exist. On No,
    // nothing is printed and no further message appears.
    if (m_totals->RemoteReadFailed && !AskPrintDespiteReadFailure(m_prompt))
        return;
    try {
        core::LogInfo("开始打印对账单");
        PrintShiftTable(m_totals.get(), &m_lookups);
        core::LogInfo("完成打印对账单");
    } catch (const std::exception &error) {
        core::LogError(error.what());
        m_prompt.message(error.what());
    }
}

void CloseCashModel::reprint()
{
    std::string authoriser;
    if (!params::CheckPrivilege(kReprintRight, authoriser, "查询"))
        return;
    // Calling an empty std::function throws, so an unset hook makes the key do nothing.
    if (OpenClosedShiftList)
        OpenClosedShiftList();
}

void CloseCashModel::deleteOldSalesNow()
{
    params::ISessionState &session = params::Session();
    const std::string &book = session.BookCode();
    // Counted back from the session's clock: with 30 keep days on the 31st of a month, the
    // deadline falls on the 1st of that month.
    const core::TDateTime deadline =
        core::IncDay(session.Now(), -LocalSalesKeepDays(book));
    try {
        localdb::TLocalPosDeleteDataService().DeletePosOrder(book, session.BranchNum(), deadline);
    } catch (const std::exception &error) {
        m_prompt.systemBox("提示", core::Format(kDeleteOrderErrorFormat, std::string(error.what())),
                           core::SystemIcon::Error);
    }
}

void CloseCashModel::close()
{
    if (m_runner == nullptr)
        return;
    // m_totals is set before the last steps of the count, so its presence alone does not prove
    // that the count finished; m_countCompleted does.
    if (!m_countCompleted || m_totals == nullptr) {
        m_prompt.message(kCountIncompleteText);
        return;
    }
    m_runner->RunShiftClose(*this);
}

} // namespace reports
