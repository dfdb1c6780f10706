// The scan of a tenant that keeps no item cache: one barcode looked up in the local database of
// 100,000 items (one barcode each, every tenth item graded, every hundredth with three
// barcodes), the item read whole with its barcodes and grades.
// - BM_FindByBarcode/0 and /1: the item DAO's look-up without and with the barcode and grade
//   indexes of the schema step (0 is the schema every till had before it).
// - BM_LookupStatement/<index>/<order>: the bare statement (item numbers only), with or without
//   the indexes, ordered by the bare item number (the statement as it was: the engine walks the
//   item key in order) or by the computed one (the statement now: the few rows are sorted).
// Each pair runs on the same database; the indexes are made or dropped before the timing.
#include "BenchDatabase.h"
#include "localdb/DaoEngine.h"
#include "localdb/items/ItemDownload.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/items.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kItems = 100000;

const char *const kIndexes[][2] = {
    {"IX_ITEM_BAR_CODE", "item_bar (item_bar_code)"},
    {"IX_POS_ITEM_GRADE_BARCODE", "pos_item_grade (item_grade_barcode)"},
    {"IX_POS_ITEM_GRADE_ITEM", "pos_item_grade (item_num)"},
};

std::string BarcodeOf(int num, int bar)
{
    return std::to_string(bar) + "69" + std::to_string(1000000 + num);
}

std::unique_ptr<model::TPosItemArray> Items()
{
    auto items = std::make_unique<model::TPosItemArray>();
    for (int num = 1; num <= kItems; ++num) {
        const bool graded = num % 10 == 0;
        model::TPosItem *item = items->Add();
        item->ItemNum = num;
        item->SystemBookCode = "1001";
        item->ItemCode = "C" + std::to_string(num);
        item->ItemName = "商品" + std::to_string(num);
        item->ItemType = graded ? 10 : 1;
        item->ItemUnit = "个";
        item->ItemDepartment = "食品";
        item->ItemCategoryCode = std::to_string(num % 50);
        item->ItemRegularPrice = 10.5;
        for (int bar = 1; bar <= (num % 100 == 1 ? 3 : 1); ++bar) {
            model::TItemBar *row = item->GetItemBarList()->Add();
            row->ItemNum = num;
            row->ItemBarNum = bar;
            row->SystemBookCode = "1001";
            row->ItemBarCode = BarcodeOf(num, bar);
            row->ItemBarRate = 1;
        }
        if (graded) {
            model::TPosItemGrade *grade = item->GetPosItemGradeList()->Add();
            grade->ItemGradeNum = num;
            grade->ItemNum = num;
            grade->SystemBookCode = "1001";
            grade->ItemGradeCode = "G" + std::to_string(num);
            grade->ItemGradeBarcode = "GB" + std::to_string(num);
            grade->ItemGradeName = "大";
            grade->ItemGradeType = 1;
        }
    }
    return items;
}

class LookupDatabase : public benchsupport::TBenchDatabase
{
public:
    LookupDatabase()
        : TBenchDatabase("till-bench-barcode")
    {
        localdb::TUpgradeSettings upgrade;
        upgrade.TenantCode = "1001";
        localdb::UpgradeSchema1(*pool, upgrade);
        localdb::items::StoreItemDownload(pool->GetConnection(), "1001", Items().get());
        pool->GetConnection().commit();
    }

    //! Makes or drops the indexes on a session of its own (the look-ups' sessions are gone by
    //! then: a prepared statement holds the index it uses).
    void SetIndexes(bool wanted)
    {
        std::unique_ptr<soci::session> ddl = pool->CloneConnection();
        for (const auto &index : kIndexes) {
            const bool there = localdb::TShopDBPool::IndexExists(*ddl, index[0]);
            ddl->commit();
            if (there == wanted)
                continue;
            if (wanted)
                *ddl << std::string("CREATE INDEX ") + index[0] + " ON " + index[1];
            else
                *ddl << std::string("DROP INDEX ") + index[0];
            ddl->commit();
        }
    }
};

LookupDatabase &Database()
{
    static LookupDatabase database;
    return database;
}

//! The codes a run scans, spread over the list; every tenth one a graded item.
std::vector<std::string> Codes()
{
    std::vector<std::string> codes;
    for (int num = 997; num <= kItems; num += 997)
        codes.push_back(BarcodeOf(num, 1));
    codes.push_back(BarcodeOf(50001, 3)); // the third barcode of an item with three
    return codes;
}

void BM_FindByBarcode(benchmark::State &state)
{
    LookupDatabase &db = Database();
    db.SetIndexes(state.range(0) != 0);
    const std::vector<std::string> codes = Codes();
    // a session that keeps its prepared statements, as the till's shared one does
    std::unique_ptr<soci::session> session = db.pool->CloneConnection();
    localdb::EnableStatementCache(*session);
    localdb::TPosItemFBDao dao(*session, "Firebird");
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string &code = codes[next++ % codes.size()];
        auto found = dao.FindByBarcode("1001", code);
        if (found->Count() != 1)
            state.SkipWithError(("no item for " + code).c_str());
        benchmark::DoNotOptimize(found);
    }
    session->commit();
    localdb::DisableStatementCache(*session);
}
BENCHMARK(BM_FindByBarcode)->Arg(0)->Arg(1)->ArgName("indexed")->Unit(benchmark::kMillisecond);

void BM_LookupStatement(benchmark::State &state)
{
    LookupDatabase &db = Database();
    db.SetIndexes(state.range(0) != 0);
    const std::string order = state.range(1) != 0 ? "POS_ITEM.ITEM_NUM + 0" : "POS_ITEM.ITEM_NUM";
    const std::string sql =
        "SELECT POS_ITEM.ITEM_NUM FROM POS_ITEM, ITEM_BAR WHERE POS_ITEM.ITEM_NUM = ITEM_BAR.ITEM_NUM "
        "AND POS_ITEM.SYSTEM_BOOK_CODE = :book AND POS_ITEM.ITEM_DEL_TAG = 0 "
        "AND POS_ITEM.ITEM_ELIMINATIVE_FLAG = 0 AND ITEM_BAR.ITEM_BAR_CODE = :code ORDER BY "
        + order;
    const std::vector<std::string> codes = Codes();
    std::unique_ptr<soci::session> session = db.pool->CloneConnection();
    const std::string book = "1001";
    std::string code = codes.front();
    int num = 0;
    soci::statement statement =
        (session->prepare << sql, soci::use(book, "book"), soci::use(code, "code"), soci::into(num));
    std::size_t next = 0;
    for (auto _ : state) {
        code = codes[next++ % codes.size()];
        statement.execute(true);
        if (num == 0)
            state.SkipWithError(("no item for " + code).c_str());
        num = 0;
    }
    session->commit();
}
BENCHMARK(BM_LookupStatement)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->ArgNames({"indexed", "sorted"})
    ->Unit(benchmark::kMillisecond);

} // namespace
