#include "cards/services/CardPasswordServices.h"

#include "cards/pinpad/PasswordPads.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/TextUtils.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/session/SessionState.h"

#include <exception>
#include <stdexcept>

namespace cards {

bool VerifyCardSmsCode(int cardUserNum, const std::string &phone, const CardPasswordParts &parts)
{
    SmsCodeCheckParts sms = parts.Sms;
    sms.Prompt = parts.Prompt;
    return CheckCardSmsCode(cardUserNum, phone, sms);
}

bool SetCardUserPassword(model::TCardUser &card, bool skipSms, const CardPasswordParts &parts)
{
    core::IPrompt &prompt = *parts.Prompt;
    auto parameter = params::GetCardParameter();
    if (parameter && parameter->ChangePWNeedSmsCheck && core::IsPhoneNumber(card.CardUserPhone) && !skipSms) {
        if (!prompt.confirm(passwordtexts::kSmsAsk))
            return false;
        if (!VerifyCardSmsCode(card.CardUserNum, card.CardUserPhone, parts))
            return false;
    }
    std::string password;
    if (!parts.InputNewPassword || !parts.InputNewPassword(password, card.CardUserStorage))
        return false;
    params::ISessionState &session = params::Session();
    const auto user = session.ActiveUser();
    const bool cleared = password.empty();
    params::RemoteChangeCardPassword(card.CardUserNum, password, session.BranchNum(),
                                     user ? user->AppUserName : std::string());
    WipeSecret(card.CardUserPassword);
    card.CardUserPassword = std::move(password);
    prompt.message(cleared ? passwordtexts::kCleared : passwordtexts::kSet);
    return true;
}

namespace {

//! The SMS step of a password change when the card parameters ask for it and the holder's
//! phone is one; false when the cashier declines or the code is not given.
bool PasswordSmsPassed(int cardUserNum, const std::string &phone, bool skipSms, const CardPasswordParts &parts)
{
    auto parameter = params::GetCardParameter();
    if (!parameter || !parameter->ChangePWNeedSmsCheck || !core::IsPhoneNumber(phone) || skipSms)
        return true;
    if (!parts.Prompt->confirm(passwordtexts::kSmsAsk))
        return false;
    return VerifyCardSmsCode(cardUserNum, phone, parts);
}

} // namespace

bool SetIcCardPassword(bool skipSms, const CardPasswordParts &parts)
{
    core::IPrompt &prompt = *parts.Prompt;
    try {
        if (!parts.CardService)
            throw std::runtime_error("no card reader");
        platform::TCardData card = parts.CardService()->ReadCardData(true);
        if (!PasswordSmsPassed(card.CenterData.CardUserNum, card.CustData.Phone, skipSms, parts))
            return false;
        std::string password;
        if (!parts.InputNewPassword || !parts.InputNewPassword(password, "IC卡"))
            return false;
        // the card keeps the password as a whole number; 0 is none
        std::int32_t value = 0;
        const bool cleared = password.empty();
        if (!cleared && !core::TryStrToInt(password, value)) {
            WipeSecret(password);
            prompt.message(passwordtexts::kIcReadFailed);
            return false;
        }
        WipeSecret(password);
        card.CustData.Reserved = value;
        parts.CardService()->WriteCustData(card.CustData);
        card.CustData.Reserved = 0;
        prompt.message(cleared ? passwordtexts::kCleared : passwordtexts::kSet);
        return true;
    } catch (const std::exception &) {
        prompt.message(passwordtexts::kIcReadFailed);
        return false;
    }
}

bool CheckCardTypeUpgrade(const std::string &cardUserNum, const CardUpgradeParts &parts)
{
    core::IPrompt &prompt = *parts.Prompt;
    params::ISessionState &session = params::Session();
    if (!session.IsOnline()) {
        prompt.message(typeupgradetexts::kOffline);
        return false;
    }
    std::unique_ptr<model::TCardUser> card;
    std::unique_ptr<model::TCardUserUpgrade> task;
    try {
        card = params::RemoteReadCardUser(core::StrToInt(cardUserNum), "");
        if (card)
            task = params::RemoteGetCardUserUpgrade(card->CardUserNum, card->CardUserCardType);
    } catch (const std::exception &e) {
        session.Log().LogError(core::Format("%s%s", typeupgradetexts::kReadFailed, e.what()));
        prompt.systemBox("提示", core::Format("%s\r\n%s", typeupgradetexts::kReadFailed, e.what()),
                         core::SystemIcon::Error);
        return false;
    }
    if (!task) {
        prompt.message(typeupgradetexts::kNoTask);
        return false;
    }
    const int newType = task->CardUpgradeNewCardType;
    if (!prompt.confirm(core::Format(typeupgradetexts::kAsk, params::GetCardTypeName(newType))))
        return false;
    if (card->CardUserStorage == "IC卡" || (card->CardUserStorage.empty() && parts.IcMode)) {
        if (!parts.CardService)
            throw std::runtime_error("no card reader");
        parts.CardService()->SetCardType(newType);
    }
    task->CardUpgradeOperateShop = session.BranchNum();
    try {
        params::RemoteUpdateCardUserUpgrade(*task);
    } catch (const std::exception &e) {
        session.Log().LogError(core::Format("%s%s", typeupgradetexts::kReportFailed, e.what()));
        prompt.systemBox("错误", core::Format("%s\r\n%s", typeupgradetexts::kReportFailed, e.what()),
                         core::SystemIcon::Error);
        return false;
    }
    return true;
}

} // namespace cards
