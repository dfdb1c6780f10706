// The view of the counted-cash dialog "交班实收金额": the cash and bank-card boxes with their
// clear buttons, the memo with its "..." input, and the touch keypad (70-pixel keys, disabled
// until the delay after showing has passed). F8 or Enter is OK, F12 or Esc cancels.
#pragma once

#include "reports/shift/InputClosedCash.h"
#include "ui/TouchDialog.h"

#include <vector>

class QLineEdit;
class QPushButton;

namespace reports {

class TFrmInputClosedCash : public ui::TouchDialog
{
public:
    TFrmInputClosedCash(const ui::DialogContext &context,
                        InputClosedCashModel &model,
                        QWidget *parent = nullptr);

    InputClosedCashModel &Model() noexcept { return m_model; }
    QPushButton *Key(ClosedCashKey key) const { return m_keys.at(static_cast<std::size_t>(key)); }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;
    void OnTick() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *Edit(InputClosedCashModel::Box box) const;
    //! The boxes and the focus from the model, and the dialog closed once it has an outcome.
    void Reload();
    void Ok();

    InputClosedCashModel &m_model;
    QLineEdit *m_cash;
    QLineEdit *m_bank;
    QLineEdit *m_memo;
    std::vector<QPushButton *> m_keys;
};

//! The counted-cash dialog over `shift`, shown modally: true on OK, with the counted amounts
//! and the memo written into the shift; Cancel changes nothing.
bool ShowInputClosedCash(const ui::DialogContext &context,
                         core::IPrompt &prompt,
                         model::TShiftTable &shift,
                         double expected,
                         QWidget *parent = nullptr);

} // namespace reports
