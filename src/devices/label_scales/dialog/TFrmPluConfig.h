// The scale list dialog as the operator sees it ("条码秤配置"): the grid of the group's scales
// with the row numbers, "秤号", "IP" and the family's third column (a drop-down list, free text
// or hidden), and the buttons "新增", "删除", "确定(F2)" and "取消(F12)". It shows
// TPluConfigModel and forwards edits, clicks and keys.
#pragma once

#include "devices/label_scales/dialog/PluConfigModel.h"
#include "ui/TouchDialog.h"

class QPushButton;
class QTableWidget;

namespace devices::label_scales {

class TFrmPluConfig : public ui::TouchDialog
{
public:
    //! The model outlives the view; FormShow runs when the view is made.
    TFrmPluConfig(TPluConfigModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

    //! Copies the model's rows into the grid.
    void Refresh();
    QTableWidget &Grid() { return *m_grid; }

    void accept() override;
    void reject() override;

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void CellEdited(int row, int column);

    TPluConfigModel &m_model;
    QTableWidget *m_grid = nullptr;
    bool m_filling = false;
};

//! Opens the dialog modally for the family and scale group (0 or 1). The list's read error
//! reaches the caller.
void ShowPluConfig(const config::AppPaths &paths,
                   const std::string &family,
                   int group,
                   core::IPrompt &prompt,
                   const ui::DialogContext &context,
                   QWidget *parent = nullptr);

} // namespace devices::label_scales
