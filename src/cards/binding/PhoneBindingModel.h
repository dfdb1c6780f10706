// Binding a phone to a member's stored-value card, or moving the binding to another phone
// ("储值卡换绑"): the member is found from the IC card on the reader or through the member
// input dialog, a card entered by number confirms its password on the PIN pad, the new phone
// is typed twice and, when the card programme asks for it, confirmed by a fresh SMS code sent
// to the new phone (binding) or to the member's old one (re-binding).
#pragma once

#include "cards/input/SmsCodeCheck.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "platform/KeyboardSignal.h"
#include "platform/cards/ISmartCardService.h"

#include <functional>
#include <memory>
#include <string>

namespace cards {

namespace phonebindtexts {
inline constexpr const char *kCaption = "储值卡换绑";
inline constexpr const char *kNewPhone = "新手机号码：";
inline constexpr const char *kRepeat = "确认手机号码：";
inline constexpr const char *kNoCard = "当前会员没有储值卡，不能进行操作！";
inline constexpr const char *kRebindAsk = "储值卡已绑定，是否立即进行换绑？";
inline constexpr const char *kNoPhone = "请输入手机号码!";
inline constexpr const char *kBadPhone = "当前输入非有效手机号码!";
inline constexpr const char *kDiffer = "两次手机号码不一致!";
inline constexpr const char *kSamePhone = "手机号码不能跟原号码[%s]一致!";
inline constexpr const char *kBindSms = "会员卡绑定将发送验证码到录入手机号，是否继续？";
inline constexpr const char *kRebindSms = "会员卡换绑将发送验证码到顾客原登记手机，是否继续？";
inline constexpr const char *kBound = "会员卡[%s]绑定成功！";
inline constexpr const char *kNoCardUser = "当前消费卡用户不存在，请确认是否为合法消费卡用户！";
} // namespace phonebindtexts

struct PhoneBindingParts
{
    core::IPrompt *Prompt = nullptr;
    platform::IKeyboardSignal *Keyboard = nullptr;
    //! The card service over the reader when the screen's medium is the IC card: the member is
    //! first looked for on the card there. Null: the member input dialog alone.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    //! The member input dialog with the operation "换邦"; false on cancel.
    std::function<bool(std::unique_ptr<model::TCardUser> &card, std::unique_ptr<model::TCustomerDTO> &member)>
        InputMember;
    //! The card password on the PIN pad. Null: refused.
    std::function<bool(const std::string &password)> VerifyPassword;
    //! How the SMS codes are drawn and sent (its prompt is this prompt).
    SmsCodeCheckParts Sms;
};

class PhoneBindingModel
{
public:
    enum class Outcome { Open, Ok, Cancelled };
    enum class Field { Phone, Repeat };
    static constexpr int kEnter = 13;
    static constexpr int kBackspace = 8;
    static constexpr int kEnterAlias = 0xBB;

    PhoneBindingModel(std::unique_ptr<model::TCustomerDTO> member, std::unique_ptr<model::TCardUser> card,
                      PhoneBindingParts parts);

    //! The member has no phone yet.
    bool Binding() const { return m_binding; }
    void Focus(Field field) { m_focus = field; }
    Field Focused() const { return m_focus; }
    void SetText(Field field, std::string text) { (field == Field::Phone ? m_phone : m_repeat) = std::move(text); }
    const std::string &Text(Field field) const { return field == Field::Phone ? m_phone : m_repeat; }
    void KeyPress(int charCode);
    //! A touch key: "0".."9", "00", "Backspace", "确定", "取消".
    void TouchKey(const std::string &key);
    void Ok();
    void Cancel();
    Outcome State() const { return m_outcome; }

private:
    std::unique_ptr<model::TCustomerDTO> m_member;
    std::unique_ptr<model::TCardUser> m_card;
    PhoneBindingParts m_parts;
    bool m_binding;
    Field m_focus = Field::Phone;
    std::string m_phone;
    std::string m_repeat;
    Outcome m_outcome = Outcome::Open;
};

//! What reading the IC card on the reader gave the screen.
enum class IcMemberRead {
    Taken,   //!< the member and its card user of the card
    Ended,   //!< the card was read and refused (the cashier was told): the screen ends
    NotRead, //!< no card could be read: the member input dialog follows
};
//! The member of the IC card on the reader with its card user for "换邦".
IcMemberRead ReadIcCardMember(const PhoneBindingParts &parts, std::unique_ptr<model::TCardUser> &card,
                              std::unique_ptr<model::TCustomerDTO> &member);

//! Finds the member and its card, asks before a re-binding and runs the screen over `run`;
//! true when a phone was bound.
bool ShowCustomerChangePhoneForm(const PhoneBindingParts &parts, const std::function<void(PhoneBindingModel &)> &run);

} // namespace cards
