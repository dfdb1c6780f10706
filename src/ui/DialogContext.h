// What the shared touch dialogs take from the running till: the clock their timing guards read,
// the front-end options that change their look, and the hooks into higher layers (quick memos,
// customer groups, the right to reduce a quantity) that the shell fills in.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IScheduler.h"
#include "core/prompt/NumberInputModel.h"
#include "core/prompt/StringInputModel.h"
#include "platform/InputMethods.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

struct DialogContext
{
    //! The clock of every timing guard; null means the wall clock. Not owned.
    const core::IClock *clock = nullptr;
    //! The front-end option that shows keys in touch captions ("确定(Enter)").
    bool shortcutsShown = false;
    //! Screen width deciding the font size; 0 asks the primary screen.
    int screenWidth = 0;
    //! How the till names the jin ("斤", or "500g").
    std::string jinName = "斤";
    //! Folder of password.png and the help pictures; empty: plain panels instead.
    QString imagesDir;
    //! Names of the input methods offered beside English: those the desktop session offers.
    std::vector<std::string> inputMethods = platform::SessionInputMethods();
    //! The prepared memos for the quick-memo list.
    std::function<std::vector<core::QuickMemo>()> quickMemos;
    //! The keys of the customer groups.
    std::function<std::vector<std::string>()> customerGroups;
    //! The right check for reducing a line quantity; unset refuses.
    core::NumberInputModel::RightCheck rightCheck;
    //! How a dialog shows its refusals; unset: the message box, modally.
    std::function<void(const std::string &)> showMessage;
    //! How the memo input opens the quick-memo list; unset: the real list, modally.
    std::function<std::optional<std::string>()> selectQuickMemo;
    //! The timers of the counting-down questions; null: a Qt timer of the dialog. Not owned.
    core::IScheduler *scheduler = nullptr;
    //! Whether the till's tenant asks the stored-value card question with two answers only.
    std::function<bool()> twoAnswerTenant;
    //! Whether the till's tenant plays the vendor's voice files ("Vdr…").
    std::function<bool()> vendorVoiceTenant;
    //! Plays a sound file of the program folder; unset plays nothing.
    std::function<void(const std::string &)> playVoice;
    //! The tone of a key a message box has no use for; unset: the desktop's bell.
    std::function<void()> refusedKeyTone;

    const core::IClock &Clock() const;
    int ScreenWidth() const;
};

} // namespace ui
