// The item cache after the login on a real embedded database of 100,000 items (each with its
// barcode and the branch's attributes row), over the till's real local services:
// - from the post-login step to the first event the screen thread serves: the fill off the
//   screen thread against the fill on it that the step ran before (the baseline);
// - a barcode scanned while the fill runs (served from the database by its barcode) against the
//   same scan on the filled cache;
// - the stock check's catalogue-wide answer at the first scan: known from the fill against
//   counting it on the scan as the first scan did before (the baseline), beside a later scan;
// - a broadcast of 100 changed items merged into the filled cache: the screen thread's time and
//   its longest hold, the merge prepared off the thread and swapped in against the merge on it
//   (the baseline);
// - the first scan after a download's whole refresh against the second: nothing left over from
//   the replaced lists (their freeing, an index of theirs to build anew) on the first;
// - what the filled item cache holds per item (the allocator's figure before and after), by part,
//   with the free blocks the fill leaves scattered between what it keeps, and the sale-enabled
//   copy of the attributes on a branch that sells every row, beside the copy of cloned rows it
//   was before.
#include "BenchDatabase.h"
#include "QuietLog.h"

#include "config/TenantLists.h"
#include "localdb/AutoCommit.h"
#include "localdb/LocalService.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/items/LocalPOSItemService.h"
#include "localdb/storematrix/LocalStoreMatrixService.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/sync.h"
#include "model/runtime/CloneOf.h"
#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemLookup.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemRules.h"
#include "params/retail/ListGetters.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "sale/BarcodeSearch.h"
#include "sale/SaleScreenModel.h"
#include "shell/ItemCacheFill.h"
#include "support/TestHost.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <soci/soci.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

constexpr int kItems = 100000;

struct TFillTill
{
    TFillTill()
    {
        services::SetHost(&host);
        localdb::SetShopDBPool(database.pool.get());
        localdb::RegisterLocalDbServices();
        localdb::RegisterLocalItemServices();
        localdb::RegisterLocalStoreMatrixServices();
        localdb::TUpgradeSettings upgrade;
        upgrade.TenantCode = "1001";
        localdb::UpgradeSchema1(*database.pool, upgrade);
        soci::session &session = database.pool->GetConnection();
        model::TSystemBook book;
        book.BookCode = "1001";
        book.BookName = "测试";
        localdb::TSystemBookFBDao(session, "Firebird").Save(book);
        const std::string n = std::to_string(kItems);
        // The numbers 1 to 100,000 as a cross join of five digit tables: plain statements, no
        // PSQL variable (whose colon the binding would take for a parameter).
        std::string digit = "(SELECT 0 AS x FROM RDB$DATABASE";
        for (int d = 1; d < 10; ++d)
            digit += " UNION ALL SELECT " + std::to_string(d) + " FROM RDB$DATABASE";
        digit += ")";
        const std::string numbers = "(SELECT 1 + a.x + 10 * b.x + 100 * c.x + 1000 * e.x + 10000 * f.x AS i FROM "
                                    + digit + " a, " + digit + " b, " + digit + " c, " + digit + " e, " + digit
                                    + " f) n";
        session << "INSERT INTO pos_item (item_num, system_book_code, item_code, item_barcode, item_name, "
                   "store_item_pinyin, item_type, item_unit, item_department, item_category, item_regular_price, "
                   "item_level2_price, item_level3_price, item_level4_price, store_item_in_tax, store_item_out_tax, "
                   "store_item_flag, item_pos_change_price_flag, item_min_price, item_del_tag, "
                   "item_eliminative_flag, item_sale_no_store) "
                   "SELECT i, '1001', 'C' || i, '690' || LPAD(i, 10, '0'), '商品' || i, 'SP' || i, 1, '个', "
                   "'食品', '01', 2 + MOD(i, 97) * 0.5, 0, 0, 0, 13, 13, 1, 0, 0, 0, 0, 1 FROM " + numbers;
        session << "INSERT INTO item_bar (item_num, item_bar_num, system_book_code, item_bar_code, "
                   "item_bar_create_date) SELECT i, 1, '1001', '690' || LPAD(i, 10, '0'), CURRENT_DATE FROM "
                       + numbers;
        session << "INSERT INTO store_matrix (item_num, system_book_code, branch_num, store_matrix_base_stock, "
                   "store_matrix_reorder_point, store_matrix_reorder_qty, store_matrix_cust_order_qty, "
                   "store_matrix_price_enabled, store_matrix_not_store_item) SELECT i, '1001', 7, 0, 0, 0, 0, 0, "
                   "IIF(MOD(i, 1000) = 0, 1, 0) FROM " + numbers;
        localdb::FinishAutoStatement(session, true);

        localdb::FinishAutoStatement(session, true);
        state.Book = "1001";
        state.Branch = 7;
    }
    ~TFillTill()
    {
        localdb::UnregisterLocalStoreMatrixServices();
        localdb::UnregisterLocalItemServices();
        localdb::UnregisterLocalDbServices();
        localdb::SetShopDBPool(nullptr);
        services::SetHost(nullptr);
    }
    //! The lists of a fill gone, as at the login.
    void Forget()
    {
        host.ResetCache();
        params::ResetBranchInventoryChecks();
    }

    benchsupport::TBenchDatabase database{"till-fill-bench"};
    testsupport::TestHost host;
    params::TFactoryParamSources sources;
    config::TTenantLists lists;
    params::TSessionState state{host, host, sources, lists};
};

TFillTill &Till()
{
    static TFillTill till;
    return till;
}

QCoreApplication &App()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

//! The calling thread's processor time so far.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

//! The heap the filled item cache holds (the sellable list, the branch's attributes and their
//! sale-enabled copy, the look-ups), per item, and each part's share of it in the order the fill
//! builds them: the branch's attributes, their sale-enabled copy, the sellable list (the records
//! with their barcodes), the barcode look-up, the code and pinyin look-up. Goal: at most 1.5 KB
//! an item.
void BM_ItemCacheBytesPerItem(benchmark::State &state)
{
    TFillTill &till = Till();
    params::TScopedSession scoped(till.state);
    double perItem = 0;
    double parts[5] = {};
    double freeBlocks = 0;
    for (auto _ : state) {
        till.Forget();
        sale::PrepareItemLookups(nullptr);
        malloc_trim(0);
        const std::size_t before = mallinfo2().uordblks;
        std::size_t at = before;
        auto part = [&](double &into) {
            const std::size_t now = mallinfo2().uordblks;
            into = (static_cast<double>(now) - static_cast<double>(at)) / kItems;
            at = now;
        };
        params::WorkOutBranchInventoryChecks();
        params::GetCacheStoreMatrix();
        part(parts[0]);
        params::GetSaleEnabledStoreMatrices();
        part(parts[1]);
        const auto list = params::FillItemCacheLists();
        part(parts[2]);
        benchmark::DoNotOptimize(sale::BarcodeCandidates(list, "6900000000001"));
        part(parts[3]);
        benchmark::DoNotOptimize(sale::CodeOrPinyinCandidates(list, "C1", false));
        part(parts[4]);
        sale::PrepareItemLookups(list);
        const struct mallinfo2 filled = mallinfo2();
        perItem = static_cast<double>(filled.uordblks - before) / kItems;
        freeBlocks = static_cast<double>(filled.ordblks);
    }
    state.counters["bytes_per_item"] = perItem;
    state.counters["attributes"] = parts[0];
    state.counters["sale_copy"] = parts[1];
    state.counters["items"] = parts[2];
    state.counters["barcode_index"] = parts[3];
    state.counters["code_index"] = parts[4];
    // The free blocks the fill leaves between what it keeps: each copy made and dropped while the
    // list's records are made is one, and hundreds of thousands of them slow every allocation
    // after the fill (the screen's paints among them).
    state.counters["free_blocks"] = freeBlocks;
}
// Once per process, first: a later fill reuses what the allocator kept of the one before.
BENCHMARK(BM_ItemCacheBytesPerItem)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

//! The sale-enabled copy of the branch's attributes on a branch whose every row is enabled for
//! sale, per row: arg 0 the till's copy (the attributes' own records); arg 1 (the baseline) a
//! clone of every row, as the copy was made before.
void BM_SaleEnabledCopyBytesPerRow(benchmark::State &state)
{
    TFillTill &till = Till();
    params::TScopedSession scoped(till.state);
    const bool cloned = state.range(0) != 0;
    double perRow = 0;
    for (auto _ : state) {
        till.Forget();
        {
            auto enabled = std::make_unique<model::TStoreMatrixArray>();
            enabled->Assign(params::GetCacheStoreMatrix().get());
            for (int i = 0; i < enabled->Count(); ++i)
                enabled->GetItems(i)->StoreMatrixSaleEnabled = true;
            params::ReplaceCacheStoreMatrix(std::move(enabled));
        }
        const auto rows = params::GetCacheStoreMatrix();
        malloc_trim(0);
        const std::size_t before = mallinfo2().uordblks;
        std::unique_ptr<model::TStoreMatrixArray> clones;
        std::shared_ptr<const model::TStoreMatrixArray> copy;
        if (cloned) {
            clones = std::make_unique<model::TStoreMatrixArray>();
            for (int i = 0; i < rows->Count(); ++i)
                clones->Add(model::CloneOf(*rows->GetItems(i)));
        } else {
            copy = params::GetSaleEnabledStoreMatrices();
        }
        const std::size_t after = mallinfo2().uordblks;
        if ((cloned ? clones->Count() : copy->Count()) != rows->Count()) {
            state.SkipWithError("the copy does not hold every row");
            break;
        }
        perRow = (static_cast<double>(after) - static_cast<double>(before)) / rows->Count();
    }
    state.counters["bytes_per_row"] = perRow;
}
BENCHMARK(BM_SaleEnabledCopyBytesPerRow)->ArgName("cloned")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
    ->Iterations(1);

//! Time from the post-login step to the first event the thread serves afterwards. Arg 0: the
//! fill off the screen thread; arg 1 (the baseline): the fill on it, as the step ran before.
//! Goal: under 300 ms off the thread. The counter "filled_ms" is the time until the lists were in.
void BM_LoginToFirstEvent(benchmark::State &state)
{
    App();
    TFillTill &till = Till();
    params::TScopedSession scoped(till.state);
    const bool onTheThread = state.range(0) != 0;
    double filledSum = 0;
    for (auto _ : state) {
        till.Forget();
        bool served = false;
        bool filled = false;
        const auto start = std::chrono::steady_clock::now();
        double filledAt = 0;
        shell::TItemCacheFill fill(*till.database.pool, [&] {
            filled = true;
            filledAt = Since(start);
        });
        if (onTheThread) {
            params::GetCacheStoreMatrix();
            sale::PrepareItemLookups(params::GetCacheFilterPosItems());
            filled = true;
            filledAt = Since(start);
        } else {
            fill.Start();
        }
        QMetaObject::invokeMethod(&App(), [&] { served = true; }, Qt::QueuedConnection);
        while (!served)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(Since(start));
        fill.Wait();
        if (!filled || !params::PeekCacheFilterPosItems()
            || params::PeekCacheFilterPosItems()->Count() != kItems) {
            state.SkipWithError("the fill did not bring the items in");
            break;
        }
        filledSum += filledAt;
    }
    state.counters["filled_ms"] = benchmark::Counter(filledSum * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoginToFirstEvent)->ArgName("on_screen_thread")->Arg(0)->Arg(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(3);

//! A barcode scanned while the fill runs (held inside its read of the item list, so that every
//! scan meets it): served from the database by its barcode. Goal: within 100 ms.
void BM_ScanWhileFilling(benchmark::State &state)
{
    App();
    TFillTill &till = Till();
    params::TScopedSession scoped(till.state);
    till.Forget();
    shell::TItemCacheFill fill(*till.database.pool, nullptr);
    {
        const std::lock_guard<std::mutex> hold(params::cache::KeyLock(
            std::string(params::cachekey::FilterPosItemsFirst) + "|" + params::cachekey::FilterPosItemsSecond));
        fill.Start();
        int i = 0;
        for (auto _ : state) {
            const std::string code = "690" + std::string(10 - std::to_string(1 + i % kItems).size(), '0')
                                     + std::to_string(1 + i % kItems);
            i += 7919;
            const sale::TItemSearchResult found = sale::FindPosItemByBarcode(code, false, nullptr);
            if (found.Result != 1) {
                state.SkipWithError("the scan found nothing");
                break;
            }
        }
    }
    fill.Wait();
}
BENCHMARK(BM_ScanWhileFilling)->Unit(benchmark::kMicrosecond);

//! The baseline: the same scans on the filled cache.
void BM_ScanOnTheFilledCache(benchmark::State &state)
{
    TFillTill &till = Till();
    params::TScopedSession scoped(till.state);
    sale::PrepareItemLookups(params::GetCacheFilterPosItems());
    int i = 0;
    for (auto _ : state) {
        const std::string code = "690" + std::string(10 - std::to_string(1 + i % kItems).size(), '0')
                                 + std::to_string(1 + i % kItems);
        i += 7919;
        if (sale::FindPosItemByBarcode(code, false, nullptr).Result != 1) {
            state.SkipWithError("the scan found nothing");
            break;
        }
    }
}
BENCHMARK(BM_ScanOnTheFilledCache)->Unit(benchmark::kMicrosecond);

//! What the sale screen's category tiles walk on the screen thread once the first fill is in:
//! the labels the till's items use, over the whole sellable list. Goal: within one frame (16 ms).
void BM_UsedLabelsAfterTheFill(benchmark::State &state)
{
    TFillTill &till = Till();
    params::TScopedSession scoped(till.state);
    if (!params::GetCacheFilterPosItems()) {
        state.SkipWithError("no item list");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(params::GetUsedItemLabelNums());
}
BENCHMARK(BM_UsedLabelsAfterTheFill)->Unit(benchmark::kMillisecond);

//! The first scan's look-up and its stock check's catalogue-wide answers, each iteration on a
//! till whose answers are new. Arg 0: the first scan after the fill, which worked the answers out
//! (not timed); arg 1 (the baseline): the first scan counting them, as it did before; arg 2: a
//! later scan. Goal: the first within 2x a later one.
void BM_FirstScanStockCheck(benchmark::State &state)
{
    TFillTill &till = Till();
    params::TScopedSession scoped(till.state);
    sale::PrepareItemLookups(params::FillItemCacheLists());
    const int which = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (which != 2) {
            params::ResetBranchInventoryChecks();
            if (which == 0)
                params::FillItemCacheLists();
        }
        const auto start = std::chrono::steady_clock::now();
        const bool found = sale::FindPosItemByBarcode("6900000004711", false, nullptr).Result == 1;
        const bool checks = params::BranchChecksInventory() && params::BranchChecksInventoryCount();
        state.SetIterationTime(Since(start));
        benchmark::DoNotOptimize(checks);
        if (!found) {
            state.SkipWithError("the scan found nothing");
            break;
        }
    }
}
BENCHMARK(BM_FirstScanStockCheck)->ArgName("first_counted_later")->Arg(0)->Arg(1)->Arg(2)->UseManualTime()
    ->Iterations(20)->Unit(benchmark::kMicrosecond);


//! A broadcast of 100 changed items (new prices) merged into the filled cache of 100,000 under
//! the real sale screen's model, which then shows the new list, and the sale's first reads of it
//! (a scan, an item by number, the branch's row of it). Arg 0: the merge prepared off the screen
//! thread and swapped in; arg 1 (the baseline): the screen model's merge on the screen thread, as
//! the sale frame ran it before. The time is the screen thread's own processor time: the call,
//! each slice of the event loop until the swap (a slice waiting for the worker costs nothing),
//! the first reads; "hold_ms" is its longest single hold, "swap_ms" the swap's slice with the
//! screen's showing of the new list. Goal: no hold longer than a frame (16 ms). Arg 2: a
//! download's whole refresh (the lists read anew off the thread) on the same road, for its hold.
void BM_BroadcastMergeScreenTime(benchmark::State &state)
{
    App();
    TFillTill &till = Till();
    params::TScopedSession scoped(till.state);
    const bool onTheThread = state.range(0) == 1;
    const bool whole = state.range(0) == 2;
    sale::PrepareItemLookups(params::FillItemCacheLists());
    sale::TSaleEnv env;
    env.Session = &till.state;
    sale::TSaleScreenModel screen(env);
    screen.UseItemCache();
    shell::TItemCacheFill fill(*till.database.pool, [&] { screen.UseItemCache(); },
                               [&] { return screen.ItemsShowing(params::PeekCacheFilterPosItems()); });
    double longest = 0;
    double swap = 0;
    double reads = 0;
    double round = 0;
    for (auto _ : state) {
        round += 1;
        auto changes = std::make_unique<model::TPosItemArray>();
        for (int num = 1; num <= kItems; num += kItems / 100) {
            auto item = model::CloneOf(*params::FindCachedPosItemByNum(num));
            item->ItemRegularPrice = 100 + round;
            changes->Add(std::move(item));
        }
        double spentAll = 0;
        double hold = 0;
        auto slice = [&](auto &&work) {
            const double start = ThreadSeconds();
            work();
            const double spent = ThreadSeconds() - start;
            spentAll += spent;
            hold = std::max(hold, spent);
            return spent;
        };
        if (onTheThread) {
            model::TSynchBasic set;
            set.SetPosItemList(std::move(changes));
            swap = std::max(swap, slice([&] { screen.RefreshItemCache(&set); }));
        } else {
            slice([&] {
                if (whole)
                    fill.Refresh();
                else
                    fill.Merge(std::move(changes), nullptr);
            });
            while (fill.Preparing())
                swap = std::max(swap, slice([] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }));
        }
        bool priced = false;
        reads = std::max(reads, slice([&] {
            const sale::TItemSearchResult found = sale::FindPosItemByBarcode("6900000000001", false, nullptr);
            const auto item = params::FindCachedPosItemByNum(1 + kItems / 100);
            benchmark::DoNotOptimize(params::FindSaleStoreMatrix("1001", 7, 1 + kItems / 100));
            // a whole refresh reads the prices the database holds
            const double price = whole ? 2 + ((1 + kItems / 100) % 97) * 0.5 : 100 + round;
            priced = found.Result == 1 && item && item->ItemRegularPrice == price
                     && (whole || found.Item->ItemRegularPrice == price);
        }));
        state.SetIterationTime(spentAll);
        longest = std::max(longest, hold);
        if (!priced) {
            state.SkipWithError("the merged prices are not the sale's");
            break;
        }
    }
    state.counters["hold_ms"] = longest * 1e3;
    state.counters["swap_ms"] = swap * 1e3;
    state.counters["first_reads_ms"] = reads * 1e3;
}
BENCHMARK(BM_BroadcastMergeScreenTime)->ArgName("on_screen_thread")->Arg(0)->Arg(1)->Arg(2)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(3);

//! The scans after a download's whole refresh of 100,000 items, prepared off the screen thread
//! and swapped in (no screen shows them, so nothing else reads the new lists first). "second" 0:
//! the first scan after the swap; 1: the second. Goal: the first within 2x the second.
//! "sale_enabled" 1: every attributes row has its own sale setting on, so that the sale-enabled
//! copy holds all 100,000 and its index is the one a scan's sale stop reads.
void BM_FirstScanAfterRefresh(benchmark::State &state)
{
    App();
    TFillTill &till = Till();
    params::TScopedSession scoped(till.state);
    sale::PrepareItemLookups(params::FillItemCacheLists());
    const bool second = state.range(0) != 0;
    const bool saleEnabled = state.range(1) != 0;
    soci::session &db = till.database.pool->GetConnection();
    auto setSaleEnabled = [&](int on) {
        try {
            db << "UPDATE store_matrix SET store_matrix_sale_enabled = " + std::to_string(on);
            localdb::FinishAutoStatement(db, true);
            return true;
        } catch (const std::exception &e) {
            localdb::FinishAutoStatement(db, false);
            state.SkipWithError(e.what());
            return false;
        }
    };
    if (saleEnabled && !setSaleEnabled(1))
        return;
    shell::TItemCacheFill fill(*till.database.pool, nullptr);
    int round = 0;
    for (auto _ : state) {
        fill.Refresh();
        while (fill.Preparing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // the replaced lists let go on their thread, as they are long before a cashier's scan
        fill.Wait();
        double timed = 0;
        bool found = true;
        for (int scan = 0; scan < 2; ++scan) {
            const int num = 1 + (round * 7919 + scan * 104729) % kItems;
            const std::string digits = std::to_string(num);
            const std::string code = "690" + std::string(10 - digits.size(), '0') + digits;
            const auto start = std::chrono::steady_clock::now();
            found = found && sale::FindPosItemByBarcode(code, false, nullptr).Result == 1;
            if (scan == (second ? 1 : 0))
                timed = Since(start);
        }
        ++round;
        state.SetIterationTime(timed);
        if (!found) {
            state.SkipWithError("the scan found nothing");
            break;
        }
    }
    fill.Wait();
    if (saleEnabled)
        setSaleEnabled(0);
}
BENCHMARK(BM_FirstScanAfterRefresh)->ArgNames({"second", "sale_enabled"})->ArgsProduct({{0, 1}, {0, 1}})->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
