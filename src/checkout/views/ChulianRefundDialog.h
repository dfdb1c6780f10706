// The 触联 refund input ("退货信息录入") over its model: the original reference, batch, voucher and
// return order numbers of the terminal's transaction. OK ("确定", Enter in the return number)
// refunds through the terminal; "取消" or Esc cancels. The return number takes digits and
// letters only and is not asked for a prepaid-card tender.
#pragma once

#include "checkout/refund/ChulianRefundInputModel.h"
#include "ui/TouchDialog.h"

class QLineEdit;
class QPushButton;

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
    void Ok();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;

private:
    ChulianRefundInputModel &m_model;
    QLineEdit *m_billNo;
    QLineEdit *m_orderNo;
    QLineEdit *m_linkNo;
    QLineEdit *m_returnNo;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

//! Runs the dialog modally over the parent; true when the terminal refunded.
bool RunChulianRefundDialog(ChulianRefundInputModel &model, const ui::DialogContext &context, QWidget *parent);

} // namespace checkout
