// The item cache filled off the screen thread: a worker with a database session of its own
// reads the barcodes' item numbers, the stock check's two catalogue-wide answers, the branch's
// attributes, the sellable item list and builds its look-ups, while the screen thread serves
// its events and the sale reads a scanned code's items from the database by their numbers. The lists become the sale's all at once, on the screen
// thread, when the worker is done; a refresh asked for meanwhile runs after it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;

namespace localdb {
class TShopDBPool;
}
namespace params {
class TItemCacheFillMark;
}

namespace shell {

class TItemCacheFill
{
public:
    //! `pool`: the database the worker opens its session on. `done` runs on the screen thread
    //! once the lists are in (the sale screen then shows them).
    TItemCacheFill(localdb::TShopDBPool &pool, std::function<void()> done);
    //! Waits for a worker still running.
    ~TItemCacheFill();
    TItemCacheFill(const TItemCacheFill &) = delete;
    TItemCacheFill &operator=(const TItemCacheFill &) = delete;

    //! Starts a fill of what is not yet cached; while one runs, nothing more.
    void Start();
    //! Drops the lists and fills them anew; while a fill runs, that happens after it.
    void Refresh();
    //! A fill is under way (its lists are not yet the sale's).
    bool Running() const { return static_cast<bool>(m_mark); }
    //! Waits for the running fill and makes its lists the sale's (tests, the end of the run).
    void Wait();

private:
    void Finish();
    struct TCodes;


    localdb::TShopDBPool &m_pool;
    std::function<void()> m_done;
    std::unique_ptr<QObject> m_receiver;
    std::unique_ptr<params::TItemCacheFillMark> m_mark;
    std::thread m_worker;
    //! The barcodes' item numbers of the fill under way, once its worker read them.
    std::mutex m_codesLock;
    std::shared_ptr<const TCodes> m_codes;
    bool m_again = false;
};

} // namespace shell
