// The reward choice dialogs of a money-threshold reward: the one-reward dialog and the
// several-rewards dialog over the reward choice model. The grid shows the model's rows with a
// check box each; a click on a name or price cell ticks the row, a click on the chosen units
// asks them; the input box takes reward item barcodes and weight barcodes; F2 (and Enter in the
// empty box) is OK, F12 cancels and F3 weighs the row under the cursor.
#pragma once

#include "calc/promotions/MoneyRewardChoice.h"
#include "sale/views/ChoiceDialogParts.h"

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace sale {

//! The weighing dialog at a unit price; nullopt: cancelled.
using TReadWeight = std::function<std::optional<double>(double price)>;

class TRewardChoiceView : public TChoiceDialog
{
public:
    calc::TMoneyRewardChoiceModel &Model() { return *m_model; }
    QTableWidget *Grid() const { return m_grid; }
    QLabel *TipsLabel() const { return m_tips; }

    //! A click on a grid cell (data rows from 0).
    void ClickCell(int row, int column);
    void PressOk() override;
    void PressWeigh();
    void reject() override;

protected:
    //! `offset` is 1 when the grid has the reward's name in column 1.
    TRewardChoiceView(std::unique_ptr<calc::TMoneyRewardChoiceModel> model,
                      TReadWeight readWeight,
                      const ui::DialogContext &context,
                      QWidget *parent,
                      int offset);

    bool EnterCode(const std::string &code) override;
    void Refresh() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<calc::TMoneyRewardChoiceModel> m_model;
    TReadWeight m_readWeight;
    int m_offset;
    QLabel *m_tips;
    QTableWidget *m_grid;
};

//! The reward items of one reward.
class TFrmTouchSelectPromtionItem final : public TRewardChoiceView
{
public:
    TFrmTouchSelectPromtionItem(std::unique_ptr<calc::TMoneyRewardChoiceModel> model,
                                TReadWeight readWeight,
                                const ui::DialogContext &context,
                                QWidget *parent = nullptr);
};

//! The reward items of several rewards at once, the reward's name beside each.
class TFrmTouchSelectPromtionMoney final : public TRewardChoiceView
{
public:
    TFrmTouchSelectPromtionMoney(std::unique_ptr<calc::TMoneyRewardChoiceModel> model,
                                 TReadWeight readWeight,
                                 const ui::DialogContext &context,
                                 QWidget *parent = nullptr);
};

} // namespace sale
