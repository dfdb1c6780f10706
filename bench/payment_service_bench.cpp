// One cashier operation log row: SaveRetailPosLog through the service factory and the local
// payment service (its own transaction, a copy of the record, a new id) against the table
// object's Insert in a bare transaction on the same embedded database, in the same run. The
// sale screen writes such a row for many cashier actions; the ratio is what to watch (goal:
// within 1.2x).
#include "BenchDatabase.h"
#include "localdb/LocalService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/payments/RetailPosLogFBDao.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "support/TestHost.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

class BenchDatabase : public benchsupport::TBenchDatabase
{
public:
    BenchDatabase()
        : TBenchDatabase("till-bench-payment")
    {
        localdb::TUpgradeSettings upgrade;
        upgrade.TenantCode = "1001";
        localdb::UpgradeSchema1(*pool, upgrade);
        localdb::SetShopDBPool(pool.get());
        localdb::RegisterLocalDbServices();
        services::SetHost(&host);
    }
    ~BenchDatabase()
    {
        services::SetHost(nullptr);
        localdb::UnregisterLocalDbServices();
        localdb::SetShopDBPool(nullptr);
    }

    testsupport::TestHost host; // the local-data host the factory asks
};

BenchDatabase &Database()
{
    static BenchDatabase database;
    return database;
}

std::unique_ptr<model::TRetailPosLog> Row()
{
    auto row = std::make_unique<model::TRetailPosLog>();
    model::TRetailPosLog &log = *row;
    log.SystemBookCode = "1001";
    log.BranchNum = 7;
    log.RetailPosLogBizday = "20240301";
    log.RetailPosLogOperator = "收银员";
    log.RetailPosLogTime = core::StrToDateTime("2024-03-01 09:31:02");
    log.RetailPosLogType = "删除";
    log.RetailPosLogItemNum = 100;
    log.RetailPosLogItemName = "苹果";
    log.RetailPosLogMemo = "删除商品";
    log.RetailPosLogMoney = 12.5;
    log.RetailPosLogShiftNum = 1;
    log.RetailPosLogMachine = "收银机1";
    log.RetailPosLogOrderNo = "1001072406100001";
    log.RetailPosLogPrice = 12.5;
    log.RetailPosLogAmount = 1;
    log.PosMachineTerminalId = "T-1";
    return row;
}

void BM_SaveRetailPosLog(benchmark::State &state)
{
    Database();
    const auto row = Row();
    for (auto _ : state)
        localdb::GetPaymentService(false)->SaveRetailPosLog(row.get());
}
BENCHMARK(BM_SaveRetailPosLog)->Unit(benchmark::kMicrosecond);

void BM_RetailPosLogInsert(benchmark::State &state)
{
    soci::session &db = Database().pool->GetConnection();
    for (auto _ : state) {
        auto row = Row();
        localdb::WithTransaction(
            db, [&] { localdb::CoRetailPosLogDao::Create(db, "Firebird")->Insert(*row); });
    }
}
BENCHMARK(BM_RetailPosLogInsert)->Unit(benchmark::kMicrosecond);

} // namespace
