// What the reward choice dialogs show and check, without widgets: the rows of the reward items
// (business scope and discount filters, promotion price, most units), ticking rows (one reward
// only in single-activity mode), the chosen units, a scanned reward item, and the checks of OK
// with their texts. It works on copies of the cached details and hands the chosen copies back;
// questions and refusals go through the prompt.
#pragma once

#include "core/prompt/IPrompt.h"
#include "calc/promotions/PromotionChoosers.h"
#include "calc/promotions/ScanSearch.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class IBeeper;
}

namespace calc {

class TMoneyRewardChoiceModel
{
public:
    struct TRow
    {
        const model::TPolicyPromotionMoney *Reward = nullptr;
        std::unique_ptr<model::TPolicyPromotionMoneyDetail> Detail;
        std::string Name;
        //! The reward's name, or its number when it has none.
        std::string RewardName;
        double Price = 0;
        double MostUnits = 0;
        double ChosenUnits = 0;
        int Multiple = 1;
        bool Ticked = false;
        //! The grade of the scanned barcode that ticked it, 0 for the item's own.
        std::int64_t GradeNum = 0;
    };

    //! The one-reward dialog.
    TMoneyRewardChoiceModel(const model::TPolicyPromotionMoney &reward, double qualifyingMoney, core::IPrompt &prompt);
    //! The several-rewards dialog; the qualifying money is the order's, per reward.
    TMoneyRewardChoiceModel(const model::TPosOrder &order,
                            const TMoneyRewardList &rewards,
                            bool singleActivity,
                            core::IPrompt &prompt);

    const std::vector<TRow> &Rows() const { return m_rows; }
    bool Several() const { return m_several; }
    //! The tips line above the grid.
    std::string Tips() const;

    //! Ticks or clears the row; a row of a second reward is refused in single-activity mode.
    void Toggle(int row);
    //! The chosen units of the row from the numeric input, half up to three decimals.
    void EditChosenUnits(int row);
    void SetChosenUnits(int row, double units);
    //! A code entered in the input box: the reward item's rows ticked and their units asked;
    //! a text that starts with the weight-item prefix is read as weight barcodes. True when the
    //! dialog closes with OK at once (the one reward's kinds all ticked).
    bool EnterCode(const std::string &code);
    //! Weight barcodes separated by commas: each one's rows ticked with its quantity.
    bool EnterWeightCodes(const std::string &text);
    //! The weight of the row's weighed item read at its promotion price becomes its units;
    //! `readWeight` is the weighing dialog (nullopt: cancelled).
    void Weigh(int row, const std::function<std::optional<double>(double price)> &readWeight);
    //! The row the grid cursor moves to after a scan; -1 before any.
    int CursorRow() const { return m_cursor; }
    //! The tones of an unknown code; null: silent.
    void SetBeeper(platform::IBeeper *beeper) { m_beeper = beeper; }
    //! The search of an entered code; unset: the item cache's barcode look-up.
    void SetScanSearch(TScanSearch search) { m_scan = std::move(search); }
    //! The checks of OK; true when the dialog closes, with the chosen details ready.
    bool Ok();
    void Cancel();

    //! The chosen details (copies) after OK.
    model::TPolicyPromotionMoneyDetailArray &Chosen() { return m_chosen; }

private:
    void AddRows(const model::TPolicyPromotionMoney &reward, int multiple);
    bool Tick(TRow &row);
    //! The chosen copy of a ticked row, or null when a check refused it.
    std::unique_ptr<model::TPolicyPromotionMoneyDetail> CheckRow(const TRow &row);
    bool OkOne();
    bool OkSeveral();
    int TickedCount() const;
    void Refuse(const std::string &text);
    //! The one reward closes at once when its kinds are all ticked.
    bool OkWhenAllKindsTicked();

    core::IPrompt &m_prompt;
    bool m_several = false;
    bool m_singleActivity = false;
    const model::TPolicyPromotionMoney *m_reward = nullptr;
    int m_multiple = 1;
    std::vector<TRow> m_rows;
    model::TPolicyPromotionMoneyDetailArray m_chosen;
    TScanSearch m_scan;
    platform::IBeeper *m_beeper = nullptr;
    int m_cursor = -1;
};

//! How often the reward is reached with the qualifying money (1 unless it repeats).
int RewardMultiple(const model::TPolicyPromotionMoney &reward, double qualifyingMoney);

} // namespace calc
