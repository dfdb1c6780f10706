/*
 * Holds the logic behind the report format manager and its edit dialog, with user questions going
 * through IPrompt. The manager works on a private copy of one category's list, and the edit model
 * on a clone of one record. Saving reads the stored list again, changes the copy and stores it as
 * a whole, after which the manager reloads through Refresh. For the PosOrder kind, one template
 * can also be pinned as the branch format in an override file; a record is recognised as pinned by
 * comparing digests of the content.
 */
#include "reports/formats/ReportFormatManagerModel.h"

#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/prompt/FileDialogs.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/SystemQuestion.h"
#include "model/runtime/CloneOf.h"
#include "paramdocs/docs/ReportXMLSerializable.h"
#include "reports/formats/ReportFormats.h"
#include "reports/templates/ReportDesign.h"
#include "reports/templates/ReportKinds.h"
#include "reports/templates/ReportLists.h"
#include "reports/templates/ReportPrinting.h"

#include <pugixml.hpp>

#include <algorithm>
#include <system_error>

namespace reports {

namespace {

constexpr const char *kImportConfirm = "当前报表类别[%s],导入文件名[%s],请确认!";

// Stored lists are handed out as shared const objects, so callers that want to change one need
// their own copy. No list at all gives an empty one, which lets the first record of a category be
// added like any other.
std::unique_ptr<model::TReportArray> CopyOfList(const model::TReportArray *list)
{
    return list != nullptr ? model::CloneOf(*list) : std::make_unique<model::TReportArray>();
}

bool ConfirmImport(core::IPrompt &prompt, const std::string &kind, const std::string &file)
{
    const std::string text =
        core::Format(kImportConfirm, ReportKindToDisplay(kind), std::filesystem::path(file).filename().string());
    return core::AskSystemQuestion(prompt, "确认提示", text, core::QuestionIcon::Question);
}

void ImportFailed(core::IPrompt &prompt, const std::string &reason)
{
    prompt.systemBox("导入错误", core::Format("数据导入失败:[%s]!", reason), core::SystemIcon::Error);
}

//! The template bytes of a record: the stream when it holds any, else the template text.
std::size_t TemplateSize(const model::TReport &record)
{
    const model::TROBinaryMemoryStream *stream = record.PeekReportContext();
    // The larger of the two counts against the limit: 0 bytes in the stream and 300 in the text
    // give 300, while 500 and 300 give 500.
    return std::max(stream != nullptr ? stream->Size() : std::size_t{0}, record.ReportFile.size());
}

//! A list file's records; core::Exception with the reader's reason for a file that is too
//! large, not XML, or not a report-format list.
std::unique_ptr<model::TReportArray> ReadListFile(const std::filesystem::path &file)
{
    // The size is asked for first, so an oversized file is refused without being loaded into
    // memory. A file of exactly kMaxImportBytes is still accepted.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        throw core::Exception(error.message());
    if (size > kMaxImportBytes)
        throw core::Exception(core::Format("文件大小超过%dMB", static_cast<int>(kMaxImportBytes / 1024 / 1024)));
    const std::optional<std::string> bytes = core::ReadWholeFile(file);
    if (!bytes)
        throw core::Exception("文件无法读取");
    pugi::xml_document document;
    // No encoding is passed, so pugixml detects it from the start of the file.
    const pugi::xml_parse_result parsed = document.load_buffer(bytes->data(), bytes->size());
    if (!parsed)
        throw core::Exception(parsed.description());
    const pugi::xml_node root = document.document_element();
    if (!root)
        throw core::Exception("没有根节点");
    return paramdocs::TReportXMLSerializable::DeserializeDocument(root);
}

} // namespace

bool SaveKindReportList(model::TReportArray &records, const std::string &kind)
{
    return SaveReportList(records, kind);
}

// PosOrder has its own cache call; the other kinds share the second one. The result may be null,
// which callers have to allow for.
std::shared_ptr<const model::TReportArray> KindReportList(const std::string &kind)
{
    return kind == kind::PosOrder ? GetCacheAllReportList(kind) : GetCacheReportList(kind);
}

// --- edit dialog ----------------------------------------------------------------------------

ReportFormatEditModel::ReportFormatEditModel(core::IPrompt &prompt, std::string kind, const model::TReport *record)
    : m_prompt(prompt)
    , m_kind(std::move(kind))
    , m_isNew(record == nullptr)
    , m_record(record != nullptr ? model::CloneOf(*record) : std::make_unique<model::TReport>())
{
    // The name the record is stored under, kept apart from the editable `name`. Save needs it to
    // find the old entry after a rename.
    m_originalName = m_record->ReportName;
    name = m_record->ReportName;
    isDefault = m_record->ReportDefault;
    memo = m_record->ReportMemo;
    printMode = m_record->ReportPrintMode;
    // Set for a new record, which starts without a template; Import and DeleteTemplate update it
    // afterwards.
    m_tips = m_isNew;
}

std::string ReportFormatEditModel::KindDisplay() const
{
    return ReportKindToDisplay(m_kind);
}

const std::vector<std::string> &ReportFormatEditModel::PrintModes()
{
    static const std::vector<std::string> modes = {kTextPrintModeName, kPicturePrintModeName};
    return modes;
}

void ReportFormatEditModel::Design()
{
    RefuseReportDesign(m_prompt);
}

// Changes the dialog's own record and nothing else; the list is stored by Save. The file is read
// before the record is touched, so a failed read keeps the old template.
bool ReportFormatEditModel::Import()
{
    const std::optional<std::string> file = core::ChooseOpenFile(m_prompt, "(*.fr3)|*.fr3");
    if (!file || file->empty())
        return false;
    if (!ConfirmImport(m_prompt, m_kind, *file))
        return false;
    const std::optional<std::string> bytes = core::ReadWholeFile(*file);
    if (!bytes) {
        ImportFailed(m_prompt, "文件无法读取：" + *file);
        return false;
    }
    // The template is held twice, in the stream and in ReportFile, and both must be replaced
    // together: Save tests ReportFile for being empty and measures the larger of the two. Clearing
    // first keeps bytes of a longer old template from staying behind.
    model::TROBinaryMemoryStream *stream = m_record->GetReportContext();
    stream->Clear();
    stream->Write(*bytes);
    m_record->ReportFile = *bytes;
    m_tips = stream->Size() == 0;
    return true;
}

void ReportFormatEditModel::DeleteTemplate()
{
    m_record->ReportFile.clear();
    // Peek may give null when the record has no stream, and then there is nothing to clear.
    if (model::TROBinaryMemoryStream *stream = m_record->PeekReportContext())
        stream->Clear();
    m_tips = true;
}

// All checks come before the first change to m_record, so a refused save leaves the record as it
// was. m_focus names the field to return to and stays empty when the problem is not the name.
bool ReportFormatEditModel::Save()
{
    m_focus.clear();
    const std::string trimmed(core::TrimControl(name));
    if (trimmed.empty()) {
        m_prompt.systemBox("", "报表名称不能为空！", core::SystemIcon::Information);
        m_focus = "edtReportName";
        return false;
    }
    if (m_record->ReportFile.empty()) {
        m_prompt.systemBox("", kTemplateMissingText, core::SystemIcon::Information);
        return false;
    }
    // The list is read again here instead of being taken from the manager, so the names are
    // checked against what is stored at this moment.
    const std::shared_ptr<const model::TReportArray> stored = KindReportList(m_kind);
    std::unique_ptr<model::TReportArray> list = CopyOfList(stored.get());
    for (int i = 0; i < list->Count(); ++i) {
        const model::TReport *other = list->GetItems(i);
        // The record's own entry is left out by its original name. Editing "A" without renaming it
        // passes, while renaming "A" to an existing "B" is refused.
        if (other != nullptr && other->ReportName != m_originalName && other->ReportName == trimmed) {
            m_prompt.systemBox("", "报表名称不能重复！", core::SystemIcon::Information);
            m_focus = "edtReportName";
            return false;
        }
    }
    if (TemplateSize(*m_record) > kMaxTemplateBytes) {
        m_prompt.systemBox("提示", "报表格式大小不能超过1M！", core::SystemIcon::Information);
        return false;
    }

    m_record->ReportName = trimmed;
    m_record->ReportMemo = memo;
    m_record->ReportPrintMode = printMode;
    m_record->ReportDefault = isDefault;
    // At most one record should be the default, so choosing this one clears the others. Saving
    // without the flag leaves the others alone.
    if (isDefault)
        for (int i = 0; i < list->Count(); ++i)
            if (model::TReport *other = list->GetItems(i))
                other->ReportDefault = false;
    // Finds the entry to replace, so that an edited record keeps its position in the list. If that
    // entry is no longer stored, `at` stays -1 and the record is added at the end like a new one.
    int at = -1;
    if (!m_isNew)
        for (int i = 0; i < list->Count() && at < 0; ++i)
            if (const model::TReport *other = list->GetItems(i); other != nullptr && other->ReportName == m_originalName)
                at = i;
    // The list gets a clone because m_record stays with the dialog, which may save again.
    if (at >= 0)
        list->SetItems(at, model::CloneOf(*m_record));
    else
        list->Add(model::CloneOf(*m_record));
    if (!SaveKindReportList(*list, m_kind))
        return false;
    // Done after a successful save and not before: after a failure the old name still finds the
    // stored entry on a retry, and after a success the next save replaces this entry instead of
    // adding another.
    m_originalName = trimmed;
    m_isNew = false;
    return true;
}

// --- manager --------------------------------------------------------------------------------

ReportFormatManagerModel::ReportFormatManagerModel(core::IPrompt &prompt,
                                                   std::filesystem::path programDir,
                                                   EditRunner edit)
    : m_prompt(prompt)
    , m_programDir(std::move(programDir))
    , m_edit(std::move(edit))
{}

void ReportFormatManagerModel::Enter()
{
    m_categories = ReportCategoryNames();
}

// An empty digest means that no file is pinned or that it could not be read; IsBranchFormat then
// matches no record.
void ReportFormatManagerModel::ReadBranchFormat()
{
    m_branchDigest.clear();
    const std::filesystem::path file = FindOverrideFile(m_programDir, kBranchFormatFile);
    if (file.empty())
        return;
    if (const std::optional<std::string> text = core::ReadWholeFile(file))
        m_branchDigest = core::Md5LowerHex(*text);
}

// Everything from the previous category is cleared first, so the early returns below leave an
// empty view and not a mixture of two categories.
void ReportFormatManagerModel::ChooseCategory(const std::string &display)
{
    m_setReportVisible = false;
    m_list.reset();
    m_branchDigest.clear();
    m_kind = display.empty() ? std::string() : DisplayToReportKind(display);
    if (m_kind.empty())
        return;
    const std::shared_ptr<const model::TReportArray> stored = KindReportList(m_kind);
    if (!stored)
        return;
    m_list = CopyOfList(stored.get());
    if (m_kind != kind::PosOrder)
        return;
    // The digest has to be loaded before the loop, because IsBranchFormat compares each record
    // with it.
    ReadBranchFormat();
    bool pinned = false;
    for (int i = 0; i < m_list->Count(); ++i)
        pinned = pinned || IsBranchFormat(i);
    m_setReportVisible = true;
    m_setReportCaption = pinned ? kUnsetBranchFormatCaption : kSetBranchFormatCaption;
}

// Goes through the display name and back, so ReportKindToDisplay and DisplayToReportKind must be
// inverses for the current kind. m_list is replaced, which invalidates pointers obtained from
// RecordAt earlier.
void ReportFormatManagerModel::Refresh()
{
    ChooseCategory(m_kind.empty() ? std::string() : ReportKindToDisplay(m_kind));
}

// The bounds check shared by the row actions: no list, a negative row or a row past the end gives
// null. The pointer belongs to m_list and lasts until the list is reloaded or the record deleted.
const model::TReport *ReportFormatManagerModel::RecordAt(int row) const
{
    if (!m_list || row < 0 || row >= m_list->Count())
        return nullptr;
    return m_list->GetItems(row);
}

// Compares content, not names, so two records with the same template both count as pinned, and
// editing the pinned record's template ends the match.
bool ReportFormatManagerModel::IsBranchFormat(int row) const
{
    const model::TReport *record = RecordAt(row);
    return record != nullptr && m_kind == kind::PosOrder && !m_branchDigest.empty()
           && core::Md5LowerHex(record->ReportFile) == m_branchDigest;
}

std::vector<ReportFormatManagerModel::Row> ReportFormatManagerModel::Rows() const
{
    std::vector<Row> rows;
    for (int i = 0; i < RecordCount(); ++i) {
        const model::TReport *record = RecordAt(i);
        if (record == nullptr)
            continue;
        rows.push_back(
            {record->ReportName, record->ReportDefault ? "是" : "否", record->ReportPrintMode, record->ReportMemo,
             IsBranchFormat(i)});
    }
    // The grid gets one blank row when there is nothing to show. RecordAt gives null for it, so
    // edit, delete and export do nothing there.
    if (rows.empty())
        rows.emplace_back();
    return rows;
}

bool ReportFormatManagerModel::Add()
{
    if (m_kind.empty() || !m_edit)
        return false;
    // The model lives on the stack, so m_edit has to be finished with it when it returns. The list
    // is reloaded only when m_edit answers true.
    ReportFormatEditModel edit(m_prompt, m_kind, nullptr);
    if (!m_edit(edit))
        return false;
    Refresh();
    return true;
}

bool ReportFormatManagerModel::Edit(int row)
{
    const model::TReport *record = RecordAt(row);
    if (record == nullptr || !m_edit)
        return false;
    // The model clones the record, so a cancelled dialog leaves m_list unchanged.
    ReportFormatEditModel edit(m_prompt, m_kind, record);
    if (!m_edit(edit))
        return false;
    Refresh();
    return true;
}

bool ReportFormatManagerModel::Delete(int row)
{
    const model::TReport *record = RecordAt(row);
    if (record == nullptr)
        return false;
    if (!core::AskSystemQuestion(m_prompt, "删除确认", "确定要删除选中的记录么？", core::QuestionIcon::Question, true))
        return false;
    // Copied because the loop below destroys the record that the pointer refers to.
    const std::string name = record->ReportName;
    // Deletes every record with that name. Counting down keeps the remaining indexes valid:
    // removing item 3 shifts only items that were already visited.
    for (int i = m_list->Count() - 1; i >= 0; --i)
        if (const model::TReport *each = m_list->GetItems(i); each != nullptr && each->ReportName == name)
            m_list->Delete(i);
    SaveKindReportList(*m_list, m_kind);
    Refresh();
    return true;
}

bool ReportFormatManagerModel::ExportRecord(int row)
{
    const model::TReport *record = RecordAt(row);
    if (record == nullptr)
        return false;
    return ExportReportFile(m_prompt, record->ReportFile, record->ReportName);
}

bool ReportFormatManagerModel::ExportList()
{
    if (m_kind.empty() || !m_list)
        return false;
    return ExportTextFile(m_prompt, "(*.xml)|*.xml", ".xml", m_kind,
                          paramdocs::TReportXMLSerializable::Serialize(*m_list));
}

bool ReportFormatManagerModel::ImportList()
{
    if (m_kind.empty())
        return false;
    const std::optional<std::string> file = core::ChooseOpenFile(m_prompt, "(*.xml)|*.xml");
    if (!file || file->empty())
        return false;
    if (!ConfirmImport(m_prompt, m_kind, *file))
        return false;
    // Reading and storing are caught separately to give different messages, one about the file's
    // format and one about the import. Storing starts only after the whole file has been read, so
    // a bad file leaves the stored list alone.
    std::unique_ptr<model::TReportArray> imported;
    try {
        imported = ReadListFile(*file);
    } catch (const std::exception &error) {
        m_prompt.systemBox("导入错误",
                           core::Format("XML解析错误,请检查导入文件的格式是否正确！[%s]!", std::string(error.what())),
                           core::SystemIcon::Error);
        return false;
    }
    try {
        // Passes the imported records alone; those in m_list are not merged in.
        if (!SaveKindReportList(*imported, m_kind))
            return false;
    } catch (const std::exception &error) {
        ImportFailed(m_prompt, error.what());
        return false;
    }
    m_prompt.systemBox("导入提示", "数据导入成功！", core::SystemIcon::Information);
    Refresh();
    return true;
}

// Works as a switch: with a file already pinned it removes that file, otherwise it pins the
// selected record's template.
bool ReportFormatManagerModel::SetBranchFormat(int row)
{
    if (m_kind != kind::PosOrder)
        return false;
    try {
        // Looked up before the row is examined, so unpinning works without a valid selection, for
        // instance with row -1.
        const std::filesystem::path pinned = FindOverrideFile(m_programDir, kBranchFormatFile);
        if (!pinned.empty()) {
            std::filesystem::remove(pinned);
            Refresh();
            return true;
        }
        const model::TReport *record = RecordAt(row);
        if (record == nullptr)
            return false;
        const std::filesystem::path file = BranchFormatPath();
        // The folder may not exist before the first pin; create_directories accepts one that is
        // already there.
        std::filesystem::create_directories(file.parent_path());
        core::WriteFileAtomically(file, record->ReportFile);
    } catch (const std::exception &error) {
        m_prompt.systemBox("设置错误", core::Format("设置门店格式失败:[%s]!", std::string(error.what())),
                           core::SystemIcon::Error);
        return false;
    }
    m_prompt.systemBox("导出提示", "设置门店格式成功！", core::SystemIcon::Information);
    // Reads the new file's digest, so the pinned row and the button caption follow the change.
    Refresh();
    return true;
}

} // namespace reports
