// The re-login and change-password dialogs over Qt: fixed-size, centred windows that show
// their model and hand the cashier's keys to it.
#pragma once

#include <memory>

class QDialog;

namespace core {
class IPrompt;
}

namespace shell {

class TChangeLoginModel;
class TChangePasswordModel;
class TFaceConfigModel;

//! The re-login dialog over its model, not shown yet.
std::unique_ptr<QDialog> NewChangeLoginView(TChangeLoginModel &model, core::IPrompt &prompt);
//! Runs the re-login dialog modally; true when it closed with OK. Without a screen nothing
//! shows and the dialog counts as cancelled.
bool RunChangeLoginView(TChangeLoginModel &model, core::IPrompt &prompt);
//! Runs the change-password dialog modally; true when it closed with OK.
bool RunChangePasswordView(TChangePasswordModel &model);
//! Runs the face-terminal settings dialog modally; true when it closed with OK.
bool RunFaceConfigView(TFaceConfigModel &model);

} // namespace shell
