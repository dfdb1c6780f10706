// The suspended-order count the sale screen refreshes after every settlement: the order
// service's list of the unpaid orders without lines (what RefreshSuspendCount asks) on a shift of
// 5,000 settled and 20 suspended orders, against one plain SELECT COUNT of the same unpaid
// orders through SOCI (goal: within 3x).
#include "OrderBenchDatabase.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "model/sales.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Fills one database with settled and suspended orders, then times two ways of finding the
// suspended ones: the order service's list and a plain count. SuspendDatabase seeds both kinds in
// its constructor, and Database shares the single instance between the benchmarks. Both expect
// exactly 20 orders and mark their run as failed on another number.
constexpr int kFirstItem = 100000;
constexpr int kItems = 50;
constexpr int kSettled = 5000;
constexpr int kSuspended = 20;

using benchsupport::Exec;

class SuspendDatabase : public benchsupport::TOrderBenchDatabase
{
public:
    SuspendDatabase()
        : TOrderBenchDatabase("till-bench-suspend")
    {
        std::vector<int> items;
        for (int i = 0; i < kItems; ++i)
            items.push_back(kFirstItem + i);
        // Items 100000 to 100049. The order seeding is given the same first number and count, so
        // the two calls have to keep to one range.
        AddItems(items, items);
        SeedShiftOrders(1, "20240506", kSettled, kFirstItem, kItems);
        soci::session &db = pool->GetConnection();
        for (int o = 0; o < kSuspended; ++o) {
            char no[24];
            // Order 7 becomes H1-000007: nine characters and the terminator, well within the
            // buffer.
            std::snprintf(no, sizeof no, "H1-%06d", o);
            // These rows have to agree with the arguments given to FindUnpaid and with the state
            // code 1 in the raw count, or the check for 20 orders fails.
            Exec(db, std::string("INSERT INTO pos_order (order_no, storehouse_num, system_book_code, branch_num, "
                                 "shift_table_num, shift_table_bizday, order_date, order_sold_by, order_operator, "
                                 "order_operate_time, order_flag, order_discount_money, order_commission, "
                                 "order_total_money, order_payment_money, order_round, order_balance, "
                                 "order_total_invoice, order_change, order_time, order_machine, order_payee, "
                                 "order_state_code, order_state_name) VALUES ('")
                         + no
                         + "', 1, '1001', 7, 1, '20240506', '2024-05-06 10:00:00', 'U1', 'U1', "
                           "'2024-05-06 10:00:00', 0, 0, 0, 20, 20, 0, 0, 0, 0, '2024-05-06 10:00:00', "
                           "'T-1', '', 1, '制单')");
        }
    }
};

SuspendDatabase &Database()
{
    static SuspendDatabase db;
    return db;
}

void BM_SuspendedOrdersThroughTheOrderService(benchmark::State &state)
{
    SuspendDatabase &db = Database();
    localdb::TLocalPosOrderService service(db.pool.get());
    for (auto _ : state) {
        auto unpaid = service.FindUnpaid("1001", 7, false, 1, "20240506");
        // A wrong count turns the result into an error, so no time is reported for a query that
        // found the wrong orders.
        if (unpaid->Count() != kSuspended)
            state.SkipWithError("unexpected orders");
        benchmark::DoNotOptimize(unpaid);
    }
}
BENCHMARK(BM_SuspendedOrdersThroughTheOrderService)->Unit(benchmark::kMicrosecond)->MinTime(2);

void BM_RawCountOfUnpaidOrders(benchmark::State &state)
{
    SuspendDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    for (auto _ : state) {
        int count = 0;
        // No shift or business day is needed in the condition, as the suspended orders seeded here
        // share one shift. The query runs at the end of this full statement, so count is filled
        // before it is compared.
        session << "SELECT COUNT(*) FROM pos_order WHERE system_book_code = '1001' AND branch_num = 7 "
                   "AND order_state_code = 1",
            soci::into(count);
        // Called inside the loop, so its cost is part of the baseline.
        localdb::FinishAutoStatement(session, true);
        if (count != kSuspended)
            state.SkipWithError("unexpected count");
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_RawCountOfUnpaidOrders)->Unit(benchmark::kMicrosecond)->MinTime(2);

} // namespace
