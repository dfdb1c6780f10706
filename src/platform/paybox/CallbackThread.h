// The thread a simulated device library calls back from: answers are queued and run there in
// order, as a vendor library runs its callbacks on a thread of its own.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform::paybox {

class TCallbackThread
{
public:
    TCallbackThread();
    ~TCallbackThread();
    TCallbackThread(const TCallbackThread &) = delete;
    TCallbackThread &operator=(const TCallbackThread &) = delete;

    void Queue(std::function<void()> call);
    //! Waits until every call queued so far has run.
    void Drain();
    std::thread::id Id() const { return m_thread.get_id(); }

private:
    void Run();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_calls;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace platform::paybox
