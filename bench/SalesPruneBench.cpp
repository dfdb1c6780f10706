// Pruning uploaded sales at a shift close: DeletePosOrder over 60 days of 300 uploaded orders
// a day (five lines and two payments each) against one raw SOCI DELETE of the same orders
// with the plain conditions (operate time, the kept last day, uploaded shift; no check of the orders'
// own sync flags). The same rows are seeded again before each timed call. The ratio of the
// two is what to watch (goal: within 1.5x); the call runs at every close.
#include "BenchDatabase.h"
#include "core/TDateTime.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/shift/LocalPosDeleteDataService.h"
#include "localdb/upgrade/SchemaUpgrade.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// Both benchmarks work on one static database holding the shop rows and one uploaded shift per
// day, built when Database() is first called. Seed runs with the timer paused, empties pos_order
// and writes 18,000 orders, 90,000 lines and 36,000 payments, so the two deletes start from the
// same orders. kDays drives the shift rows, the seeded orders, the deadline and the kept day
// alike, so these move together when it changes.
constexpr int kDays = 60;
constexpr int kOrdersPerDay = 300;

class BenchDatabase : public benchsupport::TBenchDatabase
{
public:
    // The schema has to exist before the inserts, which share one transaction. The shifts are
    // written here and Seed does not renew them; without a synchronized shift row for its day, an
    // order would fail the exists condition in BM_RawDelete.
    BenchDatabase()
        : TBenchDatabase("till-bench-prune")
    {
        localdb::TUpgradeSettings upgrade;
        upgrade.TenantCode = "1001";
        localdb::UpgradeSchema1(*pool, upgrade);
        soci::session &db = pool->GetConnection();
        localdb::WithTransaction(db, [&] {
            db << "insert into system_book (system_book_code, book_name) values ('1001', 'B')";
            db << "INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, "
                  "branch_actived, branch_rdc) VALUES ('1001', 7, 'B7', 'B', -1, 0)";
            db << "INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
                  "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES (1, '1001', "
                  "'S1', 'S', -1, 0)";
            // Day 0 becomes 20240101 and day 59 becomes 20240229, as 2024 is a leap year. Only the
            // business day differs between the shift rows.
            for (int day = 0; day < kDays; ++day) {
                const std::string bizday = Bizday(day);
                db << "INSERT INTO shift_table (system_book_code, branch_num, shift_table_num, "
                      "shift_table_bizday, shift_table_biz_date, shift_table_start, "
                      "shift_table_user_num, shift_table_user_code, shift_table_user_name, "
                      "shift_table_closed, shift_table_synchronized, shift_table_need_carry, "
                      "shift_table_carried, shift_table_terminal_id) VALUES ('1001', 7, 1, :d, "
                      "'2024-01-01', '2024-01-01', 1, 'U1', 'U', -1, -1, -1, -1, 'T')",
                    soci::use(bizday);
            }
        });
    }
    // Adding a number to a TDateTime moves it by days, so Day(60) is 2024-03-01 and kDeadline,
    // half a day later, is noon on that date.
    static core::TDateTime Day(int day) { return core::EncodeDate(2024, 1, 1) + day; }
    static std::string Bizday(int day) { return core::FormatDateTime("yyyymmdd", Day(day)); }

    //! The 60 days of uploaded orders, with their lines and payments.
    void Seed()
    {
        soci::session &db = pool->GetConnection();
        localdb::WithTransaction(db, [&] {
            db << "DELETE FROM pos_order"; // what the last call kept (the last day)
            // Declared ahead of the statements because soci::use binds them by reference: the
            // loops assign new values and each execute sends what the variables hold at that
            // moment.
            std::string orderNo, bizday, time, paymentNo;
            int line = 0;
            // The values bind by position, so time is passed three times, for order_date,
            // order_operate_time and order_time. The closing -1 is order_synch_flag, which marks
            // the order as uploaded.
            soci::statement order = (db.prepare
                << "INSERT INTO pos_order (order_no, storehouse_num, system_book_code, "
                   "branch_num, shift_table_num, shift_table_bizday, order_date, order_sold_by, "
                   "order_operator, order_operate_time, order_flag, order_discount_money, "
                   "order_commission, order_total_money, order_payment_money, order_round, "
                   "order_balance, order_total_invoice, order_change, order_time, "
                   "order_machine, order_payee, order_state_code, order_state_name, "
                   "order_synch_flag) VALUES (:o, 1, '1001', 7, 1, :b, :t, 'U', 'U', :t2, 0, "
                   "0, 0, 10, 10, 0, 0, 0, 0, :t3, 'T', 'U', 5, 'S', -1)",
                soci::use(orderNo), soci::use(bizday), soci::use(time), soci::use(time),
                soci::use(time));
            soci::statement detail = (db.prepare
                << "INSERT INTO pos_order_detail (order_no, order_detail_num, "
                   "order_detail_type, order_detail_item, order_detail_std_price, "
                   "order_detail_price, order_detail_amount, order_detail_money, "
                   "order_detail_append_money, order_detail_tax, order_detail_payment_money, "
                   "order_detail_state_code, order_detail_state_name) VALUES (:o, :n, 'I', "
                   "'X', 2, 2, 1, 2, 0, 0, 2, 1, 'S')",
                soci::use(orderNo), soci::use(line));
            // The bindings must keep the order of the placeholders: payment number, business day,
            // order number, time.
            soci::statement payment = (db.prepare
                << "INSERT INTO payment (payment_no, system_book_code, branch_num, "
                   "shift_table_num, shift_table_bizday, order_no, payment_time, "
                   "payment_pay_by, payment_round, payment_receive, payment_money, "
                   "payment_change, payment_paid, payment_balance, payment_machine, "
                   "payment_synch_flag) VALUES (:p, '1001', 7, 1, :b, :o, :t, 'C', 0, 5, 5, "
                   "0, 5, 0, 'T', -1)",
                soci::use(paymentNo), soci::use(bizday), soci::use(orderNo), soci::use(time));
            for (int day = 0; day < kDays; ++day) {
                bizday = Bizday(day);
                // The last day's orders, at 2024-02-29 10:00:00, are older than the deadline too,
                // so in the raw delete it is the business day condition that keeps them.
                time = core::FormatDateTime("yyyy-mm-dd", Day(day)) + " 10:00:00";
                for (int n = 0; n < kOrdersPerDay; ++n) {
                    // Numbers run from 20240101-0 to 20240229-299 and repeat on every call, so the
                    // old orders have to be gone before these are inserted.
                    orderNo = bizday + "-" + std::to_string(n);
                    order.execute(true);
                    // The counter is itself the variable bound to order_detail_num, so the lines
                    // are numbered 1 to 5 with no further assignment.
                    for (line = 1; line <= 5; ++line)
                        detail.execute(true);
                    for (int p = 1; p <= 2; ++p) {
                        paymentNo = orderNo + "-" + std::to_string(p);
                        payment.execute(true);
                    }
                }
            }
        });
    }
};

BenchDatabase &Database()
{
    // Built on the first call and shared by both benchmarks, so the schema upgrade and shift
    // inserts run once and outside any timed loop.
    static BenchDatabase database;
    return database;
}

// the deadline lies 60 days after the first order: six passes reach it
const core::TDateTime kDeadline = BenchDatabase::Day(kDays) + 0.5;

void BM_DeletePosOrder(benchmark::State &state)
{
    BenchDatabase &db = Database();
    localdb::TLocalPosDeleteDataService service(db.pool.get());
    for (auto _ : state) {
        state.PauseTiming();
        db.Seed();
        state.ResumeTiming();
        service.DeletePosOrder("1001", 7, kDeadline);
    }
}

void BM_RawDelete(benchmark::State &state)
{
    BenchDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    // The deadline becomes the text 2024-03-01 12:00:00 (nn stands for minutes) and the kept day
    // is 20240229. The raw delete therefore removes 59 days of 300 orders, 17,700 rows, and leaves
    // 300.
    const std::string deadline = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", kDeadline);
    // the latest shift up to today is the last day's, which the close keeps too
    const std::string kept = BenchDatabase::Bizday(kDays - 1);
    for (auto _ : state) {
        state.PauseTiming();
        db.Seed();
        state.ResumeTiming();
        localdb::WithTransaction(session, [&] {
            session << "DELETE FROM POS_ORDER WHERE SYSTEM_BOOK_CODE = '1001' AND BRANCH_NUM = 7 "
                       "AND ORDER_OPERATE_TIME < :d AND SHIFT_TABLE_BIZDAY <> :k AND "
                       "exists(select 1 from SHIFT_TABLE where SHIFT_TABLE.SYSTEM_BOOK_CODE = "
                       "POS_ORDER.SYSTEM_BOOK_CODE AND SHIFT_TABLE.BRANCH_NUM = "
                       "POS_ORDER.BRANCH_NUM AND SHIFT_TABLE.SHIFT_TABLE_BIZDAY = "
                       "POS_ORDER.SHIFT_TABLE_BIZDAY AND SHIFT_TABLE.shift_table_num = "
                       "POS_ORDER.shift_table_num AND SHIFT_TABLE.SHIFT_TABLE_SYNCHRONIZED = -1)",
                soci::use(deadline), soci::use(kept);
        });
    }
}

// The count is fixed because the library otherwise repeats until enough timed work has added up,
// and each repeat would also pay for an untimed seeding of 144,000 rows.
BENCHMARK(BM_DeletePosOrder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawDelete)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
