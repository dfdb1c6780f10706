/*
 * Shows suspended orders as a list and lets one be viewed, voided or taken back into the sale. The
 * rows are a snapshot made at construction, while viewing, deleting and resuming read the order
 * again by its number through one shared order service. Select sets the row that Delete and Ok
 * then act on, so it has to be called first. Order numbers and rows are two lists sharing one
 * index and must change together.
 */
#include "sale/dialogs/HeldOrdersModel.h"

#include "calc/OrderUtils.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/StateOps.h"
#include "params/lines/OrderLines.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "services/posorder.h"

#include <exception>
#include <utility>

namespace sale {

namespace {

std::string HeldMoney(double value)
{
    return core::FormatFloat("#,##0.00", value);
}

std::string HeldTime(core::TDateTime value)
{
    return core::FormatDateTime("yyyy-mm-dd HH:nn:ss", value);
}

// Fills just the callbacks the caller left unset, so Delete can call them without testing. Prompt
// gets no default here, so the caller must supply it.
void FillHeldDefaults(THeldOrdersEnv &env)
{
    if (!env.MayDelete)
        env.MayDelete = [](std::string &authoriser) { return params::CheckPrivilege("整单删除", authoriser, "查询"); };
    if (!env.ActiveUserName)
        env.ActiveUserName = [] {
            if (params::HasSession())
                if (auto user = params::Session().ActiveUser())
                    return user->AppUserName;
            return std::string();
        };
    if (!env.LogDeleted)
        env.LogDeleted = [](const model::TPosOrder &order, const std::string &authoriser) {
            params::WriteRetailPosLog("挂单删除", 0, calc::GetOrderItemsText(order), order.OrderPaymentMoney, "",
                                      authoriser, order.OrderNo, 0, 0, 0);
        };
}

} // namespace

THeldOrdersModel::THeldOrdersModel(THeldOrdersEnv env, const model::TPosOrderArray &orders)
    : m_env(std::move(env))
{
    FillHeldDefaults(m_env);
    for (int i = 0; i < orders.Count(); ++i) {
        const model::TPosOrder *order = orders[i];
        if (!order)
            continue;
        // Numbering from the rows already added keeps it gapless when a null order is skipped:
        // entries A, null, B become rows 1 and 2.
        m_orderNos.push_back(order->OrderNo);
        m_rows.push_back({std::to_string(m_rows.size() + 1), order->OrderNo + "\n" + order->OrderSoldBy,
                          HeldMoney(order->OrderTotalMoney), HeldTime(order->OrderDate)});
    }
}

THeldOrdersModel::~THeldOrdersModel() = default;

// The service is resolved on first use and then kept, so reads and the void go through the same
// instance.
services::IPOSOrderService &THeldOrdersModel::Service()
{
    if (!m_service)
        m_service = m_env.OrderService ? m_env.OrderService : localdb::GetPOSOrderService(false);
    return *m_service;
}

std::unique_ptr<model::TPosOrder> THeldOrdersModel::ReadOrder(const std::string &orderNo)
{
    return Service().Read(orderNo);
}

void THeldOrdersModel::Select(int row)
{
    // Old details are dropped before the read, so a read that throws or finds nothing leaves them
    // blank, not showing another order. The row stays selected in both cases.
    m_header = {};
    m_lines.clear();
    m_shown.reset();
    m_selected = row >= 0 && row < static_cast<int>(m_orderNos.size()) ? row : -1;
    if (m_selected < 0)
        return;
    m_shown = ReadOrder(m_orderNos[static_cast<std::size_t>(m_selected)]);
    if (!m_shown)
        return;
    const model::TPosOrder &order = *m_shown;
    m_header.OrderNo = order.OrderNo;
    m_header.TotalMoney = HeldMoney(order.OrderTotalMoney);
    m_header.DiscountMoney = HeldMoney(order.OrderDiscountMoney);
    m_header.PaymentMoney = HeldMoney(order.OrderPaymentMoney);
    m_header.Operator = order.OrderOperator;
    m_header.OperateTime = HeldTime(order.OrderOperateTime);
    const model::TPosOrderDetailArray *details = order.PeekPosOrderDetailArray();
    for (int i = 0; details && i < details->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*details)[i];
        m_lines.push_back({std::to_string(i + 1), params::GetOrderDetailDisplayName(line),
                           core::FormatFloat("0.##", line.OrderDetailAmount),
                           core::FormatFloat("0.00", line.OrderDetailPrice),
                           core::FormatFloat("0.00", line.OrderDetailMoney),
                           core::FormatFloat("0.00", line.OrderDetailDiscount),
                           core::FormatFloat("0.00", line.OrderDetailPaymentMoney), line.OrderDetailMemo});
    }
}

void THeldOrdersModel::Delete()
{
    if (m_selected < 0)
        return;
    std::string authoriser;
    // The right is settled before the question is asked; the name filled in here is used later for
    // the log.
    if (!m_env.MayDelete(authoriser))
        return;
    if (!m_env.Prompt->confirm("是否取消当前销售订单么？"))
        return;
    const std::size_t index = static_cast<std::size_t>(m_selected);
    try {
        // State and payee are changed on a fresh private copy, so a failed void leaves the
        // displayed order as it was.
        std::unique_ptr<model::TPosOrder> order = ReadOrder(m_orderNos[index]);
        if (!order)
            return;
        const model::TPosOrderDetailArray *details = order->PeekPosOrderDetailArray();
        const bool hasLines = details && details->Count() > 0;
        model::TState &state = *order->GetOrderState();
        model::AddState(state, model::PosOrderStateCancelled());
        order->OrderPayee = m_env.ActiveUserName();
        Service().DoVoid(order.get());
        // Logged once the void is stored: a refused void deletes nothing.
        if (hasLines)
            m_env.LogDeleted(*order, authoriser);
    } catch (const std::exception &e) {
        core::LogError(std::string("DoVoid: ") + e.what());
        m_env.Prompt->message(e.what());
        return;
    }
    // With three rows, deleting the second leaves numbers 1 and 3, which the loop rewrites to 1
    // and 2.
    m_orderNos.erase(m_orderNos.begin() + m_selected);
    m_rows.erase(m_rows.begin() + m_selected);
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].Number = std::to_string(i + 1);
    // The old index would now point at the following order or past the end, so the selection is
    // dropped.
    Select(-1);
}

// A returned value holds a non-null order owned by the caller. An order gone from the store gives
// the same message as no selection, while a read that throws passes through to the caller.
std::optional<std::unique_ptr<model::TPosOrder>> THeldOrdersModel::Ok()
{
    if (m_selected < 0) {
        m_env.Prompt->message("请选择单据");
        return std::nullopt;
    }
    std::unique_ptr<model::TPosOrder> order = ReadOrder(m_orderNos[static_cast<std::size_t>(m_selected)]);
    if (!order) {
        m_env.Prompt->message("请选择单据");
        return std::nullopt;
    }
    return order;
}

} // namespace sale
