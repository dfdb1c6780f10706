// Typed get-or-load over the named cache. A hit makes no allocation: the pointer handed out
// shares the cache entry, so a holder keeps a valid record across a Remove.
// A miss loads under a lock of its own key (two threads that miss together load once), adds
// the list with no hit limit and no lifetime, and caches nothing when the load raises.
//
// A getter keeps a TKeyMemo of its key: the entry a thread last found in a cache is handed out
// again while it is still in that cache (such entries never end by time or hits), so a hit
// neither folds the key nor searches the entry list, and counts no hit on the entry. The memo
// holds the entry weakly: it never keeps a list the cache has let go of.
#pragma once

#include "services/context/HostContext.h"

#include <memory>
#include <mutex>
#include <string>

namespace params::cache {

//! The lock of one key, names folded as the cache folds them (letter case ignored).
std::mutex &KeyLock(const std::string &key);

//! One getter's key and, per thread, the entry it last found under it (see above). A thread
//! reads only its own slot, so a hit takes no lock.
class TKeyMemo
{
public:
    explicit TKeyMemo(std::string key);
    TKeyMemo(const TKeyMemo &) = delete;
    TKeyMemo &operator=(const TKeyMemo &) = delete;

    const std::string &Key() const { return m_key; }
    //! The entry this thread remembered for this cache while it is still there; else null.
    std::shared_ptr<services::TCacheEntry> Recall(services::ICacheContext &cache) const;
    //! The cache's entry of the key, remembered when it never ends by time or hits.
    std::shared_ptr<services::TCacheEntry> Find(services::ICacheContext &cache) const;

private:
    std::string m_key;
    std::size_t m_slot;
};

inline const std::string &KeyText(const std::string &key)
{
    return key;
}
inline const std::string &KeyText(const TKeyMemo &memo)
{
    return memo.Key();
}

inline std::shared_ptr<services::TCacheEntry> FindEntry(services::ICacheContext &cache,
                                                        const std::string &key)
{
    return cache.GetCache(key);
}
inline std::shared_ptr<services::TCacheEntry> FindEntry(services::ICacheContext &cache,
                                                        TKeyMemo &memo)
{
    if (auto hit = memo.Recall(cache))
        return hit;
    return memo.Find(cache);
}

//! The cached list of the key as its type, sharing the entry; null when not cached.
template <class TArray, class Key>
std::shared_ptr<const TArray> Peek(services::ICacheContext &cache, Key &&key)
{
    std::shared_ptr<services::TCacheEntry> entry = FindEntry(cache, key);
    if (!entry || !entry->GetData())
        return nullptr;
    auto *list = static_cast<const TArray *>(entry->GetData());
    return std::shared_ptr<const TArray>(std::move(entry), list);
}

//! A list getter: the cached list, or load() (a std::unique_ptr<TArray>, possibly null)
//! added under the key. A null load caches nothing and answers null.
template <class TArray, class Key, class Load>
std::shared_ptr<const TArray> GetList(services::ICacheContext &cache, Key &&key, Load &&load)
{
    if (auto hit = Peek<TArray>(cache, key))
        return hit;
    std::lock_guard<std::mutex> guard(KeyLock(KeyText(key)));
    if (auto hit = Peek<TArray>(cache, key))
        return hit;
    std::unique_ptr<TArray> loaded = load();
    if (!loaded)
        return nullptr;
    cache.AddCache(KeyText(key), std::move(loaded), -1, -1);
    return Peek<TArray>(cache, key);
}

//! A single-object getter: element 0 of the cached one-element list; on a miss load() (a
//! std::unique_ptr<T>) is wrapped and cached. Nothing stored: a new default record that
//! belongs to the caller, and nothing is cached, so the next call asks again.
template <class TArray, class T, class Key, class Load>
std::shared_ptr<const T> GetSingle(services::ICacheContext &cache, Key &&key, Load &&load)
{
    auto first = [](std::shared_ptr<const TArray> list) -> std::shared_ptr<const T> {
        if (!list || list->Count() < 1)
            return nullptr;
        const T *record = list->GetItems(0);
        return std::shared_ptr<const T>(std::move(list), record);
    };
    if (auto hit = first(Peek<TArray>(cache, key)))
        return hit;
    std::lock_guard<std::mutex> guard(KeyLock(KeyText(key)));
    if (auto hit = first(Peek<TArray>(cache, key)))
        return hit;
    std::unique_ptr<T> loaded = load();
    if (!loaded)
        return std::make_shared<const T>();
    auto list = std::make_unique<TArray>();
    list->Add(std::move(loaded));
    cache.AddCache(KeyText(key), std::move(list), -1, -1);
    return first(Peek<TArray>(cache, key));
}

} // namespace params::cache
