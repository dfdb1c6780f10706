// The price-tag print list ("价签打印"), the source-document dialog ("选择单据") with its direct
// print, and the component-item price adjustment editor with its rule dialog: thin views over
// their models.
#pragma once

#include "sale/pricetags/ElementPriceAdjustmentModel.h"
#include "sale/pricetags/PriceTagListModel.h"
#include "sale/pricetags/PriceTagOrderModel.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace core {
class IScheduler;
}

namespace sale {

class TPickerFocusKeeper;

//! The print list: the input box (Enter scans), the buttons, the filter panels and the grid
//! with its footer; a click on a row's copies edits them.
class TPriceTagListDialog final : public QDialog
{
public:
    //! `scheduler` runs the focus keeper that brings the focus back to the input box; null: a
    //! timer of the form's own.
    TPriceTagListDialog(TPriceTagListModel &model,
                        QWidget *parent = nullptr,
                        core::IScheduler *scheduler = nullptr);
    ~TPriceTagListDialog() override;

    QLineEdit *InputBox() const { return m_input; }
    QTableWidget *Grid() const { return m_grid; }
    QPushButton *PolicyPanel() const { return m_policy; }
    void Refresh();

private:
    TPriceTagListModel &m_model;
    QLineEdit *m_input = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_policy = nullptr;
    std::unique_ptr<core::IScheduler> m_ownScheduler;
    std::unique_ptr<TPickerFocusKeeper> m_focusKeeper;
};

//! Runs the print list modally.
void ShowPriceTagPrint(TPriceTagListEnv env, QWidget *parent = nullptr);

//! The document list: kind and period choices, the keyword row of promotions, the grid with
//! its check boxes; "确定(F2)" (or a double click) closes with the lines.
class TPriceTagOrderDialog final : public QDialog
{
public:
    TPriceTagOrderDialog(TPriceTagOrderModel &model, QWidget *parent = nullptr);
    void Refresh();
    //! "确定(F2)": closes with the lines, or stays open when a server call failed.
    void Confirm();
    std::unique_ptr<model::TPosOrderDetailArray> TakeLines() { return std::move(m_lines); }

private:
    TPriceTagOrderModel &m_model;
    QTableWidget *m_grid = nullptr;
    QWidget *m_timeRow = nullptr;
    QWidget *m_keywordRow = nullptr;
    QPushButton *m_print = nullptr;
    QLineEdit *m_keyword = nullptr;
    std::unique_ptr<model::TPosOrderDetailArray> m_lines;
};

//! The lines of the ticked documents on OK; null on cancel. The caller owns them.
std::unique_ptr<model::TPosOrderDetailArray> SelectPriceTagOrderLines(TPriceTagOrderEnv env,
                                                                      TOrderPriceTagsEnv printEnv,
                                                                      QWidget *parent = nullptr);

//! The direct print of one document's entries; false (it never closes with OK).
bool ShowOrderPriceTags(TOrderPriceTagsEnv env,
                        params::TPosItemExList entries,
                        QWidget *parent = nullptr);

//! The editor; true when closed by a passing save (the order then holds the new lines).
bool ShowElementPriceAdjustment(TElementPriceAdjustmentEnv env,
                                model::TElementPriceAdjustment &order,
                                QWidget *parent = nullptr);

} // namespace sale
