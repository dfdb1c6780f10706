#include "cards/services/CardPasswordServices.h"

#include "cards/pinpad/PasswordPads.h"
#include "core/TextUtils.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/session/SessionState.h"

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

} // namespace cards
