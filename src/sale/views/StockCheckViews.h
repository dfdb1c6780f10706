// The storehouse change dialog ("更改当前仓库"), the stock query ("实时库存查询") and the
// item-by-item count of a check order ("商品盘点"): thin views over their models.
#pragma once

#include "sale/stockcheck/ChangeStorehouseModel.h"
#include "sale/stockcheck/SingleCheckModel.h"
#include "sale/stockcheck/StockQueryModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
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
    void FitColumns();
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

//! The order's header and the current line, the counted inputs (a tap opens the number input),
//! the scale buttons with their tares, the scan box (Enter), "商品选择", "上一个", "下一个",
//! "确定" (F2) and "取消" (F12).
class TSingleCheckDialog final : public QDialog
{
public:
    TSingleCheckDialog(TSingleCheckModel &model, QWidget *parent = nullptr);

    void PressOk();
    void PressNext();
    void PressPrevious();
    void Scan();
    QLineEdit *ScanBox() const { return m_scan; }
    QLineEdit *AmountBox() const { return m_amount; }
    QLineEdit *ItemNameBox() const { return m_itemName; }
    QWidget *AssistPanel() const { return m_assistPanel; }
    QLabel *Tip() const { return m_tip; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Refresh();
    //! Puts the typed values of the check boxes into the model.
    void TakeSwitches();
    void CloseWhen(bool closes);

    TSingleCheckModel &m_model;
    QLineEdit *m_fid = nullptr;
    QLineEdit *m_storehouse = nullptr;
    QLineEdit *m_scope = nullptr;
    QLineEdit *m_memo = nullptr;
    QLineEdit *m_itemName = nullptr;
    QLineEdit *m_matrix = nullptr;
    QLineEdit *m_unit = nullptr;
    QLineEdit *m_spec = nullptr;
    QLineEdit *m_lot = nullptr;
    QLineEdit *m_date = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_barcode = nullptr;
    QLineEdit *m_category = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_assistAmount = nullptr;
    QLineEdit *m_tare = nullptr;
    QLineEdit *m_assistTare = nullptr;
    QCheckBox *m_addWeight = nullptr;
    QCheckBox *m_addAssistWeight = nullptr;
    QWidget *m_assistPanel = nullptr;
    QLineEdit *m_scan = nullptr;
    QLabel *m_tip = nullptr;
};

//! The two refusals, then the count of the order in its dialog (the order stays the caller's).
void ShowSingleCheckOrderForm(TSingleCheckEnv env, model::TCheckOrder &order, QWidget *parent = nullptr);

} // namespace sale
