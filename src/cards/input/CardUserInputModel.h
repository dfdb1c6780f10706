// The card-user input dialog ("卡号输入") without widgets: which of the four media (card
// number, phone, payment code, the IC card on the reader) the operation offers and where their
// buttons stand, the prompt and prefill of the selected medium, the key filter of each medium
// with the swipe buffer of a reader-only card number, and OK, which resolves the member and its
// card user or shows why not and stays open. InputCardUser runs the dialog and applies the
// checks the operation needs; CheckCardUserUsable is the common usability check of the card
// screens. The view forwards keys and clicks and shows Edit() and Buttons(); nothing of the
// swipe buffer, a track, a payment code or a password reaches a log line whole.
#pragma once

#include "cards/input/InputDialogCore.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "platform/KeyboardSignal.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cards {

namespace inputtexts {
inline constexpr const char *kCaption = "卡号输入";
inline constexpr const char *kCardNo = "会员卡号";
inline constexpr const char *kPhone = "手机号码";
inline constexpr const char *kPayCode = "付款码";
inline constexpr const char *kIcCard = "读取IC卡";
inline constexpr const char *kPromptCardNo = "【请输入会员卡号：】";
inline constexpr const char *kPromptPhone = "【请输入手机号码：】";
inline constexpr const char *kPromptPayCode = "【请扫描会员卡付款码：】";
inline constexpr const char *kPromptIcCard = "【读卡IC卡：】";
inline constexpr const char *kOffline = kInputOfflineText;
} // namespace inputtexts

//! The operation names the callers pass.
namespace cardops {
inline constexpr const char *kConsume = "会员卡消费";
inline constexpr const char *kPointExchange = "会员卡积分兑换";
inline constexpr const char *kDeposit = "会员卡存款";
inline constexpr const char *kQuery = "会员卡查询";
inline constexpr const char *kModifyInfo = "修改卡信息";
inline constexpr const char *kRecycle = "会员卡回收";
inline constexpr const char *kRenew = "续卡";
inline constexpr const char *kReadCoupons = "会员卡读券";
} // namespace cardops

//! The media of a member input, numbered as LastMemberInputMedium numbers them.
enum class InputMedium : int { CardNo = 0, Phone = 1, PayCode = 2, IcCard = 3 };

//! One medium button as the dialog shows it.
struct MediumButton
{
    InputMedium Medium = InputMedium::CardNo;
    bool Visible = false;
    //! Left edge in pixels.
    int Left = 0;
};

//! What the dialog runs on: the prompt, the till's card hardware and layout, and the device and
//! remote seams that are not plain member-centre reads.
struct CardUserInputEnv
{
    core::IPrompt *Prompt = nullptr;
    //! Caps Lock is switched off when the dialog is created; null: nothing to switch.
    platform::IKeyboardSignal *Keyboard = nullptr;
    //! IcCardEnabled (else MagneticCardEnabled).
    bool IcMode = false;
    //! The large layout of the wide-screen POS models.
    bool LargeLayout = false;
    //! The buttons show their function keys.
    bool Shortcuts = false;
    //! Null: the session's clock.
    std::function<core::TDateTime()> Clock;
    //! The captions of the touch layout's card input sequence, in order; empty: as designed.
    std::vector<std::string> LayoutSequence;
    //! The payer's open id of a WeChat or Alipay payment code; empty when none. Null: none.
    std::function<std::string(const std::string &payCode)> ReadOpenIdByPayCode;
    //! The SMS check of a phone input (true when passed). Null: the check cannot be made and
    //! refuses.
    std::function<bool(const std::string &phone, const model::TCardUser &card)> SmsCheck;
    //! Sets a card's password (asked after a card without one was typed for a payment).
    std::function<void(const model::TCardUser &card)> SetCardUserPassword;
    //! Reads the card on the IC reader for the dialog (the IC button); the dialog is told
    //! through PickIcCardUser. Null: no reader.
    std::function<void()> ReadIcCard;
    //! The payment box: show the member page, input ended, close the member page.
    std::function<void()> BoxShowMemberPage;
    std::function<void()> BoxInputEnded;
    std::function<void()> BoxCloseMemberPage;
    //! Attaches the devices to a dialog before it shows (they may set the hooks above); what
    //! it answers lives as long as the dialog. Null: no devices.
    std::function<std::shared_ptr<void>(class CardUserInputModel &dialog)> AttachDevices;
};

class CardUserInputModel : public InputDialogCore
{
public:
    static constexpr int kEnter = 13;
    static constexpr int kBackspace = 8;
    //! The reader's "=" that stands for Enter in a card number.
    static constexpr int kEnterAlias = 187;

    CardUserInputModel(std::string operation, CardUserInputEnv env);
    ~CardUserInputModel();

    //! The dialog shows: the offered media, the selection, the device inputs.
    void Show();
    //! A medium button, its action or its function key.
    void SelectMedium(InputMedium medium);
    //! A key typed into the edit (a character code).
    void KeyPress(int charCode);
    //! A touch key: "0".."9", "00", "Backspace", "确定", "取消".
    void TouchKey(const std::string &key);
    //! The edit's text as the view's line edit holds it (pasted or typed by the view).
    void SetEdit(std::string text) { m_edit = std::move(text); }
    void Ok();
    void Cancel();

    // --- device inputs (on the user-interface thread) ------------------------------------
    //! A swipe of the reader control: the card number into the edit, the track kept as the raw
    //! swipe track, then OK.
    void Swiped(const std::string &number, const std::string &track);
    //! The card user the IC read picked: the dialog closes with OK.
    void PickIcCardUser(std::unique_ptr<model::TCardUser> card);
    //! An Alipay user id (source 1) or an NFC card code (source 2) of the payment box.
    void OutsideInput(int source, const std::string &text);

    // --- what the view shows -------------------------------------------------------------
    const std::string &Operation() const { return m_operation; }
    InputMedium Selected() const { return m_selected; }
    const std::array<MediumButton, 4> &Buttons() const { return m_buttons; }
    const MediumButton &Button(InputMedium medium) const { return m_buttons[static_cast<int>(medium)]; }
    //! The button's caption with its function key when shortcuts are on.
    std::string Caption(InputMedium medium) const;
    const std::string &Prompt() const { return m_prompt; }
    const std::string &Edit() const { return m_edit; }
    //! The edit keeps its context menu (nothing is pasted into a reader-only card number).
    bool EditMenuAllowed() const;
    bool IcMode() const { return m_env.IcMode; }
    //! The environment, for the devices attached to the dialog to set their hooks.
    CardUserInputEnv &Env() { return m_env; }
    bool LargeLayout() const { return m_env.LargeLayout; }

    // --- the rules of the dialog ---------------------------------------------------------
    bool IsInputOperation() const;
    bool IsCardNoReaderOnly() const;
    std::string PrefillCardNumber() const;
    bool UsePhoneSuffix() const;

    // --- after OK ------------------------------------------------------------------------
    InputMedium ResultMedium() const { return m_selected; }
    //! The card user found (null for a phone whose member has no card).
    std::unique_ptr<model::TCardUser> TakeResult() { return std::move(m_result); }
    const model::TCardUser *Result() const { return m_result.get(); }
    //! The input text OK worked on (the phone of a phone input).
    const std::string &InputText() const { return m_input; }
    const std::string &RawTrack() const { return m_track; }

private:
    void Highlight(InputMedium medium);
    void LayOut();
    void ApplySequence();
    void CardNumberKey(int charCode);
    void SwipeKey(int charCode);
    bool ResolveCardNumber();
    bool ResolvePhone();
    bool ResolvePayCode();
    bool ResolveOutside();
    core::TDateTime Now() const;

    std::string m_operation;
    CardUserInputEnv m_env;
    std::array<MediumButton, 4> m_buttons{};
    InputMedium m_selected = InputMedium::CardNo;
    std::string m_prompt = inputtexts::kPromptCardNo;
    std::string m_edit;
    std::string m_input;
    std::string m_track;
    std::string m_buffer;
    core::TDateTime m_bufferTime;
    int m_outsideSource = 0;
    std::string m_outsideText;
    std::unique_ptr<model::TCardUser> m_picked;
    std::unique_ptr<model::TCardUser> m_result;
};

//! A usable card of a member of the member centre; null with `reason` the text to show (empty
//! when the cashier cancelled a choice). A member without any card passes with null and an
//! empty reason only when `phoneMedium`.
std::unique_ptr<model::TCardUser>
PickUsableCardOfMember(const model::TCustomerDTO &member, bool phoneMedium, std::string &reason);

//! The usability check of a card user for an operation (empty: none named): the first failing
//! reason is shown and false answered.
bool CheckCardUserUsable(const model::TCardUser *card, const std::string &operation, core::IPrompt &prompt);

//! The card user exists, has no number and the last member input was a payment code: a partner
//! card code taken as a payment code.
bool IsPayCodeWithoutCardUser(const model::TCardUser *card);

//! Shows the dialog for the operation over `run` (the modal view, or a test's script), resolves
//! the member and applies the checks of the operation; true with the card user (null for a
//! phone whose member has no card), false on cancel or a failed check (shown).
bool InputCardUser(std::unique_ptr<model::TCardUser> &card,
                   bool checkFlag,
                   const std::string &operation,
                   const CardUserInputEnv &env,
                   const std::function<void(CardUserInputModel &)> &run);

} // namespace cards
