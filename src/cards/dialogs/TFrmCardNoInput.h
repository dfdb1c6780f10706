// The card number dialog's view: borderless, 282 x 375, the label, the right-aligned number
// field, the IC card panel and the touch keys. Every key press goes to the model as a character
// code; the field never takes input itself, it only shows the model's number.
#pragma once

#include "cards/dialogs/CardNoInputModel.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cards {

class TFrmCardNoInput : public QDialog
{
public:
    explicit TFrmCardNoInput(CardNoInputModel &model, QWidget *parent = nullptr);
    ~TFrmCardNoInput() override;
    TFrmCardNoInput(const TFrmCardNoInput &) = delete;
    TFrmCardNoInput &operator=(const TFrmCardNoInput &) = delete;
    QLineEdit *Field() const { return m_field; }
    QPushButton *IcPanel() const { return m_icPanel; }
    //! The touch key of that text.
    QPushButton *TouchKey(const QString &text) const;
    //! Shows the model's state; closes when the model has decided.
    void Refresh();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Forward(const QKeyEvent &event);

    CardNoInputModel &m_model;
    QLabel *m_label;
    QLineEdit *m_field;
    QPushButton *m_icPanel;
};

//! Runs the dialog modally over the model (the `run` of ShowCardNoInput).
void RunCardNoInputDialog(CardNoInputModel &model);

} // namespace cards
