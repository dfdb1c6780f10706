// The settlement of a 20-line cash order through the checkout's commit (numbers, journal,
// drawer, DoPayment, print mark, deletion; devices and printer that only record) against
// DoPayment of the same order alone, on the embedded database in one run; and the journal's
// own share (its three writes and the deletion) on its own.
#include "OkPrompt.h"
#include "OrderBenchDatabase.h"
#include "TillFixture.h"
#include "calc/CalcSession.h"
#include "checkout/ports/ICheckoutDevices.h"
#include "checkout/ports/IReceiptPrinting.h"
#include "checkout/settle/SettlementCommit.h"
#include "localdb/LocalService.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/OrderNumberReservation.h"
#include "localdb/orders/PosOrderServiceSettings.h"
#include "localdb/retail/RetailCommon.h"
#include "model/StateOps.h"
#include "params/cache/ParamCacheKeys.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Times the settling of one cash sale at three depths: the payment service alone, the whole commit
// around it, and the journal's file work alone. The first two share the database that Database()
// builds once, and take a new order from MakeSale in each pass, built while the timer is paused.
// The journal benchmark needs no database and reuses a single entry. The shift, branch and
// business day in Till and in MakeSale have to agree, and both take the time from the one fixed
// clock.
constexpr int kLines = 20;

// Time stands still at this moment, so orders, payments and the session all carry the same
// timestamp, which falls on the business day 20240301 used below.
std::shared_ptr<core::FixedClock> Clock()
{
    static auto clock = std::make_shared<core::FixedClock>(std::string_view("2024-03-01 09:30:15"));
    return clock;
}

// Only counts the calls, so no device time enters the measurement of the commit.
class NullDevices final : public checkout::ICheckoutDevices
{
public:
    void OpenCashDrawer() override { ++Calls; }
    void ShowTotal(double) override { ++Calls; }
    void ShowChange(double) override { ++Calls; }
    void ShowPaidChange(double, double) override { ++Calls; }
    int Calls = 0;
};

class NullReceipts final : public checkout::IReceiptPrinting
{
public:
    void PrintPosOrderReceipt(const model::TPosOrder &) override { ++Printed; }
    int Printed = 0;
};

class Till : public benchsupport::TOrderBenchDatabase
{
public:
    Till()
        : TOrderBenchDatabase("till-bench-checkout")
    {
        // kLines is also the number of lines in a sale, whose item numbers run from 1 to kLines.
        PrepareSettlement(Clock(), kLines, 10000000);
        localdb::orders::ConfigurePosOrderService({});
        host.AddCache(params::cachekey::PosPaymentTypeParams, std::make_unique<model::TPosPaymentTypeParamArray>(), -1, -1);
        sources.Retail.Sale.RoundType = "四舍五入";
        sources.Retail.Sale.RoundTo = "分";
        session.Book = "1001";
        session.Branch = 7;
        session.Clock = [] { return Clock()->Now(); };
        // Book, branch, shift number and business day repeat what MakeSale writes into the order
        // and its payment. Change them in both places.
        auto shift = std::make_shared<model::TShiftTable>();
        shift->BookCode = "1001";
        shift->BranchNum = 7;
        shift->ShiftTableNum = 1;
        shift->ShiftTableBizday = "20240301";
        session.Shift = shift;
    }

    // The order of the members is needed: the session is built from the log, sources and tenants,
    // and each scoped object from the session declared before it. Destruction runs in reverse, so
    // the scopes end while their sessions still exist.
    params::testing::TillSources sources;
    params::testing::LevelLog log;
    config::TTenantLists tenants;
    params::TSessionState session{host, log, sources, tenants};
    params::TScopedSession scoped{session};
    calc::TCalcSession calcSession;
    calc::TScopedCalcSession scopedCalc{calcSession};
};

Till &Database()
{
    // Built by whichever benchmark asks first, before its timed loop, and kept until the program
    // ends.
    static Till till;
    return till;
}

// Makes a sale whose amounts agree: 20 lines of 10 give a total of 200, and one cash payment
// covers it. The order number is left unset, so a caller that needs one has to supply it.
std::unique_ptr<model::TPosOrder> MakeSale()
{
    auto order = std::make_unique<model::TPosOrder>();
    order->SystemBookCode = "1001";
    order->BranchNum = 7;
    order->StorehouseNum = 1;
    order->ShiftTableNum = 1;
    order->ShiftTableBizDay = "20240301";
    order->OrderDate = Clock()->Now();
    order->OrderSoldBy = "张三";
    order->OrderOperator = "张三";
    order->OrderMachine = "POS1";
    order->OrderPayee = "张三";
    order->OrderTotalMoney = 10.0 * kLines;
    order->OrderPaymentMoney = 10.0 * kLines;
    (void)order->SetOrderState(model::CopyState(model::PosOrderStateMade()));
    for (int i = 0; i < kLines; ++i) {
        model::TPosOrderDetail *line = order->GetPosOrderDetailArray()->Add();
        line->ItemNum = 1 + i;
        line->OrderDetailType = "商品项目";
        line->OrderDetailItem = "商品";
        line->OrderDetailAmount = 1;
        line->OrderDetailPrice = 10;
        line->OrderDetailStdPrice = 10;
        line->OrderDetailMoney = 10;
        line->OrderDetailPaymentMoney = 10;
        line->OrderDetailAiInfo = "Inventory";
        (void)line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    }
    model::TPayment *payment = order->GetPaymentArray()->Add();
    payment->SystemBookCode = "1001";
    payment->BranchNum = 7;
    payment->ShiftTableNum = 1;
    payment->ShiftTableBizday = "20240301";
    payment->PaymentTime = Clock()->Now();
    payment->PaymentPayBy = "现金";
    payment->PaymentMoney = 10.0 * kLines;
    // Received equals the amount paid, 200 each, so no change is due.
    payment->PaymentReceive = 10.0 * kLines;
    payment->PaymentMachine = "POS1";
    return order;
}

void BM_DoPaymentAlone(benchmark::State &state)
{
    Till &till = Database();
    localdb::TLocalPosOrderService service(till.pool.get());
    for (auto _ : state) {
        // The order is built with the timer stopped, and each pass gets its own, so no order is
        // paid twice.
        state.PauseTiming();
        auto order = MakeSale();
        state.ResumeTiming();
        benchmark::DoNotOptimize(service.DoPayment(order.get()));
    }
}
BENCHMARK(BM_DoPaymentAlone)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SettlementCommit(benchmark::State &state)
{
    Till &till = Database();
    testsupport::TempDir programDir;
    localdb::TLocalPosOrderService service(till.pool.get());
    checkout::SettleJournal journal(programDir.Path());
    NullDevices devices;
    NullReceipts receipts;
    checkout::AfterCommitServices services;
    checkouttest::OkPrompt prompt;
    checkout::SettlementParts parts{service, journal, devices, receipts, services, prompt};
    parts.MachineId = [] { return std::string("POS1"); };
    // Orders arrive without a number, so the commit gets this callback to reserve them from the
    // same connection pool that the payment service uses.
    parts.ReserveNumbers = [&](model::TPosOrder &order) { localdb::ReserveOrderNumbers(order, till.pool.get()); };
    checkout::SettlementCommit commit(parts);
    checkout::SettleRequest request;
    // Asks for the drawer, so that step belongs to the measured path; the call ends in the
    // counting devices.
    request.OpenDrawer = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto order = MakeSale();
        state.ResumeTiming();
        checkout::CommitResult result = commit.Run(*order, request);
        // Any other status marks the run as failed, so the time of an unfinished settlement is not
        // taken for a result.
        if (result.Status != checkout::CommitStatus::Settled)
            state.SkipWithError("not settled");
    }
}
BENCHMARK(BM_SettlementCommit)->Unit(benchmark::kMillisecond)->MinTime(2);

//! The journal alone: "intent", the two later writes of a cash sale (printed and the marks) and
//! the deletion, with the same order.
void BM_JournalShare(benchmark::State &state)
{
    testsupport::TempDir programDir;
    checkout::SettleJournal journal(programDir.Path());
    checkout::SettleJournalEntry entry;
    // Built once before the loop, so the timing covers the journal's work and not the making of
    // the order.
    entry.Order = MakeSale();
    entry.Order->OrderNo = "100107240301020001";
    // The entry and its order must carry the same number, as the removal below goes by the entry's
    // copy.
    entry.OrderNo = entry.Order->OrderNo;
    for (auto _ : state) {
        // The entry is reused and the pass before left this flag true. Without the reset, the
        // first write of the next pass would already record a printed receipt.
        entry.Printed = false;
        journal.Write(entry);
        entry.Printed = true;
        journal.Write(entry);
        // Removing the entry lets each pass begin without one for this number.
        journal.Remove(entry.OrderNo);
    }
}
BENCHMARK(BM_JournalShare)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
