/*
 * Asks for a card password, either to check it against a known one or to set a new one by entering
 * it twice. RunPad picks the model from the configured key type: a library-driven pad, which runs
 * on timers from Show through Read to Close, or a keypad or plain keyboard, which moves on with
 * each Ok. Both models settle Accepted before Done turns true, and RunPad takes the password out
 * only after acceptance.
 */
#include "cards/pinpad/PasswordPads.h"

#include "core/Codec.h"
#include "core/TextUtils.h"
#include "params/session/SessionState.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

namespace cards {

namespace {

// Counted in bytes and tested on the first entry of a new password: eight pass, nine are refused.
// The second entry needs no test, since it must equal the first.
constexpr std::size_t kMaxPasswordLength = 8;
constexpr const char *kKeypadModel = "FIVERSTAR-902KU";

std::string PadTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

} // namespace

// Compares in a time that does not depend on where the first difference lies. Both sides are
// padded with zeros to the longer length plus one, so 123 and 1234 are compared over five bytes
// and two empty passwords still have a byte to compare. The size test is needed because padding
// alone would make a text equal to itself with a trailing zero byte.
bool SamePassword(const std::string &a, const std::string &b)
{
    const std::size_t length = std::max(a.size(), b.size());
    std::vector<unsigned char> left(length + 1, 0);
    std::vector<unsigned char> right(length + 1, 0);
    std::copy(a.begin(), a.end(), left.begin());
    std::copy(b.begin(), b.end(), right.begin());
    const bool same = CRYPTO_memcmp(left.data(), right.data(), left.size()) == 0 && a.size() == b.size();
    OPENSSL_cleanse(left.data(), left.size());
    OPENSSL_cleanse(right.data(), right.size());
    return same;
}

void WipeSecret(std::string &text)
{
    // clear() only resets the length and would leave the characters in memory, so they are
    // overwritten first.
    if (!text.empty())
        OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

// --- the library-driven pad ----------------------------------------------------------------

PinPadDialogModel::PinPadDialogModel(platform::IPinPad &pad, core::IPrompt &prompt, core::IScheduler &scheduler,
                                     PadMode mode, std::string expected)
    : m_pad(pad)
    , m_prompt(prompt)
    , m_scheduler(scheduler)
    , m_mode(mode)
    , m_expected(std::move(expected))
{}

PinPadDialogModel::~PinPadDialogModel()
{
    // The pending callback holds this object's address and must not fire once the object is gone.
    m_scheduler.Cancel(m_timer);
    WipeSecret(m_expected);
    WipeSecret(m_password);
}

void PinPadDialogModel::Show()
{
    m_result.clear();
    // Reading from a timer lets RunPad open the dialog before the pad is first accessed.
    m_timer = m_scheduler.After(std::chrono::milliseconds(kStartMs), [this] { Read(); });
}

// Runs one pad session but only records its outcome in m_pendingOk and the time the dialog stays
// up in m_closeMs; Close later turns this into the result. The error delay is the starting value,
// so a failed open or read keeps it, while a judged entry switches to the result delay.
void PinPadDialogModel::Read()
{
    m_pendingOk = false;
    m_closeMs = kErrorCloseMs;
    auto failed = [this](int code) {
        const std::string text = platform::PinPadResultText(code);
        if (!text.empty())
            m_result = text;
    };
    try {
        if (const int code = m_pad.Open(0); code != 0) {
            failed(code);
        } else {
            m_pad.SetTimeOut(30);
            platform::TPinPadEntry first = m_pad.GetPassword(1);
            if (first.Code != 0) {
                failed(first.Code);
            } else if (m_mode == PadMode::Verify) {
                // There is one attempt: a wrong password is reported and the dialog then closes,
                // unlike the keypad model, which lets the user try again.
                if (SamePassword(first.Text, m_expected))
                    m_pendingOk = true;
                else
                    m_prompt.message(padtexts::kWrong);
                m_closeMs = kResultCloseMs;
            } else if (first.Text.size() > kMaxPasswordLength) {
                m_prompt.message(padtexts::kTooLong);
                m_closeMs = kResultCloseMs;
            } else {
                platform::TPinPadEntry second = m_pad.GetPassword(2);
                if (second.Code != 0) {
                    failed(second.Code);
                } else {
                    if (!SamePassword(first.Text, second.Text))
                        m_prompt.message(padtexts::kDiffer);
                    else {
                        m_password = second.Text;
                        m_pendingOk = true;
                    }
                    m_closeMs = kResultCloseMs;
                }
                WipeSecret(second.Text);
            }
            WipeSecret(first.Text);
        }
    } catch (const std::exception &e) {
        params::Session().Log().LogError(std::string(padtexts::kReadError) + e.what());
        m_pendingOk = false;
        m_closeMs = kErrorCloseMs;
    }
    m_timer = m_scheduler.After(std::chrono::milliseconds(m_closeMs), [this] { Close(); });
    // the device's reason is read on the pad's dialog during the close delay, not after it
    if (m_changed)
        m_changed();
}

void PinPadDialogModel::Cancel()
{
    if (m_done)
        return;
    m_scheduler.Cancel(m_timer);
    // Also revokes a match already read: Escape during the close delay makes Close reject and wipe
    // m_password.
    m_pendingOk = false;
    Close();
}

void PinPadDialogModel::Close()
{
    if (m_done)
        return;
    try {
        m_pad.Close();
    } catch (const std::exception &) {
        // a pad that fails to close changes nothing of the result
    }
    // The order matters: the dialog's Refresh runs inside m_changed and reads Accepted as soon as
    // it sees Done.
    m_accepted = m_pendingOk;
    if (!m_accepted)
        WipeSecret(m_password);
    m_done = true;
    if (m_changed)
        m_changed();
}

// --- the keypad ------------------------------------------------------------------------------

KeypadPasswordModel::KeypadPasswordModel(core::IPrompt &prompt, platform::IKeyboardSignal &keyboard,
                                         core::IScheduler *scheduler, bool keypad, PadMode mode,
                                         std::string expected, std::string medium)
    : m_prompt(prompt)
    , m_keyboard(keyboard)
    , m_scheduler(scheduler)
    , m_keypad(keypad)
    , m_mode(mode)
    , m_expected(std::move(expected))
    , m_medium(std::move(medium))
{}

KeypadPasswordModel::~KeypadPasswordModel()
{
    WipeSecret(m_expected);
    WipeSecret(m_field);
    WipeSecret(m_first);
    WipeSecret(m_password);
}

void KeypadPasswordModel::Show()
{
    m_entries = 0;
    m_activeCaption = padtexts::kNumericKeys;
    if (m_keypad) {
        m_keyboard.ScrollLockPulse();
        m_activeCaption = padtexts::kActivate;
    }
}

void KeypadPasswordModel::ActiveKey()
{
    if (m_keypad) {
        m_keyboard.ScrollLockPulse();
        return;
    }
    // A dismissed prompt returns no value and leaves the field as it was.
    if (auto typed = m_prompt.inputNumberString(padtexts::kAsk, "", false))
        SetField(std::move(*typed));
}

void KeypadPasswordModel::Finish(bool ok)
{
    m_accepted = ok;
    if (!ok)
        WipeSecret(m_password);
    m_done = true;
}

// Performs one step per press. Verifying ends on a match and otherwise empties the field for
// another try. A new password takes two presses: 1234 goes into m_first and m_entries becomes 1; a
// second 1234 is accepted, while 1235 ends the dialog as rejected.
void KeypadPasswordModel::Ok()
{
    if (m_done)
        return;
    std::string entry = PadTrimmed(m_field);
    if (entry.empty()) {
        m_prompt.message(padtexts::kEmpty);
        return;
    }
    if (m_mode == PadMode::Verify) {
        if (!SamePassword(entry, m_expected)) {
            WipeSecret(entry);
            m_prompt.message(padtexts::kWrongRetry);
            m_keyboard.ScrollLockPulse();
            SetField("");
            return;
        }
        WipeSecret(entry);
        Finish(true);
        return;
    }
    // The empty test above guarantees that entry[0] exists. The refusal leaves the dialog open and
    // the field unchanged.
    if (m_medium == "IC卡" && entry[0] == '0') {
        WipeSecret(entry);
        m_prompt.message(padtexts::kLeadingZero);
        return;
    }
    if (m_entries == 0) {
        if (entry.size() > kMaxPasswordLength) {
            WipeSecret(entry);
            m_prompt.message(padtexts::kTooLong);
            Finish(false);
            return;
        }
        m_first = std::move(entry);
        SetField("");
        if (m_scheduler)
            m_scheduler->After(std::chrono::milliseconds(1000), [this] { m_keyboard.ScrollLockPulse(); });
        else
            m_keyboard.ScrollLockPulse();
        m_entries = 1;
        m_lengthHint = padtexts::kAgain;
        return;
    }
    if (!SamePassword(entry, m_first)) {
        WipeSecret(entry);
        m_prompt.message(padtexts::kDiffer);
        Finish(false);
        return;
    }
    m_password = std::move(entry);
    Finish(true);
}

void KeypadPasswordModel::ClearPassword()
{
    // Clearing ends as accepted with an empty password. Verify mode must stay out, because there
    // Finish(true) would count as a correct password.
    if (m_done || m_mode != PadMode::NewPassword)
        return;
    WipeSecret(m_password);
    Finish(true);
}

void KeypadPasswordModel::Cancel()
{
    if (!m_done)
        Finish(false);
}

// --- the entry points ------------------------------------------------------------------------

bool UsesPinPadLibrary(const std::string &passwdKeyType)
{
    // An empty type and the named keypad both use the keypad model; RunPad tells them apart by
    // whether the type is empty. Other types go through the library.
    return !passwdKeyType.empty() && passwdKeyType != kKeypadModel;
}

namespace {

bool RunPad(PadMode mode, const std::string &expected, const std::string &medium, std::string *password,
            const PasswordPadParts &parts)
{
    bool ok = false;
    if (UsesPinPadLibrary(parts.PasswdKeyType)) {
        // Declared before the dialog, which keeps a reference to it and so must be destroyed
        // first. A missing factory or a null pad is replaced by TAbsentPinPad.
        std::unique_ptr<platform::IPinPad> pad = parts.Pad ? parts.Pad() : nullptr;
        if (!pad)
            pad = std::make_unique<platform::TAbsentPinPad>();
        // The scheduler is dereferenced here and must be set; the keypad model also works with a
        // null one and then pulses at once.
        PinPadDialogModel dialog(*pad, *parts.Prompt, *parts.Scheduler, mode, expected);
        dialog.Show();
        parts.RunPinPad(dialog);
        ok = dialog.Accepted();
        if (ok && password)
            *password = dialog.TakePassword();
    } else {
        platform::TNoKeyboardSignal none;
        platform::IKeyboardSignal &keyboard = parts.Keyboard ? *parts.Keyboard : none;
        KeypadPasswordModel dialog(*parts.Prompt, keyboard, parts.Scheduler, !parts.PasswdKeyType.empty(), mode,
                                   expected, medium);
        dialog.Show();
        parts.RunKeypad(dialog);
        ok = dialog.Accepted();
        if (ok && password)
            *password = dialog.TakePassword();
    }
    return ok;
}

} // namespace

bool VerifyCardPassword(const std::string &password, const PasswordPadParts &parts)
{
    return RunPad(PadMode::Verify, password, "", nullptr, parts);
}

bool InputNewCardPassword(std::string &password, const std::string &medium, const PasswordPadParts &parts)
{
    std::string fresh;
    // The caller's password changes only after acceptance, so a cancelled or failed dialog leaves
    // it as it was.
    if (!RunPad(PadMode::NewPassword, "", medium, &fresh, parts))
        return false;
    WipeSecret(password);
    password = std::move(fresh);
    return true;
}

} // namespace cards
