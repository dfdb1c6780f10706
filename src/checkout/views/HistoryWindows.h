// The windows of the transaction history (TFrmTouchFindPosHistory) and of the repair of abnormal
// orders of a business day (TFrmTouchShiftTableOrder): thin views over their models. The history
// shows five list panels on top, the bill and the deposit page, the line and payment grids, and
// the keys F1 to F9 and F12.
#pragma once

#include "checkout/history/AbnormalRepairModel.h"
#include "checkout/history/HistoryModel.h"
#include "ui/TouchDialog.h"

#include <map>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace checkout {

class TFrmTouchFindPosHistory final : public ui::TouchDialog
{
public:
    TFrmTouchFindPosHistory(HistoryModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    ~TFrmTouchFindPosHistory() override;

    //! A control by its form name ("edtPosOrder", "btn4", "pnlCancle", "asgOrderDetail" ...).
    QWidget *Control(const std::string &name) const;
    //! Shows the model's state in the controls.
    void Refresh();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void OnShown() override;

private:
    void Select(HistoryModel::ResultKind kind);
    void TakeTypedText();
    //! Up, down and btnDepositPay as the model's browsing switch has them.
    void ShowBrowsing();
    QPushButton *Button(const char *name, const QString &caption, QWidget *parent);
    QLineEdit *Field(const char *name, QWidget *parent);

    HistoryModel &m_model;
    std::map<std::string, QWidget *> m_controls;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_orderNoLabel = nullptr;
    QLabel *m_externalNoLabel = nullptr;
    QTableWidget *m_lines = nullptr;
    QTableWidget *m_payments = nullptr;
};

class TFrmTouchShiftTableOrder final : public ui::TouchDialog
{
public:
    TFrmTouchShiftTableOrder(AbnormalRepairModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    void Refresh();
    QTableWidget *Grid() const noexcept { return m_grid; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    AbnormalRepairModel &m_model;
    QLineEdit *m_day = nullptr;
    QLineEdit *m_orderNo = nullptr;
    QLabel *m_total = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_repair = nullptr;
};

//! The transaction history with its window, modally (see RunFindPosHistory).
bool ShowFindPosHistoryWindow(HistoryParts parts,
                              const ui::DialogContext &context,
                              QWidget *parent,
                              std::unique_ptr<model::TPosOrder> &order,
                              int &kind,
                              std::string &orderNo);

//! The repair dialog over the model, modally.
void RunShiftTableOrderRepair(AbnormalRepairModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

} // namespace checkout
