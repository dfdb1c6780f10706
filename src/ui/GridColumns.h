// A data grid's columns and its stored column setting: the setting made from the grid as it is,
// and a stored setting put onto the grid (the additional 【】 columns of the grid's design go,
// the user's additional columns come, widths, hidden columns). Columns are found by their
// header text.
#pragma once

#include "model/settings.h"

#include <memory>
#include <set>
#include <string>

class QTableWidget;

namespace core {
class IPrompt;
}

namespace ui {

//! A setting of the grid's current columns, named prefix + the grid's object name (trimmed):
//! one entry per header, column 0 named "序号" when its header is empty, a hidden column with
//! width 64, a shown one with its width; the columns of `fixed` may not be hidden.
std::unique_ptr<model::TGridCustomSetting>
BuildGridCustomSetting(const QTableWidget &grid, const std::string &prefix, const std::set<int> &fixed);
//! The same, but a column whose trimmed header is empty gets no entry and none is renamed.
std::unique_ptr<model::TGridCustomSetting>
BuildGridCustomSettingNamed(const QTableWidget &grid, const std::string &prefix, const std::set<int> &fixed);

//! Puts the setting onto the grid and selects `row` (when the grid has it): a width of 0 keeps
//! the column's own width. False when the
//! setting has no columns (nothing changes then) or cannot be applied. A setting that cannot be
//! applied is removed from the branch's stored settings, so that the grid opens with its own
//! columns next time; its error is logged and shown as "表格定制列显示错误<message>" in the box
//! "提示" of `prompt` (null: the session's prompt).
bool ApplyGridCustomSetting(QTableWidget &grid, const model::TGridCustomSetting *setting, int row,
                            core::IPrompt *prompt = nullptr);

} // namespace ui
