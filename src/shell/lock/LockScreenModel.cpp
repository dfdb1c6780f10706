/*
 * Keeps the till locked until a password or face check passes, and builds the reminder lines shown
 * meanwhile. Show fills the state the view draws and starts the ticker; presses and keys then run
 * their check through Checked, where an exception becomes a message and a refusal. A passed unlock
 * ends in Opened, a confirmed exit in ExitClick. Both set CanClose before they call Close, because
 * the view refuses to close while it is false. ShowLockScreen owns the model for the whole run and
 * reads the outcome from Unlocked.
 */
#include "shell/lock/LockScreenModel.h"

#include "core/Codec.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "devices/voice_access/AccessTerminal.h"
#include "model/items.h"
#include "model/itemdata.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "params/items/ItemCache.h"
#include "params/promotions/PolicyPredicates.h"
#include "params/promotions/PromotionLists.h"
#include "params/retail/ParamGetters.h"
#include "platform/display/CustomerScreen.h"
#include "services/json/face/FaceTerminalJson.h"
#include "services/json/face/FaceTerminalRequests.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace shell::lock {
namespace {

//! The code and the name joined, as wide as the item column.
constexpr std::size_t kItemColumnBytes = 24;
//! The empty lines after a list longer than the still one, so that its end scrolls out.
constexpr std::size_t kReminderPadLines = 5;

std::string ReminderMoney(double value)
{
    return core::FormatFloat("0.00", value);
}

bool IsNewItem(const model::TPosItem &item, core::TDateTime now, int boundDays)
{
    // A zero creation time counts as not set, so such an item is not new whatever the bound.
    if (item.ItemCreateTime.Value() == 0)
        return false;
    // whole days between the two moments, either way round
    const double days = std::floor(std::fabs(now.Value() - item.ItemCreateTime.Value()));
    // The bound is inclusive: 2.9 days apart floors to 2 and passes a bound of 2, while 3.0 days
    // does not.
    return days <= boundDays;
}

} // namespace

TReminderSources CachedReminderSources()
{
    // The lambdas put off each read until BuildReminderLines calls them, so the lists are looked
    // up at the time of the show. AlternativePeriodRule stays false unless the caller changes it.
    TReminderSources sources;
    sources.Items = [] { return params::GetCacheFilterPosItems(); };
    sources.NewBoundDays = [] {
        const auto param = params::GetPosItemParam();
        // Without parameters the bound is 0, which still lets through items created less than one
        // whole day from now.
        return param ? param->ItemNewBoundDay : 0;
    };
    sources.SpecialPrices = [] { return params::GetPromotionSpecialPrices(); };
    sources.FindItem = [](int itemNum) -> std::shared_ptr<const model::TPosItem> {
        return params::FindPosItemByNum(itemNum);
    };
    return sources;
}

std::string ReminderItemText(const model::TPosItem &item)
{
    return core::GbkHead(item.ItemCode + "|" + item.ItemName, kItemColumnBytes, kItemColumnBytes);
}

std::vector<std::string> BuildReminderLines(const TReminderSources &sources, core::TDateTime now)
{
    // Starts with the blank line, so the result is not empty even when no source is set. Nothing
    // is deduplicated: a new item that is also on promotion gets a line under each heading.
    std::vector<std::string> lines{std::string()};
    const int boundDays = sources.NewBoundDays ? sources.NewBoundDays() : 0;
    // The shared pointer is held for the whole loop, which keeps the list alive while raw item
    // pointers into it are in use.
    if (const auto items = sources.Items ? sources.Items() : nullptr)
        for (int i = 0; i < items->Count(); ++i)
            if (const model::TPosItem *item = items->GetItems(i); item && IsNewItem(*item, now, boundDays))
                lines.push_back(core::Format(kReminderFormat, "新品提醒", ReminderItemText(*item),
                                             ReminderMoney(item->ItemRegularPrice), ""));
    if (const auto promotions = sources.SpecialPrices ? sources.SpecialPrices() : nullptr)
        for (int i = 0; i < promotions->Count(); ++i) {
            const model::TPolicyPromotion *p = promotions->GetItems(i);
            if (!p || !params::IsPolicyDayActive(*p, now, sources.AlternativePeriodRule))
                continue;
            const model::TPolicyPromotionDetailArray *details = p->PeekPolicyPromotionDetailArray();
            for (int d = 0; details && d < details->Count(); ++d) {
                const model::TPolicyPromotionDetail *detail = details->GetItems(d);
                // A detail whose item can't be found is left out without a message; a promotion of
                // three details with one unknown item gives two lines.
                const auto item = detail && sources.FindItem ? sources.FindItem(detail->ItemNum) : nullptr;
                if (!item)
                    continue;
                lines.push_back(core::Format(kReminderFormat, "特价促销", ReminderItemText(*item),
                                             ReminderMoney(detail->PolicyPromotionDetailStdPrice),
                                             ReminderMoney(detail->PolicyPromotionDetailSpecialPrice)));
            }
        }
    // Four reminders plus the leading blank make 5 lines, which get no padding and stand still.
    // Five reminders make 6 lines, and the padding brings them to 11.
    if (lines.size() > kStillReminderLines)
        lines.insert(lines.end(), kReminderPadLines, std::string());
    return lines;
}

// --- the lock screen ------------------------------------------------------------------------

TLockScreenModel::TLockScreenModel(TLockScreenEnv env)
    : m_env(std::move(env))
{
}

TLockScreenModel::~TLockScreenModel()
{
    // The timer's callback holds this, so it has to be cancelled before the model goes.
    StopTicker();
}

core::TDateTime TLockScreenModel::Now() const
{
    return m_env.Clock ? m_env.Clock->Now() : core::Now();
}

void TLockScreenModel::Notify()
{
    if (Changed)
        Changed();
}

std::string TLockScreenModel::ReminderText() const
{
    std::string text;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        // The break goes between lines, not after the last one; the leading blank line therefore
        // shows as an empty first row.
        if (i)
            text += '\n';
        text += Lines[i];
    }
    return text;
}

void TLockScreenModel::PauseNotice(bool paused)
{
    // The screen takes the opposite flag: paused means that the cashier is not active.
    if (m_env.CustomerScreen)
        m_env.CustomerScreen->CustomerScreenSetCashierActive(!paused);
}

void TLockScreenModel::Show(int width, int height)
{
    RemindersVisible = m_env.ShowReminders;
    Header = core::Format(kReminderFormat, "提醒类型", "商品项目", "售价", "促销价");
    Lines.clear();
    // Has to be false again before StartTicker below, which refuses to start once the model may
    // close.
    CanClose = false;
    Unlocked = false;
    TitleText = m_env.ServiceText;
    BranchText = core::Format("%s--%s", m_env.TenantName, m_env.BranchName);
    const auto user = m_env.ActiveUser ? m_env.ActiveUser() : nullptr;
    UserText = core::Format("锁屏帐号：%s", user ? user->AppUserCode : std::string());
    // the link names the key that opens the password pad, where the key does
    UnlockText = FaceBranch() ? kUnlockText : std::string(kUnlockText) + kUnlockKeyText;
    // Measured from the size at the show: 1920 x 1080 gives a zone of 384 x 432 pixels.
    DeadZoneWidth = static_cast<int>(width * 0.2);
    DeadZoneHeight = static_cast<int>(height * 0.4);
    PauseNotice(true);
    if (RemindersVisible) {
        // the reminders are a courtesy: the till locks whatever their lists answer
        try {
            Lines = BuildReminderLines(m_env.Reminders, Now());
        } catch (const std::exception &e) {
            core::LogError(std::string("锁屏提醒读取错误：") + e.what());
        }
        // Starts after a failed read too. Lines is then still empty from the clear above, and Tick
        // returns without doing anything.
        StartTicker();
    }
    Notify();
}

void TLockScreenModel::StartTicker()
{
    // A running ticker is kept, so a mouse-leave without an earlier enter does not add a second
    // timer. The CanClose test stops a late mouse-leave from starting the ticker again after the
    // unlock.
    if (m_ticker || !m_env.Scheduler || !RemindersVisible || CanClose)
        return;
    m_ticker = m_env.Scheduler->Every(kReminderTick, [this] { Tick(); });
}

void TLockScreenModel::StopTicker()
{
    if (m_ticker && m_env.Scheduler)
        m_env.Scheduler->Cancel(m_ticker);
    // 0 stands for no timer. Resetting it makes a second stop harmless and lets StartTicker run
    // again.
    m_ticker = 0;
}

void TLockScreenModel::Tick()
{
    if (!RemindersVisible || Lines.empty() || Lines.size() == kStillReminderLines)
        return;
    // Lines a, b, c become b, c, a. A list of 11 lines is back at its start after 11 ticks, or 22
    // seconds.
    std::rotate(Lines.begin(), Lines.begin() + 1, Lines.end());
    Notify();
}

void TLockScreenModel::MouseOverReminders(bool over)
{
    if (over)
        StopTicker();
    else
        StartTicker();
}

void TLockScreenModel::PressBackground(int x, int y)
{
    // The right and bottom edges lie outside the zone: with a width of 384, x = 383 is ignored and
    // x = 384 starts an unlock.
    if (x >= 0 && y >= 0 && x < DeadZoneWidth && y < DeadZoneHeight)
        return;
    Unlock(false);
}

void TLockScreenModel::ClickUnlock()
{
    Unlock(true);
}

bool TLockScreenModel::FaceBranch() const
{
    return m_env.BranchFaceRecognition && m_env.BranchFaceRecognition();
}

bool TLockScreenModel::Checked(const std::function<bool()> &check)
{
    // An error of the check (the user's record unreadable, the terminal's library failing) is
    // the cashier's to read; the till stays locked.
    try {
        return check();
    } catch (const std::exception &e) {
        core::LogError(std::string("锁屏解锁错误：") + e.what());
        Fail(e.what());
        return false;
    }
}

void TLockScreenModel::CancelKey()
{
    // The branch is tested first, so on a face branch the key opens no password pad. The test runs
    // inside Checked so that an error in it is reported as well.
    if (!CanClose && Checked([this] { return !FaceBranch() && PasswordMatches(true); }))
        Opened();
}

void TLockScreenModel::Unlock(bool fromLink)
{
    // The branch setting alone picks the check, and a failed face check does not fall back to the
    // password pad here. Once CanClose is set, further presses do nothing.
    if (!CanClose && Checked([this, fromLink] { return FaceBranch() ? FaceMatches(fromLink) : PasswordMatches(true); }))
        Opened();
}

void TLockScreenModel::Fail(const std::string &text)
{
    m_env.Prompt->message(text);
}

// Runs from the cheapest check to the last one, and each failure shows its own message and returns
// at once. Later steps rely on the earlier ones: the card number is read only from a reply that
// parsed and reported success, and the user's rights only once a user was found.
bool TLockScreenModel::FaceMatches(bool fromLink)
{
    if (m_env.FaceUrl.empty()) {
        Fail("人脸识别未配置服务器！");
        return false;
    }
    m_env.Prompt->timedMessage("正在发起人脸识别，请站在机器前！", true);
    namespace face = services::json::face;
    // Without a terminal the reply is empty, which the check below treats like a failed
    // recognition.
    const std::string reply =
        m_env.Terminal ? m_env.Terminal->faceRecognition(face::FaceRequestAddress(m_env.FaceUrl, face::kFaceRecognitionPath),
                                                         face::FaceRecognitionBody())
                       : std::string();
    // This is all that fromLink changes: a background press logs the reply even when it is empty,
    // a click on the link only when there is one.
    if (!fromLink)
        core::LogInfo("Face_result:" + reply);
    else if (!reply.empty())
        core::LogInfo("Face_Result:" + reply);
    if (reply.empty()) {
        Fail("人脸识别验证失败！");
        return false;
    }
    const auto answer = services::json::TFaceResponseJson::FromJsonText(reply);
    if (!answer || answer->VerifyStatus != "success" || answer->CardNo.empty()) {
        Fail("人脸识别查询失败！");
        return false;
    }
    std::int32_t num = 0;
    std::unique_ptr<model::TAppUser> user;
    // The number is used only if the text converts. A card number that is not an integer leaves
    // the user null and ends in the "not found" message below.
    if (core::TryStrToInt(answer->CardNo, num) && m_env.ReadUser)
        user = m_env.ReadUser(num);
    if (!user) {
        Fail("人脸识别未查询对应用户！");
        return false;
    }
    const model::TAppUserProperty *property = user->PeekUserProperty();
    // A user without a property record is refused, just like one without the right.
    if (!property || !property->FrontTILLUser) {
        Fail(core::Format("用户[%s]不允许登录前台收银！", user->AppUserCode));
        return false;
    }
    // Tested on top of FrontTILLUser: a user who has that right is still refused when this value
    // is 2.
    if (user->AppUserCashier == 2) {
        Fail(core::Format("收银员[%s]不允许登录前台收银！", user->AppUserCode));
        return false;
    }
    // Only the cashier who is logged in opens the till: anyone else would sell under that
    // cashier's name and rights.
    const auto active = m_env.ActiveUser ? m_env.ActiveUser() : nullptr;
    // Users are compared by number, and with nobody logged in no face passes.
    if (!active || active->AppUserNum != user->AppUserNum) {
        Fail(core::Format("人脸识别用户[%s]不是当前登录用户，请使用本人密码解锁！", user->AppUserCode));
        return false;
    }
    return true;
}

bool TLockScreenModel::PasswordMatches(bool askAgain)
{
    // A wrong password is told, and the pad asks again, so that the cashier's next digits go
    // into it; only a cancel ends the asking.
    for (;;) {
        // No value means that the pad was cancelled. An empty entry is still an entry, and it goes
        // through the comparison.
        const std::optional<std::string> typed = m_env.Prompt->inputPassword(kPasswordPrompt);
        if (!typed)
            return false;
        // The user is read again for each attempt. With nobody logged in, every entry counts as
        // wrong.
        const auto user = m_env.ActiveUser ? m_env.ActiveUser() : nullptr;
        if (user && core::MatchesEncrypted(user->AppUserPassword, user->AppUserPwKey, *typed))
            return true;
        Fail(kWrongPassword);
        if (!askAgain)
            return false;
    }
}

void TLockScreenModel::Opened()
{
    // Both flags come before Close: the view reads CanClose to let the window go and Unlocked to
    // choose the dialog's result. The pause notice is lifted before Close as well, so the customer
    // screen does not wait for the window.
    CanClose = true;
    Unlocked = true;
    StopTicker();
    PauseNotice(false);
    Notify();
    if (Close)
        Close();
}

void TLockScreenModel::ExitClick()
{
    // The question comes before the password, so declining it opens no pad. A single wrong
    // password then ends the attempt, unlike the unlock, which asks again.
    if (CanClose || !m_env.Prompt->confirm(kExitQuestion))
        return;
    // The program ends from the lock screen only for the cashier who locked it.
    if (!Checked([this] { return PasswordMatches(false); }))
        return;
    core::LogInfo("锁屏用户退出系统");
    // An error here is only logged: failing to clear the mark must not hold up an exit that is
    // already confirmed.
    try {
        if (m_env.ClearRunning)
            m_env.ClearRunning();
    } catch (const std::exception &e) {
        core::LogError(std::string("清除运行标记失败：") + e.what());
    }
    // Unlocked stays false, so the form closes as rejected and ShowLockScreen answers false if
    // EndProcess returns.
    CanClose = true;
    StopTicker();
    Notify();
    if (Close)
        Close();
    if (m_env.EndProcess)
        m_env.EndProcess();
}

bool ShowLockScreen(TLockScreenEnv env, const std::function<void(TLockScreenModel &)> &run)
{
    TLockScreenModel model(std::move(env));
    // Sent before the view exists; TLockScreenModel::Show sends it again. The objects behind the
    // plain pointers in env must outlive this call.
    model.PauseNotice(true);
    run(model);
    // The callbacks may refer to a view that ended inside run, so they are dropped here.
    model.Changed = nullptr;
    model.Close = nullptr;
    return model.Unlocked;
}

} // namespace shell::lock
