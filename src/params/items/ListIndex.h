// Indexes and memos kept with one cached list. The cache hands out its lists as shared
// pointers that share the cache entry; an index built for a list is kept beside it and answers
// only for that very list: once the entry is replaced (a download, a reset) the next look-up
// builds a new index for the new list, and the old one goes with the old list.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace params::items {

//! True when a and b share one cached entry and point at the same list.
template <class A, class B>
bool SameList(const std::weak_ptr<A> &a, const std::shared_ptr<B> &b)
{
    return !a.owner_before(b) && !b.owner_before(a) && !a.expired() && a.lock().get() == b.get();
}

//! One index of one kind, kept for the list it was built over. A different list (or none)
//! builds anew. The index is built under the lock and never changed afterwards, so a holder
//! may read it on any thread.
//!
//! Every scan asks for its indexes, so the common answer (the same list as this thread's last
//! question) takes no lock: each thread remembers its last answer, which stays right for as
//! long as that list lives, whatever other threads build meanwhile. The memo holds the list's
//! entry only weakly, and it is trusted only while `list` shares that very entry, so an address
//! reused by a later list is never mistaken for the old one. A thread's memo keeps its last
//! index until that thread asks about another list.
template <class TList, class TIndex>
class TListIndex
{
public:
    template <class Build>
    std::shared_ptr<const TIndex> For(const std::shared_ptr<const TList> &list, Build &&build)
    {
        if (!list)
            return nullptr;
        TMemo &memo = Memo();
        if (memo.Owner == this && memo.List == list.get() && SharesEntry(memo.Entry, list))
            return memo.Index;
        return Remember(memo, list, build);
    }
    //! As For without taking a share of the index (a scan's look-up): the index this thread's
    //! memo holds, valid until this thread asks an index of this kind about another list.
    template <class Build>
    const TIndex *Borrow(const std::shared_ptr<const TList> &list, Build &&build)
    {
        if (!list)
            return nullptr;
        TMemo &memo = Memo();
        if (memo.Owner != this || memo.List != list.get() || !SharesEntry(memo.Entry, list))
            Remember(memo, list, build);
        return memo.Index.get();
    }
    //! Makes `index`, built elsewhere over `*list` before the list was cached, the index of the
    //! cached `list` (counted as a build), and this thread's memo. Answers the index it takes the
    //! place of, for the caller to let go where its freeing holds nobody up.
    std::shared_ptr<const TIndex> Adopt(const std::shared_ptr<const TList> &list, std::shared_ptr<const TIndex> index)
    {
        if (!list || !index)
            return nullptr;
        std::shared_ptr<const TIndex> replaced;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            replaced = std::exchange(m_index, index);
            m_list = list;
            ++m_builds;
        }
        Memo() = {this, list.get(), list, std::move(index)};
        return replaced;
    }
    //! Points this thread's memo at the index of `list` (built when there is none) and answers
    //! the index the memo held, for the caller to let go where its freeing holds nobody up.
    template <class Build>
    std::shared_ptr<const TIndex> Repoint(const std::shared_ptr<const TList> &list, Build &&build)
    {
        TMemo &memo = Memo();
        std::shared_ptr<const TIndex> held = std::exchange(memo.Index, nullptr);
        memo = {};
        if (list)
            Remember(memo, list, build);
        return held;
    }
    //! How many indexes were built (tests of the validity rule).
    int Builds() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_builds;
    }

private:
    struct TMemo
    {
        const TListIndex *Owner = nullptr;
        const TList *List = nullptr;
        std::weak_ptr<const TList> Entry;
        std::shared_ptr<const TIndex> Index;
    };

    //! This thread's memo, one for every index of this kind.
    static TMemo &Memo()
    {
        thread_local TMemo memo;
        return memo;
    }

    //! The index of the list, built under the lock when the last one is of another list, and
    //! remembered in `memo`.
    template <class Build>
    std::shared_ptr<const TIndex> Remember(TMemo &memo, const std::shared_ptr<const TList> &list, Build &build)
    {
        std::shared_ptr<const TIndex> index;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_index || !SameList(m_list, list)) {
                m_index = std::make_shared<const TIndex>(build(*list));
                m_list = list;
                ++m_builds;
            }
            index = m_index;
        }
        memo = {this, list.get(), list, index};
        return index;
    }

    //! True when the live `list` shares the remembered entry (a live holder keeps it alive, so
    //! no expiry check is needed and no reference count is touched).
    static bool SharesEntry(const std::weak_ptr<const TList> &entry, const std::shared_ptr<const TList> &list)
    {
        return !entry.owner_before(list) && !list.owner_before(entry);
    }

    mutable std::mutex m_lock;
    std::weak_ptr<const TList> m_list;
    std::shared_ptr<const TIndex> m_index;
    int m_builds = 0;
};

} // namespace params::items
