/*
 * Carries a prompt or sound from the caller to a worker thread that starts inside its own
 * constructor. TVoiceThreads creates the workers under its mutex and keeps them until they are
 * joined, either when a later one starts or in Shutdown. The workers coordinate through the shared
 * prompt state and repeat flag, so the objects they hold by reference must outlive them.
 */
#include "cards/voice/VoiceThreads.h"

#include <algorithm>
#include <exception>

namespace cards {

namespace {

constexpr int kIdle = 0;
constexpr int kDiscountSpoken = 1;
constexpr int kPayCodeFollows = 2;
constexpr std::chrono::milliseconds kPayCodeWait{2200};

} // namespace

// The predicate absorbs spurious wake-ups and makes a pause begun after Wake() return at once,
// since m_woken is never reset.
void TWakeableSleeper::Sleep(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, duration, [this] { return m_woken; });
}

void TWakeableSleeper::Wake()
{
    {
        // Setting the flag under the mutex keeps a sleeper from missing the notification between
        // its check and its wait.
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_wake.notify_all();
}

TVoiceThread::~TVoiceThread()
{
    Join();
}

// A thread that was never started or is already joined is skipped, so Shutdown and the destructor
// may both call this.
void TVoiceThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

TSpeakTtsMessage::TSpeakTtsMessage(std::string text,
                                   TVoiceShared &shared,
                                   platform::ITextToSpeech &speech,
                                   platform::ISleeper &sleeper,
                                   services::ILogContext &log)
{
    Start([spoken = std::move(text), &shared, &speech, &sleeper, &log] {
        try {
            if (spoken.find("本单会员可优惠") != std::string::npos)
                shared.PromptState = kDiscountSpoken;
            int expected = kDiscountSpoken;
            // Moves on only from state 1. After a discount prompt, 1 becomes 2, this thread waits
            // 2200 ms and resets to 0; with state 0 the exchange fails and the prompt is spoken at
            // once.
            if (spoken.find("请出示付款码") != std::string::npos)
                shared.PromptState.compare_exchange_strong(expected, kPayCodeFollows);
            // Prompts speak side by side: the payment-code prompt lets the discount prompt
            // finish first.
            if (shared.PromptState.load() == kPayCodeFollows) {
                sleeper.Sleep(kPayCodeWait);
                shared.PromptState = kIdle;
            }
            log.LogInfo("开始播放TTs语音:" + spoken);
            speech.Speak(spoken);
            log.LogInfo("完成播放TTs语音:" + spoken);
        } catch (const std::exception &e) {
            // An exception leaving a thread's function would end the whole process, so it is
            // logged here instead.
            log.LogError(std::string("TTS播放失败：") + e.what());
        }
    });
}

TBassMessage::TBassMessage(std::uint32_t stream,
                           int intervalMs,
                           TVoiceShared &shared,
                           platform::ISoundPlayer &player,
                           platform::ISleeper &sleeper,
                           services::ILogContext &log)
{
    // Set before the thread starts, or the loop could find the flag false and end without a sound.
    shared.Repeat = true;
    Start([stream, intervalMs, &shared, &player, &sleeper, &log] {
        if (intervalMs <= 0) {
            if (!player.ChannelPlay(stream, true))
                log.LogError("thread_Error playing stream!");
            return;
        }
        while (shared.Repeat.load()) {
            // The pause comes first: with 5000 the first sound is heard after five seconds.
            sleeper.Sleep(std::chrono::milliseconds(intervalMs));
            player.ChannelPlay(stream, true);
        }
    });
}

TVoiceThreads::TVoiceThreads(platform::ITextToSpeech &speech,
                             platform::ISoundPlayer &player,
                             services::ILogContext &log,
                             platform::ISleeper *sleeper)
    : m_speech(speech)
    , m_player(player)
    , m_log(log)
    , m_sleeper(sleeper ? *sleeper : m_ownSleeper)
{}

TVoiceThreads::~TVoiceThreads()
{
    Shutdown();
}

void TVoiceThreads::Speak(const std::string &text)
{
    std::lock_guard lock(m_mutex);
    if (m_shutDown)
        return;
    Keep(std::make_unique<TSpeakTtsMessage>(text, m_shared, m_speech, m_sleeper, m_log));
}

void TVoiceThreads::Play(std::uint32_t stream, int intervalMs)
{
    std::lock_guard lock(m_mutex);
    if (m_shutDown)
        return;
    Keep(std::make_unique<TBassMessage>(stream, intervalMs, m_shared, m_player, m_sleeper, m_log));
}

void TVoiceThreads::StopRepeating()
{
    m_shared.Repeat = false;
}

void TVoiceThreads::Shutdown()
{
    std::vector<std::unique_ptr<TVoiceThread>> threads;
    {
        // Refusing new threads and taking the list happen under one lock, so none can slip in
        // between. Joining waits until the lock is released, which leaves Kept() and Running()
        // free to answer.
        std::lock_guard lock(m_mutex);
        m_shutDown = true;
        threads.swap(m_threads);
    }
    // Cleared before waking, so a repeating loop finds it false at its next check. Wake() reaches
    // only the built-in sleeper; pauses in one passed in run their course.
    m_shared.Repeat = false;
    m_ownSleeper.Wake();
    for (auto &thread : threads)
        thread->Join();
}

std::size_t TVoiceThreads::Kept()
{
    std::lock_guard lock(m_mutex);
    return m_threads.size();
}

std::size_t TVoiceThreads::Running()
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(
        m_threads.begin(), m_threads.end(), [](const std::unique_ptr<TVoiceThread> &t) { return !t->Finished(); }));
}

// The caller must hold m_mutex, as Speak and Play do. Joining a finished thread hardly waits,
// since its body has already returned.
void TVoiceThreads::Keep(std::unique_ptr<TVoiceThread> thread)
{
    std::erase_if(m_threads, [](const std::unique_ptr<TVoiceThread> &t) {
        if (!t->Finished())
            return false;
        t->Join();
        return true;
    });
    m_threads.push_back(std::move(thread));
}

} // namespace cards
