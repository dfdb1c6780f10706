// The serial-number dialog of the sale screen ("选择销售商品序列号(...)") over its model: F10
// confirms and F2 cancels, unlike the other dialogs.
#pragma once

#include "sale/dialogs/SerialChoiceModel.h"

#include <QDialog>

#include <string>

class QTableWidget;

namespace sale {

class TSerialChoiceDialog final : public QDialog
{
public:
    //! The model is shown already (its rows read).
    TSerialChoiceDialog(TSerialChoiceModel &model, QWidget *parent = nullptr);

    //! OK: the current row's serial; the dialog closes with it, or stays after the message.
    void PressOk();
    //! The chosen serial's number once the dialog closed with OK.
    const std::string &Chosen() const { return m_chosen; }
    QTableWidget *Grid() const { return m_grid; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TSerialChoiceModel &m_model;
    QTableWidget *m_grid = nullptr;
    std::string m_chosen;
};

} // namespace sale
