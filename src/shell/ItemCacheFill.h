// The item cache filled off the screen thread: a worker with a database session of its own
// reads the barcodes' item numbers, the stock check's two catalogue-wide answers, the branch's
// attributes, the sellable item list and builds its look-ups, while the screen thread serves
// its events and the sale reads a scanned code's items from the database by their numbers. The
// lists become the sale's all at once, on the screen thread, when the worker is done.
//
// A refresh during the day (a broadcast's changed items, a download of the whole lists) takes
// the same road without leaving the sale in the dark: a worker prepares the new lists beside the
// cached ones (a copy of them with the changes merged in, or the lists read anew) with their
// look-ups, while the sale goes on reading the cached ones; the screen thread then swaps them in
// at once, and the lists they replace are let go on another thread. Changes that arrive while a
// fill or a refresh is under way are queued for the next pass, which starts when it ends.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

namespace localdb {
class TShopDBPool;
}
namespace model {
class TPosItemArray;
class TStoreMatrixArray;
}
namespace params {
class TItemCacheFillMark;
}

namespace shell {

class TItemCacheFill
{
public:
    //! How the screen shows new lists without holding its thread: run on the screen thread once
    //! the lists are in, it answers the work to run off it (what that needs of the screen taken
    //! along), which answers what the screen thread then runs to show them; null: `done` shows them.
    using TShow = std::function<std::function<std::function<void()>()>()>;

    //! `pool`: the database the worker opens its session on. `done` runs on the screen thread
    //! each time new lists are in and `show` has not shown them (the sale screen then shows them).
    TItemCacheFill(localdb::TShopDBPool &pool, std::function<void()> done, TShow show = nullptr);
    //! Waits for a worker still running.
    ~TItemCacheFill();
    TItemCacheFill(const TItemCacheFill &) = delete;
    TItemCacheFill &operator=(const TItemCacheFill &) = delete;

    //! Starts a fill of what is not yet cached; while a fill or a refresh runs, nothing more.
    void Start();
    //! What the first fill's worker waits for before it reads (the sale screen's own lists
    //! read ahead, its opening under way): the fill takes the processor after them.
    void StartAfter(std::function<void()> wait) { m_startAfter = std::move(wait); }
    //! Reads the whole lists anew and swaps them in when ready; the cached ones serve meanwhile.
    void Refresh();
    //! Merges a broadcast's changed items (and the branch's changed attributes, may be null)
    //! into copies of the cached lists and swaps them in when ready.
    void Merge(std::unique_ptr<model::TPosItemArray> items, std::unique_ptr<model::TStoreMatrixArray> matrices);
    //! A fill is under way (its lists are not yet the sale's: they are once the screen's view
    //! of them is built and shown).
    bool Running() const { return static_cast<bool>(m_mark); }
    //! A fill or a refresh is under way, or one is queued.
    bool Preparing() const { return m_busy || HasQueued(); }
    //! Waits for every pass under way or queued and makes its lists the sale's, and for the
    //! lists they replaced to be let go (tests, the end of the run).
    void Wait();

private:
    struct TCodes;
    struct TChange;
    struct TPrepared;

    bool HasQueued() const { return m_whole || !m_changes.empty(); }
    void StartPass();
    void Finish();
    //! The lists are in: the screen shows them, then what they replaced is let go.
    void Show(std::shared_ptr<void> replaced);
    //! The first fill's lists are the sale's: the mark ends, and what served the scans during
    //! the fill goes with what `replaced` holds.
    void EndFillMark(const std::shared_ptr<void> &replaced);
    void Release(std::shared_ptr<const void> replaced);
    void JoinWorker();

    localdb::TShopDBPool &m_pool;
    std::function<void()> m_done;
    std::function<void()> m_startAfter;
    TShow m_show;
    std::unique_ptr<QObject> m_receiver;
    std::unique_ptr<params::TItemCacheFillMark> m_mark;
    std::thread m_worker;
    //! Lets the replaced lists go, so their freeing holds the screen thread up no more than
    //! their building did.
    std::thread m_releaser;
    //! A worker runs, or its end is not yet handled.
    bool m_busy = false;
    //! The barcodes' item numbers of the fill under way, once its worker read them.
    std::mutex m_codesLock;
    std::shared_ptr<const TCodes> m_codes;
    //! The next pass's work: the whole lists read anew, then the changes merged in order.
    bool m_whole = false;
    std::vector<std::shared_ptr<const TChange>> m_changes;
    //! What the last pass's worker prepared, handed over when it ends.
    std::unique_ptr<TPrepared> m_prepared;
    //! While the screen's showing of new lists is built off the thread: what they replaced
    //! (let go once they are shown) and, once built, what shows them.
    bool m_showing = false;
    std::shared_ptr<void> m_replaced;
    std::function<void()> m_shown;
};

} // namespace shell
