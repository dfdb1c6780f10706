// The one queue every receipt output goes through: serial and parallel receipts, and the prints
// on a named printer. The print paths return before the printer is done, and the work files and
// the printer port admit one receipt at a time, so the jobs run one after the other on a thread
// of their own, in the order they were submitted. A job owns copies of what it prints; an
// exception it lets out is logged and the next job runs.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace devices {

class ReceiptPrintQueue
{
public:
    ReceiptPrintQueue();
    //! Runs the jobs still queued, then ends the thread.
    ~ReceiptPrintQueue();
    ReceiptPrintQueue(const ReceiptPrintQueue &) = delete;
    ReceiptPrintQueue &operator=(const ReceiptPrintQueue &) = delete;

    //! Queues the job (named for the log) and returns at once.
    void Submit(std::string name, std::function<void()> job);
    //! Queues the job and waits until it has run; answers what it answered (false when it
    //! raised). Called from a job of this queue it runs at once.
    bool RunAndWait(std::string name, const std::function<bool()> &job);
    //! Waits until every job submitted so far has run.
    void WaitIdle();

private:
    struct Entry
    {
        std::string name;
        std::function<void()> job;
    };
    void Loop();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Entry> m_jobs;
    bool m_running = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace devices
