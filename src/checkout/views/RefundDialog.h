// The refund dialog ("原单退款") over its flow: the note that online payments go back along their
// route, the change-wallet label, the grid of refund tenders, and the keys "确认退款(F2)",
// "取消(F12)" (also Esc) and "转全现金退款"; Ctrl+Alt+R asks for a replacement payment reference.
// Enter confirms as F2 does, unless a text input has the focus (its Enter is its own).
#pragma once

#include "checkout/refund/RefundFlow.h"
#include "core/prompt/KeysAfterShow.h"
#include "ui/TouchDialog.h"

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace checkout {

class TFrmRefund final : public ui::TouchDialog
{
public:
    //! `mayTurnToCash` checks the cashier's right before "转全现金退款" (it may ask for an
    //! authorisation).
    TFrmRefund(RefundFlow &flow,
               std::function<bool()> mayTurnToCash,
               const ui::DialogContext &context,
               QWidget *parent = nullptr);
    ~TFrmRefund() override;

    QTableWidget *Grid() const noexcept { return m_grid; }
    QLabel *WalletLabel() const noexcept { return m_wallet; }
    QPushButton *ToCashButton() const noexcept { return m_toCash; }
    void Ok();
    void ToCash();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;

private:
    void ShowRows();
    void ShowKeys();

    RefundFlow &m_flow;
    std::function<bool()> m_mayTurnToCash;
    QLabel *m_note;
    QLabel *m_wallet;
    QTableWidget *m_grid;
    QPushButton *m_ok;
    QPushButton *m_close;
    QPushButton *m_toCash;
    core::KeysAfterShow m_keys;
};

//! Runs the dialog modally over the parent; true when it closed with OK.
bool RunRefundDialog(RefundFlow &flow,
                     std::function<bool()> mayTurnToCash,
                     const ui::DialogContext &context,
                     QWidget *parent);

} // namespace checkout
