// What the checkout tests and the crash runs' till share: the till of tenant 1001, branch 7 on
// a fixed clock (numbers, shift times, the order service) and the cash sales they settle.
#pragma once

#include "core/TDateTime.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/orders/PosOrderServiceSettings.h"
#include "localdb/retail/RetailCommon.h"
#include "model/StateOps.h"
#include "model/sales.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace checkouttest {

inline void ConfigureSettlingTill(const std::shared_ptr<const core::IClock> &clock)
{
    localdb::TKeyGeneratorSettings keys;
    keys.MachineSequence = 2;
    keys.TenantCode = "1001";
    keys.BranchNum = 7;
    keys.Clock = clock;
    localdb::TPKFBGenerator::Configure(keys);
    localdb::retail::TRetailState retail;
    retail.Clock = clock;
    localdb::retail::ConfigureRetailState(retail);
    localdb::orders::ConfigurePosOrderService({});
}

//! An order of the shift with one line per (item, money), a quantity of 1 each, no payment.
inline std::unique_ptr<model::TPosOrder>
MakeSaleOrder(int shiftNum, core::TDateTime now, const std::vector<std::pair<int, double>> &lines)
{
    auto order = std::make_unique<model::TPosOrder>();
    order->SystemBookCode = "1001";
    order->BranchNum = 7;
    order->StorehouseNum = 1;
    order->ShiftTableNum = shiftNum;
    order->ShiftTableBizDay = "20240301";
    order->OrderDate = now;
    order->OrderSoldBy = "张三";
    order->OrderOperator = "张三";
    order->OrderOperateTime = now;
    order->OrderTime = now;
    order->SetOrderState(model::CopyState(model::PosOrderStateMade()));
    for (const auto &[item, money] : lines) {
        model::TPosOrderDetail *line = order->GetPosOrderDetailArray()->Add();
        line->ItemNum = item;
        line->OrderDetailType = "商品项目";
        line->OrderDetailItem = "商品" + std::to_string(item);
        line->OrderDetailAmount = 1;
        line->OrderDetailPrice = money;
        line->OrderDetailStdPrice = money;
        line->OrderDetailMoney = money;
        line->OrderDetailPaymentMoney = money;
        line->OrderDetailAiInfo = "Inventory";
        line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    }
    return order;
}

//! A tender of the shift entered in this checkout.
inline model::TPayment &AddTender(model::TPosOrder &order, int shiftNum, core::TDateTime now, const std::string &payBy,
                                  double money, double change = 0)
{
    model::TPayment *p = order.GetPaymentArray()->Add();
    p->SystemBookCode = "1001";
    p->BranchNum = 7;
    p->ShiftTableNum = shiftNum;
    p->ShiftTableBizday = "20240301";
    p->PaymentTime = now;
    p->PaymentPayBy = payBy;
    p->PaymentMoney = money;
    p->PaymentReceive = money + change;
    p->PaymentChange = change;
    p->PaymentMachine = "POS1";
    return *p;
}

} // namespace checkouttest
