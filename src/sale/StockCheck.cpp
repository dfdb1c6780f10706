// Counting stock on the sale screen: every item entered in stock-check mode is counted against
// the check order the main window opened, and every count goes to the business server at once.
// The grid shows the counts of this visit only; they never join the sale order.
#include "sale/SaleScreenModel.h"

#include "calc/Predicates.h"
#include "calc/LineMoney.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "model/ERemoteException.h"
#include "model/runtime/CloneOf.h"
#include "params/session/RecognitionState.h"
#include "params/session/SessionState.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace sale {

namespace {

//! Counts above this are typing errors.
constexpr double kMaxCount = 1000000;

// Names a counted line in the prompts of the change and remove paths, which hold only the grid
// line; entry takes the name from the catalogue item instead.
std::string LineName(const model::TPosOrderDetail &line)
{
    return line.OrderDetailItem;
}

//! The number pad's question names the item counted: the scan that led to it is already gone.
std::string CountPrompt(const std::string &itemName)
{
    return core::Format("请输入商品[%s]的盘点数量：", itemName);
}

} // namespace

// Looks up the open check order's row by item and matrix number together, and tells the user why
// when it returns null; `name` serves only those messages. The pointer is borrowed from
// CheckOrder, and SendCheckOrderDetail may replace the row behind it, so callers change a clone
// and don't use the pointer after sending.
model::TCheckOrderDetail *TSaleScreenModel::FindCheckOrderDetail(int itemNum, int matrixNum, const std::string &name)
{
    core::IPrompt &prompt = *m_env.Prompt;
    // No check order, or one without a detail list, ends in the same out-of-range message as an
    // item that isn't listed.
    model::TCheckOrderDetailArray *details = CheckOrder ? CheckOrder->PeekCheckOrderDetailList() : nullptr;
    model::TCheckOrderDetail *found = nullptr;
    for (int i = 0; details && i < details->Count() && !found; ++i) {
        model::TCheckOrderDetail *detail = details->GetItems(i);
        if (detail->ItemNum == itemNum && detail->CheckOrderDetailItemMatrixNum == matrixNum)
            found = detail;
    }
    if (!found) {
        prompt.message(core::Format("商品[%s]不在本次盘点范围", name));
        return nullptr;
    }
    if (found->CheckOrderDetailFinished) {
        prompt.message(core::Format("商品[%s]已完成差异处理，不能再次盘点", name));
        return nullptr;
    }
    return found;
}

// Sends a changed copy of a row and puts the answer into CheckOrder. Callers touch the grid only
// when this returns true. `failureText` needs exactly one %s, which receives the exception's text.
bool TSaleScreenModel::SendCheckOrderDetail(model::TCheckOrderDetail &counted, const char *failureText)
{
    core::IPrompt &prompt = *m_env.Prompt;
    // Keeps the quantity in the usual unit in step with the basic one: 24 at a rate of 12 gives 2.
    // CheckOrderEnterItem refuses rows where the two disagree. A zero rate skips the division and
    // leaves the old value.
    if (counted.CheckOrderDetailUseRate != 0)
        counted.CheckOrderDetailUseQty = counted.CheckOrderDetailQty / counted.CheckOrderDetailUseRate;
    try {
        // Thrown inside the try so that an unset port ends like a failed send, with an error box
        // and false.
        if (!SynchCheckOrderDetailPort)
            throw core::Exception(std::string("SynchCheckOrderDetail") + kNotBuiltText);
        std::unique_ptr<model::TCheckOrderDetail> stored = SynchCheckOrderDetailPort(counted);
        // A null answer still counts as success, and the quantities just sent are then taken as
        // the stored ones.
        if (!stored)
            stored = model::CloneOf(counted);
        // The server's answer takes the place of the line of the same number.
        model::TCheckOrderDetailArray &details = *CheckOrder->GetCheckOrderDetailList();
        for (int i = 0; i < details.Count(); ++i)
            if (details.GetItems(i)->CheckOrderDetailNum == stored->CheckOrderDetailNum) {
                // The break has to follow the move: `stored` is empty afterwards, and the next
                // comparison would read through it.
                details.SetItems(i, std::move(stored));
                break;
            }
        return true;
    } catch (const model::ERemoteException &e) {
        prompt.systemBox("提示", e.AddonMessage().empty() ? e.what() : e.AddonMessage(),
                         core::SystemIcon::Information);
    } catch (const std::exception &e) {
        prompt.systemBox("错误", core::Format(failureText, std::string(e.what())), core::SystemIcon::Error);
    }
    return false;
}

// Rebuilds the whole grid from CheckOrderLines and selects the newest line. With no lines the
// selection becomes -1, which CurrentCheckLine answers with null.
void TSaleScreenModel::FillCheckOrderGrid()
{
    const int count = CheckOrderLines ? CheckOrderLines->Count() : 0;
    m_view.Rows.assign(static_cast<std::size_t>(count), TDetailRowView{});
    for (int i = 0; i < count; ++i)
        FillOrderDetailRow(*CheckOrderLines->GetItems(i), i);
    // One row more than the lines, and at least two: no lines give 2, three lines give 4.
    m_view.GridRowCount = std::max(count + 1, 2);
    m_view.SelectedRow = count - 1;
    if (Changed)
        Changed();
}

model::TPosOrderDetail *TSaleScreenModel::CurrentCheckLine()
{
    if (!CheckOrderLines || m_view.SelectedRow < 0 || m_view.SelectedRow >= CheckOrderLines->Count())
        return nullptr;
    return CheckOrderLines->GetItems(m_view.SelectedRow);
}

// Returns deep copies, so the caller may change or keep them without touching the grid; with no
// lines it returns an empty array, not null.
std::unique_ptr<model::TPosOrderDetailArray> TSaleScreenModel::CollectGridOrderLines() const
{
    auto lines = std::make_unique<model::TPosOrderDetailArray>();
    for (int i = 0; CheckOrderLines && i < CheckOrderLines->Count(); ++i)
        lines->Add(model::CloneOf(*CheckOrderLines->GetItems(i)));
    return lines;
}

void TSaleScreenModel::CheckOrderEnterItem(const model::TPosItem &item, const model::TItemMatrix *matrix, double amount)
{
    if (!CheckOrder)
        return;
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    // Zero stands for an item without a matrix, in the check order's rows and in the grid lines
    // alike.
    const int matrixNum = matrix ? matrix->ItemMatrixNum : 0;
    model::TCheckOrderDetail *detail = FindCheckOrderDetail(item.ItemNum, matrixNum, item.ItemName);
    if (!detail)
        return;
    if (std::fabs(detail->CheckOrderDetailUseRate) < 0.001) {
        prompt.message(core::Format("商品[%s]库存转换率不合法！", detail->CheckOrderDetailItemName));
        return;
    }
    // With a rate of 12, 2 usual units and 24 basic ones pass; 2 and 25 differ by 1 and are
    // refused before anything is added to them.
    if (std::fabs(detail->CheckOrderDetailUseRate * detail->CheckOrderDetailUseQty - detail->CheckOrderDetailQty) >
        0.001) {
        prompt.message(core::Format("商品[%s]的常用数量和基本数量不符合换算率比例，请重新输入盘点数量！",
                                    detail->CheckOrderDetailItemName));
        return;
    }
    if (!CheckOrderLines)
        CheckOrderLines = std::make_unique<model::TPosOrderDetailArray>();
    // The grid row (0-based here) already showing this item and matrix; -1 when none.
    int row = -1;
    // The row found matters only when nothing was counted: the existing line is then selected
    // instead of offering the earlier count.
    for (int i = 0; i < CheckOrderLines->Count() && row < 0; ++i) {
        const model::TPosOrderDetail &line = *CheckOrderLines->GetItems(i);
        if (line.ItemNum == item.ItemNum && line.OrderDetailItemMatrixNum == matrixNum)
            row = i;
    }
    const auto selectRow = [this](int index) {
        m_view.SelectedRow = index;
        if (Changed)
            Changed();
    };
    const std::string askLast = "当前录入数量为0，是否列出该商品上次盘点数量？";
    // Remembers that the scale branch has already put the question, so the zero-quantity branch
    // below doesn't ask it twice.
    bool askedLast = false;

    double q = 0;
    if (amount > 0.01) {
        q = amount;
    } else if (calc::IsWeightItem(item) && m_env.Scale && m_env.Scale->Enabled()) {
        IScale &scale = *m_env.Scale;
        if (scale.DirectShow()) {
            q = scale.ReadWeightNow();
        } else {
            const std::optional<double> read =
                m_env.Dialogs ? m_env.Dialogs->ReadScaleWeight(detail->CheckOrderDetailPrice) : std::nullopt;
            if (!read) {
                FocusInput();
                return;
            }
            q = *read;
            // A weight confirmed in the dialog counts as a new one, so it passes the
            // repeated-weighing test below.
            scale.SetWeightChanged(true);
        }
        if (q < 0.002) {
            if (row >= 0) {
                selectRow(row);
                ShowTip("请先放置称重商品");
                prompt.message(core::Format("商品[%s]未录入，请放置称重商品并保持稳定状态！", item.ItemName));
                FocusInput();
                return;
            }
            if (!prompt.confirm(askLast)) {
                FocusInput();
                return;
            }
            askedLast = true;
            // Set to exactly zero because a reading such as 0.0015 is under this limit of 0.002
            // but not under the 0.001 that leads to the zero-quantity branch.
            q = 0;
        } else if (!scale.WeightChanged()) {
            ShowTip("请先移开上一次称重的商品");
            prompt.message(core::Format("商品[%s]重量未发生变动，不允许录入(可能重复点击)！", item.ItemName));
            FocusInput();
            return;
        } else {
            // Uses up this reading: until the flag is set again, the same goods left on the scale
            // are refused as a repeated tap.
            scale.SetWeightChanged(false);
        }
    } else {
        const std::optional<double> typed = prompt.inputNumber(0, CountPrompt(item.ItemName));
        if (!typed) {
            FocusInput();
            return;
        }
        q = *typed;
    }
    if (q > kMaxCount) {
        prompt.message("数量输入不合法！ ");
        FocusInput();
        return;
    }
    // Negative entries land here too, and are treated as nothing counted.
    if (q < 0.001) {
        if (row >= 0) {
            selectRow(row);
            prompt.message("数量输入不合法");
            FocusInput();
            return;
        }
        if (!askedLast && !prompt.confirm(askLast)) {
            FocusInput();
            return;
        }
        // The count so far, shown and not sent.
        std::unique_ptr<model::TPosOrderDetail> shown = NewOrderDetail(item, matrix, nullptr);
        // The line carries the row's whole total, so a later change works on all of it: with 10
        // stored, changing this line to 8 sends 8.
        shown->OrderDetailAmount = detail->CheckOrderDetailQty;
        calc::RecalcPosOrderDetail(*shown, true);
        CheckOrderLines->Add(std::move(shown));
        FillCheckOrderGrid();
        FocusInput();
        return;
    }

    std::unique_ptr<model::TCheckOrderDetail> counted = model::CloneOf(*detail);
    // Added on a clone, so a failed send leaves the total in CheckOrder as it was.
    counted->CheckOrderDetailQty += q;
    if (!SendCheckOrderDetail(*counted, "盘点失败[%s]！")) {
        FocusInput();
        return;
    }
    std::unique_ptr<model::TPosOrderDetail> line = NewOrderDetail(item, matrix, nullptr);
    line->OrderDetailAmount = q;
    if (m_env.EnableAI && !params::Recognition().AiLineInfo().empty()) {
        const bool weighed = calc::IsWeightOrderDetail(*line);
        if (m_env.Recognition)
            m_env.Recognition->ItemTaken(*line, weighed, {});
    }
    ShowTip(core::Format("商品[%s]本次录入盘点数量[%.3f]，点击[结算]可打印盘点记录。", item.ItemName, q));
    calc::RecalcPosOrderDetail(*line, true);
    CheckOrderLines->Add(std::move(line));
    FillCheckOrderGrid();
    TouchBeep(session, m_env.Beeper, 2800);
    FocusInput();
}

// Replaces the selected line's amount, or adds to it when `accumulate` is set. `reweigh` has
// effect only on weighed lines; others go to the number pad.
void TSaleScreenModel::CheckOrderChangeAmount(bool reweigh, bool accumulate)
{
    model::TPosOrderDetail *line = CheckOrder ? CurrentCheckLine() : nullptr;
    if (!line) {
        FocusInput();
        return;
    }
    core::IPrompt &prompt = *m_env.Prompt;
    const int row = m_view.SelectedRow;
    // Looked up afresh each time, since an earlier send may have replaced the row or it may have
    // been finished meanwhile.
    model::TCheckOrderDetail *detail =
        FindCheckOrderDetail(line->ItemNum, line->OrderDetailItemMatrixNum, LineName(*line));
    if (!detail) {
        FocusInput();
        return;
    }
    double q = line->OrderDetailAmount;
    if (reweigh && calc::IsWeightOrderDetail(*line)) {
        if (m_env.Scale && m_env.Scale->DirectShow()) {
            q = m_env.Scale->ReadWeightNow();
            if (q < 0.002) {
                ShowTip("称重数量不正确");
                prompt.message(core::Format("商品[%s]未正确称重，请放置称重商品并保持稳定状态！", LineName(*line)));
                FocusInput();
                return;
            }
        } else {
            const std::optional<double> read =
                m_env.Dialogs ? m_env.Dialogs->ReadScaleWeight(line->OrderDetailPrice) : std::nullopt;
            if (!read) {
                FocusInput();
                return;
            }
            q = *read;
        }
    } else {
        // The pad opens on the current amount when replacing it, but on 0 when the number typed is
        // an addition.
        if (accumulate)
            q = 0;
        const std::optional<double> typed = prompt.inputNumber(q, CountPrompt(LineName(*line)));
        if (!typed) {
            FocusInput();
            return;
        }
        q = *typed;
        if (q > kMaxCount) {
            prompt.message("数量输入不合法！");
            FocusInput();
            return;
        }
    }
    // Zero is accepted here, unlike at entry: without `accumulate` the line stays in the grid with
    // an amount of 0.
    if (q < -0.001) {
        prompt.message("数量输入不合法");
        FocusInput();
        return;
    }
    const double oldAmount = line->OrderDetailAmount;
    const double newAmount = accumulate ? oldAmount + q : q;
    // The line takes the new amount only once the server has taken the new total: after a
    // failure it still shows what the document holds, so the next count sends the true total.
    std::unique_ptr<model::TCheckOrderDetail> counted = model::CloneOf(*detail);
    // Only the difference goes into the total, so other lines of the same item stay counted: with
    // a total of 10, changing a line from 3 to 5 sends 12.
    counted->CheckOrderDetailQty += newAmount - oldAmount;
    if (SendCheckOrderDetail(*counted, "盘点失败[%s]！")) {
        line->OrderDetailAmount = newAmount;
        calc::RecalcPosOrderDetail(*line, true);
        // This one tip shows the new amount with six decimals; bare "%f" elsewhere gives two.
        ShowTip(core::Format("商品[%s]修改盘点数量为[%.6f]。", LineName(*line), line->OrderDetailAmount));
        // Refreshes this row alone, which keeps the selection; FillCheckOrderGrid would move it to
        // the last line.
        FillOrderDetailRow(*line, row);
        if (Changed)
            Changed();
    }
    FocusInput();
}

void TSaleScreenModel::CheckOrderRemoveLine()
{
    model::TPosOrderDetail *line = CheckOrder ? CurrentCheckLine() : nullptr;
    if (!line) {
        FocusInput();
        return;
    }
    const int row = m_view.SelectedRow;
    model::TCheckOrderDetail *detail =
        FindCheckOrderDetail(line->ItemNum, line->OrderDetailItemMatrixNum, LineName(*line));
    // The lookup comes first, so an item outside the check order or already finished is refused
    // without asking for confirmation.
    if (!detail || !m_env.Prompt->confirm(core::Format("确定要删除商品[%s]本次盘点数据?", LineName(*line)))) {
        FocusInput();
        return;
    }
    std::unique_ptr<model::TCheckOrderDetail> counted = model::CloneOf(*detail);
    // Takes the line's amount back out of the total, never below zero: 10 less 3 sends 7, while 2
    // less 3 sends 0.
    counted->CheckOrderDetailQty = std::max(0.0, counted->CheckOrderDetailQty - line->OrderDetailAmount);
    if (SendCheckOrderDetail(*counted, "盘点删除失败[%s]！")) {
        // Deleted only after the server has taken the reduced total; `line` must not be used from
        // here on.
        CheckOrderLines->Delete(row);
        FillCheckOrderGrid();
    }
    FocusInput();
}

} // namespace sale
