// The magnetic-card debit of a settled 20-line order, the till's own work (the debit journal's
// entry through its stages, the card read and the consumption record on the member centre of
// the tenant server on loopback, the line's UpdatePayment), against DoPayment of the same order
// paid in cash, on the template database in one run. The orders are made and settled outside
// the timing.
#include "CardDebitFixture.h"
#include "core/Logging.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 20;

//! The debit tests' till, set up once for the run.
class DebitTill final : public cardstest::CardDebitTest
{
public:
    DebitTill()
    {
        SetUp();
        core::SetLogLevel(core::LogLevel::Error);
        ServeCard(MakeCard(101, 1e9));
    }
    ~DebitTill() override { TearDown(); }
    void TestBody() override {}

    std::vector<double> Amounts() const { return std::vector<double>(kLines, 10.0); }
    std::unique_ptr<model::TPosOrder> CashSale()
    {
        std::vector<std::pair<int, double>> lines;
        for (double money : Amounts())
            lines.emplace_back(100, money);
        auto order = MakeOrder(lines);
        Pay(*order, "现金", 10.0 * kLines);
        return order;
    }
    std::unique_ptr<model::TPosOrder> CardSale() { return Settled(Amounts(), {{101, 10.0 * kLines, cards::kMediumMagnetic}}); }

    using CardDebitTest::Line;
    using CardDebitTest::orders;
    using CardDebitTest::Parts;
};

DebitTill &Till()
{
    static DebitTill till;
    return till;
}

void BM_CashDoPayment(benchmark::State &state)
{
    DebitTill &till = Till();
    for (auto _ : state) {
        state.PauseTiming();
        auto order = till.CashSale();
        state.ResumeTiming();
        benchmark::DoNotOptimize(till.orders.DoPayment(order.get()));
    }
}
BENCHMARK(BM_CashDoPayment)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_MagneticCardDebit(benchmark::State &state)
{
    DebitTill &till = Till();
    for (auto _ : state) {
        state.PauseTiming();
        auto order = till.CardSale();
        model::TPayment &line = DebitTill::Line(*order);
        const cards::CardDebitParts parts = till.Parts();
        state.ResumeTiming();
        cards::DebitPaymentAutomatically(parts, line, order.get(), cards::kMediumMagnetic, false);
        state.PauseTiming();
        if (line.PaymentBalance != 0) {
            state.SkipWithError("the line was not debited");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MagneticCardDebit)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
