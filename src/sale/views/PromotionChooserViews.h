// The cashier's answers to the order promotions' questions: each question opens its choice
// dialog modally over a fresh model and hands back copies of what the cashier chose. The reward
// dialogs weigh through the sale screen's weighing dialog and ask a matrix reward item's
// variant through its matrix picker; unknown codes beep. User-interface thread only.
#pragma once

#include "calc/promotions/PromotionChoosers.h"
#include "calc/promotions/ScanSearch.h"
#include "sale/BarcodeSearch.h"
#include "sale/views/ItemPickerViews.h"
#include "ui/DialogContext.h"

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace core {
class IPrompt;
}
namespace platform {
class IBeeper;
}

namespace sale {

class ISaleDialogs;

class TQtPromotionChoosers final : public calc::IRewardChooser, public calc::IPresentChooser
{
public:
    //! `dialogs` and `beeper` may be null (no weighing, no matrix choice, silent); none is owned.
    TQtPromotionChoosers(core::IPrompt &prompt,
                         ISaleDialogs *dialogs,
                         platform::IBeeper *beeper,
                         ui::DialogContext context = {});

    //! The window the dialogs are centred over; null for none.
    void SetParent(QWidget *parent) { m_parent = parent; }
    //! How a dialog is run (tests answer it there); unset: modally.
    void SetRunner(std::function<int(QDialog &)> run) { m_run = std::move(run); }
    //! How the dialogs search a scanned code; by default the sale screen's barcode search with
    //! the "多品一码" picker.
    void SetScanSearch(calc::TScanSearch search) { m_scan = std::move(search); }
    //! Config.xml EnableBarQuery for the default search: short codes expanded.
    void SetEnableBarQuery(bool on) { m_scan = BarcodeScanSearch(on, &m_picker); }

    bool SelectMoneyRewardItems(const model::TPosOrder &order,
                                const model::TPolicyPromotionMoney &reward,
                                double qualifyingMoney,
                                model::TPolicyPromotionMoneyDetailArray &chosen) override;
    bool SelectMoneyRewardsOfPromotions(const model::TPosOrder &order,
                                        const calc::TMoneyRewardList &rewards,
                                        bool singleActivity,
                                        model::TPolicyPromotionMoneyDetailArray &chosen) override;
    bool SelectItemMatrix(const model::TPosItem &item, int &matrixNum) override;
    bool SelectPolicyPresents(const model::TPosOrder &order,
                              const model::TPolicyPresentDetailArray &candidates,
                              bool oncePerItem,
                              model::TPosOrderDetail &trigger,
                              int triggerIndex,
                              model::TPolicyPresentDetailArray &chosen) override;
    bool SelectBuyNPresents(const model::TPosOrder &order,
                            const model::TPolicyPresentDetailArray &candidates,
                            model::TPolicyPresentDetailArray &chosen) override;

private:
    //! Runs a dialog: true on OK.
    std::function<bool(QDialog &)> Runner() const;
    //! The sale screen's weighing dialog at a price.
    std::function<std::optional<double>(double)> ReadWeight() const;

    core::IPrompt &m_prompt;
    ISaleDialogs *m_dialogs;
    platform::IBeeper *m_beeper;
    ui::DialogContext m_context;
    QWidget *m_parent = nullptr;
    std::function<int(QDialog &)> m_run;
    TTouchBarItemPicker m_picker;
    calc::TScanSearch m_scan;
};

} // namespace sale
