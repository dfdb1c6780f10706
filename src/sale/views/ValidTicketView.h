// The coupon check "消费券验证" over its model: the number and value fields, the tip label and
// the fourteen-key pad.
#pragma once

#include "sale/dialogs/ValidTicketModel.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace sale {

class TFrmTouchValidTicket final : public QDialog
{
public:
    TFrmTouchValidTicket(TValidTicketModel &model, bool shortcutsShown, QWidget *parent = nullptr);

    QLineEdit *NumberBox() const { return m_number; }
    QLineEdit *ValueBox() const { return m_value; }
    QLabel *Tips() const { return m_tips; }
    void PressOk();

private:
    void Type(const QString &key);

    TValidTicketModel &m_model;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_value = nullptr;
    QLabel *m_tips = nullptr;
};

} // namespace sale
