// The main window's user tiles: the password change of the logged-in cashier, the login's
// face-terminal hooks and the authorisation dialog.
#pragma once

#include "settings/auth/TempAuthModel.h"

#include <functional>
#include <string>

namespace platform {
class ICardServiceFactory;
}

namespace shell {

class THostServices;

class TAppContext;
class TShellStartupSteps;
struct TLoginEnvironment;

void WireUserDialogs(TShellStartupSteps &steps, TAppContext &context);

//! Fills the login's face-terminal hooks: the library start, the settings dialog and the
//! employee upload.
void WireLoginFaceTerminal(TLoginEnvironment &env, TShellStartupSteps &steps, TAppContext &context);

//! What the authorisation dialog is built from besides the host.
struct TTempAuthParts
{
    std::string BookCode;
    int BranchNum = 0;
    core::IPrompt *Prompt = nullptr;
    core::IScheduler *Scheduler = nullptr;
    platform::ICardServiceFactory *Cards = nullptr;
    bool NotAllowedUseAccPwdAuth = false;
    std::string ActiveUserName;
    //! The new user centre is on and the till is online.
    std::function<bool()> UserCentreReachable;
    std::function<bool(model::TAppUser &, const std::string &, const std::string &)> HasPrivilege;
};

//! The authorisation dialog over the retail server, the user centre, the member-card reader
//! and the local users.
settings::TTempAuthEnvironment TempAuthEnvironment(THostServices &host, TTempAuthParts parts);

} // namespace shell
