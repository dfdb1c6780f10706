/*
 * Names are folded first and then compared as plain bytes in a linear search over two parallel
 * vectors, m_folded and m_entries, where one index must mean the same entry in both. Look-ups,
 * removals and sweeps change the two together under m_mutex and mark an entry dropped as it
 * leaves. The stop flag and the sweep count sit under a second mutex, m_sweepMutex, so waiting for
 * a sweep does not block look-ups. An ended entry leaves on the look-up that finds it or at the
 * next sweep.
 */
#include "core/TkCache.h"

#include "core/Exception.h"
#include "core/Gbk.h"

namespace core {

std::string FoldCacheName(std::string_view utf8Name)
{
    std::string bytes = Utf8ToGbk(utf8Name, GbkMode::Lenient);
    // The loop sees bytes, not characters: the second byte of a GBK pair can lie in a-z and is
    // then folded too, so the result is a key for comparing.
    for (char &c : bytes) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return bytes;
}

TTkCacheEntryBase::TTkCacheEntryBase(std::string name,
                                     int hitLimit,
                                     TDateTime expiresAt,
                                     std::shared_ptr<const IClock> clock)
    : m_name(std::move(name))
    , m_hitLimit(hitLimit)
    , m_expiresAt(expiresAt)
    , m_clock(std::move(clock))
{}

TTkCacheEntryBase::~TTkCacheEntryBase() = default;

bool TTkCacheEntryBase::IsExpired() const
{
    // Find tests this before it counts: with a limit of 2 the look-ups at 0 and 1 hits succeed,
    // and the third finds 2 >= 2 and gets null.
    if (m_hitLimit != -1 && m_hits.load() >= m_hitLimit)
        return true;
    if (m_expiresAt.Value() != -1.0) {
        const TDateTime now = m_clock ? m_clock->Now() : Now();
        if (now >= m_expiresAt)
            return true;
    }
    return false;
}

void TTkCacheEntryBase::SetHits(int value)
{
    if (value >= 0)
        m_hits.store(value);
}

TTkCacheStore::TTkCacheStore(std::shared_ptr<const IClock> clock,
                             std::chrono::milliseconds sweepPeriod)
    : m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
    , m_period(sweepPeriod)
{
    m_thread = std::thread([this] { SweepLoop(); });
}

TTkCacheStore::~TTkCacheStore()
{
    {
        // Set under the mutex, the flag cannot slip in between the worker's test of m_stop and its
        // sleep, which would lose the notify. The join comes before the entries are touched
        // because a sweep may still be running.
        std::lock_guard lock(m_sweepMutex);
        m_stop = true;
    }
    m_sweepCv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    for (const EntryPtr &entry : m_entries)
        entry->MarkDropped();
}

int TTkCacheStore::IndexOfName(const std::string &folded) const
{
    for (std::size_t i = 0; i < m_folded.size(); ++i) {
        if (m_folded[i] == folded)
            return static_cast<int>(i);
    }
    return -1;
}

void TTkCacheStore::Insert(const std::string &name, int lifetimeMinutes, const MakeEntry &make)
{
    std::string folded = FoldCacheName(name);
    std::lock_guard lock(m_mutex);
    // An ended entry that nothing has dropped yet still holds its name here, so adding it again
    // raises as well.
    if (IndexOfName(folded) >= 0)
        throw Exception("Duplicated name " + name);
    const TDateTime expiresAt =
        lifetimeMinutes > 0 ? IncMinute(m_clock->Now(), lifetimeMinutes) : TDateTime(-1.0);
    // Both vectors get their room before make takes the caller's list; the two push_backs then
    // cannot fail and leave the vectors with different lengths.
    m_folded.reserve(m_folded.size() + 1);
    m_entries.reserve(m_entries.size() + 1);
    EntryPtr entry = make(GbkToUtf8(folded, GbkMode::Lenient), expiresAt, m_clock);
    m_entries.push_back(std::move(entry));
    m_folded.push_back(std::move(folded));
}

TTkCacheStore::EntryPtr TTkCacheStore::Find(const std::string &name)
{
    const std::string folded = FoldCacheName(name);
    std::lock_guard lock(m_mutex);
    const int index = IndexOfName(folded);
    if (index < 0)
        return nullptr;
    EntryPtr entry = m_entries[static_cast<std::size_t>(index)];
    if (entry->IsExpired()) {
        entry->MarkDropped();
        m_entries.erase(m_entries.begin() + index);
        m_folded.erase(m_folded.begin() + index);
        return nullptr;
    }
    // Reading and storing the count are two steps; m_mutex keeps concurrent look-ups from losing a
    // hit.
    entry->SetHits(entry->GetHits() + 1);
    return entry;
}

void TTkCacheStore::Remove(const std::string &name)
{
    const std::string folded = FoldCacheName(name);
    std::lock_guard lock(m_mutex);
    const int index = IndexOfName(folded);
    if (index < 0)
        return;
    m_entries[static_cast<std::size_t>(index)]->MarkDropped();
    m_entries.erase(m_entries.begin() + index);
    m_folded.erase(m_folded.begin() + index);
}

void TTkCacheStore::Clear()
{
    std::lock_guard lock(m_mutex);
    for (const EntryPtr &entry : m_entries)
        entry->MarkDropped();
    m_entries.clear();
    m_folded.clear();
}

int TTkCacheStore::EntryCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_entries.size());
}

void TTkCacheStore::SweepExpired()
{
    std::lock_guard lock(m_mutex);
    // Going backwards, an erase shifts only entries already visited.
    for (std::size_t i = m_entries.size(); i-- > 0;) {
        if (m_entries[i]->IsExpired()) {
            m_entries[i]->MarkDropped();
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            m_folded.erase(m_folded.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

std::uint64_t TTkCacheStore::SweepsDone() const
{
    std::lock_guard lock(m_sweepMutex);
    return m_sweeps;
}

std::uint64_t TTkCacheStore::WaitForSweepAfter(std::uint64_t done,
                                               std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_sweepMutex);
    m_sweepCv.wait_for(lock, timeout, [&] { return m_sweeps > done || m_stop; });
    return m_sweeps;
}

void TTkCacheStore::SweepLoop()
{
    std::unique_lock lock(m_sweepMutex);
    for (;;) {
        if (m_sweepCv.wait_for(lock, m_period, [this] { return m_stop; }))
            return;
        // The sweep runs without m_sweepMutex, so SweepsDone and the destructor need not wait for
        // it. A stop set meanwhile is seen at once, as wait_for tests m_stop before sleeping.
        lock.unlock();
        try {
            SweepExpired();
        } catch (...) {
            // An entry's clock that fails must not end the sweep thread.
        }
        lock.lock();
        ++m_sweeps;
        m_sweepCv.notify_all();
    }
}

} // namespace core
