// The one SMS check of the card screens: a verification code is sent to the holder's phone and
// the cashier types what the customer reads out. Codes are drawn from a cryptographic source;
// after five wrong entries of one code the check ends, so a four-digit code cannot be guessed by
// trying. A code never reaches a log line, the journal or a message.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"

#include <functional>
#include <string>

namespace cards {

namespace smstexts {
inline constexpr const char *kAsk = "请输入短信验证码：";
inline constexpr const char *kWrong = "验证码不正确！";
inline constexpr const char *kTooMany = "验证码错误次数过多，请重新发送！";
inline constexpr const char *kResend = "该会员卡10分钟内有发送记录，是否需要重新发送？";
} // namespace smstexts

struct SmsCodeCheckParts
{
    core::IPrompt *Prompt = nullptr;
    //! Null: the session's clock.
    std::function<core::TDateTime()> Clock;
    //! Sends the code to the phone. Null: the member centre's SMS service.
    std::function<void(const std::string &code, const std::string &phone)> Send;
    //! A code in 1000..9998. Null: drawn from the cryptographic source.
    std::function<int()> Draw;
};

//! Wrong entries of one code before the check gives up.
inline constexpr int kSmsAttempts = 5;

//! A fresh code per call, sent to the phone, then asked for: true when the cashier typed it,
//! false on cancel or after too many wrong entries.
bool CheckFreshSmsCode(const std::string &phone, const SmsCodeCheckParts &parts);

//! The password, loss and replacement screens' check: a code sent to the same card user within
//! the last ten whole minutes stays in use (the cashier may have it sent again), else a new one
//! is drawn and kept as the last SMS code.
bool CheckCardSmsCode(int cardUserNum, const std::string &phone, const SmsCodeCheckParts &parts);

//! A code in 1000..9998 from OpenSSL's generator; core::Exception when it cannot give one.
int DrawSmsCode();

} // namespace cards
