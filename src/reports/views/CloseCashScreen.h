// The view of the reconciliation screen "收款对帐": the read-only figures with their labels, the
// page "收款统计" with the summary and detail grids (subtotal rows bold), and the buttons and
// keys of its actions: F2 close and print, F5 reprint, F6 statement, F12 or Esc cancel,
// Ctrl+Alt+R prunes old sales now.
#pragma once

#include "reports/shift/CloseCash.h"
#include "ui/TouchDialog.h"

#include <map>
#include <string>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace reports {

class TFrmCloseCash : public ui::TouchDialog
{
public:
    TFrmCloseCash(const ui::DialogContext &context,
                  CloseCashModel &model,
                  core::IPrompt &prompt,
                  QWidget *parent = nullptr);

    CloseCashModel &Model() noexcept { return m_model; }
    QTableWidget *SummaryGrid() const noexcept { return m_summary; }
    QTableWidget *DetailGrid() const noexcept { return m_detail; }
    //! The edits, the grids and the buttons from the model.
    void Reload();
    //! Runs an action and reloads (the buttons' and keys' path).
    void Run(void (CloseCashModel::*action)());

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CloseCashModel &m_model;
    std::map<std::string, QLineEdit *> m_edits;
    QTabWidget *m_pages;
    QTableWidget *m_summary;
    QTableWidget *m_detail;
    QPushButton *m_close;
    QPushButton *m_closeAndPrint;
    QPushButton *m_print;
    QPushButton *m_reprint;
    QPushButton *m_refresh;
    QPushButton *m_cancel;
};

//! The reconciliation screen for the active shift, with the orders' detail; true when it closed
//! with OK (a close that went through).
bool ShowCloseCash(const ui::DialogContext &context, core::IPrompt &prompt, QWidget *parent = nullptr);

} // namespace reports
