// The coupon service's hot paths:
// - MarketPresentTicket of one issue with 20 coupons whose numbers are in the number store, on
//   a store of 100 and one of 10,000 numbers: the store goes by its key, so the two stay close
//   (goal: the large store within 1.5x of the small one);
// - SynchronizeSendDetail of 20,000 downloaded coupons of which half are stored, against raw
//   prepared key look-ups and inserts of the missing half in one transaction (goal: within 1.5x).
#include "BenchDatabase.h"
#include "RawSoci.h"
#include "core/TDateTime.h"
#include "localdb/AutoCommit.h"
#include "localdb/LocalService.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "localdb/coupons/TicketSendDetailFBDao.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/StateOps.h"
#include "model/promotions.h"
#include "model/sync.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kIssued = 20;
constexpr int kDownloaded = 20000;

void Exec(soci::session &db, const std::string &sql)
{
    db << sql;
    localdb::FinishAutoStatement(db, true);
}

std::unique_ptr<model::TTicketSendDetail> MakeCoupon(const std::string &fid, int num, const std::string &code)
{
    auto coupon = std::make_unique<model::TTicketSendDetail>();
    coupon->TicketSendFid = fid;
    coupon->TicketSendDetailNum = num;
    coupon->TicketSendDetailPrintNum = code;
    coupon->TicketSendDetailValue = 10;
    coupon->TicketSendDetailValidDate = core::EncodeDate(2024, 12, 31);
    coupon->TicketSendDetailType = "代金券";
    coupon->TicketSendDetailTypeCode = "DJ";
    coupon->TicketSendDetailUuid = "U" + code;
    (void)coupon->SetTicketSendDetailState(model::MakeState(1, "启用"));
    return coupon;
}

class CouponsDatabase : public benchsupport::TBenchDatabase
{
public:
    CouponsDatabase()
        : TBenchDatabase("till-bench-coupons")
    {
        localdb::TUpgradeSettings upgrade;
        upgrade.TenantCode = "1001";
        localdb::UpgradeSchema1(*pool, upgrade);
        soci::session &db = pool->GetConnection();
        for (const char *fid : {"F-OLD", "F-NEW"})
            Exec(db, std::string("INSERT INTO ticket_send (ticket_send_fid, system_book_code, branch_num, "
                                 "ticket_send_date, ticket_send_man, ticket_send_start_num, ticket_send_end_num, "
                                 "ticket_send_sync_flag, ticket_send_uuid) VALUES ('")
                         + fid + "', '1001', 7, '2024-03-01 09:00:00', 'bench', 'A', 'B', -1, 'U')");
        // the download: the first half stored already, the second half new
        for (int i = 0; i < kDownloaded; ++i) {
            const bool old = i < kDownloaded / 2;
            download.GetTicketSendDetailList()->Add(
                MakeCoupon(old ? "F-OLD" : "F-NEW", 1 + i % (kDownloaded / 2), "D" + std::to_string(i)));
        }
        auto details = localdb::CoTicketSendDetailDao::Create(db, "Firebird");
        localdb::WithTransaction(db, [&] {
            for (int i = 0; i < kDownloaded / 2; ++i)
                details->Insert(*download.GetTicketSendDetailList()->GetItems(i));
        });
    }

    //! The number store holds `size` numbers, the issued coupons' numbers among them.
    void FillStore(int size)
    {
        soci::session &db = pool->GetConnection();
        Exec(db, "DELETE FROM ticket_store");
        localdb::WithTransaction(db, [&] {
            std::string num;
            soci::statement st = (db.prepare << "INSERT INTO ticket_store (ticket_print_num, create_time, used_flag, "
                                                "shift_table_bizday) VALUES (:n, '2024-03-01 00:00:00', 0, '20240301')",
                                  soci::use(num, "n"));
            for (int i = 0; i < size; ++i) {
                num = "S" + std::to_string(100000 + i);
                st.execute(true);
            }
        });
    }

    model::TSynchBasic download;
};

CouponsDatabase &Database()
{
    static CouponsDatabase db;
    return db;
}

void BM_MarketPresentTicket(benchmark::State &state)
{
    CouponsDatabase &db = Database();
    db.FillStore(static_cast<int>(state.range(0)));
    localdb::TLocalTicketSendService service(db.pool.get());
    for (auto _ : state) {
        model::TTicketSend send;
        send.SystemBookCode = "1001";
        send.BranchNum = 7;
        send.TicketSendMan = "bench";
        send.TicketSendStartNum = "S";
        send.TicketSendEndNum = "S";
        for (int i = 0; i < kIssued; ++i)
            send.GetTicketSendDetailList()->Add(MakeCoupon("", 0, "S" + std::to_string(100000 + i * 3)));
        benchmark::DoNotOptimize(service.MarketPresentTicket(&send));
    }
}
BENCHMARK(BM_MarketPresentTicket)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);

//! The new half goes again after each run, untimed, so every run meets the same tables.
void DropNewHalf(benchmark::State &state, soci::session &db)
{
    state.PauseTiming();
    Exec(db, "DELETE FROM ticket_send_detail WHERE ticket_send_fid = 'F-NEW'");
    state.ResumeTiming();
}

void BM_SynchronizeSendDetail(benchmark::State &state)
{
    CouponsDatabase &db = Database();
    localdb::TLocalTicketSendService service(db.pool.get());
    for (auto _ : state) {
        service.SynchronizeSendDetail(&db.download);
        DropNewHalf(state, db.pool->GetConnection());
    }
}
BENCHMARK(BM_SynchronizeSendDetail)->Unit(benchmark::kMillisecond)->MinTime(5);

void BM_RawSynchronizeSendDetail(benchmark::State &state)
{
    CouponsDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    std::string fid;
    int num = 0;
    int count = 0;
    soci::statement exists = (session.prepare << "SELECT COUNT(*) FROM ticket_send_detail WHERE ticket_send_fid = :f "
                                                 "AND ticket_send_detail_num = :n",
                              soci::use(fid, "f"), soci::use(num, "n"), soci::into(count));
    benchsupport::TPlainInsert insert(session, localdb::TTicketSendDetailFBDao::Table(), nullptr);
    const model::TTicketSendDetailArray &coupons = *db.download.PeekTicketSendDetailList();
    for (auto _ : state) {
        localdb::WithTransaction(session, [&] {
            for (int i = 0; i < coupons.Count(); ++i) {
                const model::TTicketSendDetail &coupon = *coupons.GetItems(i);
                fid = coupon.TicketSendFid;
                num = coupon.TicketSendDetailNum;
                exists.execute(true);
                if (count > 0)
                    continue;
                insert.Fill(i);
                insert.Slot("ticket_send_fid").Text = fid;
                insert.Slot("ticket_send_detail_num").Integer = num;
                insert.Slot("ticket_send_detail_print_num").Text = coupon.TicketSendDetailPrintNum;
                insert.Slot("ticket_send_detail_code").Text = "1";
                insert.Slot("ticket_send_detail_sync_flag").Integer = -1;
                insert.Execute();
            }
        });
        DropNewHalf(state, session);
    }
}
BENCHMARK(BM_RawSynchronizeSendDetail)->Unit(benchmark::kMillisecond)->MinTime(5);

} // namespace
