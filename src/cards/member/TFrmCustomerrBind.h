// The phone binding dialog's view: the card's printed number (disabled), the phone and its
// confirmation, and the member dialog's keypad. Every key goes to the model.
#pragma once

#include "cards/member/BindCustomerCardModel.h"
#include "ui/TouchDialog.h"

#include <vector>

class QLineEdit;
class QPushButton;

namespace cards {

class TFrmCustomerrBind : public ui::TouchDialog
{
public:
    TFrmCustomerrBind(BindCustomerCardModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    QLineEdit *PhoneEdit() const { return m_phone; }
    QLineEdit *RepeatEdit() const { return m_repeat; }
    QPushButton *Key(const QString &caption) const;
    void Refresh();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BindCustomerCardModel &m_model;
    QLineEdit *m_phone;
    QLineEdit *m_repeat;
    std::vector<QPushButton *> m_keys;
};

void RunCustomerBindDialog(BindCustomerCardModel &model, const ui::DialogContext &context);

} // namespace cards
