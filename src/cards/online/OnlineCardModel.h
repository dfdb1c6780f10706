// The two electronic-card dialogs ("电子卡") without widgets. An electronic card has no physical
// card: the customer opens it with a phone number or by showing an activation QR code. The plain
// dialog takes the QR code or a phone nobody has a card for; the member-centre dialog also takes
// a typed or swiped card number and, for the tenants whose IC cards are read by their printed
// number, the card on the reader. Both hand back a member text and its kind, which the card issue
// reads: the decrypted QR text, the five-field phone text, or the printed number.
#pragma once

#include "cards/input/InputDialogCore.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "platform/cards/IMagneticCardReader.h"
#include "platform/cards/ISmartCardService.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cards {

namespace onlinetexts {
inline constexpr const char *kCaption = "电子卡";
inline constexpr const char *kQrCode = "激活二维码";
inline constexpr const char *kPhone = "手机号码";
inline constexpr const char *kCardNo = "卡号";
inline constexpr const char *kReadIc = "读取IC卡";
inline constexpr const char *kTipQr = "请扫描顾客手机屏幕上的二维码";
inline constexpr const char *kTipPhone = "请输入手机号码";
inline constexpr const char *kTipCardNo = "请输入卡号";
inline constexpr const char *kTipIc = "请读取IC卡信息";
inline constexpr const char *kBadPhone = "手机号码不符合，请检查输入是否正确！";
inline constexpr const char *kPhoneHasCard = "手机号码[%s]已存在发卡记录！";
inline constexpr const char *kPrintedHasCard = "表面卡号[%s]已存在发卡记录！";
inline constexpr const char *kPhoneHasMember = "手机号码[%s]已存在会员！";
} // namespace onlinetexts

//! What the member text holds; the numbers are those the card issue is told.
enum class OnlineCardKind : int { QrCode = 0, Phone = 1, CardNo = 2 };

//! The key of the activation QR codes: the tenant's scope identifier without its "-", padded on
//! the left with "0" to 32 characters.
std::string BuildECardQrKey(const std::string &scopeId);
//! The member text of an activation QR code (hexadecimal text). `rawText`: the tenant's codes
//! carry the till's own code page; otherwise they carry UTF-8. A code that does not decrypt
//! under the key (not hexadecimal, a wrong length or padding) gives an empty text, which the card
//! issue refuses.
std::string DecryptECardQrText(const std::string &qrCode, const std::string &scopeId, bool rawText);
//! The member text of a phone: "phone,,18991230,,PHONE".
std::string ECardPhoneText(const std::string &phone);

struct OnlineCardEnv
{
    core::IPrompt *Prompt = nullptr;
    //! The panels show their function keys.
    bool Shortcuts = false;
    //! The tenant's scope identifier, the QR codes' key.
    std::string ScopeId;

    // --- the member-centre dialog only ---------------------------------------------------
    //! IcCardEnabled: the tenant's cards are IC cards (no card number panel).
    bool IcMode = false;
    //! IdCardEnabled: a reader types card numbers as fast keystrokes.
    bool IdCardEnabled = false;
    //! Null: the session's clock.
    std::function<core::TDateTime()> Clock;
    //! The captions of the touch layout's card input sequence, in order; empty: as designed.
    std::vector<std::string> LayoutSequence;
    //! The shared magnetic reader, hooked while the dialog exists; null: none.
    platform::IMagneticCardReader *Reader = nullptr;
    //! The card service over the configured reader; null: no IC read.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    //! Lets pending window messages run before a message box; null: nothing to run.
    std::function<void()> ProcessMessages;
};

//! One panel of a dialog as the view shows it.
struct OnlineCardPanel
{
    OnlineCardKind Kind = OnlineCardKind::QrCode;
    bool Visible = true;
    int Left = 0;
};

//! What both dialogs share: the kind chosen, the field, the prompt and the outcome.
class OnlineCardInputBase
{
public:
    enum class Outcome { Open, Ok, Cancelled };
    static constexpr int kEnter = 13;
    static constexpr int kBackspace = 8;

    virtual ~OnlineCardInputBase() = default;
    OnlineCardInputBase(const OnlineCardInputBase &) = delete;
    OnlineCardInputBase &operator=(const OnlineCardInputBase &) = delete;

    //! A panel click or its function key.
    virtual void SelectKind(OnlineCardKind kind) = 0;
    //! A key typed into the field (a character code).
    virtual void KeyPress(int charCode) = 0;
    //! A touch key: "0".."9", "退格", "清除", "确定", "取消".
    void TouchKey(const std::string &key);
    void SetEdit(std::string text) { m_edit = std::move(text); }
    void Ok();
    void Cancel() { m_outcome = Outcome::Cancelled; }

    OnlineCardKind Kind() const { return m_kind; }
    const std::string &Prompt() const { return m_prompt; }
    const std::string &Edit() const { return m_edit; }
    //! The field is to be selected and focused (after a refusal).
    bool EditSelected() const { return m_editSelected; }
    Outcome State() const { return m_outcome; }
    bool Shortcuts() const { return m_env.Shortcuts; }
    //! After OK: the member text of the kind.
    std::string MemberText() const;

protected:
    OnlineCardInputBase(OnlineCardEnv env, bool rawQrText);
    //! The checks of the kind; true closes the dialog with OK.
    virtual bool Confirm(const std::string &text) = 0;
    //! Refuses with the text and selects the field.
    void Refuse(const std::string &text);
    //! The phone's form, unless the card parameters waive it; false has refused.
    bool CheckPhoneForm(const std::string &text);
    //! A typed character: it replaces a selected (refused) text, else adds to it.
    void Append(char c)
    {
        ReplaceSelectedText(m_edit, m_editSelected, true);
        m_edit.push_back(c);
    }
    //! Backspace: it clears a selected text, else takes the last character.
    void Erase()
    {
        ReplaceSelectedText(m_edit, m_editSelected, true);
        if (!m_edit.empty())
            m_edit.pop_back();
    }
    //! The plain key filter: Enter confirms, Backspace and digits (and letters when taken) pass,
    //! the rest is dropped.
    void PlainKey(int charCode, bool letters);

    OnlineCardEnv m_env;
    core::IPrompt &m_ui;
    OnlineCardKind m_kind = OnlineCardKind::QrCode;
    std::string m_prompt = onlinetexts::kTipQr;
    std::string m_edit;
    bool m_editSelected = false;
    Outcome m_outcome = Outcome::Open;

private:
    bool m_rawQrText;
    bool m_busy = false;
};

//! The plain dialog: the QR code, or a phone that no card other than an IC card has, and that
//! is no card's printed number.
class OnlineCardModel final : public OnlineCardInputBase
{
public:
    explicit OnlineCardModel(OnlineCardEnv env);

    void SelectKind(OnlineCardKind kind) override;
    void KeyPress(int charCode) override;
    std::string Caption(OnlineCardKind kind) const;

private:
    bool Confirm(const std::string &text) override;
};

//! The member-centre dialog: the phone of no member (or, when the tenant lets members open cards
//! at the till, of no member with a card), the QR code, or a card number typed, swiped or read
//! from the IC card. It holds the shared magnetic reader while it exists.
class CrmOnlineCardModel final : public OnlineCardInputBase
{
public:
    //! The reader's "=" that stands for Enter in a card number.
    static constexpr int kEnterAlias = 187;

    explicit CrmOnlineCardModel(OnlineCardEnv env);
    ~CrmOnlineCardModel() override;

    void Show();
    void SelectKind(OnlineCardKind kind) override;
    void KeyPress(int charCode) override;
    //! Reader data: the swipe buffer becomes the track and Enter is typed.
    void Swiped(const std::string &track);
    void ReadError();

    //! Panels in the order card number, phone, QR code.
    const std::array<OnlineCardPanel, 3> &Panels() const { return m_panels; }
    const OnlineCardPanel &Panel(OnlineCardKind kind) const { return m_panels[PanelIndex(kind)]; }
    std::string Caption(OnlineCardKind kind) const;
    static int PanelIndex(OnlineCardKind kind);

private:
    bool Confirm(const std::string &text) override;
    void ApplySequence();
    void ReadIcCard();
    bool SwipeDetection() const;
    core::TDateTime Now() const;

    std::array<OnlineCardPanel, 3> m_panels{};
    bool m_icByNumber = false;
    bool m_phoneHidden = false;
    std::string m_buffer;
    core::TDateTime m_swipeTime;
};

//! Shows the plain dialog over `run` (the modal view, or a test's script); true on OK with the
//! member text and its kind.
bool InputOnlineCard(std::string &memberText, int &kind, const OnlineCardEnv &env,
                     const std::function<void(OnlineCardModel &)> &run);
//! The member-centre dialog, likewise.
bool InputCrmOnlineCard(std::string &memberText, int &kind, const OnlineCardEnv &env,
                        const std::function<void(CrmOnlineCardModel &)> &run);

} // namespace cards
