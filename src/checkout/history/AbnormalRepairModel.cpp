/*
 * Lists orders with an unconfirmed payment and runs them through the Recover callback. The list in
 * m_orders comes either from Refresh, which collects a whole business day, or from LookUpOrder,
 * which holds one typed order; m_mode records which, and Repair chooses the attended or unattended
 * run by it. Each recovered order also has its shift marked as unsynchronised. Now and Recover
 * must be set before they are needed, as they are called without a check.
 */
#include "checkout/history/AbnormalRepairModel.h"

#include "checkout/snapshot/OrderSnapshotStore.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "services/posorder.h"
#include "services/shifts.h"

#include <cmath>
#include <utility>

namespace checkout {

namespace {

constexpr const char *kAbnormalSaleOrder = "异常销售单";

// A null answer counts as no payment, so callers need to compare only the number.
std::size_t TempPaymentCount(services::IPOSOrderService &orders, const std::string &orderNo)
{
    const std::unique_ptr<model::TPaymentArray> payments = orders.GetTempPayment(orderNo);
    return payments ? static_cast<std::size_t>(payments->Count()) : 0;
}

} // namespace

AbnormalRepairModel::AbnormalRepairModel(AbnormalRepairParts parts)
    : m_parts(std::move(parts))
{}

void AbnormalRepairModel::ChooseBizday()
{
    const std::optional<core::TDateTime> chosen = m_parts.Prompt.inputDate(core::DateOf(m_parts.Now()));
    if (chosen)
        SetBizday(*chosen);
}

bool AbnormalRepairModel::SetBizday(core::TDateTime day)
{
    const core::TDateTime midnight = core::DateOf(day);
    // With Now at the 20th, 10:00, the limit is the 5th, 10:00. Midnight of the 5th lies before it
    // and is refused, so the 6th is the earliest day accepted.
    if (midnight < m_parts.Now() - kDaysBack) {
        m_parts.Prompt.message("只能选择15天内的营业日！");
        return false;
    }
    m_bizday = midnight;
    m_hasBizday = true;
    Refresh();
    return true;
}

bool AbnormalRepairModel::IsCandidate(const model::TPosOrder &order) const
{
    // Exactly one temporary payment tells which payment to ask about; with several the
    // recovery cannot choose, unless the snapshot holds the order as it was sent.
    return TempPaymentCount(m_parts.Orders, order.OrderNo) == 1 || m_parts.Snapshots.Exists(order.OrderNo);
}

void AbnormalRepairModel::Refresh()
{
    // Without a business day the result is an empty list rather than null, so TotalText then shows
    // a count of 0.
    auto list = std::make_unique<model::TPosOrderArray>();
    if (m_hasBizday) {
        const std::unique_ptr<model::TShiftTableArray> shifts =
            m_parts.Login.FindShiftTableByBranchAndDate(m_parts.BookCode, m_parts.BranchNum, m_bizday, m_bizday);
        for (int s = 0; shifts && s < shifts->Count(); ++s) {
            const model::TShiftTable &shift = *(*shifts)[s];
            std::unique_ptr<model::TPosOrderArray> found = m_parts.Orders.FindCheckPayOrder(
                shift.BookCode, shift.BranchNum, shift.ShiftTableBizday, shift.ShiftTableNum);
            // The candidates are cloned because found, which owns the originals, is destroyed at
            // the end of this shift's turn.
            for (int i = 0; found && i < found->Count(); ++i)
                if (IsCandidate(*(*found)[i]))
                    list->Add(std::unique_ptr<model::TPosOrder>(
                        static_cast<model::TPosOrder *>((*found)[i]->Clone().release())));
        }
    }
    // The new list replaces a single looked-up order too, so the mode has to go back to Day with
    // it.
    m_orders = std::move(list);
    m_mode = Mode::Day;
}

void AbnormalRepairModel::InputOrder()
{
    const std::optional<std::string> number = m_parts.Prompt.inputCode("请输入单据号：", m_orderNoText, false);
    if (!number)
        return;
    m_orderNoText = *number;
    LookUpOrder(*number);
}

void AbnormalRepairModel::LookUpOrder(const std::string &orderNo)
{
    m_orderNoText = orderNo;
    // An unknown number leaves the former list and mode in place. A number with a temporary
    // payment but no readable order gives an empty list, which Repair then reports as nothing to
    // repair.
    if (TempPaymentCount(m_parts.Orders, orderNo) == 0) {
        m_parts.Prompt.message("未找到单据号：" + orderNo);
        return;
    }
    auto list = std::make_unique<model::TPosOrderArray>();
    if (std::unique_ptr<model::TPosOrder> order = m_parts.Orders.Read(orderNo))
        list->Add(std::move(order));
    m_orders = std::move(list);
    m_mode = Mode::SingleOrder;
}

void AbnormalRepairModel::OpenRow(std::size_t row)
{
    if (!m_orders || row >= static_cast<std::size_t>(m_orders->Count()) || !m_parts.ShowOrder)
        return;
    m_parts.ShowOrder((*m_orders)[static_cast<int>(row)]->OrderNo);
}

void AbnormalRepairModel::MarkShiftUnsynchronised(const model::TPosOrder &order)
{
    // A repaired order of an already uploaded shift is only sent again with its shift.
    m_parts.Shifts.UpdateUnSynchronizedTag(order.SystemBookCode, order.BranchNum, order.ShiftTableBizDay,
                                           order.ShiftTableNum);
}

void AbnormalRepairModel::Repair()
{
    if (!m_orders || m_orders->Count() == 0) {
        m_parts.Prompt.message("营业日没有对应的异常单据！");
        return;
    }
    if (!m_parts.Prompt.confirm(core::Format("确认修复单据数[%d]，是否继续？", m_orders->Count())))
        return;
    // The list is not empty here, and in single-order mode it holds one order at most, so index 0
    // is that order.
    if (m_mode == Mode::SingleOrder)
        RepairSingle(*(*m_orders)[0]);
    else
        RepairDay();
}

void AbnormalRepairModel::RepairSingle(model::TPosOrder &order)
{
    // The suggested payment number is the order number directly followed by OrderPayNo; the
    // cashier may change it, and cancelling ends the repair without a call to Recover.
    const std::optional<std::string> payNo =
        m_parts.Prompt.inputCode("请输入支付单据号：", order.OrderNo + order.OrderPayNo, false);
    if (!payNo)
        return;
    if (m_parts.Recover(order, true, *payNo)) {
        MarkShiftUnsynchronised(order);
        m_parts.Prompt.message(core::Format("单据[%s]申述成功！", order.OrderNo));
    } else {
        core::LogError(core::Format("单据[%s][%s]申述失败", order.OrderNo, *payNo));
    }
}

void AbnormalRepairModel::RepairDay()
{
    const int count = m_orders->Count();
    int succeeded = 0;
    m_repairEnabled = false;
    {
        std::unique_ptr<core::IProgress> progress = m_parts.Prompt.progress("开始校验单据信息", 100);
        // The destructor enables repairing again and closes the window even when Recover throws.
        // It is declared after progress, so it runs while the window object still exists, and the
        // enclosing block ends before the result message is shown.
        struct Restore
        {
            bool &Enabled;
            std::unique_ptr<core::IProgress> &Window;
            ~Restore()
            {
                Enabled = true;
                if (Window)
                    Window->close();
            }
        } restore{m_repairEnabled, progress};
        // The count is at least 1, since Repair returns on an empty list. With 7 orders the step
        // is 14 and the loop ends at 98; with more than 100 orders the step is 0.
        const double step = std::trunc(100.0 / count);
        for (int i = 1; i <= count; ++i) {
            if (progress)
                progress->set(static_cast<int>(std::trunc(step * i)), "开始校验单据信息");
            model::TPosOrder &order = *(*m_orders)[i - 1];
            // The day run asks nothing and passes no payment number. An order that fails is only
            // left out of the count, and the loop goes on with the next one.
            if (m_parts.Recover(order, false, std::string())) {
                MarkShiftUnsynchronised(order);
                ++succeeded;
            }
        }
        if (progress)
            progress->set(90, "开始校验单据信息");
    }
    if (succeeded == count)
        m_parts.Prompt.message(core::Format("%d个单据申述成功！", succeeded));
    else
        m_parts.Prompt.message(core::Format("%d个单据申述成功，%d个单据未申述成功！", succeeded, count - succeeded));
    // Reading the day again replaces m_orders, so no reference to one of its orders may be used
    // after this call.
    Refresh();
}

std::vector<AbnormalRepairModel::Row> AbnormalRepairModel::Rows() const
{
    std::vector<Row> rows;
    for (int i = 0; m_orders && i < m_orders->Count(); ++i) {
        const model::TPosOrder &order = *(*m_orders)[i];
        rows.push_back({order.OrderNo, kAbnormalSaleOrder, core::FormatFloat("0.00", order.OrderPaymentMoney),
                        core::FormatDateTime("yyyy-mm-dd hh:nn:ss", order.OrderDate)});
    }
    return rows;
}

std::string AbnormalRepairModel::TotalText() const
{
    if (!m_orders)
        return "单据合计：";
    return core::Format("单据数量：%d", m_orders->Count());
}

} // namespace checkout
