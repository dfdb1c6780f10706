// The card services the card screens offer as buttons: the SMS code that guards a holder
// change (a code sent to the same card user within ten whole minutes stays in use), setting or
// clearing a password on the IC card or at the member centre, and applying a card user's
// pending card-type upgrade.
#pragma once

#include "cards/input/SmsCodeCheck.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "platform/cards/ISmartCardService.h"

#include <functional>
#include <memory>
#include <string>

namespace cards {

namespace passwordtexts {
inline constexpr const char *kSmsAsk = "会员卡修改密码将发生验证码到顾客登记手机，是否继续？";
inline constexpr const char *kSet = "密码设置成功！";
inline constexpr const char *kCleared = "密码已清空！";
inline constexpr const char *kIcReadFailed = "设置卡密码时读卡失败，请正确放置卡片！";
} // namespace passwordtexts

namespace typeupgradetexts {
inline constexpr const char *kOffline = "当前系统脱机，无法进行升级！";
inline constexpr const char *kReadFailed = "远程读取卡升级数据失败！";
inline constexpr const char *kNoTask = "此卡暂无升级任务！";
inline constexpr const char *kAsk = "检测到升级任务，卡类型升级为[%s]，是否升级？";
inline constexpr const char *kReportFailed = "远程卡升级数据失败！";
} // namespace typeupgradetexts

struct CardPasswordParts
{
    core::IPrompt *Prompt = nullptr;
    //! How SMS codes are drawn and sent (its prompt is this prompt).
    SmsCodeCheckParts Sms;
    //! The new password asked twice on the PIN pad for the card's medium (true with it).
    std::function<bool(std::string &password, const std::string &medium)> InputNewPassword;
    //! The card service over the configured reader (the IC card's password); null: no reader.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
};

//! The SMS step of a holder change for the card user's phone; false on cancel.
bool VerifyCardSmsCode(int cardUserNum, const std::string &phone, const CardPasswordParts &parts);

//! Sets or clears the password of a card without chip at the member centre; the member
//! centre's error passes through.
bool SetCardUserPassword(model::TCardUser &card, bool skipSms, const CardPasswordParts &parts);

//! Sets or clears (an empty entry: 0) the password kept on the IC card on the reader; a card
//! error is shown and gives false.
bool SetIcCardPassword(bool skipSms, const CardPasswordParts &parts);

struct CardUpgradeParts
{
    core::IPrompt *Prompt = nullptr;
    //! IcCardEnabled: a card user without medium is an IC card.
    bool IcMode = false;
    //! The card service over the configured reader, for an IC card's new type.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
};

//! Applies the card user's pending card-type upgrade after the cashier's yes: the new type on
//! the IC card, then the task reported done with the till's branch; true when applied. A card
//! error while writing the type reaches the caller.
bool CheckCardTypeUpgrade(const std::string &cardUserNum, const CardUpgradeParts &parts);

} // namespace cards
