// The transaction history on a shift of 3,000 orders of five lines and two payments and 500
// card deposits: opening it (the shift's orders without lines, the counts, the deposits merged
// and sorted by date, the last order read and shown with its lines) against the raw reads of
// the same shift's orders without lines and its deposits, on the embedded database in one run
// (goal: within 1.3x); and one step to the previous abnormal order over the 3,000 orders
// (goal: under 1 ms), beside the read of that one order with its lines and payments that the
// step shows.
#include "OkPrompt.h"
#include "OrderBenchDatabase.h"
#include "TillFixture.h"
#include "checkout/history/HistoryModel.h"
#include "checkout/ports/IReceiptPrinting.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/PosOrderServiceSettings.h"
#include "model/cards.h"
#include "model/sales.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kOrders = 3000;
constexpr int kDeposits = 500;
constexpr int kFirstItem = 100000;
constexpr int kItems = 200;
constexpr const char *kBizday = "20240301";

std::shared_ptr<core::FixedClock> Clock()
{
    static auto clock = std::make_shared<core::FixedClock>(std::string_view("2024-03-01 18:00:00"));
    return clock;
}

class NullReceipts final : public checkout::IReceiptPrinting
{
public:
    void PrintPosOrderReceipt(const model::TPosOrder &) override {}
};

class Till : public benchsupport::TOrderBenchDatabase
{
public:
    Till()
        : TOrderBenchDatabase("till-bench-history")
    {
        std::vector<int> items;
        for (int i = 0; i < kItems; ++i)
            items.push_back(kFirstItem + i);
        AddItems(items, items);
        localdb::orders::ConfigurePosOrderService({});
        SeedShiftOrders(1, kBizday, kOrders, kFirstItem, kItems);
        // the abnormal (voided) orders: the first two and the last, so the step back from the
        // last crosses the whole shift
        benchsupport::Exec(pool->GetConnection(),
                           "UPDATE pos_order SET order_state_code = 16, order_state_name = '取消' "
                           "WHERE order_no IN ('S1-000000', 'S1-000001', 'S1-002999')");
        // the open shift the deposits are made in
        benchsupport::Exec(pool->GetConnection(),
                           "INSERT INTO shift_table (system_book_code, branch_num, shift_table_num, "
                           "shift_table_bizday, shift_table_biz_date, shift_table_start, shift_table_user_num, "
                           "shift_table_user_code, shift_table_user_name, shift_table_closed, "
                           "shift_table_synchronized, shift_table_need_carry, shift_table_carried, "
                           "shift_table_terminal_id) VALUES ('1001', 7, 1, '20240301', '2024-03-01 00:00:00', "
                           "'2024-03-01 08:00:00', 1, 'c1', '收银员', 0, 0, 0, 0, 'T-1')");
        for (int d = 0; d < kDeposits; ++d) {
            model::TCardDeposit deposit;
            char fid[24];
            std::snprintf(fid, sizeof fid, "D%06d", d);
            deposit.DepositFid = fid;
            deposit.SystemBookCode = "1001";
            deposit.BranchNum = 7;
            deposit.ShiftTableNum = 1;
            deposit.ShiftTableBizday = kBizday;
            deposit.DepositCustNum = 11;
            deposit.DepositPrintedNum = "P1234567";
            deposit.DepositType = "存款";
            deposit.DepositMoney = 100;
            deposit.DepositCash = 100;
            // stored out of date order, so the merge has to sort them
            deposit.DepositDate = core::EncodeDate(2024, 3, 1) + ((d * 7919) % kDeposits) / 1440.0;
            deposit.DepositOperator = "收银员";
            deposit.DepositPaymentTypeName = "现金";
            deposit.DepositCustName = "张三";
            deposits.DepositCenter(&deposit);
        }
        session.Book = "1001";
        session.Branch = 7;
        session.Clock = [] { return Clock()->Now(); };
        auto shift = std::make_shared<model::TShiftTable>();
        shift->BookCode = "1001";
        shift->BranchNum = 7;
        shift->ShiftTableNum = 1;
        shift->ShiftTableBizday = kBizday;
        session.Shift = shift;
    }

    checkout::HistoryParts Parts()
    {
        checkout::HistoryParts parts{prompt, orders, snapshots, receipts};
        parts.Deposits = &deposits;
        parts.Now = [] { return Clock()->Now(); };
        return parts;
    }

    params::testing::TillSources sources;
    params::testing::LevelLog log;
    config::TTenantLists tenants;
    params::TSessionState session{host, log, sources, tenants};
    params::TScopedSession scoped{session};
    checkouttest::OkPrompt prompt;
    localdb::TLocalPosOrderService orders{pool.get()};
    localdb::TLocalCardDepositService deposits{pool.get(), Clock()};
    testsupport::TempDir dir;
    checkout::OrderSnapshotStore snapshots{dir.Path()};
    NullReceipts receipts;
};

Till &Database()
{
    static Till till;
    return till;
}

void BM_RawShiftReads(benchmark::State &state)
{
    Till &till = Database();
    for (auto _ : state) {
        auto orders = till.orders.FindByShiftTableNoDetail("1001", 7, kBizday, 1);
        auto deposits = till.deposits.FindByShiftTable("1001", 7, kBizday, 1);
        if (!orders || orders->Count() != kOrders || !deposits || deposits->Count() != kDeposits)
            state.SkipWithError("unexpected shift");
        benchmark::DoNotOptimize(orders);
        benchmark::DoNotOptimize(deposits);
    }
}
BENCHMARK(BM_RawShiftReads)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_OpenHistory(benchmark::State &state)
{
    Till &till = Database();
    for (auto _ : state) {
        checkout::HistoryModel model(till.Parts());
        model.Create();
        model.Show();
        if (model.Bill().PosOrder != "S1-002999" || model.LineRows().size() != 5 ||
            model.AbnormalBillsCaption() != "异常账单(3)" || model.Deposit().Fid.empty())
            state.SkipWithError("unexpected history");
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_OpenHistory)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_PreviousAbnormalOrder(benchmark::State &state)
{
    Till &till = Database();
    checkout::HistoryModel model(till.Parts());
    model.Create();
    model.Show();
    for (auto _ : state) {
        state.PauseTiming();
        model.ChooseList(checkout::HistoryModel::AbnormalBills);
        state.ResumeTiming();
        model.Up();
        if (model.Bill().PosOrder != "S1-000001")
            state.SkipWithError("unexpected step");
    }
}
BENCHMARK(BM_PreviousAbnormalOrder)->Unit(benchmark::kMicrosecond)->MinTime(1);

void BM_ReadOneOrder(benchmark::State &state)
{
    Till &till = Database();
    for (auto _ : state) {
        auto order = till.orders.Read("S1-000001");
        if (!order || order->GetPosOrderDetailArray()->Count() != 5)
            state.SkipWithError("unexpected order");
        benchmark::DoNotOptimize(order);
    }
}
BENCHMARK(BM_ReadOneOrder)->Unit(benchmark::kMicrosecond)->MinTime(1);

} // namespace
