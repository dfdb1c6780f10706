/*
 * Four of the five answers take one path: a choice model is built from the question's arguments,
 * given the beeper and the scan search, and moved into a dialog on the stack, which RunAndCopy
 * then runs. SelectItemMatrix builds no dialog here and forwards to m_dialogs. Parent, runner and
 * search are read when a question is asked, so a setter takes effect from the next question on.
 */
#include "sale/views/PromotionChooserViews.h"

#include "model/runtime/CloneOf.h"
#include "sale/BarcodeSearch.h"
#include "sale/SalePorts.h"
#include "sale/views/PresentChoiceViews.h"
#include "sale/views/RewardChoiceViews.h"

#include <QDialog>

namespace sale {

namespace {

//! Runs the dialog; on OK the chosen details are copied out of its model.
template <class TDialog, class TArray>
bool RunAndCopy(const std::function<bool(QDialog &)> &run, TDialog &dialog, TArray &chosen)
{
    // Any result but OK leaves `chosen` as the caller passed it.
    if (!run(dialog))
        return false;
    // The chosen details belong to the model inside the dialog, which dies when the calling method
    // returns, so clones are handed over. Null entries are skipped, and Add appends behind
    // whatever `chosen` already holds.
    TArray &from = dialog.Model().Chosen();
    for (int i = 0; i < from.Count(); ++i)
        if (from[i])
            chosen.Add(model::CloneOf(*from[i]));
    return true;
}

} // namespace

// The default search is given the address of m_picker, so m_picker has to stay declared before
// m_scan: it is then built first and destroyed last.
TQtPromotionChoosers::TQtPromotionChoosers(core::IPrompt &prompt,
                                           ISaleDialogs *dialogs,
                                           platform::IBeeper *beeper,
                                           ui::DialogContext context)
    : m_prompt(prompt), m_dialogs(dialogs), m_beeper(beeper), m_context(std::move(context))
    , m_scan(BarcodeScanSearch(false, &m_picker))
{
}

// The lambda holds its own copy of m_run. A set runner replaces exec() entirely, and its result
// has to equal QDialog::Accepted to count as OK.
std::function<bool(QDialog &)> TQtPromotionChoosers::Runner() const
{
    return [run = m_run](QDialog &dialog) { return (run ? run(dialog) : dialog.exec()) == QDialog::Accepted; };
}

// Without sale dialogs every price yields nullopt, the same type of answer a weighing without a
// result gives.
std::function<std::optional<double>(double)> TQtPromotionChoosers::ReadWeight() const
{
    ISaleDialogs *dialogs = m_dialogs;
    return [dialogs](double price) { return dialogs ? dialogs->ReadScaleWeight(price) : std::nullopt; };
}

bool TQtPromotionChoosers::SelectMoneyRewardItems(const model::TPosOrder &,
                                                  const model::TPolicyPromotionMoney &reward,
                                                  double qualifyingMoney,
                                                  model::TPolicyPromotionMoneyDetailArray &chosen)
{
    auto model = std::make_unique<calc::TMoneyRewardChoiceModel>(reward, qualifyingMoney, m_prompt);
    // The beeper and the search are set before the move below, which leaves this local pointer
    // empty.
    model->SetBeeper(m_beeper);
    model->SetScanSearch(m_scan);
    TFrmTouchSelectPromtionItem dialog(std::move(model), ReadWeight(), m_context, m_parent);
    return RunAndCopy(Runner(), dialog, chosen);
}

bool TQtPromotionChoosers::SelectMoneyRewardsOfPromotions(const model::TPosOrder &order,
                                                          const calc::TMoneyRewardList &rewards,
                                                          bool singleActivity,
                                                          model::TPolicyPromotionMoneyDetailArray &chosen)
{
    auto model = std::make_unique<calc::TMoneyRewardChoiceModel>(order, rewards, singleActivity, m_prompt);
    model->SetBeeper(m_beeper);
    model->SetScanSearch(m_scan);
    TFrmTouchSelectPromtionMoney dialog(std::move(model), ReadWeight(), m_context, m_parent);
    return RunAndCopy(Runner(), dialog, chosen);
}

bool TQtPromotionChoosers::SelectItemMatrix(const model::TPosItem &item, int &matrixNum)
{
    // With no dialogs, or no variant picked, matrixNum keeps its value and the answer is false.
    if (!m_dialogs)
        return false;
    const auto matrix = m_dialogs->SelectItemMatrix(item);
    if (!matrix)
        return false;
    matrixNum = matrix->ItemMatrixNum;
    return true;
}

bool TQtPromotionChoosers::SelectPolicyPresents(const model::TPosOrder &order,
                                                const model::TPolicyPresentDetailArray &candidates,
                                                bool oncePerItem,
                                                model::TPosOrderDetail &trigger,
                                                int triggerIndex,
                                                model::TPolicyPresentDetailArray &chosen)
{
    auto model = std::make_unique<calc::TPresentChoiceModel>(order, candidates, oncePerItem, trigger, triggerIndex,
                                                             m_prompt);
    model->SetBeeper(m_beeper);
    model->SetScanSearch(m_scan);
    // The present dialogs take no weight reader, unlike the two reward dialogs.
    TFrmTouchPolicyPresent dialog(std::move(model), m_context, m_parent);
    return RunAndCopy(Runner(), dialog, chosen);
}

bool TQtPromotionChoosers::SelectBuyNPresents(const model::TPosOrder &order,
                                              const model::TPolicyPresentDetailArray &candidates,
                                              model::TPolicyPresentDetailArray &chosen)
{
    auto model = std::make_unique<calc::TBuyNPresentChoiceModel>(order, candidates, m_prompt);
    model->SetBeeper(m_beeper);
    model->SetScanSearch(m_scan);
    TFrmTouchSelectNewPresent dialog(std::move(model), m_context, m_parent);
    return RunAndCopy(Runner(), dialog, chosen);
}

} // namespace sale
