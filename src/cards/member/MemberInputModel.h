// The member input dialog ("会员输入") without widgets: the operations that first need a member
// and its card (the member discount, point exchange, paid membership and re-binding), which of
// the combined, card-number, phone, payment-code and IC panels each offers and where they
// stand, the prompt and prefill, the key filter with the reader-swipe detection, and OK, which
// finds the member at the member centre or shows why not and stays open. InputVipCustomer runs
// the dialog, binds a card without a member, applies the operation's checks and picks the card
// user. Nothing of a payment code, an open id or a card number reaches a log line whole.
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

//! The operations that identify a member first.
namespace memberops {
inline constexpr const char *kDiscount = "会员卡折扣";
inline constexpr const char *kRebind = "换邦";
inline constexpr const char *kPointExchange = "会员卡积分兑换";
inline constexpr const char *kPaidMember = "付费会员";
} // namespace memberops

namespace membertexts {
inline constexpr const char *kCaption = "会员输入";
inline constexpr const char *kAll = "综合";
inline constexpr const char *kCardNo = "会员卡号";
inline constexpr const char *kPhone = "手机号码";
inline constexpr const char *kPayCode = "付款码";
inline constexpr const char *kIcCard = "读取IC卡";
inline constexpr const char *kPromptInitial = "【请输入会员卡号：】";
inline constexpr const char *kPromptAll = "【请输入：】";
inline constexpr const char *kPromptCardNo = "【请输入会员卡号：】";
inline constexpr const char *kPromptPhone = "【请输入手机号码：】";
inline constexpr const char *kPromptPayCode = "【请扫描会员卡付款码：】";
inline constexpr const char *kPromptIcCard = "【请读取IC卡：】";
inline constexpr const char *kAskCodeCardPhone = "【请扫描付款码/卡号/手机号码：】";
inline constexpr const char *kAskCodeCard = "【请扫描付款码/卡号：】";
inline constexpr const char *kAskCode = "【请扫描付款码：】";
inline constexpr const char *kAskCodePhone = "【请扫描付款码/手机号码：】";
inline constexpr const char *kOffline = kInputOfflineText;
inline constexpr const char *kNoCardRoute = "无法根据表面卡号查询会员！";
inline constexpr const char *kNoManualEntry = "不允许手工输入卡号！";
inline constexpr const char *kNoMember = "会员不存在!";
inline constexpr const char *kNoMemberOfCode = "不存在为%s的会员，请核对您的输入是否正确！";
inline constexpr const char *kNoMemberOfCardNo = "不存在卡号为%s的会员，请核对您的输入是否正确！";
inline constexpr const char *kNoMemberCardOf = "无法查询到%s的会员卡，请核对您的输入是否正确！";
inline constexpr const char *kOfferIssue =
    "该手机号查询不到会员，是否跳转发卡？【确认】跳转前台发卡；【取消】停留会员录入弹窗";
inline constexpr const char *kIssueFailed = "前台手机号码[%s]发卡失败，请重新发卡处理！";
} // namespace membertexts

//! The media of the dialog; the numbers are those of LastMemberInputMedium (-1: combined).
enum class MemberMedium : int { All = -1, CardNo = 0, Phone = 1, PayCode = 2, IcCard = 3 };

//! One medium panel as the dialog shows it.
struct MemberPanel
{
    MemberMedium Medium = MemberMedium::All;
    bool Visible = true;
    //! Left edge in pixels.
    int Left = 0;
};

struct MemberInputEnv
{
    core::IPrompt *Prompt = nullptr;
    //! Caps Lock is switched off when the dialog is created; null: nothing to switch.
    platform::IKeyboardSignal *Keyboard = nullptr;
    //! IcCardEnabled.
    bool IcMode = false;
    //! IdCardEnabled: a reader types card numbers as fast keystrokes.
    bool IdCardEnabled = false;
    //! The large layout of the wide-screen POS models.
    bool LargeLayout = false;
    //! The panels show their function keys.
    bool Shortcuts = false;
    //! Null: the session's clock.
    std::function<core::TDateTime()> Clock;
    //! The panel captions of the touch layout's member input sequence, in order; empty: as designed.
    std::vector<std::string> LayoutSequence;
    //! The payer's open id of a WeChat or Alipay payment code; empty when none. Null: none.
    std::function<std::string(const std::string &payCode)> ReadOpenIdByPayCode;
    //! The SMS check of a phone (true when passed). Null: the check refuses.
    std::function<bool(const std::string &phone)> SmsCheck;
    //! Reads the card on the IC reader for the dialog; the dialog is told through PickIcCardUser.
    //! Null: no reader.
    std::function<void()> ReadIcCard;
    //! The card password on the PIN pad (a card bound after its number was typed). Null: refused.
    std::function<bool(const std::string &password)> VerifyPassword;
    //! The phone binding dialog of a card without member: true with the bound member. Null: refused.
    std::function<bool(std::unique_ptr<model::TCustomerDTO> &bound, const model::TCardUser &card)> BindCustomerCard;
    //! Issues an electronic card for a phone nobody has (the member text): 1 when issued. Null:
    //! the till has no card issue, and the offer is not made.
    std::function<int(const std::string &memberText)> IssueElectronicCard;
    //! The payment box: the member page opens when the dialog shows; input ended, close the
    //! member page.
    std::function<void()> BoxShowMemberPage;
    std::function<void()> BoxInputEnded;
    std::function<void()> BoxCloseMemberPage;
    //! Joins the dialog's devices (the reader, the IC button, the payment box, the IoT device) for
    //! as long as the dialog lives; null: none.
    std::function<std::shared_ptr<void>(class MemberInputModel &dialog)> AttachDevices;
};

class MemberInputModel : public InputDialogCore
{
public:
    static constexpr int kEnter = 13;
    static constexpr int kBackspace = 8;
    //! The reader's "=" that stands for Enter in a card number.
    static constexpr int kEnterAlias = 187;

    MemberInputModel(std::string operation, MemberInputEnv env);
    ~MemberInputModel();

    void Show();
    //! A panel click or its function key.
    void SelectMedium(MemberMedium medium);
    //! A key typed into the field (a character code).
    void KeyPress(int charCode);
    //! A touch key: "0".."9", "00", "Backspace", "确定", "取消".
    void TouchKey(const std::string &key);
    void SetEdit(std::string text) { m_edit = std::move(text); }
    void Ok();
    void Cancel();

    // --- device inputs (on the user-interface thread) ------------------------------------
    //! Reader data: the field and the swipe buffer become the track, then OK.
    void Swiped(const std::string &track);
    //! The card user the IC read picked: the dialog closes with OK.
    void PickIcCardUser(std::unique_ptr<model::TCardUser> card);
    //! An Alipay user id (source 1) or an NFC code (source 2) of the payment box: into the
    //! field, then OK.
    void OutsideInput(int source, const std::string &text);

    // --- what the view shows -------------------------------------------------------------
    const std::string &Operation() const { return m_operation; }
    MemberMedium Selected() const { return m_selected; }
    const std::array<MemberPanel, 5> &Panels() const { return m_panels; }
    const MemberPanel &Panel(MemberMedium medium) const { return m_panels[Index(medium)]; }
    std::string Caption(MemberMedium medium) const;
    const std::string &Prompt() const { return m_prompt; }
    const std::string &Edit() const { return m_edit; }
    bool EditMenuAllowed() const { return !(m_selected == MemberMedium::CardNo && IsManualCardEntryRefused()); }
    bool LargeLayout() const { return m_env.LargeLayout; }
    bool AcceptsCard() const { return m_acceptCard; }
    bool AcceptsPhone() const { return m_acceptPhone; }
    bool AcceptsCode() const { return m_acceptCode; }

    // --- the rules of the dialog ---------------------------------------------------------
    bool IsManualCardEntryRefused() const;
    bool IsPhoneEntryRefused() const;
    bool UsePhoneSuffix() const;
    std::string PrefillCardNumber() const;
    //! The phone offered in the field: the last member's only for the order's member entry,
    //! whose memo the sale screen keeps as its order's member; any other operation opens for a
    //! customer of its own, whom Enter alone must not look the last one up for.
    std::string PrefillPhone() const;

    // --- after OK ------------------------------------------------------------------------
    MemberMedium ResultMedium() const { return m_selected; }
    const std::string &InputText() const { return m_input; }
    std::unique_ptr<model::TCustomerDTO> TakeMember() { return std::move(m_member); }
    const model::TCustomerDTO *Member() const { return m_member.get(); }
    std::unique_ptr<model::TCardUser> TakeIcCardUser() { return std::move(m_picked); }

    static int Index(MemberMedium medium) { return static_cast<int>(medium) + 1; }
    //! The environment, where the devices hook themselves in.
    MemberInputEnv &Env() { return m_env; }

private:
    bool IsInputOperation() const;
    void ApplyPromptTable();
    void ApplySequence();
    void CombinedKey(int charCode);
    bool ResolveOutside();
    bool ResolveCardNumber();
    bool ResolvePhone();
    bool ResolvePayCode();
    bool OfferIssue();
    core::TDateTime Now() const;

    std::string m_operation;
    MemberInputEnv m_env;
    std::array<MemberPanel, 5> m_panels{};
    MemberMedium m_selected = MemberMedium::All;
    std::string m_prompt = membertexts::kPromptInitial;
    std::string m_edit;
    bool m_acceptCard = false;
    bool m_acceptPhone = false;
    bool m_acceptCode = false;
    std::string m_input;
    int m_source = 0;
    std::string m_buffer;
    core::TDateTime m_swipeTime;
    std::unique_ptr<model::TCardUser> m_picked;
    std::unique_ptr<model::TCustomerDTO> m_member;
};

//! Shows the member dialog for the operation over `run` (the modal view, or a test's script),
//! binds a card without member, applies the operation's checks when `checks` is on and chooses
//! the card user; true with the member (and its card user, which may be null).
bool InputVipCustomer(std::unique_ptr<model::TCardUser> &card,
                      std::unique_ptr<model::TCustomerDTO> &member,
                      bool checks,
                      const std::string &operation,
                      const MemberInputEnv &env,
                      const std::function<void(MemberInputModel &)> &run);

} // namespace cards
