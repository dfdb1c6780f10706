// The price-tag formats that apply to this till and the model of their choice dialog: the
// branch's own list (filtered by the branches a format is meant for), the head office's list,
// the entry names, the column rule and the add, edit and delete rules.
#pragma once

#include "core/prompt/IPrompt.h"
#include "model/items.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace services {
class IRetailParamService;
}

namespace reports {

inline constexpr int kHeadquartersBranchNum = 99;
inline constexpr const char *kNoPriceTagFormatText = "错误信息：没有价签打印格式！";
inline constexpr const char *kChoosePriceTagCaption = "请选择打印格式";
inline constexpr const char *kNoPriceTagChosenText = "请选择打印格式！";
inline constexpr const char *kPriceTagNameCaption = "请输入报表名称";
inline constexpr const char *kNotOwnFormatEditText = "非自己门店格式，不允许编辑！";
inline constexpr const char *kNotOwnFormatDeleteText = "非自己门店格式，不允许删除！";

//! Where the format lists are read and stored; an empty maker takes the session's service.
using RetailParamsMaker = std::function<std::shared_ptr<services::IRetailParamService>()>;

//! Whether a format is meant for the branch: an empty branch list means every branch.
bool PriceTagAppliesTo(const model::TPriceTag &format, int branchNum);

//! The formats of the till's branch that apply to it (each with the till's branch), then the
//! head office's that apply (branch 99) when asked and the till is not 99, or only when the
//! own list is empty. Nothing when the service answers no list at all.
std::unique_ptr<model::TPriceTagArray> LoadPriceTagFormats(bool includeHeadquarters,
                                                           const RetailParamsMaker &params = {});

class ChoosePriceTagModel
{
public:
    //! The dialog edits the list itself; `editing` shows add, edit and delete.
    ChoosePriceTagModel(model::TPriceTagArray &formats, int tillBranch, bool editing);

    bool Editing() const noexcept { return m_editing; }
    //! "[总部]" or "[门店]" followed by the name, in list order.
    std::vector<std::string> Names() const;
    int Count() const { return m_formats.Count(); }
    //! One column up to 13 formats, two for 14 to 26, three for 27 to 39, four from 40.
    int Columns() const;
    //! The selected entry, -1 for none (the first entry at first).
    int Selected() const noexcept { return m_selected; }
    void Select(int index);
    //! Clears the changed flag and selects the first entry (the dialog is shown).
    void Reset();

    //! OK: true with a selection; without one "请选择打印格式！" ("提示") and the dialog stays.
    bool Confirm(core::IPrompt &prompt);
    void Cancel() { m_result = -1; }
    //! The chosen format once confirmed; null after cancel.
    model::TPriceTag *Result() const;

    //! "新增": a new format of the till's branch with a new report id, named by the user.
    //! Not a change of the list by itself.
    void Add(core::IPrompt &prompt);
    //! "编辑": renames an own format; another branch's is refused.
    void Edit(core::IPrompt &prompt);
    //! "删除": removes an own format without asking; another branch's is refused.
    void Delete(core::IPrompt &prompt);
    bool Changed() const noexcept { return m_changed; }

private:
    bool SelectionIsOwn(core::IPrompt &prompt, const char *refusal, bool boxWithoutSelection);

    model::TPriceTagArray &m_formats;
    int m_tillBranch;
    bool m_editing;
    int m_selected = -1;
    int m_result = -1;
    bool m_changed = false;
};

//! The modal choice dialog over the model; false on cancel.
class IPriceTagChooser
{
public:
    virtual ~IPriceTagChooser() = default;
    virtual bool Run(ChoosePriceTagModel &model) = 0;
};

//! The only format without a dialog; else the dialog without editing; null on cancel or
//! without a dialog.
model::TPriceTag *ChoosePriceTag(model::TPriceTagArray &formats,
                                 int tillBranch,
                                 IPriceTagChooser *chooser);
//! The dialog with editing (also for an empty list); `changed` tells whether the list was
//! edited.
model::TPriceTag *ChoosePriceTagForEdit(model::TPriceTagArray &formats,
                                        int tillBranch,
                                        IPriceTagChooser *chooser,
                                        bool &changed);

} // namespace reports
