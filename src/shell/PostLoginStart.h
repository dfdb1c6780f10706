// What the till does once the cashier has logged in: the timers on, the engines and devices
// started (on Linux the vendor engines are absent and each step takes its "not available"
// path with its log line; the payment box and the palm-pay device start through their links),
// the work folders beside the program tidied, then the post-login hooks of other features. Also
// the business-summary banner of the tile page and the clean-up helpers.
#pragma once

#include "core/TDateTime.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
class IClock;
}

namespace shell {

class TMainTimers;
class TMainWindowModel;

//! Deletes the regular files of the folder (not its sub-folders, never through a symbolic
//! link) whose last write lies 15 days or more before now.
void DeleteOldFiles(const std::filesystem::path &folder, core::TDateTime now);
//! Deletes the regular files at the top of the folder; sub-folders stay.
void DeleteFolderFiles(const std::filesystem::path &folder);
//! The clean-up of the work folders under the program folder (post-login step 9).
void CleanWorkFolders(const std::filesystem::path &programDir, core::TDateTime now);

//! Yesterday's business summary as the book resource holds it.
struct TBusinessSummary
{
    double CurrentMoney = 0;
    double LastMoney = 0;
    double CurrentMonthMoney = 0;
    double LastMonthMoney = 0;
};
//! The growth of current against last: "0%", "100%", "-100%" or "0.00" + "%".
std::string GrowthText(double current, double last);
//! "#FF0000" when the difference is above 0.001, else "#00FF00".
std::string GrowthColour(double difference);
//! The banner's rich text for a summary.
std::string SummaryBannerText(const TBusinessSummary &summary);
//! The banner label's left edge in a panel of that width.
inline int BannerLeft(int panelWidth) { return (panelWidth - 680) / 2; }

struct TPostLoginEnv
{
    TMainWindowModel *Window = nullptr;
    TMainTimers *Timers = nullptr;
    std::filesystem::path ProgramDir;
    //! Null: the system clock.
    std::shared_ptr<const core::IClock> Clock;
    //! The devices of post-login step 6 (device seams; logs only where the driver is absent).
    std::function<void()> StartDevices;
    //! Config.xml DBServer DownLoadPosCollect.
    bool DownLoadPosCollect = false;
    //! The summary of a book resource ("POSCOLLECT" + yyyymmdd); none when absent.
    std::function<std::optional<TBusinessSummary>(const std::string &resource)> ReadSummary;
    //! Shows the banner text ("" hides it).
    std::function<void(const std::string &html)> ShowBanner;
    bool AnyCardTypeTenant = false;
    int WeixinType = 0;
    bool FingerEnabled = false;
    //! The window show's engines: Config.xml AlipayBCType (the payment box's kind, 0 none),
    //! PosConfig VoiceSoundType (1: the sound library), and the branch's face lock
    //! (EnablePosFaceRec; false when unknown).
    int AlipayBCType = 0;
    int VoiceSoundType = 0;
    //! Loads the prompt player (VoiceSoundType 1); it logs a missing audio output itself.
    std::function<bool()> LoadSoundPlayer;
    //! Fetches the voice step's sound files that are missing beside the program (before the
    //! player loads); null: none is fetched.
    std::function<void()> FetchMissingSoundFiles;
    std::function<bool()> BranchFaceLock;
    //! The palm-pay device's start after login (certificate, load, initialisation); null: none.
    std::function<void()> StartPalm;
    //! The payment box's start at the window show (load, initialisation); false when its
    //! library could not be loaded. Null: none.
    std::function<bool()> StartPaymentBox;
    //! The two-colour receipt printer SDK's start (with or without its templates); null: none.
    std::function<void(bool withTemplates)> StartCouponSdk;
};

class TPostLoginStart
{
public:
    explicit TPostLoginStart(TPostLoginEnv env);

    //! Steps 1 to 9, then the post-login hooks in order.
    void StartAfterLogin();
    void RefreshSummaryBanner();
    //! The two-colour receipt printer SDK's start; errors are logged, never passed on.
    void StartCouponSdk(bool withTemplates);
    //! The palm-pay device's start (when Config.xml's WeixinType uses one).
    void StartPalmPayment();
    //! The last steps of the window show: the face lock (the "lock screen" entry at once when
    //! the branch and the login allow it), then the payment box of modes 2 and 3 and the voice
    //! player; a box that cannot be loaded skips the voice. The sound library is not on this
    //! till: its step logs and gives up.
    void WindowShowEngines();
    const std::string &BannerText() const { return m_banner; }

private:
    core::TDateTime Now() const;

    TPostLoginEnv m_env;
    std::string m_banner;
};

} // namespace shell
