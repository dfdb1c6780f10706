/*
 * Carries out the work that follows a cashier's login, and holds the clean-up of the work folders
 * and the growth banner of the tile page. StartAfterLogin walks a fixed sequence over the ports in
 * m_env: timers and the online indicator, then devices and SDKs, then the folders, and last the
 * registered hooks. The device, SDK and folder steps each have a guard, so a standard exception is
 * logged and the sequence goes on. WindowShowEngines is a separate entry for the face lock, the
 * payment box and the prompt player. The banner text is cached in m_banner.
 */
#include "shell/PostLoginStart.h"

#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "params/session/SessionState.h"
#include "shell/FeatureEntry.h"
#include "shell/MainTimers.h"
#include "shell/MainWindowModel.h"
#include "shell/PostLoginHooks.h"

#include <chrono>
#include <cmath>
#include <system_error>

namespace fs = std::filesystem;

namespace shell {
namespace {

// Turns the file clock's stamp into a core::TDateTime by way of system-clock milliseconds. The 0
// returned on failure would look far older than 15 days, so a caller must test ec before it
// compares dates.
core::TDateTime LastWrite(const fs::path &file, std::error_code &ec)
{
    const auto written = fs::last_write_time(file, ec);
    if (ec)
        return core::TDateTime(0);
    const auto system = std::chrono::file_clock::to_sys(written);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
    return core::UnixMillisToDateTime(millis, true);
}

// symlink_status does not follow links, so a link that points to a folder answers false, and so
// does a missing or unreadable path.
bool IsRealFolder(const fs::path &folder)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(folder, ec));
}

// The regular files at the top of a real folder, each passed to `fn`.
template <class Fn>
void EachRegularFile(const fs::path &folder, Fn fn)
{
    if (!IsRealFolder(folder))
        return;
    std::error_code ec;
    // increment(ec) reports a read error through ec where ++ would throw, and the loop then ends
    // quietly with the files seen so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        // The status has an error code of its own, so one unreadable entry is passed over without
        // ending the walk.
        if (fs::is_regular_file(it->symlink_status(sec)))
            fn(it->path());
    }
}

void EnsureFolder(const fs::path &folder)
{
    std::error_code ec;
    // Whatever already bears the name counts as present, even a file or a dangling link, so
    // nothing is created over it. Missing parent folders are made too.
    if (!fs::exists(fs::symlink_status(folder, ec)))
        fs::create_directories(folder, ec);
}

std::string MoneyText(double value)
{
    return core::FormatFloat("#,##0.00", value);
}

} // namespace

void DeleteOldFiles(const fs::path &folder, core::TDateTime now)
{
    EachRegularFile(folder, [&](const fs::path &file) {
        std::error_code ec;
        const core::TDateTime written = LastWrite(file, ec);
        if (ec)
            return;
        // The difference of two TDateTime values is in days: a file written 15.0 days ago goes,
        // one of 14.9 days stays. A failed removal is left in ec, and the file is met again at the
        // next clean-up.
        if (now - written >= 15.0)
            fs::remove(file, ec);
    });
}

void DeleteFolderFiles(const fs::path &folder)
{
    EachRegularFile(folder, [](const fs::path &file) {
        std::error_code ec;
        fs::remove(file, ec);
    });
}

void CleanWorkFolders(const fs::path &programDir, core::TDateTime now)
{
    const fs::path orders = programDir / "PosOrders";
    // With the hook registered the folder only has to exist here, because RunPostLoginHooks comes
    // after this clean-up.
    if (HasPostLoginHook(kOrderSnapshotsHook))
        EnsureFolder(orders);
    else if (IsRealFolder(orders))
        // Its files may be an online payment's only record: the order snapshots decide.
        core::LogInfo("PosOrders目录由订单快照清理，暂不删除：" + orders.string());
    else
        EnsureFolder(orders);

    const fs::path cash = programDir / "Cash";
    if (IsRealFolder(cash))
        DeleteOldFiles(cash, now);
    else
        EnsureFolder(cash);

    const fs::path datas = programDir / "Datas";
    // A missing Datas folder is not created, and neither is databack below, unlike PosOrders and
    // Cash.
    if (IsRealFolder(datas)) {
        DeleteOldFiles(datas, now);
        // Day folders are found by building their names, not by listing what is there. The window
        // holds 101 names, from 300 days back to 200 days back, so a folder younger than 200 days
        // or older than 300 is left alone.
        for (int days = 300; days >= 200; --days) {
            const std::string day = core::FormatDateTime("yyyymmdd", core::IncDay(now, -days));
            const fs::path folder = datas / day;
            if (!IsRealFolder(folder))
                continue;
            core::LogDebug("删除目录文件：" + folder.string() + " " + day);
            DeleteFolderFiles(folder);
            core::LogDebug("开始删除目录：" + folder.string() + " " + day);
            std::error_code ec;
            // remove takes an empty folder only: when a sub-folder or an undeletable file is left
            // inside, the day folder stays.
            fs::remove(folder, ec);
            core::LogDebug("完成删除目录：" + folder.string() + " " + day);
        }
    }

    const fs::path back = programDir / "databack";
    if (IsRealFolder(back)) {
        core::LogDebug("开始删除Databack数据：" + back.string());
        DeleteOldFiles(back, now);
        core::LogDebug("完成删除Databack数据：" + back.string());
    }
}

std::string GrowthText(double current, double last)
{
    // Amounts below 0.001 count as zero, which keeps rounding remainders out of the division
    // below.
    if (std::fabs(current) < 0.001 && std::fabs(last) < 0.001)
        return "0%";
    if (std::fabs(last) < 0.001 && current > 0)
        return "100%";
    // By here a near-zero last leaves only a negative current, so the division always has a last
    // of at least 0.001 in size. For example, 150 against 120 gives 30 * 100 / 120, shown as
    // "25.00%".
    if (std::fabs(last) >= 0.001 || current >= 0)
        return core::FormatFloat("0.00", (current - last) * 100 / last) + "%";
    return "-100%";
}

std::string GrowthColour(double difference)
{
    return difference > 0.001 ? "#FF0000" : "#00FF00";
}

std::string SummaryBannerText(const TBusinessSummary &s)
{
    const double day = s.CurrentMoney - s.LastMoney;
    const double month = s.CurrentMonthMoney - s.LastMonthMoney;
    // The arguments fill the marks in two groups of four, day then month: colour, amount, the same
    // colour, percentage. With 1200 against 1000 the day's part shows 200.00 and 20.00%, both in
    // #FF0000.
    return core::Format(
        "昨日营业额比上月同一天增长<font color=\"%s\">%s</font>，百分比<font color=\"%s\">%s</font>；"
        "本月营业额(截至昨日)比上月同期增长<font color=\"%s\">%s</font>，增长百分比<font "
        "color=\"%s\">%s</font>。",
        GrowthColour(day), MoneyText(day), GrowthColour(day), GrowthText(s.CurrentMoney, s.LastMoney),
        GrowthColour(month), MoneyText(month), GrowthColour(month),
        GrowthText(s.CurrentMonthMoney, s.LastMonthMoney));
}

TPostLoginStart::TPostLoginStart(TPostLoginEnv env)
    : m_env(std::move(env))
{
}

core::TDateTime TPostLoginStart::Now() const
{
    return m_env.Clock ? m_env.Clock->Now() : core::Now();
}

void TPostLoginStart::StartAfterLogin()
{
    // Timers and Window must be set before this call, as both are dereferenced at once.
    TMainTimers &timers = *m_env.Timers;
    TMainWindowModel &window = *m_env.Window;
    // 1. the idle lock
    timers.ArmIdleTimer();
    // 2. fingerprint login: no fingerprint engine on this till
    if (m_env.FingerEnabled)
        core::LogInfo("指纹仪未安装");
    // 3. the heartbeat, one tick at once
    timers.StartHeartbeat();
    // 4. the online-order count
    params::TSessionState *s = window.Env().Session;
    // Without a session the count is started as if the privilege were missing.
    timers.StartOrderCount(s && s->HasPrivilege("前台在线订单", "查询"));
    // 5. the online indicator
    window.SetOnlineIndicator(false);
    timers.UpdateOnlineState();
    // 6. devices
    if (m_env.StartDevices) {
        try {
            m_env.StartDevices();
        } catch (const std::exception &e) {
            core::LogWarn(std::string("设备启动错误") + e.what());
        }
    }
    // 7. coupon SDK
    if (m_env.AnyCardTypeTenant)
        StartCouponSdk(false);
    // 8. palm payment
    if (m_env.WeixinType > 0)
        StartPalmPayment();
    // 9. work folders
    try {
        CleanWorkFolders(m_env.ProgramDir, Now());
    } catch (const std::exception &e) {
        core::LogError(std::string("清理工作目录错误：") + e.what());
    }
    RunPostLoginHooks();
}

void TPostLoginStart::StartCouponSdk(bool withTemplates)
{
    if (!m_env.StartCouponSdk)
        return;
    try {
        m_env.StartCouponSdk(withTemplates);
    } catch (const std::exception &e) {
        core::LogError(std::string("初始化 masf_pos_sdk失败：") + e.what());
    }
}

// WeixinType is tested again here because the method is public and can be called outside the login
// sequence.
void TPostLoginStart::StartPalmPayment()
{
    // The SDK's download is not done: there is no such library for this platform.
    if (m_env.WeixinType <= 0 || !m_env.StartPalm)
        return;
    try {
        m_env.StartPalm();
    } catch (const std::exception &e) {
        core::LogError(std::string("刷掌设备启动错误：") + e.what());
    }
}

void TPostLoginStart::RefreshSummaryBanner()
{
    if (!m_env.DownLoadPosCollect) {
        m_banner.clear();
        if (m_env.ShowBanner)
            m_env.ShowBanner(m_banner);
        return;
    }
    // A text once built is reused while the setting stays on: the summary is not read again and
    // ShowBanner is not called again.
    if (!m_banner.empty())
        return;
    const std::string resource =
        "POSCOLLECT" + core::FormatDateTime("yyyymmdd", core::IncDay(Now(), -1));
    const std::optional<TBusinessSummary> summary =
        m_env.ReadSummary ? m_env.ReadSummary(resource) : std::nullopt;
    // Nothing is cached when no summary is found, so the next refresh asks again.
    if (!summary)
        return;
    m_banner = SummaryBannerText(*summary);
    if (m_env.ShowBanner)
        m_env.ShowBanner(m_banner);
}

void TPostLoginStart::WindowShowEngines()
{
    // The face lock first: the lock screen shows at once.
    if (m_env.BranchFaceLock && MainFlags().FaceLockAvailable.load()) {
        bool locked = false;
        try {
            locked = m_env.BranchFaceLock();
        } catch (const std::exception &e) {
            core::LogWarn(std::string("门店参数读取错误：") + e.what());
        }
        if (locked) {
            try {
                RunFeatureEntry(feature::kLockScreen);
            } catch (const std::exception &e) {
                core::LogError(std::string("锁屏错误：") + e.what());
            }
            // Done even when the lock screen raised, since the guard above has already taken the
            // exception.
            if (m_env.Window)
                m_env.Window->InSetup = false;
        }
    }
    // The payment box of modes 2 and 3, loaded and initialised through its link: when its
    // library cannot be loaded the rest of the window show (the voice) is skipped.
    if (m_env.AlipayBCType == 2 || m_env.AlipayBCType == 3) {
        bool loaded = false;
        try {
            loaded = m_env.StartPaymentBox && m_env.StartPaymentBox();
        } catch (const std::exception &e) {
            core::LogError(std::string("BC互动启用失败：") + e.what());
        }
        if (!loaded)
            return;
    }
    // The prompt player and its streams; without a player there is no audio to open.
    if (m_env.VoiceSoundType == 1) {
        // A failed fetch does not keep the player from loading with the files already present.
        try {
            if (m_env.FetchMissingSoundFiles)
                m_env.FetchMissingSoundFiles();
        } catch (const std::exception &e) {
            core::LogError(std::string("下载声音文件失败：") + e.what());
        }
        if (m_env.LoadSoundPlayer)
            m_env.LoadSoundPlayer();
        else
            core::LogError("Error initializing audio!");
    }
}

} // namespace shell
