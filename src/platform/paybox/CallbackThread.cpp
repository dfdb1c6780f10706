#include "platform/paybox/CallbackThread.h"

#include "core/Logging.h"

#include <exception>
#include <string>

namespace platform::paybox {

TCallbackThread::TCallbackThread()
    : m_thread([this] { Run(); })
{
}

TCallbackThread::~TCallbackThread()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void TCallbackThread::Queue(std::function<void()> call)
{
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back(std::move(call));
    }
    m_changed.notify_all();
}

void TCallbackThread::Drain()
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_calls.empty() && !m_busy; });
}

void TCallbackThread::Run()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_calls.empty(); });
        if (m_calls.empty())
            return;
        std::function<void()> call = std::move(m_calls.front());
        m_calls.pop_front();
        m_busy = true;
        lock.unlock();
        try {
            call();
        } catch (const std::exception &e) {
            // A callback that throws must not end the library's thread.
            core::LogError(std::string("设备回调错误：") + e.what());
        }
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

} // namespace platform::paybox
