// Stock-check mode of the sale screen: its action, entering and leaving the mode, and the
// return-mode switch that shares the grid's background picture with it.
#include "sale/SaleScreenModel.h"

#include "core/prompt/IPrompt.h"
#include "model/settings.h"
#include "params/session/SessionState.h"

namespace sale {

void TSaleScreenModel::ActCheckOrder()
{
    if (!CheckNotPracticeMode()) {
        FocusInput();
        return;
    }
    if (m_env.Scale)
        m_env.Scale->Leave();
    // The scale reads again whatever the flow met: a failed or refused stock check must not
    // leave the sale screen without its weight.
    try {
        if (CheckOnlineState()) {
            if (m_env.RunStockCheck)
                m_env.RunStockCheck();
            else
                m_env.Prompt->message(std::string("RunStockCheck") + kNotBuiltText);
        }
    } catch (...) {
        if (m_env.Scale)
            m_env.Scale->Enter();
        FocusInput();
        throw;
    }
    if (m_env.Scale)
        m_env.Scale->Enter();
    FocusInput();
}

void TSaleScreenModel::StartStockTake(const model::TCheckOrder &order, const std::string &text)
{
    // The screen keeps its own copy: the flow that chose the document may free or reuse it.
    auto copy = std::make_unique<model::TCheckOrder>();
    copy->Assign(&order);
    LoadCheckOrder(std::move(copy), text);
    SetStockTakeMode(true);
}

void TSaleScreenModel::SetStockTakeMode(bool on)
{
    if (on) {
        QueryKeyboard = EQueryKeyboard::None;
        m_view.GridBackground = "CheckOrderLabel";
    } else {
        m_view.GridBackground.clear();
    }
    Notify();
}

void TSaleScreenModel::SetReturnMode(bool on)
{
    ReturnMode = on;
    if (on) {
        QueryKeyboard = EQueryKeyboard::None;
        m_view.GridBackground = "ReturnLabel";
    } else if (!StockCheckMode) {
        m_view.GridBackground.clear();
    }
    Notify();
}

std::string TSaleScreenModel::GridPictureWords() const
{
    const std::string &picture = m_view.GridBackground;
    if (picture == "CheckOrderLabel")
        return CheckModeText.empty() ? "盘点模式" : "盘点模式[" + CheckModeText + "]";
    if (picture == "ReturnLabel")
        // the loss report's lines become an inner requisition; the sale's are given back
        return ReturnMode || !m_env.Session->LossReportEnabled() ? "退货模式" : "报损模式";
    if (picture == "Practice")
        return "练习模式";
    return {};
}

TSaleScreenModel::TPicturePlace TSaleScreenModel::StockCheckPicturePlace(int gridWidth, int gridHeight)
{
    TPicturePlace place;
    place.Top = (gridHeight - 110) / 2;
    if (gridWidth > 280)
        place.Left = (gridWidth - 280) / 2;
    return place;
}

} // namespace sale
