#include "ui/GridColumns.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "params/grids/GridSettings.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

#include <QApplication>
#include <QAnyStringView>
#include <QHashFunctions>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <vector>

namespace ui {

namespace {

//! The widest column a setting may ask for (the column dialog's limit).
constexpr int kMaxColumnWidth = 9999;

QString GridHeaderText(const QTableWidget &grid, int column)
{
    const QTableWidgetItem *header = grid.horizontalHeaderItem(column);
    return header ? header->text() : QString();
}

std::unique_ptr<model::TGridCustomSetting>
BuildGridSetting(const QTableWidget &grid, const std::string &prefix, const std::set<int> &fixed, bool named)
{
    auto setting = std::make_unique<model::TGridCustomSetting>();
    setting->GridName = (QString::fromStdString(prefix) + grid.objectName()).trimmed().toStdString();
    model::TColumnCustomSettingArray &columns = *setting->GetColSettings();
    for (int i = 0; i < grid.columnCount(); ++i) {
        const QString header = GridHeaderText(grid, i);
        if (named && header.trimmed().isEmpty())
            continue;
        model::TColumnCustomSetting *column = columns.Add();
        column->ColIndex = i;
        column->ColName = header.toStdString();
        if (!named && i == 0 && header.isEmpty())
            column->ColName = "序号";
        const bool hidden = grid.isColumnHidden(i);
        column->ColVisable = !hidden;
        column->ColWidth = hidden ? 64 : grid.columnWidth(i);
        column->ColHideEnable = fixed.count(i) == 0;
    }
    return setting;
}

bool IsAdditionalHeader(const QString &header)
{
    // "【" and "】" as single characters: a character search is far cheaper than a text search.
    return header.contains(QChar(0x3010)) && header.contains(QChar(0x3011));
}

//! Painting and the hourglass come back however the work ends. What repaints while columns
//! change is the cells' area and the header; a grid not on the screen paints nothing, so its
//! painting is left as it is.
class TGridWorkScope
{
public:
    explicit TGridWorkScope(QTableWidget &grid)
        : m_parts{grid.viewport(), grid.horizontalHeader()}
        , m_suspended(grid.isVisible())
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_cursor = true;
        }
        if (m_suspended)
            for (std::size_t i = 0; i < m_parts.size(); ++i) {
                m_updates[i] = m_parts[i]->updatesEnabled();
                m_parts[i]->setUpdatesEnabled(false);
            }
    }
    ~TGridWorkScope()
    {
        if (m_suspended)
            for (std::size_t i = 0; i < m_parts.size(); ++i)
                m_parts[i]->setUpdatesEnabled(m_updates[i]);
        if (m_cursor)
            QApplication::restoreOverrideCursor();
    }
    TGridWorkScope(const TGridWorkScope &) = delete;
    TGridWorkScope &operator=(const TGridWorkScope &) = delete;

private:
    std::array<QWidget *, 2> m_parts;
    std::array<bool, 2> m_updates{};
    bool m_suspended;
    bool m_cursor = false;
};

//! Every column of the setting as the grid can take it; a setting that names no column, or asks
//! for a width the grid cannot show, is refused whole before the grid changes.
std::vector<const model::TColumnCustomSetting *> CheckedColumns(const model::TColumnCustomSettingArray &columns)
{
    std::vector<const model::TColumnCustomSetting *> checked;
    checked.reserve(static_cast<std::size_t>(columns.Count()));
    for (int i = 0; i < columns.Count(); ++i) {
        const model::TColumnCustomSetting *column = columns.GetItems(i);
        if (!column)
            throw core::Exception(core::Format("第%d列没有设置", i + 1));
        if (column->ColWidth < 0 || column->ColWidth > kMaxColumnWidth)
            throw core::Exception(core::Format("[%s]列宽%d无效", column->ColName, column->ColWidth));
        checked.push_back(column);
    }
    return checked;
}

//! The grid's headers, found as a search from the left finds them. A setting lists the grid's
//! columns in their order, so the column at the setting's own position is tried first; that
//! answer stands unless the grid repeats headers. Reading a header text is the dearest step
//! here, so each is read once.
class THeaderIndex
{
public:
    explicit THeaderIndex(const QTableWidget &grid)
    {
        m_headers.reserve(grid.columnCount() + 8);
        for (int c = 0; c < grid.columnCount(); ++c)
            m_headers << GridHeaderText(grid, c);
    }
    const QStringList &Headers() const { return m_headers; }
    void Remove(int column) { m_headers.removeAt(column); }
    void Append(const QString &header) { m_headers << header; }
    //! Call once the grid's own columns are settled.
    void Seal()
    {
        // Equal hashes count as repeats: a collision only costs the first try at the position.
        std::vector<std::size_t> hashes;
        hashes.reserve(static_cast<std::size_t>(m_headers.size()));
        for (const QString &header : m_headers)
            hashes.push_back(qHash(header));
        std::sort(hashes.begin(), hashes.end());
        m_repeats = std::adjacent_find(hashes.begin(), hashes.end()) != hashes.end();
    }
    //! The header of a setting is compared as the UTF-8 it is kept in, without a copy.
    int Find(const std::string &header, qsizetype hint) const
    {
        const QUtf8StringView wanted(header.data(), static_cast<qsizetype>(header.size()));
        if (!m_repeats && hint < m_headers.size() && QAnyStringView::equal(m_headers[hint], wanted))
            return static_cast<int>(hint);
        for (qsizetype c = 0; c < m_headers.size(); ++c)
            if (QAnyStringView::equal(m_headers[c], wanted))
                return static_cast<int>(c);
        return -1;
    }

private:
    QStringList m_headers;
    bool m_repeats = false;
};

void ApplyColumns(QTableWidget &grid, const std::vector<const model::TColumnCustomSetting *> &columns, int row)
{
    TGridWorkScope scope(grid);
    // Column stretching off; set again only when needed, as it lays out every section anew.
    QHeaderView &sections = *grid.horizontalHeader();
    if (sections.stretchLastSection())
        sections.setStretchLastSection(false);
    for (int c = 0; c < sections.count(); ++c)
        if (sections.sectionResizeMode(c) != QHeaderView::Interactive) {
            sections.setSectionResizeMode(QHeaderView::Interactive);
            break;
        }
    THeaderIndex headers(grid);
    for (int c = grid.columnCount() - 1; c >= 0; --c)
        if (IsAdditionalHeader(headers.Headers()[c])) {
            grid.removeColumn(c);
            headers.Remove(c);
        }
    headers.Seal();
    std::vector<int> found(columns.size(), -1);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const model::TColumnCustomSetting &column = *columns[i];
        int c = headers.Find(column.ColName, static_cast<qsizetype>(i));
        if (column.ColCustomer && c < 0) {
            const QString name = QString::fromStdString(column.ColName);
            c = grid.columnCount();
            grid.insertColumn(c);
            grid.setHorizontalHeaderItem(c, new QTableWidgetItem(name));
            headers.Append(name);
        } else if (c >= 0 && grid.isColumnHidden(c)) {
            grid.setColumnHidden(c, false);
        }
        // A width of 0 leaves the grid's own width (settings made in code often carry none).
        if (c >= 0 && column.ColWidth > 0)
            grid.setColumnWidth(c, column.ColWidth);
        found[i] = c;
    }
    for (std::size_t i = columns.size(); i-- > 0;)
        if (!columns[i]->ColCustomer && !columns[i]->ColVisable && found[i] >= 0)
            grid.setColumnHidden(found[i], true);
    // The row already selected and current stays so without a new selection.
    if (row >= 0 && row < grid.rowCount()
        && (grid.currentRow() != row || !grid.selectionModel()->isRowSelected(row, QModelIndex())))
        grid.selectRow(row);
}

core::IPrompt *SessionPrompt()
{
    if (!params::HasSession())
        return nullptr;
    params::TCachedLists *lists = params::Session().CachedLists();
    return lists ? &lists->Prompt() : nullptr;
}

} // namespace

std::unique_ptr<model::TGridCustomSetting>
BuildGridCustomSetting(const QTableWidget &grid, const std::string &prefix, const std::set<int> &fixed)
{
    return BuildGridSetting(grid, prefix, fixed, false);
}

std::unique_ptr<model::TGridCustomSetting>
BuildGridCustomSettingNamed(const QTableWidget &grid, const std::string &prefix, const std::set<int> &fixed)
{
    return BuildGridSetting(grid, prefix, fixed, true);
}

bool ApplyGridCustomSetting(QTableWidget &grid, const model::TGridCustomSetting *setting, int row,
                            core::IPrompt *prompt)
{
    core::LogInfo("开始组装表格头");
    const model::TColumnCustomSettingArray *columns = setting ? setting->PeekColSettings() : nullptr;
    if (!columns || columns->Count() == 0)
        return false;
    try {
        ApplyColumns(grid, CheckedColumns(*columns), row);
        grid.viewport()->update();
        core::LogInfo("完成组装表格头");
        return true;
    } catch (const std::exception &e) {
        const std::string text = core::Format("表格定制列显示错误%s", e.what());
        // Without its stored setting the grid opens with its own columns next time.
        model::TGridCustomSetting emptied;
        emptied.GridName = setting->GridName;
        try {
            params::SaveGridCustomSetting(emptied);
        } catch (const std::exception &saveError) {
            core::LogError(core::Format("表格定制列删除错误%s", saveError.what()));
        }
        core::LogError(text);
        if (core::IPrompt *shown = prompt ? prompt : SessionPrompt())
            shown->systemBox("提示", text, core::SystemIcon::Error);
        return false;
    }
}

} // namespace ui
