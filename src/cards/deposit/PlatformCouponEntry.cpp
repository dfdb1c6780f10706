#include "cards/deposit/PlatformCouponEntry.h"

#include <atomic>

namespace cards {

namespace {

std::atomic<IPlatformCouponEntry *> g_platformCouponEntry{nullptr};

} // namespace

IPlatformCouponEntry *PlatformCouponEntry()
{
    return g_platformCouponEntry.load();
}

void RegisterPlatformCouponEntry(IPlatformCouponEntry *entry)
{
    g_platformCouponEntry.store(entry);
}

} // namespace cards
