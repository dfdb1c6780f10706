/*
 * Holds the scale list dialog's rows in memory between loading and saving. FormShow must run
 * first: it picks the third column for the family and fills the rows from the group's saved list.
 * SetCell, Add and Delete change only these rows; Ok checks them, saves the list and then has the
 * tool files written from it. When Ok returns false the rows stay as typed.
 */
#include "devices/label_scales/dialog/PluConfigModel.h"

#include "core/Codec.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "devices/label_scales/PluDownload.h"
#include "devices/label_scales/PluFamilies.h"
#include "devices/label_scales/ToledoFamily.h"

#include <algorithm>

namespace devices::label_scales {

namespace {

bool PluConfigHasControl(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of Chinese text are negative and would count as below
        // 0x20; as unsigned they are 0x80 and up.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

std::string PluConfigTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

} // namespace

PluTypeColumn PluTypeColumnFor(std::string_view family)
{
    // A family that matches no branch keeps the column's default values.
    PluTypeColumn column;
    if (family == "太航") {
        column.Editor = PluTypeEditor::PickList;
        column.Choices = {"FBx秤", "FBa秤", "FBd秤"};
    } else if (family == kToledoFamilyName) {
        // For this family the value is a label number: ToledoLabelDefault takes the first one set
        // in the list for records without a label of their own.
        column.Header = "标签";
        column.Editor = PluTypeEditor::PickList;
        column.Choices = {"0", "1", "2", "3"};
    } else if (family == "SM-110") {
        column.Editor = PluTypeEditor::PickList;
        column.Choices = {"13位条码", "18位条码"};
    } else if (family == "迪宝i585" || family == "壹佳一C-L-115FE" || family == "SM-120") {
        column.Editor = PluTypeEditor::FreeText;
    }
    return column;
}

// An empty `writer` is replaced by WritePluToolFiles, so Ok calls it without a check.
TPluConfigModel::TPluConfigModel(config::AppPaths paths,
                                 std::string family,
                                 int group,
                                 core::IPrompt &prompt,
                                 PluToolFilesWriter writer)
    : m_paths(std::move(paths))
    , m_family(std::move(family))
    , m_group(group)
    , m_prompt(prompt)
    , m_writer(writer ? std::move(writer) : PluToolFilesWriter(&WritePluToolFiles))
{}

void TPluConfigModel::FormShow()
{
    m_column = PluTypeColumnFor(m_family);
    const TMTPluConfig list(m_paths, m_group);
    m_rows.clear();
    for (const TMTPlu &scale : list.Scales)
        m_rows.push_back({scale.PluName, scale.PluIp, scale.PluType});
    // There is at least one row to type into. Left blank, it is not saved, as Ok skips rows
    // without a name.
    if (m_rows.empty())
        m_rows.emplace_back();
}

void TPluConfigModel::SetCell(int row, PluConfigColumn column, std::string text)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    PluConfigRow &r = m_rows[static_cast<std::size_t>(row)];
    switch (column) {
    case PluConfigColumn::Name: r.Name = std::move(text); break;
    case PluConfigColumn::Ip: r.Ip = std::move(text); break;
    case PluConfigColumn::Type: r.Type = std::move(text); break;
    }
}

void TPluConfigModel::Add()
{
    m_rows.emplace_back();
}

void TPluConfigModel::Delete(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    // The last remaining row is blanked instead of removed, which keeps the list from becoming
    // empty.
    if (m_rows.size() > 1)
        m_rows.erase(m_rows.begin() + row);
    else
        m_rows[static_cast<std::size_t>(row)] = {};
}

bool TPluConfigModel::Ok()
{
    // Cleared first, so that a failed attempt does not leave the Ok of an earlier one.
    m_result = Result::None;
    std::vector<TMTPlu> scales;
    for (const PluConfigRow &row : m_rows) {
        TMTPlu scale;
        scale.PluName = PluConfigTrimmed(row.Name);
        // The name decides whether a row counts: without one the row is left out unchecked, even
        // if it has an address.
        if (scale.PluName.empty())
            continue;
        scale.PluIp = PluConfigTrimmed(row.Ip);
        scale.PluType = PluConfigTrimmed(row.Type);
        // The texts go into ini files, XML and the command lines of the makers' tools: an
        // address that is not a plain IPv4 address or a text with a control character would
        // reach them as something else than a scale.
        if (IpStrToInt(scale.PluIp) == 0 || PluConfigHasControl(scale.PluName)
            || PluConfigHasControl(scale.PluType)) {
            // The first refused row ends the attempt. All rows are checked before the saving
            // below, so the stored list is still unchanged here.
            m_prompt.message(core::Format(kPluIpRefused, scale.PluName, scale.PluIp));
            return false;
        }
        scales.push_back(std::move(scale));
    }
    // A file that cannot be read or written is told here: the dialog stays open, so the
    // operator can try again, and nothing reaches the caller through the widgets.
    try {
        TMTPluConfig list(m_paths, m_group);
        list.Scales = scales;
        list.Save();
        // Runs after Save: if the writer throws, the new list is already stored, and pressing OK
        // again repeats both steps.
        m_writer(m_paths, m_family, list.Scales);
    } catch (const std::exception &e) {
        m_prompt.message(e.what());
        return false;
    }
    m_result = Result::Ok;
    return true;
}

} // namespace devices::label_scales
