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

} // namespace

TSaleScreenPreload::TSaleScreenPreload(localdb::TShopDBPool &pool, std::function<void()> read)
    : m_pool(pool), m_read(read ? std::move(read) : std::function<void()>(sale::ReadOpeningLists))
{
}

TSaleScreenPreload::~TSaleScreenPreload()
{
    Wait();
}

void TSaleScreenPreload::Start()
{
    Wait();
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
    });
}

void TSaleScreenPreload::Wait()
{
    if (m_worker.joinable())
        m_worker.join();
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
