// The sale screen's message icon: the logged-in user's unread messages in the pager, then the
// main window's unread count read again.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/settings.h"
#include "params/session/SessionState.h"
#include "services/jsonrpc/RpcOperation.h"

#include <functional>
#include <memory>

namespace shell {

struct TUnreadMessagesPorts
{
    params::ISessionState *Session = nullptr;
    services::IJsonCallerProvider *Callers = nullptr;
    core::IPrompt *Prompt = nullptr;
    std::shared_ptr<const core::IClock> Clock;
    //! The pager over the list (default: the pager window).
    std::function<void(model::TReceiveMessageBoardArray &)> ShowPager;
    //! The compose page of a reply (the host's message board).
    std::function<bool(const model::TReceiveMessageBoard &)> ShowMessageBoard;
    //! The count the main window shows; called after the pager, and after a failure.
    std::function<void(int count)> ShowCount;
};

//! Nothing while the till is offline. Otherwise the user's unread messages in the pager; a
//! failure logs "留言消息读取失败" and shows the network text ("提示") or "留言读取失败%s"
//! ("错误"). Then the unread messages are counted again.
void ShowUnreadMessagesOfUser(const TUnreadMessagesPorts &ports);

} // namespace shell
