// The sale screen's lists read ahead: once the cashier is in, a worker with a database session
// of its own reads the cached lists the sale screen reads as it opens (sale::ReadOpeningLists),
// so that tile 1 finds them cached and does only its own work. The cache is the hand-over: a
// list the screen asks for while the worker reads it waits for that read (the cache reads one
// key once), and one the worker has not reached yet the screen reads itself, which the worker
// then finds cached. A reset of the cache (a new login, a new day, a download) waits for the
// worker first, so that nothing it read before the reset stays after it.
//
// The opening itself comes first: while the sale screen opens (tile 1 pressed as the login
// ends), the worker reads on only the lists the opening shows and leaves those the screen reads
// once shown (the limited promotions, what the first line's pricing reads) until it is open,
// and the item cache's fill starts only once the worker is done (a fill under way gives way to
// the opening at its safe points), so that on a till of one core the opening shares the
// processor and the database with nothing it does not ask for.
#pragma once

#include "platform/BackgroundThread.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace localdb {
class TShopDBPool;
}

namespace shell {

class TSaleScreenPreload
{
public:
    //! `read`: what the worker reads (sale::ReadOpeningLists unless given).
    explicit TSaleScreenPreload(localdb::TShopDBPool &pool, std::function<void()> read = nullptr);
    //! Waits for a worker still running.
    ~TSaleScreenPreload();
    TSaleScreenPreload(const TSaleScreenPreload &) = delete;
    TSaleScreenPreload &operator=(const TSaleScreenPreload &) = delete;

    //! Starts the worker (after the one before it, if it still runs).
    void Start();
    //! Starts the worker unless one is still reading: that one started after the cache's last
    //! reset (a reset waits for it), so what it reads is what a new one would read.
    void StartUnlessReading();
    //! Waits for the worker under way, if any (one that waits for an opening goes on at once).
    void Wait();
    //! Waits until the worker under way, if any, has read its lists (from any thread; the
    //! worker itself is left to Wait).
    void WaitUntilRead();

private:
    localdb::TShopDBPool &m_pool;
    std::function<void()> m_read;
    std::thread m_worker;
    std::mutex m_readLock;
    std::condition_variable m_readDone;
    bool m_reading = false;
    //! Set while Wait waits: the worker no longer waits for an opening.
    std::atomic<bool> m_leave{false};
};

//! Marks the sale screen's opening on the screen thread for as long as it lives (nested ones
//! count as one): a worker that waits while the screen opens goes on when the last one ends.
class TSaleScreenOpening
{
public:
    TSaleScreenOpening();
    ~TSaleScreenOpening();
    TSaleScreenOpening(const TSaleScreenOpening &) = delete;
    TSaleScreenOpening &operator=(const TSaleScreenOpening &) = delete;

private:
    //! The background workers (the item cache's fill) give way to it as well.
    platform::TScreenStep m_step;
};

//! Returns at once when no sale screen is opening; else when its opening ends, or once `leave`
//! (if given) is set under the openings' notice (TSaleScreenPreload::Wait).
void WaitWhileSaleScreenOpens(const std::atomic<bool> *leave = nullptr);

//! Waits for the program's sale screen preload under way, if any (before the cache is reset).
void WaitForSaleScreenPreload();
//! The program's sale screen preload (made by the sale frame), and its end.
void RegisterSaleScreenPreload(TSaleScreenPreload *preload);
void ForgetSaleScreenPreload(const TSaleScreenPreload *preload);

} // namespace shell
