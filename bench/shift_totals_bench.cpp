// The payment totals of a shift of 2,000 orders with five lines and two payments each: every
// Add operation, then the merged collection list, against a loop over the same arrays that only
// sums the payment money (goal: within 5x). One line of each order is a coupon, one order in ten
// has a returned line, and the shift sells 500 items.
#include "model/StateOps.h"
#include "reports/shift/PaymentTotal.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kOrders = 2000;

class TAllItems final : public reports::IItemLookup
{
public:
    bool HasItem(int itemNum) const override { return itemNum > 0; }
};

const model::TShiftTable &BenchShift()
{
    static model::TShiftTable shift;
    shift.BookCode = "1001";
    shift.BranchNum = 7;
    shift.ShiftTableNum = 1;
    shift.ShiftTableBizday = "20240506";
    shift.ShiftTableUserName = "收银员";
    return shift;
}

const model::TPosOrderArray &Orders()
{
    static const std::unique_ptr<model::TPosOrderArray> orders = [] {
        auto array = std::make_unique<model::TPosOrderArray>();
        const char *payBy[] = {"现金", "银联卡", "储值卡", "微信支付"};
        for (int o = 0; o < kOrders; ++o) {
            model::TPosOrder &order = *array->Add();
            order.OrderNo = "O" + std::to_string(o);
            (void)order.SetOrderState(model::MakeState(5, "制单|完成"));
            order.OrderDiscountMoney = 1;
            for (int p = 0; p < 2; ++p) {
                model::TPayment &payment = *order.GetPaymentArray()->Add();
                payment.SystemBookCode = "1001";
                payment.BranchNum = 7;
                payment.ShiftTableNum = 1;
                payment.ShiftTableBizday = "20240506";
                payment.PaymentPayBy = payBy[(o + p) % 4];
                payment.PaymentMoney = 10 + p;
                payment.AccountBankNum = p;
            }
            for (int l = 0; l < 5; ++l) {
                model::TPosOrderDetail &line = *order.GetPosOrderDetailArray()->Add();
                line.ItemNum = 100 + (o * 5 + l) % 500; // a shift sells some hundred items
                line.OrderDetailItem = "商品";
                // one order in ten has a returned line
                (void)line.SetOrderDetailState(model::MakeState(l == 4 && o % 10 == 0 ? 4 : 1, ""));
                line.OrderDetailAmount = 1;
                line.OrderDetailPaymentMoney = 4;
                if (l == 3) {
                    line.OrderDetailType = "消费券";
                    line.OrderDetailMoney = 5;
                }
            }
        }
        return array;
    }();
    return *orders;
}

void BM_ShiftTotals(benchmark::State &state)
{
    const model::TPosOrderArray &orders = Orders();
    const model::TShiftTable &shift = BenchShift();
    const TAllItems items;
    model::TCardDepositArray deposits;
    model::TRelatCardArray renewals;
    model::TOtherInoutArray inouts;
    model::TReplaceCardArray replaces;
    model::TCustCouponDepositArray coupons;
    model::TVipCardUserLogArray logs;
    for (auto _ : state) {
        reports::TPaymentTotal total(shift, &items);
        total.AddOrders(orders, true);
        total.AddDeposits(&deposits);
        total.AddRenewals(&renewals);
        total.AddOtherInouts(&inouts);
        total.AddReplaceCards(&replaces);
        total.AddCardCoupons(&coupons);
        total.AddPaidMemberLogs(&logs);
        auto merged = total.MergedPayments();
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_ShiftTotals)->Unit(benchmark::kMicrosecond)->MinTime(2);

void BM_SumPaymentMoneyLoop(benchmark::State &state)
{
    const model::TPosOrderArray &orders = Orders();
    for (auto _ : state) {
        double sum = 0;
        for (int o = 0; o < orders.Count(); ++o) {
            const model::TPaymentArray &payments = *orders[o]->PeekPaymentArray();
            for (int p = 0; p < payments.Count(); ++p)
                sum += payments[p]->PaymentMoney;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SumPaymentMoneyLoop)->Unit(benchmark::kMicrosecond)->MinTime(2);

} // namespace
