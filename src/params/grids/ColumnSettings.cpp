/*
 * Copies the columns of a grid setting into rows of plain text and flags, lets a view edit those
 * rows, and builds a new column list from them on OK. The rows are a working copy, so the setting
 * stays untouched until the widths have been read and, in saving mode, the server has taken the
 * result. Opening the dialog checks the user's right, copies the registered view under its lock
 * and runs it over a model that lives for that one call.
 */
#include "params/grids/ColumnSettings.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/grids/GridSettings.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

#include <mutex>
#include <optional>

namespace params {

namespace {

// Guards the registered view. ColumnView takes no lock itself, so its callers must hold this one.
std::mutex g_columnViewLock;
TColumnSettingsView &ColumnView()
{
    static TColumnSettingsView view;
    return view;
}

// Both brackets must occur somewhere in the name: "【A】" counts, "【A" does not.
bool IsAdditionalColumn(const std::string &name)
{
    return name.find("【") != std::string::npos && name.find("】") != std::string::npos;
}

//! A width the grid can take: a whole number from 0 to 9999, blanks around it allowed.
std::optional<int> ReadColumnWidth(const std::string &text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = text.find_last_not_of(' ');
    const std::string digits = text.substr(first, last - first + 1);
    // The length is checked before std::stoi runs, so the number cannot overflow. "0080" gives 80,
    // while "00080", "-5" and "1.5" are refused.
    if (digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(digits);
}

} // namespace

TColumnSettingsModel::TColumnSettingsModel(model::TGridCustomSetting &setting, bool saving, core::IPrompt &prompt)
    : m_setting(setting)
    , m_saving(saving)
    , m_prompt(prompt)
{
    const model::TColumnCustomSettingArray &columns = *m_setting.GetColSettings();
    for (int i = 0; i < columns.Count(); ++i) {
        // Null columns get no row. Ok skips the same nulls, and the two loops must stay alike or
        // edits land on the wrong column.
        const model::TColumnCustomSetting *column = columns.GetItems(i);
        if (!column)
            continue;
        TColumnSettingRow row;
        row.HasEntry = true;
        row.Shown = column->ColVisable;
        row.Name = column->ColName.empty() ? columntexts::RowNumber : column->ColName;
        row.Width = std::to_string(column->ColWidth);
        row.HideEnabled = column->ColHideEnable;
        m_rows.push_back(std::move(row));
    }
    // The grid always shows one data row below its header.
    if (m_rows.empty())
        m_rows.emplace_back();
}

bool TColumnSettingsModel::CanEdit(std::size_t row, int column) const
{
    if (row >= m_rows.size() || !m_rows[row].HasEntry)
        return false;
    if (column == 0)
        return m_rows[row].HideEnabled;
    return column == 2;
}

TColumnAlignment TColumnSettingsModel::Alignment(int row, int column)
{
    if (row < 0 || column == 0)
        return TColumnAlignment::Centre;
    return column == 2 ? TColumnAlignment::Right : TColumnAlignment::Left;
}

bool TColumnSettingsModel::SetShown(std::size_t row, bool shown)
{
    if (!CanEdit(row, 0))
        return false;
    m_rows[row].Shown = shown;
    return true;
}

bool TColumnSettingsModel::SetWidth(std::size_t row, std::string width)
{
    if (!CanEdit(row, 2))
        return false;
    // The text is taken unread, so a half-typed width is accepted here and judged in Ok.
    m_rows[row].Width = std::move(width);
    return true;
}

bool TColumnSettingsModel::Ok()
{
    const model::TColumnCustomSettingArray &columns = *m_setting.GetColSettings();
    auto chosen = std::make_unique<model::TColumnCustomSettingArray>();
    int entry = 0;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const TColumnSettingRow &row = m_rows[r];
        if (!row.HasEntry)
            continue;
        // Rows and the setting's columns run in step (a null column has no row).
        const model::TColumnCustomSetting *column = nullptr;
        // With columns A, null, B the second row passes over the null at 1 and takes B at 2.
        while (!column && entry < columns.Count())
            column = columns.GetItems(entry++);
        if (!column)
            break;
        const std::optional<int> width = ReadColumnWidth(row.Width);
        if (!width) {
            m_prompt.message(core::Format(columntexts::BadWidth, static_cast<int>(r + 1), row.Name));
            return false;
        }
        // Starting from a clone keeps the column's fields that the dialog does not show.
        auto taken = model::CloneOf(*column);
        // The index follows the row, not the place in the new list: if the second of three rows is
        // dropped below, the others keep 1 and 3.
        taken->ColIndex = static_cast<int>(r + 1);
        taken->ColVisable = row.Shown;
        taken->ColWidth = *width;
        // Undoes the constructor's replacement of an empty name, so the display text is not
        // stored.
        if (taken->ColName == columntexts::RowNumber)
            taken->ColName.clear();
        if (IsAdditionalColumn(taken->ColName)) {
            // An additional column exists only while it is shown.
            if (!taken->ColVisable)
                continue;
            taken->ColCustomer = true;
        }
        chosen->Add(std::move(taken));
    }
    if (m_saving) {
        // The caller's setting changes only once the server holds the new columns.
        model::TGridCustomSetting stored;
        stored.Assign(&m_setting);
        // The copy gets its own clone because `chosen` itself moves into the caller's setting
        // after the save.
        stored.SetColSettings(model::CloneOf(*chosen));
        try {
            // When every row was a hidden additional column the list is empty, and this call then
            // removes the grid's entry.
            SaveGridCustomSetting(stored);
        } catch (const std::exception &e) {
            m_prompt.message(e.what());
            return false;
        }
    }
    m_setting.SetColSettings(std::move(chosen));
    return true;
}

bool TColumnSettingsModel::Restore()
{
    if (!m_saving || !m_prompt.confirm(columntexts::AskRestore))
        return false;
    try {
        DeleteGridCustomSetting(m_setting);
    } catch (const std::exception &e) {
        m_prompt.message(e.what());
        return false;
    }
    m_prompt.systemBox("提示", columntexts::Restored, core::SystemIcon::Information);
    return true;
}

bool EditGridColumnSettings(model::TGridCustomSetting &setting, bool saving)
{
    ISessionState &session = Session();
    if (saving)
        session.CheckPrivilegeOrRaise("列定制", "查询");
    TColumnSettingsView view;
    {
        // The view is copied so that the dialog runs without the lock; a view that registers
        // another one would otherwise block on this mutex.
        std::lock_guard<std::mutex> guard(g_columnViewLock);
        view = ColumnView();
    }
    TCachedLists *lists = session.CachedLists();
    if (!view || !lists)
        return false;
    TColumnSettingsModel model(setting, saving, lists->Prompt());
    return view(model);
}

void RegisterColumnSettingsView(TColumnSettingsView view)
{
    std::lock_guard<std::mutex> guard(g_columnViewLock);
    ColumnView() = std::move(view);
}

} // namespace params
