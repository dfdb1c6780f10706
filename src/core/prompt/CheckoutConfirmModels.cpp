/*
 * Holds the state behind three checkout questions and leaves drawing, timing and sound to what the
 * caller passes in. The countdown model runs on a repeating timer of the given scheduler and
 * reports through two callbacks, while the voice model maps a question's exact text to a sound
 * file and hands it to a player function.
 */
#include "core/prompt/CheckoutConfirmModels.h"

#include "core/Format.h"
#include "core/Logging.h"

#include <chrono>
#include <utility>

namespace core {

ConfirmThreeModel::ConfirmThreeModel(std::string question, const std::string &modeText, bool tenantTwoAnswers)
    : m_question(std::move(question))
    , m_thirdOffered(!tenantTwoAnswers && modeText != "储值卡")
{}

AutoConfirmModel::AutoConfirmModel(std::string question)
    : m_question(std::move(question))
{}

AutoConfirmModel::~AutoConfirmModel()
{
    // The timer's callback holds this model's address, so it must be cancelled before the model
    // goes; the scheduler has to be alive still.
    Stop();
}

std::string AutoConfirmModel::Text() const
{
    return Format("%s(%d)", m_question, m_left);
}

void AutoConfirmModel::Start(IScheduler &scheduler,
                             std::function<void(const std::string &)> onText,
                             std::function<void()> onElapsed)
{
    // A restart cancels the old timer on its own scheduler before the pointer is replaced;
    // otherwise two timers would count down together.
    Stop();
    m_scheduler = &scheduler;
    m_onText = std::move(onText);
    m_onElapsed = std::move(onElapsed);
    m_left = kSeconds;
    if (m_onText)
        m_onText(Text());
    m_timer = scheduler.Every(std::chrono::milliseconds(1000), [this] { Tick(); });
}

void AutoConfirmModel::Stop()
{
    if (m_scheduler && m_timer != 0)
        m_scheduler->Cancel(m_timer);
    // Zero means no timer, which makes a second Stop harmless.
    m_timer = 0;
}

void AutoConfirmModel::Tick()
{
    --m_left;
    // The texts run from (5), shown by Start, to (1) on the fourth tick; the fifth reaches 0 and
    // shows no text.
    if (m_left > 0) {
        if (m_onText)
            m_onText(Text());
        return;
    }
    // Stopping first lets onElapsed start a new countdown without its timer being cancelled here.
    Stop();
    if (m_onElapsed)
        m_onElapsed();
}

ConfirmWithVoiceModel::ConfirmWithVoiceModel(std::string question, const IClock &clock)
    : m_question(std::move(question))
    , m_okGuard(clock, kOkDelayMs)
{}

std::string ConfirmWithVoiceModel::VoiceFileFor(const std::string &question, bool vendorVoices)
{
    struct Row
    {
        const char *question;
        const char *file;
    };
    static const Row kRows[] = {
        {"您还不是企微好友", "JoinWeCom.MP3"},
        {"您还未加入企业微信群", "JoinWeGroup.MP3"},
        {"您还不是企微好友,也未加入企业微信群", "JoinWeGroupAnCom.MP3"},
    };
    for (const Row &row : kRows)
        if (question == row.question)
            return vendorVoices ? std::string("Vdr") + row.file : std::string(row.file);
    return {};
}

void ConfirmWithVoiceModel::PlayVoice(const std::string &question,
                                      bool vendorVoices,
                                      const std::function<void(const std::string &)> &play)
{
    try {
        LogInfo("开始播放语音：" + question);
        const std::string file = VoiceFileFor(question, vendorVoices);
        if (!file.empty() && play)
            play(file);
        LogInfo("完成播放语音");
    } catch (...) {
        // a voice prompt never stops the question
    }
}

} // namespace core
