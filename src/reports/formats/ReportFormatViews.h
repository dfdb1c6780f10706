// The Qt views of the report-format manager: the host window "报表设计" with the manager's
// frame (categories with 导入/导出 at the left, the records' toolbar and grid at the right,
// "关闭(F12)" below), and the edit dialog "设计报表".
#pragma once

#include "reports/formats/ReportFormatManagerModel.h"
#include "ui/TouchDialog.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace reports {

class TFrmReportManage : public ui::TouchDialog
{
public:
    TFrmReportManage(const ui::DialogContext &context, ReportFormatEditModel &model, QWidget *parent = nullptr);

    //! "确认(F2)": the fields into the model and its save; closes with OK when stored.
    void Save();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void ShowTips();

    ReportFormatEditModel &m_model;
    QLineEdit *m_name;
    QComboBox *m_default;
    QLineEdit *m_memo;
    QComboBox *m_printMode;
    QLabel *m_tips;
};

class TFrmPOSReportManage : public ui::TouchDialog
{
public:
    TFrmPOSReportManage(const ui::DialogContext &context, ReportFormatManagerModel &model, QWidget *parent = nullptr);

    QListWidget *Categories() const { return m_categories; }
    QTableWidget *Grid() const { return m_grid; }
    //! Redraws the grid and the branch-format action from the model.
    void Fill();
    //! The selected record row; -1 for none.
    int SelectedRow() const;

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;

private:
    QPushButton *Button(QWidget *parent, const char *name, const char *caption, std::function<void()> run);

    ReportFormatManagerModel &m_model;
    QListWidget *m_categories;
    QTableWidget *m_grid;
    QPushButton *m_setReport = nullptr;
};

//! The manager over the report layer's environment (prompt, program folder): the window made,
//! shown modally and freed. `runModal` replaces exec (tests).
void ShowPOSReportManage(const ui::DialogContext &context = {},
                         const std::function<void(TFrmPOSReportManage &)> &runModal = {});

} // namespace reports
