// "组合拆分": the header fields, the 13-column line grid, "启用电子秤" and OK/Cancel over the
// assemble/split model. The number cells of a line (quantity and assist quantity) are buttons
// that open the number pad, or the scale while "启用电子秤" is ticked.
#pragma once

#include "sale/backoffice/AssembleSplitModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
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

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ReadHeader();
    void FocusAfterRefusal();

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
    QLineEdit *m_produce = nullptr;
    QLineEdit *m_assist = nullptr;
    QLineEdit *m_stock = nullptr;
    QCheckBox *m_scale = nullptr;
    QTableWidget *m_grid = nullptr;
    bool m_filling = false;
};

bool ShowAssembleSplitView(TAssembleSplitModel &model, QWidget *parent = nullptr);

} // namespace sale
