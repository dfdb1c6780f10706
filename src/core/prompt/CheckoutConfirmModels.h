// The rules of the checkout's small questions, without widgets: the stored-value card question
// with its three answers, the question that confirms itself after a countdown, and the question
// whose OK waits half a second and that plays the voice prompt matching its text.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IScheduler.h"
#include "core/prompt/InputGuard.h"

#include <functional>
#include <string>

namespace core {

//! The stored-value card question ("提示窗体"): 1 "卡存款" (Enter), 2 "退出" (Esc), 3
//! "剩余金额用其他方式支付" (the "-" keys), the third not offered for the mode text "储值卡"
//! nor for the tenants that ask with two answers only.
class ConfirmThreeModel
{
public:
    static constexpr const char *kOkCaption = "卡存款";
    static constexpr const char *kCancelCaption = "退出";
    static constexpr const char *kThirdCaption = "剩余金额用其他方式支付";

    ConfirmThreeModel(std::string question, const std::string &modeText, bool tenantTwoAnswers);

    const std::string &Question() const noexcept { return m_question; }
    bool ThirdOffered() const noexcept { return m_thirdOffered; }
    //! The answer of the third key: 3, or 0 (nothing) when it is not offered.
    int ThirdAnswer() const noexcept { return m_thirdOffered ? 3 : 0; }

private:
    std::string m_question;
    bool m_thirdOffered;
};

//! The question that confirms itself: "%s(%d)" with the seconds left, from 5; OK at 0.
class AutoConfirmModel
{
public:
    static constexpr int kSeconds = 5;

    explicit AutoConfirmModel(std::string question);
    ~AutoConfirmModel();
    AutoConfirmModel(const AutoConfirmModel &) = delete;
    AutoConfirmModel &operator=(const AutoConfirmModel &) = delete;

    //! The text shown now.
    std::string Text() const;
    int SecondsLeft() const noexcept { return m_left; }
    //! Starts the one-second countdown: `onText` gets each new text, `onElapsed` runs once at 0.
    void Start(IScheduler &scheduler, std::function<void(const std::string &)> onText, std::function<void()> onElapsed);
    //! Stops the countdown (the dialog was answered).
    void Stop();

private:
    void Tick();

    std::string m_question;
    int m_left = kSeconds;
    IScheduler *m_scheduler = nullptr;
    IScheduler::TimerId m_timer = 0;
    std::function<void(const std::string &)> m_onText;
    std::function<void()> m_onElapsed;
};

//! The question whose OK works only from 500 ms after it is shown and that plays the voice
//! prompt of its text.
class ConfirmWithVoiceModel
{
public:
    static constexpr std::int64_t kOkDelayMs = 500;

    ConfirmWithVoiceModel(std::string question, const IClock &clock);

    const std::string &Question() const noexcept { return m_question; }
    //! At show: starts the OK delay.
    void Shown() { m_okGuard.Start(); }
    bool OkEnabled() const { return m_okGuard.Passed(); }

    //! The sound file of the question ("JoinWeCom.MP3"; the vendor's "Vdr" files for the
    //! tenants that have them); empty when the question has none.
    static std::string VoiceFileFor(const std::string &question, bool vendorVoices);
    //! Plays the question's prompt through `play` with the two log lines; a question without a
    //! prompt plays nothing, and any failure of the player is ignored.
    static void PlayVoice(const std::string &question, bool vendorVoices,
                          const std::function<void(const std::string &)> &play);

private:
    std::string m_question;
    InputGuard m_okGuard;
};

} // namespace core
