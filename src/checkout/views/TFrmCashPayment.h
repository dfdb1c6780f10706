// The quick cash screen's window ("现金结帐", top-most): the order's counts, the amount edit
// edtCash with what is due, paid and given back, the tip line, the 14-key touch pad and the
// zero-out pad. It shows the model's state after every key and closes with the model's result;
// it decides nothing itself. Keys: Enter settles, F1 to F6 the zero-out pad, F12 and Esc cancel,
// Ctrl+Alt+R releases a stuck settle. It takes every key pressed after it showed, at once (a fast
// cashier's cash key and Enter settle in one go), and none pressed before: an Enter meant for the
// window before it (the coupon's redemption, a message), delivered late or held down, cannot
// settle the order in cash before the cashier typed the amount.
#pragma once

#include "checkout/quickcash/QuickCashModel.h"
#include "core/prompt/InputGuard.h"
#include "core/prompt/KeysAfterShow.h"
#include "ui/TouchDialog.h"

#include <map>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ui {
class TouchKeypad;
}

namespace checkout {

class TFrmCashPayment final : public ui::TouchDialog
{
public:
    TFrmCashPayment(QuickCashModel &model, bool shortcutsEnabled, const ui::DialogContext &context,
                    QWidget *parent = nullptr);

    //! Copies the model's state into the widgets.
    void ShowState();

    QLineEdit *Amount() const noexcept { return m_amount; }
    QLabel *Due() const noexcept { return m_due; }
    QLabel *Paid() const noexcept { return m_paid; }
    QLabel *Change() const noexcept { return m_change; }
    QLabel *MgrDiscount() const noexcept { return m_mgrDiscount; }
    QLabel *Tips() const noexcept { return m_tips; }
    ui::TouchKeypad *Keypad() const noexcept { return m_keypad; }
    QWidget *ZeroOutPad() const noexcept { return m_zeroOutPad; }
    QPushButton *ZeroOutButton(QuickCashKey key) const { return m_zeroOut.at(key); }
    QPushButton *CancelButton() const noexcept { return m_cancel; }
    //! The captions of the touch pad, in order (the shortcut captions when shortcuts are on).
    std::vector<QString> KeypadCaptions() const;

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    //! F1, F3 to F6 and Ctrl+Alt+R, before the amount edit sees them.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void OnShown() override;

private:
    void Run(const std::function<void()> &action);
    void Finish();
    bool OwnKey(const QKeyEvent &event);

    QuickCashModel &m_model;
    bool m_shortcuts;
    core::InputGuard m_padGuard;
    core::KeysAfterShow m_keys;
    QLabel *m_lineCount;
    QLabel *m_discount;
    QLabel *m_mgrDiscountCaption;
    QLabel *m_mgrDiscount;
    QLineEdit *m_amount;
    QLabel *m_due;
    QLabel *m_paid;
    QLabel *m_change;
    QLabel *m_tips;
    QPushButton *m_cancel;
    ui::TouchKeypad *m_keypad;
    QWidget *m_zeroOutPad;
    std::map<QuickCashKey, QPushButton *> m_zeroOut;
    bool m_showing = false;
};

//! Shows the screen modally until the model closes it.
void RunCashPayment(QuickCashModel &model, bool shortcutsEnabled, const ui::DialogContext &context,
                    QWidget *parent = nullptr);

} // namespace checkout
