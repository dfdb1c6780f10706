// A stored order put back on the sale screen as a new sale: after a reverse settlement that is
// settled again (the prices back to regular or member prices, the promotions to be found
// again), or when the order query takes an unpaid order over (the prices kept). The order gets
// a new number at settlement; its payments stay behind, its member is read again.
#include "sale/SaleScreenModel.h"

#include "calc/LineKinds.h"
#include "calc/LineMoney.h"
#include "config/TenantLists.h"
#include "localdb/orders/OrderLineRecalc.h"
#include "model/StateOps.h"
#include "params/lines/OrderLines.h"
#include "params/session/SessionState.h"
#include "services/posorder.h"

#include <algorithm>
#include <cctype>

namespace sale {
namespace {

std::string UpperAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

//! The line at `price` as a reversed order's lines are put back, its quantity as sold online.
void AtPrice(model::TPosOrderDetail &line, double price)
{
    localdb::BackToPrice(line, price);
    line.OrderDetailOnlineQty = line.OrderDetailAmount;
}

} // namespace

void TSaleScreenModel::ReopenStoredOrder(const std::string &number, bool keepPrices)
{
    params::ISessionState &session = *m_env.Session;
    const std::shared_ptr<services::IPOSOrderService> service = StoredOrders();
    if (!service)
        return;
    // 1.
    std::unique_ptr<model::TPosOrder> order = service->Read(UpperAscii(number));
    if (!order)
        return;
    // 2. A new sale: the number comes at settlement.
    order->OrderNo.clear();
    order->OrderDate = session.Now();
    order->OrderExternalNo.clear();
    order->SetOrderState(model::CopyState(model::PosOrderStateMade()));
    const auto user = session.ActiveUser();
    order->OrderOperator = user ? user->AppUserName : std::string();
    if (const auto shift = session.ActiveShift()) {
        order->ShiftTableNum = shift->ShiftTableNum;
        order->ShiftTableBizDay = shift->ShiftTableBizday;
    }
    if (!order->PeekPosOrderDetailArray())
        order->SetPosOrderDetailArray(std::make_unique<model::TPosOrderDetailArray>());
    CardUser.reset();
    Customer.reset();
    PendingDiscountCode.reset();
    OriginalOrder = nullptr;
    m_view.CardLabel.clear();
    m_current = std::move(order);
    model::TPosOrder &current = *m_current;

    // 3. The prices of the promotions and of the hand back to the regular ones.
    if (!keepPrices) {
        current.OrderMgrDiscountMoney = 0;
        model::TPosOrderDetailArray &lines = *current.PeekPosOrderDetailArray();
        for (int i = 0; i < lines.Count(); ++i) {
            model::TPosOrderDetail *line = lines.GetItems(i);
            if (!line)
                continue;
            line->OrderDetailCommission = 0;
            if (line->OrderDetailType != calc::linetype::kItem)
                continue;
            if (!line->CustomizePackageNo.empty() && line->CustomizePackageGroupNum != 0) {
                line->OrderDetailOnlineQty = line->OrderDetailAmount;
                line->OrderDetailOnlinePrice = line->OrderDetailPrice;
                calc::RecalcPosOrderDetail(*line, true);
            } else if (!line->OrderDetailMemo.empty() && !line->OrderDetailPolicyPromotionQuantityFlag) {
                AtPrice(*line, line->OrderDetailStdPrice);
                calc::RecalcPosOrderDetail(*line, true);
            } else if (line->OrderDetailPolicyDiscountFlag && !line->OrderDetailPolicyFid.empty()) {
                double price = line->OrderDetailStdPrice;
                if (const model::TPosItem *item = line->PeekPosItem()) {
                    const double member = GetMemberPrice(*item, line->ItemGradeNum);
                    if (price - member > 0.0001)
                        price = member;
                }
                AtPrice(*line, price);
                line->OrderDetailPolicyDiscountFlag = false;
                calc::RecalcPosOrderDetail(*line, true);
            }
            if (model::TPosOrderKitDetailArray *kits = line->PeekPosOrderKitDetailList())
                for (int k = 0; k < kits->Count(); ++k)
                    if (model::TPosOrderKitDetail *kit = kits->GetItems(k))
                        kit->OrderKitDetailMoney = kit->OrderKitDetailStdPrice * kit->OrderKitDetailAmount;
        }
    }
    // 4.
    current.SetPaymentArray(std::make_unique<model::TPaymentArray>());
    params::RemoveItemlessLines(current);
    if (session.TenantLists().Contains(config::tenantlist::ThirdPartyPayment, session.BookCode()))
        params::RemoveAllCouponLines(current);
    RefreshOrderView(&current);
    // 5. The member input memory.
    if (current.InputCardType == 1 && !current.OrderCardPhone.empty())
        RememberedPhone = current.OrderCardPhone;
    else if (current.InputCardType == 4 && !current.OrderPrintedNum.empty())
        RememberedCard = current.OrderPrintedNum;
    // 6 to 8.
    ReadRecalledMember(current, false);
}

} // namespace sale
