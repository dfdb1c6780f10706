// The report-format manager without widgets: the categories, the records of the chosen kind
// with their grid rows, add, edit, delete, the template and list exports, the list import, and
// the branch format of the sales receipt (the template pinned in "report/PosOrder.fr3"); and
// the edit dialog's model with its save checks. Both ask through IPrompt; the file dialogs
// are the prompt's (core::IFileDialogs).
#pragma once

#include "model/reports.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace reports {

inline constexpr const char *kBranchFormatFile = "report/PosOrder.fr3";
inline constexpr const char *kSetBranchFormatCaption = "设为门店格式";
inline constexpr const char *kUnsetBranchFormatCaption = "取消门店格式";
inline constexpr const char *kTemplateMissingText = "请设计或导入报表格式";
inline constexpr const char *kTextPrintModeName = "按文本方式打印";
inline constexpr const char *kPicturePrintModeName = "按图片方式打印";
//! The most an imported list file may hold.
inline constexpr std::uintmax_t kMaxImportBytes = 16u * 1024u * 1024u;

//! Stores the kind's records (SaveReportList); the kind's cached records are dropped in every
//! case. False when the store failed (its text shown as a tip).
bool SaveKindReportList(model::TReportArray &records, const std::string &kind);

//! The kind's stored records as the manager reads them: all of them for the sales receipt
//! (GetCacheAllReportList), else the branch's (GetCacheReportList); null when none could be read.
std::shared_ptr<const model::TReportArray> KindReportList(const std::string &kind);

class ReportFormatEditModel
{
public:
    //! Edits a copy of `record`; null makes a new record of the kind.
    ReportFormatEditModel(core::IPrompt &prompt, std::string kind, const model::TReport *record);

    const std::string &Kind() const { return m_kind; }
    std::string KindDisplay() const;
    bool IsNew() const { return m_isNew; }
    static const std::vector<std::string> &PrintModes();

    std::string name;
    bool isDefault = false;
    std::string memo;
    std::string printMode;

    //! The hint "请设计或导入报表格式".
    bool TipsVisible() const { return m_tips; }
    //! The control that should take the focus after a refused save; empty for none.
    const std::string &Focus() const { return m_focus; }
    //! The record with its template as edited so far (not the fields above until saved).
    const model::TReport &Record() const { return *m_record; }

    //! "设计报表": the till has no designer; it says so and changes nothing.
    void Design();
    //! "导入报表": one .fr3 file, after the confirm box, becomes the record's template.
    bool Import();
    //! "删除报表": the template is cleared.
    void DeleteTemplate();
    //! "确认(F2)": the checks, then the record goes into the kind's list and the list is stored.
    //! False when the dialog stays.
    bool Save();

private:
    core::IPrompt &m_prompt;
    std::string m_kind;
    bool m_isNew;
    std::string m_originalName;
    std::unique_ptr<model::TReport> m_record;
    bool m_tips = false;
    std::string m_focus;
};

class ReportFormatManagerModel
{
public:
    //! Runs the edit dialog on a model; true on OK.
    using EditRunner = std::function<bool(ReportFormatEditModel &)>;

    ReportFormatManagerModel(core::IPrompt &prompt, std::filesystem::path programDir, EditRunner edit);

    //! The enter step: the category list.
    void Enter();
    const std::vector<std::string> &Categories() const { return m_categories; }

    //! A category chosen by its display name; an empty name clears the kind.
    void ChooseCategory(const std::string &display);
    const std::string &Kind() const { return m_kind; }
    //! "刷新": the current category chosen again.
    void Refresh();

    struct Row
    {
        std::string name;
        std::string isDefault;
        std::string printMode;
        std::string memo;
        bool red = false;
    };
    //! One row per record; one empty row when there is none.
    std::vector<Row> Rows() const;
    //! The frame's copy of the kind's records; null when none could be read.
    const model::TReportArray *List() const { return m_list.get(); }
    int RecordCount() const { return m_list ? m_list->Count() : 0; }

    //! "设为门店格式"/"取消门店格式": shown for the sales receipt only.
    bool SetReportVisible() const { return m_setReportVisible; }
    const std::string &SetReportCaption() const { return m_setReportCaption; }
    //! The record's template is the one pinned in the branch format file.
    bool IsBranchFormat(int row) const;

    bool Add();
    bool Edit(int row);
    bool Delete(int row);
    //! "导出" of one template.
    bool ExportRecord(int row);
    //! "导出" of the whole list as a report-format XML document.
    bool ExportList();
    //! "导入" of a whole list.
    bool ImportList();
    //! "设为门店格式": removes the branch format file when there is one (whatever row), else
    //! pins the row's template.
    bool SetBranchFormat(int row);

    std::filesystem::path BranchFormatPath() const { return m_programDir / kBranchFormatFile; }

private:
    const model::TReport *RecordAt(int row) const;
    void ReadBranchFormat();

    core::IPrompt &m_prompt;
    std::filesystem::path m_programDir;
    EditRunner m_edit;
    std::vector<std::string> m_categories;
    std::string m_kind;
    std::unique_ptr<model::TReportArray> m_list;
    bool m_setReportVisible = false;
    std::string m_setReportCaption = kSetBranchFormatCaption;
    //! The digest of the pinned template; empty without the file.
    std::string m_branchDigest;
};

} // namespace reports
