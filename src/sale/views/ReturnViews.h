// The two touch dialogs of a return against an earlier sale: the number of the earlier order
// with the shift's orders and a 39-key keyboard (TFrmTouchReturnOrder), and the lines to
// return (TFrmTouchSelectReturnOrder). Thin views over their models.
#pragma once

#include "sale/returns/ReturnModels.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace sale {

class TFrmTouchReturnOrder final : public QDialog
{
public:
    TFrmTouchReturnOrder(ReturnOrderNoModel &model, QWidget *parent = nullptr);
    QLineEdit *Edit() const noexcept { return m_edit; }
    QLabel *Tips() const noexcept { return m_tips; }
    QLabel *ExtraNo() const noexcept { return m_extraNo; }
    //! The touch key of that caption.
    QPushButton *Key(const std::string &caption) const;
    void Refresh();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PressKey(const std::string &caption);
    void Ok();

    ReturnOrderNoModel &m_model;
    QLineEdit *m_edit = nullptr;
    QLabel *m_extra = nullptr;
    QLabel *m_extraNo = nullptr;
    QLabel *m_tips = nullptr;
    std::vector<QPushButton *> m_keys;
};

class TFrmTouchSelectReturnOrder final : public QDialog
{
public:
    TFrmTouchSelectReturnOrder(SelectReturnLinesModel &model, QWidget *parent = nullptr);
    QTableWidget *Grid() const noexcept { return m_grid; }
    void Refresh();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Ok();

    SelectReturnLinesModel &m_model;
    QTableWidget *m_grid = nullptr;
};

} // namespace sale
