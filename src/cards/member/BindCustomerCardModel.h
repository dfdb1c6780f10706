// The phone binding dialog ("会员绑定") without widgets: a card without member gets a phone,
// typed twice, checked for form unless the member centre waives it, confirmed by an SMS code
// when the card programme asks for one, and bound at the member centre, whose member replaces
// the caller's. A failing binding is shown and the dialog stays open.
#pragma once

#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "platform/KeyboardSignal.h"

#include <functional>
#include <memory>
#include <string>

namespace cards {

namespace bindtexts {
inline constexpr const char *kCaption = "会员绑定";
inline constexpr const char *kPhone = "手机号码：";
inline constexpr const char *kRepeat = "确认手机号码：";
inline constexpr const char *kNoPhone = "请输入手机号码!";
inline constexpr const char *kBadPhone = "联系电话不符合，请检查输入是否正确！";
inline constexpr const char *kDiffer = "两次手机号码不一致!";
} // namespace bindtexts

struct BindCustomerParts
{
    core::IPrompt *Prompt = nullptr;
    //! Caps Lock is switched off when the dialog is created; null: nothing to switch.
    platform::IKeyboardSignal *Keyboard = nullptr;
    //! The SMS check of the phone (true when passed). Null: refused.
    std::function<bool(const std::string &phone)> SmsCheck;
};

class BindCustomerCardModel
{
public:
    enum class Outcome { Open, Ok, Cancelled };
    enum class Field { Phone, Repeat };
    static constexpr int kEnter = 13;
    static constexpr int kBackspace = 8;
    static constexpr int kEnterAlias = 187;

    BindCustomerCardModel(const model::TCardUser &card, BindCustomerParts parts);

    const std::string &PrintedNum() const { return m_printed; }
    void Focus(Field field) { m_focus = field; }
    Field Focused() const { return m_focus; }
    void SetText(Field field, std::string text) { (field == Field::Phone ? m_phone : m_repeat) = std::move(text); }
    const std::string &Text(Field field) const { return field == Field::Phone ? m_phone : m_repeat; }
    //! A key typed into the focused field.
    void KeyPress(int charCode);
    //! A touch key: "0".."9", "00", "Backspace", "确定", "取消".
    void TouchKey(const std::string &key);
    void Ok();
    void Cancel();

    Outcome State() const { return m_outcome; }
    std::unique_ptr<model::TCustomerDTO> TakeMember() { return std::move(m_member); }

private:
    void Refuse(const std::string &text, Field field, bool autoClose);

    int m_cardUserNum;
    std::string m_printed;
    BindCustomerParts m_parts;
    Field m_focus = Field::Phone;
    std::string m_phone;
    std::string m_repeat;
    std::unique_ptr<model::TCustomerDTO> m_member;
    Outcome m_outcome = Outcome::Open;
};

//! A key in a phone field: Backspace removes the last character, digits and ASCII letters are
//! appended, everything else is dropped.
void PhoneFieldKey(std::string &text, int charCode);

//! Runs the dialog for the card over `run`; true with the bound member in `member`.
bool BindCustomerCard(std::unique_ptr<model::TCustomerDTO> &member, const model::TCardUser &card,
                      const BindCustomerParts &parts, const std::function<void(BindCustomerCardModel &)> &run);

} // namespace cards
