/*
 * Keeps the state of the payment's waiting window and hands the whole of it to the view after each
 * change. Show opens the window, and until then, or after Close, the other calls do nothing. Abort
 * only raises a flag, which the waiting flow reads through AbortRequested.
 */
#include "checkout/online/OnlinePayProgressModel.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "model/StateOps.h"

#include <cmath>

namespace checkout {

OnlinePayProgressModel::OnlinePayProgressModel(TReadOrder readOrder)
    : m_readOrder(std::move(readOrder))
{}

void OnlinePayProgressModel::Show(const model::TPosOrder &order,
                                  const std::string &payTypeName,
                                  const std::string &title,
                                  int maximum)
{
    m_abortRequested = false;
    // Only a closed window starts afresh; one already open keeps its position and percentage.
    if (!m_state.Open) {
        m_state = TOnlinePayProgressState{};
        m_state.Open = true;
    }
    m_orderNo = order.OrderNo;
    m_oriOrderNo = order.OriOrderNo;
    m_state.PayTypeName = payTypeName;
    m_state.Title = title;
    m_state.Maximum = maximum;
    m_state.Waiting = "请稍候...";
    m_state.AbortEnabled = false;
    Render();
}

void OnlinePayProgressModel::Close()
{
    if (!m_state.Open)
        return;
    // The abort flag is not part of this state, so it can still be read after closing, until the
    // next Show.
    m_state = TOnlinePayProgressState{};
    if (m_view)
        m_view->Hide();
}

void OnlinePayProgressModel::EnableAbort()
{
    if (!m_state.Open)
        return;
    m_state.AbortEnabled = true;
    Render();
}

void OnlinePayProgressModel::DisableAbort()
{
    if (!m_state.Open)
        return;
    m_state.AbortEnabled = false;
    Render();
}

void OnlinePayProgressModel::SetPosition(int position)
{
    if (!m_state.Open)
        return;
    m_state.Position = position;
    // Position 45 of 120 is 37.5, rounded to 38 and shown as "38 %". A maximum of 0 gives 0
    // instead of a division by zero.
    const int share = m_state.Maximum > 0
                          ? static_cast<int>(std::lround(static_cast<double>(position) / m_state.Maximum * 100))
                          : 0;
    m_state.Percent = core::Format("%-3d%%", share);
    Render();
}

void OnlinePayProgressModel::SetTitle(const std::string &title)
{
    if (!m_state.Open)
        return;
    m_state.Title = title;
    Render();
}

void OnlinePayProgressModel::Abort()
{
    if (!m_state.Open || !m_state.AbortEnabled)
        return;
    m_state.Waiting = "正在中止交易，请稍候...";
    // Disabled and painted before the order is read, so a second press does nothing and the
    // cashier sees the text meanwhile.
    m_state.AbortEnabled = false;
    Render();
    core::LogInfo(core::Format("单据%s用户操作中止线上支付", m_orderNo));
    try {
        // A repeated payment may go out under a number with a suffix, while the order is stored
        // under its original one.
        const std::string number = m_oriOrderNo.empty() ? m_orderNo : m_oriOrderNo;
        const std::unique_ptr<model::TPosOrder> stored = m_readOrder ? m_readOrder(number) : nullptr;
        // A settled order refuses the abort unless it was reversed since. No stored order, or no
        // reader, lets the abort through.
        if (stored && model::StateContains(*stored->GetOrderState(), model::PosOrderStateCompleted())
            && !model::StateContains(*stored->GetOrderState(), model::PosOrderStateReversed())) {
            core::LogError(core::Format("单据%s线上支付中止失败[账单已完成结账]", number));
            m_state.Waiting = "线上支付中止失败[账单已完成结账]";
            Render();
            return;
        }
        m_abortRequested = true;
    } catch (const std::exception &e) {
        // A failed read leaves the flag unset, so the flow goes on waiting; the key stays disabled
        // until EnableAbort.
        core::LogError(core::Format("线上支付中止异常[%s]", e.what()));
        m_state.Waiting = core::Format("线上支付中止失败[%s]", e.what());
        Render();
    }
}

void OnlinePayProgressModel::Render()
{
    if (m_view && m_state.Open)
        m_view->Render(m_state);
}

} // namespace checkout
