// The card repair dialog's view: the holder's name, phone and card type (read-only), the
// printed-number edit with its "..." button and the keypad; F2 and Enter confirm, F12 and Esc
// cancel.
#pragma once

#include "cards/repair/CardRepairModel.h"
#include "ui/TouchDialog.h"

#include <vector>

class QLineEdit;
class QPushButton;

namespace cards {

class TFrmCardRepair : public ui::TouchDialog
{
public:
    TFrmCardRepair(CardRepairModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    QLineEdit *PrintedNum() const { return m_printed; }
    //! The key of that caption ("0".."9", "00", "←", "确定", "取消", "...").
    QPushButton *Key(const QString &caption) const;
    void Refresh();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    CardRepairModel &m_model;
    QLineEdit *m_printed;
    std::vector<QPushButton *> m_keys;
};

//! Runs the dialog modally over the model (the `run` of ShowCardRepairForm).
void RunCardRepairDialog(CardRepairModel &model, const ui::DialogContext &context);

} // namespace cards
