// The card services the card screens offer as buttons: the SMS code that guards a holder
// change (a code sent to the same card user within ten whole minutes stays in use), setting or
// clearing a card user's password at the member centre.
#pragma once

#include "cards/input/SmsCodeCheck.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"

#include <functional>
#include <string>

namespace cards {

namespace passwordtexts {
inline constexpr const char *kSmsAsk = "会员卡修改密码将发生验证码到顾客登记手机，是否继续？";
inline constexpr const char *kSet = "密码设置成功！";
inline constexpr const char *kCleared = "密码已清空！";
} // namespace passwordtexts

struct CardPasswordParts
{
    core::IPrompt *Prompt = nullptr;
    //! How SMS codes are drawn and sent (its prompt is this prompt).
    SmsCodeCheckParts Sms;
    //! The new password asked twice on the PIN pad for the card's medium (true with it).
    std::function<bool(std::string &password, const std::string &medium)> InputNewPassword;
};

//! The SMS step of a holder change for the card user's phone; false on cancel.
bool VerifyCardSmsCode(int cardUserNum, const std::string &phone, const CardPasswordParts &parts);

//! Sets or clears the password of a card without chip at the member centre; the member
//! centre's error passes through.
bool SetCardUserPassword(model::TCardUser &card, bool skipSms, const CardPasswordParts &parts);

} // namespace cards
