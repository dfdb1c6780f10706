// "组合拆分": the header fields, the 13-column line grid, "启用电子秤" and OK/Cancel over the
// assemble/split model. The number cells of a line (quantity and assist quantity) take typed
// figures, Enter going on to the next line, and have a "..." button that opens the number pad,
// or reads the scale while "启用电子秤" is ticked; a line's lot and production date are typed
// in their cells. The header's lot and production date are typed too (an item stocked by lot
// whose lot the cashier keys by hand), and the memo has its text box behind "...".
#pragma once

#include "sale/backoffice/AssembleSplitModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace sale {

class TAssembleSplitDialog final : public QDialog
{
public:
    TAssembleSplitDialog(TAssembleSplitModel &model, QWidget *parent = nullptr);

    void PressOk();
    void Refresh();
    QTableWidget *Grid() const { return m_grid; }
    QLineEdit *ItemEdit() const { return m_item; }
    QLineEdit *PriceEdit() const { return m_price; }
    QComboBox *StorehouseBox() const { return m_storehouse; }
    QComboBox *ModeBox() const { return m_mode; }
    QLineEdit *QuantityEdit() const { return m_amount; }
    QLineEdit *AssistEdit() const { return m_assist; }
    QLineEdit *LotEdit() const { return m_lot; }
    QDateEdit *ProduceEdit() const { return m_produce; }
    QLineEdit *MemoEdit() const { return m_memo; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ReadHeader();
    void FocusAfterRefusal();
    //! The header quantity rule after the quantity or the assist quantity was left or entered.
    void HeaderQuantity(bool onEnter);
    //! A typed cell of a line, once the grid took it.
    void CellTyped(int row, int column, const QString &text);
    //! Enter in a line's number: the same column of the next line, opened for typing.
    void NextLine(int row, int column);
    void SetCell(int row, int column, const QString &text, bool editable);

    TAssembleSplitModel &m_model;
    QLineEdit *m_fid = nullptr;
    QLineEdit *m_item = nullptr;
    QComboBox *m_storehouse = nullptr;
    QLineEdit *m_date = nullptr;
    QComboBox *m_mode = nullptr;
    QLineEdit *m_memo = nullptr;
    QLineEdit *m_state = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_lot = nullptr;
    QDateEdit *m_produce = nullptr;
    QLineEdit *m_assist = nullptr;
    QLineEdit *m_stock = nullptr;
    QCheckBox *m_scale = nullptr;
    QTableWidget *m_grid = nullptr;
    bool m_filling = false;
};

bool ShowAssembleSplitView(TAssembleSplitModel &model, QWidget *parent = nullptr);

} // namespace sale
