#include "checkout/afterpay/ChangeDisplayModel.h"

#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "model/sales.h"

namespace checkout {

ChangeDisplayModel::ChangeDisplayModel(const model::TPosOrder &order, core::IScheduler &scheduler,
                                       bool shortcutsEnabled)
    : m_order(order)
    , m_scheduler(scheduler)
    , m_shortcuts(shortcutsEnabled)
{
    m_closeCaption = core::Format(m_shortcuts ? "关闭[ESC](%d)" : "关闭(%d)", kSeconds);
}

ChangeDisplayModel::~ChangeDisplayModel()
{
    if (m_timer)
        m_scheduler.Cancel(m_timer);
}

bool ChangeDisplayModel::IsShownFor(const model::TPosOrder &order)
{
    return calc::HasPaymentType(order, "现金");
}

void ChangeDisplayModel::Show()
{
    try {
        m_walletVisible = m_order.OrderCardChange > 0.001;
        if (m_walletVisible)
            m_wallet = core::FormatFloat("0.00", m_order.OrderCardChange);
        m_due = core::FormatFloat("0.00", m_order.OrderPaymentMoney - m_order.OrderMgrDiscountMoney);
        m_paid = core::FormatFloat("0.00", calc::SumPaymentReceive(m_order));
        m_change = core::FormatFloat("0.00", m_order.OrderChange);
        if (m_shortcuts)
            m_closeCaption = "关闭[ESC]";
    } catch (const std::exception &e) {
        // the window closes by itself whatever failed here
        core::LogError(std::string("找零显示失败：") + e.what());
    }
    m_timer = m_scheduler.Every(std::chrono::seconds(1), [this] { Tick(); });
    Notify();
}

void ChangeDisplayModel::Tick()
{
    --m_secondsLeft;
    if (m_secondsLeft <= 0) {
        Finish();
        return;
    }
    m_closeCaption = core::Format(m_shortcuts ? "关闭[ESC](%d)" : "关闭(%d)", m_secondsLeft);
    Notify();
}

void ChangeDisplayModel::Close()
{
    Finish();
}

void ChangeDisplayModel::Finish()
{
    if (m_closed)
        return;
    if (m_timer) {
        m_scheduler.Cancel(m_timer);
        m_timer = 0;
    }
    m_closed = true;
    Notify();
}

void ChangeDisplayModel::Notify()
{
    if (Changed)
        Changed();
}

} // namespace checkout
