#include "shell/wiring/UsersWiring.h"

#include "config/PosConfig.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "platform/cards/ISmartCardService.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "devices/voice_access/AccessTerminal.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "model/organisation.h"
#include "model/runtime/CloneOf.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/users.h"
#include "shell/AppContext.h"
#include "shell/FeatureEntry.h"
#include "shell/HostServices.h"
#include "shell/ShellStartupSteps.h"
#include "shell/users/ChangePasswordModel.h"
#include "shell/users/face/FaceTerminalModels.h"
#include "shell/users/views/UserDialogs.h"
#include "shell/wiring/ShellWiring.h"

namespace shell {
namespace {

//! The active user replaced by `user`, in the context and in its cache entry.
void ReplaceActiveUser(TAppContext &context, const model::TAppUser &user)
{
    context.SetActiveAppUser(model::CloneOf(user));
    context.RemoveCached("ActiveAppUser");
    auto users = std::make_unique<model::TAppUserArray>();
    users->Add(model::CloneOf(user));
    context.AddCached("ActiveAppUser", std::move(users), -1, -1);
}

} // namespace

void WireUserDialogs(TShellStartupSteps &steps, TAppContext &context)
{
    RegisterFeatureEntry(feature::kChangePassword, [&steps, &context](const FeatureCall &) {
        THostServices *host = steps.Host();
        const model::TAppUser *active = context.ActiveAppUser();
        if (!host || !active || !steps.Prompt)
            return 0;
        const std::string book = context.Identity().BookCode;
        TPasswordChangePorts ports;
        ports.Remote = [host, book](int num, const std::string &oldPassword,
                                    const std::string &newPassword) {
            services::CoRetailPosRpcService::Create(*host)->ChangePassword(book, num, oldPassword,
                                                                           newPassword);
        };
        if (host->IsLocalDataMode())
            ports.Local = [](const model::TAppUser &user) {
                localdb::NewLocalService<services::IAppUserService>()->ChangePassword(&user);
            };
        auto user = model::CloneOf(*active);
        const bool changed = ShowChangePasswordDialog(*user, *steps.Prompt, ports,
                                                      RunChangePasswordView);
        if (changed)
            ReplaceActiveUser(context, *user);
        return changed ? 1 : 0;
    });
}

void WireLoginFaceTerminal(TLoginEnvironment &env, TShellStartupSteps &steps, TAppContext &context)
{
    TFaceEnvironment face;
    face.Terminal = &devices::voice::AccessTerminal();
    face.Prompt = env.Prompt;
    face.Clock = env.Clock;
    face.ProgramDir = context.Paths().ProgramDir();
    face.Settings = [] { return config::GetRetailPosConfig(); };
    face.SaveAndReload = [](const config::TRetailPosConfig &settings) { settings.SaveAndReload(); };
    THostServices *host = steps.Host();
    face.IsOnline = [host] { return host && host->IsOnline(); };
    const std::string book = env.BookCode;
    const int branch = env.BranchNum;
    face.UsersText = [book, branch] {
        return localdb::NewLocalService<services::IAppUserService>()->FindAllAppUserNums(book, branch);
    };
    env.StartFaceTerminal = [face] {
        if (!LoadFaceLibrary(*face.Terminal))
            return;
        const auto settings = face.Settings();
        if (!settings->FaceParam.FaceUser.empty() && !settings->FaceParam.FacePass.empty())
            face.Terminal->dev_init(settings->FaceParam.FaceUser, settings->FaceParam.FacePass);
    };
    env.OpenFaceSettings = [face] { ShowConfigDialog(face, RunFaceConfigView); };
    env.UploadFaceEmployees = [face](const std::function<void()> &download) {
        UploadFaceEmployees(face, download);
    };
}

settings::TTempAuthEnvironment TempAuthEnvironment(THostServices &host, TTempAuthParts parts)
{
    settings::TTempAuthEnvironment env;
    env.Prompt = parts.Prompt;
    env.Scheduler = parts.Scheduler;
    env.NotAllowedUseAccPwdAuth = parts.NotAllowedUseAccPwdAuth;
    env.ActiveUserName = parts.ActiveUserName;
    THostServices *h = &host;
    const std::string book = parts.BookCode;
    const int branch = parts.BranchNum;
    env.FindByAuthorizeCode = [h](const std::string &code) {
        return services::CoRetailPosRpcService::Create(*h)->FindAppUserByAuthorizeCode(code);
    };
    env.UserCenterLogin = [h, book, branch](const std::string &account, const std::string &password) {
        return services::rpc::CoCardRemoteRpcService::Create(*h)->UserCenterLogin(book, branch, account,
                                                                                 password);
    };
    platform::ICardServiceFactory *cards = parts.Cards;
    env.ReadCardSerial = [cards]() -> std::uint32_t {
        if (!cards)
            throw core::Exception("没有会员卡读卡器");
        return cards->CreateCardService()->GetSerialNo();
    };
    env.ReadAuthorizeCard = [book](const std::string &card) {
        return localdb::NewLocalService<services::IAppUserService>()->ReadAuthorizeCard(book, card);
    };
    auto reachable = parts.UserCentreReachable;
    env.CardUserCentreCopy = [h, book, branch, reachable](
                                 const model::TAppUser &user) -> std::unique_ptr<model::TAppUser> {
        if (!reachable || !reachable())
            return nullptr;
        // The stored password decrypted only to log the card's user in; it goes nowhere else.
        std::string password = user.AppUserPwKey.empty()
                                   ? user.AppUserPassword
                                   : core::DecryptWithHexKey(user.AppUserPassword, user.AppUserPwKey, false);
        auto centre = services::rpc::CoCardRemoteRpcService::Create(*h)->UserCenterLogin(
            book, branch, user.AppUserCode, password);
        password.assign(password.size(), '\0');
        return centre;
    };
    env.HasPrivilege = parts.HasPrivilege;
    return env;
}

} // namespace shell
