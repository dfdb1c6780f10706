// The storehouse change dialog ("更改当前仓库") and the stock query ("实时库存查询"): thin views
// over their models.
#pragma once

#include "sale/stockcheck/ChangeStorehouseModel.h"
#include "sale/stockcheck/StockQueryModel.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace sale {

//! The current storehouse read-only and the offered ones in a combo; OK (F2) keeps the choice
//! and closes, or keeps the dialog open after the refusal; cancel (F12) closes.
class TChangeStorehouseDialog final : public QDialog
{
public:
    TChangeStorehouseDialog(TChangeStorehouseModel &model, QWidget *parent = nullptr);

    void PressOk();
    QComboBox *StorehouseBox() const { return m_storehouses; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TChangeStorehouseModel &m_model;
    QComboBox *m_storehouses = nullptr;
};

//! Runs the dialog over `storehouse`: true with it set to the chosen number; false with it
//! unchanged.
bool ShowChangeStorehouseForm(TChangeStorehouseEnv env, int &storehouse, QWidget *parent = nullptr);

//! The search edit (Enter queries, Up/Down move in the grid), the grid of lines with the item
//! and storehouse numbers in two hidden columns, the clicked line's stock; F2 queries, F12
//! closes.
class TStockQueryDialog final : public QDialog
{
public:
    TStockQueryDialog(TStockQueryModel &model, QWidget *parent = nullptr);

    void Query();
    void ClickLine(int line);
    QLineEdit *SearchBox() const { return m_search; }
    QTableWidget *Grid() const { return m_grid; }
    QLineEdit *StockBox() const { return m_stock; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Refill();
    void ShowStock();

    TStockQueryModel &m_model;
    QLineEdit *m_search = nullptr;
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_barcode = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_stock = nullptr;
};

//! Runs the stock query; the till's storehouse is taken but every active storehouse is asked.
void ShowInventoryQueryForm(TStockQueryEnv env, int storehouseNum, QWidget *parent = nullptr);

} // namespace sale
