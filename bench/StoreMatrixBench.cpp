// The store-matrix download of 30,000 elements into a branch that has them all (every element
// an update), through the local store-matrix service, against raw prepared SOCI updates of the
// same rows and columns in one transaction. The ratio is what to watch (goal: within 1.5x).
#include "BenchDatabase.h"
#include "core/TDateTime.h"
#include "localdb/LocalService.h"
#include "localdb/storematrix/LocalStoreMatrixService.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/sync.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <string>

namespace {

// Seeds one shared database with 30,000 store-matrix rows at price 1, then times two ways of
// writing a second set, at price 3.456, over the same keys. Download builds both sets;
// MatrixDatabase creates the schema and stores the first one, and Database hands the single
// instance to both benchmarks. Whichever runs first triggers the seeding, ahead of its timed loop.
// The keys (tenant 1001, branch 7, items from 1) have to agree between the sets, or the raw UPDATE
// would match no rows.
constexpr int kElements = 30000;

// Builds the whole set in memory and passes ownership to the caller. Between calls only the prices
// differ: 3.456 gives a level 2 price of 2.956. Fields not assigned here keep the model's own
// values, and the raw benchmark writes those too.
std::unique_ptr<model::TSynchBasic> Download(double price)
{
    auto data = std::make_unique<model::TSynchBasic>();
    data->SystemBookCode = "1001";
    data->BranchNum = 7;
    data->SynchBasicItemName = "分店分类属性";
    for (int item = 1; item <= kElements; ++item) {
        model::TStoreMatrix *m = data->GetStoreMatrixs()->Add();
        m->ItemNum = item;
        m->SystemBookCode = "1001";
        m->BranchNum = 7;
        m->StoreMatrixRegularPrice = price;
        m->StoreMatrixLevel2Price = price - 0.5;
        m->StoreMatrixSaleEnabled = true;
        m->StoreMatrixManage = true;
        m->StoreMatrixPosDiscount = 1;
        // A whole hour: the raw benchmark copies the date and hour of this time but not its
        // minutes, so 8:30 here would be written as 8:00 there.
        m->StoreMatrixLastEditTime = core::EncodeDateTime(2024, 6, 1, 8, 0, 0, 0);
    }
    return data;
}

class MatrixDatabase : public benchsupport::TBenchDatabase
{
public:
    MatrixDatabase()
        : TBenchDatabase("till-bench-matrix")
    {
        localdb::TUpgradeSettings upgrade;
        upgrade.TenantCode = "1001";
        // The tables have to exist before the seeding below writes to them.
        localdb::UpgradeSchema1(*pool, upgrade);
        // The temporary set lives until the end of this statement, so the raw pointer stays valid
        // throughout the call.
        localdb::TLocalStoreMatrixService(pool.get()).Synchronize(Download(1).get());
    }
};

MatrixDatabase &Database()
{
    // Built on the first call and kept until the process ends, so the second benchmark works on
    // the rows as the first one left them.
    static MatrixDatabase db;
    return db;
}

void BM_StoreMatrixDownloadUpdates(benchmark::State &state)
{
    // Database, service and set are made ahead of the loop, so the figure covers Synchronize
    // alone.
    MatrixDatabase &db = Database();
    localdb::TLocalStoreMatrixService service(db.pool.get());
    const auto download = Download(3.456);
    for (auto _ : state)
        service.Synchronize(download.get());
}
BENCHMARK(BM_StoreMatrixDownloadUpdates)->Unit(benchmark::kMillisecond)->MinTime(5);

void BM_RawSociUpdates(benchmark::State &state)
{
    MatrixDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    const auto download = Download(3.456);
    for (auto _ : state) {
        // Preparing the statement, the updates and the end of the transaction are timed in each
        // iteration. The statement is local to the lambda, so it is gone before WithTransaction
        // takes control back.
        localdb::WithTransaction(session, [&] {
            // SOCI binds these variables by reference: the loop refills them and the one prepared
            // statement takes the new values at each execute. They are declared ahead of the
            // statement so that they outlive it.
            int item = 0, branch = 0, sleep = 0, change = 0, notStore = 0, adj = 0, discount = 0,
                stock = 0, package = 0, priceEnabled = 0, stockCease = 0, saleCease = 0,
                request = 0, saleEnabled = 0, manage = 0;
            double regular = 0, level2 = 0, level3 = 0, level4 = 0, minPrice = 0, cost = 0,
                   transfer = 0, maxPrice = 0;
            std::string book, extend1, extend2, extend3;
            std::tm edit{}, downloaded{};
            // The use elements carry no names, so they match the placeholders by position: a1 to
            // a26 in the order of the SQL text, then the keys k1 to k3. A new column needs its
            // variable at the same place in this list.
            soci::statement st =
                (session.prepare
                     << "UPDATE store_matrix SET store_matrix_price_enabled = :a1, "
                        "store_matrix_regular_price = :a2, store_matrix_level2_price = :a3, "
                        "store_matrix_level3_price = :a4, store_matrix_level4_price = :a5, "
                        "store_matrix_min_price = :a6, store_matrix_stock_cease_flag = :a7, "
                        "store_matrix_sale_cease_flag = :a8, store_matrix_cost_price = :a9, "
                        "store_matrix_transfer_price = :a10, store_matrix_rquest_enabled = :a11, "
                        "store_matrix_sale_enabled = :a12, STORE_MATRIX_LAST_EDIT_TIME = :a13, "
                        "store_matrix_max_price = :a14, store_matrix_sleep_flag = :a15, "
                        "store_matrix_manage = :a16, store_matrix_change_price_flag = :a17, "
                        "store_matrix_not_store_item = :a18, store_matrix_price_adj = :a19, "
                        "store_matrix_pos_discount = :a20, store_matrix_stock_enabled = :a21, "
                        "store_matrix_package_actived = :a22, store_matrix_extend1 = :a23, "
                        "store_matrix_extend2 = :a24, store_matrix_extend3 = :a25, "
                        "STORE_DOWNLOAD_TIME = :a26 WHERE item_num = :k1 AND system_book_code = "
                        ":k2 AND branch_num = :k3",
                 soci::use(priceEnabled), soci::use(regular), soci::use(level2), soci::use(level3),
                 soci::use(level4), soci::use(minPrice), soci::use(stockCease),
                 soci::use(saleCease), soci::use(cost), soci::use(transfer), soci::use(request),
                 soci::use(saleEnabled), soci::use(edit), soci::use(maxPrice), soci::use(sleep),
                 soci::use(manage), soci::use(change), soci::use(notStore), soci::use(adj),
                 soci::use(discount), soci::use(stock), soci::use(package), soci::use(extend1),
                 soci::use(extend2), soci::use(extend3), soci::use(downloaded), soci::use(item),
                 soci::use(book), soci::use(branch));
            const core::DateTimeParts now = core::DecodeDateTime(core::SystemClock().Now());
            // std::tm counts years from 1900 and months from 0, so June 2024 becomes 124 and 5.
            // Only the date is set, which leaves the download time at midnight.
            downloaded.tm_year = now.year - 1900;
            downloaded.tm_mon = now.month - 1;
            downloaded.tm_mday = now.day;
            const auto *elements = download->PeekStoreMatrixs();
            for (int i = 0; i < elements->Count(); ++i) {
                const model::TStoreMatrix &m = *elements->GetItems(i);
                item = m.ItemNum;
                book = m.SystemBookCode;
                branch = m.BranchNum;
                // Booleans go into integer columns as -1 for true and 0 for false.
                priceEnabled = m.StoreMatrixPriceEnabled ? -1 : 0;
                regular = m.StoreMatrixRegularPrice;
                level2 = m.StoreMatrixLevel2Price;
                level3 = m.StoreMatrixLevel3Price;
                level4 = m.StoreMatrixLevel4Price;
                minPrice = m.StoreMatrixMinPrice;
                stockCease = m.StoreMatrixStockCeaseFlag ? -1 : 0;
                saleCease = m.StoreMatrixSaleCeaseFlag ? -1 : 0;
                cost = m.StoreMatrixCostPrice;
                transfer = m.StoreMatrixTransferPrice;
                request = m.StoreMatrixRquestEnabled ? -1 : 0;
                saleEnabled = m.StoreMatrixSaleEnabled ? -1 : 0;
                const core::DateTimeParts e = core::DecodeDateTime(m.StoreMatrixLastEditTime);
                edit.tm_year = e.year - 1900;
                edit.tm_mon = e.month - 1;
                edit.tm_mday = e.day;
                edit.tm_hour = e.hour;
                maxPrice = m.StoreMatrixMaxPrice;
                sleep = m.StoreMatrixSleepFlag;
                manage = m.StoreMatrixManage ? -1 : 0;
                // This field and the next are named differently from their columns,
                // store_matrix_change_price_flag and store_matrix_not_store_item.
                change = m.StoreMatrixPosChangePriceFlag;
                notStore = m.StoreMatrixSaleNoStoreItem;
                adj = m.StoreMatrixPriceAdj;
                discount = m.StoreMatrixPosDiscount;
                stock = m.StoreMatrixStockEnabled;
                package = m.StoreMatrixPackageActived;
                extend1 = m.StoreMatrixExtend1;
                extend2 = m.StoreMatrixExtend2;
                extend3 = m.StoreMatrixExtend3;
                st.execute(true);
            }
        });
    }
}
BENCHMARK(BM_RawSociUpdates)->Unit(benchmark::kMillisecond)->MinTime(5);

} // namespace
