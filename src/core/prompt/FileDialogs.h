// The system's file dialogs: a save dialog and an open dialog with a filter in the form
// "(*.fr3)|*.fr3" (the text shown, a bar, the pattern). The Qt prompt answers them with the
// platform's file dialogs; a prompt without them answers every dialog as cancelled.
#pragma once

#include "core/prompt/IPrompt.h"

#include <optional>
#include <string>

namespace core {

class IFileDialogs
{
public:
    virtual ~IFileDialogs() = default;
    //! The chosen file name as typed (no extension added); nothing on cancel.
    virtual std::optional<std::string> chooseSaveFile(const std::string &filter, const std::string &proposed) = 0;
    //! An existing file; nothing on cancel.
    virtual std::optional<std::string> chooseOpenFile(const std::string &filter) = 0;
};

inline std::optional<std::string> ChooseSaveFile(IPrompt &prompt, const std::string &filter, const std::string &proposed)
{
    if (auto *dialogs = dynamic_cast<IFileDialogs *>(&prompt))
        return dialogs->chooseSaveFile(filter, proposed);
    return std::nullopt;
}

inline std::optional<std::string> ChooseOpenFile(IPrompt &prompt, const std::string &filter)
{
    if (auto *dialogs = dynamic_cast<IFileDialogs *>(&prompt))
        return dialogs->chooseOpenFile(filter);
    return std::nullopt;
}

} // namespace core
