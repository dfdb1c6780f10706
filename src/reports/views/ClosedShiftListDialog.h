// The view of the closed-shift list "交班汇总打印": the business day, the grid of the day's
// shifts with a "重新打印" button on each closed one, and the keys: F2 prints the statistics,
// F12 (or Esc) closes, Enter reprints the current row, Ctrl+Alt+D picks another day.
#pragma once

#include "reports/shift/ClosedShiftList.h"
#include "ui/TouchDialog.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace reports {

class TFrmTouchPrintShiftTable : public ui::TouchDialog
{
public:
    TFrmTouchPrintShiftTable(const ui::DialogContext &context,
                             ClosedShiftListModel &model,
                             QWidget *parent = nullptr);

    ClosedShiftListModel &Model() noexcept { return m_model; }
    QTableWidget *Grid() const noexcept { return m_grid; }
    //! Fills the day box and the grid from the model.
    void Reload();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SelectDay();
    //! The grid's current row, as a row of the model (-1 for none).
    int CurrentRow() const;

    ClosedShiftListModel &m_model;
    QLineEdit *m_day;
    QTableWidget *m_grid;
    QPushButton *m_selectDay;
    QPushButton *m_printCollect;
    QPushButton *m_close;
};

//! The closed-shift list, shown modally and freed when it closes.
void ShowClosedShiftList(const ui::DialogContext &context,
                         core::IPrompt &prompt,
                         QWidget *parent = nullptr);

} // namespace reports
