/*
 * Draws or reuses a verification code, sends it to a phone and has the cashier type it back.
 * CheckFreshSmsCode draws a new code per call, while CheckCardSmsCode first looks at the session's
 * memo of the last code. Both finish in AskForSmsCode, which compares text with text. A null
 * function in the parts falls back to the session clock, the remote service or the OpenSSL draw,
 * but Prompt must be set.
 */
#include "cards/input/SmsCodeCheck.h"

#include "core/Exception.h"
#include "params/members/CardRemote.h"
#include "params/session/SessionState.h"

#include <openssl/rand.h>

#include <cstdint>

namespace cards {

namespace {

constexpr int kSmsLowest = 1000;
constexpr int kSmsHighest = 9998;

core::TDateTime SmsNowOf(const SmsCodeCheckParts &parts)
{
    return parts.Clock ? parts.Clock() : params::Session().Now();
}

void SendSmsCode(const SmsCodeCheckParts &parts, const std::string &code, const std::string &phone)
{
    if (parts.Send)
        parts.Send(code, phone);
    else
        params::RemoteSendSmsCode(code, phone);
}

std::string NewSmsCode(const SmsCodeCheckParts &parts)
{
    return std::to_string(parts.Draw ? parts.Draw() : DrawSmsCode());
}

//! Asks for the code until it is typed, cancelled or mistyped too often.
bool AskForSmsCode(const std::string &code, core::IPrompt &prompt)
{
    for (int wrong = 0; wrong < kSmsAttempts;) {
        const auto typed = prompt.inputNumberString(smstexts::kAsk, "", false);
        if (!typed)
            return false;
        if (*typed == code)
            return true;
        // The fifth wrong entry skips this message and gets the final one below instead.
        if (++wrong < kSmsAttempts)
            prompt.message(smstexts::kWrong);
    }
    prompt.message(smstexts::kTooMany);
    return false;
}

} // namespace

int DrawSmsCode()
{
    // The span is 8999, so the limit is 4294961729, a multiple of it. A value at or above the
    // limit is drawn again; remainder 0 gives 1000 and remainder 8998 gives 9998.
    constexpr std::uint32_t span = kSmsHighest - kSmsLowest + 1;
    // rejection sampling keeps every code equally likely
    constexpr std::uint32_t limit = UINT32_MAX - UINT32_MAX % span;
    for (;;) {
        std::uint32_t value = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char *>(&value), sizeof value) != 1)
            throw core::Exception("无法生成短信验证码！");
        if (value < limit)
            return kSmsLowest + static_cast<int>(value % span);
    }
}

bool CheckFreshSmsCode(const std::string &phone, const SmsCodeCheckParts &parts)
{
    const std::string code = NewSmsCode(parts);
    SendSmsCode(parts, code, phone);
    return AskForSmsCode(code, *parts.Prompt);
}

bool CheckCardSmsCode(int cardUserNum, const std::string &phone, const SmsCodeCheckParts &parts)
{
    params::TCardMemos &memos = params::Session().Memos().Cards;
    const core::TDateTime now = SmsNowOf(parts);
    std::string code;
    if (const auto last = memos.LastSmsCode(); last && last->CardUserNum == cardUserNum) {
        const double minutes = (now.Value() - last->SentAt.Value()) * 24 * 60;
        // The cast cuts off the fraction: 10.9 minutes counts as 10 and keeps the code, 11.5 does
        // not. A negative age, from a clock set back, draws a new code.
        if (minutes >= 0 && static_cast<long long>(minutes) <= 10) {
            code = last->Code;
            if (parts.Prompt->confirm(smstexts::kResend))
                SendSmsCode(parts, code, phone);
        }
    }
    if (code.empty()) {
        code = NewSmsCode(parts);
        params::TSmsCodeMemo memo;
        memo.Phone = phone;
        memo.CardUserNum = cardUserNum;
        memo.Code = code;
        memo.SentAt = now;
        // The memo is set before the send, so a send that throws still leaves the code for the
        // next call to offer again.
        memos.SetLastSmsCode(memo);
        SendSmsCode(parts, code, phone);
    }
    return AskForSmsCode(code, *parts.Prompt);
}

} // namespace cards
