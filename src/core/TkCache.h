// The process-wide store of named result lists (branches, item lists, the logged-in user...).
// An entry ends by time, by a number of look-ups, or by removal; a worker thread drops ended
// entries every 30 seconds under the same lock as every other operation.
//
// Names are folded byte by byte over their GBK bytes (only a-z change), so "Branch" and
// "BRANCH" name one entry while Chinese names match only themselves. Entries are shared: a
// caller that got an entry keeps it, and its list, alive after the entry has left the cache
// (a worker thread reading a list while the user-interface thread resets the cache stays safe).
#pragma once

#include "core/TDateTime.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace core {

//! Upper-cases a-z byte by byte over the GBK bytes of a UTF-8 name and gives the folded GBK bytes.
std::string FoldCacheName(std::string_view utf8Name);

//! What every cache entry offers, whatever list it holds.
class TTkCacheEntryBase
{
public:
    TTkCacheEntryBase(std::string name,
                      int hitLimit,
                      TDateTime expiresAt,
                      std::shared_ptr<const IClock> clock);
    virtual ~TTkCacheEntryBase();
    TTkCacheEntryBase(const TTkCacheEntryBase &) = delete;
    TTkCacheEntryBase &operator=(const TTkCacheEntryBase &) = delete;

    //! True when the hits reached the limit or the lifetime has passed.
    bool IsExpired() const;
    //! -1.0 when the entry never ends by time.
    TDateTime GetExpiresAt() const { return m_expiresAt; }
    //! -1 when there is no limit.
    int GetHitLimit() const { return m_hitLimit; }
    //! The folded name (UTF-8).
    const std::string &GetName() const { return m_name; }
    int GetHits() const { return m_hits.load(); }
    //! A negative value is ignored.
    void SetHits(int value);
    //! The element count of the list.
    virtual int GetCount() const = 0;
    //! True once the entry has left its cache (removed, cleared, ended, or the cache destroyed).
    //! A holder that remembers an entry asks this in place of searching the cache again.
    bool IsDropped() const { return m_dropped.load(std::memory_order_acquire); }
    void MarkDropped() { m_dropped.store(true, std::memory_order_release); }

private:
    std::string m_name;
    int m_hitLimit;
    std::atomic<int> m_hits{0};
    std::atomic<bool> m_dropped{false};
    TDateTime m_expiresAt;
    std::shared_ptr<const IClock> m_clock;
};

//! An entry holding one list of type TData (anything with GetCount()).
template <class TData>
class TTkCacheEntry final : public TTkCacheEntryBase
{
public:
    TTkCacheEntry(std::string name,
                  int hitLimit,
                  TDateTime expiresAt,
                  std::shared_ptr<const IClock> clock,
                  std::unique_ptr<TData> data)
        : TTkCacheEntryBase(std::move(name), hitLimit, expiresAt, std::move(clock))
        , m_data(std::move(data))
    {}
    //! The cached list itself, not a copy; it belongs to the entry.
    TData *GetData() const { return m_data.get(); }
    int GetCount() const override { return m_data ? static_cast<int>(m_data->GetCount()) : 0; }

private:
    std::unique_ptr<TData> m_data;
};

//! The list, the lock and the sweep; typed access is TTkCacheT below.
class TTkCacheStore
{
public:
    static constexpr std::chrono::milliseconds kSweepPeriod{30000};

    //! Starts the sweep thread at once; its first sweep runs one period after creation.
    explicit TTkCacheStore(std::shared_ptr<const IClock> clock = nullptr,
                           std::chrono::milliseconds sweepPeriod = kSweepPeriod);
    //! Stops the sweep and waits for its thread.
    virtual ~TTkCacheStore();
    TTkCacheStore(const TTkCacheStore &) = delete;
    TTkCacheStore &operator=(const TTkCacheStore &) = delete;

    //! Drops the entry of that name, if any.
    void Remove(const std::string &name);
    //! Drops every entry.
    void Clear();
    //! Entries in the list, ended ones included.
    int EntryCount() const;

    //! Drops every ended entry now (the sweep thread calls it every period).
    void SweepExpired();
    //! Sweeps done by the sweep thread so far.
    std::uint64_t SweepsDone() const;
    //! Waits until the sweep thread has done more than `done` sweeps or the time-out passed;
    //! gives the sweeps done.
    std::uint64_t WaitForSweepAfter(std::uint64_t done, std::chrono::milliseconds timeout) const;

protected:
    using EntryPtr = std::shared_ptr<TTkCacheEntryBase>;
    using MakeEntry = std::function<EntryPtr(
        std::string foldedName, TDateTime expiresAt, std::shared_ptr<const IClock> clock)>;

    //! Raises "Duplicated name " + name when the name is taken; otherwise appends make(...).
    void Insert(const std::string &name, int lifetimeMinutes, const MakeEntry &make);
    //! The live entry of that name, counting a hit; an ended one is dropped.
    EntryPtr Find(const std::string &name);

private:
    int IndexOfName(const std::string &folded) const;
    void SweepLoop();

    std::shared_ptr<const IClock> m_clock;
    std::chrono::milliseconds m_period;
    mutable std::mutex m_mutex;
    std::vector<EntryPtr> m_entries;
    std::vector<std::string> m_folded;

    mutable std::mutex m_sweepMutex;
    mutable std::condition_variable m_sweepCv;
    bool m_stop = false;
    std::uint64_t m_sweeps = 0;
    std::thread m_thread;
};

//! The named cache over lists of type TData.
template <class TData>
class TTkCacheT final : public TTkCacheStore
{
public:
    using Entry = TTkCacheEntry<TData>;
    using TTkCacheStore::TTkCacheStore;

    //! Stores the list under the name. A hit limit of -1 means none; a lifetime of 0 minutes or
    //! less means none. On "Duplicated name <name>" nothing is stored and `data` stays the
    //! caller's; otherwise the cache owns it.
    void
    Add(const std::string &name, std::unique_ptr<TData> &&data, int hitLimit, int lifetimeMinutes)
    {
        Insert(name,
               lifetimeMinutes,
               [&](std::string folded, TDateTime expiresAt, std::shared_ptr<const IClock> clock) {
                   // The list moves only once the entry's memory is there.
                   auto entry = std::make_shared<Entry>(
                       std::move(folded), hitLimit, expiresAt, std::move(clock), std::move(data));
                   return entry;
               });
    }

    //! The live entry of that name (a hit is counted), or null.
    std::shared_ptr<Entry> Get(const std::string &name)
    {
        return std::static_pointer_cast<Entry>(Find(name));
    }
};

} // namespace core
