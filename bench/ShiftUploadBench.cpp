// The upload of a closed shift of 3,000 settled orders (one line and one payment each) to the
// tenant server on loopback through the real clients, the shift read and the batch marks. The
// orders are made unsent again outside the timing before every run; the server holds each
// order once however often it is sent.
#include "BenchDatabase.h"
#include "SyncBenchHost.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Logging.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/TenantServer.h"
#include "localdb/LocalService.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/basedata/BranchFBDao.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/items/LocalPOSItemService.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/promotions/LocalPolicyPromotionService.h"
#include "localdb/stock/LocalStoreHouseService.h"
#include "localdb/storematrix/LocalStoreMatrixService.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "services/jsonrpc/TJsonCaller.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/KivRetailRpcService.h"
#include "services/rpc/SynchRpcService.h"
#include "sync/LocalRetailDataProcess.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kOrders = 3000;
// The tenant, the branch and the shift number also stand as literals ('1001', 7 and 1) in the SQL
// of Seed, so a change here must be made there as well.
constexpr const char *kTenant = "1001";
constexpr int kBranch = 7;
constexpr const char *kDay = "20240301";

using benchsupport::TBenchHost;
using benchsupport::TCallers;

//! The database with its closed shift of orders, the tenant server and the till's clients.
struct TShiftBench
{
    // The order of the steps matters: the server runs before the callers take its port, the schema
    // is upgraded before Seed writes rows, and the clients are created last from callers that
    // already know their address.
    TShiftBench()
        : db("till-bench-shift")
        , server(center)
    {
        // The host's time is fixed at one hour after the shift's end of 21:00, so runs do not
        // depend on the real date.
        host.clock = std::make_unique<core::FixedClock>("2024-03-01 22:00:00");
        server.Tenant(kTenant).SetBranchNum(kBranch);
        // Port 0 leaves the choice of a free port to the system, so the real one has to be read
        // back through Port() below.
        center.Start(0);
        callers.Caller.Update([&](services::TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = center.Port();
            s.Path = "/tundra-retail-pos/JSON-RPC";
            s.BookCode = kTenant;
            s.GzipRequest = false;
        });
        localdb::TUpgradeSettings upgrade;
        upgrade.TenantCode = kTenant;
        localdb::UpgradeSchema1(*db.pool, upgrade);
        // Only a plain pointer is handed over; the pool stays owned by db, which therefore has to
        // live as long as the stores use it.
        localdb::SetShopDBPool(db.pool.get());
        benchsupport::RegisterSyncBenchStores();
        Seed();
        retail = services::CoRetailPosRpcService::Create(callers);
        synchClient = services::rpc::CoSynchRpcService::Create(callers);
        upload = services::rpc::CoKivRetailRpcService::Create(callers);
    }

    // Writes the base rows the orders refer to (tenant, storehouse 1, item 100) and then the 3,000
    // orders with their line and payment.
    void Seed()
    {
        soci::session &s = db.pool->GetConnection();
        model::TSystemBook book;
        book.BookCode = kTenant;
        book.BookName = "基准";
        localdb::TSystemBookFBDao(s, "Firebird").Save(book);
        s << "INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
             "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES (1, '1001', 'S1', "
             "'仓库', -1, 0)";
        model::TPosItem item;
        item.ItemNum = 100;
        item.SystemBookCode = kTenant;
        item.ItemCode = "C100";
        item.ItemName = "商品100";
        item.ItemUnit = "个";
        localdb::CoPosItemFBDao::Create(s, "Firebird")->Save(item, true);
        // All 9,000 order, line and payment rows share one commit, which is far quicker than one
        // each. An exception on the way rolls them all back when the transaction object is
        // destroyed.
        soci::transaction seeding(s);
        auto lines = localdb::CoPosOrderDetailFBDao::Create(s, "Firebird");
        auto payments = localdb::CoPaymentFBDao::Create(s, "Firebird");
        for (int i = 1; i <= kOrders; ++i) {
            // Numbers run from B100001 to B103000; starting at 100000 keeps them all the same
            // length.
            const std::string no = "B" + std::to_string(100000 + i);
            // The amounts agree across the three tables: one piece at 10 makes a line of 10, an
            // order total of 10 and a payment of 10 with no change.
            s << "INSERT INTO pos_order (order_no, storehouse_num, system_book_code, branch_num, "
                 "shift_table_num, shift_table_bizday, order_date, order_sold_by, order_operator, "
                 "order_operate_time, order_flag, order_discount_money, order_commission, "
                 "order_total_money, order_payment_money, order_round, order_balance, "
                 "order_total_invoice, order_change, order_time, order_machine, order_payee, "
                 "order_state_code, order_state_name, order_card_user_num, "
                 "order_mgr_discount_money) VALUES ('"
                     + no + "', 1, '1001', 7, 1, '" + kDay
                     + "', '2024-03-01 08:00:00', 'U1', 'U1', '2024-03-01 08:00:00', 0, 0, 0, 10, "
                       "10, 0, 0, 0, 0, '2024-03-01 08:00:00', 'BENCH', 'U1', 5, '结算', 0, 0)";
            model::TPosOrderDetail line;
            line.OrderNo = no;
            line.ItemNum = 100;
            line.OrderDetailType = "商品";
            line.OrderDetailItem = "商品100";
            line.OrderDetailPrice = 10;
            line.OrderDetailAmount = 1;
            line.OrderDetailMoney = 10;
            line.OrderDetailPaymentMoney = 10;
            lines->Insert(line);
            model::TPayment payment;
            payment.SystemBookCode = kTenant;
            payment.BranchNum = kBranch;
            // The payment carries the tenant, branch, shift number and day itself, and they must
            // equal those of its order to belong to the same shift.
            payment.ShiftTableNum = 1;
            payment.ShiftTableBizday = kDay;
            payment.OrderNo = no;
            payment.PaymentTime = core::StrToDateTime("2024-03-01 08:00:00");
            payment.PaymentPayBy = "现金";
            payment.PaymentMoney = 10;
            payment.PaymentReceive = 10;
            payment.PaymentPaid = 10;
            payment.PaymentMachine = "BENCH";
            payments->Insert(payment);
        }
        seeding.commit();
    }

    // The updates have no condition because the database holds this one shift only. Without them
    // the second run would find the orders already marked by the first and have little left to
    // send.
    void MarkAllUnsent()
    {
        soci::session &s = db.pool->GetConnection();
        s << "UPDATE pos_order SET order_synch_flag = 0";
        s << "UPDATE payment SET payment_synch_flag = 0";
    }

    // Declaration order counts: center comes before server, which is constructed from it, and the
    // clients come after callers. Destruction runs in reverse, so the clients go first and the
    // database last.
    benchsupport::TBenchDatabase db;
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    TCallers callers;
    TBenchHost host;
    std::unique_ptr<services::IRetailPosRpcService> retail;
    std::unique_ptr<services::rpc::ISynchRpcService> synchClient;
    std::unique_ptr<services::rpc::IKivRetailRpcService> upload;
};

void BM_UploadShiftBizData3000(benchmark::State &state)
{
    // Keeps messages below the error level out of the timed upload.
    core::SetLogLevel(core::LogLevel::Error);
    // Static, so the seeding and the server's start happen once and the stored orders outlive a
    // single call of this function.
    static TShiftBench bench;
    // The shift is built in memory; its tenant, branch, number and day must match the seeded
    // orders, or the upload would find none of them.
    model::TShiftTable shift;
    shift.BookCode = kTenant;
    shift.BranchNum = kBranch;
    shift.ShiftTableNum = 1;
    shift.ShiftTableBizday = kDay;
    shift.ShiftTableUserName = "收银员";
    shift.ShiftTableClosed = true;
    shift.ShiftTableEnd = core::StrToDateTime("2024-03-01 21:00:00");
    for (auto _ : state) {
        // Resetting the marks and building the engine are kept out of the timing. A new engine for
        // each run carries nothing over from the one before.
        state.PauseTiming();
        bench.MarkAllUnsent();
        // The clients are given by position, so the nulls and empty braces must stay in place. The
        // engine gets plain pointers, and bench keeps ownership.
        synch::TLocalRetailDataProcess engine(
            bench.host, {bench.retail.get(), bench.synchClient.get(), nullptr, nullptr, nullptr,
                         nullptr, {}, bench.upload.get(), nullptr, {}});
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine.UploadShiftBizData(shift, true));
    }
    // Read after the last run: two complete uploads leave 3,000 here, not 6,000, and a lower
    // number shows that orders did not arrive.
    state.counters["orders"] = static_cast<double>(
        bench.server.Tenant(kTenant).StoredCount(fakecenter::stored::kOrders));
}
// Wall time is reported because much of the upload is waiting for the server, which this thread's
// CPU time would leave out. The count is fixed at two runs, as each one sends the whole shift.
BENCHMARK(BM_UploadShiftBizData3000)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

} // namespace
