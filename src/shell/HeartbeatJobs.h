// The two periodic server polls of the main window, each one short job on the caller's job
// runner: the heartbeat echo (online check, unread messages, broadcast commands, the till's two
// server switches) and the online-order counts. A job works on copies of its inputs, calls the
// server through a new common service, and hands its report to the user-interface thread through
// the dispatcher (which the job keeps alive until it has posted). Several jobs may be in flight at
// once; each reports when its reply arrives. The runner, not a detached thread, holds them, so
// none is still calling the server when the window and the host it calls through are gone.
#pragma once

#include "shell/CommonRpcService.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IDispatcher;
}

namespace platform {
class IJobRunner;
}

namespace shell {

struct THeartbeatReport
{
    bool Success = false;
    int MessageCount = -1;
    std::string Commands;
    std::string PosEnabled;
    std::string NotDelete;
};

//! Reads an echo text ("count;NULL;commands;posEnabled;notDelete"); fewer than three fields
//! log ERROR "心跳检测返回内容无法解析：" + text and give a successful report without values.
THeartbeatReport ParseEchoText(const std::string &echoText);

struct TOrderCountReport
{
    int Total = 0; //!< new plus self-service orders
    int Refund = 0;
    int Exception = 0;
    int SelfService = 0;
};

//! Makes the common service a job calls (a new one per job).
using CommonServiceFactory = std::function<std::unique_ptr<ICommonRpcService>()>;

//! Starts one heartbeat job on `jobs`; the report is posted to the dispatcher. Raises when the
//! job cannot be started.
void StartRemoteHeartbeat(platform::IJobRunner &jobs,
                          int appUserNum,
                          const std::string &command,
                          CommonServiceFactory services,
                          std::shared_ptr<core::IDispatcher> dispatcher,
                          std::function<void(const THeartbeatReport &)> onHeartbeat);

//! Starts one online-order count job on `jobs`; a count is posted only when the server
//! answered one.
void StartOrderCount(platform::IJobRunner &jobs,
                     const std::string &bookCode,
                     int branchNum,
                     CommonServiceFactory services,
                     std::shared_ptr<core::IDispatcher> dispatcher,
                     std::function<void(const TOrderCountReport &)> onOrderCount);

} // namespace shell
