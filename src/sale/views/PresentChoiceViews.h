// The present choice dialogs: the presents of one trigger line (the condition line above, the
// present rows below) and the "买N赠1" presents of the order, over the present choice models.
// A click on a name cell ticks the row, a click on the units asks them (and on the condition
// quantity, unless the item is offered once); the input box takes present item barcodes; F2 is
// OK, F12 cancels.
#pragma once

#include "calc/promotions/PresentChoice.h"
#include "sale/views/ChoiceDialogParts.h"

#include <memory>

class QLabel;

namespace sale {

//! The presents of one trigger line.
class TFrmTouchPolicyPresent final : public TChoiceDialog
{
public:
    TFrmTouchPolicyPresent(std::unique_ptr<calc::TPresentChoiceModel> model,
                           const ui::DialogContext &context,
                           QWidget *parent = nullptr);

    calc::TPresentChoiceModel &Model() { return *m_model; }
    QTableWidget *ConditionGrid() const { return m_detail; }
    QTableWidget *Grid() const { return m_grid; }
    QLabel *ItemMaxLabel() const { return m_itemMax; }

    //! A click on a present cell (data rows from 0).
    void ClickCell(int row, int column);
    //! A click on the condition line.
    void ClickConditionCell(int column);
    void PressOk() override;

private:
    bool EnterCode(const std::string &code) override;
    void Refresh() override;

    std::unique_ptr<calc::TPresentChoiceModel> m_model;
    QTableWidget *m_detail;
    QTableWidget *m_grid;
    QLabel *m_itemMax;
};

//! The "买N赠1" presents of the order.
class TFrmTouchSelectNewPresent final : public TChoiceDialog
{
public:
    TFrmTouchSelectNewPresent(std::unique_ptr<calc::TBuyNPresentChoiceModel> model,
                              const ui::DialogContext &context,
                              QWidget *parent = nullptr);

    calc::TBuyNPresentChoiceModel &Model() { return *m_model; }
    QTableWidget *Grid() const { return m_grid; }
    void ClickCell(int row, int column);
    void PressOk() override;

private:
    bool EnterCode(const std::string &code) override;
    void Refresh() override;

    std::unique_ptr<calc::TBuyNPresentChoiceModel> m_model;
    QTableWidget *m_grid;
};

} // namespace sale
