#include "shell/MainTimers.h"

#include "config/Config.h"
#include "config/PosConfig.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IDispatcher.h"
#include "core/prompt/IPrompt.h"
#include "localdb/retail/LocalPosMachineService.h"
#include "model/settings.h"
#include "params/session/SessionState.h"
#include "platform/sound/IVoicePrompt.h"
#include "services/posmachine.h"
#include "shell/AppContext.h"
#include "shell/FeatureEntry.h"
#include "shell/ISaleFrame.h"
#include "shell/MainWindowModel.h"
#include "shell/SyncEngines.h"

#include <algorithm>
#include <exception>
#include <sstream>
#include <thread>

namespace shell {
namespace {

std::string TrimCommand(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The cache entries a data broadcast makes stale.
std::vector<std::string> StaleEntries(const std::string &command)
{
    std::vector<std::string> keys{"消费卡参数", "分级价格"};
    if (command == "POLICY")
        keys.insert(keys.end(), {"赠送促销", "超额奖励", "超量特价单", "促销特价单", "超额折扣"});
    if (command == "POLICY_ITEM_TEMPLATE")
        keys.emplace_back("ITEM_POLICY_TEMPLATE");
    return keys;
}

const services::TJsonValue *MemberOf(const services::TJsonValue &object, const char *name)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

bool FlagOf(const services::TJsonValue &object, const char *name)
{
    const services::TJsonValue *v = MemberOf(object, name);
    if (!v)
        return false;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number())
        return v->get<double>() != 0;
    if (v->is_string())
        return v->get<std::string>() == "true" || v->get<std::string>() == "1";
    return false;
}

std::string TextOf(const services::TJsonValue &object, const char *name)
{
    const services::TJsonValue *v = MemberOf(object, name);
    if (!v)
        return {};
    if (v->is_string())
        return v->get<std::string>();
    return v->dump();
}

} // namespace

TMainFlags &MainFlags()
{
    static TMainFlags flags;
    return flags;
}

bool ItemBroadcastApplying()
{
    return MainFlags().PriceAdjustmentInProgress.load();
}

TMainTimers::TMainTimers(TMainWindowModel &window, TMainTimersEnv env)
    : m_window(window)
    , m_env(std::move(env))
{
    if (!m_env.CommonService)
        m_env.CommonService = [] { return CoCommonRpcService::Create(); };
    if (!m_env.Jobs)
        m_ownJobs = std::make_unique<platform::ThreadJobRunner>();
    m_jobs = m_env.Jobs ? m_env.Jobs : m_ownJobs.get();
    if (!m_env.Engines)
        m_env.Engines = [] { return SyncEngines(); };
    if (!m_env.DropCache)
        m_env.DropCache = [this](const std::string &key) {
            if (TAppContext *c = m_window.Env().Context)
                c->RemoveCached(key);
        };
    if (!m_env.FindMachine)
        m_env.FindMachine = m_window.Env().FindMachine;
    if (!m_env.RemoveMachine)
        m_env.RemoveMachine = [](const model::TPosMachine &machine) {
            localdb::TLocalPosMachineService().RemovePosMachine(&machine);
        };
}

TMainTimers::~TMainTimers()
{
    *m_alive = false;
    StopAll();
    // A poll still waiting for its reply calls through the host's callers: it ends before the
    // window's parts and the host go, however slow its reply (its call ends at its own
    // timeout); its late report is dropped by the flag above.
    if (m_ownJobs)
        m_ownJobs->ShutdownAndWait();
}

core::IScheduler::TimerId TMainTimers::Rearm(core::IScheduler::TimerId id,
                                             std::chrono::milliseconds interval,
                                             void (TMainTimers::*handler)())
{
    if (id)
        m_env.Scheduler->Cancel(id);
    return m_env.Scheduler->Every(interval, [this, handler] { (this->*handler)(); });
}

// --- switching on and off -----------------------------------------------------------------

void TMainTimers::ArmIdleTimer()
{
    StopIdle();
    m_idleInterval = kIdleNeverInterval;
    bool on = false;
    const auto [screenSaver, idleMinute] =
        m_env.ScreenSaver ? m_env.ScreenSaver() : std::pair<bool, int>{m_env.EnableScreenSaver, m_env.IdleMinute};
    if (screenSaver) {
        m_idleInterval = std::chrono::milliseconds(std::int64_t(idleMinute) * 60000);
        on = true;
        m_window.InSetup = false;
    }
    if (m_env.BranchFaceLock) {
        const auto [enabled, minutes] = m_env.BranchFaceLock();
        if (enabled) {
            core::LogInfo("启用WEB端参数");
            if (minutes <= 0) {
                on = false;
                core::LogInfo("关闭WEB端参数");
            } else {
                m_idleInterval = std::chrono::milliseconds(std::int64_t(minutes) * 60000);
                on = true;
                m_window.InSetup = false;
                core::LogInfo("应用WEB端参数");
            }
        }
    }
    if (on && m_idleInterval.count() > 0)
        m_idle = Rearm(0, m_idleInterval, &TMainTimers::IdleTick);
}

void TMainTimers::StartHeartbeat()
{
    LastHeartbeat = (m_env.Clock ? m_env.Clock->Now() : core::Now()).Value();
    m_broadcast = Rearm(m_broadcast, kHeartbeatInterval, &TMainTimers::HeartbeatTickRun);
    m_doneCommand = Rearm(m_doneCommand, kDoneCommandInterval, &TMainTimers::ApplyCommandsTick);
    HeartbeatTickRun();
}

void TMainTimers::StartOrderCount(bool userHasRight)
{
    if (m_oms) {
        m_env.Scheduler->Cancel(m_oms);
        m_oms = 0;
    }
    if (m_env.VoiceEnable <= 0 || m_env.OmsOffTenant || !userHasRight)
        return;
    m_omsInterval = m_env.ShortOmsInterval ? kShortOmsInterval : kOmsInterval;
    m_oms = Rearm(0, m_omsInterval, &TMainTimers::OrderCountTick);
}

void TMainTimers::UserInput()
{
    if (m_idle)
        m_idle = Rearm(m_idle, m_idleInterval, &TMainTimers::IdleTick);
    if (m_doneCommand)
        m_doneCommand = Rearm(m_doneCommand, kDoneCommandInterval, &TMainTimers::ApplyCommandsTick);
    if (m_countdown > 0)
        EndCountdown(true);
}

void TMainTimers::StopIdle()
{
    if (m_idle)
        m_env.Scheduler->Cancel(m_idle);
    m_idle = 0;
}

void TMainTimers::StopAll()
{
    for (std::uint64_t *id : {&m_broadcast, &m_doneCommand, &m_idle, &m_oms, &m_countdownTimer}) {
        if (*id)
            m_env.Scheduler->Cancel(*id);
        *id = 0;
    }
    m_countdown = 0;
}

// --- heartbeat ------------------------------------------------------------------------------

void TMainTimers::HeartbeatTickRun()
{
    const params::TSessionState *s = m_window.Env().Session;
    const auto active = s ? s->ActiveUser() : nullptr;
    const int user = active ? active->AppUserNum : 0;
    std::string command;
    try {
        if (HeartbeatTick % 5 == 0) {
            RenewalDue = true;
            command = kHeartbeatCommands;
        }
        // The renewal reads the till's record: a transaction of the screen thread, whose write
        // of the database's header page waited behind the fill's reads and a fresh catalogue's
        // written pages (turns of a tenth of a second and more). During a fill it runs at the
        // first tick after: a token renewed once 47 minutes old is still in time a tick late.
        if (RenewalDue && !(m_env.DatabaseBusy && m_env.DatabaseBusy())) {
            RenewalDue = false;
            if (m_env.RenewToken)
                m_env.RenewToken();
        }
        std::weak_ptr<bool> alive = m_alive;
        StartRemoteHeartbeat(*m_jobs, user, command, m_env.CommonService, m_env.Dispatcher,
                             [this, alive](const THeartbeatReport &report) {
                                 if (const auto a = alive.lock(); a && *a)
                                     OnHeartbeat(report);
                             });
        HeartbeatTick += 1;
    } catch (const std::exception &e) {
        HeartbeatTick += 1;
        HeartbeatFailures += 1;
        core::LogWarn(std::string("心跳检测错误") + e.what());
    }
}

void TMainTimers::AddCommand(const std::string &command, bool evenWhenQueued)
{
    if (!evenWhenQueued
        && std::find(BroadcastQueue.begin(), BroadcastQueue.end(), command) != BroadcastQueue.end())
        return;
    if (!evenWhenQueued)
        core::LogInfo(core::Format("收到广播指令[%s]", command));
    BroadcastQueue.push_back(command);
}

void TMainTimers::OnHeartbeat(const THeartbeatReport &report)
{
    if (!report.Success) {
        HeartbeatFailures += 1;
        if (HeartbeatFailures > 3) {
            SetOnline(false);
            UpdateOnlineState();
        }
        return;
    }
    HeartbeatFailures = 0;
    LastHeartbeat = (m_env.Clock ? m_env.Clock->Now() : core::Now()).Value();
    SetOnline(true);
    UpdateOnlineState();
    std::istringstream commands(TrimCommand(report.Commands));
    for (std::string c; std::getline(commands, c, ',');) {
        c = TrimCommand(c);
        if (!c.empty())
            AddCommand(c, false);
    }
    // Only an explicit "false" closes the till or deletes its record: a reply without the
    // switch says nothing about it.
    if (report.PosEnabled == "false")
        AddCommand(kCloseCommand, true);
    if (report.NotDelete == "false")
        AddCommand(kCloseDeleteCommand, true);
    if (report.MessageCount >= 0) {
        if (ISaleFrame *frame = m_window.SaleFrame(); frame && frame->IsSetUp())
            frame->ShowUnreadCount(report.MessageCount);
    }
}

bool TMainTimers::Online() const
{
    const TAppContext *c = m_window.Env().Context;
    return c ? c->IsOnline.load() : m_window.Env().Session->Online.load();
}

void TMainTimers::SetOnline(bool online)
{
    if (TAppContext *c = m_window.Env().Context)
        c->IsOnline = online;
    if (params::TSessionState *s = m_window.Env().Session)
        s->Online = online;
}

void TMainTimers::UpdateOnlineState()
{
    TAppContext *c = m_window.Env().Context;
    std::unique_lock<std::mutex> lock;
    if (c)
        lock = std::unique_lock<std::mutex>(c->OnlineLock());
    if (Online()) {
        if (!m_window.OnlineIndicator) {
            m_window.SetOnlineIndicator(true);
            core::LogInfo("切换为联机");
        }
        return;
    }
    if (m_window.OnlineIndicator) {
        m_window.SetOnlineIndicator(false);
        core::LogInfo("切换为脱机");
    }
    if (c)
        c->ServerOnline = false;
}

// --- broadcast commands ---------------------------------------------------------------------

void TMainTimers::ApplyCommandsTick()
{
    const params::TSessionState *session = m_window.Env().Session;
    if (!session || !session->ItemPickerOpen)
        ApplyBroadcastCommands();
}

bool TMainTimers::CloseGuards(const std::string &command)
{
    (void)command;
    if (MainFlags().LabelScaleDownloadInProgress) {
        core::LogInfo("正在下发条码秤，暂不应用关闭");
        return false;
    }
    if (ISaleFrame *frame = m_window.SaleFrame();
        frame && frame->IsSetUp() && frame->CheckoutRunning()) {
        core::LogInfo("正在结账，暂不应用关闭");
        return false;
    }
    return true;
}

void TMainTimers::ApplyBroadcastCommands()
{
    if (ProcessingBroadcast)
        return;
    if (m_window.EnteringSaleScreen) {
        core::LogInfo("程序进入收银页面， 停止处理广播");
        return;
    }
    TMainFlags &flags = MainFlags();
    if (flags.PriceAdjustmentInProgress) {
        core::LogInfo("正在应用调价广播");
        return;
    }
    ProcessingBroadcast = true;
    flags.PriceAdjustmentInProgress = true;
    // Both flags are cleared on every way out: one failed command never blocks the next idle
    // period's broadcasts.
    struct Clear
    {
        TMainTimers &t;
        ~Clear()
        {
            t.ProcessingBroadcast = false;
            MainFlags().PriceAdjustmentInProgress = false;
        }
    } clear{*this};

    while (!BroadcastQueue.empty()) {
        const std::string c = BroadcastQueue.front();
        core::LogInfo(core::Format("开始处理广播指令[%s]", c));
        if (c == "PRICE_ADJUSTMENT" && flags.LabelScaleDownloadInProgress) {
            core::LogInfo("正在下发条码秤，暂不应用广播");
            break;
        }
        if (ISaleFrame *frame = m_window.SaleFrame();
            frame && frame->IsSetUp() && frame->CheckoutRunning()) {
            core::LogInfo("正在结账，暂不应用广播");
            break;
        }
        try {
            if (c == kCloseCommand) {
                if (!CloseGuards(c))
                    break;
                m_window.LeaveFrame(kTilePage);
                m_window.Env().Prompt->message(kCloseText);
                BroadcastQueue.erase(BroadcastQueue.begin());
                m_window.ExitTile();
                return;
            }
            if (c == kCloseDeleteCommand) {
                if (!CloseGuards(c))
                    break;
                std::unique_ptr<model::TPosMachine> machine =
                    m_env.FindMachine ? m_env.FindMachine() : nullptr;
                BroadcastQueue.erase(BroadcastQueue.begin());
                if (!machine)
                    break;
                m_env.RemoveMachine(*machine);
                m_window.LeaveFrame(kTilePage);
                m_window.Env().Prompt->message(kDeletedText);
                m_window.ExitTile();
                return;
            }
            if (!RunBroadcastCommand(c))
                break;
        } catch (const std::exception &e) {
            core::LogError(core::Format("处理广播指令[%s]错误：%s", c, std::string(e.what())));
            break;
        }
        BroadcastQueue.erase(BroadcastQueue.begin());
        core::LogInfo(core::Format("广播指令处理完成[%s]", c));
    }
}

bool TMainTimers::ApplyDelivery()
{
    const std::optional<services::TJsonValue> delivery =
        m_env.DeliveryConfiguration ? m_env.DeliveryConfiguration() : std::nullopt;
    if (!delivery || TextOf(*delivery, "configurationDeliveryNo").empty())
        return false;
    // The switches travel nested under the delivery's number. A delivery without them carries
    // nothing to apply; confirming it would stop the server from sending the real one again.
    const services::TJsonValue *settings = MemberOf(*delivery, "configurationDeliveryConfiguration");
    if (!settings || !settings->is_object())
        return false;
    const services::TJsonValue &d = *settings;
    const std::shared_ptr<const config::TConfig> running = m_env.Config ? m_env.Config() : nullptr;
    const std::shared_ptr<config::TConfig> cfg =
        running ? std::make_shared<config::TConfig>(*running) : nullptr;
    bool configChanged = false;
    int installMode = -1;
    if (cfg && FlagOf(d, "alipaySetting")) {
        const std::string model = TextOf(d, "alipayModel");
        int kind = cfg->DBServer.AlipayBCType;
        if (model == "NFC")
            kind = 3;
        else if (model == "GENERAL")
            kind = 0;
        else if (model == "IOT")
            kind = 2;
        else if (model == "DRAGONFLY")
            kind = 1;
        cfg->DBServer.AlipayBCType = kind;
        configChanged = true;
        if (model == "NFC" || model == "DRAGONFLY")
            installMode = kind;
    }
    if (cfg && FlagOf(d, "wechatSetting")) {
        const std::string model = TextOf(d, "wechatModel");
        if (model == "GENERAL")
            cfg->DBServer.WeixinType = 0;
        else if (model == "PALM_RECOGNITION")
            cfg->DBServer.WeixinType = 1;
        configChanged = true;
    }
    if (cfg && FlagOf(d, "paymentCodeSearchFieldSetting")) {
        cfg->DBServer.OnlinePay = FlagOf(d, "paymentCodeSearchField") ? 1 : 0;
        configChanged = true;
    }
    if (cfg && FlagOf(d, "aiShowSetting")) {
        const std::string model = TextOf(d, "aiShowModel");
        if (model == "PICTURE")
            cfg->DBServer.AIShowType = "图片模式";
        else if (model == "WINDOW")
            cfg->DBServer.AIShowType = "弹窗模式";
        configChanged = true;
    }
    if (configChanged) {
        cfg->Save();
        if (m_env.ReplaceConfig)
            m_env.ReplaceConfig(cfg);
    }
    if (installMode >= 0 && m_env.InstallAlipayIotClient)
        m_env.InstallAlipayIotClient(installMode);
    const bool coupon = FlagOf(d, "elcCouponSetting");
    const bool grade = FlagOf(d, "itemGradeShowDetailSetting");
    if ((coupon || grade) && m_env.PosConfig && m_env.SavePosConfig) {
        if (coupon) {
            config::TRetailPosConfig copy = *m_env.PosConfig();
            static const std::pair<const char *, const char *> kCoupons[] = {
                {"AUTO", ""}, {"KOUBEI", "口碑"}, {"MEITUAN", "美团"},
                {"DOUYIN", "抖音"}, {"KUAISHOU", "快手"}, {"ZFB", "支付宝"}};
            const std::string model = TextOf(d, "elcCouponModel");
            for (const auto &[key, text] : kCoupons)
                if (model == key)
                    copy.PosOption.DefaultCouponType = text;
            m_env.SavePosConfig(copy);
        }
        if (grade) {
            config::TRetailPosConfig copy = *m_env.PosConfig();
            copy.PosOption.GradeDirectShow = FlagOf(d, "itemGradeShowDetail");
            m_env.SavePosConfig(copy);
        }
    }
    return true;
}

bool TMainTimers::RunBroadcastCommand(const std::string &command)
{
    core::IPrompt &prompt = *m_window.Env().Prompt;
    bool confirm = true;
    if (command != kConfigurationDelivery) {
        std::unique_ptr<core::IProgress> progress = prompt.progress("开始广播数据", 100);
        const std::shared_ptr<ISyncEngines> engines = m_env.Engines();
        try {
            if (!engines || !engines->Start([&](int percent, const std::string &text) {
                    if (progress)
                        progress->set(percent, text);
                }))
                return false;
            if (!engines->RemoteLogin())
                return false;
        } catch (const std::exception &e) {
            core::LogError(core::Format("远程登录失败[%s]！", std::string(e.what())));
            prompt.message(core::Format("远程登录失败[%s]！", std::string(e.what())));
            return false;
        }
        std::unique_ptr<model::TSynchBasic> set;
        try {
            set = engines->DownloadByCommand(command);
            for (const std::string &key : StaleEntries(command))
                m_env.DropCache(key);
            engines->Finish();
        } catch (const std::exception &e) {
            try {
                engines->Finish();
            } catch (const std::exception &) {
            }
            core::LogError(core::Format("下载基础资料错误[%s]！", std::string(e.what())));
            prompt.message(core::Format("下载基础资料错误[%s]！", std::string(e.what())));
            return false;
        }
        if (progress)
            progress->close();
        core::LogInfo(core::Format("返回广播指令[%s]", command));
        try {
            const std::string machineId = m_window.Env().Context
                                              ? m_window.Env().Context->TerminalMachineId
                                              : m_window.Env().Session->Terminal;
            m_env.CommonService()->FinishBroadcastCommand(command, machineId);
        } catch (const std::exception &) {
            core::LogError(core::Format("广播下载完成处理广播指令[%s]！", command));
        }
        if (ISaleFrame *frame = m_window.ShowingSaleFrame()) {
            core::LogInfo(core::Format("开始刷新商品缓存[%s]", command));
            frame->RefreshItemCache(set.get());
            core::LogInfo(core::Format("完成刷新商品缓存[%s]", command));
        }
    } else {
        confirm = ApplyDelivery();
        core::LogInfo(core::Format("返回广播指令[%s]", command));
        if (confirm) {
            try {
                const std::string machineId = m_window.Env().Context
                                                  ? m_window.Env().Context->TerminalMachineId
                                                  : m_window.Env().Session->Terminal;
                m_env.CommonService()->FinishBroadcastCommand(command, machineId);
            } catch (const std::exception &) {
                core::LogError(core::Format("广播下载完成处理广播指令[%s]！", command));
            }
        }
    }
    core::LogInfo(core::Format("完成广播指令[%s]", command));
    return true;
}

// --- idle lock ------------------------------------------------------------------------------

void TMainTimers::IdleTick()
{
    bool enabled = m_env.EnableScreenSaver;
    if (m_env.BranchFaceLock) {
        const auto [face, minutes] = m_env.BranchFaceLock();
        if (face && minutes > 0)
            enabled = MainFlags().FaceLockAvailable;
    }
    if (!enabled || m_window.InSetup || m_countdown > 0)
        return;
    if (m_env.WindowVisible && !m_env.WindowVisible())
        return;
    CountdownStep(10);
}

void TMainTimers::CountdownStep(int number)
{
    m_countdownTimer = 0;
    m_countdown = number;
    bool touched = false;
    if (ISaleFrame *frame = m_window.ShowingSaleFrame())
        touched = frame->ShowCountdown(number);
    else if (m_env.PollIdleCountdown)
        touched = m_env.PollIdleCountdown(number);
    if (touched) {
        EndCountdown(true);
        return;
    }
    // The next number a second later, without blocking the window.
    m_countdownTimer = m_env.Scheduler->After(std::chrono::milliseconds(1000), [this, number] {
        if (number > 1)
            CountdownStep(number - 1);
        else
            EndCountdown(false);
    });
}

void TMainTimers::EndCountdown(bool cancelled)
{
    if (m_countdownTimer)
        m_env.Scheduler->Cancel(m_countdownTimer);
    m_countdownTimer = 0;
    m_countdown = 0;
    if (m_env.HideIdleCountdown)
        m_env.HideIdleCountdown();
    if (ISaleFrame *frame = m_window.ShowingSaleFrame())
        frame->HideCountdown();
    if (cancelled) {
        m_window.InSetup = false;
        return;
    }
    m_window.InSetup = true;
    try {
        RunFeatureEntry(feature::kLockScreen);
    } catch (const std::exception &e) {
        core::LogError(e.what());
    }
    m_window.InSetup = false;
}

// --- online orders and voice ----------------------------------------------------------------

void TMainTimers::OrderCountTick()
{
    if (!Online())
        return;
    try {
        const params::TSessionState &s = *m_window.Env().Session;
        std::weak_ptr<bool> alive = m_alive;
        shell::StartOrderCount(*m_jobs, s.Book, s.Branch, m_env.CommonService, m_env.Dispatcher,
                               [this, alive](const TOrderCountReport &report) {
                                   if (const auto a = alive.lock(); a && *a)
                                       OnOrderCount(report);
                               });
    } catch (const std::exception &e) {
        core::LogWarn(std::string("在线订单检测错误") + e.what());
    }
}

void TMainTimers::OnOrderCount(const TOrderCountReport &r)
{
    ISaleFrame *frame = m_window.SaleFrame();
    if (frame && frame->IsSetUp() && m_env.AbcpServiceMissing && m_env.AbcpServiceMissing())
        frame->ShowAbcpServiceTip();
    if (r.Total >= 0 && frame && frame->IsSetUp()) {
        if (LastTotal >= 0 && LastTotal < r.Total) {
            frame->ShowOnlineOrderCount(r.Total);
            frame->ShowNewOrderMarquee();
            bool selfPlayed = false;
            if (r.SelfService > LastSelf)
                selfPlayed = PlayVoicePrompt("newomsorderSelf.mp3");
            if (r.Total - r.SelfService > LastDelivery) {
                // The two prompts would play over each other: the second follows 2 s after.
                if (selfPlayed) {
                    std::weak_ptr<bool> alive = m_alive;
                    m_env.Scheduler->After(std::chrono::milliseconds(2000), [this, alive] {
                        if (const auto a = alive.lock(); a && *a)
                            PlayVoicePrompt("newomsordermix.mp3");
                    });
                } else {
                    PlayVoicePrompt("newomsordermix.mp3");
                }
            }
            if (m_env.VoiceOptions.ForceShowPos)
                frame->OpenOnlineOrders();
        }
        LastTotal = r.Total;
        LastSelf = r.SelfService;
        LastDelivery = r.Total - r.SelfService;
    }
    if (r.Refund > 0) {
        if (LastRefund >= 0 && r.Refund > LastRefund)
            PlayVoicePrompt("refundOrder.mp3");
        if (LastRefund < 0 || r.Refund > LastRefund)
            LastRefund = r.Refund;
    }
    if (r.Exception > 0) {
        if (LastException >= 0 && r.Exception > LastException)
            PlayVoicePrompt("abnormalOrder.mp3");
        if (LastException < 0 || r.Exception > LastException)
            LastException = r.Exception;
    }
}

bool TMainTimers::PlayVoicePrompt(const std::string &fileName)
{
    if (!m_env.Voice)
        return false;
    const TVoiceOptions &o = m_env.VoiceOptions;
    int count = 1;
    if (fileName == "oms.mp3" || fileName == "newomsordermix.mp3")
        count = o.VoiceCount;
    else if (fileName == "newomsorderSelf.mp3")
        count = o.SelfCount;
    else if (fileName == "refundOrder.mp3")
        count = o.ReturnCount;
    else if (fileName == "abnormalOrder.mp3")
        count = o.TrainCount;
    if (count <= 0)
        return false;
    platform::IVoicePrompt &voice = *m_env.Voice;
    if (count == 3) {
        // The repeating reminder: one player at a time, until the online orders are opened.
        voice.KeepRepeating() = false;
        voice.KeepRepeating() = true;
        voice.PlayVoicePrompt(fileName);
        return true;
    }
    voice.PlayVoicePrompt(fileName);
    if (count > 1) {
        m_env.Scheduler->After(std::chrono::milliseconds(2500), [&voice, fileName, this] {
            voice.PlayVoicePrompt(fileName);
            m_env.Scheduler->After(std::chrono::milliseconds(2500),
                                   [&voice, fileName] { voice.PlayVoicePrompt(fileName); });
        });
    }
    return true;
}

void TMainTimers::ResetOrderCounts()
{
    LastTotal = 0;
    LastSelf = 0;
    LastDelivery = 0;
    LastRefund = 0;
    LastException = 0;
}

void TMainTimers::StopVoiceReminder()
{
    if (m_env.Voice)
        m_env.Voice->KeepRepeating() = false;
}

} // namespace shell
