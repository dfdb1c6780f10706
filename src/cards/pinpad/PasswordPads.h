// The two password dialogs ("密码键盘输入") without widgets: the PIN pad driven through its
// library (one reading per dialog, started 500 ms after it shows, closed 100 ms after a
// password result or 1 s after a device error) and the keypad that types into the till like a
// keyboard (woken by a Scroll Lock pulse; asks again after a wrong password). Each checks the
// password against the expected one, or takes a new one entered twice. Passwords are compared
// in constant time, wiped when the dialog goes and never logged or shown.
#pragma once

#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "platform/KeyboardSignal.h"
#include "platform/cards/PinPad.h"

#include <functional>
#include <memory>
#include <string>

namespace cards {

namespace padtexts {
inline constexpr const char *kCaption = "密码键盘输入";
inline constexpr const char *kVerifying = "正在验证会员卡密码...";
inline constexpr const char *kSetting = "正在设置会员卡密码...";
inline constexpr const char *kEscHint = "按ESC键或密码键盘确认键后自动退出";
inline constexpr const char *kLengthHint = "请输入1-8位数字密码";
inline constexpr const char *kKeypadLength = "请输入1-8位数字密码：";
inline constexpr const char *kAgain = "请再次输入密码：";
inline constexpr const char *kWrong = "密码错误";
inline constexpr const char *kWrongRetry = "密码错误，按确认后可重新输入！";
inline constexpr const char *kTooLong = "密码最大长度为8位";
inline constexpr const char *kDiffer = "两次输入密码不一致";
inline constexpr const char *kEmpty = "请输入密码！";
inline constexpr const char *kLeadingZero = "密码第一位不允许为零！";
inline constexpr const char *kAsk = "请输入密码：";
inline constexpr const char *kClear = "清空密码";
inline constexpr const char *kNumericKeys = "数字密码键盘";
inline constexpr const char *kActivate = "激活密码键盘";
inline constexpr const char *kReadError = "密码键盘读取错误";
} // namespace padtexts

enum class PadMode { Verify, NewPassword };

//! Equal passwords, compared in constant time over the longer length.
bool SamePassword(const std::string &a, const std::string &b);
//! Overwrites the text before it is released.
void WipeSecret(std::string &text);

class PinPadDialogModel
{
public:
    static constexpr int kStartMs = 500;
    static constexpr int kResultCloseMs = 100;
    static constexpr int kErrorCloseMs = 1000;

    PinPadDialogModel(platform::IPinPad &pad, core::IPrompt &prompt, core::IScheduler &scheduler, PadMode mode,
                      std::string expected);
    ~PinPadDialogModel();
    PinPadDialogModel(const PinPadDialogModel &) = delete;
    PinPadDialogModel &operator=(const PinPadDialogModel &) = delete;

    //! The dialog shows: the reading starts 500 ms later.
    void Show();
    //! Esc: the dialog closes with cancel.
    void Cancel();
    //! The view's notice that the dialog changed: the reading ended (its result text shows for
    //! the close delay) or the dialog closed (the pad is closed with it).
    void SetChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    const char *Tips() const { return m_mode == PadMode::Verify ? padtexts::kVerifying : padtexts::kSetting; }
    bool ShowsLengthHint() const { return m_mode == PadMode::NewPassword; }
    const std::string &ResultText() const { return m_result; }
    bool Done() const { return m_done; }
    bool Accepted() const { return m_done && m_accepted; }
    //! The close delay of the last reading.
    int CloseDelayMs() const { return m_closeMs; }
    std::string TakePassword() { return std::move(m_password); }

private:
    void Read();
    void Close();

    platform::IPinPad &m_pad;
    core::IPrompt &m_prompt;
    core::IScheduler &m_scheduler;
    PadMode m_mode;
    std::string m_expected;
    std::string m_password;
    std::string m_result;
    bool m_pendingOk = false;
    bool m_accepted = false;
    bool m_done = false;
    int m_closeMs = kErrorCloseMs;
    core::IScheduler::TimerId m_timer = 0;
    std::function<void()> m_changed;
};

class KeypadPasswordModel
{
public:
    //! `keypad`: a keypad is configured (PasswdKeyType not empty). `medium`: the card's medium.
    KeypadPasswordModel(core::IPrompt &prompt, platform::IKeyboardSignal &keyboard, core::IScheduler *scheduler,
                        bool keypad, PadMode mode, std::string expected, std::string medium = "");
    ~KeypadPasswordModel();
    KeypadPasswordModel(const KeypadPasswordModel &) = delete;
    KeypadPasswordModel &operator=(const KeypadPasswordModel &) = delete;

    void Show();
    //! btnActiveKey: wakes the keypad, or asks in the numeric dialog without one.
    void ActiveKey();
    void SetField(std::string text) { WipeSecret(m_field); m_field = std::move(text); }
    void Ok();
    //! "清空密码" (new-password mode): an empty password, closed with OK.
    void ClearPassword();
    void Cancel();

    const std::string &Field() const { return m_field; }
    const std::string &LengthHint() const { return m_lengthHint; }
    const std::string &ActiveKeyCaption() const { return m_activeCaption; }
    bool ClearVisible() const { return m_mode == PadMode::NewPassword; }
    bool Done() const { return m_done; }
    bool Accepted() const { return m_done && m_accepted; }
    std::string TakePassword() { return std::move(m_password); }

private:
    void Finish(bool ok);

    core::IPrompt &m_prompt;
    platform::IKeyboardSignal &m_keyboard;
    core::IScheduler *m_scheduler;
    bool m_keypad;
    PadMode m_mode;
    std::string m_expected;
    std::string m_medium;
    std::string m_field;
    std::string m_first;
    std::string m_password;
    std::string m_lengthHint = padtexts::kKeypadLength;
    std::string m_activeCaption = padtexts::kNumericKeys;
    int m_entries = 0;
    bool m_accepted = false;
    bool m_done = false;
};

//! What the two entry points run on.
struct PasswordPadParts
{
    core::IPrompt *Prompt = nullptr;
    core::IScheduler *Scheduler = nullptr;
    platform::IKeyboardSignal *Keyboard = nullptr;
    //! PosConfig.xml Reader PasswdKeyType.
    std::string PasswdKeyType;
    //! The library-driven pad. Null: none (its dialog answers "设备未联机").
    std::function<std::unique_ptr<platform::IPinPad>()> Pad;
    //! Runs a dialog modally until Done() (the view, or a test's script).
    std::function<void(PinPadDialogModel &)> RunPinPad;
    std::function<void(KeypadPasswordModel &)> RunKeypad;
};

//! A non-empty PasswdKeyType other than "FIVERSTAR-902KU" selects the library-driven pad.
bool UsesPinPadLibrary(const std::string &passwdKeyType);

bool VerifyCardPassword(const std::string &password, const PasswordPadParts &parts);
//! True with the new password (empty after "清空密码").
bool InputNewCardPassword(std::string &password, const std::string &medium, const PasswordPadParts &parts);

} // namespace cards
