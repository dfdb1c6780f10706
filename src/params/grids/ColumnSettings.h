// The column dialog "列定制" of a data grid without widgets: one row per column of the grid's
// setting (shown, name, width), which ticks and widths may change, and what OK, the restore of
// the system's columns and cancel do to the setting. The view (registered by the shell) shows
// the rows and forwards the buttons; messages go through the prompt.
#pragma once

#include "model/settings.h"

#include <functional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace params {

namespace columntexts {
inline constexpr const char *Caption = "列定制";
inline constexpr const char *RowNumber = "序号";
inline constexpr const char *Shown = "显示";
inline constexpr const char *Name = "列名";
inline constexpr const char *Width = "列宽";
inline constexpr const char *Restore = "恢复默认";
inline constexpr const char *AskRestore = "确定要恢复到系统默认列设置？";
inline constexpr const char *Restored = "恢复默认成功，需重新打开窗体后生效！";
inline constexpr const char *BadWidth = "第%d行[%s]：列宽必须为0到9999的整数";
} // namespace columntexts

//! One row of the dialog; a row without an entry (the one empty row of a setting without
//! columns) shows nothing and edits nothing.
struct TColumnSettingRow
{
    bool HasEntry = false;
    bool Shown = false;
    //! The column's header, "序号" for the row-number column.
    std::string Name;
    //! As the user typed it; read as a whole number on OK.
    std::string Width;
    //! The user may tick and untick the column.
    bool HideEnabled = false;
};

enum class TColumnAlignment { Left, Centre, Right };

class TColumnSettingsModel
{
public:
    //! Edits `setting` (kept by the caller); with `saving` OK also stores it on the server and
    //! the restore button is offered.
    TColumnSettingsModel(model::TGridCustomSetting &setting, bool saving, core::IPrompt &prompt);

    bool RestoreOffered() const { return m_saving; }
    const std::vector<TColumnSettingRow> &Rows() const { return m_rows; }
    //! Column 0 the tick, 1 the name, 2 the width.
    bool CanEdit(std::size_t row, int column) const;
    //! Row −1 is the header.
    static TColumnAlignment Alignment(int row, int column);
    //! Refused (false) where the row may not be ticked or unticked.
    bool SetShown(std::size_t row, bool shown);
    bool SetWidth(std::size_t row, std::string width);

    //! True when the dialog closes with OK: the setting then holds the new column list (and the
    //! server has it, in saving mode). A bad width or a failed save is shown and answers false
    //! with the setting as it was.
    bool Ok();
    //! Saving mode only: after the question, removes the grid's stored setting; true when the
    //! dialog closes with OK. The setting in hand is left as it was.
    bool Restore();

private:
    model::TGridCustomSetting &m_setting;
    bool m_saving;
    core::IPrompt &m_prompt;
    std::vector<TColumnSettingRow> m_rows;
};

//! Opens the column dialog over the setting; true when it closed with OK (also after a
//! restore). In saving mode the logged-in user needs the right [列定制][查询] first: without it
//! EClientHint "当前用户没有[列定制]权限!" is raised and no dialog opens. Without a registered
//! view nothing opens and the answer is false.
bool EditGridColumnSettings(model::TGridCustomSetting &setting, bool saving);

//! Shows the dialog over the model; true when it closed with OK.
using TColumnSettingsView = std::function<bool(TColumnSettingsModel &model)>;
//! The shell's dialog (null removes it).
void RegisterColumnSettingsView(TColumnSettingsView view);

} // namespace params
