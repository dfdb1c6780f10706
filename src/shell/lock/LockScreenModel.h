// The lock screen "锁屏" of an idle till: its texts and reminder ticker of new items and special
// prices, the two ways to open it again (the logged-in cashier's password, or the cashier's own
// face at the branch's face terminal), the customer screen's pause notice, and the way out of
// the program from it. Qt-free: the view draws this state, reports presses, keys and the mouse
// over the reminder list, and closes when the model asks.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IScheduler.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace devices::voice {
class IAccessTerminal;
}

namespace model {
class TAppUser;
class TPolicyPromotionArray;
class TPosItem;
class TPosItemArray;
} // namespace model

namespace platform::display {
class ICustomerScreenOperations;
}

namespace shell::lock {

//! The tenants whose lock screen shows neither the reminder header nor the reminder lines.
inline constexpr const char *kLockScreenNoReminderTenants = "LockScreenNoReminderTenants";
//! The header's and every reminder line's columns, counted in GBK bytes.
inline constexpr const char *kReminderFormat = "%-10s%-24s%8s%8s";
//! The reminder lines are rotated this often.
inline constexpr std::chrono::milliseconds kReminderTick{2000};
//! A list of exactly this many lines stands still.
inline constexpr std::size_t kStillReminderLines = 5;

inline constexpr const char *kUnlockText = "点击解锁";
//! After the link where F12 (Esc, Enter) opens the password pad.
inline constexpr const char *kUnlockKeyText = "(F12)";
inline constexpr const char *kPasswordPrompt = "请输入密码";
inline constexpr const char *kWrongPassword = "密码不正确！";
inline constexpr const char *kExitQuestion = "是否退出程序？【确认】退出程序【取消】停留锁屏界面";

//! Where the reminder lines come from (the program's: the cached item list, the item parameters,
//! the cached special prices and the item look-up).
struct TReminderSources
{
    std::function<std::shared_ptr<const model::TPosItemArray>()> Items;
    //! ItemNewBoundDay: how many whole days an item counts as new.
    std::function<int()> NewBoundDays;
    std::function<std::shared_ptr<const model::TPolicyPromotionArray>()> SpecialPrices;
    std::function<std::shared_ptr<const model::TPosItem>(int itemNum)> FindItem;
    //! The tenant's alternative rule of promotion periods.
    bool AlternativePeriodRule = false;
};

//! The program's sources over the session's cached lists.
TReminderSources CachedReminderSources();

//! The item's code, "|" and name cut to 24 GBK bytes, never splitting a character.
std::string ReminderItemText(const model::TPosItem &item);
//! The list: one empty line, the new items, the special prices of today; five empty lines more
//! when that makes more than five.
std::vector<std::string> BuildReminderLines(const TReminderSources &sources, core::TDateTime now);

struct TLockScreenEnv
{
    core::IPrompt *Prompt = nullptr;
    core::IScheduler *Scheduler = nullptr;
    //! Null: the system clock.
    std::shared_ptr<const core::IClock> Clock;
    //! The logged-in user; the lock never changes it.
    std::function<std::shared_ptr<const model::TAppUser>()> ActiveUser;
    std::string TenantName;
    std::string BranchName;
    //! The vendor's service-line text of the title line (a setting).
    std::string ServiceText;
    //! False for the tenants of kLockScreenNoReminderTenants.
    bool ShowReminders = true;
    TReminderSources Reminders;
    //! The till's branch recognises faces (EnablePosFaceRec).
    std::function<bool()> BranchFaceRecognition;
    //! The face terminal's base address (PosConfig.xml); empty: not configured.
    std::string FaceUrl;
    devices::voice::IAccessTerminal *Terminal = nullptr;
    //! The user of that number through the app-user service; null when none.
    std::function<std::unique_ptr<model::TAppUser>(int appUserNum)> ReadUser;
    //! The customer screen that takes the pause notice; null when the display is not one of the
    //! second-screen kinds.
    platform::display::ICustomerScreenOperations *CustomerScreen = nullptr;
    //! The way out: the running mark cleared, then the recognition engine stopped and the
    //! process ended with code 0.
    std::function<void()> ClearRunning;
    std::function<void()> EndProcess;
};

class TLockScreenModel
{
public:
    explicit TLockScreenModel(TLockScreenEnv env);
    ~TLockScreenModel();
    TLockScreenModel(const TLockScreenModel &) = delete;
    TLockScreenModel &operator=(const TLockScreenModel &) = delete;

    // --- what the view shows ----------------------------------------------------------------
    std::string Caption = "锁屏";
    std::string Header;
    bool RemindersVisible = true;
    std::string TitleText;
    std::string BranchText;
    std::string UserText;
    std::string UnlockText = kUnlockText;
    std::vector<std::string> Lines;
    //! The lines as the reminder label shows them.
    std::string ReminderText() const;
    //! False until unlocked (or the program ends from here): the window refuses to close.
    bool CanClose = false;
    bool Unlocked = false;
    //! The dead zone from the top-left corner, fixed when the form shows.
    int DeadZoneWidth = 0;
    int DeadZoneHeight = 0;
    bool TickerRunning() const { return m_ticker != 0; }

    // --- what the view reports --------------------------------------------------------------
    //! The form shows at the screen's size.
    void Show(int width, int height);
    //! A press on the backgrounds: an unlock outside the dead zone.
    void PressBackground(int x, int y);
    //! A click on "点击解锁": an unlock wherever it lies.
    void ClickUnlock();
    //! F12 or Esc: the password unlock, only where the branch recognises no faces.
    void CancelKey();
    //! The mouse over the reminder list stops the ticker; leaving it starts it again.
    void MouseOverReminders(bool over);
    //! The settings picture: the question, the cashier's password, then the program ends.
    void ExitClick();
    //! The ticker's step: the first line to the end.
    void Tick();

    //! The view's redraw after a change.
    std::function<void()> Changed;
    //! Closes the form (the model has set CanClose first).
    std::function<void()> Close;

    //! The customer screen's pause notice: "暂停收银" while locked, its own text again after.
    void PauseNotice(bool paused);

private:
    core::TDateTime Now() const;
    void Notify();
    void StartTicker();
    void StopTicker();
    bool FaceBranch() const;
    //! The check's answer; an error is shown and answers false.
    bool Checked(const std::function<bool()> &check);
    void Unlock(bool fromLink);
    //! The face at the terminal is the logged-in cashier's.
    bool FaceMatches(bool fromLink);
    //! The password typed is the logged-in cashier's; false after cancel (silent) or a wrong one.
    //! Asks the logged-in cashier's password; a wrong one is told and, to unlock
    //! (`askAgain`), asked again until it matches or is cancelled.
    bool PasswordMatches(bool askAgain);
    void Fail(const std::string &text);
    void Opened();

    TLockScreenEnv m_env;
    core::IScheduler::TimerId m_ticker = 0;
};

//! Puts the pause notice on the customer screen, makes the form, runs it modally through `run`
//! (the view) and answers true when it closed unlocked.
bool ShowLockScreen(TLockScreenEnv env, const std::function<void(TLockScreenModel &)> &run);

} // namespace shell::lock
