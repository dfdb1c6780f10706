// The payment screen's window ("收款结账"): the top panel of totals, the tender list
// asgPaymentDetail and the two key panels. It shows the model's state after every key and
// closes with the model's result; it decides nothing itself.
#pragma once

#include "checkout/payment/PaymentScreenModel.h"
#include "ui/TouchDialog.h"

#include <array>
#include <map>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace checkout {

class TFrmTouchPayment final : public ui::TouchDialog
{
public:
    TFrmTouchPayment(PaymentScreenModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

    //! Copies the model's state into the widgets.
    void ShowState();
    //! The key's button ("btnOtherPayment2" for F5, "btnOtherPayment1" for F6).
    QPushButton *Button(PaymentKey key) const { return m_buttons.at(key); }
    QTableWidget *Grid() const noexcept { return m_grid; }
    QLabel *PayMoney() const noexcept { return m_payMoney; }
    QLabel *PayMoneyRound() const noexcept { return m_payMoneyRound; }
    QLineEdit *Change() const noexcept { return m_change; }
    QCheckBox *PointCheck() const noexcept { return m_pointCheck; }
    QLineEdit *Point() const noexcept { return m_point; }
    //! The key of a keyboard key; Count when none.
    static PaymentKey KeyFor(int qtKey);

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    //! The tender keys (Home, PgUp, F8 …) that are no dialog keys.
    void keyPressEvent(QKeyEvent *event) override;
    //! A click on the points value asks for it again while the box is ticked.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Press(PaymentKey key);
    void LayOutButtons(bool wide);
    //! Each key at least as wide as its caption ("储值卡查询(F2)" whole), never narrower than designed.
    void FitKeysToCaptions();

    PaymentScreenModel &m_model;
    QLabel *m_totalMoney;
    QLabel *m_totalMoneyRound;
    QLabel *m_payMoney;
    QLabel *m_payMoneyRound;
    QLineEdit *m_cancelMoney;
    QLineEdit *m_discountMoney;
    QLineEdit *m_round;
    QLineEdit *m_change;
    QLabel *m_mgrDiscount;
    QLineEdit *m_clientName;
    QLineEdit *m_point;
    QCheckBox *m_pointCheck;
    QTableWidget *m_grid;
    std::map<PaymentKey, QPushButton *> m_buttons;
    int m_keyWidth = 72;
};

//! Shows the screen modally until the model closes it (the runner of TouchPaymentEntry).
void RunTouchPayment(PaymentScreenModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

} // namespace checkout
