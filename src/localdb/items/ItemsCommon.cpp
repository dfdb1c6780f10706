/*
 * Keeps the process-wide item settings behind one mutex and mirrors the column switch into an
 * atomic, which item reads can ask without locking.
 */
#include "localdb/items/ItemsCommon.h"

#include <mutex>

namespace localdb::items {

namespace {

std::mutex g_stateMutex;
TItemsState g_state;
std::atomic<bool> g_fullItemColumns{true};
std::atomic<int> g_orderReadStep{0};

} // namespace

void ConfigureItemsState(TItemsState state)
{
    std::lock_guard lock(g_stateMutex);
    g_fullItemColumns = state.FullItemColumns;
    g_state = std::move(state);
}

TItemsState ItemsState()
{
    std::lock_guard lock(g_stateMutex);
    return g_state;
}

bool FullItemColumns()
{
    return g_fullItemColumns.load(std::memory_order_relaxed);
}

core::TDateTime ItemsNow()
{
    // The shared pointer copied under the lock keeps the clock alive while Now() runs outside it.
    std::shared_ptr<const core::IClock> clock;
    {
        std::lock_guard lock(g_stateMutex);
        clock = g_state.Clock;
    }
    return clock ? clock->Now() : core::Now();
}

std::atomic<int> &OrderReadStep()
{
    return g_orderReadStep;
}

} // namespace localdb::items
