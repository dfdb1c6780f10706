// The view of one sale order ("结账单明细", or "反结账单明细" for an order kept in an
// anti-settlement record): the header boxes above four pages - the lines, the payments, the
// anti-settlement history and the client order's delivery data. Everything is read-only; the
// view shows its model and forwards the clicks, the model decides what they do.
#pragma once

#include "cards/orderview/OrderViewModel.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace cards {

class TFrmViewPosOrder : public QDialog
{
public:
    explicit TFrmViewPosOrder(OrderViewModel &model, QWidget *parent = nullptr);

    //! The header box of a name ("edtOrderNo", ...); null for an unknown name.
    QLineEdit *HeaderBox(const std::string &name) const;
    QTabWidget *Pages() const { return m_pages; }
    QTableWidget *LineGrid() const { return m_lines; }
    QTableWidget *PaymentGrid() const { return m_payments; }
    QTableWidget *HistoryGrid() const { return m_history; }
    QPlainTextEdit *ShipToBox() const { return m_shipTo; }
    QPushButton *PrintButton() const { return m_print; }
    QPushButton *CompleteButton() const { return m_complete; }
    //! "反结帐内容": the selected history row as it was.
    void ViewChangeContent();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *HeaderPanel();
    QWidget *LinePage();
    QWidget *PaymentPage();
    QWidget *HistoryPage();
    QWidget *ClientOrderPage();

    OrderViewModel &m_model;
    std::vector<std::pair<std::string, QLineEdit *>> m_boxes;
    QTabWidget *m_pages = nullptr;
    QTableWidget *m_lines = nullptr;
    QTableWidget *m_payments = nullptr;
    QTableWidget *m_history = nullptr;
    QPlainTextEdit *m_shipTo = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_complete = nullptr;
};

//! The modal run the shell hands to the model: true when closed with "确定".
bool RunOrderViewDialog(OrderViewModel &model);

} // namespace cards
