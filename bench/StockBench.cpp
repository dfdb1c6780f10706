// The two big stock downloads of a till's daily synchronisation, 100,000 rows each, through
// their local services against the same DELETE and 100,000 inserts done with one raw prepared
// SOCI statement in one transaction. The ratio is what to watch (goal: within 1.5x).
#include "BenchDatabase.h"
#include "localdb/AutoCommit.h"
#include "localdb/LocalService.h"
#include "localdb/stock/LocalInventoryService.h"
#include "localdb/stock/LocalStoreItemClientService.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/sync.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

// Rows in each download. The seeding, both service runs and both raw runs depend on the two
// constants here, so changing one shifts both sides of a comparison together.
constexpr int kRows = 100000;
constexpr int kClients = 100;

// Builds the stock rows in memory. Storehouse alternates while the item advances every second row,
// so no storehouse and item pair repeats: i = 0 gives (1, 1), i = 1 gives (2, 1), i = 2 gives (1,
// 2), and the last row, i = 99999, gives (2, 50000).
std::unique_ptr<model::TSynchBasic> StockDownload()
{
    auto data = std::make_unique<model::TSynchBasic>();
    data->SystemBookCode = "1001";
    data->BranchNum = 7;
    for (int i = 0; i < kRows; ++i) {
        model::TInventory *row = data->GetInventoryList()->Add();
        row->StorehouseNum = 1 + i % 2;
        row->InventoryNum = 0; // numbered by position, as the head office sends them
        row->ItemNum = 1 + i / 2;
        // Cycles through seven amounts, 12.3456 to 18.3456, so neighbouring rows differ.
        row->InventoryAmount = 12.3456 + i % 7;
        row->InventoryMoney = 99.5;
        row->InventoryAssistAmount = 1.25;
    }
    return data;
}

// Wraps at kClients, so i = 0 and i = 100 both give "C0". The price rows and the seeded pos_client
// rows share this function, which keeps their client ids in step.
std::string ClientFid(int i)
{
    return "C" + std::to_string(i % kClients);
}

std::unique_ptr<model::TSynchBasic> PriceDownload()
{
    auto data = std::make_unique<model::TSynchBasic>();
    data->SystemBookCode = "1001";
    data->BranchNum = 7;
    data->SynchBasicItemName = "客户协议价";
    for (int i = 0; i < kRows; ++i) {
        model::TStoreItemClient *p = data->GetStoreItemClientList()->Add();
        p->ClientFid = ClientFid(i);
        // Moves to the next item once every client has had a row. Row 99 is (C99, item 1), row 100
        // is (C0, item 2) and row 99999 is (C99, item 1000), so no client and item pair repeats.
        p->ItemNum = 1 + i / kClients;
        p->SystemBookCode = "1001";
        p->BranchNum = 7;
        p->StoreItemClientAgreementPrice = 8.25;
        p->StoreItemClientLastestPrice = 8.5;
        p->StoreItemClientMaxPrice = 9;
        p->StoreItemClientMinPrice = 7;
        p->StoreItemClientMemo = "协议";
    }
    return data;
}

// Adds to the bench database the schema and the parent rows that the generated downloads refer to:
// their storehouses and their clients.
class StockDatabase : public benchsupport::TBenchDatabase
{
public:
    StockDatabase()
        : TBenchDatabase("till-bench-stock")
    {
        localdb::TUpgradeSettings upgrade;
        upgrade.TenantCode = "1001";
        // Has to come before the inserts below, which write to tables of this schema. The tenant
        // code is the same "1001" that the downloads and the seeded rows carry.
        localdb::UpgradeSchema1(*pool, upgrade);
        soci::session &session = pool->GetConnection();
        localdb::WithTransaction(session, [&] {
            // Exactly the two numbers that 1 + i % 2 yields in StockDownload; widening that range
            // means seeding more storehouses here.
            for (int num : {1, 2})
                session << "INSERT INTO storehouse (storehouse_num, system_book_code, "
                           "storehouse_code, storehouse_name, storehouse_actived, "
                           "storehouse_del_tag) VALUES (" +
                               std::to_string(num) + ", '1001', 'S" + std::to_string(num) +
                               "', 'S', -1, 0)";
            // Stops at kClients because ClientFid repeats from there on. Branch 7 matches the
            // branch of the downloads.
            for (int i = 0; i < kClients; ++i)
                session << "INSERT INTO pos_client (client_fid, system_book_code, branch_num, "
                           "client_name, client_pinyin, client_phone, client_usual_discount, "
                           "client_price_level, client_acct_no, client_credit_limit, "
                           "client_tax1_exemption, client_tax2_exemption, client_flag, "
                           "client_del_tag) VALUES ('" +
                               ClientFid(i) + "', '1001', 7, 'K', 'k', '1', 0, 1, 'A" +
                               std::to_string(i) + "', 0, 0, 0, 0, 0)";
        });
    }
};

// Built on the first call and then shared by the four benchmarks, so schema and seeding are paid
// for once, before any timed loop. Table contents carry over from one benchmark to the next.
StockDatabase &Database()
{
    static StockDatabase db;
    return db;
}

void BM_StockDownload(benchmark::State &state)
{
    StockDatabase &db = Database();
    localdb::TLocalInventoryService service(db.pool.get());
    // Built ahead of the loop so that generating the rows is not timed.
    const auto download = StockDownload();
    for (auto _ : state)
        service.Synchronize(download.get());
}
BENCHMARK(BM_StockDownload)->Unit(benchmark::kMillisecond)->MinTime(10);

// The baseline for BM_StockDownload: same database, same generated rows.
void BM_RawSociStock(benchmark::State &state)
{
    StockDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    const auto download = StockDownload();
    for (auto _ : state) {
        localdb::WithTransaction(session, [&] {
            // Part of the timed work and of the same transaction. It also keeps the table at kRows
            // rows however many iterations run.
            session << "DELETE FROM INVENTORY";
            int storehouse = 0, num = 0, item = 0;
            double amount = 0, money = 0, assist = 0;
            // Binds the variables by reference and by position. They must outlive the statement,
            // and the use() order must follow the column list: swapping two doubles would still
            // compile but fill the wrong columns. Preparing happens once per iteration, so its
            // cost is spread over all the rows.
            soci::statement st =
                (session.prepare << "INSERT INTO INVENTORY (STOREHOUSE_NUM, INVENTORY_NUM, "
                                    "ITEM_NUM, INVENTORY_AMOUNT, INVENTORY_MONEY, "
                                    "INVENTORY_ASSIST_AMOUNT) VALUES (:s, :n, :i, :a, :m, :x)",
                 soci::use(storehouse), soci::use(num), soci::use(item), soci::use(amount),
                 soci::use(money), soci::use(assist));
            const auto *rows = download->PeekInventoryList();
            for (int i = 0; i < rows->Count(); ++i) {
                const model::TInventory &r = *rows->GetItems(i);
                storehouse = r.StorehouseNum;
                // Zero means the row takes its 1-based position, so the first row gets 1 and the
                // last 100000. Any other number is kept.
                num = r.InventoryNum == 0 ? i + 1 : r.InventoryNum;
                item = r.ItemNum;
                amount = r.InventoryAmount;
                money = r.InventoryMoney;
                assist = r.InventoryAssistAmount;
                // Passing true exchanges data, so each call inserts the values just assigned to
                // the bound variables.
                st.execute(true);
            }
        });
    }
}
BENCHMARK(BM_RawSociStock)->Unit(benchmark::kMillisecond)->MinTime(10);

void BM_AgreedPriceDownload(benchmark::State &state)
{
    StockDatabase &db = Database();
    localdb::TLocalStoreItemClientService service(db.pool.get());
    auto download = PriceDownload();
    int round = 0;
    for (auto _ : state) {
        // a new digest each round, or the download would be skipped as already stored
        download->SynchBasicDigest = "D" + std::to_string(++round);
        service.Synchronize(download.get());
    }
}
BENCHMARK(BM_AgreedPriceDownload)->Unit(benchmark::kMillisecond)->MinTime(10);

// The baseline for BM_AgreedPriceDownload. It writes only store_item_client, with no digest
// involved.
void BM_RawSociAgreedPrices(benchmark::State &state)
{
    StockDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    const auto download = PriceDownload();
    for (auto _ : state) {
        localdb::WithTransaction(session, [&] {
            session << "DELETE FROM store_item_client";
            // Declared outside the row loop because the statement keeps references to them; each
            // row overwrites their contents.
            std::string fid, book, memo;
            int item = 0, branch = 0;
            double agreed = 0, latest = 0, max = 0, min = 0;
            soci::statement st =
                (session.prepare << "INSERT INTO store_item_client (client_fid, item_num, "
                                    "system_book_code, branch_num, client_agreement_price, "
                                    "store_item_client_lastest_price, store_item_client_max_price, "
                                    "store_item_client_min_price, store_item_client_memo) VALUES "
                                    "(:f, :i, :b, :n, :a, :l, :x, :m, :o)",
                 soci::use(fid), soci::use(item), soci::use(book), soci::use(branch),
                 soci::use(agreed), soci::use(latest), soci::use(max), soci::use(min),
                 soci::use(memo));
            const auto *rows = download->PeekStoreItemClientList();
            for (int i = 0; i < rows->Count(); ++i) {
                const model::TStoreItemClient &p = *rows->GetItems(i);
                // All nine bound variables are set for every row, since one left out would
                // silently repeat the previous row's value.
                fid = p.ClientFid;
                item = p.ItemNum;
                book = p.SystemBookCode;
                branch = p.BranchNum;
                agreed = p.StoreItemClientAgreementPrice;
                latest = p.StoreItemClientLastestPrice;
                max = p.StoreItemClientMaxPrice;
                min = p.StoreItemClientMinPrice;
                memo = p.StoreItemClientMemo;
                st.execute(true);
            }
        });
    }
}
BENCHMARK(BM_RawSociAgreedPrices)->Unit(benchmark::kMillisecond)->MinTime(10);

} // namespace
