// The till's spoken prompts and reminder sounds. Each prompt (TSpeakTtsMessage) and each sound
// (TBassMessage) runs on a worker thread of its own, started when it is created, so the
// user-interface thread never waits for the speech or sound library. TVoiceThreads owns them:
// it joins finished threads whenever the next one starts, and at shutdown it stops a repeating
// sound and joins every thread, so none outlives the libraries it calls.
//
// The prompt state (0 idle, 1 a member-discount prompt was spoken, 2 a payment-code prompt
// follows it) and the repeat flag are shared by the threads and the user-interface thread,
// hence atomics.
#pragma once

#include "platform/Sleeper.h"
#include "platform/sound/ISoundPlayer.h"
#include "platform/sound/ITextToSpeech.h"
#include "services/context/HostContext.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cards {

//! What the prompt and sound threads share with the user-interface thread.
struct TVoiceShared
{
    std::atomic<int> PromptState{0};
    std::atomic<bool> Repeat{false};
};

//! A pause the owner can cut short at shutdown.
class TWakeableSleeper final : public platform::ISleeper
{
public:
    void Sleep(std::chrono::milliseconds duration) override;
    //! Ends every pause now and every later one at once.
    void Wake();

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_woken = false;
};

//! A worker thread that marks itself finished when its body returns.
class TVoiceThread
{
public:
    virtual ~TVoiceThread();
    bool Finished() const { return m_finished.load(); }
    void Join();

protected:
    template <class Body>
    void Start(Body body)
    {
        m_thread = std::thread([this, body = std::move(body)]() mutable {
            body();
            m_finished = true;
        });
    }

private:
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
};

//! Speaks one text: a payment-code prompt right after a member-discount prompt waits 2,200 ms
//! for it; a failure is logged as "TTS播放失败：" and the message.
class TSpeakTtsMessage final : public TVoiceThread
{
public:
    TSpeakTtsMessage(std::string text,
                     TVoiceShared &shared,
                     platform::ITextToSpeech &speech,
                     platform::ISleeper &sleeper,
                     services::ILogContext &log);
};

//! Plays a loaded stream once (interval 0 or less; "thread_Error playing stream!" when it does
//! not play) or, while the repeat flag is set, after each interval. Creating one sets the flag.
class TBassMessage final : public TVoiceThread
{
public:
    TBassMessage(std::uint32_t stream,
                 int intervalMs,
                 TVoiceShared &shared,
                 platform::ISoundPlayer &player,
                 platform::ISleeper &sleeper,
                 services::ILogContext &log);
};

class TVoiceThreads
{
public:
    //! The libraries and the log must outlive the owner. A null sleeper: real pauses that
    //! shutdown cuts short.
    TVoiceThreads(platform::ITextToSpeech &speech,
                  platform::ISoundPlayer &player,
                  services::ILogContext &log,
                  platform::ISleeper *sleeper = nullptr);
    ~TVoiceThreads();

    void Speak(const std::string &text);
    void Play(std::uint32_t stream, int intervalMs);
    //! Clears the repeat flag: a repeating sound ends after its current interval.
    void StopRepeating();
    //! Stops the repetition, cuts pauses short and joins every thread; later starts do nothing.
    void Shutdown();

    int PromptState() const { return m_shared.PromptState.load(); }
    bool Repeating() const { return m_shared.Repeat.load(); }
    //! Threads kept (finished ones are joined when the next one starts).
    std::size_t Kept();
    //! Kept threads still running.
    std::size_t Running();

private:
    void Keep(std::unique_ptr<TVoiceThread> thread);

    platform::ITextToSpeech &m_speech;
    platform::ISoundPlayer &m_player;
    services::ILogContext &m_log;
    TWakeableSleeper m_ownSleeper;
    platform::ISleeper &m_sleeper;
    TVoiceShared m_shared;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<TVoiceThread>> m_threads;
    bool m_shutDown = false;
};

} // namespace cards
