#include "shell/wiring/MessageWiring.h"

#include "core/Logging.h"
#include "services/rpc/KivRetailRpcService.h"
#include "shell/messages/MessageRemote.h"
#include "shell/messages/MessageView.h"
#include "shell/messages/views/MessageWindows.h"

namespace shell {

void ShowUnreadMessagesOfUser(const TUnreadMessagesPorts &ports)
{
    if (!ports.Session || !ports.Callers || !ports.Prompt || !ports.Session->IsOnline())
        return;
    const std::shared_ptr<const model::TAppUser> user = ports.Session->ActiveUser();
    if (!user)
        return;
    messages::TMessageRemote remote(*ports.Callers, ports.Session->BookCode(), ports.Clock);
    try {
        auto list = remote.FindUnreadMessages(*user);
        if (list && list->Count() > 0) {
            if (ports.ShowPager) {
                ports.ShowPager(*list);
            } else {
                messages::TMessageWindowsEnv env;
                env.Remote = &remote;
                env.Prompt = ports.Prompt;
                env.Clock = ports.Clock;
                env.ShowMessageBoard = ports.ShowMessageBoard;
                messages::ShowUnreadMessages(env, *list);
            }
        }
    } catch (const std::exception &e) {
        core::LogError(std::string("留言消息读取失败") + e.what());
        messages::ShowRemoteFailure(*ports.Prompt, e.what(), "留言读取失败%s");
    }
    if (!ports.ShowCount)
        return;
    try {
        ports.ShowCount(services::rpc::CoKivRetailRpcService::Create(*ports.Callers)
                            ->CountUserUnReadMessages(user->AppUserNum));
    } catch (const std::exception &e) {
        // The heartbeat brings the count again later.
        core::LogWarn(std::string("留言数量读取失败") + e.what());
    }
}

} // namespace shell
