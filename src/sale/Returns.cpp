// Returns on the sale screen: the return action marks the current line as taken back (or puts it
// back), or, without a line or when the tenant wants every return tied to an order, looks up the
// paid order the goods came from.
#include "sale/SaleScreenModel.h"
#include "sale/LineEditSupport.h"

#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "params/lines/OrderLines.h"
#include "params/retail/ParamGetters.h"
#include "params/retail/ReasonLists.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"

#include <vector>

namespace sale {

namespace {

constexpr const char *kReturnItemLine = "商品项目";
//! The memo a quantity promotion's even-price half carries; putting the line back undoes it.
constexpr const char *kEvenPriceMemo = "偶数特价";
//! A times-card exchange keeps its memo; the return reason is appended to it.
constexpr const char *kTimesCardExchangeMemo = "次卡兑换商品";

bool ReturnLineHas(const model::TPosOrderDetail &line, const model::TState &state)
{
    const model::TState *own = line.PeekOrderDetailState();
    return own && model::StateContains(*own, state);
}

bool HasPromotionFlag(const model::TPosOrderDetail &line)
{
    return line.OrderDetailPolicyPromotionQuantityFlag || line.OrderDetailPolicyPromotionFlag ||
           line.OrderDetailPolicyPromotionMoneyFlag || line.OrderDetailPolicyPresentFlag ||
           line.OrderDetailPolicyPresentItemFlag;
}

bool BlankText(const std::string &text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

void TSaleScreenModel::ActReturnOrderDetail()
{
    params::ISessionState &session = *m_env.Session;
    if (RefuseInMode(kModeStockCheck | kModeReturn))
        return;
    model::TPosOrder *order = m_current.get();
    if ((order && params::IsPosOrderClosed(order)) || session.Memos().SaleFlags.CheckoutRunning ||
        session.LossReportEnabled())
        return;
    const auto sale = params::GetPosSaleParam();
    const bool needOrderNo = sale && sale->ReturnNeedOrderNo;
    if (!needOrderNo && CurrentLine())
        ReturnCurrentLine();
    else
        ReturnPaidOrder();
}

void TSaleScreenModel::ReturnCurrentLine()
{
    core::IPrompt &prompt = *m_env.Prompt;
    model::TPosOrder &order = *m_current;
    model::TPosOrderDetail *line = CurrentLine();
    if (!line || line->OrderDetailType != kReturnItemLine) {
        FocusInput();
        return;
    }
    if (!line->CustomizePackageNo.empty() && line->CustomizePackageGroupNum != 0) {
        ShowTip("套餐商品，不允许退货");
        prompt.message("套餐商品，不允许退货");
        return;
    }
    const auto sale = params::GetPosSaleParam();
    if (!(sale && sale->CanReturnPolicyItem) && HasPromotionFlag(*line)) {
        ShowTip("促销政策应用商品不能退货");
        return;
    }
    std::string authoriser;
    if (!params::CheckPrivilege("退货", authoriser, "查询")) {
        FocusInput();
        return;
    }
    if (ReturnLineHas(*line, model::PosOrderDetailStateReturn())) {
        line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        line->OrderDetailAuditor.clear();
        if (line->OrderDetailPolicyPromotionQuantityFlag && line->OrderDetailMemo == kEvenPriceMemo) {
            line->OrderDetailPolicyPromotionQuantityFlag = false;
            line->OrderDetailMemo.clear();
            line->OrderDetailPrice = line->OrderDetailStdPrice;
            calc::RecalcPosOrderDetail(*line, true);
        }
    } else {
        if (sale && sale->CancelItemNeedNote) {
            const params::TReasonView reasons = params::GetEnabledReturnReasons();
            if (reasons.empty()) {
                const std::optional<std::string> text = prompt.inputText(
                    core::Format("请输入商品[%s]退货说明：", line->OrderDetailItem), line->OrderDetailMemo, false);
                // A cancelled prompt leaves no explanation either.
                const std::string memo = text ? *text : std::string();
                if (BlankText(memo)) {
                    ShowTip("备注说明不能为空，退货失败");
                    return;
                }
                line->OrderDetailMemo = memo;
            } else {
                std::vector<std::string> names;
                for (const model::TPosReason *r : reasons)
                    names.push_back(r->ReasonName);
                const std::optional<std::string> reason =
                    m_env.Dialogs ? m_env.Dialogs->InputReason("前台退货原因", names) : std::nullopt;
                const std::string chosen = reason ? *reason : std::string();
                if (BlankText(chosen)) {
                    ShowTip("备注说明不能为空，退货失败");
                    return;
                }
                if (line->OrderDetailMemo.find(kTimesCardExchangeMemo) != std::string::npos)
                    line->OrderDetailMemo += "," + chosen;
                else
                    line->OrderDetailMemo = chosen;
            }
        }
        if (ReturnLineHas(*line, model::PosOrderDetailStatePresent())) {
            // A present taken back stays a present: nothing is paid back for it.
            line->OrderDetailAmount = -line->OrderDetailAmount;
            line->OrderDetailDiscount = -line->OrderDetailPaymentMoney;
            line->OrderDetailPaymentMoney = 0;
            line->OrderDetailMoney = 0;
        } else if (line->OrderDetailAmount < -0.0001) {
            line->OrderDetailAmount = -line->OrderDetailAmount;
            calc::RecalcPosOrderDetail(*line, true);
        } else {
            line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
        }
        if (!authoriser.empty())
            line->OrderDetailAuditor = authoriser;
    }
    FillOrderDetailRow(*line, IndexOfLine(order, line));
    calc::RecalcPosOrder(order, true, 0);
    ShowOrderSummary(&order);
    FocusInput();
}

void TSaleScreenModel::ReturnPaidOrder()
{
    model::TPosOrder &order = CurrentOrder();
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (lines && lines->Count() > 0) {
        ShowTip("提示：当前已有业务发生，不能进行退货操作。");
        return;
    }
    std::string orderNo;
    std::string authoriser;
    if (!m_env.Dialogs || !m_env.Dialogs->InputReturnOrderNo(orderNo, authoriser))
        return;
    // The look-up of the paid order by the form of its number is not built yet.
    m_env.Prompt->message(std::string("StartOrderReturn") + kNotBuiltText);
}

} // namespace sale
