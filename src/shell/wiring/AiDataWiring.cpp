/*
 * Connects the recognition data tools to the running till by filling structures of callbacks and
 * values for them. WireAiData stores a callback in the start-up steps; when it is called,
 * RunDownloadAiData collects the environment, takes its ports from AiDataPorts and starts the
 * download. Most state is looked up at the moment of a call and not at wiring time, so a sign-in,
 * branch or parameter that changes in between is taken into account.
 */
#include "shell/wiring/AiDataWiring.h"

#include "config/Config.h"
#include "config/FileHosts.h"
#include "core/Version.h"
#include "core/Logging.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/organisation.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/Privileges.h"
#include "params/session/SessionState.h"
#include "platform/SettingsFile.h"
#include "platform/cards/ISmartCardService.h"
#include "services/positem.h"
#include "settings/auth/TempAuthDialog.h"
#include "shell/AppContext.h"
#include "shell/DeviceModule.h"
#include "shell/ShellStartupSteps.h"
#include "shell/wiring/UsersWiring.h"

namespace shell {

// The returned callbacks hold references to the steps and to the context's session, so both must
// outlive the ports.
settings::recognition::TAiDataPorts AiDataPorts(TShellStartupSteps &steps, TAppContext &context)
{
    settings::recognition::TAiDataPorts ports;
    params::TSessionState &session = context.Session();
    ports.BranchRegion = [&session]() -> std::optional<int> {
        params::TCachedLists *lists = session.CachedLists();
        // The cached lists may not exist yet, and they may hold no current branch; both cases give
        // an empty result, which callers must tell apart from a region number.
        const auto branch = lists ? lists->GetCurrentBranch() : nullptr;
        if (!branch)
            return std::nullopt;
        return branch->BranchRegionNum;
    };
    ports.FindItemByNum = [](const std::string &book, int from) {
        return localdb::GetAppPOSItemService(false)->FindItemByNum(book, from);
    };
    const std::filesystem::path programDir = context.Paths().ProgramDir();
    // The folder is copied into the callback, while the file hosts are read afresh for each
    // address.
    ports.DownloadUrl = [programDir](const std::string &path) {
        return config::ReadFileHosts(platform::SettingsFile::InProgramDir(programDir)).ResourceUrl(path);
    };
    ports.EnableUserAuthorization = [] {
        const auto sale = params::GetPosSaleParam();
        // Missing sale parameters count as authorisation switched off.
        return sale && sale->EnableUserAuthorization;
    };
    ports.ShowTempAuth = [&steps, &session](const std::string &module, const std::string &operation) {
        THostServices *host = steps.Host();
        // Without host services no dialog can be shown, and the answer is a refusal.
        if (!host)
            return false;
        TTempAuthParts parts;
        parts.BookCode = session.BookCode();
        parts.BranchNum = session.BranchNum();
        parts.Prompt = steps.Prompt;
        parts.Scheduler = steps.Scheduler;
        // The card service is asked for only when a factory is registered; otherwise the dialog
        // gets null.
        parts.Cards = platform::HasCardServiceFactory() ? &platform::CardServiceFactory() : nullptr;
        const auto sale = params::GetPosSaleParam();
        parts.NotAllowedUseAccPwdAuth = sale && sale->NotAllowedUseAccPwdAuth;
        if (const auto user = session.ActiveUser())
            parts.ActiveUserName = user->AppUserName;
        // Asked when needed and not fixed now, because the till can go offline while the dialog is
        // open. The lists are tested before they are used.
        parts.UserCentreReachable = [&session] {
            return session.CachedLists() && session.CachedLists()->GetEnableNewUserCenter() && session.IsOnline();
        };
        parts.HasPrivilege = [&session](model::TAppUser &user, const std::string &resource, const std::string &action) {
            // With no rights object loaded, the privilege is denied.
            return session.Rights && session.Rights->AppUserHasPrivilege(user, resource, action);
        };
        // Dropped on return: the port's caller learns only yes or no.
        std::string granting;
        return settings::ShowTempAuth(TempAuthEnvironment(*host, std::move(parts)), module, granting, operation,
                                      settings::RunTempAuthDialog);
    };
    return ports;
}

void RunDownloadAiData(TShellStartupSteps &steps, TAppContext &context)
{
    settings::recognition::TAiDataEnvironment env;
    env.Prompt = steps.Prompt;
    env.BookCode = context.Identity().BookCode;
    env.TenantLists = context.Session().TenantLists();
    env.ProgramDir = context.Paths().ProgramDir();
    env.Config = context.Config();
    env.FileVersion = [](const std::filesystem::path &file) { return core::GetFileVersion(file); };
    // Without a device module the vision library and its loader stay unset in the environment.
    if (TDeviceModule *devices = steps.Devices()) {
        devices::recognition::TRecognitionLibraries &libraries = devices->Recognition();
        env.WmAce = &libraries.WmAce();
        env.LoadWmAceKG = [&libraries] { return libraries.LoadWmAceKG(); };
    }
    env.Ports = AiDataPorts(steps, context);
    // Without a prompt the run ends silently, with nothing downloaded.
    if (!env.Prompt)
        return;
    settings::recognition::DownloadAiData(env);
}

void WireAiData(TShellStartupSteps &steps, TAppContext &context)
{
    // Only references are captured, so a prompt or device module set after the wiring is still
    // found. The context must live as long as this callback can be called.
    steps.DownloadAiData = [&steps, &context] { RunDownloadAiData(steps, context); };
}

} // namespace shell
