/*
 * Loads the price-tag formats that apply to a branch and holds the rules for choosing and editing
 * them. LoadPriceTagFormats filters the lists by branch and marks each format with the branch it
 * came from; ChoosePriceTagModel later uses that mark for the name prefix and to refuse edits of
 * formats that are not the till's own. The model works directly on the caller's list, so its edits
 * stay there even when the dialog is cancelled.
 */
#include "reports/pricetags/PriceTagFormats.h"

#include "model/runtime/CloneOf.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "platform/MachineIdentity.h"
#include "reports/templates/ChooseReport.h"
#include "services/retailparam.h"

#include <string_view>

namespace reports {

namespace {

std::shared_ptr<services::IRetailParamService> PriceTagFormatsService(const RetailParamsMaker &params)
{
    if (params)
        return params();
    return params::Session().Sources().RetailParamService();
}

} // namespace

// An empty list means every branch. Entries are compared whole and without trimming: for "3,12"
// branch 12 matches at the second entry, while branch 1 or 2 matches nothing.
bool PriceTagAppliesTo(const model::TPriceTag &format, int branchNum)
{
    const std::string &list = format.PriceTagBranchs;
    if (list.empty())
        return true;
    const std::string wanted = std::to_string(branchNum);
    std::string_view rest = list;
    while (true) {
        const std::size_t comma = rest.find(',');
        // At the last entry comma is npos, and substr(0, npos) takes all that is left.
        if (rest.substr(0, comma) == wanted)
            return true;
        if (comma == std::string_view::npos)
            return false;
        rest.remove_prefix(comma + 1);
    }
}

// Null means the service gave no list for the branch; an empty list means that no format applies,
// so callers must tell the two apart.
std::unique_ptr<model::TPriceTagArray> LoadPriceTagFormats(bool includeHeadquarters,
                                                           const RetailParamsMaker &params)
{
    params::ISessionState &session = params::Session();
    const int branch = session.BranchNum();
    const std::shared_ptr<services::IRetailParamService> service = PriceTagFormatsService(params);
    std::unique_ptr<model::TPriceTagArray> result =
        service->LoadPriceTagParam(session.BookCode(), branch);
    if (!result)
        return nullptr;
    // Runs backwards because Delete() shifts the later items down; going forwards would skip the
    // one after each deletion.
    for (int i = result->Count() - 1; i >= 0; --i) {
        model::TPriceTag *format = result->GetItems(i);
        format->BranchNum = branch;
        if (!PriceTagAppliesTo(*format, branch))
            result->Delete(i);
    }
    // Counted after the filter, so a branch whose formats all name other branches also falls back
    // to the head office's. When the till's branch is the head office itself, includeHeadquarters
    // adds nothing, as its formats are already in the list.
    const bool addHeadquarters =
        (includeHeadquarters && branch != kHeadquartersBranchNum) || result->Count() == 0;
    if (addHeadquarters) {
        const std::unique_ptr<model::TPriceTagArray> head =
            service->LoadPriceTagParam(session.BookCode(), kHeadquartersBranchNum);
        for (int i = 0; head && i < head->Count(); ++i) {
            const model::TPriceTag *format = head->GetItems(i);
            if (!PriceTagAppliesTo(*format, branch))
                continue;
            // Cloned because `head` and its items are gone at the end of this block, while the
            // result lives on.
            std::unique_ptr<model::TPriceTag> added = model::CloneOf(*format);
            added->BranchNum = kHeadquartersBranchNum;
            result->Add(std::move(added));
        }
    }
    return result;
}

// --- the choice dialog's model -----------------------------------------------------------------

ChoosePriceTagModel::ChoosePriceTagModel(model::TPriceTagArray &formats, int tillBranch, bool editing)
    : m_formats(formats)
    , m_tillBranch(tillBranch)
    , m_editing(editing)
{
    Reset();
}

// The order is that of the list: the dialog uses a name's position as the index for Select().
std::vector<std::string> ChoosePriceTagModel::Names() const
{
    std::vector<std::string> names;
    for (int i = 0; i < m_formats.Count(); ++i) {
        const model::TPriceTag *format = m_formats.GetItems(i);
        names.push_back((format->BranchNum == kHeadquartersBranchNum ? "[总部]" : "[门店]")
                        + format->Name);
    }
    return names;
}

int ChoosePriceTagModel::Columns() const
{
    return BarReportColumns(Count());
}

// Keeps m_selected either a valid index or -1, which the other methods read as nothing chosen.
void ChoosePriceTagModel::Select(int index)
{
    m_selected = index >= 0 && index < Count() ? index : -1;
}

// Forgets the changed flag and the result but does not undo edits already made in the list. On an
// empty list Select(0) gives -1.
void ChoosePriceTagModel::Reset()
{
    m_changed = false;
    m_result = -1;
    Select(0);
}

// The selection becomes the result only here, so Result() stays null until a choice is confirmed.
bool ChoosePriceTagModel::Confirm(core::IPrompt &prompt)
{
    if (m_selected < 0) {
        prompt.systemBox("提示", kNoPriceTagChosenText, core::SystemIcon::Information);
        return false;
    }
    m_result = m_selected;
    return true;
}

// The range is checked again because the list may have become shorter since Confirm().
model::TPriceTag *ChoosePriceTagModel::Result() const
{
    return m_result >= 0 && m_result < Count() ? m_formats.GetItems(m_result) : nullptr;
}

void ChoosePriceTagModel::Add(core::IPrompt &prompt)
{
    // The suggested name ends in the current count: with 3 formats it is "新增价签格式3".
    const std::optional<std::string> name = prompt.inputText(
        kPriceTagNameCaption, "新增价签格式" + std::to_string(Count()), false);
    if (!name)
        return;
    model::TPriceTag *format = m_formats.Add();
    format->Name = *name;
    // Marked as the till's own, so that SelectionIsOwn() lets it be edited and deleted.
    format->BranchNum = m_tillBranch;
    format->ReportId = platform::NewGuidText();
    Select(m_selected < 0 ? 0 : m_selected);
}

// Edit() and Delete() call this first: true guarantees that m_selected is a valid index of a
// format of this till. The missing selection is tested before GetItems(), which would otherwise be
// asked for item -1.
bool ChoosePriceTagModel::SelectionIsOwn(core::IPrompt &prompt,
                                         const char *refusal,
                                         bool boxWithoutSelection)
{
    if (m_selected < 0) {
        if (boxWithoutSelection)
            prompt.systemBox("提示", kNoPriceTagChosenText, core::SystemIcon::Information);
        else
            prompt.message(kNoPriceTagChosenText);
        return false;
    }
    if (m_formats.GetItems(m_selected)->BranchNum != m_tillBranch) {
        prompt.message(refusal);
        return false;
    }
    return true;
}

void ChoosePriceTagModel::Edit(core::IPrompt &prompt)
{
    if (!SelectionIsOwn(prompt, kNotOwnFormatEditText, true))
        return;
    model::TPriceTag *format = m_formats.GetItems(m_selected);
    const std::optional<std::string> name = prompt.inputText(kPriceTagNameCaption, format->Name, false);
    if (!name)
        return;
    format->Name = *name;
    m_changed = true;
}

void ChoosePriceTagModel::Delete(core::IPrompt &prompt)
{
    if (!SelectionIsOwn(prompt, kNotOwnFormatDeleteText, false))
        return;
    m_formats.Delete(m_selected);
    m_changed = true;
    // The old index now means another format or none, so the selection goes back to the first one,
    // or to -1 when the list is empty.
    Select(Count() > 0 ? 0 : -1);
}

// A single format is taken without asking, even without a chooser. Otherwise null means that there
// is no chooser or that the user cancelled.
model::TPriceTag *ChoosePriceTag(model::TPriceTagArray &formats, int tillBranch, IPriceTagChooser *chooser)
{
    if (formats.Count() == 1)
        return formats.GetItems(0);
    if (chooser == nullptr)
        return nullptr;
    ChoosePriceTagModel model(formats, tillBranch, false);
    return chooser->Run(model) ? model.Result() : nullptr;
}

// Unlike ChoosePriceTag, a single format still opens the dialog, since the user may want to rename
// or delete it.
model::TPriceTag *ChoosePriceTagForEdit(model::TPriceTagArray &formats,
                                        int tillBranch,
                                        IPriceTagChooser *chooser,
                                        bool &changed)
{
    changed = false;
    if (chooser == nullptr)
        return nullptr;
    ChoosePriceTagModel model(formats, tillBranch, true);
    const bool chosen = chooser->Run(model);
    // Read whether or not a format was chosen: a rename or deletion followed by cancel must still
    // reach the caller to be stored.
    changed = model.Changed();
    return chosen ? model.Result() : nullptr;
}

} // namespace reports
