// What StartPosOrderUpload costs the user-interface thread for a settled 50-line order with
// three payments, while the active shift is not sent yet (two jobs), against a plain Clone of
// the same order in the same run. The till runs in practice mode, so the jobs end without a
// call; the pool is drained outside the timing after every start.
#include "core/BackgroundJobs.h"
#include "core/Logging.h"
#include "model/ModelRegistration.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "model/state.h"
#include "services/rpc/KivRetailRpcService.h"
#include "services/upload/UploadJobs.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

constexpr int kLines = 50;

std::unique_ptr<model::TPosOrder> SettledOrder()
{
    auto order = std::make_unique<model::TPosOrder>();
    order->OrderNo = "1001000700020240301000123";
    order->SystemBookCode = "1001";
    order->BranchNum = 7;
    order->ShiftTableNum = 3;
    order->ShiftTableBizDay = "20240301";
    order->OrderPaymentMoney = 0;
    auto *state = order->GetOrderState();
    state->Code = 5;
    state->Name = "结算";
    for (int i = 1; i <= kLines; ++i) {
        model::TPosOrderDetail &line = *order->GetPosOrderDetailArray()->Add();
        line.OrderNo = order->OrderNo;
        line.ItemNum = 1000 + i;
        line.OrderDetailType = "商品";
        line.OrderDetailItem = "商品名称" + std::to_string(i);
        line.OrderDetailPrice = 9.9;
        line.OrderDetailAmount = 2;
        line.OrderDetailMoney = 19.8;
        line.OrderDetailPaymentMoney = 19.8;
        order->OrderPaymentMoney += 19.8;
    }
    const char *payBy[] = {"现金", "储值卡", "微信"};
    for (const char *name : payBy) {
        model::TPayment &payment = *order->GetPaymentArray()->Add();
        payment.OrderNo = order->OrderNo;
        payment.PaymentPayBy = name;
        payment.PaymentMoney = order->OrderPaymentMoney / 3;
        payment.PaymentMachine = "MAC1";
    }
    return order;
}

class BenchHost final : public services::upload::IUploadJobHost
{
public:
    BenchHost()
    {
        m_shift.BookCode = "1001";
        m_shift.BranchNum = 7;
        m_shift.ShiftTableNum = 3;
        m_shift.ShiftTableBizday = "20240301";
        m_shift.ShiftTableUserName = "收银员";
    }
    bool PracticeMode() const override { return true; }
    // Hands out a new copy that the caller owns, so m_shift stays the same for the next start.
    std::unique_ptr<model::TShiftTable> ActiveShiftCopy() const override
    {
        return model::CloneOf(m_shift);
    }
    std::string BookCode() const override { return "1001"; }
    std::string BranchName() const override { return "七店"; }
    std::string MachineId() const override { return "MAC1"; }
    std::string UserCode() const override { return "U1"; }
    core::TDateTime Now() const override { return core::TDateTime(45352.4); }
    // The caller gets a reference to the member itself, so the host has to outlive whoever keeps
    // it.
    std::atomic<bool> &AllpayComponentReady() override { return m_ready; }

private:
    model::TShiftTable m_shift;
    std::atomic<bool> m_ready{true};
};

// Used as a function-local static: the library may call a benchmark function several times while
// it looks for an iteration count, and the static keeps that to one registration per function.
// With both benchmarks in a run, RegisterModelClasses is called twice.
struct Registration
{
    Registration() { model::RegisterModelClasses(); }
};

void BM_CloneOrder(benchmark::State &state)
{
    static const Registration registration;
    const auto order = SettledOrder();
    for (auto _ : state) {
        // The copy is freed at the end of the iteration, inside the timing, so the figure covers
        // the clone and its destruction.
        auto copy = model::CloneOf(*order);
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_CloneOrder);

void BM_StartPosOrderUpload(benchmark::State &state)
{
    static const Registration registration;
    const auto order = SettledOrder();
    // Declared before the pool and the uploads, so it is destroyed after them.
    BenchHost host;
    core::BackgroundJobs jobs;
    services::upload::TUploadJobs uploads(
        jobs, {host, [] { return std::unique_ptr<services::rpc::IKivRetailRpcService>(); },
               [] { return std::unique_ptr<services::upload::IUploadMarks>(); }});
    for (auto _ : state) {
        benchmark::DoNotOptimize(uploads.StartPosOrderUpload(*order, false, false));
        // Draining here gives the next start an idle pool; without the wait, jobs would pile up
        // and compete with the timed thread.
        state.PauseTiming();
        jobs.WaitIdle();
        state.ResumeTiming();
    }
    // Stops the pool while uploads and host still exist.
    jobs.Stop();
}
BENCHMARK(BM_StartPosOrderUpload);

} // namespace
