// The smaller actions on the line grid and the order: moving the current row, the order's and a
// line's memo, a line's assist quantity, the client's price history of an item, and weighing a
// weighed line again on the scale.
#include "sale/SaleScreenModel.h"

#include "calc/LineMoney.h"
#include "calc/LineMoneyRules.h"
#include "calc/OrderTotals.h"
#include "calc/Predicates.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/lines/OrderLines.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "sale/LineEditSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sale {

namespace {

constexpr const char *kActionItemLine = "商品项目";
//! The order memo's limit in GBK bytes (a Chinese character counts two).
constexpr int kOrderMemoBytes = 200;
//! Below this a direct reading is no weight on the platter.
constexpr double kLeastWeight = 0.002;

bool IsItemLine(const model::TPosOrderDetail *line)
{
    return line && line->OrderDetailType == kActionItemLine;
}

bool InReturnState(const model::TPosOrderDetail &line)
{
    const model::TState *own = line.PeekOrderDetailState();
    return own && model::StateContains(*own, model::PosOrderDetailStateReturn());
}

//! A kit one of whose components is weighed: its quantity follows the components.
bool KitHasWeighedComponent(const model::TPosItem *item)
{
    if (!item || item->ItemType != 4)
        return false;
    if (const model::TPosItemKitArray *kits = item->PeekPOSItemKitList())
        for (int i = 0; i < kits->Count(); ++i)
            if (const model::TPosItemKit *kit = kits->GetItems(i); kit && kit->PosItemAmountUnFixed)
                return true;
    return false;
}

} // namespace

void TSaleScreenModel::ActOrderDetailPreview()
{
    const int before = m_view.SelectedRow;
    if (before > 0)
        m_view.SelectedRow = before - 1;
    Notify();
    if (m_view.SelectedRow == before || IsItemLine(CurrentLine()))
        FocusInput();
}

void TSaleScreenModel::ActOrderDetailNext()
{
    const model::TPosOrderDetailArray *lines = m_current ? m_current->PeekPosOrderDetailArray() : nullptr;
    const int count = lines ? lines->Count() : 0;
    const int before = m_view.SelectedRow;
    if (before < count - 1)
        m_view.SelectedRow = before + 1;
    Notify();
    if (m_view.SelectedRow == before || IsItemLine(CurrentLine()))
        FocusInput();
}

void TSaleScreenModel::ActOrderMemo()
{
    model::TPosOrder &order = CurrentOrder();
    if (const std::optional<std::string> memo =
            m_env.Prompt->inputMemo("请输入整单备注：", order.OrderMemo, kOrderMemoBytes, false))
        order.OrderMemo = *memo;
    FocusInput();
}

void TSaleScreenModel::ActOrderDetailMemo()
{
    model::TPosOrderDetail *line = CurrentLine();
    if (!line)
        return;
    if (const std::optional<std::string> memo = m_env.Prompt->inputText(
            core::Format("请输入商品[%s]备注信息：", line->OrderDetailItem), line->OrderDetailMemo, false)) {
        line->OrderDetailMemo = *memo;
        FillOrderDetailRow(*line, IndexOfLine(*m_current, line));
    }
    FocusInput();
}

void TSaleScreenModel::ActEditAssistAmount()
{
    model::TPosOrderDetail *line = CurrentLine();
    if (!IsItemLine(line)) {
        FocusInput();
        return;
    }
    const auto item = params::FindPosItemByNum(line->ItemNum);
    if (!item || item->ItemAssistUnit.find_first_not_of(" \t\r\n") == std::string::npos) {
        ShowTip("该商品没有辅助计量单位，不需要输入辅助数量！");
        return;
    }
    // The pad starts from the quantity entered so far.
    const std::optional<double> amount = m_env.Prompt->inputNumber(line->OrderDetailAssistAmount, "");
    if (!amount)
        return;
    line->OrderDetailAssistAmount = *amount;
    ShowTip(core::Format("修改商品[%s]销售辅助数量为[%.2f]", item->ItemName, *amount));
    FillOrderDetailRow(*line, IndexOfLine(*m_current, line));
    FocusInput();
}

void TSaleScreenModel::ActClientItemHistory()
{
    if (RefuseInMode(kModeStockCheck | kModeReturn))
        return;
    const model::TPosClient *client = m_current ? m_current->PeekPosClient() : nullptr;
    model::TPosOrderDetail *line = CurrentLine();
    if (!client || client->ClientFid.empty())
        ShowTip("请先选择客户！");
    else if (!line)
        ShowTip("请选择商品项目！");
    else if (m_env.Dialogs)
        m_env.Dialogs->ShowClientItemHistory(client->ClientFid, line->ItemNum);
    FocusInput();
}

void TSaleScreenModel::OrderGridDoubleClick()
{
    // The line's remote details are for a till on remote data; this till always works locally.
}

void TSaleScreenModel::ActCalc()
{
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    if (StockCheckMode) {
        CheckOrderChangeAmount(true, false);
        return;
    }
    model::TPosOrder *order = m_current.get();
    if (params::IsPosOrderClosed(order))
        return;
    if (ReturnMode) {
        prompt.message("退货模式，不允许操作。");
        return;
    }
    if (session.Memos().SaleFlags.CheckoutRunning)
        return;
    TFocusInputGuard focus(*this);
    if (m_env.Scale && m_env.Scale->ContinuationWay())
        return;
    model::TPosOrderDetail *line = CurrentLine();
    if (!line)
        return;
    const auto sale = params::GetPosSaleParam();
    if (InReturnState(*line)) {
        prompt.message("退货的商品不允许更改数量");
        return;
    }
    if (line->OrderDetailPolicyPresentFlag) {
        ShowTip("赠品促销商品，不允许修改数量");
        prompt.message("赠品促销商品，不允许修改数量");
        return;
    }
    if (line->ItemNum == 0 && sale && sale->ValidTicket) {
        ShowTip("消费券需要验证，不能直接修改数量");
        return;
    }
    if (!calc::IsWeightOrderDetail(*line)) {
        ShowTip("非称重类商品不允许使用电子秤");
        return;
    }
    const auto item = params::FindPosItemByNum(line->ItemNum);
    if (KitHasWeighedComponent(item.get())) {
        ShowTip("组合中的明细包含称重类商品，不允许修改数量");
        return;
    }

    double weight = 0;
    if (m_env.Scale && m_env.Scale->DirectShow()) {
        weight = m_env.Scale->ReadWeightNow();
        if (weight < kLeastWeight) {
            ShowTip("称重数量不正确");
            prompt.message(core::Format("商品[%s]未正确称重，请放置称重商品并保持稳定状态！", line->OrderDetailItem));
            return;
        }
    } else {
        const std::optional<double> read =
            m_env.Dialogs ? m_env.Dialogs->ReadScaleWeight(line->OrderDetailPrice) : std::nullopt;
        if (!read)
            return;
        if (*read == 0) {
            ActRemoveOrderDetail();
            return;
        }
        weight = *read;
    }

    const double before = line->OrderDetailAmount;
    // The log line and the operation log say the same change.
    const std::string change = core::Format("原数量%.3f修改为现数量%.3f", before, weight);
    session.Log().LogInfo("商品[" + line->OrderDetailItem + "]重称" + change);
    LineLog(OperationLogPort, session, order, "更改数量", *line, line->OrderDetailPaymentMoney, change, "", 0);
    line->OrderDetailAmount = weight;
    // The line-money settings are read once for the released lines and the line itself.
    calc::TLineMoneyRules rules;
    std::vector<int> released;
    bool applied = false;
    bool tried = false;
    double remainder = 0;
    const int linesBefore = order->GetPosOrderDetailArray()->Count();
    try {
        released = ReleaseQuantityPromotion(*order, *line, rules);
        // The special price is tried afresh on the new weight, so that its bill limit counts
        // the whole weight and not only what was on the line before.
        line->OrderDetailPolicyPromotionFlag = false;
        applied = ApplyDetailPromotions(*line, tried, false, remainder);
        if (!applied && !line->OrderDetailManualChanged && params::CanApplyPolicyToDetail(*line) && item) {
            line->OrderDetailPrice = GetMemberPrice(*item, line->ItemGradeNum);
            line->OrderDetailPolicyPromotionFlag = false;
        }
    } catch (const std::exception &e) {
        session.Log().LogError(std::string("重称: ") + e.what());
    }
    line->OrderDetailMemberFlag = 0;
    calc::RecalcPosOrderDetail(*line, true, rules);
    if (sale && sale->WeightItemPrintLabel && m_env.LabelPrinter)
        m_env.LabelPrinter->PrintItemLabel(*line, 1);
    const std::string name = line->OrderDetailItem;
    const double amount = line->OrderDetailAmount;
    // What a limited special price left over is still sold, as a line at the entry price.
    if (item)
        AddRemainderLine(*line, *item, remainder);
    calc::RecalcPosOrder(*order, true, 0);
    ShowOrderSummary(order);
    if (model::TPosOrderDetail *shown = CurrentLine())
        ShowOnPole(m_env.Pole, *shown, *order);
    // A quantity or present promotion that applied may have changed or added other lines: the
    // whole grid is drawn again. Otherwise only the line and the released lines changed, and
    // only their rows are drawn again, after the order's recalculation has settled them (a long
    // order would pay for every row at each weighing).
    model::TPosOrderDetailArray &lines = *order->GetPosOrderDetailArray();
    if ((applied && tried) || lines.Count() != linesBefore) {
        FillOrderDetailGrid(*order);
    } else {
        const bool anyReleased = !released.empty();
        const int row = IndexOfLine(*order, line);
        if (std::find(released.begin(), released.end(), row) == released.end())
            released.push_back(row);
        FillOrderDetailRows(*order, released);
        if (anyReleased) {
            m_view.SelectedRow = lines.Count() - 1;
            Notify();
        }
    }
    ShowTip(core::Format("修改商品[%s]销售数量为[%.2f]", name, amount));
    TouchBeep(session, m_env.Beeper, 2800);
}

} // namespace sale
