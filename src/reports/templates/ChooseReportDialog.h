// The Qt views of the two choice dialogs: a radio list of the record names in the model's
// columns, "确认(F2)" and "取消(F12)", top-most while open.
#pragma once

#include "reports/templates/ChooseReport.h"
#include "ui/TouchDialog.h"

#include <memory>

class QButtonGroup;
class QGroupBox;

namespace reports {

class TFrmChooseReport : public ui::TouchDialog
{
public:
    //! `bar` makes the larger, sizeable dialog of the label kinds.
    TFrmChooseReport(const ui::DialogContext &context,
                     ChooseReportModel &model,
                     core::IPrompt &prompt,
                     bool bar,
                     QWidget *parent = nullptr);

    ChooseReportModel &Model() noexcept { return m_model; }
    //! The columns the radio list is laid out in.
    int ListColumns() const noexcept { return m_columns; }
    //! What "确认(F2)" does.
    void Choose();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    ChooseReportModel &m_model;
    core::IPrompt &m_prompt;
    QButtonGroup *m_buttons;
    int m_columns = 1;
};

//! TFrmChooseBarReport is the same view in its larger form.
using TFrmChooseBarReport = TFrmChooseReport;

//! The choice dialogs shown modally on the screen.
class QtReportChooser : public IReportChooser
{
public:
    QtReportChooser(ui::DialogContext context, core::IPrompt &prompt);
    const model::TReport *ChooseReport(const model::TReportArray &records) override;
    const model::TReport *ChooseBarReport(const model::TReportArray &records) override;

private:
    ui::DialogContext m_context;
    core::IPrompt &m_prompt;
};

} // namespace reports
