// Opening the reconciliation screen on a shift of 2,000 orders (five lines and two payments
// each) with 300 card deposits, 100 card replacements and 200 other incomes and expenses: the
// count of the screen's model (its seven reads through the till's local services, the totals,
// the figure and grid texts) against the order read of the same shift alone
// (FindPartOrderByShiftTable with lines), in the same run. Goal: within 1.3x, so that opening
// the screen costs little more than reading the sales.
#include "OrderBenchDatabase.h"
#include "ShiftPrintTestSupport.h"
#include "TillFixture.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/cards/CardExceptionTables.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/inout/OtherInoutFBDao.h"
#include "localdb/ShopDBPool.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "params/session/Privileges.h"
#include "reports/shift/CloseCash.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "localdb/factory/ServiceFactories.h"
#include "services/posorder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Times the whole shift count and the plain order read on one seeded till, built on first use and
// kept until the process exits. The till's constructor fills the database, registers the local
// services and sets up a session; the benchmarks then ask through those services. Both check that
// 2,000 orders came back, so a failed read is reported and not taken for a quick one. Compare runs
// that have the same argument.
constexpr int kFirstItem = 100000;
constexpr int kItems = 200;
constexpr int kOrders = 2000;
// Seeded rows and the order read share this text, while the shift's start and the session clock
// spell the same day in numbers; change them together.
constexpr const char *kDay = "20240506";

class CloseCashTill : public benchsupport::TOrderBenchDatabase
{
public:
    CloseCashTill()
        : TOrderBenchDatabase("till-bench-close-cash")
    {
        std::vector<int> items;
        for (int i = 0; i < kItems; ++i)
            items.push_back(kFirstItem + i);
        AddItems(items, items);
        localdb::SetShopDBPool(pool.get());
        localdb::RegisterLocalDbServices();
        localdb::RegisterLocalOrderServices();
        localdb::RegisterLocalCouponServices();
        SeedShiftOrders(1, kDay, kOrders, kFirstItem, kItems);
        SeedCardsAndBills();

        // Book, branch, shift number and day must equal those of the seeded rows. The benchmarks
        // check only the order count, so deposits or bills under other keys would go unnoticed.
        shift.BookCode = "1001";
        shift.BranchNum = 7;
        shift.ShiftTableNum = 1;
        shift.ShiftTableBizday = kDay;
        shift.ShiftTableStart = core::EncodeDateTime(2024, 5, 6, 8, 0, 0, 0);
        shift.ShiftTableUserName = "收银员";
        shift.ShiftTableTerminalId = "T-1";

        session.Book = "1001";
        session.Branch = 7;
        session.BranchNameText = "7|七号店";
        session.Rights = &rights;
        session.Lists = &lists;
        session.Clock = [] { return core::EncodeDateTime(2024, 5, 6, 20, 0, 0, 0); };
        auto user = shifttest::UserWithRights("收银员", {"收银对帐"});
        // The session takes its copy first, because the original is moved into the cached user
        // list just below.
        session.User = std::shared_ptr<const model::TAppUser>(params::testing::Copy(*user));
        auto users = std::make_unique<model::TAppUserArray>();
        users->Add(std::move(user));
        host.AddCache("ActiveAppUser", std::move(users), -1, -1);
    }
    // This body runs before the members and the base are destroyed, so the pool still exists while
    // the services are withdrawn and its pointer is cleared.
    ~CloseCashTill()
    {
        localdb::UnregisterLocalOrderServices();
        localdb::UnregisterLocalDbServices();
        localdb::SetShopDBPool(nullptr);
    }

    model::TShiftTable shift;
    params::testing::LevelLog log;
    params::testing::TillSources sources;
    config::TTenantLists tenants;
    params::testing::FakeOrgFactory org;
    testsupport::ScriptedPrompt prompt;
    // Needs org and prompt from above and is needed by rights below, as session needs log, sources
    // and tenants. Members are initialised in declaration order, so reordering them would pass on
    // objects not yet constructed.
    params::TCachedLists lists{host, org, prompt, "1001", 7};
    params::TSessionState session{host, log, sources, tenants};
    params::TScopedSession scoped{session};
    params::TPrivileges rights{lists, nullptr, false};

private:
    // Inserts 300 + 100 + 200 = 600 rows in one transaction; the three DAOs are created on the
    // connection it runs on, so their inserts belong to it.
    void SeedCardsAndBills()
    {
        soci::session &db = pool->GetConnection();
        localdb::WithTransaction(db, [&] {
            auto deposits = localdb::CoCardDepositDao::Create(db, "Firebird");
            for (int d = 0; d < 300; ++d) {
                model::TCardDeposit deposit;
                deposit.DepositFid = "D" + std::to_string(d);
                deposit.SystemBookCode = "1001";
                deposit.BranchNum = 7;
                deposit.ShiftTableNum = 1;
                deposit.ShiftTableBizday = kDay;
                deposit.DepositCustNum = 11 + d;
                deposit.DepositCardType = 2;
                deposit.DepositPrintedNum = "P" + std::to_string(d);
                deposit.DepositType = "存款";
                deposit.DepositMoney = 100;
                deposit.DepositCash = 100;
                deposit.DepositDate = core::EncodeDateTime(2024, 5, 6, 9, 5, 0, 0);
                deposit.DepositOperator = "收银员";
                deposit.DepositPaymentType = 1;
                // Deposits 0, 3, ... 297 are by bank card: 100 of them, 10,000 in all, against 200
                // in cash for 20,000.
                deposit.DepositPaymentTypeName = d % 3 == 0 ? "银联卡" : "现金";
                deposit.DepositPhysicalNum = "PH" + std::to_string(d);
                deposit.DepositCustName = "张三";
                deposits->Insert(deposit);
            }
            auto replacements = localdb::CoReplaceCardDao::Create(db, "Firebird");
            for (int r = 0; r < 100; ++r) {
                model::TReplaceCard replace;
                replace.SystemBookCode = "1001";
                replace.BranchNum = 7;
                replace.ShiftTableNum = 1;
                replace.ShiftTableBizday = kDay;
                replace.ReplaceCardFid = "R" + std::to_string(r);
                replace.ReplaceCardPaymentTypeName = "现金";
                replace.ReplaceCardMoney = 20.0;
                replacements->Insert(replace);
            }
            auto bills = localdb::CoOtherInoutDao::Create(db, "Firebird");
            for (int b = 0; b < 200; ++b) {
                model::TOtherInout bill;
                bill.OtherInoutBillNo = "I" + std::to_string(b);
                bill.SystemBookCode = "1001";
                bill.BranchNum = 7;
                // Even bills set the flag and odd ones clear it: 100 bills of 5.0 on each side,
                // 500 apiece.
                bill.OtherInoutFlag = b % 2 == 0;
                bill.OtherInoutPaymentType = "现金";
                bill.OtherInoutMoney = 5.0;
                bill.OtherInoutShiftTableNum = 1;
                bill.OtherInoutBizday = kDay;
                bills->Insert(bill);
            }
        });
    }
};

// Built once, on the first call, which both benchmarks make ahead of their loops; the seeding is
// therefore not timed, and repeated runs reuse the same rows.
CloseCashTill &Till()
{
    static CloseCashTill till;
    return till;
}

// The screen's count: the seven reads, the totals, the figures and grids.
void BM_CloseCashCount(benchmark::State &state)
{
    CloseCashTill &till = Till();
    for (auto _ : state) {
        reports::CloseCashModel model(till.prompt, till.shift, state.range(0) != 0);
        model.refresh();
        // The figure is a text, hence the comparison with "2000". SkipWithError only marks the run
        // as failed; the break is what leaves the loop.
        if (!model.CountCompleted() || model.Field("edtPosOrderCount") != std::to_string(kOrders)) {
            state.SkipWithError("the count did not complete");
            break;
        }
        benchmark::DoNotOptimize(model.DetailRows());
    }
}
// The argument is the model's third parameter here and the with-lines switch in the order read
// below; each setting runs for at least three seconds.
BENCHMARK(BM_CloseCashCount)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3);

// The order read of the same shift alone, with lines as the screen's detail switch reads them.
void BM_ShiftOrderRead(benchmark::State &state)
{
    // Called for its effect alone: it registers the order service the loop asks for, which matters
    // when a filter runs this benchmark by itself.
    Till();
    for (auto _ : state) {
        auto orders = localdb::GetPOSOrderService(false)->FindPartOrderByShiftTable(
            "1001", 7, kDay, 1, state.range(0) != 0);
        if (!orders || orders->Count() != kOrders) {
            state.SkipWithError("unexpected orders");
            break;
        }
        benchmark::DoNotOptimize(orders);
    }
}
BENCHMARK(BM_ShiftOrderRead)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
