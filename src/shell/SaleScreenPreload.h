// The sale screen's lists read ahead: once the cashier is in, a worker with a database session
// of its own reads the cached lists the sale screen reads as it opens (sale::ReadOpeningLists),
// so that tile 1 finds them cached and does only its own work. The cache is the hand-over: a
// list the screen asks for while the worker reads it waits for that read (the cache reads one
// key once), and one the worker has not reached yet the screen reads itself, which the worker
// then finds cached. A reset of the cache (a new login, a new day, a download) waits for the
// worker first, so that nothing it read before the reset stays after it.
#pragma once

#include <functional>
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
    //! Waits for the worker under way, if any.
    void Wait();

private:
    localdb::TShopDBPool &m_pool;
    std::function<void()> m_read;
    std::thread m_worker;
};

//! Waits for the program's sale screen preload under way, if any (before the cache is reset).
void WaitForSaleScreenPreload();
//! The program's sale screen preload (made by the sale frame), and its end.
void RegisterSaleScreenPreload(TSaleScreenPreload *preload);
void ForgetSaleScreenPreload(const TSaleScreenPreload *preload);

} // namespace shell
