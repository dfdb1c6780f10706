// Voiding the whole order ("整单取消") and opening the cash drawer by hand ("打开钱箱"). An order
// never stored is only dropped; a stored one is first given to the recovery of a payment the
// till may have missed and otherwise cancelled in the order service. A local failure of the
// cancellation keeps the order on the screen and stored as it was: it is never released
// half-voided.
#include "sale/SaleScreenModel.h"

#include "calc/OrderUtils.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "model/ERemoteException.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/lines/OrderLines.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "services/posorder.h"

#include <stdexcept>

namespace sale {
namespace {

constexpr int kOrderedState = 2;
constexpr int kResoldReversedState = 9;
constexpr const char *kPlatformCouponUsed = "第三方券已核销，请先去删除第三方券！";

void WriteLogKept(services::ILogContext &log, const std::string &type, const std::string &items, double money,
                  const std::string &memo, const std::string &authoriser, const std::string &orderNo)
{
    try {
        params::WriteRetailPosLog(type, 0, items, money, memo, authoriser, orderNo, 0, 0, 0);
    } catch (const std::exception &e) {
        log.LogError(type + "日志保存失败：" + e.what());
    }
}

} // namespace

void TSaleScreenModel::ReleaseCurrentOrder()
{
    ForgetPendingPayment();
    m_current.reset();
    OriginalOrder = nullptr;
    CardUser.reset();
    Customer.reset();
    PendingDiscountCode.reset();
    m_view.CardLabel.clear();
    m_env.Session->Memos().SaleFlags.CheckoutRunning = false;
    RefreshOrderView(nullptr);
    if (m_env.Scale)
        m_env.Scale->SetContinuousWeight(0);
}

void TSaleScreenModel::ActVoidOrder()
{
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    services::ILogContext &log = session.Log();
    TFocusInputGuard focus(*this);
    const TLargeOrderEndGuard largeOrder(*this);

    if (RefuseInMode(kModeStockCheck) || !m_current || session.Memos().SaleFlags.CheckoutRunning.load())
        return;
    // an order whose reversal gave money back in part is finished first, never voided
    if (RefuseUnfinishedReversal(*m_current))
        return;
    if (!prompt.confirm("确认整单删除？"))
        return;
    model::TPosOrder &order = *m_current;
    const std::string items = calc::GetOrderItemsText(order);
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    const bool hasLines = lines && lines->Count() > 0;
    std::string authoriser;
    auto voidLog = [&] {
        if (hasLines)
            WriteLogKept(log, "整单取消", items, order.OrderPaymentMoney, "", authoriser, order.OrderNo);
    };
    auto release = [&] {
        log.LogInfo("整单取消PosOrder");
        ReleaseCurrentOrder();
    };

    const model::TState *state = order.PeekOrderState();
    const int code = state ? state->Code : 0;
    if ((code & kOrderedState) != 0 || code == kResoldReversedState) {
        voidLog();
        release();
        return;
    }
    if (!params::CheckPrivilege(ReturnMode ? "退货" : "整单删除", authoriser, "查询"))
        return;
    if (order.OrderNo.empty()) {
        if (!ReturnMode && params::OrderHasUnredeemedPlatformCoupon(&order)) {
            prompt.message(kPlatformCouponUsed);
            return;
        }
        voidLog();
        release();
        return;
    }

    // A stored order.
    const std::shared_ptr<services::IPOSOrderService> service = StoredOrders();
    if (!service) {
        prompt.message(std::string("IPOSOrderService") + kNotBuiltText);
        return;
    }
    if (!ReturnMode) {
        if (params::OrderHasUnredeemedPlatformCoupon(&order)) {
            const std::unique_ptr<model::TPaymentArray> taken = service->GetTempPayment(order.OrderNo);
            if (!taken || taken->Count() == 0) {
                prompt.message(kPlatformCouponUsed);
                return;
            }
            prompt.message("第三方券已核销，请至交易查询中处理！");
        }
        if (m_env.Payments && m_env.Payments->RecoverAbnormalOrder(order, true)) {
            log.LogInfo("申述单边账成功");
            ReleaseCurrentOrder();
            return;
        }
    }
    voidLog();
    const std::string number = order.OrderNo;
    std::unique_ptr<model::TPosOrder> cancelled = model::CloneOf(order);
    const auto user = session.ActiveUser();
    cancelled->OrderPayee = user ? user->AppUserName : std::string();
    try {
        service->DoVoid(cancelled.get());
    } catch (const model::ERemoteException &e) {
        // the server's refusal is shown and the order leaves the screen all the same
        prompt.message(e.AddonMessage().empty() ? std::string(e.what()) : e.AddonMessage());
    } catch (const std::exception &e) {
        log.LogError(core::Format("单据[%s]取消失败：%s", number, std::string(e.what())));
        prompt.message(e.what());
        return;
    }
    RefreshSuspendCount();
    release();
    ShowTip(core::Format("已取消单据[%s]，继续开始新的交易。", number));
}

void TSaleScreenModel::ActOpenDrawer()
{
    std::string authoriser;
    if (params::CheckPrivilege("打开钱箱", authoriser, "查询")) {
        WriteLogKept(m_env.Session->Log(), "打开钱箱", "", 0, "手工打开钱箱", authoriser, "");
        if (m_env.OpenCashDrawer)
            m_env.OpenCashDrawer();
        else
            m_env.Session->Log().LogWarn("打开钱箱：没有钱箱");
    }
    FocusInput();
}

} // namespace sale
