// The close screen's read of a shift: FindPartByShiftTable with lines (items from the cached
// list) for shifts of 2,000 and 3,000 orders of five lines and two payments each, against one
// raw SELECT each of the same order, line and payment rows (goal: within 2x). The two sizes
// show that the chunked reads of many orders grow linearly.
#include "OrderBenchDatabase.h"
#include "RawSoci.h"
#include "localdb/LocalService.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "localdb/orders/PosOrderFBDao.h"
#include "model/sales.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kFirstItem = 100000;
constexpr int kItems = 200;

using benchsupport::Exec;

class ShiftDatabase : public benchsupport::TOrderBenchDatabase
{
public:
    ShiftDatabase()
        : TOrderBenchDatabase("till-bench-shift")
    {
        std::vector<int> items;
        for (int i = 0; i < kItems; ++i)
            items.push_back(kFirstItem + i);
        AddItems(items, items);
        Seed(1, 2000);
        Seed(2, 3000);
    }

private:
    //! A shift of `orders` settled orders with five lines and two payments each.
    void Seed(int shiftNum, int orders)
    {
        soci::session &db = pool->GetConnection();
        localdb::WithTransaction(db, [&] {
            soci::statement order = (db.prepare <<
                "INSERT INTO pos_order (order_no, storehouse_num, system_book_code, branch_num, "
                "shift_table_num, shift_table_bizday, order_date, order_sold_by, order_operator, "
                "order_operate_time, order_flag, order_discount_money, order_commission, "
                "order_total_money, order_payment_money, order_round, order_balance, "
                "order_total_invoice, order_change, order_time, order_machine, order_payee, "
                "order_state_code, order_state_name) VALUES (:no, 1, '1001', 7, :shift, "
                "'20240506', '2024-05-06 10:00:00', 'U1', 'U1', '2024-05-06 10:00:00', 0, 0, 0, "
                "20, 20, 0, 0, 0, 0, '2024-05-06 10:00:00', 'T-1', 'U1', 5, 'bench')",
                soci::use(m_no, "no"), soci::use(shiftNum, "shift"));
            auto lines = localdb::CoPosOrderDetailFBDao::Create(db, "Firebird");
            auto payments = localdb::CoPaymentFBDao::Create(db, "Firebird");
            for (int o = 0; o < orders; ++o) {
                char no[24];
                std::snprintf(no, sizeof no, "S%d-%06d", shiftNum, o);
                m_no = no;
                order.execute(true);
                for (int l = 1; l <= 5; ++l) {
                    model::TPosOrderDetail line;
                    line.OrderNo = m_no;
                    line.OrderDetailNum = l;
                    line.ItemNum = kFirstItem + (o * 5 + l) % kItems;
                    line.OrderDetailItem = "商品";
                    line.OrderDetailType = "商品";
                    line.OrderDetailPrice = 4;
                    line.OrderDetailAmount = 1;
                    line.OrderDetailMoney = 4;
                    line.OrderDetailPaymentMoney = 4;
                    lines->Insert(line);
                }
                for (int p = 0; p < 2; ++p) {
                    model::TPayment payment;
                    payment.PaymentNo = m_no + "-" + std::to_string(p);
                    payment.OrderNo = m_no;
                    payment.SystemBookCode = "1001";
                    payment.BranchNum = 7;
                    payment.ShiftTableNum = shiftNum;
                    payment.ShiftTableBizday = "20240506";
                    payment.PaymentPayBy = "现金";
                    payment.PaymentMoney = 10;
                    payments->Insert(payment);
                }
            }
        });
    }

    std::string m_no;
};

ShiftDatabase &Database()
{
    static ShiftDatabase db;
    return db;
}

int OrdersOf(int shiftNum)
{
    return shiftNum == 1 ? 2000 : 3000;
}

void BM_FindPartByShiftTableWithLines(benchmark::State &state)
{
    ShiftDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    const int shiftNum = static_cast<int>(state.range(0));
    localdb::TLocalTransaction transaction(session);
    auto orders = localdb::CoPosOrderFBDao::Create(session, "Firebird");
    for (auto _ : state) {
        auto found = orders->FindPartByShiftTable("1001", 7, "20240506", shiftNum, state.range(1) != 0);
        if (found->Count() != OrdersOf(shiftNum) ||
            ((*found->GetItems(0)->GetPosOrderDetailArray())[4]->PeekPosItem() != nullptr) != (state.range(1) != 0))
            state.SkipWithError("unexpected orders");
        benchmark::DoNotOptimize(found);
    }
    transaction.Commit();
}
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
        const std::string own = "shift_table_bizday = :day AND shift_table_num = " + shift;
        auto orders = benchsupport::RawSelect(session, localdb::TPosOrderFBDao::Table(), own, &day, "day");
        auto lines = benchsupport::RawSelect(
            session, localdb::TPosOrderDetailFBDao::Table(),
            "order_no IN (SELECT order_no FROM pos_order WHERE " + own + ")", &day, "day");
        auto payments = benchsupport::RawSelect(session, localdb::TPaymentFBDao::Table(), own, &day, "day");
        std::size_t found = 0;
        for (const benchsupport::TRawRow &line : lines) // Numbers[1] is item_num
            found += db.byNumber.count(static_cast<int>(line.Numbers[1]));
        if (orders.size() != std::size_t(OrdersOf(shiftNum)) || found != lines.size() ||
            payments.size() != 2 * orders.size())
            state.SkipWithError("unexpected rows");
        benchmark::DoNotOptimize(found);
    }
    transaction.Commit();
}
BENCHMARK(BM_RawShiftRows)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
