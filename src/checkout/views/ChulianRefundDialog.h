// The 触联 refund input ("退货信息录入") over its model: the original reference, batch, voucher and
// return order numbers of the terminal's transaction. OK ("确定", Enter or "=+" in the return number)
// refunds through the terminal; "取消" or Esc cancels. The return number takes digits and
// letters only and is not asked for a prepaid-card tender. The touch keypad types into the edit
// that has the focus; its "00" appends two zeros there.
#pragma once

#include "checkout/refund/ChulianRefundInputModel.h"
#include "params/payment/TerminalAnswer.h"
#include "core/prompt/InputGuard.h"
#include "ui/TouchDialog.h"

class QLineEdit;
class QPushButton;

namespace ui {
class TouchKeypad;
}

namespace checkout {

class TFrmChulianInput final : public ui::TouchDialog
{
public:
    TFrmChulianInput(ChulianRefundInputModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    ~TFrmChulianInput() override;

    QLineEdit *BillNo() const noexcept { return m_billNo; }
    QLineEdit *OrderNo() const noexcept { return m_orderNo; }
    QLineEdit *LinkNo() const noexcept { return m_linkNo; }
    QLineEdit *ReturnNo() const noexcept { return m_returnNo; }
    ui::TouchKeypad *Keypad() const noexcept { return m_keypad; }
    void Ok();
    //! The edit the keypad types into: the focused one of the link, batch, return and reference
    //! numbers, in that order; the reference number when none is.
    QLineEdit *FocusedEdit() const;

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    //! The return number's "=+" key runs OK before the edit sees it.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void OnShown() override;
    void OnTick() override;

private:
    core::InputGuard m_keypadGuard;
    ChulianRefundInputModel &m_model;
    QLineEdit *m_billNo;
    QLineEdit *m_orderNo;
    QLineEdit *m_linkNo;
    QLineEdit *m_returnNo;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    ui::TouchKeypad *m_keypad;
};

//! Runs the dialog modally over the parent: paid when the terminal refunded, unknown when its
//! answer proved nothing (the cashier was told to check the slip), failed otherwise.
services::TPeerOutcome RunChulianRefundDialog(ChulianRefundInputModel &model, const ui::DialogContext &context, QWidget *parent);

} // namespace checkout
