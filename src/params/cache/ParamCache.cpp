#include "params/cache/ParamCache.h"

#include "params/cache/ParamCacheKeys.h"

#include <atomic>
#include <cctype>
#include <unordered_map>
#include <vector>

namespace params::cache {

std::mutex &KeyLock(const std::string &key)
{
    static std::mutex mapLock;
    static std::unordered_map<std::string, std::unique_ptr<std::mutex>> locks;
    std::string folded = key;
    for (char &c : folded)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::lock_guard<std::mutex> guard(mapLock);
    std::unique_ptr<std::mutex> &slot = locks[folded];
    if (!slot)
        slot = std::make_unique<std::mutex>();
    return *slot;
}

namespace {

//! The entry is held weakly: a list that leaves the cache is freed by whoever lets go of it
//! last (the thread that replaced it, on its own releaser), never by a thread's next look-up
//! noticing it left (a scan on the screen thread would pay for freeing a whole item list).
struct TMemoSlot
{
    services::ICacheContext *Cache = nullptr;
    std::weak_ptr<services::TCacheEntry> Entry;
};

std::vector<TMemoSlot> &ThreadSlots()
{
    thread_local std::vector<TMemoSlot> slots;
    return slots;
}

} // namespace

TKeyMemo::TKeyMemo(std::string key)
    : m_key(std::move(key))
{
    static std::atomic<std::size_t> next{0};
    m_slot = next.fetch_add(1);
}

std::shared_ptr<services::TCacheEntry> TKeyMemo::Recall(services::ICacheContext &cache) const
{
    std::vector<TMemoSlot> &slots = ThreadSlots();
    if (m_slot >= slots.size())
        return nullptr;
    TMemoSlot &slot = slots[m_slot];
    if (slot.Cache != &cache)
        return nullptr;
    std::shared_ptr<services::TCacheEntry> entry = slot.Entry.lock();
    if (!entry)
        return nullptr;
    if (entry->IsDropped()) {
        // A list that has left the cache: forgotten; whoever holds it last frees it.
        slot.Entry.reset();
        return nullptr;
    }
    return entry;
}

std::shared_ptr<services::TCacheEntry> TKeyMemo::Find(services::ICacheContext &cache) const
{
    std::shared_ptr<services::TCacheEntry> entry = cache.GetCache(m_key);
    const bool lasting =
        entry && entry->GetHitLimit() == -1 && entry->GetExpiresAt().Value() == -1.0;
    std::vector<TMemoSlot> &slots = ThreadSlots();
    if (m_slot >= slots.size())
        slots.resize(m_slot + 1);
    slots[m_slot].Cache = &cache;
    slots[m_slot].Entry = lasting ? entry : std::shared_ptr<services::TCacheEntry>();
    return entry;
}

void DropParamCaches(services::ICacheContext &cache)
{
    for (const std::string &key : cachekey::AllParamCacheKeys())
        cache.RemoveCache(key);
}

} // namespace params::cache
