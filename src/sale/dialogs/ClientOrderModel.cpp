#include "sale/dialogs/ClientOrderModel.h"

#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "services/posorder.h"

namespace sale {

namespace {

std::string ClientOrderMoney(double value)
{
    return core::FormatFloat("#,##0.00", value);
}

std::string ClientOrderLineItem(const model::TPosOrderDetail &line)
{
    if (line.OrderDetailType == "消费券")
        return line.OrderDetailItem + "(消费券)";
    if (line.OrderDetailType == "返现金")
        return line.OrderDetailItem + "(返现金)";
    if (line.OrderDetailType == "抵价货物")
        return line.OrderDetailItem + "(抵价购物)";
    return line.OrderDetailItem;
}

std::string ClientOrderNumber(double value)
{
    return core::FormatFloat("0.##", value);
}

} // namespace

TClientOrderModel::TClientOrderModel(core::IPrompt &prompt,
                                     const model::TPosOrderArray &orders,
                                     std::shared_ptr<services::IPOSOrderService> orderService)
    : m_prompt(prompt)
    , m_service(std::move(orderService))
{
    for (int i = 0; i < orders.Count(); ++i) {
        const model::TPosOrder *order = orders[i];
        if (!order)
            continue;
        m_orders.push_back(order);
        m_rows.push_back({std::to_string(m_rows.size() + 1), order->OrderNo,
                          core::FormatDateTime("yyyy-mm-dd", order->OrderDate)});
    }
}

TClientOrderModel::~TClientOrderModel() = default;

void TClientOrderModel::Select(int row)
{
    m_header = {};
    m_lines.clear();
    m_selected = row >= 0 && row < static_cast<int>(m_orders.size()) ? row : -1;
    if (m_selected < 0)
        return;
    const model::TPosOrder &order = *m_orders[m_selected];
    m_header.OrderNo = order.OrderNo;
    m_header.TotalMoney = ClientOrderMoney(order.OrderTotalMoney);
    m_header.DiscountMoney = ClientOrderMoney(order.OrderDiscountMoney);
    m_header.PaymentMoney = ClientOrderMoney(order.OrderPaymentMoney);
    m_header.Operator = order.OrderOperator;
    m_header.OperateTime = core::FormatDateTime("yyyy-mm-dd", order.OrderOperateTime);
    const model::TPosOrderDetailArray *details = order.PeekPosOrderDetailArray();
    for (int i = 0; details && i < details->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*details)[i];
        m_lines.push_back({std::to_string(i + 1), ClientOrderLineItem(line), ClientOrderNumber(line.OrderDetailAmount),
                           core::FormatFloat("0.00", line.OrderDetailPrice),
                           core::FormatFloat("0.00", line.OrderDetailMoney),
                           core::FormatFloat("0.00", line.OrderDetailDiscount),
                           core::FormatFloat("0.00", line.OrderDetailPaymentMoney), line.OrderDetailMemo});
    }
}

void TClientOrderModel::Void()
{
    if (m_selected < 0)
        return;
    const model::TPosOrder &order = *m_orders[m_selected];
    const model::TState *state = order.PeekOrderState();
    if (state && model::StateContains(*state, model::PosOrderStateCompleted())) {
        m_prompt.message("当前订单已完成, 不能取消！");
        return;
    }
    if (!m_prompt.confirm("是否取消当前销售订单么？"))
        return;
    try {
        auto service = m_service ? m_service : localdb::GetPOSOrderService(false);
        service->CancelOrder(&order);
    } catch (const std::exception &e) {
        // The order stays in the list: it was not voided.
        core::LogError(std::string("CancelOrder: ") + e.what());
        m_prompt.message(e.what());
        return;
    }
    m_orders.erase(m_orders.begin() + m_selected);
    m_rows.erase(m_rows.begin() + m_selected);
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].Number = std::to_string(i + 1);
    Select(-1);
}

std::optional<std::unique_ptr<model::TPosOrder>> TClientOrderModel::Ok()
{
    if (m_selected < 0) {
        m_prompt.message("请选择单据");
        return std::nullopt;
    }
    return model::CloneOf(*m_orders[m_selected]);
}

std::optional<TClientItemHistoryView> ReadClientItemHistory(const TClientItemHistoryEnv &env,
                                                            const std::string &clientFid,
                                                            int itemNum)
{
    std::unique_ptr<model::TClientItemHistoryArray> history;
    try {
        auto service = env.OrderService ? env.OrderService : localdb::GetPOSOrderService(false);
        history = service->FindClientItemHistory(env.BookCode, env.BranchNum, clientFid, itemNum);
    } catch (const std::exception &e) {
        env.Prompt->systemBox("提示", core::Format("历史记录查询异常[%s]！", e.what()), core::SystemIcon::Information);
        return std::nullopt;
    }
    if (!history || history->Count() == 0) {
        env.Prompt->message("当前客户在当前店没有该商品的购买记录！");
        return std::nullopt;
    }
    TClientItemHistoryView view;
    view.Caption = "客户历史价格";
    if (env.ItemNameOf)
        if (const auto name = env.ItemNameOf(clientFid, itemNum))
            view.Caption = core::Format("[%s]历史购买价格", *name);
    for (int i = 0; i < history->Count(); ++i) {
        const model::TClientItemHistory &record = *(*history)[i];
        view.Rows.emplace_back(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", record.OrderTime),
                               core::Format("%.2f", record.OrderDetailPrice));
    }
    return view;
}

} // namespace sale
