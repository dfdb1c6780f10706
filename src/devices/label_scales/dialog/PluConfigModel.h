// The scale list dialog of a label-scale group ("条码秤配置") without widgets: the grid of the
// group's scales (name, address and the family's third column), adding and deleting rows, and
// OK, which checks every row, saves the list and writes the family's tool files beside the
// program. The Qt view (TFrmPluConfig.h) shows it and forwards edits and clicks.
#pragma once

#include "config/AppPaths.h"
#include "devices/label_scales/files/ScaleFiles.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace core {
class IPrompt;
}

namespace devices::label_scales {

inline constexpr std::string_view kPluConfigCaption = "条码秤配置";
//! The row refused by OK, with its name and address.
inline constexpr std::string_view kPluIpRefused = "条码秤[%s][%s]IP地址不正确";

//! How the third column of the grid is edited.
enum class PluTypeEditor { Hidden, PickList, FreeText };

struct PluTypeColumn
{
    std::string Header = "型号";
    PluTypeEditor Editor = PluTypeEditor::Hidden;
    //! The drop-down list (PickList only).
    std::vector<std::string> Choices;
};

//! The third column as the family uses it: the Taihang model, the Toledo label number, the
//! SM-110 barcode length, free text for the families that take any text, hidden otherwise.
PluTypeColumn PluTypeColumnFor(std::string_view family);

//! One grid row below the header, as typed.
struct PluConfigRow
{
    std::string Name;
    std::string Ip;
    std::string Type;
};

//! Grid columns after the fixed row-number column.
enum class PluConfigColumn { Name = 1, Ip = 2, Type = 3 };

//! Writes the tool files of the family from the saved scale list.
using PluToolFilesWriter =
    std::function<void(const config::AppPaths &, std::string_view family, const std::vector<TMTPlu> &)>;

class TPluConfigModel
{
public:
    enum class Result { None, Ok, Cancel };

    //! `writer` null: WritePluToolFiles. The prompt shows OK's refusals.
    TPluConfigModel(config::AppPaths paths,
                    std::string family,
                    int group,
                    core::IPrompt &prompt,
                    PluToolFilesWriter writer = {});

    //! The dialog is shown: the third column by family, then the group's list read into the
    //! rows (at least one, empty). A list that cannot be read raises its error.
    void FormShow();

    const std::string &PluProvider() const { return m_family; }
    int ScaleGroup() const { return m_group; }
    const PluTypeColumn &TypeColumn() const { return m_column; }
    //! The rows below the header; never empty.
    const std::vector<PluConfigRow> &Rows() const { return m_rows; }
    //! The grid's rows, header included.
    int RowCount() const { return static_cast<int>(m_rows.size()) + 1; }

    //! A cell edited: `row` counts from 0 below the header. Out-of-range cells are ignored.
    void SetCell(int row, PluConfigColumn column, std::string text);
    //! "新增": one empty row at the end.
    void Add();
    //! "删除": the row emptied, and removed when it is not the only one.
    void Delete(int row);
    //! "确定": true when the list was saved and the dialog closes; false (the refusal shown,
    //! nothing saved) when a row's address or texts are not fit for the scale tools, and false
    //! with the error's text when the list or a tool file cannot be read or written.
    bool Ok();
    //! "取消": closes and writes nothing.
    void Cancel() { m_result = Result::Cancel; }
    Result ModalResult() const { return m_result; }

private:
    config::AppPaths m_paths;
    std::string m_family;
    int m_group;
    core::IPrompt &m_prompt;
    PluToolFilesWriter m_writer;
    PluTypeColumn m_column;
    std::vector<PluConfigRow> m_rows{1};
    Result m_result = Result::None;
};

} // namespace devices::label_scales
