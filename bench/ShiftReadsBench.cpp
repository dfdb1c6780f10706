// The close screen's read of a shift: FindPartByShiftTable with lines (items from the cached
// list) for shifts of 2,000 and 3,000 orders of five lines and two payments each, against one
// raw SELECT each of the same order, line and payment rows (goal: within 2x). The two sizes
// show that the chunked reads of many orders grow linearly.
#include "OrderBenchDatabase.h"
#include "RawSoci.h"
#include "localdb/LocalService.h"
#include "localdb/orders/PosOrderFBDao.h"
#include "model/sales.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kFirstItem = 100000;
constexpr int kItems = 200;

using benchsupport::Exec;

// Both shifts are seeded once, in the constructor, and the two benchmarks read the same rows, so
// their times can be compared. The shifts share one business day and differ only in shift number
// and size.
class ShiftDatabase : public benchsupport::TOrderBenchDatabase
{
public:
    ShiftDatabase()
        : TOrderBenchDatabase("till-bench-shift")
    {
        std::vector<int> items;
        // Gives the item numbers 100000 to 100199, the same range that the seeding calls below are
        // given.
        for (int i = 0; i < kItems; ++i)
            items.push_back(kFirstItem + i);
        AddItems(items, items);
        // The order counts here must agree with OrdersOf, which both benchmarks check their
        // results against.
        SeedShiftOrders(1, "20240506", 2000, kFirstItem, kItems);
        SeedShiftOrders(2, "20240506", 3000, kFirstItem, kItems);
    }
};

// Built on the first call, outside the timed loop, and kept until the program ends.
ShiftDatabase &Database()
{
    static ShiftDatabase db;
    return db;
}

// Any shift number other than 1 answers 3000, so a third seeded shift needs its own case here.
int OrdersOf(int shiftNum)
{
    return shiftNum == 1 ? 2000 : 3000;
}

void BM_FindPartByShiftTableWithLines(benchmark::State &state)
{
    ShiftDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    const int shiftNum = static_cast<int>(state.range(0));
    // One transaction spans all iterations, so neither its start nor its commit is timed.
    localdb::TLocalTransaction transaction(session);
    auto orders = localdb::CoPosOrderFBDao::Create(session, "Firebird");
    for (auto _ : state) {
        auto found = orders->FindPartByShiftTable("1001", 7, "20240506", shiftNum, state.range(1) != 0);
        // The count is tested first, so a wrong count never reaches GetItems(0). Index 4 is the
        // fifth line of the first order: it must carry an item exactly when the second argument
        // asked for items.
        if (found->Count() != OrdersOf(shiftNum) ||
            ((*found->GetItems(0)->GetPosOrderDetailArray())[4]->PeekPosItem() != nullptr) != (state.range(1) != 0))
            state.SkipWithError("unexpected orders");
        benchmark::DoNotOptimize(found);
    }
    transaction.Commit();
}
// Each pair is the shift number and whether items are wanted: 2,000 orders with items, 3,000 with,
// then 2,000 without.
BENCHMARK(BM_FindPartByShiftTableWithLines)->Args({1, 1})->Args({2, 1})->Args({1, 0})->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_RawShiftRows(benchmark::State &state)
{
    ShiftDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    const int shiftNum = static_cast<int>(state.range(0));
    const std::string shift = std::to_string(shiftNum);
    localdb::TLocalTransaction transaction(session);
    const std::string day = "20240506";
    for (auto _ : state) {
        // The day is bound as :day while the shift number is written into the text. The same
        // condition serves all three reads.
        const std::string own = "shift_table_bizday = :day AND shift_table_num = " + shift;
        auto orders = benchsupport::RawSelect(session, localdb::TPosOrderFBDao::Table(), own, &day, "day");
        // Lines are found through the order numbers of the shift's orders, orders and payments by
        // their own shift columns.
        auto lines = benchsupport::RawSelect(
            session, localdb::TPosOrderDetailFBDao::Table(),
            "order_no IN (SELECT order_no FROM pos_order WHERE " + own + ")", &day, "day");
        auto payments = benchsupport::RawSelect(session, localdb::TPaymentFBDao::Table(), own, &day, "day");
        std::size_t found = 0;
        // Looking up each line's item puts that work into the raw time too, and the sum equals the
        // number of lines only if every item is known.
        for (const benchsupport::TRawRow &line : lines) // Numbers[1] is item_num
            found += db.byNumber.count(static_cast<int>(line.Numbers[1]));
        // Two payments an order means 4,000 payments for shift 1 and 6,000 for shift 2.
        if (orders.size() != std::size_t(OrdersOf(shiftNum)) || found != lines.size() ||
            payments.size() != 2 * orders.size())
            state.SkipWithError("unexpected rows");
        benchmark::DoNotOptimize(found);
    }
    transaction.Commit();
}
BENCHMARK(BM_RawShiftRows)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
