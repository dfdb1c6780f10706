/*
 * Downloads payment codes on worker threads and posts each outcome to the dispatcher. Fetch starts
 * one thread per call and keeps it in a list under m_lock; a shared flag tells later calls which
 * threads can be joined, and the destructor joins the rest.
 */
#include "devices/second_screen/PayCodeFetcher.h"

#include "platform/fetch/Fetch.h"

#include <utility>

namespace devices::second_screen {

namespace {

//! The fetch's failure without the address's query part (a payment-code address may carry a
//! token, and the failure is logged and shown).
std::string WithoutQuery(std::string message, const std::string &url)
{
    // With no "?" or "#" the search gives npos, so shown is the whole address and the message
    // returns unchanged. "host/p?t=1" is cut to "host/p".
    const std::string shown = url.substr(0, url.find_first_of("?#"));
    if (shown.size() == url.size())
        return message;
    // The search resumes behind the replacement, so text already shortened is not scanned again.
    for (std::size_t at = message.find(url); at != std::string::npos; at = message.find(url, at + shown.size()))
        message.replace(at, url.size(), shown);
    return message;
}

} // namespace

TPayCodeFetcher::TPayCodeFetcher(core::IDispatcher &dispatcher, TPayCodeLimits limits)
    : m_dispatcher(dispatcher)
    , m_limits(std::move(limits))
{}

TPayCodeFetcher::~TPayCodeFetcher()
{
    // The list is emptied under the lock but joined after it is released, so m_lock is not held
    // during a long wait.
    std::list<TWorker> workers;
    {
        std::lock_guard guard(m_lock);
        workers.swap(m_workers);
    }
    for (TWorker &worker : workers)
        if (worker.Thread.joinable())
            worker.Thread.join();
}

void TPayCodeFetcher::JoinFinished()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        // The caller holds m_lock. The flag is the worker's last step, so this join hardly waits.
        if (it->Finished->load()) {
            if (it->Thread.joinable())
                it->Thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void TPayCodeFetcher::Fetch(const std::string &url, std::function<void(TFetchedCode)> done)
{
    platform::fetch::TFetchOptions options = platform::fetch::PictureOptions();
    options.ConnectTimeout = m_limits.ConnectTimeout;
    options.ReadTimeout = m_limits.TotalTimeout;
    options.TotalTimeout = m_limits.TotalTimeout;
    options.MaxBytes = m_limits.MaxBytes;
    options.CaFile = m_limits.CaFile;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard guard(m_lock);
    JoinFinished();
    TWorker worker;
    worker.Finished = finished;
    // The address and options are captured by value because the thread outlives this call; "this"
    // stays valid because the destructor joins.
    worker.Thread = std::thread([this, url, options, done = std::move(done), finished]() mutable {
        TFetchedCode code;
        try {
            platform::fetch::TFetchResult result = platform::fetch::FetchText(url, options);
            code.Ok = result.Ok();
            code.Body = std::move(result.Body);
            code.Failure = WithoutQuery(result.Message, url);
        } catch (const std::exception &e) {
            code.Failure = WithoutQuery(e.what(), url);
        }
        // The posted task owns the callback and result and does not refer to the fetcher, so it
        // may run after the fetcher is gone.
        m_dispatcher.Post([done = std::move(done), code = std::move(code)]() mutable { done(std::move(code)); });
        finished->store(true);
    });
    m_workers.push_back(std::move(worker));
}

} // namespace devices::second_screen
