// A scan on the real sale screen (offscreen), as the cashier makes it: the barcode typed into the
// input box key by key, Enter, and the screen painted, into orders of 10, 100 and 300 lines over
// a catalogue of 100,000 items, of an item with and without special prices, with the function
// keys on and off. Each figure has its baselines in the same run: the same scan into 10 lines
// (goal: at 300 lines within twice that, and within 16 ms, one frame), and the model's own entry
// of the same item without a screen. The cash key on a 300-line order on the screen is measured
// against the checkout's model cost alone (the same key without a screen); goal: within 16 ms
// plus that cost.
#include "OffscreenBenchMain.h"
#include "sale/SaleFixture.h"

#include "config/PosConfig.h"
#include "model/runtime/TText.h"
#include "params/items/ItemCache.h"
#include "sale/BarcodeSearch.h"
#include "sale/SaleActions.h"
#include "sale/views/SaleFrameView.h"
#include "support/DeviceSettings.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr int kCatalogue = 100000;
//! Items 1..kSpecialItems have running special prices (ten rows each over 200 policies).
constexpr int kSpecialItems = 2000;

std::string BarcodeOf(int itemNum)
{
    std::string digits = std::to_string(itemNum);
    return "690" + std::string(10 - digits.size(), '0') + digits;
}

struct TScreenBench : sale::testing::SaleTest
{
    explicit TScreenBench(bool functionKeys)
    {
        env.Promotions = &programRows;
        // The catalogue holds each text once, as the till's item cache does (its fill reads the
        // items with a text pool in use): a copy of "个" per item would be 100,000 small blocks,
        // freed later than the records around them and left as holes in the heap.
        model::TTextPool texts;
        const model::TTextPool::TUse pooled(texts);
        for (int n = 1; n <= kCatalogue; ++n) {
            model::TPosItem *item = params::testing::AddItem(items, n, "C" + std::to_string(n), 1, {BarcodeOf(n)});
            item->ItemBarcode = BarcodeOf(n);
            item->ItemRegularPrice = 2 + n % 97 * 0.5;
            item->ItemCategoryCode = "01";
            item->ItemDiscounted = true;
            item->ItemSaleNoStore = true;
            item->StoreItemPinyin = "SP" + std::to_string(n);
        }
        PutCatalogue();
        for (int p = 0; p < 200; ++p) {
            model::TPolicyPromotion &policy = SpecialPrice("SP" + std::to_string(p));
            for (int d = 0; d < 10; ++d) {
                const int item = 1 + (p * 10 + d) % kSpecialItems;
                Detail(policy, item, 1 + item % 97 * 0.4);
            }
        }
        PutSpecials();
        auto pos = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
        pos->PosOption.EnableShortcut = functionKeys;
        state.PosSettings = pos;
        // The till's own layout: its function list gives the keys their actions.
        auto style = std::make_unique<model::TTouchFormStyle>();
        for (const char *name : {"结算", "挂单", "商品查询", "删除"})
            style->GetActionSequenceList()->Add()->ActionName = name;
        PutStyle(std::move(style));
        Sale().PosSameItemMerge = false;
        env.Payments = &cash;
    }
    void TestBody() override {}
    using SaleTest::Enter;
    using SaleTest::Model;
    using SaleTest::prompt;
    int Lines() { return Model().CurrentOrder().GetPosOrderDetailArray()->Count(); }
    //! The order cut back to its first `lines` lines, its totals and its view again.
    void KeepLines(int lines)
    {
        model::TPosOrder &order = Model().CurrentOrder();
        model::TPosOrderDetailArray &all = *order.GetPosOrderDetailArray();
        auto kept = std::make_unique<model::TPosOrderDetailArray>();
        for (int i = 0; i < lines; ++i)
            kept->Add(all.ReleaseItem(i));
        order.SetPosOrderDetailArray(std::move(kept));
        Model().RefreshOrderView(&order);
    }
    sale::TCalcEntryPromotions programRows;
    //! The cash screen, shown and left: the checkout goes as far as the cashier's payment.
    struct TCancelledCash final : sale::testing::SilentPayments
    {
        bool ShowCashPayment(std::unique_ptr<model::TPosOrder> &) override
        {
            ++Shown;
            return false;
        }
        int Shown = 0;
    } cash;
};

//! Counts the paints of a widget.
struct TPaintCounter final : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
    int Paints = 0;
};

//! The sale screen of the bench's till, shown at the till's usual size.
struct TShownScreen
{
    explicit TShownScreen(TScreenBench &bench)
        : actions(bench.prompt)
        , view(bench.Model(), actions)
    {
        view.resize(1366, 768);
        bench.Model().EnterFrame();
        bench.Model().CanSell = true;
        view.OrderGrid()->viewport()->installEventFilter(&gridPaints);
        view.show();
        QApplication::processEvents();
    }
    //! The code typed key by key and Enter, and the screen painted.
    void Scan(const std::string &code)
    {
        QLineEdit &box = *view.InputBox();
        QTest::keyClicks(&box, QString::fromStdString(code));
        QTest::keyClick(&box, Qt::Key_Return);
        QApplication::processEvents();
    }
    TPaintCounter gridPaints;
    sale::TSaleActionRunner actions;
    sale::SaleFrameView view;
};

//! An order of `lines` lines over items spread through the catalogue (without special prices).
void FillOrder(TScreenBench &bench, int lines)
{
    for (int i = 0; i < lines; ++i)
        bench.Enter(kSpecialItems + 1 + (i * 977) % (kCatalogue - kSpecialItems));
}

//! The scanned item: one with special prices, or one near the end of the catalogue without.
int ScannedItem(bool special)
{
    return special ? 17 : kCatalogue - 3;
}

// Arguments: lines of the order, the item has special prices, the function keys are on.
void BM_ScanOnScreen(benchmark::State &state)
{
    const int lines = static_cast<int>(state.range(0));
    TScreenBench bench(state.range(2) != 0);
    TShownScreen screen(bench);
    FillOrder(bench, lines);
    const std::string code = BarcodeOf(ScannedItem(state.range(1) != 0));
    screen.Scan(code); // the first scan builds what the look-ups keep
    bench.KeepLines(lines);
    QApplication::processEvents();
    const int paintsBefore = screen.gridPaints.Paints;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        screen.Scan(code);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (bench.Lines() != lines + 1 || screen.view.OrderGrid()->rowCount() != lines + 1) {
            state.SkipWithError("the scan did not show its line");
            break;
        }
        bench.KeepLines(lines);
        QApplication::processEvents();
    }
    // The grid's paints a scan costs (with those of cutting the order back).
    state.counters["grid_paints"] = benchmark::Counter(
        screen.gridPaints.Paints - paintsBefore, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScanOnScreen)
    ->ArgNames({"lines", "special", "keys"})
    ->ArgsProduct({{10, 100, 300}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The first scan after the sale screen opens (arg scan:0) beside the next sale's first scan
// (scan:1, which makes its order as the first did) and the sale's second scan (scan:2: another
// item after the first, its line under the first one and the totals changing, as a cashier's
// second scan does), each iteration on a screen of its own over a catalogue of its own. Goal:
// the first within 2x a later one.
void BM_FirstScanOnScreen(benchmark::State &state)
{
    const int scan = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TScreenBench bench(false);
        TShownScreen screen(bench);
        // the till's fill builds the look-ups with the lists, before the screen takes a scan
        sale::PrepareItemLookups(params::GetCacheFilterPosItems());
        QApplication::processEvents();
        const std::string code = BarcodeOf(ScannedItem(false));
        auto start = std::chrono::steady_clock::now();
        screen.Scan(code);
        auto end = std::chrono::steady_clock::now();
        if (scan != 0) {
            if (scan == 1)
                bench.Model().ReleaseCurrentOrder();
            QApplication::processEvents();
            const std::string next = scan == 1 ? code : BarcodeOf(ScannedItem(false) - 1);
            start = std::chrono::steady_clock::now();
            screen.Scan(next);
            end = std::chrono::steady_clock::now();
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (bench.Lines() != (scan == 2 ? 2 : 1)) {
            state.SkipWithError("the scan did not show its line");
            break;
        }
    }
}
BENCHMARK(BM_FirstScanOnScreen)
    ->ArgName("scan")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The baseline: the model's own entry of the same scanned item into the same order, no screen.
void BM_ScanModelOnly(benchmark::State &state)
{
    const int lines = static_cast<int>(state.range(0));
    TScreenBench bench(state.range(2) != 0);
    FillOrder(bench, lines);
    const std::string code = BarcodeOf(ScannedItem(state.range(1) != 0));
    bench.Model().MutableView().InputText = code;
    bench.Model().InputKeyPress(13);
    bench.KeepLines(lines);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bench.Model().MutableView().InputText = code;
        bench.Model().InputKeyPress(13);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (bench.Lines() != lines + 1) {
            state.SkipWithError("the scan did not add its line");
            break;
        }
        bench.KeepLines(lines);
    }
}
BENCHMARK(BM_ScanModelOnly)
    ->ArgNames({"lines", "special", "keys"})
    ->ArgsProduct({{10, 300}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The cash key on a 300-line order on the screen: the checkout up to the cash screen, which is
// left, and the screen painted again; the main button bound to the cash payment is clicked.
void BM_CashKeyOnScreen(benchmark::State &state)
{
    TScreenBench bench(false);
    TShownScreen screen(bench);
    screen.actions.Bind("actPayment", [&bench] { bench.Model().CashPaymentAction(); });
    bench.Model().ApplyButtonLayout();
    FillOrder(bench, 300);
    QApplication::processEvents();
    if (screen.view.MainButton(0)->property("action").toString() != QStringLiteral("actPayment"))
        state.SkipWithError("the first main button is not the payment");
    for (auto _ : state) {
        const int before = bench.cash.Shown;
        const auto start = std::chrono::steady_clock::now();
        screen.view.MainButton(0)->click();
        QApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (bench.cash.Shown != before + 1 || bench.Lines() != 300) {
            state.SkipWithError("the checkout did not reach the cash screen");
            break;
        }
    }
}
BENCHMARK(BM_CashKeyOnScreen)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The baseline: the checkout's model cost, the same key without a screen.
void BM_CashKeyModelOnly(benchmark::State &state)
{
    TScreenBench bench(false);
    FillOrder(bench, 300);
    for (auto _ : state) {
        const int before = bench.cash.Shown;
        bench.Model().CashPaymentAction();
        if (bench.cash.Shown != before + 1 || bench.Lines() != 300) {
            state.SkipWithError("the checkout did not reach the cash screen");
            break;
        }
    }
}
BENCHMARK(BM_CashKeyModelOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::RunOffscreenBenchmarks<QApplication>(argc, argv);
}
