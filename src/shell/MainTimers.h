// The main window's four timers and what they drive: the heartbeat (online state, token
// renewal, broadcast commands), the broadcast queue worked once the till is idle, the idle lock
// with its countdown, and the online-order count with its voice reminders. Everything runs on the
// user-interface thread: the timers are on core::IScheduler, the heartbeat and count jobs report
// through core::IDispatcher.
#pragma once

#include "core/prompt/IScheduler.h"
#include "platform/JobRunner.h"
#include "services/jsonrpc/RpcOperation.h"
#include "shell/HeartbeatJobs.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IClock;
class IDispatcher;
} // namespace core

namespace config {
class TConfig;
class TRetailPosConfig;
} // namespace config

namespace model {
class TPosMachine;
}

namespace platform {
class IVoicePrompt;
}

namespace shell {

class ISyncEngines;
class TMainWindowModel;

//! Flags other screens set and the timers read.
struct TMainFlags
{
    std::atomic<bool> PriceAdjustmentInProgress{false};
    std::atomic<bool> LabelScaleDownloadInProgress{false};
    std::atomic<bool> FaceLockAvailable{false};
};
//! The process's flags.
TMainFlags &MainFlags();
//! True while the main window applies broadcast commands: the till's items, prices and
//! promotions are being replaced from the server.
bool ItemBroadcastApplying();

inline constexpr std::chrono::milliseconds kHeartbeatInterval{30000};
inline constexpr std::chrono::milliseconds kDoneCommandInterval{10000};
inline constexpr std::chrono::milliseconds kOmsInterval{180000};
inline constexpr std::chrono::milliseconds kShortOmsInterval{120000};
//! The idle timer of a till without screen saver or face lock: it never fires in practice.
inline constexpr std::chrono::milliseconds kIdleNeverInterval{60000000};
//! The commands the heartbeat asks for on every fifth tick.
inline constexpr const char *kHeartbeatCommands = "UNREAD_MESSAGE,POS_BROADCAST";
inline constexpr const char *kCloseCommand = "CLOSE";
inline constexpr const char *kCloseDeleteCommand = "CLOSE_DEL";
inline constexpr const char *kConfigurationDelivery = "CONFIGURATION_DELIVERY";
inline constexpr const char *kCloseText = "终端状态未确认，系统自动退出，请联系管理员处理！";
inline constexpr const char *kDeletedText = "终端已被总部删除，系统即将关闭，请联系管理员！";

struct TVoiceOptions
{
    int VoiceSoundType = 0;
    int VoiceCount = 0;
    int SelfCount = 0;
    int ReturnCount = 0;
    int TrainCount = 0;
    bool ForceShowPos = false;
};

struct TMainTimersEnv
{
    core::IScheduler *Scheduler = nullptr;
    std::shared_ptr<core::IDispatcher> Dispatcher;
    //! Null: the system clock.
    std::shared_ptr<const core::IClock> Clock;
    platform::IVoicePrompt *Voice = nullptr;
    //! A new common service per job (default: over the host's callers).
    CommonServiceFactory CommonService;
    //! Where the heartbeat and online-order jobs run; null: the timers' own worker threads,
    //! which the timers wait for (a bounded time) when they end.
    platform::IJobRunner *Jobs = nullptr;
    //! The access-token renewal of every fifth tick.
    std::function<void()> RenewToken;
    //! True while a long read holds the till's database (the item cache's fill): the renewal,
    //! which reads the till's record on the screen thread, waits for the first tick after it.
    //! Null: never.
    std::function<bool()> DatabaseBusy;
    //! The data-sync engines; default: the registered ones.
    std::function<std::shared_ptr<ISyncEngines>()> Engines;
    //! Drops a cache entry (default: the application context's cache).
    std::function<void(const std::string &key)> DropCache;
    //! The configuration delivery's JSON (none when the call failed or gave nothing).
    std::function<std::optional<services::TJsonValue>()> DeliveryConfiguration;
    //! The payment box's client set-up after a delivery stored mode 3 ("NFC") or 1 ("DRAGONFLY").
    std::function<void(int mode)> InstallAlipayIotClient;
    //! Config.xml and PosConfig.xml as the delivery changes and saves them. The running
    //! Config.xml is never written in place: the delivery changes a copy, saves it and swaps
    //! it in with ReplaceConfig.
    std::function<std::shared_ptr<const config::TConfig>()> Config;
    std::function<void(std::shared_ptr<const config::TConfig>)> ReplaceConfig;
    std::function<std::shared_ptr<const config::TRetailPosConfig>()> PosConfig;
    std::function<void(const config::TRetailPosConfig &)> SavePosConfig;
    //! The machine to delete on "CLOSE_DEL" and its removal (default: the local service).
    std::function<std::unique_ptr<model::TPosMachine>()> FindMachine;
    std::function<void(const model::TPosMachine &)> RemoveMachine;
    //! The idle countdown outside the sale screen: shows the number, true when touched.
    std::function<bool(int number)> PollIdleCountdown;
    std::function<void()> HideIdleCountdown;
    //! True while the window is visible.
    std::function<bool()> WindowVisible;
    //! The face lock of the till's branch (EnablePosFaceRec and its minutes).
    std::function<std::pair<bool, int>()> BranchFaceLock;
    //! The online-order tenant list (default 4040) and the test environment / meal-card rule.
    bool OmsOffTenant = false;
    bool ShortOmsInterval = false;
    //! The login's screen-saver switch and idle minutes; ScreenSaver, when set, reads the saved
    //! settings instead at each arming, so a lock time changed in the settings applies at once.
    bool EnableScreenSaver = false;
    int IdleMinute = 0;
    std::function<std::pair<bool, int>()> ScreenSaver;
    int VoiceEnable = 0;
    TVoiceOptions VoiceOptions;
    //! True while the payment box runs the card programme (Config.xml AlipayBCType 3) and its
    //! service has not answered the start-up; unset: no such box.
    std::function<bool()> AbcpServiceMissing;
};

class TMainTimers
{
public:
    TMainTimers(TMainWindowModel &window, TMainTimersEnv env);
    ~TMainTimers();
    TMainTimers(const TMainTimers &) = delete;
    TMainTimers &operator=(const TMainTimers &) = delete;

    // --- state ------------------------------------------------------------------------------
    int HeartbeatTick = 3;
    //! The renewal of a fifth tick is still to run (it waited for the database).
    bool RenewalDue = false;
    int HeartbeatFailures = 0;
    double LastHeartbeat = 0;
    std::vector<std::string> BroadcastQueue;
    bool ProcessingBroadcast = false;
    int LastTotal = -1, LastSelf = -1, LastDelivery = -1, LastRefund = -1, LastException = -1;

    // --- switching on and off ---------------------------------------------------------------
    //! The idle timer's interval as the post-login start set it (0: off).
    std::chrono::milliseconds IdleInterval() const { return m_idleInterval; }
    //! Post-login step 1: the idle timer from the screen saver or the branch's face lock.
    void ArmIdleTimer();
    //! Post-login step 3: the heartbeat on, with one tick at once.
    void StartHeartbeat();
    //! Post-login step 4: the online-order count, unless refused (tenant, right, option).
    void StartOrderCount(bool userHasRight);
    bool OmsRunning() const { return m_oms != 0; }
    bool HeartbeatRunning() const { return m_broadcast != 0; }
    bool IdleRunning() const { return m_idle != 0; }
    bool DoneCommandRunning() const { return m_doneCommand != 0; }
    //! Key or mouse input: the idle and command timers count again from now; a running
    //! countdown is cancelled.
    void UserInput();
    //! The close event: all four timers off.
    void StopAll();
    void StopIdle();

    // --- handlers (public for the timers and tests) -----------------------------------------
    void HeartbeatTickRun();
    void OnHeartbeat(const THeartbeatReport &report);
    void UpdateOnlineState();
    //! The command timer: the queue, unless the item picker is open.
    void ApplyCommandsTick();
    void ApplyBroadcastCommands();
    bool RunBroadcastCommand(const std::string &command);
    void IdleTick();
    bool CountdownRunning() const { return m_countdown > 0; }
    void OrderCountTick();
    void OnOrderCount(const TOrderCountReport &report);
    //! The voice rules: stream index, repeat counts and the repeating player. False when the
    //! file's repeat count (or a till without voice) plays nothing.
    bool PlayVoicePrompt(const std::string &fileName);
    //! The remembered online-order counts (total, pick-up, delivery, refund, abnormal) set to 0:
    //! the online orders were seen.
    void ResetOrderCounts();
    //! The repeating new-order reminder stops (the online orders were opened).
    void StopVoiceReminder();

private:
    bool Online() const;
    void SetOnline(bool online);
    void AddCommand(const std::string &command, bool evenWhenQueued);
    bool CloseGuards(const std::string &command);
    void CountdownStep(int number);
    void EndCountdown(bool cancelled);
    bool ApplyDelivery();
    core::IScheduler::TimerId Rearm(core::IScheduler::TimerId id,
                                    std::chrono::milliseconds interval,
                                    void (TMainTimers::*handler)());

    TMainWindowModel &m_window;
    TMainTimersEnv m_env;
    std::uint64_t m_broadcast = 0, m_doneCommand = 0, m_idle = 0, m_oms = 0;
    std::uint64_t m_countdownTimer = 0;
    std::chrono::milliseconds m_idleInterval{0};
    std::chrono::milliseconds m_omsInterval{kOmsInterval};
    int m_countdown = 0;
    //! Cleared when the timers object goes: late reports of jobs in flight are dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<platform::ThreadJobRunner> m_ownJobs;
    platform::IJobRunner *m_jobs = nullptr;
};

} // namespace shell
