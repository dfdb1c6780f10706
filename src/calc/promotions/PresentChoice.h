// What the present choice dialogs show and check, without widgets: the condition line and the
// present rows of one trigger (given units, what may still be given, "无限制"), the condition
// quantity, and the checks of OK per present type with the running counters of the promotions
// (kept here, never in the cached records), the kind limit and the merge of a detail chosen
// twice; and the rows and checks of the "买N赠1" dialog. Questions and refusals go through the
// prompt; the chosen details are copies.
#pragma once

#include "calc/promotions/ScanSearch.h"
#include "core/prompt/IPrompt.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class IBeeper;
}

namespace calc {

struct TPresentRow
{
    std::shared_ptr<const model::TPolicyPresent> Present;
    std::unique_ptr<model::TPolicyPresentDetail> Detail;
    std::string PresentName;
    std::string Name;
    std::string Unit;
    double Price = 0;
    //! "无限制" or the limit as "%.3f".
    std::string LimitText;
    double Given = 0;
    //! The units still to give ("剩余可赠数量"), or the units of a "买N赠1" row.
    double Units = 0;
    bool Ticked = false;
};

class TPresentChoiceModel
{
public:
    TPresentChoiceModel(const model::TPosOrder &order,
                        const model::TPolicyPresentDetailArray &candidates,
                        bool oncePerItem,
                        model::TPosOrderDetail &trigger,
                        int triggerIndex,
                        core::IPrompt &prompt);

    const std::vector<TPresentRow> &Rows() const { return m_rows; }
    double ConditionQuantity() const { return m_condition; }
    double ConditionMoney() const { return m_conditionMoney; }
    //! The unit of the trigger's item (and grade).
    const std::string &ConditionUnit() const { return m_conditionUnit; }
    //! "[%s]活动最多赠品件数:[%d]", empty while no present counts its units.
    const std::string &ItemMaxText() const { return m_itemMax; }

    void Toggle(int row);
    void SetUnits(int row, double units);
    //! The units of the row from the numeric input.
    void EditUnits(int row);
    //! The condition quantity as the cashier edits it; false in once-per-item mode.
    bool SetConditionQuantity(double quantity);
    //! The condition quantity from the numeric input (not in once-per-item mode).
    void EditConditionQuantity();
    bool ConditionEditable() const { return !m_oncePerItem; }
    const model::TPosOrderDetail &Trigger() const { return m_trigger; }
    //! A scanned present item: its rows ticked.
    void EnterCode(const std::string &code);
    //! The checks of OK; true when the dialog closes with the chosen details and the trigger set.
    bool Ok();
    model::TPolicyPresentDetailArray &Chosen() { return m_chosen; }
    //! The row the grid cursor moves to after a scan; -1 before any.
    int CursorRow() const { return m_cursor; }
    //! The tone of an unknown code; null: silent.
    void SetBeeper(platform::IBeeper *beeper) { m_beeper = beeper; }
    //! The search of an entered code; unset: the item cache's barcode look-up.
    void SetScanSearch(TScanSearch search) { m_scan = std::move(search); }

private:
    double Remaining(const TPresentRow &row, double quantity) const;
    bool Check(const TPresentRow &row, double total, double &kinds);
    void Refuse(const std::string &text);

    const model::TPosOrder &m_order;
    model::TPosOrderDetail &m_trigger;
    int m_triggerIndex;
    bool m_oncePerItem;
    core::IPrompt &m_prompt;
    double m_condition = 0;
    double m_conditionMoney = 0;
    std::string m_conditionUnit;
    std::string m_itemMax;
    std::vector<TPresentRow> m_rows;
    //! Present units still allowed per promotion (-1 used up, 0 not started).
    std::map<std::string, double> m_counters;
    //! Gift-limit units still allowed per "买1赠N" promotion (-1 used up).
    std::map<std::string, double> m_gifts;
    model::TPolicyPresentDetailArray m_chosen;
    platform::IBeeper *m_beeper = nullptr;
    TScanSearch m_scan;
    int m_cursor = -1;
};

class TBuyNPresentChoiceModel
{
public:
    TBuyNPresentChoiceModel(const model::TPosOrder &order,
                            const model::TPolicyPresentDetailArray &candidates,
                            core::IPrompt &prompt);
    const std::vector<TPresentRow> &Rows() const { return m_rows; }
    void Toggle(int row) { m_rows.at(std::size_t(row)).Ticked = !m_rows.at(std::size_t(row)).Ticked; }
    void SetUnits(int row, double units) { m_rows.at(std::size_t(row)).Units = units; }
    void EditUnits(int row);
    //! A scanned present item: its rows ticked.
    void EnterCode(const std::string &code);
    bool Ok();
    model::TPolicyPresentDetailArray &Chosen() { return m_chosen; }
    int CursorRow() const { return m_cursor; }
    void SetBeeper(platform::IBeeper *beeper) { m_beeper = beeper; }
    //! The search of an entered code; unset: the item cache's barcode look-up.
    void SetScanSearch(TScanSearch search) { m_scan = std::move(search); }

private:
    const model::TPosOrder &m_order;
    core::IPrompt &m_prompt;
    std::vector<TPresentRow> m_rows;
    model::TPolicyPresentDetailArray m_chosen;
    platform::IBeeper *m_beeper = nullptr;
    TScanSearch m_scan;
    int m_cursor = -1;
};

} // namespace calc
