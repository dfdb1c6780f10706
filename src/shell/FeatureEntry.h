// The main window's feature entry points by name. A tile whose feature is built elsewhere
// (shift close, settings, card screens, the lock screen...) runs its guards here and then the
// entry registered under its name; the issue that builds a feature registers it in
// src/shell/wiring. A name without an entry refuses with the name followed by "接口尚未实现！".
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace shell {

namespace feature {
inline constexpr const char *kStockCheck = "stock check";
inline constexpr const char *kShiftClose = "shift close";
inline constexpr const char *kChangePassword = "change password";
inline constexpr const char *kSettings = "settings";
inline constexpr const char *kDataSync = "data-sync screen";
inline constexpr const char *kRemoteAssistance = "remote assistance";
inline constexpr const char *kMessageCentre = "message centre";
inline constexpr const char *kPromotePanel = "promotion panel";
inline constexpr const char *kCardQuery = "card query";
inline constexpr const char *kCardInit = "card initialisation";
inline constexpr const char *kCardReplace = "card replacement";
inline constexpr const char *kCardRecycle = "card recycling";
//! The list of card payments whose debit failed, with the supplementary debit.
inline constexpr const char *kCardUnpay = "unpaid card debits";
inline constexpr const char *kLockScreen = "lock screen";
inline constexpr const char *kPluDownload = "label-scale PLU download";
inline constexpr const char *kStorehouseChoice = "storehouse choice";
//! Registers the till as a POS machine of its branch; answers 1 when it was registered.
inline constexpr const char *kPosMachineRegistration = "pos machine registration";
//! The exit tile's work (timers stopped, devices released, the window closed, the process ended).
inline constexpr const char *kExitProgram = "exit program";
} // namespace feature

//! What an entry gets and answers. Entries that answer a choice (the shift close: closed or
//! not; the storehouse choice: the chosen number) answer it as an integer; the others answer 1.
struct FeatureCall
{
    //! An argument where the entry takes one (the storehouse choice: the current number).
    int Argument = 0;
};
using FeatureEntryFn = std::function<int(const FeatureCall &)>;

//! Registers (or replaces) the entry of a name; an empty function withdraws it.
void RegisterFeatureEntry(const std::string &name, FeatureEntryFn entry);
bool HasFeatureEntry(const std::string &name);
//! Runs the entry of the name; core::Exception name + "接口尚未实现！" when none is registered.
int RunFeatureEntry(const std::string &name, const FeatureCall &call = {});
//! The refusal text of a name without entry.
std::string NotImplementedText(const std::string &name);
//! Withdraws every entry (tests).
void ClearFeatureEntries();

} // namespace shell
