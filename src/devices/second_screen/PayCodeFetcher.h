// The payment-code pictures of the second screen fetched on a worker thread of their own, so
// the till never freezes while a customer is about to pay: bounded connect and total times, a
// byte cap, certificates verified, the result handed to the user-interface thread.
#pragma once

#include "core/prompt/IDispatcher.h"
#include "devices/second_screen/SecondScreenModel.h"

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace devices::second_screen {

struct TPayCodeLimits
{
    std::chrono::milliseconds ConnectTimeout{3000};
    std::chrono::milliseconds TotalTimeout{8000};
    long long MaxBytes = 2LL * 1024 * 1024;
    //! A file of trusted certificates instead of the system's (the tests' own authority).
    std::string CaFile;
};

class TPayCodeFetcher final : public IPayCodeFetcher
{
public:
    //! The dispatcher outlives the fetcher.
    TPayCodeFetcher(core::IDispatcher &dispatcher, TPayCodeLimits limits = {});
    //! Waits for the fetches still running (each ends within its total time).
    ~TPayCodeFetcher() override;
    TPayCodeFetcher(const TPayCodeFetcher &) = delete;
    TPayCodeFetcher &operator=(const TPayCodeFetcher &) = delete;

    void Fetch(const std::string &url, std::function<void(TFetchedCode)> done) override;

private:
    struct TWorker
    {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Finished;
    };
    void JoinFinished();

    core::IDispatcher &m_dispatcher;
    TPayCodeLimits m_limits;
    std::mutex m_lock;
    std::list<TWorker> m_workers;
};

} // namespace devices::second_screen
