#include "shell/SaleScreenPreload.h"

#include "core/Logging.h"
#include "localdb/ShopDBPool.h"
#include "sale/OpeningLists.h"

#include <exception>
#include <mutex>
#include <string>
#include <utility>

namespace shell {

namespace {

std::mutex &ProgramPreloadLock()
{
    static std::mutex lock;
    return lock;
}

TSaleScreenPreload *&ProgramPreload()
{
    static TSaleScreenPreload *preload = nullptr;
    return preload;
}

//! How many openings of the sale screen are under way (on the screen thread: 0 or 1 but for
//! an opening within one), and the workers that wait for them to end.
struct TOpenings
{
    std::mutex Lock;
    std::condition_variable Ended;
    int Count = 0;
};

TOpenings &Openings()
{
    static TOpenings openings;
    return openings;
}

} // namespace

TSaleScreenOpening::TSaleScreenOpening()
{
    const std::lock_guard<std::mutex> guard(Openings().Lock);
    ++Openings().Count;
}

TSaleScreenOpening::~TSaleScreenOpening()
{
    TOpenings &openings = Openings();
    {
        const std::lock_guard<std::mutex> guard(openings.Lock);
        --openings.Count;
    }
    openings.Ended.notify_all();
}

void WaitWhileSaleScreenOpens(const std::atomic<bool> *leave)
{
    TOpenings &openings = Openings();
    std::unique_lock<std::mutex> lock(openings.Lock);
    openings.Ended.wait(lock, [&openings, leave] { return openings.Count == 0 || (leave && *leave); });
}

TSaleScreenPreload::TSaleScreenPreload(localdb::TShopDBPool &pool, std::function<void()> read)
    : m_pool(pool)
    , m_read(read ? std::move(read) : [this] {
        sale::ReadOpeningLists([this] { WaitWhileSaleScreenOpens(&m_leave); });
    })
{
}

TSaleScreenPreload::~TSaleScreenPreload()
{
    Wait();
}

void TSaleScreenPreload::Start()
{
    Wait();
    {
        const std::lock_guard<std::mutex> guard(m_readLock);
        m_reading = true;
    }
    // Not in the background: the screen thread may be about to ask for these very lists.
    m_worker = std::thread([this] {
        try {
            localdb::TThreadConnection own(m_pool);
            m_read();
        } catch (const std::exception &e) {
            // the screen reads what is not cached as it always did
            core::LogWarn(std::string("sale screen lists: ") + e.what());
        } catch (...) {
            // nothing may leave a thread of the till: the screen reads the lists itself
            core::LogWarn("sale screen lists: unknown failure");
        }
        {
            const std::lock_guard<std::mutex> guard(m_readLock);
            m_reading = false;
        }
        m_readDone.notify_all();
    });
}

void TSaleScreenPreload::StartUnlessReading()
{
    {
        const std::lock_guard<std::mutex> guard(m_readLock);
        if (m_reading)
            return;
    }
    Start();
}

void TSaleScreenPreload::WaitUntilRead()
{
    std::unique_lock<std::mutex> lock(m_readLock);
    m_readDone.wait(lock, [this] { return !m_reading; });
}

void TSaleScreenPreload::Wait()
{
    if (!m_worker.joinable())
        return;
    // A worker that waits for an opening goes on at once: whoever waits here (a reset of the
    // cache) may be the opening's own thread.
    {
        const std::lock_guard<std::mutex> guard(Openings().Lock);
        m_leave = true;
    }
    Openings().Ended.notify_all();
    m_worker.join();
    m_leave = false;
}

void WaitForSaleScreenPreload()
{
    const std::lock_guard<std::mutex> guard(ProgramPreloadLock());
    if (TSaleScreenPreload *preload = ProgramPreload())
        preload->Wait();
}

void RegisterSaleScreenPreload(TSaleScreenPreload *preload)
{
    const std::lock_guard<std::mutex> guard(ProgramPreloadLock());
    ProgramPreload() = preload;
}

void ForgetSaleScreenPreload(const TSaleScreenPreload *preload)
{
    const std::lock_guard<std::mutex> guard(ProgramPreloadLock());
    if (ProgramPreload() == preload)
        ProgramPreload() = nullptr;
}

} // namespace shell
