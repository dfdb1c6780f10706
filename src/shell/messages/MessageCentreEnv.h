// What the pages of the message centre share: the board's remote operations, the cashier's
// prompt, the till's user, branch and cached lists, and the modal windows they open (reader,
// sent-message view, preview, user pickers, file chooser). Qt-free; the wiring
// fills the windows with the real ones, tests with their own.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/organisation.h"
#include "model/settings.h"
#include "shell/messages/MessageRemote.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace params {
class TCachedLists;
}

namespace shell::messages {

struct TMessageCentreEnv
{
    std::shared_ptr<TMessageRemote> Remote;
    core::IPrompt *Prompt = nullptr;
    //! Null: the wall clock.
    std::shared_ptr<const core::IClock> Clock;
    params::TCachedLists *Lists = nullptr;
    //! The logged-in user (null when nobody is).
    std::function<std::shared_ptr<const model::TAppUser>()> User;
    std::string BookCode;
    int BranchNum = 0;

    //! The reader of a received copy; true when the cashier chose "回复".
    std::function<bool(model::TReceiveMessageBoard &)> ShowReader;
    std::function<void(model::TMessageBoard &)> ShowSent;
    std::function<void(model::TMessageBoard &)> ShowPreview;
    //! The multi-select picker; true on "确定" with the new selection.
    std::function<bool(const model::TAppUserArray *preselected, std::unique_ptr<model::TAppUserArray> &selection)>
        SelectUsers;
    //! The picker of one branch's users; true on "确定", `list` then holds the ticked users.
    std::function<bool(const model::TBranch &branch, model::TAppUserArray &list)> SelectBranchUsers;
    //! The file dialog of an attachment; none on cancel.
    std::function<std::optional<std::filesystem::path>()> ChooseAttachmentFile;
    //! Stores a tenant resource where the board reads it again.
    std::function<void(const model::TBookResource &)> SaveBookResource;
    //! The compose page answering a received message (the host's message board).
    std::function<bool(const model::TReceiveMessageBoard &)> ShowMessageBoard;
    //! Back to the main window's function tiles.
    std::function<void()> BackToTiles;

    core::TDateTime Now() const { return Clock ? Clock->Now() : core::Now(); }
    //! "提示" with the information icon / "错误" with the error icon.
    void Tell(const std::string &text) const;
    void Fail(const std::string &text) const;
};

//! The same day one month earlier (the last day of that month when it is shorter).
core::TDateTime OneMonthBefore(core::TDateTime day);

//! The subject as the grids show it.
std::string SubjectCell(const std::string &subject);

} // namespace shell::messages
