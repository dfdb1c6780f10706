// The scanner-safe yes/no box "提示框": borderless and on top, its keys all taken by the model.
#pragma once

#include "sale/dialogs/ScannerSafeConfirmModel.h"
#include "ui/DialogContext.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace sale {

class TFrmConfirmDialogV2 final : public QDialog
{
public:
    //! The model is shown when the dialog is.
    TFrmConfirmDialogV2(TScannerSafeConfirmModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

    QLabel *Tips() const { return m_tips; }
    QPushButton *OkButton() const { return m_ok; }
    //! A key as the box receives it.
    void PressKey(int qtKey, const QString &text);
    //! Brings the buttons in line with the model and closes once it has answered.
    void Sync();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TScannerSafeConfirmModel &m_model;
    QLabel *m_tips;
    QPushButton *m_ok;
};

} // namespace sale
