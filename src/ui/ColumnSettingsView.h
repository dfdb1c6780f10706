// The column dialog "列定制": the grid asgColSetting with the columns "显示" (a tick), "列名"
// and "列宽", and the buttons "确定", "取消" and "恢复默认" (saving mode only). The rules are the
// model's; the dialog shows its rows and forwards the edits and buttons.
#pragma once

#include "params/grids/ColumnSettings.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace ui {

class TFrmSetupColVisable final : public QDialog
{
public:
    explicit TFrmSetupColVisable(params::TColumnSettingsModel &model, QWidget *parent = nullptr);

    QTableWidget *Grid() const { return m_grid; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *RestoreButton() const { return m_restore; }

private:
    void Fill();
    void CellChanged(int row, int column);

    params::TColumnSettingsModel &m_model;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_restore = nullptr;
    bool m_filling = false;
};

//! Shows the dialog modally; true when it closed with OK.
bool ShowColumnSettingsDialog(params::TColumnSettingsModel &model);

} // namespace ui
