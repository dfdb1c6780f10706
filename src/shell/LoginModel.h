// The login dialog's screen model (no Qt): the user and password texts, the business-day choice
// (the current day of the branch or a new one), the keypad, and the login itself with its checks
// in their fixed order. Every refusal is a message and leaves the dialog open; a successful login
// leaves the user, the shift and the rights in the application context and closes with OK.
// Services are the till's local ones; what lies beyond the till (the business server, the face
// terminal, the daily synchronisation, the automatic shift close) arrives as hooks.
#pragma once

#include "core/TDateTime.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace config {
class TTenantLists;
}

namespace model {
class TAppUser;
class TPosMachine;
class TPosSaleParam;
class TShiftTable;
} // namespace model

namespace shell {

class TAppContext;
class IShiftCloser;

//! Tenants whose branches must have a business scope when the management may sell.
inline constexpr const char *kLoginScopeCheckTenants = "LoginScopeCheckTenants";
//! Tenants whose branch account balances are checked at the login.
inline constexpr const char *kLoginBalanceCheckTenants = "LoginBalanceCheckTenants";
//! The version the dialog shows.
inline constexpr const char *kLoginVersionText = "20251111";

//! The branch's account balances as the business server gives them for the login.
struct TLoginBranchBalance
{
    double itemAccountBalance = 0;
    double itemAvailableAmount = 0;
    double cardAccountBalance = 0;
    double cardAvailableAmount = 0;
};

//! What the login needs beyond the local services.
struct TLoginEnvironment
{
    std::string BookCode;
    int BranchNum = 0;
    //! The program folder with its trailing separator (the recorded install path's form).
    std::string ProgramDir;
    //! This PC's machine id: the terminal id of shifts and of the login.
    std::string MachineId;
    //! The program version the login reports.
    std::string ClientVersion;
    std::shared_ptr<const core::IClock> Clock;
    TAppContext *Context = nullptr;
    const config::TTenantLists *Tenants = nullptr;
    core::IPrompt *Prompt = nullptr;
    //! The automatic shift close; null raises its "not yet available" error.
    IShiftCloser *ShiftCloser = nullptr;

    // --- the terminal values kept by the terminal look-up -------------------------------------
    std::function<std::string()> RecordedInstallPath;
    std::function<void(const std::string &)> SetRecordedInstallPath;
    std::function<int()> PosMachineNumber;
    std::function<void(int)> SetMachineSequence;
    //! Runs the terminal look-up again; true when the till is unknown.
    std::function<bool()> LookUpTerminal;
    //! The POS-machine registration of a till without its record; true when it registered the
    //! till (null: none offered).
    std::function<bool()> RegisterPosMachine;

    // --- parameters and settings -------------------------------------------------------------
    std::function<std::shared_ptr<const model::TPosSaleParam>()> SaleParam;
    //! The branch card parameter PosNeedStockCarry.
    std::function<bool()> PosNeedStockCarry;
    //! PosConfig.xml's PluMode is set.
    std::function<bool()> PluMode;
    std::function<bool()> ShortcutsEnabled;
    std::string Hotline;
    std::string DefaultHotline;
    //! Small screens show the footer on two lines.
    bool SmallScreen = false;

    // --- the business server -----------------------------------------------------------------
    //! Null when the server has no balance for the branch; raises on failure.
    std::function<std::unique_ptr<TLoginBranchBalance>()> FindLoginBranchBalance;
    //! The last carried-over stock day "yyyymmdd", "null" or empty.
    std::function<std::string()> GetLastStockCarryDay;
    //! The user as the user centre has it; null when it has none.
    std::function<std::unique_ptr<model::TAppUser>(const std::string &userCode,
                                                   const std::string &password)>
        RemoteUserCenterLogin;
    //! Reads back, before the shift's unpaid card lines are told, the card debits and chain-card
    //! payments a stopped till left open (a debit the centre booked then completes its line);
    //! answers the numbers of those still not known (the payment's, the sale's), which the login's
    //! one resolve names. Null: nothing is read back here.
    std::function<std::vector<std::string>()> SettleOpenCardDebits;
    std::function<void(const model::TPosMachine &)> UpdatePosMachineRemote;
    //! The machine's sequence number; 0 when none was issued.
    std::function<int(const model::TPosMachine &)> IssuePosMachineSequence;

    // --- the download and the face terminal --------------------------------------------------
    //! Runs the data download; answers what the cashier is told once it has ended (empty:
    //! nothing more than the download showed itself).
    std::function<std::string()> SyncData;
    std::function<int()> DownLoadRate;
    std::function<void(int)> SetDownLoadRate;
    std::function<void()> OpenFaceSettings;
    //! The employee upload; `download` is the dialog's own data download.
    std::function<void(const std::function<void()> &download)> UploadFaceEmployees;
    //! Loads the face terminal's library (once per run) and initialises the terminal.
    std::function<void()> StartFaceTerminal;
};

//! One entry of the current-business-day list: the day and its shift.
struct TBusinessDayItem
{
    std::string Text; // "yyyy-mm-dd"
    std::shared_ptr<model::TShiftTable> Shift;
};

struct TRadioState
{
    bool Checked = false;
    bool Enabled = true;
};

enum class LoginResult { None, Ok, Cancel };

//! What the view must do with the focus or the selection.
enum class LoginFocus { User, Password, SelectUser, NewDay };

class TLoginModel
{
public:
    explicit TLoginModel(TLoginEnvironment environment);
    ~TLoginModel();

    // --- state the view shows ----------------------------------------------------------------
    std::string UserText;
    std::string PasswordText;
    TRadioState NewDay;
    TRadioState ActiveDay;
    //! False once the close-time rule forces a new day: the label no longer switches.
    bool ActiveLabelClickable = true;
    bool F2Enabled = true;
    bool DayListEnabled = true;
    std::vector<TBusinessDayItem> Days;
    int SelectedDay = -1;
    core::TDateTime NewDayDate;
    bool SettingsVisible = false;
    std::string NewDayCaption = "新的营业日";
    std::string ActiveDayCaption = "当前营业日";
    std::string Footer;
    std::string VersionText = kLoginVersionText;
    LoginResult Result = LoginResult::None;

    //! The focus and selection requests since the last call (the view applies them in order).
    std::vector<LoginFocus> TakeFocusRequests();
    //! Called on every change the view must show again.
    std::function<void()> Changed;

    // --- events ------------------------------------------------------------------------------
    //! The show steps: the day preselection, the close-time rule, PluMode, captions, face mode.
    void Show();
    void Login();
    void Close() { Result = LoginResult::Cancel; }
    void SelectNewDay();
    void SelectActiveDay();
    void ActiveLabelClicked();
    //! A digit key: appended to the focused edit (userFocused / passwordFocused from the view).
    void Digit(char digit, bool userFocused, bool passwordFocused);
    void Clear();
    //! F5: the download with DownLoadRate 1, the old rate put back whatever happens.
    void Download();
    //! The keypad's Down key: the employee upload in face branches, else the download.
    void DownKey();
    //! Ctrl+Alt+P.
    void ResetPosMachinePath();
    //! The face-terminal settings.
    void OpenSettings();
    //! An error no step handles itself: shown, and the dialog stays open.
    void ShowError(const std::string &text);

    // --- pieces used by the login ------------------------------------------------------------
    //! Whether this terminal may log in.
    bool CheckPosTerminal();
    //! Whether the stock carry-over allows opening `bizday` ("yyyymmdd"); with the expected day.
    bool StockCarryAllows(const std::string &bizday, std::string *expected = nullptr);

private:
    core::TDateTime Now() const;
    void Notify();
    void Focus(LoginFocus f) { m_focus.push_back(f); }
    bool FaceBranch();
    void RefuseUser(const std::string &text);
    //! Completes the login with the user and shift; false when it stopped.
    bool Complete(std::unique_ptr<model::TAppUser> user, std::unique_ptr<model::TShiftTable> shift);
    void LoginNewDay(std::unique_ptr<model::TAppUser> user, bool closeTimeOn);
    void LoginActiveDay(std::unique_ptr<model::TAppUser> user, bool closeTimeOn);
    void AddRefusedDay(const std::string &serverText, const model::TAppUser &user);

    TLoginEnvironment m_env;
    std::vector<LoginFocus> m_focus;
    //! The password typed for this attempt, kept only while the attempt runs.
    std::string m_typedPassword;
};

//! The close-time rule on "hhmm" texts: whether a new business day is forced.
bool CloseTimeForcesNewDay(const std::string &closeTime, const std::string &now);

} // namespace shell
