// The item download of a realistic tenant (100,000 items, one barcode and one branch price
// each, every tenth item with a grade) from the tenant server on loopback, through the real
// clients, JSON readers, paged fetches and the set's store, into a fresh database and again
// into one that holds them; the store alone over the same downloaded lists; and the baseline:
// prepared SOCI inserts of the same rows into pos_item, item_bar, pos_item_grade and
// store_matrix in one transaction. Goals: the storing within 1.5x of the raw inserts, the whole
// download within 3x. The download by command ("STORE_MATRIX") of the same 20 full pages is
// measured the same ways: whole, and its saving of the fetched sets alone (the fetch and the
// JSON are those of the master-data download's figure above).
// Two side tables of the master-data download are measured against raw prepared inserts of the
// same number of rows as well: 100,000 item specifications and 20,000 limited-time barcodes
// (goal: within 1.5x).
#include "BenchDatabase.h"
#include "SyncBenchHost.h"
#include "RawSoci.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/TenantServer.h"
#include "config/TenantLists.h"
#include "core/Logging.h"
#include "localdb/LocalService.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/basedata/BranchFBDao.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/items/ItemDownload.h"
#include "localdb/items/LimitPolicyBarcodeFBDao.h"
#include "localdb/items/LocalPOSItemService.h"
#include "localdb/items/PosItemPackageFBDao.h"
#include "model/promotions.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "localdb/promotions/LocalPolicyPromotionService.h"
#include "localdb/stock/LocalStoreHouseService.h"
#include "config/PosConfig.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "localdb/storematrix/LocalStoreMatrixService.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/SynchSets.h"
#include "model/runtime/CloneOf.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/sync.h"
#include "services/jsonrpc/TJsonCaller.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/SynchRpcService.h"
#include "sync/LocalRetailDataProcess.h"
#include "sync/LocalSyncDataProcess.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>
#include <string>

namespace {

constexpr int kItems = 100000;
constexpr const char *kTenant = "1001";
constexpr int kBranch = 7;

using benchsupport::TBenchHost;
using benchsupport::TCallers;

//! The tenant server with the generated tenant, started once for the run.
struct TTenant
{
    TTenant()
        : server(center)
    {
        server.Tenant(kTenant).SetBranchNum(kBranch);
        server.AddGeneratedItems(kTenant, kItems);
        center.Start(0);
        callers.Caller.Update([&](services::TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = center.Port();
            s.Path = "/tundra-retail-pos/JSON-RPC";
            s.BookCode = kTenant;
        });
        benchsupport::RegisterSyncBenchStores();
    }
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    TCallers callers;
};

TTenant &Tenant()
{
    static TTenant tenant;
    return tenant;
}

//! A database the run is done with: closed, and its files removed but for its lock folder.
//! The embedded engine keeps the lock folder of the first database of the process until the
//! process ends, so no folder of the run is removed while the process lives (the folders are
//! left with their lock folders; the files of the databases go at once).
void Keep(std::unique_ptr<benchsupport::TBenchDatabase> db)
{
    localdb::SetShopDBPool(nullptr);
    db->pool.reset();
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(db->Dir(), ignored))
        if (entry.path().filename() != "lock")
            std::filesystem::remove_all(entry.path(), ignored);
    // never destroyed: its destructor would remove the folder
    static auto *kept = new std::vector<std::unique_ptr<benchsupport::TBenchDatabase>>;
    kept->push_back(std::move(db));
}

//! A fresh database of the till with its tenant and branch, the process-wide one.
std::unique_ptr<benchsupport::TBenchDatabase> FreshDatabase()
{
    auto db = std::make_unique<benchsupport::TBenchDatabase>("till-bench-sync");
    localdb::TUpgradeSettings upgrade;
    upgrade.TenantCode = kTenant;
    localdb::UpgradeSchema1(*db->pool, upgrade);
    model::TSystemBook book;
    book.BookCode = kTenant;
    book.BookName = "基准";
    localdb::TSystemBookFBDao(db->pool->GetConnection(), "Firebird").Save(book);
    model::TBranch branch;
    branch.BookCode = kTenant;
    branch.BranchNum = kBranch;
    branch.BranchCode = "B7";
    branch.BranchName = "七店";
    branch.BranchActived = true;
    localdb::TBranchFBDao(db->pool->GetConnection(), "Firebird", kBranch).Save(branch);
    localdb::SetShopDBPool(db->pool.get());
    return db;
}

struct TEngine
{
    TEngine()
        : retail(services::CoRetailPosRpcService::Create(Tenant().callers))
        , synchClient(services::rpc::CoSynchRpcService::Create(Tenant().callers))
        , member(services::rpc::CoMemberRpcService::Create(Tenant().callers))
        , biz(services::CoBizJsonRpcService::Create(Tenant().callers))
        , engine(host,
                 {retail.get(), synchClient.get(), nullptr, nullptr, member.get(), biz.get(), {}, nullptr, nullptr, {}})
    {}
    TBenchHost host;
    std::unique_ptr<services::IRetailPosRpcService> retail;
    std::unique_ptr<services::rpc::ISynchRpcService> synchClient;
    std::unique_ptr<services::rpc::IMemberRpcService> member;
    std::unique_ptr<services::IBizJsonRpcService> biz;
    synch::TLocalRetailDataProcess engine;
};

//! The whole download of both sets: fetch, JSON and store.
void Download(TEngine &e)
{
    e.engine.FetchPosItemPages(20, core::TDateTime());
    e.engine.FetchStoreMatrixPages(20, core::TDateTime());
}

void BM_DownloadIntoFreshDatabase(benchmark::State &state)
{
    Tenant();
    core::SetLogLevel(core::LogLevel::Error);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = FreshDatabase();
        TEngine e;
        state.ResumeTiming();
        Download(e);
        state.PauseTiming();
        Keep(std::move(db));
        state.ResumeTiming();
    }
}

void BM_DownloadIntoFilledDatabase(benchmark::State &state)
{
    Tenant();
    core::SetLogLevel(core::LogLevel::Error);
    auto db = FreshDatabase();
    TEngine e;
    Download(e);
    for (auto _ : state)
        Download(e);
    Keep(std::move(db));
}

//! The downloaded lists, fetched and read once.
struct TLists
{
    TLists()
    {
        auto db = FreshDatabase();
        TEngine e;
        // recording stores keep the lists instead of storing them
        e.engine.Routes().Replace("商品项目", [&](model::TSynchBasic &set) {
            items = set.SetPosItemList(nullptr);
        });
        e.engine.Routes().Replace("分店分类属性", [&](model::TSynchBasic &set) {
            prices = set.SetStoreMatrixs(nullptr);
        });
        Download(e);
        Keep(std::move(db));
    }
    std::unique_ptr<model::TPosItemArray> items;
    std::unique_ptr<model::TStoreMatrixArray> prices;
};

TLists &Lists()
{
    static TLists lists;
    return lists;
}

std::unique_ptr<model::TSynchBasic> SetOf(const char *name)
{
    return model::MakeSynchBasic(kTenant, kBranch, name, core::Now(), model::NewSynchDigestId());
}

//! Fetch and JSON alone: the pages read into records, nothing stored.
void BM_FetchAndRead(benchmark::State &state)
{
    Tenant();
    core::SetLogLevel(core::LogLevel::Error);
    auto db = FreshDatabase();
    TEngine e;
    e.engine.Routes().Replace("商品项目", [](model::TSynchBasic &) {});
    e.engine.Routes().Replace("分店分类属性", [](model::TSynchBasic &) {});
    for (auto _ : state)
        Download(e);
    Keep(std::move(db));
}

//! The stores alone over the downloaded lists, into a fresh database.
void BM_StoreIntoFreshDatabase(benchmark::State &state)
{
    Tenant();
    TLists &lists = Lists();
    core::SetLogLevel(core::LogLevel::Error);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = FreshDatabase();
        auto items = SetOf("商品项目");
        items->SetPosItemList(model::CloneOf(*lists.items));
        auto prices = SetOf("分店分类属性");
        prices->SetStoreMatrixs(model::CloneOf(*lists.prices));
        localdb::TLocalPOSItemService itemStore(db->pool.get());
        localdb::TLocalStoreMatrixService priceStore(db->pool.get());
        state.ResumeTiming();
        itemStore.Synchronize(items.get(), true);
        priceStore.Synchronize(prices.get());
        state.PauseTiming();
        Keep(std::move(db));
        state.ResumeTiming();
    }
}

//! Raw prepared inserts of the same rows (items, barcodes, grades, branch prices), one
//! transaction.
void BM_RawInserts(benchmark::State &state)
{
    TLists &lists = Lists();
    core::SetLogLevel(core::LogLevel::Error);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = FreshDatabase();
        soci::session &session = db->pool->GetConnection();
        state.ResumeTiming();
        localdb::WithTransaction(session, [&] {
            benchsupport::TPlainInsert item(session, localdb::items::PosItemDownloadTable(), "ITEM_DOWNLOAD_TIME");
            benchsupport::TPlainInsert bar(session, localdb::items::ItemBarDownloadTable(), "item_bar_time");
            benchsupport::TPlainInsert grade(session, localdb::items::PosItemGradeDownloadTable(), nullptr);
            benchsupport::TPlainInsert price(session, localdb::TLocalStoreMatrixService::DownloadTable(), nullptr);
            for (int i = 0; i < lists.items->Count(); ++i) {
                const model::TPosItem &it = *(*lists.items)[i];
                item.Fill(it.ItemNum);
                item.Execute();
                bar.Fill(it.ItemNum);
                bar.Slot("item_bar_code").Text = "69" + std::to_string(it.ItemNum);
                bar.Execute();
                if (it.ItemNum % 10 == 0) {
                    grade.Fill(it.ItemNum);
                    grade.Slot("item_grade_num").Integer = it.ItemNum;
                    grade.Execute();
                }
            }
            for (int i = 0; i < lists.prices->Count(); ++i) {
                const model::TStoreMatrix &p = *(*lists.prices)[i];
                price.Fill(p.ItemNum);
                price.Slot("system_book_code").Text = kTenant;
                price.Slot("branch_num").Integer = kBranch;
                price.Execute();
            }
        });
        state.PauseTiming();
        Keep(std::move(db));
        state.ResumeTiming();
    }
}

//! A whole base-data download of the tenant into a fresh database (its wall time; run it
//! alone under /usr/bin/time for the peak memory).
void BM_WholeBaseData(benchmark::State &state)
{
    Tenant();
    core::SetLogLevel(core::LogLevel::Error);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = FreshDatabase();
        TEngine e;
        state.ResumeTiming();
        try {
            e.engine.DownloadBaseData(false);
        } catch (const std::exception &error) {
            // the run's end (the key restore) needs the main window's host, which a benchmark
            // has not: the data sets are stored by then
            state.SetLabel(error.what());
        }
        state.PauseTiming();
        Keep(std::move(db));
        state.ResumeTiming();
    }
}

} // namespace

//! The download by command of the items and branch prices: fetch, JSON and the saving.
void BM_CommandDownloadIntoFreshDatabase(benchmark::State &state)
{
    Tenant();
    core::SetLogLevel(core::LogLevel::Error);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = FreshDatabase();
        TEngine e;
        // the server repeats each page's boundary record: 100,000 records take 21 pages of 5,000
        e.host.till.CommandPageLimit = 21;
        synch::TLocalSyncDataProcess process(e.host, {e.retail.get(), e.synchClient.get(), nullptr});
        state.ResumeTiming();
        process.DownloadByCommand("STORE_MATRIX");
        state.PauseTiming();
        Keep(std::move(db));
        state.ResumeTiming();
    }
}

//! The saving alone of the command's fetched sets, into a fresh database.
void BM_CommandStoreIntoFreshDatabase(benchmark::State &state)
{
    Tenant();
    TLists &lists = Lists();
    core::SetLogLevel(core::LogLevel::Error);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = FreshDatabase();
        TEngine e;
        synch::TLocalSyncDataProcess process(e.host, {e.retail.get(), e.synchClient.get(), nullptr});
        model::TSynchBasicArray sets;
        auto items = SetOf("商品项目");
        items->SetPosItemList(model::CloneOf(*lists.items));
        sets.Add(std::move(items));
        auto prices = SetOf("分店分类属性");
        prices->SetStoreMatrixs(model::CloneOf(*lists.prices));
        sets.Add(std::move(prices));
        state.ResumeTiming();
        process.SaveCommandDataSets(sets);
        state.PauseTiming();
        Keep(std::move(db));
        state.ResumeTiming();
    }
}

constexpr int kSpecs = 100000;
constexpr int kLimitBarcodes = 20000;

std::unique_ptr<model::TItemSpecArray> SpecList()
{
    auto list = std::make_unique<model::TItemSpecArray>();
    const core::TDateTime when = core::EncodeDateTime(2024, 3, 1, 9, 0, 0, 0);
    for (int i = 1; i <= kSpecs; ++i) {
        model::TItemSpec *spec = list->Add();
        spec->ItemNum = i;
        spec->ItemSpecNum = "S" + std::to_string(i);
        spec->ItemSpecEditTime = when;
        spec->ItemSpecCreateTime = when;
    }
    return list;
}

//! The barcodes of a download; `memo` is the memo of every one (most downloads have none).
std::unique_ptr<model::TLimitPolicyBarcodeArray> LimitBarcodeList(const std::string &memo = {})
{
    auto list = std::make_unique<model::TLimitPolicyBarcodeArray>();
    for (int i = 1; i <= kLimitBarcodes; ++i) {
        model::TLimitPolicyBarcode *barcode = list->Add();
        barcode->Barcode = "28" + std::to_string(1000000 + i);
        barcode->ItemNum = i;
        barcode->BranchNum = kBranch;
        barcode->PolicyType = "ONE_PRICE";
        barcode->BarcodeState = "IN_EFFECT";
        barcode->OnePriceMoney = 9.9;
        barcode->DateFrom = core::EncodeDateTime(2024, 3, 1, 0, 0, 0, 0);
        barcode->DateTo = core::EncodeDateTime(2024, 3, 31, 0, 0, 0, 0);
        barcode->Memo = memo;
    }
    return list;
}

//! A side table's download through its store, into a fresh database.
template <class Store>
void BM_StoreSideTable(benchmark::State &state, Store store)
{
    core::SetLogLevel(core::LogLevel::Error);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = FreshDatabase();
        localdb::TLocalPOSItemService service(db->pool.get());
        state.ResumeTiming();
        store(service);
        state.PauseTiming();
        Keep(std::move(db));
        state.ResumeTiming();
    }
}

//! 100,000 item specifications through the specification store.
void BM_StoreItemSpecs(benchmark::State &state)
{
    const auto specs = SpecList();
    BM_StoreSideTable(state, [&](localdb::TLocalPOSItemService &s) { s.SynchronizeItemSpecs(specs.get()); });
}

//! 20,000 limited-time barcodes through their store.
void BM_StoreLimitBarcodes(benchmark::State &state)
{
    const auto barcodes = LimitBarcodeList();
    BM_StoreSideTable(state, [&](localdb::TLocalPOSItemService &s) { s.SaveLimitPolicyBarcode(kTenant, barcodes.get()); });
}

//! The same barcodes, each with a memo.
void BM_StoreLimitBarcodesWithMemo(benchmark::State &state)
{
    const auto barcodes = LimitBarcodeList("限时特价，每人限购两件");
    BM_StoreSideTable(state, [&](localdb::TLocalPOSItemService &s) { s.SaveLimitPolicyBarcode(kTenant, barcodes.get()); });
}

//! Raw prepared inserts of the same number of rows into item_spec or limit_policy_barcode.
void BM_RawSideInserts(benchmark::State &state, const localdb::TDaoTable &table, int rows)
{
    core::SetLogLevel(core::LogLevel::Error);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = FreshDatabase();
        soci::session &session = db->pool->GetConnection();
        state.ResumeTiming();
        localdb::WithTransaction(session, [&] {
            benchsupport::TPlainInsert insert(session, table, nullptr);
            for (int i = 1; i <= rows; ++i)
                insert.Write(i);
        });
        state.PauseTiming();
        Keep(std::move(db));
        state.ResumeTiming();
    }
}

BENCHMARK(BM_StoreItemSpecs)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_RawSideInserts, item_spec, localdb::TItemSpecFBDao::Table(), kSpecs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
// a store of 20,000 rows takes well under a second: more iterations steady the figure on a
// busy machine (the same number for the store and its baseline)
BENCHMARK(BM_StoreLimitBarcodes)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_StoreLimitBarcodesWithMemo)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_CAPTURE(BM_RawSideInserts, limit_policy_barcode, localdb::TLimitPolicyBarcodeFBDao::Table(),
                  kLimitBarcodes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

BENCHMARK(BM_WholeBaseData)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawInserts)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StoreIntoFreshDatabase)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FetchAndRead)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DownloadIntoFreshDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DownloadIntoFilledDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CommandStoreIntoFreshDatabase)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CommandDownloadIntoFreshDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);
