#include "params/cache/ParamCache.h"

#include <cctype>
#include <unordered_map>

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

std::shared_ptr<services::TCacheEntry> TKeyMemo::Recall(services::ICacheContext &cache)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_cache != &cache || !m_entry)
        return nullptr;
    if (m_entry->IsDropped()) {
        m_entry.reset();
        return nullptr;
    }
    m_entry->SetHits(m_entry->GetHits() + 1);
    return m_entry;
}

std::shared_ptr<services::TCacheEntry> TKeyMemo::Find(services::ICacheContext &cache)
{
    std::shared_ptr<services::TCacheEntry> entry = cache.GetCache(m_key);
    const bool lasting =
        entry && entry->GetHitLimit() == -1 && entry->GetExpiresAt().Value() == -1.0;
    std::lock_guard<std::mutex> guard(m_lock);
    m_cache = &cache;
    m_entry = lasting ? entry : nullptr;
    return entry;
}

} // namespace params::cache
