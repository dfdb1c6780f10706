// The views of the card debits: the debit dialog ("消费卡消费": the card's read-only boxes, the
// locked amount, the invoice amount of at most six characters, the keypad whose key 12 clears
// the focused box, F2 扣款, F5 查询 when the member query screen is there, F12 关闭), the debit
// list ("消费卡扣款列表") and the list of lines left open ("未扣款记录"). Each shows its model and
// forwards keys and clicks; the model decides when it closes.
#pragma once

#include "cards/debit/CardDebitModel.h"
#include "cards/debit/OrderCardDebits.h"
#include "cards/debit/UnpaidCardLinesModel.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QCheckBox;

namespace cards {

class TFrmTouchCardConsume : public QDialog
{
public:
    explicit TFrmTouchCardConsume(CardDebitModel &model, QWidget *parent = nullptr);
    DebitResult Result() const { return m_result; }
    QLineEdit *InvoiceBox() const { return m_invoice; }
    QLineEdit *MoneyBox() const { return m_money; }
    QPushButton *ConsumeButton() const { return m_consume; }
    QPushButton *QueryButton() const { return m_query; }
    //! Keypad key: 0-9, 10 ".", 11 back, 12 clears the focused amount box.
    void Keypad(int key);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Consume();
    void Finish(DebitResult result);

    CardDebitModel &m_model;
    QLineEdit *m_money;
    QLineEdit *m_invoice;
    QPushButton *m_consume;
    QPushButton *m_query;
    DebitResult m_result = DebitResult::Cancel;
};

class TFrmTouchCardConsumeList : public QDialog
{
public:
    explicit TFrmTouchCardConsumeList(CardDebitListModel &model, QWidget *parent = nullptr);
    QTableWidget *Grid() const { return m_grid; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void Refresh();
    void Debit();

    CardDebitListModel &m_model;
    QTableWidget *m_grid;
    QCheckBox *m_notPaidOnly;
};

class TFrmTouchCardUnpay : public QDialog
{
public:
    explicit TFrmTouchCardUnpay(UnpaidCardLinesModel &model, QWidget *parent = nullptr);
    QTableWidget *Grid() const { return m_grid; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Refresh();

    UnpaidCardLinesModel &m_model;
    QTableWidget *m_grid;
};

//! The modal runs the shell hands to the models.
DebitResult RunCardConsumeDialog(CardDebitModel &model);
void RunCardConsumeList(CardDebitListModel &model);
void RunCardUnpayDialog(UnpaidCardLinesModel &model);

} // namespace cards
